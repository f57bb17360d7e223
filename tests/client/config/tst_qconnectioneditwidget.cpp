/*
 * Tests the form that edits or completes one connection address, first through its static table of
 * visible rows and then through a live form. The table test passes a mode, two check box states
 * and a held address straight to visibleWidgets(). The fixture tests work the real child widgets
 * by object name and read the outcome from result() and address(). They set the edit mode before
 * the address, and read address() only after a button click.
 */
#include "client/config/qconnectioneditwidget.h"

#include "tests/support/kivtest.h"
#include "tests/client/widgettest.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

namespace {

using Names = QSet<QString>;

// Name and description are fixed because later checks look for them: "connection1" has to survive
// an edit, and "Head office" ends up in the window title. The other values vary, so a case can
// leave out exactly one.
QConnectionAddress centralAddress(const QString &host, int port, const QString &login,
                                  const QString &password, bool domain)
{
    return QConnectionAddress(QStringLiteral("connection1"), host, port, login, password,
                              QStringLiteral("Head office"), QString(), true, domain, true);
}

// The rows the form shows, by mode, the two check boxes and what the held
// address lacks.
TEST(ConnectionEditWidgetLayout, RowsByModeServerDomainAndEmptyFields)
{
    const Names editBase = {"connectSaveButton", "connectBackButton", "isRemoteCheckBox",
                            "imageLabel", "imageLineEdit", "imagePathDialogButton",
                            "descriptionLabel", "descriptionLineEdit", "configLabel_1"};
    const Names server = {"isDomainLogincheckBox", "proxyCheckBox", "addressLabel",
                          "addressLineEdit", "portLabel", "portSpinBox", "configLabel_2"};
    // Kept apart from the server rows because a domain login drops these and leaves the rest of
    // the server rows in place.
    const Names credentials = {"loginLabel", "loginLineEdit", "passwordLabel", "passwordLineEdit",
                               "label"};
    const QConnectionAddress full = centralAddress("10.0.0.1", 4000, "op", "pw", false);
    const QConnectionAddress empty;

    struct Case
    {
        const char *name;
        bool edit, remote, domain;
        // Makes a difference only in the connect cases; the edit cases pass an empty address and
        // still expect their full set of rows.
        QConnectionAddress held;
        Names shown;
    };
    const Case cases[] = {
        {"edit, recorder", true, false, false, empty, editBase},
        {"edit, server", true, true, false, empty, editBase + server + credentials},
        {"edit, server, domain", true, true, true, empty, editBase + server},
        // Connect mode asks only for what the held address lacks.
        {"connect, recorder", false, false, false, empty, {"connectConnectButton", "connectBackButton"}},
        {"connect, complete server", false, true, false, full,
         {"connectConnectButton", "connectBackButton", "configLabel_2"}},
        {"connect, no password", false, true, false, centralAddress("10.0.0.1", 4000, "op", "", false),
         {"connectConnectButton", "connectBackButton", "configLabel_2", "passwordLabel",
          "passwordLineEdit"}},
        {"connect, nothing", false, true, false, centralAddress("", 0, "", "", false),
         {"connectConnectButton", "connectBackButton", "configLabel_2", "addressLabel",
          "addressLineEdit", "portLabel", "portSpinBox", "loginLabel", "loginLineEdit",
          "passwordLabel", "passwordLineEdit"}},
        {"connect, domain", false, true, true, centralAddress("", 0, "", "", true),
         {"connectConnectButton", "connectBackButton", "configLabel_2", "addressLabel",
          "addressLineEdit", "portLabel", "portSpinBox"}},
    };
    // Whole sets are compared, so a row too many fails just like a missing one.
    for (const Case &c : cases)
        EXPECT_EQ(QConnectionEditWidget::visibleWidgets(c.edit, c.remote, c.domain, c.held), c.shown)
            << c.name;
}

class ConnectionEditWidgetTest : public ::testing::Test
{
protected:
    template <class T>
    T *child(const char *name)
    {
        return widgettest::child<T>(&form, name);
    }
    Names shown()
    {
        Names names;
        // isVisibleTo() tells whether a widget would appear once the form is shown, so the tests
        // can read the rows without ever showing the form.
        for (QWidget *widget : form.findChildren<QWidget *>())
            if (!widget->objectName().isEmpty() && widget->isVisibleTo(&form))
                names.insert(widget->objectName());
        return names;
    }

    QConnectionEditWidget form;
};

TEST_F(ConnectionEditWidgetTest, FormFollowsTheTableAndTheCheckBoxes)
{
    form.setEditMode(true);
    form.setAddress(QConnectionAddress());
    const Names expected = QConnectionEditWidget::visibleWidgets(true, false, false, {});
    const Names visible = shown();
    // Containment is checked instead of equality because the form also has named widgets that the
    // table does not list, such as "frame".
    for (const QString &name : expected)
        EXPECT_TRUE(visible.contains(name)) << name.toStdString();
    EXPECT_FALSE(visible.contains("addressLineEdit"));

    // No events are processed between setting a box and looking at the rows, so the rows have to
    // change within the toggle itself.
    child<QCheckBox>("isRemoteCheckBox")->setChecked(true);
    EXPECT_TRUE(shown().contains("passwordLineEdit"));
    child<QCheckBox>("isDomainLogincheckBox")->setChecked(true);
    EXPECT_FALSE(shown().contains("passwordLineEdit"));
    EXPECT_TRUE(shown().contains("addressLineEdit"));
    EXPECT_EQ(child<QSpinBox>("portSpinBox")->maximum(), 65535);
    // Zero has to stay in range, since a held port of 0 is how an address says that its port is
    // lacking.
    EXPECT_EQ(child<QSpinBox>("portSpinBox")->minimum(), 0);
}

TEST_F(ConnectionEditWidgetTest, DomainLoginKeepsTheHeldCredentials)
{
    form.setEditMode(true);
    form.setAddress(centralAddress("host", 1, "op", "secret", true));
    // The address holds "op" and "secret", but with domain login on the form leaves both fields
    // blank.
    EXPECT_TRUE(child<QLineEdit>("loginLineEdit")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>("passwordLineEdit")->text().isEmpty());
    EXPECT_EQ(form.windowTitle(), "Editing: Head office");

    child<QLineEdit>("descriptionLineEdit")->setText("Branch");
    EXPECT_EQ(form.windowTitle(), "Editing: Head office"); // the title keeps what it was given
    child<QToolButton>("connectSaveButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QConnectionAddress saved = form.address();
    EXPECT_EQ(saved.description, "Branch");
    // The blank fields must not be taken for new credentials while the domain box is checked, or
    // saving a new description would wipe the stored login.
    EXPECT_EQ(saved.login, "op");
    EXPECT_EQ(saved.password, "secret");
    EXPECT_EQ(saved.name, "connection1");

    // Unchecking the box stores what the (empty) fields hold.
    form.setAddress(saved);
    child<QCheckBox>("isDomainLogincheckBox")->setChecked(false);
    child<QToolButton>("connectSaveButton")->click();
    EXPECT_TRUE(form.address().login.isEmpty());
    EXPECT_TRUE(form.address().password.isEmpty());
    EXPECT_FALSE(form.address().domainLogin);
}

TEST_F(ConnectionEditWidgetTest, ConnectModeTakesTheTypedPasswordAndCancelKeepsTheAddress)
{
    const QConnectionAddress given = centralAddress("host", 4000, "op", "", false);
    form.setEditMode(false);
    form.setAddress(given);
    EXPECT_EQ(form.windowTitle(), "Connecting to: Head office");
    // With only the password lacking, the table gives five names. Adding the four named widgets it
    // leaves out allows an exact comparison here.
    const Names expected = QConnectionEditWidget::visibleWidgets(false, true, false, given)
                           + Names{"frame", "widget", "frame_2", "label_2"};
    EXPECT_EQ(shown(), expected);

    child<QLineEdit>("passwordLineEdit")->setText("typed");
    // Going back leaves the held address alone but does not clear the field, which is why the
    // later connect click picks up "typed" without it being entered again.
    child<QToolButton>("connectBackButton")->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(form.address().password.isEmpty());

    child<QToolButton>("connectConnectButton")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.address().password, "typed");
    EXPECT_TRUE(form.address().isComplete());
}

} // namespace

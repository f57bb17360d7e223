/*
 * Checks the smaller widgets around the XML views: a tool button for actions that last while it is
 * held, a shell hosting a widget action, a tab widget, a combo box fed from XML and an icon
 * chooser. Mouse input is made by hand and delivered directly, and dialog buttons are clicked in
 * code, so no test here waits for the event loop. Signals are connected before the step that
 * should raise them, and ownership is followed with guarded pointers that turn null on deletion.
 */
#include "client/views/qactiontoolbutton.h"
#include "client/views/qgeticondialog.h"
#include "client/views/qtabwidgetex.h"
#include "client/views/qwidgetactionshell.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "tests/client/views/viewsfakes.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWidgetAction>
#include <QtXml/QDomDocument>

#include <gtest/gtest.h>

namespace {

// Sends a left button event near the widget's corner and returns after it was handled. A release
// carries no held buttons, because that field describes the state after the event.
void press(QWidget *widget, QEvent::Type type)
{
    const QPoint at(2, 2);
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(ActionToolButtonTest, HoldActionsAreOnExactlyWhileHeld)
{
    QAction hold(QStringLiteral("Move"));
    hold.setCheckable(true);
    // This property together with a checkable action selects the hold behaviour. The loop below
    // shows that one without the other is not enough.
    hold.setProperty("uncheckAfterRelease", true);
    int toggles = 0;
    QObject::connect(&hold, &QAction::toggled, [&] { ++toggles; });
    QActionToolButton button;
    button.setDefaultAction(&hold);
    button.resize(30, 30);

    press(&button, QEvent::MouseButtonPress);
    // Pressing already turns the action on, and the release brings the second toggle.
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(hold.isChecked());
    EXPECT_TRUE(button.isHolding());
    press(&button, QEvent::MouseButtonRelease);
    EXPECT_EQ(toggles, 2);
    EXPECT_FALSE(hold.isChecked());
    EXPECT_FALSE(button.isHolding());

    // Without the property, with it false, or with an action that cannot be
    // checked the button is a plain one: one trigger per click, on release.
    for (const QVariant &flag : {QVariant(), QVariant(false), QVariant(true)}) {
        QAction plain(QStringLiteral("Plain"));
        // The invalid variant stands for a property that was never set. The last case sets it to
        // true, but this action is not checkable.
        if (flag.isValid())
            plain.setProperty("uncheckAfterRelease", flag);
        int plainTriggers = 0;
        QObject::connect(&plain, &QAction::triggered, [&] { ++plainTriggers; });
        QActionToolButton other;
        other.setDefaultAction(&plain);
        other.resize(30, 30);
        press(&other, QEvent::MouseButtonPress);
        EXPECT_EQ(plainTriggers, 0);
        press(&other, QEvent::MouseButtonRelease);
        EXPECT_EQ(plainTriggers, 1);
        // The button must not become checkable for an action that is not.
        EXPECT_FALSE(other.isCheckable());
    }
}

TEST(WidgetActionShellTest, HostsTheActionsWidgetAndOwnsBoth)
{
    // Created without a parent, so that the shell can take it over. The action in turn owns its
    // default widget, and deleting the shell therefore removes both.
    auto *action = new QWidgetAction(nullptr);
    auto *label = new QLabel(QStringLiteral("hosted"));
    label->setMinimumSize(80, 24);
    action->setDefaultWidget(label);
    QPointer<QWidgetAction> actionGuard = action;
    QPointer<QLabel> labelGuard = label;
    {
        QWidgetActionShell shell(action);
        EXPECT_EQ(shell.hostedWidget(), label);
        EXPECT_EQ(action->parent(), &shell);
        EXPECT_EQ(shell.sizeHint(), label->sizeHint());
        shell.resize(200, 50);
        shell.show();
        // The label fills the whole shell, well beyond its minimum of 80 by 24.
        EXPECT_EQ(label->geometry(), QRect(0, 0, 200, 50));
    }
    EXPECT_TRUE(actionGuard.isNull());
    EXPECT_TRUE(labelGuard.isNull());

    // An action without a default widget leaves nothing to measure, so the size hint is invalid.
    QWidgetActionShell nothing(new QWidgetAction(nullptr));
    EXPECT_FALSE(nothing.sizeHint().isValid());
}

TEST(TabWidgetExTest, TabBarIsReachable)
{
    QTabWidgetEx tabs;
    tabs.addTab(new QWidget, QStringLiteral("One"));
    tabs.tabBar()->hide();
    // isHidden() is true only after an explicit hide. isVisible() would prove nothing, since the
    // tab widget itself is never shown.
    EXPECT_TRUE(tabs.tabBar()->isHidden());
}

TEST(XmlComboBoxSampleTest, SampleSelectsTheCameraAndShowsItsLevel)
{
    QXmlComboBox box;
    QStringList reported;
    // Connected before the sample is loaded, because loading it makes the selection that is to be
    // recorded.
    QObject::connect(&box, &QXmlComboBox::currentItemChanged, [&](const QString &o) { reported << o; });
    box.testWidget();
    EXPECT_EQ(box.selectedObject(), QStringLiteral("camera.DEVICE_ID.4"));
    EXPECT_EQ(box.currentText(), QStringLiteral("C1 camera name"));
    EXPECT_EQ(box.count(), 2); // "Folder 1" and the camera, the level shown
    EXPECT_EQ(reported, QStringList{QStringLiteral("camera.DEVICE_ID.4")});
}

TEST(XmlComboBoxSampleTest, PopupIsAsWideAsTheWidestEntry)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    QDomElement entry = document.createElement(QStringLiteral("item"));
    entry.setAttribute(QStringLiteral("object"), QStringLiteral("wide"));
    // Sixty wide letters push the column past the smallest width of the combo box.
    entry.setAttribute(QStringLiteral("text"), QString(60, QLatin1Char('W')));
    root.appendChild(entry);
    QXmlComboBox box;
    box.setContent(root);
    const int column = box.tree()->columnWidth(0);
    // Without this the next check could not tell the column's width from the lower limit of 150.
    ASSERT_GT(column, 150);
    EXPECT_EQ(box.sizeHint().width(), column + 5);

    QDomElement narrowRoot = document.createElement(QStringLiteral("item"));
    QDomElement narrow = document.createElement(QStringLiteral("item"));
    narrow.setAttribute(QStringLiteral("object"), QStringLiteral("n"));
    narrow.setAttribute(QStringLiteral("text"), QStringLiteral("n"));
    narrowRoot.appendChild(narrow);
    box.setContent(narrowRoot);
    // The short entry falls back to the limit of 150, so the width of the earlier content is not
    // kept.
    EXPECT_EQ(box.sizeHint().width(), 150);
}

TEST(GetIconDialogTest, ListsTheNamesOfTheObjectsTypeUntilAllAreAsked)
{
    viewstest::Icons icons;
    icons.names = {QStringLiteral("input_door"), QStringLiteral("video"), QStringLiteral("video_dome"),
                   QStringLiteral("tarn")};
    // Reads the entries in the order shown, so the comparisons cover the order as well as the
    // names.
    auto listed = [](QGetIconDialog &dialog) {
        QStringList names;
        for (int i = 0; i < dialog.iconList()->count(); ++i)
            names.append(dialog.iconList()->itemText(i));
        return names;
    };

    // The object's type is the part before the first "..", here "video". "input_door" and "tarn"
    // are left out until all icons are asked for.
    QGetIconDialog camera(&icons, nullptr, QStringLiteral("video..live..0..tarn.001..0"));
    EXPECT_EQ(listed(camera), (QStringList{"video", "video_dome"}));
    camera.showAllIcons()->setChecked(true);
    EXPECT_EQ(listed(camera), icons.names);

    QGetIconDialog plain(&icons, nullptr, QStringLiteral("tarn"));
    EXPECT_EQ(listed(plain), QStringList{"tarn"});
    QGetIconDialog empty(&icons, nullptr, QString());
    // With no object there is no type to filter by, so the full list appears at once.
    EXPECT_EQ(listed(empty), icons.names);

    // The full list is still shown in this dialog, so index 0 is "input_door" and not "video".
    camera.iconList()->setCurrentIndex(0);
    camera.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
    EXPECT_EQ(camera.result(), QDialog::Accepted);
    EXPECT_EQ(camera.selectedIcon(), QStringLiteral("input_door"));
    plain.findChild<QPushButton *>(QStringLiteral("restoreDefaultButton"))->click();
    EXPECT_EQ(plain.result(), QDialog::Accepted);
    // Restoring the default also accepts the dialog, but with an empty name. A caller has to read
    // that as a choice and tell it from a cancelled dialog by the result.
    EXPECT_TRUE(plain.selectedIcon().isEmpty());
    empty.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(empty.result(), QDialog::Rejected);
}

} // namespace

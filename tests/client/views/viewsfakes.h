#pragma once

// Fakes of the client managers for the view base, e-map, toolbox, XML widget
// and message dialog tests.

#include "client/base/actionmanagerinterface.h"
#include "client/base/adminmanagerinterface.h"
#include "client/base/dealerdatainterface.h"
#include "client/base/iconmanagerinterface.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtGui/QAction>
#include <QtGui/QPixmap>

#include "tests/support/kivtest.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace viewstest {

// The object ids of an XML tree's entries, in pre-order.
QStringList entries(QTreeWidget *tree);

// Applies one of the client's built-in style sheets ("default", "oem") to the
// whole application; an empty name clears the sheet. False when it is missing.
bool applyBuiltInStyleSheet(const QString &name);

// How well an entry's text reads as the tree draws it: the contrast ratio
// (1 to 21) of its most distinct pixel in column 0 against the most common
// one there, its background.
double textContrast(QTreeWidget *tree, QTreeWidgetItem *item);

// Administrator mode switched by the test; announces every change.
class Admin : public QObject, public AdminManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(AdminManagerInterface)

public:
    bool loggedIn = false;

    void setAdminModeEnabled(bool) override {}
    bool isAdminModeEnabled() override { return true; }
    void setEnabled(bool) override {}
    bool isEnabled() override { return false; }
    void setPassword(const QString &) override {}
    bool logIn(const QString &) override
    {
        setLoggedIn(true);
        return true;
    }
    void logOut() override { setLoggedIn(false); }
    bool isLoggedIn() override { return loggedIn; }
    bool logInWithDialog(QWidget *) override { return logIn(QString()); }

    void setLoggedIn(bool on)
    {
        if (on == loggedIn)
            return;
        loggedIn = on;
        emit loginChanged(on);
    }

signals:
    void loginChanged(bool loggedIn);
};

// Makes an action for every name whose part before the first "." is in
// `known` (text: "T:" + name, a red icon); keeps the names asked for and the
// context each was made with, and counts the triggers per name.
class Actions : public ActionManagerInterface
{
public:
    QStringList known;
    QStringList made;
    QList<QContextData> params;
    QHash<QString, int> triggered;
    // appendItems puts these "item" elements (object ids) under the node.
    QStringList items;

    static QString key(const QString &name) { return name.section(QLatin1Char('.'), 0, 0); }

    bool appendCategories(QDomNode) override { return true; }
    bool addCategory(const QString &, const QString &, const QString &) override { return true; }
    bool removeCategory(const QString &) override { return true; }
    bool appendItems(QDomNode node, const QString &, uint) override;
    bool appendAllItems(QDomNode) override { return true; }
    bool registerFactory(const QString &, const QString &, const QString &, const QString &,
                         ActionFactoryInterface *) override
    {
        return false;
    }
    bool unregisterFactory(const QString &) override { return false; }
    bool contains(const QString &name) const override { return known.contains(key(name)); }
    QAction *createAction(QObject *parent, const QString &name, const QContextData &context) override;
    QString text(const QString &name) const override { return name; }
    QString icon(const QString &) const override { return {}; }
    bool invokeAction(const QString &) override { return false; }
};

// Solid icons of a colour named by the icon name's length; keeps the
// object icon calls and offers `names`.
class Icons : public IconManagerInterface
{
public:
    QStringList names;
    QStringList calls;

    QStringList iconNames() override { return names; }
    void addIcon(const QString &, const QImage &) override {}
    void setObjectIcon(const QString &object, const QString &icon) override
    {
        calls.append(QStringLiteral("set %1 %2").arg(object, icon));
    }
    void resetObjectIcon(const QString &object) override
    {
        calls.append(QStringLiteral("reset %1").arg(object));
    }
    QIcon icon(const QString &name, int) override;
};

// The dealer record of a test build.
class Dealers : public DealerDataInterface
{
public:
    QHash<QString, QString> strings;
    QPixmap logoPixmap;

    QPixmap cameraBitmap(bool) override { return {}; }
    QImage cameraImage() override { return {}; }
    QImage cameraImageSmall() override { return {}; }
    QPixmap dealerBitmap() override { return {}; }
    QPixmap logo() override { return logoPixmap; }
    QPixmap splashScreen() override { return {}; }
    QPixmap pixmap(const QString &) override { return {}; }
    QString name() override { return {}; }
    QString longName() override { return strings.value(QStringLiteral("longName")); }
    QString shortName() override { return {}; }
    QString string(const QString &tag) override { return strings.value(tag, tag); }
    QString replaceTaggedStrings(const QString &text) override;
};

} // namespace viewstest

/*
 * Builds a client in which real settings, administrator, view and connection managers and a few
 * fakes find one another through a single FakeKiv. The constructor hands it their addresses,
 * starts the managers and registers the three connection views by name, so a test can create them
 * through the registry. The members belong to the ConnectClient, so it must outlive the views made
 * from it.
 */
#pragma once

// A client for the connection screen tests: real settings, administrator
// manager, connection manager with its address book and view registry, fake
// icons and dealer. Build it on the GUI thread.

#include "client/app/qadminmanager.h"
#include "client/app/qconnectionaddressbook.h"
#include "client/app/qconnectionmanager.h"
#include "client/app/qsettingsmanager.h"
#include "client/app/qviewmanager.h"
#include "client/base/qviewfactory.h"
#include "client/config/qconnectionbeginview.h"
#include "client/config/qconnectionendview.h"
#include "client/config/qconnectionview.h"
#include "tests/client/app/connfakes.h"
#include "tests/client/app/fakekiv.h"
#include "tests/support/kivtest.h"


namespace connecttest {

class ConnectClient
{
public:
    explicit ConnectClient(const QString &settingsPath)
    {
        // The path is set before any manager starts, so whatever they read comes from the test's
        // own settings.
        settings.setSettingsPath(settingsPath);
        kiv.setSettings(&settings);
        kiv.setAdmin(&admin);
        kiv.setIcons(&icons);
        kiv.setDealers(&dealer);
        kiv.setConnection(&connection);
        kiv.setViews(&views);
        admin.startUp(&kiv);
        views.init();
        connection.setApplication(&kiv);
        views.registerFactory(QStringLiteral("ConnectionView"), {}, {}, {},
                              new QViewFactory<QConnectionView>(&kiv, 0));
        views.registerFactory(QStringLiteral("ConnectionBeginView"), {}, {}, {},
                              new QViewFactory<QConnectionBeginView>(&kiv, 0));
        views.registerFactory(QStringLiteral("ConnectionEndView"), {}, {}, {},
                              new QViewFactory<QConnectionEndView>(&kiv, 0));
    }

    QConnectionAddressBook *book() { return connection.addressBook(); }

    static QConnectionAddress direct(const QString &name, const QString &description)
    {
        QConnectionAddress address;
        address.name = name;
        address.description = description;
        return address;
    }

    QSettingsManager settings;
    FakeKiv kiv;
    QAdminManager admin;
    connfake::IconManager icons;
    connfake::Dealer dealer;
    QViewManager views;
    // Its initializer takes the address of settings, which is declared earlier; as the last member
    // it is also destroyed first, while settings still exists.
    QConnectionManager connection{nullptr, &settings};
};

} // namespace connecttest

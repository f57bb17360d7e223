#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// A GUI plug-in registered as "ServerManager" that keeps the recorder list
// somewhere else (a central server). While its text is not empty, a recorder
// added directly counts as a fixed connection, and the add-server dialog
// warns about it.
class ServerManagerInterface
{
public:
    virtual ~ServerManagerInterface() = default;

    virtual QString text() = 0;
};

#define ServerManagerInterface_iid "com.tesmo.Kiv.ServerManagerInterface/1.0"
Q_DECLARE_INTERFACE(ServerManagerInterface, ServerManagerInterface_iid)

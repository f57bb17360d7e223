#pragma once

#include "client/config/qcentralserverconfigdata.h"
#include "client/config/qdvrconfigdata.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class IfDvrControllerTree;
class KivInterface;
class QWidget;

// The client's editor of the central server's tree of recorder groups and
// recorders. Each edit is one central-server command that the recorder
// controller carries; every edit that fails tells the operator why, in a
// "Warning!" box with its own text (detaching a recorder and moving an
// element fail silently; the caller reports those).
//
// The recorder controller interface offers no way to send the commands yet,
// so every edit ends at that step as refused. The operations are virtual so
// that a controller with a command path can take over.
// GUI thread only; dialogs and boxes open on the parent given at
// construction when it is a widget.
class QDvrTreeController : public QObject
{
    Q_OBJECT

public:
    QDvrTreeController(KivInterface *application, IfDvrControllerTree *controller,
                       QObject *parent = nullptr);

    virtual void addGroup(const QString &parentGroup, const QString &name);
    virtual void renameGroup(const QString &group, const QString &name);
    virtual void removeGroup(const QString &group);
    // True at once for a passive recorder (type 1), which needs no
    // configuration.
    virtual bool configureDvr(const QCentralServerConfigData &server, QDvrConfigData &record);
    virtual void addDvr(const QString &group, const QDvrConfigData &record);
    virtual void updateDvr(const QDvrConfigData &record);
    virtual bool unconfigureDvr(const QDvrConfigData &record);
    virtual void removeDvr(const QString &recorderId);
    virtual void moveElement(const QString &element, const QString &newParent);

signals:
    void dvrChanged(const QString &id);

protected:
    // Hands a command over to the recorder controller; false when it cannot
    // be sent. `failure` is shown when not empty.
    bool send(const QString &failure);

    KivInterface *m_application; // not owned
    IfDvrControllerTree *m_controller; // not owned; may be null
    QPointer<QWidget> m_parentWidget;
};

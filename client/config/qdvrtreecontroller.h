#pragma once

#include "client/base/qdvrconfigdata.h"
#include "client/config/qcentralserverconfigdata.h"
#include "client/config/qdvrupdatedata.h"
#include "core/app/qcorecallback.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class IfCentralDvrChanged;
class IfCmd;
class IfDvrControllerTree;
class KivInterface;
class QWidget;

// The client's editor of the central server's tree of recorder groups and
// recorders. Each edit creates one central-server command through the IO
// manager, hands it to the recorder controller and waits for it in the
// command dialog; a refused command is reported in a "Warning!" box with the
// edit's own text, a failed one in the command dialog's "Error !" box
// (detaching a recorder and moving an element report no refusal; the caller
// handles those). The recorder controller's change messages become
// dvrChanged signals.
//
// GUI thread only; dialogs and boxes open on the parent given at
// construction when it is a widget. Each operation keeps its command only
// while it runs.
class QDvrTreeController : public QObject
{
    Q_OBJECT

public:
    QDvrTreeController(KivInterface *application, IfDvrControllerTree *controller,
                       QObject *parent = nullptr);
    ~QDvrTreeController() override;

    void addGroup(const QString &parentGroup, const QString &name);
    void renameGroup(const QString &group, const QString &name);
    void removeGroup(const QString &group);
    // Attaches an active recorder to the central server; on success the
    // record's id and serverTag are the server's. True at once for a passive
    // recorder (type 1), which needs no configuration.
    bool configureDvr(const QCentralServerConfigData &server, QDvrConfigData &record);
    void addDvr(const QString &group, const QDvrConfigData &record);
    void updateDvr(const QDvrUpdateData &data);
    // Detaches a recorder from the central server; true when that succeeded.
    bool unconfigureDvr(const QDvrConfigData &record);
    void removeDvr(const QString &recorderId);
    void moveElement(const QString &element, const QString &newParent);

signals:
    void dvrChanged(const QString &id);

private:
    void onDvrChanged(IfCentralDvrChanged *message);
    // Hands the command to the recorder controller and waits for it. A
    // refusal shows `failure` in a warning box unless `reportRefusal` is
    // false; a failed command shows it in the command dialog's error box
    // (DefaultMessage for no text line).
    bool run(IfCmd *command, const QString &failure, bool reportRefusal = true);
    bool configure(const QDvrConfigData &record, bool attach,
                   const QCentralServerConfigData &server, QDvrConfigData *configured);

    KivInterface *m_application; // not owned
    IfDvrControllerTree *m_controller; // not owned; may be null
    QPointer<QWidget> m_parentWidget;
    QCoreCallback m_callbacks;
};

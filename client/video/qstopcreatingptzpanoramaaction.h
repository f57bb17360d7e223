#pragma once

#include "core/app/qifptr.h"
#include "core/objects/ifobjectproxy.h"

#include <QtGui/QAction>

class KivInterface;

// "Stop creating PTZ panorama": asks the recorder to stop building the
// panorama of a dome camera.
//
// GUI thread only. Does nothing when the camera's object is not found or not
// connected.
class QStopCreatingPtzPanoramaAction : public QAction
{
    Q_OBJECT

public:
    QStopCreatingPtzPanoramaAction(KivInterface *app, const QString &object, QObject *parent);
    ~QStopCreatingPtzPanoramaAction() override;

public slots:
    void stpCreatingPanorama();

private:
    KivInterface *m_app;
    QIfPtr<IfObjectProxy> m_proxy; // null when the object was not found
};

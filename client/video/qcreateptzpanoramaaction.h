#pragma once

#include "core/app/qifptr.h"
#include "core/objects/ifobjectproxy.h"

#include <QtGui/QAction>

class KivInterface;

// "Create PTZ panorama": asks the recorder to build the panorama of a dome
// camera (zooming the current camera fully out first). Offered by the PTZ
// layer's context menu to the administrator.
//
// GUI thread only. Does nothing when the camera's object is not found or not
// connected.
class QCreatePtzPanoramaAction : public QAction
{
    Q_OBJECT

public:
    QCreatePtzPanoramaAction(KivInterface *app, const QString &object, QObject *parent);
    ~QCreatePtzPanoramaAction() override;

signals:
    // The creation request went out.
    void panoramaCreationStarted();

public slots:
    void createPanorama();

private:
    KivInterface *m_app;
    QIfPtr<IfObjectProxy> m_proxy; // null when the object was not found
};

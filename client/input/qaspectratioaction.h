#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;

// Flips the video displays' "keep image aspect ratio" setting; its text and icon name what
// triggering will do. GUI thread only.
class QAspectRatioAction : public QAction
{
    Q_OBJECT

public:
    QAspectRatioAction(KivInterface *application, const QString &name, const QContextData &params,
                       QObject *parent);

public slots:
    void aspectRatioChanged(bool keepAspectRatio);
    void changeAspectRatio();

private:
    KivInterface *m_application; // not owned
};

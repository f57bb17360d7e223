#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

class KivInterface;

// Recalls or saves one PTZ preset of the current camera. The name part is
// the mode ("recall" or "save"), a "." and the preset number; the icon shows
// the number on the mode's preset picture, and the text names the preset as
// the current camera reports it ("Recall " + name), else by number
// ("Recall preset 3"). GUI thread only.
class QPtzPresetAction : public QAction
{
    Q_OBJECT

public:
    QPtzPresetAction(KivInterface *application, const QString &name, const QContextData &params,
                     QObject *parent);

    int preset() const { return m_preset; }
    bool isRecall() const { return m_recall; }

public slots:
    void performAction();
    // Names the action after the current camera's preset.
    void setPresetToolTip();

private:
    KivInterface *m_application; // not owned
    QString m_name;
    int m_preset = 0;
    bool m_recall = true;
};

#pragma once

#include "client/base/qcontextdata.h"

#include <QtGui/QAction>

#include <memory>

class IfOutput;
class KivInterface;
class QCoreCallback;

// The action of one output (named by its object key): the icon shows it on
// or off, or the third variant while it is not connected; triggering asks the
// recorder to switch it over ("SetOutput" with the opposite of its state). The
// icon changes only when the output reports its new state. An output not
// found at construction leaves the action disabled for good. GUI thread only.
class QOutputAction : public QAction
{
    Q_OBJECT

public:
    QOutputAction(KivInterface *application, const QString &name, const QContextData &params,
                  QObject *parent);
    ~QOutputAction() override;

    QString objectKey() const { return m_object; }

public slots:
    void onStateChanged();
    void onConfigChanged();
    void onConnectionChanged();
    void onTriggered();
    void onIconChanged(const QString &object);

private:
    void showState(int state);

    KivInterface *m_application; // not owned
    QString m_object;
    IfOutput *m_output = nullptr; // one reference held; null when not found
    std::unique_ptr<QCoreCallback> m_callbacks;
};

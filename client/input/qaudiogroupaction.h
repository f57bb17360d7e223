#pragma once

#include "client/base/qcontextdata.h"

#include <QtWidgets/QWidgetAction>

class KivInterface;
class QCallback;
class QXmlComboBox;

// "audioGroup": a combo box of every audio channel of the connected devices
// under the root entry "Audio channels". Choosing an entry makes it the
// current audio channel (the root entry names none); every box follows the
// current audio channel and is refilled when the devices change. Triggering
// the action clears the current audio channel. GUI thread only.
class QAudioGroupAction : public QWidgetAction
{
    Q_OBJECT

public:
    static constexpr int CallbackCapacity = 1000;

    QAudioGroupAction(KivInterface *application, const QString &name, const QContextData &params,
                      QObject *parent);

public slots:
    void onDevicesChanged();
    void onAudioChannelChanged();
    void onTriggered();

protected:
    QWidget *createWidget(QWidget *parent) override;

private slots:
    void onBoxChoice(const QString &object);

private:
    void fill(QXmlComboBox *box);
    QString selection() const;

    KivInterface *m_application; // not owned
    QCallback *m_callback = nullptr; // child
};

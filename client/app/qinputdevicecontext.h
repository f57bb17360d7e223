#pragma once

#include "client/base/inputdevicecontextinterface.h"

#include <QtCore/QObject>

// The operator's input context (default, PTZ, view, zoom, text) with one
// saved level, used while a text field has the focus.
//
// GUI thread only; signals are emitted synchronously.
class QInputDeviceContext : public QObject, public InputDeviceContextInterface
{
    Q_OBJECT
    Q_INTERFACES(InputDeviceContextInterface)

public:
    explicit QInputDeviceContext(QObject *parent = nullptr);

    InputContext context() override;
    QString contextTitle(InputContext context) override;
    QString contextName(InputContext context) override;
    InputContext contextFromName(const QString &name) override;
    // The name of the context ("ptz", "view", ...; "default" for any other
    // value), also where no context object is at hand.
    static QString nameOf(InputContext context);

    // The saved context, InputContext::None when nothing is saved.
    InputContext savedContext() const { return m_saved; }

public slots:
    void setContext(const QString &id) override;
    // Emits contextChanged on a change and setContextInvoked every time.
    void setContext(InputContext context) override;
    // Saves the current context and switches to text, unless already in text
    // with a context saved.
    void setTemporaryTextContext() override;
    void restoreContext() override;

signals:
    void contextChanged(InputContext context);
    void setContextInvoked(InputContext context);

private:
    InputContext m_context = InputContext::Default;
    InputContext m_saved = InputContext::None;
};

/*
 * Offers one input context as an action. Triggering it only asks the application's input object to
 * switch; the icon follows when that object's contextChanged signal comes back to changeIcon(), so
 * it also follows switches made elsewhere.
 */
#include "client/app/qinputdevicecontextchangeaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"

QInputDeviceContextChangeAction::QInputDeviceContextChangeAction(KivInterface *app,
                                                                 const QString &name,
                                                                 const QContextData &,
                                                                 QObject *parent)
    : QAction(parent), m_app(app), m_contextName(name.section(QLatin1Char('.'), 1, 1))
{
    InputDeviceContextInterface *input = m_app ? m_app->input() : nullptr;
    if (input) {
        m_context = input->contextFromName(m_contextName);
        setText(input->contextTitle(m_context));
    }
    QObject::connect(this, &QAction::triggered, this,
                     &QInputDeviceContextChangeAction::changeContext);
    // The interface itself is no QObject, so the object behind it is found by a cross-cast, and
    // the signal is connected by its text because the interface type does not declare it. A null
    // input casts to null and is skipped.
    if (auto *object = dynamic_cast<QObject *>(input))
        QObject::connect(object, SIGNAL(contextChanged(InputContext)), this,
                         SLOT(changeIcon(InputContext)));
    // The signal reports changes only, so the first icon is set by hand.
    changeIcon(input ? input->context() : InputContext::Default);
}

void QInputDeviceContextChangeAction::changeContext()
{
    if (InputDeviceContextInterface *input = m_app ? m_app->input() : nullptr)
        input->setContext(m_contextName);
}

void QInputDeviceContextChangeAction::changeIcon(InputContext context)
{
    IconManagerInterface *icons = m_app ? m_app->icons() : nullptr;
    if (!icons)
        return;
    const int state =
        context == m_context ? IconManagerInterface::On : IconManagerInterface::Off;
    setIcon(icons->icon(m_contextName, state));
}

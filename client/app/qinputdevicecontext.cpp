/*
 * Holds the current input context and one saved beside it, and converts contexts to names, titles
 * and back. Choosing by name, entering text for a while and restoring all end in the setContext()
 * that takes a value, so the same signals announce them.
 */
#include "client/app/qinputdevicecontext.h"

QInputDeviceContext::QInputDeviceContext(QObject *parent) : QObject(parent) {}

InputContext QInputDeviceContext::context()
{
    return m_context;
}

QString QInputDeviceContext::contextTitle(InputContext context)
{
    switch (context) {
    case InputContext::Ptz:
        return tr("PTZ");
    case InputContext::View:
        return tr("View");
    case InputContext::Zoom:
        return tr("Zoom");
    case InputContext::Text:
        return tr("Text");
    default:
        return tr("default");
    }
}

QString QInputDeviceContext::contextName(InputContext context)
{
    return nameOf(context);
}

QString QInputDeviceContext::nameOf(InputContext context)
{
    switch (context) {
    case InputContext::Ptz:
        return QStringLiteral("ptz");
    case InputContext::View:
        return QStringLiteral("view");
    case InputContext::Zoom:
        return QStringLiteral("zoom");
    case InputContext::Text:
        return QStringLiteral("text");
    default:
        return QStringLiteral("default");
    }
}

// The match is case-sensitive, and a name not listed here gives Default. None is named "default"
// by nameOf(), so it comes back as Default.
InputContext QInputDeviceContext::contextFromName(const QString &name)
{
    if (name == QLatin1String("ptz"))
        return InputContext::Ptz;
    if (name == QLatin1String("view"))
        return InputContext::View;
    if (name == QLatin1String("zoom"))
        return InputContext::Zoom;
    if (name == QLatin1String("text"))
        return InputContext::Text;
    return InputContext::Default;
}

void QInputDeviceContext::setContext(const QString &id)
{
    setContext(contextFromName(id));
}

void QInputDeviceContext::setContext(InputContext context)
{
    if (context != m_context) {
        m_context = context;
        emit contextChanged(context);
    }
    emit setContextInvoked(context);
}

void QInputDeviceContext::setTemporaryTextContext()
{
    // From Ptz, the first call saves Ptz and enters text; a second finds Text with Ptz saved and
    // does nothing, since saving Text would lose the way back to Ptz.
    if (m_context != InputContext::Text || m_saved == InputContext::None) {
        m_saved = m_context;
        setContext(InputContext::Text);
    }
}

void QInputDeviceContext::restoreContext()
{
    if (m_saved == InputContext::None)
        return;
    const InputContext saved = m_saved;
    // Cleared before setContext(), whose signals run slots at once: clearing afterwards would wipe
    // a context that such a slot had just saved.
    m_saved = InputContext::None;
    setContext(saved);
}

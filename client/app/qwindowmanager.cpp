/*
 * Keeps the client's windows by name, the current window's name, one state object per window name
 * and the startup list. Window objects are held weakly, so a name can stay registered after its
 * object is gone, and the listing code checks for that. States are made on first request and
 * outlive unregistration. View changes travel from a state through emitCurrentViewChanged() to
 * this class's signal, and a lost connection resets the states.
 */
#include "client/app/qwindowmanager.h"

#include "client/base/connectionmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtCore/QMetaMethod>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

namespace {

const QString kStartupGroup = QStringLiteral("startupWindows");

// The window object's text property, or the fallback.
QString textProperty(const QObject *object, const char *name, const QString &fallback)
{
    if (!object)
        return fallback;
    // A missing property gives an invalid variant and one of another type is not converted, so
    // both yield the fallback. An empty string property is returned as it is.
    const QVariant value = object->property(name);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

} // namespace

QWindowManager::QWindowManager(KivInterface *application, QObject *parent)
    : QObject(parent), m_application(application)
{
    // The interface type is not a QObject here, hence the cross-cast; a null connection simply
    // stays null.
    auto *connection = dynamic_cast<QObject *>(application ? application->connection() : nullptr);
    if (!connection)
        return;
    const QMetaObject *meta = connection->metaObject();
    // Found by signature at run time, as only the interface type is known. A connection object
    // without this signal gives -1 and is not followed.
    const int signal = meta->indexOfSignal("connectionStateChanged(ConnectionState)");
    const int slot = metaObject()->indexOfSlot("onConnectionStateChanged()");
    if (signal >= 0)
        connect(connection, meta->method(signal), this, metaObject()->method(slot));
}

QWindowManager::~QWindowManager()
{
    // Deleting a state also removes it from this object's children, so the QObject destructor does
    // not delete it again.
    qDeleteAll(m_states);
}

void QWindowManager::setCurrent(const QString &name)
{
    if (name == m_current)
        return;
    // Stored before the signal, so a slot that reads current() gets the new name.
    m_current = name;
    emit currentWindowChanged(name);
}

QString QWindowManager::current() const
{
    return m_current;
}

QStringList QWindowManager::windows() const
{
    QStringList names;
    // The map yields names in string order: "window.n10" comes before "window.n2". Names without
    // "window.n" in them can be registered but are not listed.
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (it.key().contains(QLatin1String("window.n")))
            names.append(it.key());
    }
    return names;
}

void QWindowManager::windowListXml(QDomNode node)
{
    QDomDocument document = node.isDocument() ? node.toDocument() : node.ownerDocument();
    const QStringList names = windows();
    for (const QString &name : names) {
        if (!toObject(name))
            continue;
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("object"), name);
        item.setAttribute(QStringLiteral("icon"), windowIcon(name));
        item.setAttribute(QStringLiteral("text"), windowTitle(name));
        node.appendChild(item);
    }
}

QString QWindowManager::windowIcon(const QString &name) const
{
    return textProperty(toObject(name), "icon", QStringLiteral("windows"));
}

QString QWindowManager::windowTitle(const QString &name) const
{
    return textProperty(toObject(name), "title", name);
}

QObject *QWindowManager::toObject(const QString &name) const
{
    return m_windows.value(name).data();
}

bool QWindowManager::registerWindow(const QString &name, const QContextData &context, QObject *object)
{
    // A taken name is refused even when its object has been destroyed; it must be unregistered
    // first.
    if (m_windows.contains(name))
        return false;
    m_windows.insert(name, object);
    // Creates the state if needed. A state left from an earlier registration gets the new context
    // but keeps its view.
    windowState(name)->setContextData(context);
    emit windowListChanged();
    return true;
}

bool QWindowManager::unregisterWindow(const QString &name)
{
    if (!m_windows.remove(name))
        return false;
    emit windowListChanged();
    return true;
}

bool QWindowManager::hasWindow(const QString &name) const
{
    return m_windows.contains(name);
}

QWindowState *QWindowManager::windowState(const QString &window)
{
    // The reference points into the hash, where a new name starts as null, so the assignment below
    // stores the state. Nothing may be inserted into the hash in between. Unregistered names get a
    // state too.
    QWindowState *&state = m_states[window];
    // Parented so that script engines never take the state over; deleted
    // with the manager.
    if (!state)
        state = new QWindowState(this, window, this);
    return state;
}

bool QWindowManager::setStartupWindows(const QWindowSettingsList &list)
{
    m_startupWindows = list;
    // Without an application the list is still replaced in memory, but nothing is written.
    m_startupWindows.save(m_application ? m_application->settings() : nullptr, kStartupGroup);
    return true;
}

QWindowSettingsList QWindowManager::startupWindows() const
{
    return m_startupWindows;
}

int QWindowManager::enabledStartupWindowCount() const
{
    return int(std::count_if(m_startupWindows.cbegin(), m_startupWindows.cend(),
                             [](const QWindowSettings &w) { return w.enabled; }));
}

bool QWindowManager::loadStartupWindows()
{
    m_startupWindows.load(m_application ? m_application->settings() : nullptr, kStartupGroup);
    return true;
}

void QWindowManager::emitCurrentViewChanged(const QString &windowName, const QString &view)
{
    emit currentViewChanged(windowName, view);
}

void QWindowManager::onConnectionStateChanged()
{
    ConnectionManagerInterface *connection = m_application ? m_application->connection() : nullptr;
    // The signal's argument is not passed on, so the state is read back here; other states leave
    // the views alone.
    if (!connection || connection->connectionState() != ConnectionState::Disconnected)
        return;
    for (QWindowState *state : std::as_const(m_states))
        state->reset();
}

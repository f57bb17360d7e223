/*
 * Hosts a control from a loadable module through reference-counted interfaces. load() resolves the
 * module's entry points, create() gets a control from its class factory and connects two sinks,
 * and calls by name are then translated to ids and sent through m_dispatch. Events and property
 * changes come back through the sinks to the handlers the user of the class has set. release()
 * undoes create() and may be repeated; load() has to succeed before create() can.
 */
#include "tools/kivhost/qkivhost.h"

#include <QtCore/QFileInfo>

// Receives the control's events and hands them to the host's handler.
class QKivHost::EventSink : public QUnknownObject<IfAxEventSink>
{
public:
    explicit EventSink(QKivHost *host) : m_host(host) {}
    // Events that still arrive after this are dropped. The sink itself lives until its last
    // reference is released, which may be later than the host.
    void detach() { m_host = nullptr; }

    void event(int, const QString &name, const QVariantList &arguments) override
    {
        if (m_host && m_host->m_onEvent)
            m_host->m_onEvent(name, arguments);
    }

private:
    QKivHost *m_host;
};

// Allows every property change and reports it.
class QKivHost::PropertySink : public QUnknownObject<IfAxPropertyNotifySink>
{
public:
    explicit PropertySink(QKivHost *host) : m_host(host) {}
    void detach() { m_host = nullptr; }

    int requestEdit(int) override { return QAxResult::Ok; }
    void changed(int dispId) override
    {
        // The control reports a change by id and the handler wants a name, so the dispatch
        // interface is needed for the translation; without it the change is not reported.
        if (m_host && m_host->m_onChange && m_host->m_dispatch)
            m_host->m_onChange(m_host->m_dispatch->nameOfId(dispId));
    }

private:
    QKivHost *m_host;
};

QKivHost::QKivHost() = default;

QKivHost::~QKivHost()
{
    release();
}

bool QKivHost::load(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        m_error = QStringLiteral("no module file %1").arg(fileName);
        return false;
    }
    m_library.setFileName(fileName);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    m_getClassObject
        = reinterpret_cast<QAxGetClassObjectFunction>(m_library.resolve("DllGetClassObject"));
    m_canUnloadNow = reinterpret_cast<QAxCanUnloadNowFunction>(m_library.resolve("DllCanUnloadNow"));
    m_registerServer
        = reinterpret_cast<QAxRegisterServerFunction>(m_library.resolve("DllRegisterServer"));
    m_unregisterServer
        = reinterpret_cast<QAxUnregisterServerFunction>(m_library.resolve("DllUnregisterServer"));
    m_dumpIdl = reinterpret_cast<QAxDumpIdlFunction>(m_library.resolve("DumpIDL"));
    // These two entry points make a module usable. The other three may be absent, and their
    // wrappers then answer NotImplemented.
    if (!m_getClassObject || !m_canUnloadNow) {
        m_error = QStringLiteral("%1 is no control module").arg(fileName);
        // isLoaded() tests this pointer, so it is cleared to keep a rejected module from counting
        // as loaded.
        m_getClassObject = nullptr;
        return false;
    }
    return true;
}

bool QKivHost::create(const GUID &classId)
{
    if (!m_getClassObject) {
        m_error = QStringLiteral("no module loaded");
        return false;
    }
    // A control from an earlier create() is let go first, or its references would be overwritten
    // and lost.
    release();
    IfAxClassFactory *factory = nullptr;
    int result = m_getClassObject(&classId, &IfAxClassFactory::IID,
                                  reinterpret_cast<void **>(&factory));
    if (!QAxResult::succeeded(result) || !factory) {
        m_error = QStringLiteral("no class factory: %1").arg(resultText(result));
        return false;
    }
    result = factory->createInstance(nullptr, IfAxDispatch::IID,
                                     reinterpret_cast<void **>(&m_dispatch));
    // The factory is needed for one creation only and is released whether or not that worked.
    factory->release();
    if (!QAxResult::succeeded(result) || !m_dispatch) {
        m_dispatch = nullptr;
        m_error = QStringLiteral("the control was not created: %1").arg(resultText(result));
        return false;
    }
    // Both interfaces are optional. Without the widget interface widget() returns null; without
    // connection points advise() does nothing and the control runs without reporting events.
    m_dispatch->queryInterface(IfAxWidget::IID, reinterpret_cast<void **>(&m_widget));
    m_dispatch->queryInterface(IfAxConnectionPointContainer::IID,
                               reinterpret_cast<void **>(&m_points));
    if (m_widget)
        m_eventsId = m_widget->eventsId();

    m_eventSink = new EventSink(this);
    // The host holds its own reference to each sink, independent of those the control takes, and
    // gives it back in release().
    m_eventSink->addRef();
    m_propertySink = new PropertySink(this);
    m_propertySink->addRef();
    advise(m_eventsId, m_eventSink, &m_eventCookie);
    advise(IfAxPropertyNotifySink::IID, m_propertySink, &m_propertyCookie);
    return true;
}

// Connects a sink to the connection point for iid. If there is none, the cookie keeps its 0, which
// unadvise() reads as not connected.
void QKivHost::advise(const GUID &iid, IfUnknownObject *sink, quint32 *cookie)
{
    if (!m_points)
        return;
    IfAxConnectionPoint *point = nullptr;
    if (QAxResult::succeeded(m_points->findConnectionPoint(iid, &point)) && point) {
        point->advise(sink, cookie);
        point->release();
    }
}

void QKivHost::unadvise(const GUID &iid, quint32 cookie)
{
    if (!m_points || !cookie)
        return;
    IfAxConnectionPoint *point = nullptr;
    if (QAxResult::succeeded(m_points->findConnectionPoint(iid, &point)) && point) {
        // The cookie from advise() names the connection to cut; the point itself was fetched anew
        // and is released again.
        point->unadvise(cookie);
        point->release();
    }
}

QWidget *QKivHost::widget() const
{
    return m_widget ? m_widget->widget() : nullptr;
}

void QKivHost::release()
{
    // Disconnecting comes first because it needs m_points. The cookies are set to 0 as they are
    // read, so a repeated release() does not disconnect twice.
    unadvise(m_eventsId, std::exchange(m_eventCookie, 0));
    unadvise(IfAxPropertyNotifySink::IID, std::exchange(m_propertyCookie, 0));
    // A control that still holds a sink must not reach this host any more.
    if (m_eventSink)
        m_eventSink->detach();
    if (m_propertySink)
        m_propertySink->detach();
    // Each member is cleared before its object is released, so code that runs during the release
    // finds null here and not a dying object.
    for (auto *sink : {static_cast<IfUnknownObject *>(std::exchange(m_eventSink, nullptr)),
                       static_cast<IfUnknownObject *>(std::exchange(m_propertySink, nullptr))}) {
        if (sink)
            sink->release();
    }
    if (auto *points = std::exchange(m_points, nullptr))
        points->release();
    if (auto *widget = std::exchange(m_widget, nullptr))
        widget->release();
    // The last reference: the control goes with it.
    if (auto *dispatch = std::exchange(m_dispatch, nullptr))
        dispatch->release();
}

int QKivHost::invoke(const QString &name, int flags, const QVariantList &arguments,
                     QVariant *result)
{
    if (!m_dispatch)
        return QAxResult::Fail;
    // Negative ids mean that the control has no member of this name; that is answered here without
    // calling it.
    const int id = m_dispatch->idOfName(name);
    if (id < 0)
        return QAxResult::UnknownName;
    return m_dispatch->invoke(id, flags, arguments, result);
}

int QKivHost::call(const QString &name, const QVariantList &arguments, QVariant *result)
{
    return invoke(name, IfAxDispatch::Method, arguments, result);
}

int QKivHost::property(const QString &name, QVariant *value)
{
    return invoke(name, IfAxDispatch::PropertyGet, {}, value);
}

int QKivHost::setProperty(const QString &name, const QVariant &value)
{
    return invoke(name, IfAxDispatch::PropertyPut, {value}, nullptr);
}

QStringList QKivHost::memberNames() const
{
    return m_dispatch ? m_dispatch->memberNames() : QStringList();
}

int QKivHost::registerServer()
{
    return m_registerServer ? m_registerServer() : QAxResult::NotImplemented;
}

int QKivHost::unregisterServer()
{
    return m_unregisterServer ? m_unregisterServer() : QAxResult::NotImplemented;
}

int QKivHost::dumpIdl(const QString &fileName)
{
    if (!m_dumpIdl)
        return QAxResult::NotImplemented;
    // The encoded name is a temporary that lasts until the call returns, so the pointer is valid
    // only during the call.
    return m_dumpIdl(QFile::encodeName(fileName).constData(), nullptr);
}

int QKivHost::canUnloadNow()
{
    // With no module loaded there is nothing that could object to unloading, hence Ok.
    return m_canUnloadNow ? m_canUnloadNow() : QAxResult::Ok;
}

QString QKivHost::resultText(int result)
{
    switch (result) {
    case QAxResult::Ok:
        return QStringLiteral("ok");
    case QAxResult::False:
        return QStringLiteral("false");
    case QAxResult::UnknownName:
        return QStringLiteral("unknown name");
    case QAxResult::MemberNotFound:
        return QStringLiteral("member not found");
    case QAxResult::TypeMismatch:
        return QStringLiteral("type mismatch");
    case QAxResult::BadParameterCount:
        return QStringLiteral("bad parameter count");
    case QAxResult::ClassNotAvailable:
        return QStringLiteral("class not available");
    case QAxResult::NoInterface:
        return QStringLiteral("no such interface");
    case QAxResult::NotImplemented:
        return QStringLiteral("not implemented");
    default:
        // The cast to unsigned gives the usual eight hex digits for negative codes: -2147467259
        // becomes "error 0x80004005".
        return QStringLiteral("error 0x%1").arg(quint32(result), 8, 16, QLatin1Char('0'));
    }
}

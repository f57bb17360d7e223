#pragma once

#include "axcontrol/ifaxserver.h"

#include <QtCore/QLibrary>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>

class QWidget;

// The host's side of the component layer: loads a control module, gets the
// class factory of a class through DllGetClassObject, creates the control,
// connects an events sink and a property sink to it, and calls it by name.
//
// GUI thread only. Release the control (release()) before the window it was
// embedded in goes; the module stays loaded for the life of the process.
class QKivHost
{
public:
    // The viewer control's class id.
    static constexpr GUID ViewerClassId = "{9FC66A60-64A7-4c2c-8A18-C7CBA982E862}"_guid;

    using EventHandler = std::function<void(const QString &name, const QVariantList &)>;
    using PropertyHandler = std::function<void(const QString &name)>;

    QKivHost();
    ~QKivHost();

    QKivHost(const QKivHost &) = delete;
    QKivHost &operator=(const QKivHost &) = delete;

    // Loads the module file and resolves its entry points.
    bool load(const QString &fileName);
    bool isLoaded() const { return m_getClassObject != nullptr; }
    QString errorString() const { return m_error; }

    // Creates the control of `classId`; false (see errorString) on failure.
    bool create(const GUID &classId = ViewerClassId);
    bool hasControl() const { return m_dispatch != nullptr; }
    QWidget *widget() const;
    // Drops the host's references; the control and its widget go.
    void release();

    // A method call, a property read and a property write by name; the
    // layer's result code.
    int call(const QString &name, const QVariantList &arguments, QVariant *result = nullptr);
    int property(const QString &name, QVariant *value);
    int setProperty(const QString &name, const QVariant &value);
    QStringList memberNames() const;

    // Called for every event of the control and every property change it
    // reports (changes are always allowed).
    void setEventHandler(EventHandler handler) { m_onEvent = std::move(handler); }
    void setPropertyHandler(PropertyHandler handler) { m_onChange = std::move(handler); }

    // The module's other entry points.
    int registerServer();
    int unregisterServer();
    int dumpIdl(const QString &fileName);
    // Ok when the module could be unloaded now.
    int canUnloadNow();

    static QString resultText(int result);

private:
    class EventSink;
    class PropertySink;

    int invoke(const QString &name, int flags, const QVariantList &arguments, QVariant *result);
    void advise(const GUID &iid, IfUnknownObject *sink, quint32 *cookie);
    void unadvise(const GUID &iid, quint32 cookie);

    QLibrary m_library;
    QString m_error;
    QAxGetClassObjectFunction m_getClassObject = nullptr;
    QAxCanUnloadNowFunction m_canUnloadNow = nullptr;
    QAxRegisterServerFunction m_registerServer = nullptr;
    QAxUnregisterServerFunction m_unregisterServer = nullptr;
    QAxDumpIdlFunction m_dumpIdl = nullptr;

    IfAxDispatch *m_dispatch = nullptr; // one reference each
    IfAxWidget *m_widget = nullptr;
    IfAxConnectionPointContainer *m_points = nullptr;
    EventSink *m_eventSink = nullptr;
    PropertySink *m_propertySink = nullptr;
    GUID m_eventsId;
    quint32 m_eventCookie = 0;
    quint32 m_propertyCookie = 0;
    EventHandler m_onEvent;
    PropertyHandler m_onChange;
};

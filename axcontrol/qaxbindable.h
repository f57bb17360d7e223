#pragma once

#include "axcontrol/qaxglobal.h"

class IfUnknownObject;

// What a control's bindable part talks to: the server object that hosts the
// control and forwards property requests and changes to the host's sinks.
class QAxBindableClient
{
public:
    virtual bool requestPropertyChange(const char *property) = 0;
    virtual void propertyChanged(const char *property) = 0;

protected:
    ~QAxBindableClient() = default;
};

// The second base of a control class: lets the control ask its host for
// consent before a property changes and tell it afterwards. Without a host
// (a control made outside a server object) every change is allowed.
//
// GUI thread only. The server object that hosts the control sets and clears
// the client; it outlives neither the control nor the client.
class KIV_AX_EXPORT QAxBindable
{
public:
    QAxBindable();
    virtual ~QAxBindable();

    QAxBindable(const QAxBindable &) = delete;
    QAxBindable &operator=(const QAxBindable &) = delete;

    // The aggregation hook: an object the host may reach through the
    // control's own faces. None by default.
    virtual IfUnknownObject *createAggregate();

    void setClient(QAxBindableClient *client) { m_client = client; }
    QAxBindableClient *client() const { return m_client; }

protected:
    // True when every sink allows the property (named as in the meta-object)
    // to change.
    bool requestPropertyChange(const char *property);
    // Tells the sinks that the property changed.
    void propertyChanged(const char *property);

private:
    QAxBindableClient *m_client = nullptr;
};

#pragma once

#include "client/base/apploginterface.h"

#include <QtCore/QObject>

class IfAppLog;
class IfUnknownInterface;

// The client's face of the core log: every line it writes carries the address
// "Gui". Detached (every operation a no-op) until attach is given the core's
// log object. GUI thread; the core log itself is safe from any thread.
class QAppLog : public QObject, public AppLogInterface
{
    Q_OBJECT
    Q_INTERFACES(AppLogInterface)
    Q_CLASSINFO("ClassID", "{B2C9D38F-8345-4051-840E-438CB1FFB3FF}")
    Q_CLASSINFO("InterfaceID", "{D1BCD539-B52E-49fd-A9E0-4A63C4060B26}")
    Q_CLASSINFO("EventsID", "{AC48FF1C-18A9-4ec6-8FBA-A88A261EBCC8}")
    Q_CLASSINFO("ToSuperClass", "QAppLog")

public:
    explicit QAppLog(QObject *parent = nullptr);

    // Keeps the IfAppLog face of the core's log object (IfApp::log).
    void attach(IfUnknownInterface *coreLog);
    IfAppLog *coreLog() const { return m_log; }

    bool check(bool ok, const QString &text) override;

public slots:
    void setTrace(bool on) override;
    bool trace() override;
    void write(const QString &text) override;
    void write(const QString &text, const QString &id) override;
    void trace(const QString &text) override;
    void trace(const QString &text, const QString &id) override;
    // Straight to the core log with the caller's address.
    void write(const QString &message, const QString &id, const QString &address);
    void trace(const QString &message, const QString &id, const QString &address);

private:
    IfAppLog *m_log = nullptr;
};

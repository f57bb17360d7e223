#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// The client's face of the core log: every line is written with the address
// "Gui". Until the core log is attached every operation does nothing (check
// answers its argument). GUI thread; owned by the application object.
class AppLogInterface
{
public:
    virtual ~AppLogInterface() = default;

    virtual void setTrace(bool on) = 0;
    // Written only while the trace switch is on; texts go out in Latin-1.
    virtual void trace(const QString &text, const QString &id) = 0;
    virtual void trace(const QString &text) = 0;
    virtual bool trace() = 0;
    virtual void write(const QString &text, const QString &id) = 0;
    virtual void write(const QString &text) = 0;
    // Writes the text when ok is false; answers ok.
    virtual bool check(bool ok, const QString &text) = 0;
};

#define AppLogInterface_iid "com.tesmo.Kiv.AppLogInterface/1.0"
Q_DECLARE_INTERFACE(AppLogInterface, AppLogInterface_iid)

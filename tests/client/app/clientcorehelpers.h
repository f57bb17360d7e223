#pragma once

// Helpers of the settings, options, log, plug-in and callback tests.

#include "client/base/apploginterface.h"
#include "client/base/cmdlineinterface.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace clientcore {

// Collects the toolkit's debug output (debug and warning lines) while it
// lives; the previous handler is restored afterwards.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList debug() const;
    QStringList warnings() const;
    bool hasWarning(const QString &text) const { return warnings().contains(text); }
    bool hasDebug(const QString &text) const { return debug().contains(text); }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text);
};

// An application log that keeps what it is given; thread-safe.
class RecordingLog : public AppLogInterface
{
public:
    struct Line
    {
        QString text;
        QString id;
    };

    void setTrace(bool on) override { m_trace = on; }
    void trace(const QString &, const QString &) override {}
    void trace(const QString &) override {}
    bool trace() override { return m_trace; }
    void write(const QString &text, const QString &id) override;
    void write(const QString &text) override { write(text, QString()); }
    bool check(bool ok, const QString &text) override
    {
        if (!ok)
            write(text);
        return ok;
    }

    QList<Line> lines() const;
    QStringList texts() const;

private:
    mutable QMutex m_mutex;
    QList<Line> m_lines;
    bool m_trace = false;
};

// Client options handed out as given.
class FixedOptions : public CmdLineInterface
{
public:
    explicit FixedOptions(QHash<QString, QVariant> options = {}) : table(std::move(options)) {}

    // The options by name; a test may change them at any time.
    QHash<QString, QVariant> table;

    QHash<QString, QVariant> options() const override { return table; }
    QVariant value(const QString &name, const QVariant &defaultValue) const override
    {
        return table.value(name, defaultValue);
    }
};

// Writes a small Qt translation file (.qm) holding the given translations of
// one context.
bool writeTranslationFile(const QString &fileName, const char *context,
                          const QList<QPair<QByteArray, QString>> &messages);

} // namespace clientcore

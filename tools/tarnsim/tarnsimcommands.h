#pragma once

// The recorder's side of the core command protocol on its command sockets:
// records the commands (frame 1502) and messages (frame 1501) that reach the
// simulated recorder, with the object name they are addressed to, and
// answers every command with a completion (frame 1503).

#include "tools/tarnsim/tarnsim.h"

#include "core/app/guid.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>

// One command or message the recorder received.
struct TarnSimItem
{
    TarnSimRole role = TarnSimRole::Unknown;
    bool command = false;
    GUID iid;
    QString objectName;
    QByteArray record; // the request record or message data, binary
};

// Add to a TarnSim before it starts. Thread-safe.
class TarnSimCommands final : public TarnSimExtension
{
public:
    // The completion sent for every command: the result code and, for code 1,
    // the binary response record (default: code 9, "not supported").
    void setAnswer(qint32 code, const QByteArray &response = {});
    // When off, commands get no completion at all.
    void setAnswering(bool answering);

    QList<TarnSimItem> items() const;
    void clear();

    void onFrame(TarnSimSession &session, int type, const QByteArray &body) override;

private:
    mutable QMutex m_lock;
    QList<TarnSimItem> m_items;
    qint32 m_code = 9;
    QByteArray m_response;
    bool m_answering = true;
};

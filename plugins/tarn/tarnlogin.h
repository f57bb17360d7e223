#pragma once

// The login frame of every recorder connection, plain or behind a composite
// relay address. Stateless functions; safe from any thread.

#include <QtCore/QByteArray>

struct QTarnServer;

struct TarnLogin
{
    enum Kind {
        // Socket 0 of the recorder connection: frame 3 with flag 0x42; relay
        // number 1, flag 0x42.
        CommandSocket,
        // Socket 1, archive playback and AVI export: frame 20; relay number 2,
        // flag 0.
        SecondSocket,
        // Direct streams, archive map and panorama: frame 3 with flag 0xC0;
        // relay with the address's own number, flag 0xC0.
        Media,
    };

    // The frame type and body of the login of `kind` to `server` (its address
    // maybe a composite relay address).
    struct Frame
    {
        int type = 0;
        QByteArray body;
    };
    static Frame frame(const QTarnServer &server, Kind kind);
    // The frame type of the recorder's answer to the login of `kind`.
    static int replyType(Kind kind);
};

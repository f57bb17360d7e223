#pragma once

#include <QtCore/QList>
#include <QtCore/QtGlobal>

#include <utility>

// Which frames of one channel's recordings are new when the recorder reads
// them more than once: after a recovery or a reconnect the recorder starts
// again at a key frame at or before the last frame received, and a request
// that such a new reading superseded may still be answered late, from
// wherever its own reading stands. Playback keeps one per channel, the
// export one for its camera; frame times are whatever the caller counts in
// (milliseconds or recorder ticks), compared only with each other.
//
// A reading is a seek and the frame requests after it, named by the caller.
// Frames before the last one received that a reading sends again are known;
// the frames of the last one's time are told apart by what they are (their
// fingerprint), counted as a multiset: a reading's k-th frame of a
// fingerprint at that time since the latest seek is new when fewer than k of
// it were received, so neither the order in which a recorder sends the
// frames of one time again nor which reading brings them matters, and two
// identical frames count twice.
//
// The current reading drops what it sends again only while it resends (from
// resend() to its first frame past the last one received): afterwards its
// frames are new whatever their time (a recorder clock that steps back must
// not silence a channel). A superseded reading's frames are new only past
// what was received; one that is, the current reading resends again.
//
// Not thread-safe: the owner serialises the calls.
class TarnResendFilter
{
public:
    struct Fingerprint
    {
        qint32 kind = 0;
        qint64 size = 0;
        quint64 hash = 0;
        bool operator==(const Fingerprint &) const = default;
    };
    // A frame's fingerprint: its kind (format, key or text, as the caller
    // tells them apart) and its bytes.
    static Fingerprint fingerprint(qint32 kind, const char *data, qint64 size);

    // Forgets everything: a seek of the viewer's own, or the frames received
    // are gone. `reading` is the current reading from now on.
    void reset(qint32 reading);
    // A new reading that starts at or before the last frame received (a
    // recovery's or a reconnect's seek): until its first frame past that one
    // it sends again what was received, which is dropped.
    void resend(qint32 reading);
    // The current reading goes on under another name (the same requests of
    // the recorder, asked under a new id).
    void rename(qint32 reading);
    // The current reading's frames are new from here on (the data ended
    // where the stream stands, and whatever comes after goes on).
    void endResend();
    // Whether the frame at `time` of `reading` is new; a new frame is noted
    // as received.
    bool take(qint64 time, const Fingerprint &fingerprint, qint32 reading);

    bool hasReceived() const { return m_received; }
    // The latest time received (0 when nothing was).
    qint64 last() const { return m_received ? m_last : 0; }
    // The current reading resends what was received.
    bool isResending() const { return m_resending; }

private:
    // What `reading` sent at the last time received.
    QList<Fingerprint> &sentBy(qint32 reading);
    void note(qint64 time, const Fingerprint &fingerprint, qint32 reading);

    bool m_received = false;
    qint64 m_last = 0;
    // The frames received at m_last.
    QList<Fingerprint> m_atLast;
    // Per reading, the frames of m_last it sent since the latest seek (a
    // reading that goes back before m_last starts counting afresh).
    QList<std::pair<qint32, QList<Fingerprint>>> m_sent;
    qint32 m_current = 0;
    bool m_resending = false;
};

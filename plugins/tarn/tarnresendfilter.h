#pragma once

#include <QtCore/QHash>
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
// identical frames count twice. Counts are kept per fingerprint, so a frame
// costs the same however many share its time.
//
// A frame received is never taken again. The frames of one time are told
// apart up to MaxDistinct fingerprints (a recorder clock that stands still
// for that many different frames: minutes at 30 pictures a second); past
// that, the filter keeps only that some frame of the last time went
// uncounted, and a frame of that time whose fingerprint it has not counted
// is dropped while the current reading resends or when a superseded reading
// sends it: it may be one received, and where the recorder's clock stood
// still that long a frame lost is better than frames shown twice. The
// fingerprints it counted are told apart exactly as below the bound, every
// frame past the last time is new as always, and a reading that does not
// resend takes every frame. Memory: some 40 bytes per fingerprint counted,
// in one table for the frames received and one per reading that sent at
// the last time since the latest seek; at the bound about 350 KB a table,
// 1 MB with the recovery's reading and one superseded one, freed at the
// next time received or at a seek.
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
        friend size_t qHash(const Fingerprint &f, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, f.kind, f.size, f.hash);
        }
    };
    // The fingerprints of the last time received that are told apart.
    static constexpr qsizetype MaxDistinct = 8192;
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

    // Distinct fingerprints counted at the last time received (for tests).
    qsizetype distinctAtLast() const { return m_atLast.size(); }

private:
    // How many frames of each fingerprint.
    using Counts = QHash<Fingerprint, qint32>;

    // What `reading` sent at the last time received.
    Counts &sentBy(qint32 reading);
    void note(qint64 time, const Fingerprint &fingerprint, qint32 reading);
    // A frame of m_last received, sent by `reading`.
    void countAtLast(const Fingerprint &fingerprint, qint32 reading);

    bool m_received = false;
    qint64 m_last = 0;
    // The frames received at m_last, up to MaxDistinct fingerprints.
    Counts m_atLast;
    // Frames of m_last were received that m_atLast has no room for.
    bool m_uncounted = false;
    // Per reading, the frames of m_last it sent since the latest seek, of
    // the fingerprints in m_atLast (a reading that goes back before m_last
    // starts counting afresh).
    QList<std::pair<qint32, Counts>> m_sent;
    qint32 m_current = 0;
    bool m_resending = false;
};

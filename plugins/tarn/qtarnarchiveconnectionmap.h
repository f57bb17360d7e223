#pragma once

#include "core/app/qcorecallback.h"
#include "plugins/tarn/qtarnsocketclient.h"
#include "plugins/tarn/tarnarchiveprotocol.h"
#include "plugins/tarn/tarnprotocol.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QTarnArchive;

// Fills the core archive maps of one recorder: whenever the archive reader's
// time range changes it asks the recorder, on a message socket of its own
// (base port, or the relay), for the recording map of that range and writes
// the reply, one colour per cell, into the "map" object of each channel.
//
// A map request may take the recorder long to answer (a map of months), or
// the recorder may have lost it: when its answer does not come within
// QTarnLink's answer bound, the range request asks whether the recorder is
// still there. Answered, the map request is sent once more (a lost request
// costs one bound) and both are waited for; the first answer of the range is
// used for it. Unanswered, the socket fails like any error: it reconnects and
// asks again after the login. A resend that gets no answer either (the
// recorder answers the probe again) is no reason to leave the time bar
// empty: what is still unanswered is asked again at a growing interval
// (after 1, 2, 4, ... bounds, up to MaxResendBounds), and any of its answers
// is used.
//
// The playback connections ask it, through askRecordings, whether the
// recorder recorded anything on their channels after their last frame: the
// map request takes any range, and its answer goes to the asker, not into
// the maps. The time bar is an asker too: its range is asked for whenever it
// changes. One request per asker is awaited at a time (askMap), so that
// neither a stall that asks again with each recovery nor a time bar scrolled
// while maps go unanswered adds to what is sent: the same range again leaves
// the request standing, and a new range while the asker's request is still
// unanswered takes its place and goes out with the next resend, or at once
// when the recorder answers a map meanwhile. A request replaced or dropped
// is not sent again.
//
// A reply answers only a request whose range it could be (replyMatch): the
// same range, that range with either end rounded to a whole second, or that
// range clipped to the recordings (the reply lies within it, one end kept).
// Replies come in the order of the requests, so of the sends still without
// a reply (those of ranges replaced or dropped too) a reply answers the one
// it matches best, the oldest of those alike. One that could be none answers
// nothing and is drawn nowhere (a range nobody asked for, one from the least
// time to the greatest), unless it names an awaited range or the bar's
// exactly (another copy of a reply, a map of the subscribed range). The
// answer of a send whose request was replaced or dropped answers nothing and
// leaves what is awaited as it is; so does one of a range answered already.
// The maps show the time bar's range, the one it asked for last: only an
// answer of that range is drawn (whenever it comes, with the range and
// covered part it names), never one of a range the bar no longer shows, nor
// a stream's.
//
// A map without cells tells nothing of its range: the maps are left as they
// are (what they show of the range stays), never cleared.
//
// Runs on the network thread: socket handlers, the reconnect task and the
// range subscription. Owned by QTarnArchive.
class QTarnArchiveConnectionMap : public QTarnSocketClient
{
public:
    // Cell colours (ARGB), chosen in this order by the channel's bit in
    // array 2, array 3 and array 1 of the reply.
    static constexpr quint32 ColourArray2 = 0xFFFF0000u;
    static constexpr quint32 ColourArray3 = 0xFFFFFF00u;
    static constexpr quint32 ColourArray1 = 0xFF00FF00u;
    static constexpr quint32 ColourNone = 0xFF0000FFu;

    // A reply whose arrays would decode to more cells than this is ignored
    // rather than cut short: a map from part of a reply would mislead.
    static constexpr qint64 MaxDecodedCells = RunLengthMaxWords;

    // The longest interval, in answer bounds, between two sends of a map
    // request that gets no answer while the recorder answers the probe.
    static constexpr int MaxResendBounds = 8;

    explicit QTarnArchiveConnectionMap(QTarnArchive *owner);
    ~QTarnArchiveConnectionMap() override;

    QTarnArchiveConnectionMap(const QTarnArchiveConnectionMap &) = delete;
    QTarnArchiveConnectionMap &operator=(const QTarnArchiveConnectionMap &) = delete;

    // IfMsgSocketObserver
    void onStateChanged(int socketId, int state) override;

    // The colours of channel `channel` for the decoded arrays; one per cell
    // of `cells1`. A cell missing from arrays 2 or 3 counts as clear there.
    static QList<int> cellColours(int channel, const QList<qint32> &cells1,
                                  const QList<qint32> &cells2, const QList<qint32> &cells3);

    // At least the cells that runLengthDecode makes of `coded`.
    static qint64 decodedLength(const QList<qint32> &coded);

    // How a reply that names [replyBegin, replyEnd] could be the answer of a
    // request of [askedBegin, askedEnd] (recorder time form): the same range;
    // each end that range's or rounded down or up to a whole second; or
    // clipped to the recordings: one end kept (as asked or rounded), the
    // other moved inwards, so that the reply lies within the range rounded
    // out to whole seconds. Any other range (wider, elsewhere, overlapping
    // it, backwards) could not be. Better matches rank higher.
    enum class ReplyMatch { None, Clipped, Rounded, Exact };
    static ReplyMatch replyMatch(qint64 replyBegin, qint64 replyEnd, qint64 askedBegin,
                                 qint64 askedEnd);
    // The send that a reply naming [replyBegin, replyEnd] answers, of
    // `sends` (each with `begin` and `end`) in the order sent and without a
    // reply yet: the best match, the oldest of equal ones; -1 when it could
    // be none of them.
    template <typename Sends>
    static qsizetype answeredSend(qint64 replyBegin, qint64 replyEnd, const Sends &sends)
    {
        qsizetype best = -1;
        ReplyMatch bestMatch = ReplyMatch::None;
        for (qsizetype i = 0; i < qsizetype(sends.size()); ++i) {
            const ReplyMatch match = replyMatch(replyBegin, replyEnd, sends[i].begin, sends[i].end);
            if (match > bestMatch) {
                best = i;
                bestMatch = match;
            }
        }
        return best;
    }

    using RecordingsAnswer = std::function<void(TarnRecordingMap::Recordings)>;
    // Asks the recorder for the map of what it recorded after `afterMs` up to
    // `endMs` and answers whether it shows recordings of the channels of
    // `channelMask` that begin after the span `spanMs` of the frame at
    // `afterMs`, or after a gap past its steady span `steadySpanMs`
    // (TarnRecordingsAfter::ofMap). One question per `asker`: a new one replaces the one
    // still unanswered (whose answer is then dropped). `answer` runs on the
    // network thread when the recorder's map arrives, unless the question
    // was replaced or dropped first; nothing while no socket is logged in
    // (the asker asks again later). The asker's first question is sent at
    // once; while its request is unanswered a new range replaces it and is
    // sent at the next resend, the same range sends nothing.
    void askRecordings(int asker, quint32 channelMask, qint64 afterMs, qint64 endMs,
                       qint64 spanMs, RecordingsAnswer answer, qint64 steadySpanMs = -1);
    // Drops the asker's question (before the asker goes).
    void dropQuestion(int asker);

private:
    // QTarnSocketClient
    void reconnect() override;
    void onLoginReply(const char *data, int length) override;
    void onLoggedInFrame(int type, const char *data, int length) override;
    void onProbeAnswered() override;

    void onRangeChanged();
    void openSocket();
    // Asks for the time bar's range (the reader's).
    void requestMap();
    void logState();
    void onMapReply(const char *data, int length);
    // Sends every request still awaited once more (a replacing range for the
    // first time).
    void resendAwaited();
    // Sends the replacing ranges not sent yet.
    void sendReplacing();

    QTarnArchive *const m_owner; // not owned
    QCoreCallback m_callbacks;
    // The asker of the maps' own request (the time bar's range); the
    // playback connections ask by stream index (0 and above).
    static constexpr int BarAsker = -1;
    struct Request
    {
        qint64 begin = 0; // the range asked for, recorder time form
        qint64 end = 0;
        bool sent = true; // false: a replacing range, sent at the next resend
        int asker = BarAsker; // a question's asker, or the time bar
    };
    struct Question
    {
        quint32 channelMask = 0;
        qint64 afterMs = 0; // the last frame, its span and its steady span
        qint64 spanMs = 0;
        qint64 steadySpanMs = -1;
        qint64 begin = 0; // recorder time form
        qint64 end = 0;
        RecordingsAnswer answer;
    };
    // The reply to a question's request: to its asker while the question
    // stands.
    void answerQuestion(const Request &request, const char *data, int length);
    // The one-request-per-asker rule, for the time bar and the questions:
    // the asker's first request is sent at once; while it is unanswered the
    // same range sends nothing and another range replaces it, to be sent at
    // the next resend (or answer). A replacing range whose earlier send is
    // still out takes that send over instead.
    void askMap(int asker, qint64 begin, qint64 end);
    void sendRequest(Request &request);
    // Takes the send that a reply of `header`'s range answers out of
    // m_unreplied (answeredSend). When it could be no send: the awaited
    // request, or the time bar's range, that it names as asked; else none.
    std::optional<Request> takeSend(const TarnRecordingMap &header);
    // The asker's awaited request; m_awaited.end() when it has none.
    QList<Request>::iterator awaitedOf(int asker);
    // Bounds since the last send of the awaited requests, and the bounds
    // after which they are sent again (doubling, reset by an answer).
    int m_boundsUnanswered = 0;
    int m_resendBounds = 1;
    // Unanswered questions by asker.
    QMap<int, Question> m_questions;
    // Map requests of the current socket still without their reply, oldest
    // first, at most one per asker; a reply answers the one of the range of
    // the send it answers.
    QList<Request> m_awaited;
    // Every map request sent on the current socket whose reply has not come,
    // in the order sent, those replaced, dropped or answered by another send
    // too: the recorder still answers them.
    QList<Request> m_unreplied;
    // The time bar's range as last asked for on this socket: the one range
    // whose map is drawn.
    bool m_barAsked = false;
    qint64 m_barBegin = 0;
    qint64 m_barEnd = 0;
};

#pragma once

#include "plugins/tarn/qtarnsocketclient.h"
#include "plugins/tarn/tarnarchiveprotocol.h"

#include <QtCore/QList>
#include <QtCore/QtGlobal>

#include <functional>

class QTarnArchive;

// Asks the recorder whether a camera has recordings after a time: the
// recording map of that camera from just after that time to an end, on a
// message socket of its own that logs in as the archive map connection does
// (the recorder serves maps there). An archive client whose frames stopped
// coming while the recorder answers learns from it whether the recordings
// end there or the archive side is only busy.
//
// One question at a time; a new one replaces the one under way. The answer
// is the map's word on recordings that begin after the last frame's span
// (TarnRecordingsAfter::ofMap): Some, None, or Unknown
// when the recorder cannot say (an invalid map or one of part of the range,
// a refused login, a socket error, or a map request unanswered twice while
// the recorder answers the range request). Silence is never None. The
// socket stays open for the next question until close(); it never
// reconnects by itself: the next question opens it again.
//
// Threading: the network thread only, like its owner. The answer is called
// from inside the socket's callbacks: it may ask again or close the query,
// not delete it.
class QTarnRecordingsQuery final : public QTarnSocketClient
{
public:
    using Recordings = TarnRecordingMap::Recordings;
    using Answer = std::function<void(Recordings)>;

    // `owner` gives the server, the socket factory and the scheduler and
    // outlives the query.
    QTarnRecordingsQuery(QTarnArchive *owner, Answer answer);
    ~QTarnRecordingsQuery() override;

    QTarnRecordingsQuery(const QTarnRecordingsQuery &) = delete;
    QTarnRecordingsQuery &operator=(const QTarnRecordingsQuery &) = delete;

    // Asks whether `camera` recorded after `afterMs` (the last frame, whose
    // span is `spanMs`) up to `endMs` (milliseconds since 1970, `endMs`
    // exclusive).
    void ask(int camera, qint64 afterMs, qint64 endMs, qint64 spanMs, qint64 steadySpanMs = -1);
    bool isAsking() const { return m_asking; }
    // Drops the question under way (no answer comes) and the socket.
    void close();

    // IfMsgSocketObserver
    void onStateChanged(int socketId, int state) override;

private:
    // QTarnSocketClient
    void reconnect() override { }
    void onLoginReply(const char *data, int length) override;
    void onLoggedInFrame(int type, const char *data, int length) override;
    void onProbeAnswered() override;

    void sendRequest();
    // Ends the question with `recordings`.
    void answer(Recordings recordings);

    QTarnArchive *const m_owner; // not owned
    const Answer m_answer;
    TarnMapRequest m_request;
    // The map requests sent on the current socket whose reply has not come,
    // in the order sent (those of questions replaced too).
    QList<TarnMapRequest> m_unreplied;
    quint32 m_channelMask = 0;
    qint64 m_afterMs = 0;
    qint64 m_spanMs = 0;
    qint64 m_steadySpanMs = -1;
    bool m_asking = false;
    bool m_resent = false;
};

// Fuzz target: the receive path of the recorder plug-in's message-socket
// clients (QTarnSocketClient): whatever a recorder sends before and after its
// answer to the login. The input's first byte picks the client by its low two
// bits:
//   0 (and 3) a probe client that answers the login as every client does and
//     stops the run when a frame other than the login reply reaches it before
//     the recorder has accepted the login (or the login reply as another
//     frame); bit 3 gives it the second socket's login (reply frame 21). It
//     sends frames before the login is answered (they wait for the answer,
//     a newer mask replacing the one waiting), and once logged in a request
//     whose answer is bounded, a silence probed with the range request
//   1 a direct live stream of stream index 0, 2 one of stream index 1: after
//     the login, media frames go through the stream's frame parser
// The rest of the input arrives from the recorder's end of a connected socket
// pair, framed by the real message socket; what the client sends is read and
// dropped, and the run stops when its first frame is not the login. Then the
// recorder ends its stream, or, with bit 4 of the first byte, keeps it open
// while a minute passes on the scheduler's clock (a login or a request that
// got no answer times out, a silence is probed). A minute more lets any
// reconnect fall due; the factory makes no second socket. With bit 5 the
// second byte splits the rest: that many bytes arrive first, then the answer
// bound passes, then the others (an answer to the probe).

#include "fuzz/fuzzpairsocket.h"
#include "fuzz/fuzzseeds.h"

#include "core/app/qcoretimeutils.h"
#include "core/app/qmediaframeallocator.h"
#include "core/network/ifnetworkmanager.h"
#include "core/network/qmsgsocket.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarnlink.h"
#include "plugins/tarn/qtarnsocketclient.h"
#include "plugins/tarn/qtarnvideodirectstream.h"
#include "plugins/tarn/tarnprotocol.h"
#include "tests/core/fakeapp.h"
#include "tests/core/manualscheduler.h"

#include <QtCore/QtEndian>

#include <algorithm>

#include <boost/asio/io_context.hpp>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using kivfuzz::frame;

enum Client { Probe, DirectStream0, DirectStream1 };
constexpr quint8 ClientBits = 0x03;
constexpr quint8 SecondSocketLogin = 0x08;
constexpr quint8 KeepOpen = 0x10;
constexpr quint8 Pause = 0x20;

QMediaFrameAllocator &allocator()
{
    static QMediaFrameAllocator pool;
    return pool;
}

class ProbeClient final : public QTarnSocketClient
{
public:
    ProbeClient(kivtest::ManualScheduler *scheduler, const QTarnServer &server,
                TarnLogin::Kind kind)
        : QTarnSocketClient(scheduler, server, kind)
    {
        setProbeByRange(true);
        setAnswerClock([scheduler] { return scheduler->now(); });
    }
    ~ProbeClient() override { closeSocket(); }

    void start(IfNetworkSocketFactory *factory)
    {
        if (!startSocket(factory, 0))
            return;
        // Before the login is answered: these wait for it.
        send(TarnFrameType::SendingSwitch, TarnProtocol::intBody({1}));
        send(TarnFrameType::ChannelMask, TarnProtocol::intBody({0x1}));
        send(TarnFrameType::ChannelMask, TarnProtocol::intBody({0x3}));
        send(TarnFrameType::ArchiveStart, TarnProtocol::intBody({1, 0}));
    }
    void onStateChanged(int, int state) override { applySocketState(state); }

private:
    void reconnect() override { }
    void onLoginReply(const char *data, int length) override
    {
        if (!applyLoginResult(TarnLoginReply::resultOf(data, length)))
            return;
        send(TarnFrameType::ArchiveFrameRequest, TarnProtocol::intBody({1, 0, 7}));
        expectAnswer();
    }
    void onLoggedInFrame(int type, const char *, int) override
    {
        if (!isLoggedIn() || type == loginReplyType())
            std::abort(); // a frame the client must never see
        // An archive frame answers the request; anything else is part of it.
        answerReceived(type != TarnFrameType::ArchiveFrame);
    }
    void onProbeAnswered() override
    {
        if (isAwaitingAnswer() || isProbing())
            std::abort(); // nothing is awaited once the probe is answered
    }
};

// One run: the client on one end of a socket pair, the recorder's bytes
// written to the other end. Everything runs on the caller's thread.
class Run : public kivfuzz::PairRun
{
public:
    explicit Run(quint8 selector)
    {
        switch (selector & ClientBits) {
        case DirectStream0:
        case DirectStream1: {
            auto stream = std::make_unique<QTarnVideoDirectStream>(
                &m_app, &scheduler, factory.get(), kivfuzz::recorder(), 3, nullptr,
                (selector & ClientBits) == DirectStream0 ? 0 : 1);
            stream->open();
            m_client = std::move(stream);
            break;
        }
        default: {
            auto probe = std::make_unique<ProbeClient>(
                &scheduler, kivfuzz::recorder(),
                selector & SecondSocketLogin ? TarnLogin::SecondSocket : TarnLogin::Media);
            probe->start(factory.get());
            m_client = std::move(probe);
            break;
        }
        }
    }
    ~Run() { m_client.reset(); }

private:
    kivtest::FakeApp m_app {{.frameAllocator = &allocator()}};
    std::unique_ptr<IfMsgSocketObserver> m_client;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Run run(data[0]);
    run.run(data, size, data[0] & KeepOpen, data[0] & Pause);
    return 0;
}

// Conversations of each client: frames before the login reply, an accepted
// and a refused login, media frames after it, a short reply and a truncated
// frame at the end.
QList<KivFuzzSeed> kivFuzzSeeds()
{
    TarnLoginReply accepted;
    accepted.liveCameraMask = 0xF;
    accepted.recorderName = QStringLiteral("Recorder");
    TarnLoginReply refused = accepted;
    refused.result = TarnLoginReply::AccessDenied;

    const QByteArray coded("\0\0\0\x01\x67\x42\x00\x1e\0\0\0\x01\x65\x88\x84", 15);
    auto media = [&](quint8 flags, const QByteArray &payload) {
        TarnFrameHeader header;
        header.time = (QCoreTimeUtils::FileTimeEpochOffsetMSecs + 5000) * 10000LL;
        header.channel = 3;
        header.flags = flags;
        header.payloadLength = int(payload.size());
        return frame(TarnFrameType::MediaFrame, header.toBytes() + payload);
    };
    const QByteArray picture
        = media(TarnFrameHeader::FlagKey1, TarnMediaPart::build(5, 320, 256, 7, coded));
    const QByteArray text = media(TarnFrameHeader::FlagText, TarnMediaPart::buildText("Motion"));
    const QByteArray login = frame(TarnFrameType::LoginReply, accepted.toBody());
    const QByteArray login2 = frame(TarnFrameType::LoginReply2, accepted.toBody());
    const QByteArray before = picture + frame(TarnFrameType::StatusText, QByteArray(8, 'x'));

    const QByteArray probe(1, char(Probe));
    const QByteArray stream0(1, char(DirectStream0));
    const QByteArray stream1(1, char(DirectStream1));
    return {
        {QStringLiteral("probe-before-and-after"), probe + before + login + picture},
        {QStringLiteral("probe-second-socket"),
         QByteArray(1, char(Probe | SecondSocketLogin)) + login
             + frame(TarnFrameType::LoginReply2, accepted.toBody()) + picture},
        {QStringLiteral("probe-refused"),
         probe + login + frame(TarnFrameType::LoginReply, refused.toBody()) + picture},
        {QStringLiteral("stream0-live"), stream0 + before + login + picture + text + picture},
        {QStringLiteral("stream1-live"), stream1 + login + text + picture.left(picture.size() - 5)},
        {QStringLiteral("stream0-short-reply"),
         stream0 + frame(TarnFrameType::LoginReply, QByteArray(4, '\0')) + picture},
        {QStringLiteral("stream1-no-answer"),
         QByteArray(1, char(DirectStream1 | KeepOpen)) + before},
        {QStringLiteral("probe-no-answer"), QByteArray(1, char(Probe | KeepOpen)) + picture},
        // Logged in, its request unanswered: the probe goes unanswered too.
        {QStringLiteral("probe-request-unanswered"),
         QByteArray(1, char(Probe | SecondSocketLogin | KeepOpen)) + login2},
        // Logged in, its request unanswered; the recorder answers the probe.
        {QStringLiteral("probe-nothing-more"),
         QByteArray(1, char(Probe | SecondSocketLogin | Pause)) + char(login2.size()) + login2
             + frame(TarnFrameType::RangeReply, QByteArray(20, '\0'))},
        // Part of an answer before the bound runs out, the rest after the probe.
        {QStringLiteral("probe-answer-in-parts"),
         QByteArray(1, char(Probe | SecondSocketLogin | Pause)) + char(login2.size() + 30) + login2
             + frame(TarnFrameType::ArchiveFrame, QByteArray(80, '\0'))},
    };
}

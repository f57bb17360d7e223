#include "plugins/tarn/qtarnptzpanoramacreatorobserver.h"

#include "tests/plugins/tarn/tarnmediatestfixture.h"

#include "core/app/ifsettings.h"
#include "core/assembly/qapp.h"
#include "messages/qtarnmessages.h"

#include <QtGui/QImage>

using namespace tarnmediatest;

namespace {

constexpr int Channel = 0;

// A 2 x 2 sweep (cells of 32 x 16) into a 64 x 32 panorama with short
// settling times.
class PanoramaTest : public MediaFixture
{
protected:
    QStringList options() const override
    {
        return {QStringLiteral("-ptzPanoramaCreator.verticalSteps"), QStringLiteral("2"),
                QStringLiteral("-ptzPanoramaCreator.horizontalSteps"), QStringLiteral("2"),
                QStringLiteral("-ptzPanoramaCreator.cx"), QStringLiteral("64"),
                QStringLiteral("-ptzPanoramaCreator.cy"), QStringLiteral("32"),
                // Frames of 48 x 24 pixels: larger than the cells, as with the defaults.
                QStringLiteral("-ptzPanoramaCreator.framesPerWidth"), QStringLiteral("1.5"),
                QStringLiteral("-ptzPanoramaCreator.framesPerHeight"), QStringLiteral("1.5"),
                QStringLiteral("-ptzPanoramaCreator.firstCaptureDelayMs"), QStringLiteral("100"),
                QStringLiteral("-ptzPanoramaCreator.captureDelayMs"), QStringLiteral("50")};
    }

    void SetUp() override
    {
        MediaFixture::SetUp();
        QList<TarnSimDirect::Picture> pictures;
        for (const kivtest::EncodedPacket &packet : testPictures(8, 1))
            pictures.append({packet.data, packet.key});
        feed.setPictures(Channel, pictures, 5, 64, 48);
        feed.start(20);
        create();
    }

    template<class IfX> void post()
    {
        auto message = app->create<IfX>();
        ASSERT_TRUE(message);
        proxy(videoKey(Channel))->sendCommand(message.get());
    }

    // TarnGetPtzPanoramaCmd: the result code and the response.
    int get(int width, int height, QGetPtzPanoramaResponse *response = nullptr)
    {
        auto command = app->create<IfTarnGetPtzPanoramaCmd>();
        auto *request = static_cast<QGetPtzPanoramaRequest *>(command->request());
        request->cx = width;
        request->cy = height;
        const int code = app->execute(videoKey(Channel), command.get());
        if (response)
            *response = *static_cast<QGetPtzPanoramaResponse *>(command->response());
        return code;
    }

    bool finished()
    {
        QGetPtzPanoramaResponse response;
        return get(64, 32, &response) == 1 && response.isFinished;
    }

    QImage stored()
    {
        QIfPtr<IfSettings> settings;
        app->app()->settingsManager()->globalSettings(QStringLiteral("PtzPanorama_tarn_001_0"),
                                                      settings.put());
        return settings ? settings->value(QStringLiteral("panorama")).value<QImage>() : QImage();
    }
};

// The bound on the channel's frames shortened.
class SilentPanoramaTest : public PanoramaTest
{
protected:
    QStringList options() const override
    {
        return PanoramaTest::options()
            << QStringLiteral("-ptzPanoramaCreator.answerTimeoutMs") << QStringLiteral("300");
    }
};

// The bound on the channel's frames set to 0.
class ZeroBoundPanoramaTest : public PanoramaTest
{
protected:
    QStringList options() const override
    {
        return PanoramaTest::options()
            << QStringLiteral("-ptzPanoramaCreator.answerTimeoutMs") << QStringLiteral("0");
    }
};

} // namespace

// A bound of 0 is the default one, not one that ends the creation before the
// first frame can come.
TEST_F(ZeroBoundPanoramaTest, ZeroAnswerBoundMeansTheDefault)
{
    post<IfTarnCreatePtzPanoramaMsg>();
    EXPECT_TRUE(kivtest::waitUntil([&] { return finished(); }));
    EXPECT_TRUE(app->logMessages().filter(QStringLiteral("Panorama creation failed")).isEmpty());
    post<IfTarnStopCreatingPtzPanoramaMsg>();
}

// A recorder that sends none of the channel's frames after the login ends the
// creation once the bound has passed, as a failed socket does.
TEST_F(SilentPanoramaTest, CreationWithoutFramesEnds)
{
    feed.stop();
    post<IfTarnCreatePtzPanoramaMsg>();
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return !app->logMessages().filter(QStringLiteral("Panorama creation failed")).isEmpty();
    }));
    EXPECT_FALSE(app->logMessages().filter(QStringLiteral("No answer from the recorder")).isEmpty());
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Media) == 0; }));
    // Ended: the operator's PTZ commands pass again.
    const int moves = int(sim.frames(TarnFrameType::Ptz).size());
    auto move = app->create<IfPtzMoveMsg>();
    ASSERT_TRUE(move);
    *static_cast<QPtzMove *>(move->data()) = {100, 0};
    proxy(videoKey(Channel))->sendCommand(move.get());
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.frames(TarnFrameType::Ptz).size() == moves + 1; }));
}

// A refused login of the panorama connection ends the creation, so the
// operator's PTZ commands pass again.
TEST_F(PanoramaTest, RefusedLoginEndsTheCreation)
{
    sim.setUser(QString::fromLatin1(Login), QStringLiteral("changed"));
    post<IfTarnCreatePtzPanoramaMsg>();
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.frames(TarnFrameType::Ptz).size() == 1; }));
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return !app->logMessages().filter(QStringLiteral("Panorama creation failed")).isEmpty();
    }));
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Media) == 0; }));

    auto move = app->create<IfPtzMoveMsg>();
    ASSERT_TRUE(move);
    *static_cast<QPtzMove *>(move->data()) = {100, 0};
    proxy(videoKey(Channel))->sendCommand(move.get());
    EXPECT_TRUE(kivtest::waitUntil([&] { return sim.frames(TarnFrameType::Ptz).size() == 2; }));
}

// Behind a relay the panorama connection logs in with the relay record.
TEST_F(PanoramaTest, RelayAddressLogsInWithTheRelayRecord)
{
    destroy();
    create(QStringLiteral("@127.0.0.1@DVR-7@5"));
    post<IfTarnCreatePtzPanoramaMsg>();
    ASSERT_TRUE(kivtest::waitUntil([&] {
        for (const TarnSimSessionInfo &info : sim.sessions()) {
            if (info.role == TarnSimRole::Media && info.loggedIn)
                return true;
        }
        return false;
    }));
    for (const TarnSimSessionInfo &info : sim.sessions()) {
        if (info.role != TarnSimRole::Media)
            continue;
        EXPECT_TRUE(info.relay);
        EXPECT_EQ(info.relayName, QStringLiteral("DVR-7"));
        EXPECT_EQ(info.relayNumber, 5u);
    }
    post<IfTarnStopCreatingPtzPanoramaMsg>();
}

TEST_F(PanoramaTest, SweepsTheGridAndKeepsThePanorama)
{
    EXPECT_EQ(get(64, 32), 2); // nothing made yet

    post<IfTarnCreatePtzPanoramaMsg>();
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.frames(TarnFrameType::Ptz).size() == 4; }));
    ASSERT_TRUE(kivtest::waitUntil([&] { return finished(); }));

    // Row by row from tilt 0 down, each row from pan -1 on.
    const double expected[4][2] = {{-1.0, 0.0}, {0.0, 0.0}, {-1.0, -0.25}, {0.0, -0.25}};
    const QList<TarnSimFrame> moves = sim.frames(TarnFrameType::Ptz);
    for (int i = 0; i < 4; ++i) {
        const TarnPtzRecord record
            = TarnPtzRecord::fromBody(moves[i].body.constData(), int(moves[i].body.size()));
        EXPECT_EQ(record.channel, Channel);
        EXPECT_EQ(record.operation, 24);
        EXPECT_DOUBLE_EQ(record.d[0], expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(record.d[1], expected[i][1]) << i;
    }
    // One frame per second of the channel on a media connection of its own.
    const QList<TarnSimFrame> rates = sim.frames(TarnFrameType::FrameRate);
    ASSERT_EQ(rates.size(), 1);
    EXPECT_EQ(rates[0].role, TarnSimRole::Media);
    EXPECT_EQ(rates[0].body, TarnProtocol::intBody({Channel, 1, 0, 0}));
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.sessionCount(TarnSimRole::Media) == 0; }));

    QGetPtzPanoramaResponse response;
    ASSERT_EQ(get(64, 32, &response), 1);
    ASSERT_EQ(response.data.size(), 64 * 32 * 4);
    // Every cell holds a picture: opaque and not black.
    const QImage image = QImage(reinterpret_cast<const uchar *>(response.data.constData()), 64, 32,
                                QImage::Format_ARGB32)
                             .copy();
    for (const QPoint &centre : {QPoint(16, 8), QPoint(48, 8), QPoint(16, 24), QPoint(48, 24)}) {
        const QRgb pixel = image.pixel(centre);
        EXPECT_EQ(qAlpha(pixel), 255);
        EXPECT_GT(qRed(pixel) + qGreen(pixel) + qBlue(pixel), 0) << centre.x() << centre.y();
    }
    ASSERT_EQ(get(400, 400, &response), 1);
    EXPECT_EQ(response.data.size(), 400 * 200 * 4); // aspect ratio kept

    // Stored in the profile's global settings, so a new observer has it.
    EXPECT_EQ(stored().size(), QSize(64, 32));
    post<IfTarnStopCreatingPtzPanoramaMsg>();
    ASSERT_EQ(get(64, 32, &response), 1);
    EXPECT_TRUE(response.isFinished);
    EXPECT_EQ(QImage(reinterpret_cast<const uchar *>(response.data.constData()), 64, 32,
                     QImage::Format_ARGB32),
              image);

    // A stop during a sweep discards it and brings back the stored panorama.
    sim.clearFrames();
    post<IfTarnCreatePtzPanoramaMsg>();
    ASSERT_TRUE(kivtest::waitUntil([&] { return sim.frames(TarnFrameType::Ptz).size() == 1; }));
    EXPECT_FALSE(finished());
    post<IfTarnStopCreatingPtzPanoramaMsg>();
    ASSERT_TRUE(finished());
    ASSERT_EQ(get(64, 32, &response), 1);
    EXPECT_EQ(QImage(reinterpret_cast<const uchar *>(response.data.constData()), 64, 32,
                     QImage::Format_ARGB32),
              image);
    EXPECT_EQ(sim.frames(TarnFrameType::Ptz).size(), 1);
}

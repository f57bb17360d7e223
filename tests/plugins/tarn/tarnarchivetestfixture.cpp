/*
 * Sets up archive playback against a simulated server and records what passes in both directions.
 * SetUp starts the application and the simulator; a test then creates the archive, subscribes to a
 * stream with watch() and reads the arriving frames from a FrameLog, while received() returns what
 * the simulator got. The archive is created and deleted inside onNetwork(), whose lambdas capture
 * local variables by reference and so must finish before it returns. Bytes assembles little-endian
 * binary data through chained calls.
 */
#include "tests/plugins/tarn/tarnarchivetestfixture.h"

#include "core/app/ifframe.h"
#include "core/app/ifobjectmanager.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifvideostream.h"
#include "core/network/qnetworkmanager.h"
#include "plugins/tarn/qtarnarchiveconnection2.h"
#include "plugins/tarn/qtarnarchivestream.h"

#include <QtCore/QtEndian>

namespace tarnarchivetest {

// Sorts incoming objects into two lists: format 21 goes to the texts and other frames to the
// entries, so count() leaves status texts out. Objects that are not frames are ignored. The lock
// covers both lists, so frames may arrive while a test reads them.
void FrameLog::invoke(int, IfUnknownInterface *object, qint64)
{
    const QIfPtr<IfFrame> frame = QIfPtr<IfFrame>::query(object);
    if (!frame)
        return;
    QMutexLocker locker(&m_lock);
    if (frame->meta()->format() == 21) {
        // A status text: UTF-16 with a terminating zero unit.
        m_texts.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(frame->data())));
        return;
    }
    m_frames.append({frame->meta()->time(), frame->meta()->channel()});
}

QList<FrameLog::Entry> FrameLog::frames() const
{
    QMutexLocker locker(&m_lock);
    // Returns a copy taken under the lock, which later frames do not change.
    return m_frames;
}

QStringList FrameLog::texts() const
{
    QMutexLocker locker(&m_lock);
    return m_texts;
}

int FrameLog::count() const
{
    QMutexLocker locker(&m_lock);
    return int(m_frames.size());
}

void FrameLog::clear()
{
    QMutexLocker locker(&m_lock);
    m_frames.clear();
    m_texts.clear();
}

void ArchiveFixture::SetUp()
{
    app = std::make_unique<TarnPluginTestApp>(path());
    app->init();
    sim.setServerStatePeriod(0);
    sim.addExtension(&recordings);
    // Has to come before sim.port() is read below, and the state period and the extension are set
    // before it.
    ASSERT_TRUE(sim.start());
    server.address = QStringLiteral("127.0.0.1");
    server.port = sim.port();
    server.login = QStringLiteral("admin");
    server.password = QStringLiteral("secret");
    ASSERT_TRUE(app->app()->deviceManager()->deviceInfo(QString::fromLatin1(DeviceName),
                                                        device.put()));
}

void ArchiveFixture::TearDown()
{
    // Goes first because the archive was built with the application's scheduler and socket factory
    // and with the device, and because destroyArchive() does nothing once app is gone.
    destroyArchive();
    sim.stop();
    device.clear();
    app.reset();
}

// A non-empty address replaces the stored one and stays in force for later calls in the same test.
// Call destroyArchive() before creating a second archive, since the pointer is simply overwritten.
void ArchiveFixture::createArchive(quint32 cameraMask, const QString &address)
{
    if (!address.isEmpty())
        server.address = address;
    QNetworkManager *network = app->app()->coreNetworkManager();
    onNetwork([&] {
        archive = new QTarnArchive(app->app(), network->scheduler(), network->socketFactory(),
                                   server, device.get(), cameraMask, 0);
    });
}

// Does nothing when there is no archive, so a test may call it early and TearDown can call it
// again.
void ArchiveFixture::destroyArchive()
{
    if (!archive || !app)
        return;
    onNetwork([&] {
        delete archive;
        archive = nullptr;
    });
}

IfArchiveReader *ArchiveFixture::reader() const
{
    return app->app()->archive()->reader(0);
}

QTarnArchiveConnection2 *ArchiveFixture::playback(int streamIndex) const
{
    return archive ? archive->playbackConnection(streamIndex) : nullptr;
}

QTarnArchiveStream *ArchiveFixture::stream(int streamIndex) const
{
    QTarnArchiveConnection2 *connection = playback(streamIndex);
    return connection ? connection->stream() : nullptr;
}

QIfPtr<IfVideoChannel> ArchiveFixture::channel(int index) const
{
    QIfPtr<IfVideoChannel> out;
    app->app()->objectManager()->queryObject(device->objectKey(QStringLiteral("video"), index, 0),
                                             IfVideoChannel::IID,
                                             reinterpret_cast<void **>(out.put()));
    return out;
}

// A failed ASSERT leaves only this helper, not the calling test.
void ArchiveFixture::watch(int index, int streamIndex, FrameLog *log, int width, int height)
{
    const QIfPtr<IfVideoChannel> video = channel(index);
    ASSERT_TRUE(video);
    IfVideoStream *s = video->stream(unsigned(streamIndex));
    ASSERT_NE(s, nullptr);
    // Attached before subscribing, so that the first frames are not missed.
    if (log)
        s->codedFrameNotify()->add(log, 0);
    ASSERT_TRUE(s->subscribeCoded(100 + streamIndex, width, height));
}

void ArchiveFixture::unwatch(int index, int streamIndex, FrameLog *log)
{
    const QIfPtr<IfVideoChannel> video = channel(index);
    ASSERT_TRUE(video);
    IfVideoStream *s = video->stream(unsigned(streamIndex));
    // Must be the same number that watch() subscribed with, for example 101 for stream 1.
    s->unsubscribeCoded(100 + streamIndex);
    if (log)
        s->codedFrameNotify()->remove(log, 0);
}

QList<QByteArray> ArchiveFixture::received(int type, TarnSimRole role) const
{
    QList<QByteArray> bodies;
    for (const TarnSimFrame &frame : sim.frames(type)) {
        if (frame.role == role)
            bodies.append(frame.body);
    }
    return bodies;
}

// True only if all three playback connections exist and are logged in; a missing one counts as not
// logged in.
bool ArchiveFixture::allPlaybackLoggedIn() const
{
    bool all = true;
    onNetwork([&] {
        for (int j = 0; j < 3; ++j)
            all = all && playback(j) && playback(j)->isLoggedIn();
    });
    return all;
}

// The byte order does not depend on the host: 9000 is appended as 28 23 00 00.
Bytes &Bytes::i32(qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    m_bytes.append(b, 4);
    return *this;
}

Bytes &Bytes::i64(qint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    m_bytes.append(b, 8);
    return *this;
}

Bytes &Bytes::zeros(int n)
{
    m_bytes.append(QByteArray(n, '\0'));
    return *this;
}

// Appends exactly width bytes, the last of them always zero. With width 4, "admin" is cut to "adm"
// plus one zero, and "ab" gets two zeros. The width must be at least 1.
Bytes &Bytes::latin1(const char *text, int width)
{
    QByteArray field(text);
    field = field.left(width - 1);
    field.append(QByteArray(width - field.size(), '\0'));
    m_bytes.append(field);
    return *this;
}

} // namespace tarnarchivetest

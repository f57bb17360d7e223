#pragma once

// A core application, a simulated recorder with its archive and one recorder
// archive owner made directly on the network thread, for the archive tests.

#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarnarchive.h"
#include "tests/support/tarnplugintestapp.h"
#include "tools/tarnsim/tarnsim.h"
#include "tools/tarnsim/tarnsimarchive.h"

#include "core/app/ifnotify.h"
#include "core/app/qifptr.h"
#include "core/objects/ifarchive.h"
#include "core/objects/ifvideochannel.h"

#include "tests/support/kivtest.h"

#include <QtCore/QMutex>

#include <functional>
#include <memory>

class QTarnArchiveConnection2;
class QTarnArchiveStream;

namespace tarnarchivetest {

// Keeps (time, channel) of every coded frame a stream hands out, status
// texts (format 21) apart.
class FrameLog final : public QUnknownObject<IfCallback>
{
public:
    struct Entry
    {
        qint64 time = 0;
        int channel = -1;
    };

    void invoke(int cookie, IfUnknownInterface *object, qint64 value) override;
    QList<Entry> frames() const;
    QStringList texts() const;
    int count() const;
    void clear();

private:
    mutable QMutex m_lock;
    QList<Entry> m_frames;
    QStringList m_texts;
};

class ArchiveFixture : public kivtest::TempDir
{
protected:
    static constexpr const char *DeviceName = "tarn.001";

    void SetUp() override;
    void TearDown() override;

    // The archive owner on the network thread, with the recorder at `address`
    // (the simulator when empty).
    void createArchive(quint32 cameraMask, const QString &address = {});
    void destroyArchive();

    IfArchiveReader *reader() const;
    IfMediaStream *aggregate() const { return reader()->secondStream(); }
    QTarnArchiveConnection2 *playback(int streamIndex) const;
    QTarnArchiveStream *stream(int streamIndex) const;
    QIfPtr<IfVideoChannel> channel(int index) const;
    // Subscribes coded frames of `channel`'s stream and logs what it gets.
    void watch(int channel, int streamIndex, FrameLog *log, int width = 320, int height = 240);
    void unwatch(int channel, int streamIndex, FrameLog *log);

    void onNetwork(const std::function<void()> &work) const { app->onNetworkThread(work); }
    // Bodies the simulator received of that type from that role, oldest first.
    QList<QByteArray> received(int type, TarnSimRole role) const;
    bool allPlaybackLoggedIn() const;

    std::unique_ptr<TarnPluginTestApp> app;
    TarnSim sim;
    TarnSimArchive recordings;
    QTarnServer server;
    QIfPtr<IfDeviceInfo> device;
    QTarnArchive *archive = nullptr; // made and deleted on the network thread
};

// Little-endian body builder for byte-exact expectations.
class Bytes
{
public:
    Bytes &i32(qint32 v);
    Bytes &i64(qint64 v);
    Bytes &zeros(int n);
    Bytes &latin1(const char *text, int width);
    QByteArray bytes() const { return m_bytes; }
    operator QByteArray() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A fixed instant well inside the recordings (milliseconds since 1970).
constexpr qint64 T0 = 1700000000000LL;

} // namespace tarnarchivetest

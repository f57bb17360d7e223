#pragma once

// Helpers shared by every test executable.

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <vector>

namespace kivtest {

// Pumps the Qt event loop of the calling thread until `condition` holds or
// `timeoutMs` times the time scale passes; answers whether it held.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

// KIV_TEST_TIME_SCALE (default 1): scripts/test stretches every wait on a busy
// machine. A wait that holds returns as soon as it holds, so only failures and
// pure pumps take longer.
int timeScale();

// Runs the event loop of the calling thread for `ms` milliseconds, unscaled.
void pumpFor(int ms);

// Mesa's GLX and driver modules are unloaded when the last display closes,
// before the leak check at exit; what they keep for a rendering thread then
// shows without a module name and escapes the suppressions for Mesa. Keeps
// every loaded module of theirs in memory; call once OpenGL has been used.
void pinMesaModules();

// Fixture with a fresh temporary directory removed after each test.
class TempDir : public ::testing::Test
{
protected:
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

enum class TestCodec { H264, Mpeg4, Mjpeg };

struct EncodedPacket
{
    QByteArray data;
    bool key = false;
    qint64 pts = 0;
};

// What the synthetic pictures show and how H.264 codes them.
enum class TestPictures {
    // A moving gradient with libx264's fastest settings (no CABAC, no
    // deblocking): cheap to decode.
    Gradient,
    // Moving shapes on a gradient with sensor noise in every picture, High
    // profile with CABAC and deblocking: costs a decoder what a camera does.
    CameraLike,
};

// Encodes `frames` synthetic pictures (a moving gradient) of width x height in
// memory. H.264 uses libx264 without B-frames; a key frame starts every `gopSize`
// frames. Returns an empty list when the encoder cannot be opened.
std::vector<EncodedPacket> encodeTestStream(TestCodec codec, int width, int height, int frames,
                                            int gopSize = 12,
                                            TestPictures pictures = TestPictures::Gradient);

// The same pictures coded once per size: each picture is made at the first
// size and scaled to the others (even sizes). One packet list per size, in
// order, all with the same key pictures; empty when an encoder fails.
std::vector<std::vector<EncodedPacket>> encodeTestStreams(TestCodec codec,
                                                          const QList<QSize> &sizes, int frames,
                                                          int gopSize, TestPictures pictures);

// What an AVI file holds, read back with libavformat; `ok` is false when it
// does not open as a file of one stream. The chunk counts and header fields
// are read from the file's RIFF structure itself, as a player reads them.
struct AviContents
{
    bool ok = false;
    int packets = 0; // coded frames (libavformat skips empty chunks)
    int keyPackets = 0;
    int width = 0;
    int height = 0;
    bool h264 = false;
    QList<QByteArray> frames; // the coded frames' bytes, in file order
    QList<qint64> frameSlots; // each coded frame's place among the chunks, from 0
    int chunks = 0; // video chunks, empty ones included
    int emptyChunks = 0;
    int totalFrames = 0; // of the main header
    int streamLength = 0; // of the video stream header, in frames
    double rate = 0.0; // of the video stream header, frames per second
    // How long the file plays: its chunks at the stream's rate.
    double seconds() const { return rate > 0.0 ? chunks / rate : 0.0; }
};
AviContents readAvi(const QString &fileName);

// Raw TCP on 127.0.0.1 for protocol tests: either listens (port 0) and accepts one
// client, or connects to a port. All calls are blocking with time-outs.
class LoopbackPeer
{
public:
    LoopbackPeer() = default;
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer &) = delete;
    LoopbackPeer &operator=(const LoopbackPeer &) = delete;

    bool listen();
    quint16 port() const { return m_port; }
    bool accept(int timeoutMs = 5000);
    bool connectTo(quint16 port, int timeoutMs = 5000);

    bool send(const QByteArray &bytes, int timeoutMs = 5000);
    // Reads exactly `size` bytes, or what arrived before the time-out or close.
    QByteArray receive(qsizetype size, int timeoutMs = 5000);
    // Everything that arrives within `timeoutMs`.
    QByteArray receiveAll(int timeoutMs);
    // True when the other side closed the connection within the time-out.
    bool waitForClose(int timeoutMs = 5000);
    void close();
    bool isConnected() const { return m_conn >= 0; }

private:
    int m_listen = -1;
    int m_conn = -1;
    quint16 m_port = 0;
};

} // namespace kivtest

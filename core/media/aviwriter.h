#pragma once

#include <QtCore/QString>
#include <QtCore/QtGlobal>

struct AVFormatContext;
struct AVOutputFormat;
struct AVStream;
class IfAppLog;
class IfFrame;

// Writes coded video frames (MPEG-4 part 2, Motion JPEG, H.264) into AVI files
// without re-encoding. A file always starts at a key frame; a change of frame
// size or codec, or a file that has reached the size limit, ends the current
// file, and the next key frame starts the next part. One export is named after
// a directory and a base name: "dir/base.avi" while it fits one file, otherwise
// "dir/base_01.avi", "dir/base_02.avi", ...
//
// Timing: the stream's rate is the one given to setOutput. A frame goes into
// the slot its time falls on, counted in periods of 1/rate from the first frame
// of its file (each part file starts a timeline of its own); a pause of more
// than a second counts as one second, and a time that steps back counts as no
// time. The slots between two frames hold empty chunks, which players read as
// "show the previous picture again", so a file plays as long as the recording
// it holds. A frame whose slot is already taken goes into the next free one:
// frames are never dropped or reordered (later frames depend on them), so a
// recording with more pictures a second than the rate makes a longer file.
//
// Used by one thread at a time; no lock. Progress and errors go to the core log
// (id "AviWriter", address "Core"), or to the debug output without a log.
class AviWriter
{
public:
    // A file ends at the first frame that finds it at or above this size
    // (counting the bytes handed to it, buffered ones included).
    static constexpr qint64 MaxFileSize = 1073741824; // 1 GiB

    // `log` may be null. `maxFileSize` exists so that tests can split files
    // without writing a gigabyte.
    explicit AviWriter(IfAppLog *log, qint64 maxFileSize = MaxFileSize);
    ~AviWriter();

    AviWriter(const AviWriter &) = delete;
    AviWriter &operator=(const AviWriter &) = delete;

    // Starts a new output: creates `directory` when missing, closes any open
    // file and resets the part number. False, with nothing changed, when
    // FFmpeg has no AVI muxer, the directory cannot be made or the rate is
    // not positive.
    bool setOutput(const QString &directory, const QString &baseName, int framesPerSecond);

    // Writes one frame. Frames other than coded video (formats 1, 2, 5) are
    // ignored, and so are frames before the first key frame of a file; both
    // answer true. False when a file cannot be started (also before any
    // setOutput) or the muxer refuses the packet (the file then stays open).
    bool write(IfFrame *frame);

    // Ends the open file, if any. The next key frame starts the next part.
    void close();

    bool isOpen() const { return m_open; }
    // Name of the file being written, empty while none is open.
    QString fileName() const { return m_open ? m_fileName : QString(); }

private:
    bool openFile(IfFrame *frame);
    bool writeFrame(IfFrame *frame);
    QString nextFileName();
    void freeContext();
    // Logs a negative FFmpeg result; answers whether it was a success.
    bool check(int result);
    void message(const QString &text);

    IfAppLog *m_log = nullptr;
    const qint64 m_maxFileSize;
    const AVOutputFormat *m_format = nullptr;
    // A fresh muxer context for each file; null while no file is open.
    AVFormatContext *m_context = nullptr;
    AVStream *m_stream = nullptr;
    QString m_baseName = QStringLiteral("video");
    QString m_directory;
    QString m_extension = QStringLiteral("avi");
    QString m_fileName;
    qint64 m_lastFrameTime = 0;
    // Milliseconds since the file's first frame, pauses shortened.
    qint64 m_streamTime = 0;
    // The slot of the last frame written to the file; -1 before its first.
    qint64 m_lastSlot = -1;
    int m_width = 0;
    int m_height = 0;
    int m_codecType = 0;
    int m_partNumber = 0;
    int m_framesPerSecond = 25;
    double m_framePeriod = 40.0;
    bool m_open = false;
};

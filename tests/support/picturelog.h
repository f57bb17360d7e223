#pragma once

// What a tile's decoder shows: a decoded subscription's pictures (time,
// channel and a checksum of the visible luma), and the checksums the same
// coded pictures decode to when decoded whole, in order from a key picture,
// to tell a picture decoded on the wrong references from a right one.

#include "core/app/ifcallback.h"
#include "core/app/ifframe.h"
#include "core/app/ifunknown.h"
#include "core/app/qifptr.h"
#include "tests/support/kivtest.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

class IfFrameAllocator;

namespace kivtest {

// The checksum of a decoded picture's visible luma (0 for no picture).
quint32 lumaChecksum(IfFrame *picture);

// The checksum each coded picture of `packets` decodes to (one H.264 stream,
// decoded in order from its first key picture with the core's own decoder;
// 0 where it gave no picture), by its place in the stream.
QList<quint32> decodedChecksumList(const std::vector<EncodedPacket> &packets, int width,
                                   int height, IfFrameAllocator *allocator);
// The same by each coded picture's bytes (a stream whose pictures' bytes
// are all different).
QHash<QByteArray, quint32> decodedChecksums(const std::vector<EncodedPacket> &packets,
                                            int width, int height, IfFrameAllocator *allocator);

// Subscribe it to a video stream's frameNotify (with a decoded
// subscription, as a shown tile has). Any thread.
class PictureLog final : public QUnknownObject<IfCallback>
{
public:
    struct Picture
    {
        qint64 time = 0;
        int channel = -1;
        quint32 checksum = 0;
    };

    // What the tile showed, a picture or a status text, in order.
    struct Shown
    {
        bool isText = false;
        QString text;
        Picture picture;
    };

    void invoke(int, IfUnknownInterface *object, qint64) override;
    QList<Picture> pictures() const;
    QList<Shown> sequence() const;
    // Whether a picture of `time` was shown (on any channel, -1, or `channel`).
    bool shown(qint64 time, int channel = -1) const;
    qsizetype count() const;
    // The tile shows a picture rather than a status text: a picture came
    // after the last text (and at least one came). For a log of one tile.
    bool pictureAfterLastText() const;
    // Status texts shown (a text still queued when a key picture comes is
    // dropped unseen).
    qsizetype textCount() const;
    // What was shown from the `from`th item on, in order: each status text
    // as `textName` names it, pictures as runs "k-l" of consecutive numbers
    // (`numberOf`) decoded whole ("k" alone), a picture decoded wrong as
    // "k!". `checksumOf` gives the checksum a picture's number decodes to.
    QStringList runsSince(qsizetype from, const std::function<int(const Picture &)> &numberOf,
                          const std::function<quint32(const Picture &, int)> &checksumOf,
                          const std::function<QString(const QString &)> &textName) const;

private:
    mutable QMutex m_lock;
    QList<Picture> m_pictures;
    QList<Shown> m_sequence;
    // Whether the last thing shown was a picture.
    bool m_pictureLast = false;
    qsizetype m_texts = 0;
};

} // namespace kivtest

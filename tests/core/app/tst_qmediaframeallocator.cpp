/*
 * Checks a pooling media frame allocator on one thread and on several. Requests up to 16 MiB are
 * rounded up to power-of-two size classes, a released frame goes back to its class for reuse, and
 * trim() gives memory back only after a full idle period, which is why tests that want an empty
 * pool call it twice. The pool's counters for frames in use, frames idle and bytes held are the
 * visible state checked between steps. The last tests cover a frame's metadata, plane table and
 * interface queries and need the pool mainly to obtain frames.
 */
#include "core/app/qmediaframeallocator.h"

#include "core/app/qifptr.h"

#include <gtest/gtest.h>

#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
}

namespace {

// Bytes added behind the usable part of a buffer. capacity() includes them and allocatedBytes()
// does not: a request for 1 byte gives capacity 1024 + 4096 = 5120 but counts as 1024 bytes.
constexpr int Tail = 4096;

// An attachment that reports its own destruction.
class TestExtension : public QUnknownObject<IfFrameMetaEx>
{
public:
    explicit TestExtension(bool *destroyed) : m_destroyed(destroyed) {}
    ~TestExtension() override { *m_destroyed = true; }

private:
    bool *m_destroyed;
};

// A counted object that is no frame attachment.
class PlainObject : public QUnknownObject<IfUnknownObject>
{};

QIfPtr<IfFrame> allocate(IfFrameAllocator &pool, int size)
{
    QIfPtr<IfFrame> frame;
    if (!pool.allocate(size, frame.put()))
        return {};
    return frame;
}

bool tailIsZero(IfFrame *frame)
{
    // The tail is the end of the capacity, not the bytes after size(). For size 1 and capacity
    // 5120 the check starts at offset 1024.
    const quint8 *tail = frame->data() + frame->capacity() - Tail;
    for (int i = 0; i < Tail; ++i) {
        if (tail[i] != 0)
            return false;
    }
    return true;
}

TEST(QMediaFrameAllocator, SizesMapToClassesAndCapacities)
{
    struct Case
    {
        int size;
        int capacity;
        bool pooled;
    };
    // The rows sit on both sides of a class limit: 1024 still fits class 0, while 1025 needs 2048
    // + 4096 = 6144. Above 16777216 there is no class, so 16777217 gets exactly its own size plus
    // the tail and stays out of the pool's counters.
    const Case cases[] = {
        {1, 5120, true},
        {1024, 5120, true},
        {1025, 6144, true},
        {2048, 6144, true},
        {2049, 4096 + Tail, true},
        {16777215, 16777216 + Tail, true},
        {16777216, 16781312, true},
        {16777217, 16781313, false},
        {134217728, 134217728 + Tail, false},
    };
    QMediaFrameAllocator pool;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        QIfPtr<IfFrame> frame = allocate(pool, c.size);
        ASSERT_FALSE(frame.isNull());
        EXPECT_EQ(frame->refCount(), 1);
        EXPECT_EQ(frame->size(), c.size);
        EXPECT_EQ(frame->capacity(), c.capacity);
        EXPECT_TRUE(tailIsZero(frame));
        EXPECT_EQ(pool.frameCount(), c.pooled ? 1 : 0);
        EXPECT_EQ(pool.allocatedBytes(), c.pooled ? c.capacity - Tail : 0);
        frame.clear();
        // The first trim only opens an idle period and the second frees the frame that stayed
        // unused through it, so the next case starts with an empty pool.
        pool.trim();
        pool.trim();
        EXPECT_EQ(pool.allocatedBytes(), 0);
    }
}

TEST(QMediaFrameAllocator, EveryClassIsAPowerOfTwoFrom1KiBTo16MiB)
{
    for (int k = 0; k < QMediaFrameAllocator::ClassCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(QMediaFrameAllocator::sizeClass(1024 << k), k);
        if (k > 0) {
            EXPECT_EQ(QMediaFrameAllocator::sizeClass((1024 << (k - 1)) + 1), k);
        }
    }
    EXPECT_EQ(QMediaFrameAllocator::sizeClass(16777217), -1);
    EXPECT_EQ(QMediaFrameAllocator::sizeClass(0), -1);
}

TEST(QMediaFrameAllocator, RefusesBadSizesAndNullOut)
{
    QMediaFrameAllocator pool;
    for (int size : {0, -1, INT_MIN, 134217729, INT_MAX}) {
        SCOPED_TRACE(size);
        // The marker address is never dereferenced. It shows that a refused call leaves the
        // caller's pointer as it was instead of setting it to null.
        IfFrame *out = reinterpret_cast<IfFrame *>(0x1);
        EXPECT_FALSE(pool.allocate(size, &out));
        EXPECT_EQ(out, reinterpret_cast<IfFrame *>(0x1));
    }
    EXPECT_FALSE(pool.allocate(100, nullptr));
    EXPECT_EQ(pool.frameCount(), 0);
    EXPECT_EQ(pool.allocatedBytes(), 0);
}

TEST(QMediaFrameAllocator, RefusesWhenNoMemoryCanBeHad)
{
    QMediaFrameAllocator pool;
    // av_max_alloc() sets a limit for the whole process, so it is put back before anything is
    // checked; later tests need large frames. With 64 KiB allowed, both the pooled request of 1
    // MiB and the unpooled one of 32 MiB fail.
    av_max_alloc(64 * 1024);
    IfFrame *out = nullptr;
    const bool pooled = pool.allocate(1 << 20, &out);
    const bool unpooled = pool.allocate(1 << 25, &out);
    av_max_alloc(INT_MAX);
    EXPECT_FALSE(pooled);
    EXPECT_FALSE(unpooled);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(pool.frameCount(), 0);
    EXPECT_EQ(pool.allocatedBytes(), 0);
}

TEST(QMediaFrameAllocator, PictureLayout)
{
    QMediaFrameAllocator pool;
    QIfPtr<IfFrame> frame;
    ASSERT_TRUE(pool.allocatePicture(frame.put(), 640, 480, 16));
    // Strides are the plane width plus both borders, rounded up to a multiple of 32: 640 + 32 =
    // 672 for luma and 320 + 32 = 352 for chroma. Luma takes 672 * 512 = 344064 bytes and each
    // chroma plane 352 * 272 = 95744, in total 535552. That is more than 512 KiB, so the 1 MiB
    // class serves it.
    EXPECT_EQ(frame->size(), 535552);
    EXPECT_EQ(frame->capacity(), (1 << 20) + Tail); // class 10
    IfFrameRaw *raw = frame->raw();
    EXPECT_EQ(raw->stride(0), 672);
    EXPECT_EQ(raw->stride(1), 352);
    EXPECT_EQ(raw->stride(2), 352);
    // Offsets point at the first visible pixel, past the border rows and the left border: 16 * 672
    // + 16 = 10768. Plane 1 does the same behind luma, 344064 + 16 * 352 + 16 = 349712, and plane
    // 2 lies one chroma plane of 95744 bytes further.
    EXPECT_EQ(raw->planeOffset(0), 10768);
    EXPECT_EQ(raw->planeOffset(1), 349712);
    EXPECT_EQ(raw->planeOffset(2), 445456);
    EXPECT_EQ(frame->meta()->format(), FrameFormat::Yuv420);
    EXPECT_EQ(frame->meta()->width(), 640);
    EXPECT_EQ(frame->meta()->height(), 480);

    // Without a border the visible planes start at the plane starts.
    QIfPtr<IfFrame> plain;
    ASSERT_TRUE(pool.allocatePicture(plain.put(), 100, 50, 0));
    EXPECT_EQ(plain->raw()->stride(0), 128);
    EXPECT_EQ(plain->raw()->stride(1), 64);
    EXPECT_EQ(plain->raw()->planeOffset(0), 0);
    EXPECT_EQ(plain->raw()->planeOffset(1), 50 * 128);
    EXPECT_EQ(plain->raw()->planeOffset(2), 50 * 128 + 25 * 64);
    EXPECT_EQ(plain->size(), 50 * 128 + 2 * 25 * 64);
}

TEST(QMediaFrameAllocator, PictureRefusals)
{
    QMediaFrameAllocator pool;
    IfFrame *out = nullptr;
    EXPECT_FALSE(pool.allocatePicture(&out, 0, 480, 16));
    EXPECT_FALSE(pool.allocatePicture(&out, 640, 0, 16));
    EXPECT_FALSE(pool.allocatePicture(&out, -640, 480, 0));
    EXPECT_FALSE(pool.allocatePicture(&out, 640, 480, -1));
    EXPECT_FALSE(pool.allocatePicture(&out, 100000, 100000, 0)); // above 128 MiB
    // Sums and products of these values do not fit an int, so the size check must not rely on
    // wrapped 32-bit arithmetic.
    EXPECT_FALSE(pool.allocatePicture(&out, INT_MAX, INT_MAX, INT_MAX));
    EXPECT_FALSE(pool.allocatePicture(nullptr, 640, 480, 16));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(pool.frameCount(), 0);
}

TEST(QMediaFrameAllocator, AudioBlock)
{
    QMediaFrameAllocator pool;
    QIfPtr<IfFrame> frame;
    ASSERT_TRUE(pool.allocateAudio(frame.put(), 800, 8000));
    // Each sample takes 2 bytes, so 800 samples need 1600.
    EXPECT_EQ(frame->size(), 1600);
    EXPECT_EQ(frame->meta()->format(), FrameFormat::Audio);
    EXPECT_EQ(frame->meta()->sampleCount(), 800);
    EXPECT_EQ(frame->meta()->audioParam(), 8000);

    IfFrame *out = nullptr;
    EXPECT_FALSE(pool.allocateAudio(&out, 0, 8000));
    EXPECT_FALSE(pool.allocateAudio(&out, -5, 8000));
    EXPECT_FALSE(pool.allocateAudio(&out, INT_MAX, 8000));
    EXPECT_EQ(out, nullptr);
}

TEST(QMediaFrameAllocator, TextFrames)
{
    QMediaFrameAllocator pool;
    QIfPtr<IfFrame> empty;
    ASSERT_TRUE(pool.allocateText(empty.put(), QString()));
    // The buffer holds UTF-16 units and a closing zero unit, so empty text still takes 2 bytes.
    EXPECT_EQ(empty->size(), 2);
    EXPECT_EQ(empty->data()[0], 0);
    EXPECT_EQ(empty->data()[1], 0);
    EXPECT_EQ(empty->meta()->format(), FrameFormat::Text);
    EXPECT_EQ(empty->meta()->keyFrame(), 1);

    const QString text = QStringLiteral("Kamera wyłączona");
    QIfPtr<IfFrame> frame;
    ASSERT_TRUE(pool.allocateText(frame.put(), text));
    // The 16 characters are one UTF-16 unit each, which gives 2 * 16 + 2 = 34 bytes; the letters
    // outside Latin-1 cost no extra.
    ASSERT_EQ(frame->size(), 2 * text.size() + 2);
    const auto *units = reinterpret_cast<const char16_t *>(frame->data());
    EXPECT_EQ(QString::fromUtf16(units), text);
    EXPECT_EQ(units[text.size()], 0);
    EXPECT_EQ(frame->meta()->width(), 0);
    EXPECT_EQ(frame->meta()->height(), 0);
}

TEST(QMediaFrameAllocator, ReleasedFrameIsReusedWithMetadataReset)
{
    QMediaFrameAllocator pool;
    bool extensionGone = false;
    QIfPtr<IfFrame> frame;
    ASSERT_TRUE(pool.allocatePicture(frame.put(), 64, 64, 8));
    IfFrame *const first = frame.get();
    const int stride = frame->raw()->stride(0);
    const int offset = frame->raw()->planeOffset(1);
    IfFrameMeta *meta = frame->meta();
    meta->setTime(123456);
    meta->setKeyFrame(2);
    meta->setChannel(3);
    meta->setExtraFlag(true);
    // A new object starts with a count of 0, so the slot's reference is the only one and dropping
    // it destroys the object.
    meta->setExtension(0, new TestExtension(&extensionGone));
    std::memset(frame->data() + frame->capacity() - Tail, 0xAB, Tail); // a decoder scribbled
    EXPECT_EQ(pool.frameCount(), 1);

    frame.clear();
    // Attachments go when the frame is returned, not when it is handed out again, so an idle frame
    // keeps no foreign objects alive.
    EXPECT_TRUE(extensionGone);
    EXPECT_EQ(pool.frameCount(), 0);
    EXPECT_EQ(pool.freeFrameCount(), 1);

    // The picture took 96 * 80 + 2 * 64 * 48 = 13824 bytes, and 10000 also lies between 8192 and
    // 16384, so both use class 4.
    ASSERT_TRUE(pool.allocate(10000, frame.put())); // same class as the 64x64 picture
    EXPECT_EQ(frame.get(), first);
    EXPECT_EQ(frame->size(), 10000);
    EXPECT_EQ(frame->meta()->time(), 0);
    EXPECT_EQ(frame->meta()->format(), 0);
    EXPECT_EQ(frame->meta()->keyFrame(), 0);
    EXPECT_EQ(frame->meta()->channel(), 0);
    EXPECT_EQ(frame->meta()->width(), 0);
    EXPECT_FALSE(frame->meta()->extraFlag());
    void *ext = nullptr;
    EXPECT_FALSE(frame->meta()->queryExtension(0, IfFrameMetaEx::IID, &ext));
    // The plane table is left as the previous use set it.
    EXPECT_EQ(frame->raw()->stride(0), stride);
    EXPECT_EQ(frame->raw()->planeOffset(1), offset);
    EXPECT_TRUE(tailIsZero(frame));
    EXPECT_EQ(pool.freeFrameCount(), 0);
}

TEST(QMediaFrameAllocator, MostRecentlyReturnedFrameIsReusedFirst)
{
    QMediaFrameAllocator pool;
    QIfPtr<IfFrame> a = allocate(pool, 10);
    QIfPtr<IfFrame> b = allocate(pool, 10);
    IfFrame *const rawB = b.get();
    a.clear();
    b.clear();
    EXPECT_EQ(allocate(pool, 10).get(), rawB);
}

TEST(QMediaFrameAllocator, TrimFreesFramesIdleForAWholePeriod)
{
    QMediaFrameAllocator pool;
    std::vector<QIfPtr<IfFrame>> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(allocate(pool, 3000)); // class 2, 4 KiB
    QIfPtr<IfFrame> held = allocate(pool, 3000);
    frames.clear();
    EXPECT_EQ(pool.freeFrameCount(), 3);
    EXPECT_EQ(pool.allocatedBytes(), 4 * 4096);

    // Idle since before the previous trim? Not yet known: the first trim only
    // starts the period.
    pool.trim();
    EXPECT_EQ(pool.freeFrameCount(), 3);

    // Demand dips to 1 free frame during this period: 1 stayed idle throughout.
    QIfPtr<IfFrame> x = allocate(pool, 3000);
    QIfPtr<IfFrame> y = allocate(pool, 3000);
    x.clear();
    y.clear();
    pool.trim();
    // Three frames were idle, and taking two brought the lowest idle count of the period to 1.
    // trim() frees that many, which leaves 2 idle and 1 held.
    EXPECT_EQ(pool.freeFrameCount(), 2);
    EXPECT_EQ(pool.allocatedBytes(), 3 * 4096);

    // No demand for a whole period: everything idle goes; held frames stay counted.
    pool.trim();
    EXPECT_EQ(pool.freeFrameCount(), 0);
    EXPECT_EQ(pool.frameCount(), 1);
    EXPECT_EQ(pool.allocatedBytes(), 4096);

    held.clear();
    EXPECT_EQ(pool.frameCount(), 0);
    EXPECT_EQ(pool.freeFrameCount(), 1);
}

TEST(QMediaFrameAllocator, FrameOutlivingThePoolStaysValid)
{
    QIfPtr<IfFrame> frame;
    {
        QMediaFrameAllocator pool;
        ASSERT_TRUE(pool.allocate(5000, frame.put()));
        // Declared after the pool, so it is destroyed first and returns its frame; the pool then
        // goes with one idle frame and one still in use.
        QIfPtr<IfFrame> idle = allocate(pool, 5000);
    }
    std::memset(frame->data(), 1, size_t(frame->size()));
    frame.clear(); // frees the frame and its class (checked by the sanitizers)
}

TEST(QMediaFrameAllocator, ConcurrentUseOfSharedClasses)
{
    QMediaFrameAllocator pool;
    std::atomic<int> failures{0};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([&pool, &failures, t] {
            std::vector<QIfPtr<IfFrame>> held;
            for (int i = 0; i < 2000; ++i) {
                QIfPtr<IfFrame> f;
                // The sizes for t = 0 are 1000, 2500 and 4000, which fall in classes 0, 2 and 2.
                // The threads differ by at most 3 bytes, so all compete for the same two classes.
                if (!pool.allocate(1000 + (i % 3) * 1500 + t, f.put())) {
                    ++failures;
                    continue;
                }
                f->data()[0] = quint8(i);
                f->meta()->setTime(i);
                held.push_back(f);
                if (held.size() > 5)
                    held.erase(held.begin());
                if (i % 100 == 0)
                    pool.trim();
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        ASSERT_TRUE(thread->wait(30000));
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(pool.frameCount(), 0);
    // The threads have ended by now, so frames they kept for themselves are within reach of these
    // trims.
    pool.trim();
    pool.trim();
    EXPECT_EQ(pool.freeFrameCount(), 0);
    EXPECT_EQ(pool.allocatedBytes(), 0);
}

// A thread keeps the small frame it returned last for itself. The pool counts
// it as free; trim on another thread does not reach it; the pool may go first,
// and the frame and its class are freed when the thread ends (checked by the
// sanitizers).
TEST(QMediaFrameAllocator, FrameKeptByAThreadCountsAsFreeAndMayOutliveThePool)
{
    auto pool = std::make_unique<QMediaFrameAllocator>();
    // This one tells the test that the thread has put its frame back. The other keeps the thread
    // alive until the pool is destroyed, because the kept frame is given up when the thread ends.
    QSemaphore returned;
    QSemaphore poolGone;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        allocate(*pool, 5000).clear();
        returned.release();
        poolGone.acquire();
    }));
    thread->start();
    returned.acquire();
    EXPECT_EQ(pool->frameCount(), 0);
    EXPECT_EQ(pool->freeFrameCount(), 1);
    EXPECT_EQ(pool->allocatedBytes(), 8192);
    // Two trims would empty an ordinary idle list, yet the count stays 1 because the frame is kept
    // by the other thread.
    pool->trim();
    pool->trim();
    EXPECT_EQ(pool->freeFrameCount(), 1);
    pool.reset();
    poolGone.release();
    ASSERT_TRUE(thread->wait(30000));
}

TEST(QMediaFrameMeta, ExtensionSlots)
{
    QMediaFrameAllocator pool;
    QIfPtr<IfFrame> frame = allocate(pool, 16);
    IfFrameMeta *meta = frame->meta();
    EXPECT_EQ(meta->extensionCount(), 16);

    bool gone = false;
    QIfPtr<IfFrameMetaEx> ext(new TestExtension(&gone));
    // Valid slots are 0 to 15. Calls outside that range are ignored and must not take a reference,
    // so the count stays 1.
    meta->setExtension(16, ext);
    meta->setExtension(-1, ext);
    EXPECT_EQ(ext->refCount(), 1);

    void *out = nullptr;
    EXPECT_FALSE(meta->queryExtension(15, IfFrameMetaEx::IID, &out));
    meta->setExtension(15, ext);
    EXPECT_EQ(ext->refCount(), 2);
    EXPECT_FALSE(meta->queryExtension(15, IfFrameMetaEx::IID, nullptr));
    EXPECT_FALSE(meta->queryExtension(16, IfFrameMetaEx::IID, &out));
    ASSERT_TRUE(meta->queryExtension(15, IfFrameMetaEx::IID, &out));
    EXPECT_EQ(out, ext.get());
    static_cast<IfFrameMetaEx *>(out)->release();

    meta->setExtension(15, nullptr);
    EXPECT_EQ(ext->refCount(), 1);
    ext.clear();
    EXPECT_TRUE(gone);
}

TEST(QMediaFrameMeta, CopySharesAttachmentsAndFields)
{
    QMediaFrameAllocator pool;
    QIfPtr<IfFrame> source = allocate(pool, 16);
    QIfPtr<IfFrame> target = allocate(pool, 16);
    bool gone = false;
    QIfPtr<IfFrameMetaEx> ext(new TestExtension(&gone));
    QIfPtr<IfUnknownObject> plain(new PlainObject);
    IfFrameMeta *src = source->meta();
    src->setExtraFlag(true);
    src->setChannel(7);
    src->setTime(-42);
    src->setFormat(FrameFormat::H264);
    src->setKeyFrame(2);
    src->setCodec(0x10);
    src->setWidth(1920);
    src->setHeight(1080);
    src->setSampleCount(5);
    src->setAudioParam(16000);
    src->setExtension(0, ext);
    src->setExtension(1, plain);
    target->meta()->setExtension(2, ext); // replaced by the source's empty slot

    EXPECT_FALSE(target->meta()->copyFrom(nullptr));
    // ext starts with three references: the local one, source slot 0 and target slot 2. The copy
    // adds one for target slot 0 and drops the one of slot 2, so the count is 3 again.
    ASSERT_TRUE(target->meta()->copyFrom(src));
    IfFrameMeta *dst = target->meta();
    EXPECT_TRUE(dst->extraFlag());
    EXPECT_EQ(dst->channel(), 7);
    EXPECT_EQ(dst->time(), -42);
    EXPECT_EQ(dst->format(), FrameFormat::H264);
    EXPECT_EQ(dst->keyFrame(), 2);
    EXPECT_EQ(dst->codec(), 0x10);
    EXPECT_EQ(dst->width(), 1920);
    EXPECT_EQ(dst->height(), 1080);
    EXPECT_EQ(dst->sampleCount(), 5);
    EXPECT_EQ(dst->audioParam(), 16000);

    QIfPtr<IfFrameMetaEx> shared;
    ASSERT_TRUE(dst->queryExtension(0, IfFrameMetaEx::IID, reinterpret_cast<void **>(shared.put())));
    EXPECT_EQ(shared.get(), ext.get());
    void *out = nullptr;
    EXPECT_FALSE(dst->queryExtension(1, IfUnknownObject::IID, &out)); // not an attachment
    EXPECT_FALSE(dst->queryExtension(2, IfUnknownObject::IID, &out));
    shared.clear();
    EXPECT_EQ(ext->refCount(), 3); // ours, source's slot, target's slot

    // Copying onto itself keeps everything.
    ASSERT_TRUE(dst->copyFrom(dst));
    // A copy that emptied the target slots before reading the source would lose ext here, since
    // both are the same object.
    EXPECT_EQ(ext->refCount(), 3);
    EXPECT_EQ(dst->time(), -42);

    source.clear();
    target.clear();
    EXPECT_EQ(ext->refCount(), 1);
    EXPECT_EQ(plain->refCount(), 1);
}

TEST(QMediaFrameRaw, PlaneTable)
{
    QMediaFrameAllocator pool;
    QIfPtr<IfFrame> a = allocate(pool, 16);
    QIfPtr<IfFrame> b = allocate(pool, 16);
    IfFrameRaw *raw = a->raw();
    for (int p = 0; p < 3; ++p) {
        raw->setPlaneOffset(p, 100 + p);
        raw->setStride(p, 32 * (p + 1));
    }
    raw->setStride(3, 999); // no such plane
    raw->setPlaneOffset(-1, 999);
    // Planes outside 0 to 2 read as 0 and writes to them are dropped.
    EXPECT_EQ(raw->stride(3), 0);
    EXPECT_EQ(raw->planeOffset(-1), 0);

    EXPECT_FALSE(b->raw()->copyFrom(nullptr));
    ASSERT_TRUE(b->raw()->copyFrom(raw));
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(b->raw()->planeOffset(p), 100 + p);
        EXPECT_EQ(b->raw()->stride(p), 32 * (p + 1));
    }
}

TEST(QMediaFrame, InterfaceQueries)
{
    QMediaFrameAllocator pool;
    QIfPtr<IfFrame> frame = allocate(pool, 16);
    void *out = nullptr;
    ASSERT_TRUE(frame->queryInterface(IfUnknownObject::IID, &out));
    EXPECT_EQ(frame->refCount(), 2);
    static_cast<IfUnknownObject *>(out)->release();
    EXPECT_FALSE(frame->queryInterface(IfUnknownInterface::IID, &out));

    // The embedded parts answer without counting.
    EXPECT_EQ(queryUncounted<IfFrameRaw>(frame->raw()), frame->raw());
    EXPECT_EQ(queryUncounted<IfFrameMeta>(frame->meta()), frame->meta());
    // The metadata part answers the uncounted base interface, while the counted frame refuses it.
    EXPECT_NE(queryUncounted<IfUnknownInterface>(frame->meta()), nullptr);
    EXPECT_EQ(queryUncounted<IfFrameRaw>(frame->meta()), nullptr);
    EXPECT_EQ(frame->refCount(), 1);

    EXPECT_EQ(queryUncounted<IfFrameAllocator>(&pool), &pool);
}

} // namespace

#pragma once

// The client and core pieces the overlay layers reach, with a fake display of
// `tileCount` tiles over a fake renderer and fake layout settings.

#include "client/app/qadminmanager.h"
#include "client/app/qcurrentitem.h"
#include "client/app/qinputdevicecontext.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qmediaframeallocator.h"
#include "core/media/mediafunctions.h"
#include "core/objects/qvideochannel.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/video/overlaylayerfakes.h"
#include "tests/client/video/videotesthelpers.h"
#include "tests/core/fakeapp.h"

namespace overlaytest {

struct OverlayWorld
{
    explicit OverlayWorld(int tileCount = 1) : settings(tileCount), display(&renderer, &settings)
    {
        kiv.setCore(&core);
        kiv.setCurrent(&current);
        kiv.setAdmin(&admin);
        kiv.setInput(&input);
        for (int i = 0; i < tileCount; ++i)
            display.tiles.append(FakeTile {});
    }

    // The camera id of object index `index` of the test recorder.
    static QString cameraId(int index)
    {
        return QStringLiteral("video..live..0..tarn.001..%1").arg(index);
    }

    // A channel registered with the object manager under its id.
    QIfPtr<IfVideoChannel> makeChannel(const QString &id)
    {
        QIfPtr<IfVideoChannel> existing;
        if (objects.queryObject(id, IfVideoChannel::IID, reinterpret_cast<void **>(existing.put())))
            return existing;
        auto channel = QIfPtr<IfVideoChannel>(new QVideoChannel(&core, id));
        objects.registerObject(id, channel.get());
        return channel;
    }

    // Puts camera `index` on a tile with a pixel rect.
    void setCameraTile(int tile, const QRect &rect, int index)
    {
        FakeTile &t = display.tiles[tile];
        t.rect = rect;
        t.view = cameraId(index);
        t.channel = makeChannel(t.view);
    }

    // The colour the CPU conversion (not the shader) makes of a sample.
    QColor cpuRgb(const videotest::Yuv &sample)
    {
        auto picture = videotest::makePicture(&pool, 16, 16, [&](int, int) { return sample; });
        uchar rgba[16 * 16 * 4] = {};
        frameToRgba(picture.get(), rgba);
        return QColor(rgba[0], rgba[1], rgba[2]);
    }

    QMediaFrameAllocator pool;
    QCoreObjectManager objects;
    kivtest::FakeApp core {{.objectManager = &objects, .frameAllocator = &pool}};
    FakeKiv kiv;
    QCurrentItem current {nullptr, nullptr};
    QAdminManager admin;
    QInputDeviceContext input;
    FakeRenderer renderer;
    FakeLayoutSettings settings;
    FakeDisplay display;
};

} // namespace overlaytest

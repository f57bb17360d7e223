#pragma once

// A core application with the recorder plug-in, a simulated recorder (live
// pictures for the media connections, an archive served through the export
// side) and one recorder connection made directly on the network thread, for
// the tests of the direct streams, the AVI export and the panoramas.

#include "messages/qtarnrecords.h"
#include "plugins/tarn/qtarnconnection.h"
#include "tests/support/tarnplugintestapp.h"
#include "tools/tarnsim/tarnsim.h"
#include "tools/tarnsim/tarnsimarchive.h"
#include "tools/tarnsim/tarnsimdirect.h"
#include "tools/tarnsim/tarnsimexport.h"

#include "core/app/ifcallback.h"
#include "core/app/qifptr.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifobjectproxy.h"
#include "core/objects/ifvideochannel.h"

#include "tests/support/kivtest.h"

#include <QtCore/QMutex>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

namespace tarnmediatest {

// Counts what a notifier fires: coded pictures (with the last one's format)
// and keeps status texts, or the texts of TarnExportAviFinished messages.
class Recorder final : public QUnknownObject<IfCallback>
{
public:
    void invoke(int cookie, IfUnknownInterface *object, qint64 value) override;
    int frames() const;
    int lastFormat() const;
    QStringList statusTexts() const;
    QStringList finishedTexts() const;

private:
    mutable QMutex m_lock;
    int m_frames = 0;
    int m_lastFormat = 0;
    QStringList m_texts;
    QStringList m_finished;
};

using kivtest::AviContents;
using kivtest::readAvi;

// H.264 pictures of width x height; a key frame every `gop` pictures.
QList<kivtest::EncodedPacket> testPictures(int count, int gop, int width = 64, int height = 48);

class MediaFixture : public kivtest::TempDir
{
protected:
    static constexpr const char *DeviceName = "tarn.001";
    static constexpr const char *Login = "oper";
    static constexpr const char *Password = "pw";

    // More "-key value" core options for the application.
    virtual QStringList options() const { return {}; }

    void SetUp() override;
    void TearDown() override;

    // The recorder connection on the network thread; waits until both
    // sockets logged in.
    void create(const QString &address = QStringLiteral("127.0.0.1"));
    void destroy();
    void onNetwork(const std::function<void()> &work) const { app->onNetworkThread(work); }

    QIfPtr<IfVideoChannel> video(int channel) const;
    QIfPtr<IfObjectProxy> proxy(const QString &name) const { return app->object(name); }
    // The device item key of an item of the recorder.
    QString itemKey(const QString &item) const { return info->itemKey(item); }
    QString videoKey(int channel) const
    {
        return info->objectKey(QStringLiteral("video"), channel, -1);
    }

    // Bodies the simulator received of that type from a session.
    QList<QByteArray> received(int type, int session) const;

    TarnSim sim;
    TarnSimArchive recordings;
    TarnSimExport exporter {&sim, &recordings};
    TarnSimDirect feed {&sim};
    std::unique_ptr<TarnPluginTestApp> app;
    QIfPtr<IfDeviceInfo> info;
    QTarnConnection *connection = nullptr; // made and deleted on the network thread
};

} // namespace tarnmediatest

/*
 * Wires one ArchiveUi per test: its constructor connects the core services, the client and the
 * players by raw pointers to its own members, so lifetimes rest on the order in which those
 * members are declared. Tests then call addRecorder to publish cameras, setOnScreen to make one
 * count as shown, and the stream, reader and queue members to steer playback. ModalCloser is
 * separate and keeps a test from hanging in a dialog's nested event loop.
 */
#pragma once

// A client for the archive view, widget and dialog tests: real current-item
// and window managers, a real device manager, object manager and IO manager
// (with the recorder catalogue), fake icons and options, and players on an
// inline archive queue over scripted streams. Build it on the GUI thread.

#include "client/app/qcurrentitem.h"
#include "client/app/qwindowmanager.h"
#include "client/archive/qkivarchiveplayer.h"
#include "client/base/archiveinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "core/app/qcoreobjectmanager.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qiomanager.h"
#include "core/objects/qcorearchivemap.h"
#include "core/objects/qdevicemanager.h"
#include "core/objects/qvideochannel.h"
#include "messages/qtarnmessages.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/archive/archivefakes.h"
#include "tests/client/archive/fakeicons.h"
#include "tests/core/fakeapp.h"
#include "tests/core/objects/fakemediastream.h"

#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <map>
#include <memory>
#include <vector>

namespace archivetest {

// Holds plain pointers to players owned elsewhere; ArchiveUi fills the list and empties it before
// the players die.
class FakeArchiveOwner : public ArchiveInterface
{
public:
    std::vector<QKivArchivePlayer *> players;

    int playerCount() override { return int(players.size()); }
    ArchivePlayerInterface *player(int i) override { return at(i); }
    QObject *playerObject(int i) override { return at(i); }

private:
    QKivArchivePlayer *at(int i)
    {
        // The range is checked before the cast, as a negative index would turn into a huge
        // unsigned one. Outside the range the answer is null.
        return i >= 0 && i < playerCount() ? players[std::size_t(i)] : nullptr;
    }
};

class ArchiveUi
{
public:
    explicit ArchiveUi(int playerCount = 1)
    {
        registerTarnMessages(&io);
        core.services.archive = &coreArchive;
        core.services.deviceManager = &devices;
        core.services.objectManager = &objects;
        core.services.ioManager = &io;
        kiv.setCore(&core);
        kiv.setGuiThread(&gui);
        kiv.setLog(&log);
        kiv.setIcons(&icons);
        kiv.setCurrent(&current);
        kiv.setWindows(&windows);
        kiv.setArchive(&archive);
        // Gives the client an empty set of options before the first player is built.
        setOptions({});
        // Two loops on purpose: all readers are in the core archive before the first player is
        // built, so player 0 already sees the full count.
        for (int i = 0; i < playerCount; ++i) {
            streams.push_back(std::make_unique<FakeMediaStream>(-1, -1));
            readers.push_back(std::make_unique<FakeReader>(streams.back().get()));
            coreArchive.readers.push_back(readers.back().get());
        }
        for (int i = 0; i < playerCount; ++i) {
            players.push_back(std::make_unique<QKivArchivePlayer>(&kiv, &archiveQueue, i));
            // Players read the queue's manual clock, so their time stands still until the test or
            // a timed task moves it. The lambda captures this, so the fixture must stay at its
            // address.
            players.back()->setClock([this] { return archiveQueue.now; });
            archive.players.push_back(players.back().get());
        }
    }

    ~ArchiveUi()
    {
        // The owner's list is emptied first, so nothing can reach a player through the archive
        // while the players are being destroyed.
        archive.players.clear();
        players.clear();
    }

    // Unlike the fake owner's lookup this one checks no range; i must be below the count given to
    // the constructor.
    QKivArchivePlayer *player(int i) { return players[std::size_t(i)].get(); }

    void setOptions(QHash<QString, QVariant> values)
    {
        // Each call builds a new options object and drops the old one with its values, so the
        // client has to be given the new pointer every time.
        options = std::make_unique<clientcore::FixedOptions>(std::move(values));
        kiv.setCmdLine(options.get());
    }

    // A connected recorder whose archive player `player` offers `cameras`
    // cameras, each with a video channel and an archive map object.
    QStringList addRecorder(const QString &device, const QString &title, int cameras,
                            int player = 0)
    {
        IfDeviceInfo *raw = nullptr;
        devices.deviceInfo(device, &raw);
        QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::adopt(raw);
        info->setConnected(true);
        info->setTitle(title);
        // One set bit per camera: cameras = 3 gives three set bits, and the ids are then read back
        // from the device info, not made up here.
        info->setTypeMask(QStringLiteral("video"), QBitArray(cameras, true), 2, player);
        const QStringList ids = info->objectKeys(QStringLiteral("video"), player);
        for (const QString &id : ids) {
            // Adding a device again keeps the channels and maps that are already registered and
            // makes only those for new ids.
            if (objects.hasObject(id))
                continue;
            auto *channel = new QVideoChannel(&core, id);
            objects.registerObject(id, static_cast<IfVideoChannel *>(channel));
            channels[id] = channel;
            QObjectKey key(id);
            // The map's id is the camera's id with its type changed, but the maps member is
            // indexed by the camera's id, so tests look up both objects with one key.
            key.type = QStringLiteral("map");
            auto *map = new QCoreArchiveMap(&core, key.toString());
            objects.registerObject(key.toString(), map);
            maps[id] = map;
        }
        recorders.append(info);
        return ids;
    }

    // Puts the camera on screen (a decoded-picture subscriber) or takes it off.
    void setOnScreen(const QString &id, bool on)
    {
        // at() throws for an id that addRecorder did not make. Both branches must use the same
        // subscriber number, or the camera would stay on screen.
        IfVideoStream *stream = channels.at(id)->stream(0);
        if (on)
            stream->subscribeDecoded(7, 320, 240);
        else
            stream->unsubscribeDecoded(7);
    }

    // Declared before devices, whose initialiser takes its address. In the same way kiv has to
    // come before current and windows.
    QCoreTaskScheduler2 gui;
    InlineScheduler archiveQueue;
    std::vector<std::unique_ptr<FakeMediaStream>> streams;
    std::vector<std::unique_ptr<FakeReader>> readers;
    FakeArchive coreArchive;
    QCoreObjectManager objects;
    QDeviceManager devices {&gui, 0};
    QIoManager io;
    kivtest::FakeApp core;
    FakeKiv kiv;
    std::unique_ptr<clientcore::FixedOptions> options;
    clientcore::RecordingLog log;
    FakeIcons icons;
    QCurrentItem current {&kiv, nullptr};
    QWindowManager windows {&kiv};
    FakeArchiveOwner archive;
    QList<QIfPtr<IfDeviceInfo>> recorders;
    std::map<QString, QVideoChannel *> channels; // held by the object manager
    std::map<QString, QCoreArchiveMap *> maps;
    // Last, so that the players are also the first members to be destroyed.
    std::vector<std::unique_ptr<QKivArchivePlayer>> players;
};

// Closes every modal dialog or message box that opens during the guard's
// life (clicking its default or first button), recording the texts.
class ModalCloser
{
public:
    ModalCloser()
    {
        m_timer.setInterval(20);
        // A modal exec() runs its own event loop, where this timer still fires. That is what lets
        // the call under test return.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { closeModal(); });
        m_timer.start();
    }

    QStringList texts;
    // Gets an entry for other modal widgets too, while texts is filled by message boxes alone, so
    // the two lists need not line up by index.
    QStringList titles;

private:
    void closeModal()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        titles.append(modal->windowTitle());
        // Tested before QDialog because a message box is one too. A box is accepted, while other
        // dialogs are rejected and so end as if cancelled.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            texts.append(box->text());
            box->accept();
            return;
        }
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    }

    QTimer m_timer;
};

} // namespace archivetest

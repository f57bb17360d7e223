#pragma once

// Fakes and a wired environment for the grid data, layout settings and layout
// manager tests.

#include "client/app/qsettingsmanager.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/ifdvrcontrollertree.h"
#include "client/base/settingsinterface.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcoretaskscheduler2.h"
#include "core/app/qifptr.h"
#include "core/app/qnotify.h"
#include "core/objects/qdevicemanager.h"
#include "tests/client/app/clientcorehelpers.h"
#include "tests/client/app/connfakes.h"
#include "tests/client/app/fakeconnectionmanager.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/layouts/layoutviewfakes.h"
#include "tests/core/fakeapp.h"
#include "tests/core/fakeobjectmanager.h"

#include <QtCore/QBitArray>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariant>

#include <memory>

namespace layoutsdata {

// Keeps the arguments of every emission of one signal.
class SignalLog
{
public:
    template <class Object, class... Args>
    SignalLog(Object *object, void (Object::*signal)(Args...))
    {
        QObject::connect(object, signal, &m_context, [this](Args... args) {
            m_calls.append(QVariantList{QVariant::fromValue(args)...});
        });
    }

    qsizetype count() const { return m_calls.size(); }
    const QVariantList &at(qsizetype i) const { return m_calls.at(i); }
    const QList<QVariantList> &calls() const { return m_calls; }
    void clear() { m_calls.clear(); }

private:
    QObject m_context;
    QList<QVariantList> m_calls;
};

// A settings group in memory.
class MemorySettings : public SettingsInterface
{
public:
    QHash<QString, QVariant> data;

    void setParent(QObject *) override {}
    void removeGroup(const QString &) override {}
    void setValue(const QString &key, const QVariant &value) override { data.insert(key, value); }
    QVariant value(const QString &key, const QVariant &defaultValue) const override
    {
        return data.value(key, defaultValue);
    }
    void setValues(const QHash<QString, QVariant> &values) override { data.insert(values); }
    QHash<QString, QVariant> values() const override { return data; }
};

using Connection = connfake::ConnectionManager;

// Keeps the names of added icons and the alias calls.
class Icons : public IconManagerInterface
{
public:
    QStringList added;
    QStringList calls;

    QStringList iconNames() override { return added; }
    void addIcon(const QString &name, const QImage &) override { added.append(name); }
    void setObjectIcon(const QString &object, const QString &icon) override
    {
        calls.append(QStringLiteral("set %1 %2").arg(object, icon));
    }
    void resetObjectIcon(const QString &object) override
    {
        calls.append(QStringLiteral("reset %1").arg(object));
    }
    QIcon icon(const QString &, int) override { return {}; }
};

// A camera with a settable number of streams.
class Channel : public connfake::VideoChannel
{
public:
    explicit Channel(int streams) : m_streams(streams) {}
    int streamCount() override { return m_streams; }

private:
    int m_streams;
};

using Objects = kivtest::FakeObjectManager;

// The recorder controller: the tree the test writes, fired by hand.
using Controller = layoutview::FakeDvrController;

// Everything the layout manager and the layout settings use, wired into a
// FakeKiv: settings in a temporary folder, GUI-thread scheduler, device
// manager, object registry, plug-in manager, icons, options and connection.
class Environment
{
public:
    static constexpr int SaveDelayMs = 30;

    explicit Environment(QHash<QString, QVariant> options = {})
        : options(std::move(options)), devices(&gui, 10)
    {
        settings.setSettingsPath(dir.path());
        settings.setSaveDelay(SaveDelayMs);
        app.services.deviceManager = &devices;
        app.services.objectManager = &objects;
        app.services.pluginManager = &plugins;
        kiv.setCore(&app);
        kiv.setGuiThread(&gui);
        kiv.setCmdLine(&this->options);
        kiv.setSettings(&settings);
        kiv.setIcons(&icons);
        kiv.setConnection(&connection);
    }

    void useController() { plugins.plugins.insert(QStringLiteral("DvrController"), &controller); }

    // Connects the settings profile and announces it as the connection
    // manager does.
    void connectProfile(const QString &profile = QStringLiteral("p1"))
    {
        settings.connected(profile);
        connection.state = ConnectionState::Connected;
        emit connection.loadSettings();
    }

    void disconnectProfile()
    {
        emit connection.saveSettings();
        settings.disconnected();
        connection.setState(ConnectionState::Disconnected);
    }

    // A connected recorder whose live and archive masks have the given bits;
    // every camera is registered with `streams` streams.
    IfDeviceInfo *addRecorder(const QString &name, const QList<int> &bits, int streams = 3,
                              const QString &title = QString())
    {
        IfDeviceInfo *info = nullptr;
        devices.deviceInfo(name, &info);
        recorders.append(QIfPtr<IfDeviceInfo>::adopt(info));
        info->setTitle(title.isEmpty() ? name : title);
        setCameras(info, bits, streams);
        info->setConnected(true);
        return info;
    }

    void setCameras(IfDeviceInfo *info, const QList<int> &bits, int streams = 3)
    {
        QBitArray mask(bits.isEmpty() ? 0 : *std::max_element(bits.begin(), bits.end()) + 1);
        for (int bit : bits) {
            mask.setBit(bit);
            info->setObjectName(QStringLiteral("video"), bit, QStringLiteral("Cam%1").arg(bit));
            const QString key = info->objectKey(QStringLiteral("video"), bit, -1);
            if (!objects.hasObject(key))
                objects.registerObject(key, new Channel(streams));
        }
        info->setTypeMask(QStringLiteral("video"), mask, 3, -1);
    }

    static QList<int> range(int count)
    {
        QList<int> bits;
        for (int i = 0; i < count; ++i)
            bits.append(i);
        return bits;
    }

    // A value of a profile group as stored in its file.
    QVariant stored(const QString &group, const QString &key, const QString &profile = "p1") const
    {
        return storedIn(dir.path() + QLatin1Char('/') + profile + QLatin1Char('/')
                            + group.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".ini"),
                        group, key);
    }

    static QVariant storedIn(const QString &file, const QString &group, const QString &key);

    QTemporaryDir dir;
    QCoreTaskScheduler2 gui;
    QSettingsManager settings;
    clientcore::FixedOptions options;
    Icons icons;
    Connection connection{ConnectionState::Connected};
    QDeviceManager devices;
    Objects objects;
    connfake::PluginManager plugins;
    Controller controller;
    kivtest::FakeApp app;
    FakeKiv kiv;
    QList<QIfPtr<IfDeviceInfo>> recorders;
};

} // namespace layoutsdata

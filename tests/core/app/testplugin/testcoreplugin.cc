// A core plug-in library for the plug-in manager's tests. Built in several
// variants (see CMakeLists.txt); every operation writes one line to the
// core log with the plug-in's name as id and the address "Test", so a test
// reads the order of calls from the log.
//
// The source is named .cc so that the test executable's glob leaves it out.

#include "core/app/ifapp.h"
#include "core/app/ifapplog.h"
#include "core/app/ifplugin.h"

#include <QtCore/QString>

#ifndef KIV_TEST_PLUGIN_NAME
#define KIV_TEST_PLUGIN_NAME "testplugin"
#endif
#ifndef KIV_TEST_PLUGIN_INIT_RESULT
#define KIV_TEST_PLUGIN_INIT_RESULT true
#endif

namespace {

class TestPlugin final : public QUnknownInterface<IfPlugin>
{
public:
    ~TestPlugin() override { note("deleted"); }

    void deleteThis() override { delete this; }
    QString name() override { return QStringLiteral(KIV_TEST_PLUGIN_NAME); }
    bool init(IfApp *app, const QString &folder) override
    {
        m_app = app;
        note(QStringLiteral("init ") + folder.section(QLatin1Char('/'), -1));
        return KIV_TEST_PLUGIN_INIT_RESULT;
    }
    void start() override { note("start"); }
    void load() override { note("load"); }
    void save() override { note("save"); }
    void stop() override { note("stop"); }
    void exit() override { note("exit"); }

private:
    void note(const QString &what)
    {
        if (IfAppLog *log = m_app ? m_app->log() : nullptr)
            log->write(what, name(), QStringLiteral("Test"));
    }

    IfApp *m_app = nullptr;
};

} // namespace

#if KIV_TEST_PLUGIN_ENTRY == 1
extern "C" __attribute__((visibility("default"))) IfPlugin *pluginObject()
{
    return new TestPlugin;
}
#elif KIV_TEST_PLUGIN_ENTRY == 2
extern "C" __attribute__((visibility("default"))) IfPlugin *pluginObject()
{
    return nullptr;
}
#endif

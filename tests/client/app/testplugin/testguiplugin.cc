// A GUI plug-in for the plug-in manager tests. Its init, exit and deletion
// are appended, as "<event>:<name>", to the application's dynamic property
// "kivtest.guiplugins", which the tests read.

#include "client/base/kivinterface.h"
#include "client/base/pluginmanagerinterface.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace {
void record(const QString &event)
{
    QCoreApplication *app = QCoreApplication::instance();
    QStringList events = app->property("kivtest.guiplugins").toStringList();
    events.append(event);
    app->setProperty("kivtest.guiplugins", events);
}
} // namespace

class TestGuiPlugin : public QObject, public KivPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.tesmo.Kiv.KivPluginInterface/1.0")
    Q_INTERFACES(KivPluginInterface)

public:
    TestGuiPlugin() { setObjectName(QStringLiteral(KIV_TEST_PLUGIN_NAME)); }
    ~TestGuiPlugin() override { record(QStringLiteral("deleted:" KIV_TEST_PLUGIN_NAME)); }

    bool init(const QString &directory, KivInterface *application) override
    {
        record(QStringLiteral("init:" KIV_TEST_PLUGIN_NAME ":%1:%2")
                   .arg(directory, application ? QStringLiteral("kiv") : QStringLiteral("null")));
        return KIV_TEST_PLUGIN_INIT_RESULT;
    }
    void exit() override { record(QStringLiteral("exit:" KIV_TEST_PLUGIN_NAME)); }
};

#include "testguiplugin.moc"

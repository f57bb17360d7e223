#pragma once

// Fixture of the main view, side panel, panel item and control dialog tests:
// a real view registry and settings manager on a temporary profile, probe
// views, and an application object that re-emits mouse events.

#include "client/app/qsettingsmanager.h"
#include "client/app/qviewmanager.h"
#include "client/base/qviewfactory.h"
#include "client/base/qviewwidget.h"
#include "client/base/settingsinterface.h"

#include "tests/client/app/fakekiv.h"
#include "tests/client/views/viewsfakes.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>

#include <gtest/gtest.h>

#include <memory>

namespace panelstest {

// The application object with its mouse signals.
class MouseKiv : public FakeKiv
{
    Q_OBJECT

signals:
    void mouseMoved(QWidget *widget, QMouseEvent *event);
    void mouseDragMoved(QWidget *widget, QDragMoveEvent *event);
    void mousePressed(QWidget *widget, QMouseEvent *event);
    void mouseReleased(QWidget *widget, QMouseEvent *event);
};

// A view that shows what it was made with: its id, context and the "value"
// of its own profile settings group. Filled with a solid colour.
class ProbeView : public QViewWidget
{
    Q_OBJECT

public:
    ProbeView(KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
              GlobalSettingsInterface *globalSettings, const QContextData &contextData,
              QWidget *parent = nullptr)
        : QViewWidget(application, id, localSettings, globalSettings, contextData, parent)
    {
        setObjectName(QStringLiteral("ProbeView"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(20, 160, 40));
        setPalette(p);
        loadSettings();
    }

    void loadSettings(SettingsInterface *settings) override
    {
        value = settings->value(QStringLiteral("value")).toString();
        if (auto *global = dynamic_cast<GlobalSettingsInterface *>(settings))
            global->validate();
    }
    using QViewWidget::loadSettings;

    QString value;
};

class PanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        settings.setSettingsPath(dir.path());
        settings.connected(QStringLiteral("p1"));
        views.init();
        registerView(QStringLiteral("GridLayoutManager"), QStringLiteral("Layouts"), 0x09);
        registerView(QStringLiteral("ArchPlayerView"), QStringLiteral("Archive cursor"), 0x23);
        registerView(QStringLiteral("WebView"), QStringLiteral("Web browser"), 0x07);
        registerView(QStringLiteral("WindowMainView"), QString(), 0x3c, QString());
        kiv.setViews(&views);
        kiv.setSettings(&settings);
        kiv.setAdmin(&admin);
        kiv.setIcons(&icons);
    }

    void registerView(const QString &id, const QString &text, uint flags,
                      const QString &category = QStringLiteral("Other"))
    {
        ASSERT_TRUE(views.registerFactory(id, category, text, QStringLiteral("view"),
                                          new QViewFactory<ProbeView>(&kiv, flags)));
    }

    GlobalSettingsInterface *global(const QString &group) { return settings.globalSettings(group); }
    LocalSettingsInterface *local(const QString &group) { return settings.localSettings(group); }

    // A reader of a stored group; "a.b" is the child group "b" of "a".
    QVariant stored(const QString &group, const QString &key)
    {
        const QStringList path = group.split(QLatin1Char('.'));
        // Children go with their parent.
        std::unique_ptr<GlobalSettingsInterface> root(settings.globalSettings(path.first()));
        GlobalSettingsInterface *reader = root.get();
        for (int i = 1; i < path.size(); ++i)
            reader = reader->childSettings(path.at(i));
        return reader->value(key);
    }
    // Writes keys into a group as a former session would have.
    void store(const QString &group, const QHash<QString, QVariant> &values)
    {
        const QStringList path = group.split(QLatin1Char('.'));
        std::unique_ptr<GlobalSettingsInterface> root(settings.globalSettings(path.first()));
        GlobalSettingsInterface *writer = root.get();
        for (int i = 1; i < path.size(); ++i)
            writer = writer->childSettings(path.at(i));
        writer->load();
        writer->validate();
        ASSERT_TRUE(writer->lockForWrite());
        writer->setValues(values);
        writer->unlock();
    }

    QTemporaryDir dir;
    QSettingsManager settings;
    QViewManager views;
    viewstest::Admin admin;
    viewstest::Icons icons;
    MouseKiv kiv;
};

} // namespace panelstest

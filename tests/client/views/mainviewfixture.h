#pragma once

// A real core and client for the main view frame and application window
// tests, with simple stand-ins registered for the tab views and connection
// screens so that the frame's behaviour does not depend on theirs.

#include "client/assembly/qkiv.h"
#include "client/base/qviewwidget.h"
#include "core/assembly/qapp.h"

#include "tests/support/kivtest.h"
#include "tools/tarnsim/tarnsim.h"
#include "tools/tarnsim/tarnsimdirect.h"

#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>

#include <memory>

namespace mainviewtest {

// A plain view that counts its instances and carries one action.
class StandInView : public QViewWidget
{
    Q_OBJECT

public:
    StandInView(KivInterface *application, const QString &id, LocalSettingsInterface *local,
                GlobalSettingsInterface *global, const QContextData &context,
                QWidget *parent = nullptr)
        : QViewWidget(application, id, local, global, context, parent)
    {
        ++s_alive;
        addAction(new QAction(QStringLiteral("action of ") + id, this));
        setAutoFillBackground(true);
    }
    ~StandInView() override { --s_alive; }

    Q_INVOKABLE void setAutoShowPanels(bool enable) { autoShow.append(enable); }

    QList<bool> autoShow;
    static int alive() { return s_alive; }

private:
    static inline int s_alive = 0;
};

class MainViewFixture : public kivtest::TempDir
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the stand-in view under a view type the client does not
    // provide (yet).
    void standIn(const QString &id, const QString &text, uint flags);
    // Connects the "default" direct-recorder profile.
    bool connectDefault();
    // Called before the core starts (plug-ins are added here).
    virtual void prepareCore(QApp *core) { Q_UNUSED(core); }
    // The core's settings folder.
    QString coreSettingsPath() const { return filePath(QStringLiteral("core")); }
    // Writes the recorder plug-in's list for `profile`: one recorder
    // "tarn.001" on 127.0.0.1:`port`; answers the settings' status.
    QSettings::Status storeRecorderList(const QString &profile, quint16 port,
                                        const QString &login, const QString &password) const;

    QKiv *kiv() const { return m_kiv.get(); }

    std::unique_ptr<QApp> m_core;
    std::unique_ptr<QKiv> m_kiv;
    // More client options ("-name", "value"), set before SetUp.
    QStringList m_kivArguments;
};

// A simulated recorder whose first cameras show a looped H.264 test stream,
// `fps` pictures a second, both to direct-stream requests and sent live.
class SimulatedCameras
{
public:
    // Starts the recorder, set up beforehand through `sim`, and the pictures;
    // `stamped` puts the current time on the live pictures, else 0.
    void start(int count, int width, int height, int fps, bool stamped);
    void stop();

    TarnSim sim;
    std::unique_ptr<TarnSimDirect> direct;
    QTimer live;

private:
    QList<TarnSimDirect::Picture> m_pictures;
    qsizetype m_next = 0;
};

} // namespace mainviewtest

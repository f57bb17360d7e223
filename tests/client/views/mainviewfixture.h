#pragma once

// A real core and client for the main view frame and application window
// tests, with simple stand-ins registered for the tab views and connection
// screens so that the frame's behaviour does not depend on theirs.

#include "client/assembly/qkiv.h"
#include "client/base/qviewwidget.h"
#include "core/assembly/qapp.h"

#include "tests/support/kivtest.h"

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

    QKiv *kiv() const { return m_kiv.get(); }

    std::unique_ptr<QApp> m_core;
    std::unique_ptr<QKiv> m_kiv;
};

} // namespace mainviewtest

#pragma once

// A client wired to a real core with the recorder plug-in (owner "kiv") and a
// simulated recorder, for the servers view and the add-server dialog.

#include "client/app/qcurrentitem.h"
#include "core/app/qcoretaskscheduler2.h"
#include "tests/client/app/fakekiv.h"
#include "tests/client/layouts/layoutviewfakes.h"
#include "tests/client/views/viewsfakes.h"
#include "tests/support/kivtest.h"
#include "tests/support/tarnplugintestapp.h"
#include "tools/tarnsim/tarnsim.h"

#include <QtCore/QStringList>

#include <memory>

class QLineEdit;
class QToolboxAddServerDialog;

namespace configtest {

class RecorderFixture : public kivtest::TempDir
{
protected:
    RecorderFixture();
    ~RecorderFixture() override;

    static const QString Login;
    static const QString Password;

    void SetUp() override;
    void TearDown() override;

    // Fills the dialog's fields.
    static void fill(QToolboxAddServerDialog *dialog, const QString &address, const QString &port,
                     const QString &login, const QString &password);
    static QLineEdit *field(QToolboxAddServerDialog *dialog, const QString &name);
    static QString status(QToolboxAddServerDialog *dialog);

    QString port() const { return QString::number(sim.port()); }
    // "video..live..0..<device>..<index>"
    static QString camera(const QString &device, int index);
    // Whether the recorder plug-in still lists `serverId` (asked the way the
    // dialog asks).
    bool isListed(const QString &serverId);

    TarnSim sim;
    std::unique_ptr<TarnPluginTestApp> core;
    QCoreTaskScheduler2 gui;
    FakeKiv kiv;
    std::unique_ptr<QCurrentItem> current;
    viewstest::Actions actions;
    viewstest::Admin admin;
    viewstest::Icons icons;
    layoutview::FakeLayoutManager layouts;
    layoutview::FakeViewManager views;
};

} // namespace configtest

#pragma once

#include "client/base/qviewwidget.h"
#include "core/app/qifptr.h"

class IfObjectProxy;
class QCheckBox;
class QLineEdit;

// The settings of a core command-client object ("CmdClientConfigView.<object
// name>..<device>"): enabled, address, port, login and password, read from the
// object when the view is made and written to it when the host's Apply is
// clicked. A port that is not a number from 0 to 65535 is refused with a
// message instead of being sent.
//
// GUI thread only; both commands are waited for in the command dialog.
class QCmdClientConfigView : public QViewWidget
{
    Q_OBJECT

public:
    static constexpr int MaxPort = 65535;

    QCmdClientConfigView(KivInterface *application, const QString &id,
                         LocalSettingsInterface *localSettings,
                         GlobalSettingsInterface *globalSettings, const QContextData &contextData,
                         QWidget *parent = nullptr);
    ~QCmdClientConfigView() override;

    // The command-client object named by a view id.
    static QString objectNameFor(const QString &viewId);
    // The port a field's text stands for; false when it is not a number
    // from 0 to MaxPort.
    static bool parsePort(const QString &text, int *port);

    void saveSettings(SettingsInterface *) override {}
    void loadSettings(SettingsInterface *) override {}

public slots:
    void applyChanges();

private:
    void load();

    QIfPtr<IfObjectProxy> m_proxy;
    QCheckBox *m_enabled;
    QLineEdit *m_address;
    QLineEdit *m_port;
    QLineEdit *m_login;
    QLineEdit *m_password;
};

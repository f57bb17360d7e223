#pragma once

#include "client/base/qdvrconfigdata.h"
#include "client/config/qcentralserverconfigdata.h"

#include <QtWidgets/QWizard>

#include <memory>

class KivInterface;
class QComboBox;
class QDvrNetworkFields;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QWizardPage;

// The new-recorder wizard ("DVR wizard"): the recorder's name, description,
// type and report interval; its network address, ports and accounts; and,
// for an active recorder, how it reaches the central server. In direct mode
// only passive recorders with a single login exist and there is no
// central-server page.
//
// The wizard remembers its values for the life of the process, shared by all
// its instances, so that the next wizard opens with the last accepted
// recorder's values (the report interval back at 60 minutes, the type at the
// first item). Passwords are not remembered between instances. The first
// time the central-server address is missing, the page is pre-filled from
// the events server of the core. GUI thread only.
class QNewDvrDialog : public QWizard
{
    Q_OBJECT

public:
    enum PageId { DvrDataPage = 1, NetworkPage = 2, CentralServerPage = 3 };

    QNewDvrDialog(KivInterface *application, bool directMode, QWidget *parent = nullptr);
    ~QNewDvrDialog() override;

    // The accepted recorder (a new "tarn." id each time) and its way to the
    // central server.
    QDvrConfigData dvrConfig() const { return m_dvr; }
    QCentralServerConfigData centralServerConfig() const { return m_server; }

    // Test seam: forgets what earlier wizards of the process remembered.
    static void resetRemembered();

public slots:
    void typeChanged(int index);
    void accept() override;

private:
    void buildForm();
    void prefillCentralServer();
    void setWidgetsVisible(std::initializer_list<QWidget *> widgets, bool visible);

    KivInterface *m_application; // not owned
    bool m_directMode;
    QDvrConfigData m_dvr;
    QCentralServerConfigData m_server;

    QWizardPage *m_page1;
    QWizardPage *m_page2;
    QWizardPage *m_page3; // the wizard's child also while removed
    QLabel *m_nameLabel;
    QLineEdit *m_name;
    QLabel *m_descriptionLabel;
    QPlainTextEdit *m_description;
    QLabel *m_typeLabel;
    QComboBox *m_type;
    QLabel *m_typeDescription;
    QLabel *m_reportIntervalLabel;
    QSpinBox *m_reportInterval;
    std::unique_ptr<QDvrNetworkFields> m_network;
    QLabel *m_csAddressLabel;
    QLineEdit *m_csAddress;
    QLabel *m_csPortLabel;
    QSpinBox *m_csPort;
    QLabel *m_csPasswordLabel;
    QLineEdit *m_csPassword;
};

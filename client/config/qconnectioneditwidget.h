#pragma once

#include "client/app/qconnectionaddress.h"

#include <QtCore/QSet>
#include <QtWidgets/QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

// The connection profile form. In edit mode it adds or changes an address
// book profile; in connect mode it asks only for the central-server fields a
// profile still lacks before connecting. It holds a copy of the address and
// hands it back once accepted; it never touches the address book and never
// connects.
//
// Callers: construct, setEditMode, setAddress, exec, then address() when
// accepted. GUI thread only.
class QConnectionEditWidget : public QDialog
{
    Q_OBJECT

public:
    explicit QConnectionEditWidget(QWidget *parent = nullptr);

    void setEditMode(bool edit) { m_editMode = edit; }
    bool isEditMode() const { return m_editMode; }
    void setAddress(const QConnectionAddress &address);
    QConnectionAddress address() const { return m_address; }

    // The object names of the form's widgets that are shown for a mode, the
    // two check boxes' states and the held address (connect mode reads which
    // central-server fields the held address lacks).
    static QSet<QString> visibleWidgets(bool editMode, bool remote, bool domainLogin,
                                        const QConnectionAddress &held);

public slots:
    void connectAddress();
    void editComplete();
    void updateAddress();
    void editCancelled();
    void chooseImagePath();
    void updateControls();

private:
    bool m_editMode = false;
    QConnectionAddress m_address;

    QLabel *m_configLabel1;
    QLabel *m_descriptionLabel;
    QLineEdit *m_descriptionLineEdit;
    QLabel *m_imageLabel;
    QLineEdit *m_imageLineEdit;
    QToolButton *m_imagePathDialogButton;
    QCheckBox *m_isRemoteCheckBox;
    QLabel *m_configLabel2;
    QLabel *m_addressLabel;
    QLineEdit *m_addressLineEdit;
    QLabel *m_portLabel;
    QSpinBox *m_portSpinBox;
    QCheckBox *m_isDomainLoginCheckBox;
    QCheckBox *m_proxyCheckBox;
    QLabel *m_loginLabel;
    QLineEdit *m_loginLineEdit;
    QLabel *m_passwordLabel;
    QLineEdit *m_passwordLineEdit;
    QLabel *m_note;
    QToolButton *m_connectBackButton;
    QToolButton *m_connectSaveButton;
    QToolButton *m_connectConnectButton;
};

#pragma once

#include "client/base/qdvrconfigdata.h"
#include "client/config/qdvrupdatedata.h"

#include <QtWidgets/QDialog>

#include <memory>

class QDialogButtonBox;
class QDvrNetworkFields;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The recorder edit form: name, description, address, ports and accounts of
// one recorder. An active recorder, or any recorder in direct mode, has no
// user account; in direct mode the administrator account is the only login.
// A login or password left empty keeps the recorder's one. After acceptance
// the caller reads the edited part as a QDvrUpdateData. GUI thread only.
class QEditDvrDialog : public QDialog
{
    Q_OBJECT

public:
    QEditDvrDialog(const QDvrConfigData &record, bool directMode, QWidget *parent = nullptr);
    ~QEditDvrDialog() override;

    QDvrUpdateData updateData() const { return m_result; }

public slots:
    void accept() override;

private:
    QDvrConfigData m_record;
    bool m_directMode;
    QDvrUpdateData m_result;

    QFormLayout *m_form;
    QLabel *m_nameLabel;
    QLineEdit *m_name;
    QLabel *m_descriptionLabel;
    QPlainTextEdit *m_description;
    std::unique_ptr<QDvrNetworkFields> m_network;
    QDialogButtonBox *m_buttons;
};

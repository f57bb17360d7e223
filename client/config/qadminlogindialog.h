#pragma once

#include <QtWidgets/QDialog>

class KivInterface;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Asks for the administrator password. OK hands the text to the
// administrator manager's logIn: the dialog closes only on success; a refused
// password shows "Wrong password ! Please try again." until the text changes;
// while the administrator manager makes attempts wait, OK is disabled.
//
// GUI thread only; run modally.
class QAdminLoginDialog : public QDialog
{
    Q_OBJECT

public:
    QAdminLoginDialog(KivInterface *application, QWidget *parent = nullptr);

    // Runs a dialog modally; true when it was accepted (the administrator
    // manager's login dialog).
    static bool run(KivInterface *application, QWidget *parent);

public slots:
    void passwordChanged();
    void okClicked();

private:
    KivInterface *m_application; // not owned
    QLabel *m_passwordLabel;
    QLineEdit *m_password;
    QLabel *m_errorLabel;
    QDialogButtonBox *m_buttonBox;
};

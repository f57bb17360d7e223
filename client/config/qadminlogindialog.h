#pragma once

#include <QtWidgets/QDialog>

class KivInterface;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QTimer;

// Asks for the administrator password. OK hands the text to the
// administrator manager's logIn: the dialog closes only on success; a refused
// password shows "Wrong password ! Please try again." until the text changes.
// While the administrator manager makes attempts wait (after repeated wrong
// passwords, also when the dialog opens during such a wait) OK is disabled,
// Enter does nothing and a line under the password says so with the seconds
// left, counted down; it goes when the wait ends. The manager's retryDelay
// alone decides how long; the dialog reads it at least every WaitPollMs and
// whenever the shown second changes. The dialog grows to the height its
// lines need at its width whenever they change (the wait line wraps).
//
// GUI thread only; run modally.
class QAdminLoginDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int WaitPollMs = 1000;

    QAdminLoginDialog(KivInterface *application, QWidget *parent = nullptr);

    // Test seam: the longest time between two readings of the wait (tests
    // move the administrator manager's clock and read the dialog at once).
    void setWaitPoll(int ms);

    // Runs a dialog modally; true when it was accepted (the administrator
    // manager's login dialog).
    static bool run(KivInterface *application, QWidget *parent);

public slots:
    void passwordChanged();
    void okClicked();

protected:
    bool event(QEvent *event) override;

private slots:
    // Shows the wait left (or its end) and plans the next reading.
    void updateWait();

private:
    // Keeps the dialog at least as high as its lines need at its width.
    void makeRoom();
    // Milliseconds the next attempt still has to wait; 0 without one.
    qint64 waitLeft() const;

    KivInterface *m_application; // not owned
    QLabel *m_passwordLabel;
    QLineEdit *m_password;
    QLabel *m_errorLabel;
    QLabel *m_waitLabel;
    QDialogButtonBox *m_buttonBox;
    QTimer *m_waitTimer;
    int m_waitPollMs = WaitPollMs;
};

#pragma once

#include <QtWidgets/QCompleter>

class KivInterface;
class QQuickAccessDialog;

// The completion list of the quick access pop-up. A key that cannot be part
// of the number (anything but digits, Enter, Return, the arrows, Backspace and
// Delete) performs the current entry and then goes on to the current
// application window, so that it still reaches the shortcut routing.
// GUI thread only.
class QQuickAccessCompleter : public QCompleter
{
    Q_OBJECT

public:
    QQuickAccessCompleter(KivInterface *application, QObject *parent, QQuickAccessDialog *dialog);

    bool eventFilter(QObject *object, QEvent *event) override;

private:
    KivInterface *m_application; // not owned
    QQuickAccessDialog *m_dialog; // not owned
};

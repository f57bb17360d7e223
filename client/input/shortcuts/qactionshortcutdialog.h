#pragma once

#include <QtWidgets/QDialog>

class KivInterface;
class QLabel;

// The small pop-up that captures one key combination: the first key that is
// not a bare modifier (Shift, Control, Meta, Alt) is stored with its
// modifiers and accepts the dialog. Escape is captured like any key; callers
// treat the bare Escape code as a cancellation.
//
// While the dialog exists the keyboard shortcut manager ("ShortcutsKeyboard")
// is disabled, so the key being captured triggers nothing. Always a top-level
// pop-up: the parent argument is not used. GUI thread only.
class QActionShortcutDialog : public QDialog
{
    Q_OBJECT

public:
    QActionShortcutDialog(KivInterface *application, QWidget *parent, Qt::WindowFlags flags);
    ~QActionShortcutDialog() override;

    void setCaption(const QString &text);
    void setIcon(const QIcon &icon);
    // The captured code; 0 until a key was pressed.
    int keyCode() const { return m_keyCode; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setShortcutsEnabled(bool enabled);

    QLabel *m_iconLabel = nullptr;
    QLabel *m_captionLabel = nullptr;
    QLabel *m_infoLabel = nullptr;
    int m_keyCode = 0;
    KivInterface *m_application; // not owned
};

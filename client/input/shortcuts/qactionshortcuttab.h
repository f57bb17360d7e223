#pragma once

#include <QtWidgets/QWidget>

class KivInterface;
class QActionShortcutManager;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// What the tabs of the shortcut configuration share: a row of a label and a
// combo box above a tree of shortcuts, and a row of an optional note and a
// delete button below it; the keyboard shortcut manager of the application;
// and the Delete key, which removes the key of the current entry.
// GUI thread only.
class QActionShortcutTab : public QWidget
{
    Q_OBJECT

protected:
    explicit QActionShortcutTab(QWidget *parent);

    // Lays the widgets (children of this tab) out; `note` may be null.
    void buildForm(QLabel *label, QComboBox *choice, QTreeWidget *tree, QLabel *note);
    // Takes the application (may be null) and its keyboard shortcut manager.
    void attach(KivInterface *application);
    // Removes the key of the current entry (the Delete key).
    virtual void deleteCurrent() = 0;

    void keyPressEvent(QKeyEvent *event) override;

    QPushButton *m_deletePushButton = nullptr;
    KivInterface *m_application = nullptr; // not owned
    QActionShortcutManager *m_manager = nullptr; // not owned
};

#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

class QAction;

// The ordered list of actions the main window shows in its main menu.
// The list grows only. Threading: GUI thread only.
class MainMenuInterface
{
public:
    virtual ~MainMenuInterface() = default;

    // A copy of the list, in order.
    virtual QList<QAction *> actions() const = 0;
    // Appends the action unless it is already listed (same object).
    virtual void addAction(QAction *action) = 0;
};

#define MainMenuInterface_iid "com.tesmo.Kiv.MainMenuInterface/1.0"
Q_DECLARE_INTERFACE(MainMenuInterface, MainMenuInterface_iid)

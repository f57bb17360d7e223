#pragma once

#include "client/base/quickaccessmanagerinterface.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class KivInterface;
class QQuickAccessDialog;

// The registry of quick access items and owner of the one quick access
// pop-up; registered in the plug-in registry as "QuickAccessManager".
// Emitting startEdit(id) opens the pop-up for that item. The typing pause
// after which the pop-up performs the current entry ("delay", 5000 ms by
// default) is kept in the local group "quickAccessDialog".
// GUI thread only. Destroying the manager deletes the pop-up, then the items.
class QQuickAccessManager : public QObject, public QuickAccessManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(QuickAccessManagerInterface)

public:
    static constexpr int DefaultDelayMs = 5000;

    QQuickAccessManager(QObject *parent, KivInterface *application);
    ~QQuickAccessManager() override;

    // Creates the pop-up, then loads the stored delay.
    void createDialog();
    QQuickAccessDialog *dialog() const { return m_dialog; }

    int delay() const { return m_delay; }
    // Stores the delay (also in the local settings) and emits delayChanged.
    void setDelay(int milliseconds);

    QStringList itemIds() override;
    bool registerItem(const QString &id, QuickAccessItemInterface *item) override;
    QuickAccessItemInterface *item(const QString &id) override;

public slots:
    // Forgets a pop-up that was deleted elsewhere.
    void onDialogDelete();

signals:
    void startEdit(const QString &itemId);
    void delayChanged(int delay);

private:
    void loadDelay();

    KivInterface *m_application; // not owned
    int m_delay = DefaultDelayMs;
    QQuickAccessDialog *m_dialog = nullptr; // owned
    QMap<QString, QuickAccessItemInterface *> m_items; // owned
};

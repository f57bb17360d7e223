#pragma once

#include "client/app/qwindowsettingslist.h"
#include "client/app/qwindowstate.h"
#include "client/base/windowmanagerinterface.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QPointer>

class KivInterface;

// The client's window manager (see WindowManagerInterface). It also keeps
// the list of windows to open at start-up in the local settings group
// "startupWindows", and forgets every window's view when the connection goes
// down.
class QWindowManager : public QObject, public WindowManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(WindowManagerInterface)
    Q_PROPERTY(QString current READ current WRITE setCurrent)

public:
    // Follows the connection manager of `application` when it has one.
    explicit QWindowManager(KivInterface *application, QObject *parent = nullptr);
    ~QWindowManager() override;

    void setCurrent(const QString &name) override;
    QString current() const override;
    Q_INVOKABLE QStringList windows() const override;
    void windowListXml(QDomNode node) override;
    QString windowIcon(const QString &name) const override;
    QString windowTitle(const QString &name) const override;
    Q_INVOKABLE QObject *toObject(const QString &name) const override;
    bool registerWindow(const QString &name, const QContextData &context, QObject *object) override;
    bool unregisterWindow(const QString &name) override;
    bool hasWindow(const QString &name) const override;
    Q_INVOKABLE QWindowState *windowState(const QString &window) override;

    // Replaces the startup list and stores it; true.
    virtual bool setStartupWindows(const QWindowSettingsList &list);
    virtual QWindowSettingsList startupWindows() const;
    virtual int enabledStartupWindowCount() const;

    // Start-up step: reads the startup list; true.
    bool loadStartupWindows();
    // Called by a window state whose view changed.
    void emitCurrentViewChanged(const QString &windowName, const QString &view);

signals:
    void currentViewChanged(const QString &windowName, const QString &view);
    void currentWindowChanged(const QString &windowName);
    void windowListChanged();

public slots:
    void onConnectionStateChanged();

private:
    KivInterface *m_application;
    QString m_current;
    // Window objects are not owned; one destroyed behind our back reads as
    // none.
    QMap<QString, QPointer<QObject>> m_windows;
    QHash<QString, QWindowState *> m_states;
    QWindowSettingsList m_startupWindows;
};

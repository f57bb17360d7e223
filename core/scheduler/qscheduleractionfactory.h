#pragma once

#include "core/scheduler/ifscheduler.h"

// The type factory of one action type T (plain form): it serves no
// configuration command. App is the application type handed to every action
// (IfApp for the core's actions); T is constructed from (application,
// observer, settings, scheduler, name).
//
// Single-owner; the item factory deletes it with deleteThis once registered.
template<class App, class T>
class QSchedulerActionFactory : public QUnknownInterface<IfSchedulerActionFactory>
{
public:
    QSchedulerActionFactory(bool flag, App *app, const QString &text, const QString &icon,
                            const QString &configName)
        : m_flag(flag), m_app(app), m_text(text), m_icon(icon), m_configName(configName)
    { }
    ~QSchedulerActionFactory() override = default;

    void deleteThis() override { delete this; }
    bool dispatch(IfCmd *, QString &, QString &) override { return false; }

    QString icon() override { return m_icon; }
    QString text() override { return m_text; }
    QString configName() override { return m_configName; }
    void registerCommands(IfSchedulerItemFactoryEx *) override { }
    bool flag() override { return m_flag; }
    IfSchedulerAction *create(IfSchedulerItemObserver *observer, IfSettings *settings,
                              IfTaskScheduler *scheduler, const QString &name) override
    {
        return new T(m_app, observer, settings, scheduler, name);
    }
    void unregisterCommands() override { }

private:
    const bool m_flag;
    App *const m_app;
    const QString m_text;
    const QString m_icon;
    const QString m_configName;
};

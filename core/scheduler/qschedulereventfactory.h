#pragma once

#include "core/scheduler/ifscheduler.h"

class IfApp;

// The type factory of one event or condition type T (plain form): it serves
// no configuration command. T is constructed from (application, observer,
// settings, scheduler, name).
//
// Single-owner; the item factory deletes it with deleteThis once registered.
template<class T> class QSchedulerEventFactory : public QUnknownInterface<IfSchedulerEventFactory>
{
public:
    QSchedulerEventFactory(bool flag, IfApp *app, const QString &text, const QString &icon,
                           const QString &configName, int kind)
        : m_flag(flag), m_app(app), m_text(text), m_icon(icon), m_configName(configName),
          m_kind(kind)
    { }
    ~QSchedulerEventFactory() override = default;

    void deleteThis() override { delete this; }
    bool dispatch(IfCmd *, QString &, QString &) override { return false; }

    QString icon() override { return m_icon; }
    QString text() override { return m_text; }
    QString configName() override { return m_configName; }
    int kind() override { return m_kind; }
    void registerCommands(IfSchedulerItemFactoryEx *) override { }
    bool flag() override { return m_flag; }
    IfSchedulerEvent *create(IfSchedulerItemObserver *observer, IfSettings *settings,
                             IfTaskScheduler *scheduler, const QString &name) override
    {
        return new T(m_app, observer, settings, scheduler, name);
    }
    void unregisterCommands() override { }

private:
    const bool m_flag;
    IfApp *const m_app;
    const QString m_text;
    const QString m_icon;
    const QString m_configName;
    const int m_kind;
};

#pragma once

#include "core/scheduler/qschedulerobjectevent.h"

#include <QtCore/QObject>

// Common part of the input and output events (I is IfInput or IfOutput): the
// event holds once the object has been active (isActive, announced through
// stateNotify) for the activation time, and drops when the object goes
// inactive or a Set arrives.
//
// No lock: as for QSchedulerObjectEvent.
template<class I> class QSchedulerStateEvent : public QSchedulerObjectEvent<I>
{
    using Base = QSchedulerObjectEvent<I>;

public:
    QString description() override
    {
        if (!this->m_object)
            return QSchedulerItemUtils::notConfiguredText();
        return QObject::tr("%1 is activated for at least %2 sec.")
            .arg(this->m_object->name(), QString::number(this->m_activationMs / 1000));
    }

protected:
    using Base::Base;

    void attach() override
    {
        this->m_callbacks.clear();
        this->m_callbacks.connect(this->m_object->stateNotify(), this,
                                  &QSchedulerStateEvent::onStateChanged);
    }

    void resetForSet() override
    {
        Base::resetForSet();
        this->m_active = false;
    }

private:
    void onStateChanged()
    {
        if (this->m_object)
            this->onActivity(this->m_object->isActive());
    }
};

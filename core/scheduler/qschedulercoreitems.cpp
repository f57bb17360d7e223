/*
 * Builds one type factory for each scheduler item type of the core and hands it to the catalogue
 * under a group id and a type name. Two template helpers pair an item class with its Set and Get
 * command interfaces, create the factory and settle who deletes it. The registration function adds
 * the groups, then goes through the event classes twice, as events and as conditions, and adds the
 * actions last. No item is created here; the factories make them later, on request.
 */
#include "core/scheduler/qschedulercoreitems.h"

#include "core/app/ifapp.h"
#include "core/scheduler/qscheduleractionfactory1.h"
#include "core/scheduler/qschedulercommands.h"
#include "core/scheduler/qschedulerdatesevent.h"
#include "core/scheduler/qschedulereventfactory1.h"
#include "core/scheduler/qschedulerinputevent.h"
#include "core/scheduler/qschedulernodeviceevent.h"
#include "core/scheduler/qscheduleroutputaction.h"
#include "core/scheduler/qscheduleroutputevent.h"
#include "core/scheduler/qschedulerptzpresetaction.h"
#include "core/scheduler/qschedulerptzpresetsaction.h"
#include "core/scheduler/qschedulerstartprogramaction.h"
#include "core/scheduler/qschedulertimetableevent.h"
#include "core/scheduler/qschedulervideomotionevent.h"
#include "core/scheduler/qschedulervideonosignalevent.h"

#include <QtCore/QObject>

namespace {
constexpr int Event = IfSchedulerEventFactory::KindEvent;
constexpr int Condition = IfSchedulerEventFactory::KindCondition;

// T is the item class, IfSet and IfGet are the commands that configure it. The ids, icon and
// config are ASCII literals, hence const char * and fromLatin1; text is already a QString because
// a translation may hold characters outside Latin-1.
template<class T, class IfSet, class IfGet>
void addEvent(IfSchedulerItemFactory *factory, IfApp *app, int kind, const char *typeName,
              const char *group, const QString &text, const char *icon, const char *config)
{
    auto *type = new QSchedulerEventFactory1<T, IfSet, IfGet>(
        true, app, text, QString::fromLatin1(icon), QString::fromLatin1(config), kind);
    // On false the catalogue has not taken the factory, so it still belongs to this function and
    // would leak if not released here. After true it must not be touched again.
    if (!factory->registerEvent(QString::fromLatin1(group), QString::fromLatin1(typeName), type))
        type->deleteThis();
}

// Works as addEvent does but without a kind. T must be constructible from an IfApp pointer,
// observer, settings, scheduler and name, as the factory's create() calls that constructor.
template<class T, class IfSet, class IfGet>
void addAction(IfSchedulerItemFactory *factory, IfApp *app, const char *typeName, const char *group,
               const QString &text, const char *icon, const char *config)
{
    auto *type = new QSchedulerActionFactory1<IfApp, T, IfSet, IfGet>(
        true, app, text, QString::fromLatin1(icon), QString::fromLatin1(config));
    if (!factory->registerAction(QString::fromLatin1(group), QString::fromLatin1(typeName), type))
        type->deleteThis();
}
} // namespace

// Texts are translated while this runs and handed over as finished strings, so translators have to
// be installed beforehand; a later change of language does not reach them. With a null factory
// nothing is created.
void registerCoreSchedulerItems(IfSchedulerItemFactory *factory, IfApp *app)
{
    if (!factory)
        return;

    // The first argument is the id that the calls below repeat as their group, so a changed
    // spelling has to be changed there too. Only the second is translated.
    factory->addGroup(QStringLiteral("inputs"), QObject::tr("Input"));
    factory->addGroup(QStringLiteral("outputs"), QObject::tr("Output"));
    factory->addGroup(QStringLiteral("time"), QObject::tr("Time"));
    factory->addGroup(QStringLiteral("ptz"), QObject::tr("PTZ"));
    factory->addGroup(QStringLiteral("system"), QObject::tr("System"));
    factory->addGroup(QStringLiteral("video"), QObject::tr("Video"));

    using OutputEvent = QSchedulerOutputEvent;
    using InputEvent = QSchedulerInputEvent;
    using MotionEvent = QSchedulerVideoMotionEvent;
    using NoSignalEvent = QSchedulerVideoNoSignalEvent;
    using DatesEvent = QSchedulerDatesEvent;
    using TimeTableEvent = QSchedulerTimeTableEvent;
    using NoDeviceEvent = QSchedulerNoDeviceEvent;

    // Both passes use the same classes, commands and configuration names; the kind, the type name
    // and for some types the text differ. For inputs the first pass adds SchedulerInputEvent with
    // "Input activated", the second SchedulerInputCondition with "Input is active".
    for (const int kind : {Event, Condition}) {
        const bool event = kind == Event;
        addEvent<OutputEvent, IfSetSchedulerOutputEvent, IfGetSchedulerOutputEvent>(
            factory, app, kind, event ? "SchedulerOutputEvent" : "SchedulerOutputCondition",
            "outputs", event ? QObject::tr("Output activated") : QObject::tr("Output is active"),
            "output", "SchedulerOutputEventConfig");
        addEvent<InputEvent, IfSetSchedulerInputEvent, IfGetSchedulerInputEvent>(
            factory, app, kind, event ? "SchedulerInputEvent" : "SchedulerInputCondition", "inputs",
            event ? QObject::tr("Input activated") : QObject::tr("Input is active"), "input",
            "SchedulerInputEventConfig");
        addEvent<MotionEvent, IfSetVideoMotionEvent, IfGetVideoMotionEvent>(
            factory, app, kind, event ? "VideoMotionEvent" : "VideoMotionCondition", "video",
            QObject::tr("Motion detected"), "video", "VideoMotionConfig");
        addEvent<MotionEvent, IfSetVideoMotionEvent, IfGetVideoMotionEvent>(
            factory, app, kind, event ? "VideoNoMotionEvent" : "VideoNoMotionCondition", "video",
            QObject::tr("No motion detected"), "video", "VideoMotionConfig");
        addEvent<NoSignalEvent, IfSetVideoNoSignalEvent, IfGetVideoNoSignalEvent>(
            factory, app, kind, event ? "VideoNoSignalEvent" : "VideoNoSignalCondition", "video",
            QObject::tr("No video signal"), "video", "VideoNoSignalConfig");
        addEvent<DatesEvent, IfSetTaskDates, IfGetTaskDates>(
            factory, app, kind, event ? "SchedulerDatesEvent" : "SchedulerDatesCondition", "time",
            QObject::tr("Date range"), "calendar", "SchedulerDatesEventConfig");
        // The condition form alone reads "Time range".
        addEvent<TimeTableEvent, IfSetTimeTable, IfGetTimeTable>(
            factory, app, kind, event ? "TimeTableEvent" : "TimeTableCondition", "time",
            event ? QObject::tr("Time table") : QObject::tr("Time range"), "time_table",
            "TimeTableEventConfig");
        addEvent<NoDeviceEvent, IfSetNoDeviceEvent, IfGetNoDeviceEvent>(
            factory, app, kind, event ? "NoDeviceEvent" : "NoDeviceCondition", "system",
            QObject::tr("No connection"), "server", "SchedulerNoDeviceConfig");
    }

    // Actions stay outside the loop: they have no condition form, and a second pass would offer
    // each of them again under the same type name.
    addAction<QSchedulerOutputAction, IfSetSchedulerOutputAction, IfGetSchedulerOutputAction>(
        factory, app, "SchedulerOutputAction", "outputs", QObject::tr("Activate output"), "output",
        "SchedulerOutputActionConfig");
    addAction<QSchedulerPtzPresetAction, IfSetPtzPreset, IfGetPtzPreset>(
        factory, app, "SchedulerPtzPreset", "ptz", QObject::tr("Recall preset"), "preset_save",
        "SchedulerPtzPresetActionConfig");
    addAction<QSchedulerPtzPresetsAction, IfSetPtzPresets, IfGetPtzPresets>(
        factory, app, "SchedulerPtzPresets", "ptz", QObject::tr("Recall preset and return"),
        "preset_save", "SchedulerPtzPresetsActionConfig");
    addAction<QSchedulerStartProgramAction, IfSetStartProgram, IfGetStartProgram>(
        factory, app, "SchedulerStartProgram", "system", QObject::tr("Execute program"), "run",
        "SchedulerStartProgramActionConfig");
}

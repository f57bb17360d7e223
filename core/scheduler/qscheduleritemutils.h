#pragma once

#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qifptr.h"
#include "core/messaging/ifmsg.h"

#include <QtCore/QString>

// Helpers shared by the core's scheduler items.
class IfVideoChannel;

class QSchedulerItemUtils
{
public:
    // tr("(item not configured)") in the context "QObject".
    static QString notConfiguredText();

    // A duration read in seconds as milliseconds. Computed in 64 bits, so a
    // large value stays positive.
    static qint64 secondsToMs(qint64 seconds) { return seconds * 1000; }
    // The whole seconds of a duration in milliseconds, for the wire and the
    // settings.
    static qint32 msToSeconds(qint64 ms) { return qint32(ms / 1000); }

    // The object registered under `id` as interface I (one reference held by
    // the result); null for an empty id or an object that cannot be had.
    template<class I> static QIfPtr<I> findObject(IfApp *app, const QString &id)
    {
        if (id.isEmpty() || !app || !app->objectManager())
            return {};
        void *out = nullptr;
        if (!app->objectManager()->queryObject(id, I::IID, &out) || !out)
            return {};
        return QIfPtr<I>::adopt(static_cast<I *>(out));
    }

    // The text of one "item" element listing the live objects of `typeId` of
    // every connected device; an empty element without a device manager.
    static QString objectsXml(IfApp *app, const QString &typeId);
    // The same listing the connected devices whose name begins with `prefix`.
    static QString devicesXml(IfApp *app, const QString &prefix);

    // A new item of the type registered under `iid` in the IO manager; null
    // when it cannot be made.
    static QIfPtr<IfMsgBase> createItem(IfApp *app, const GUID &iid);

    // Sends the camera a recall of PTZ preset `preset`
    // (PtzPresetRecallMsg); nothing when the message cannot be made.
    static void sendPresetRecall(IfApp *app, IfVideoChannel *channel, int preset);

    // Serves a type's configuration commands. For a Set command (IfSet) the
    // command completes with what set(request) answers; for a Get command
    // (IfGet) get(response) fills the response and the command succeeds. Any
    // other command, or one that does not answer the interface its id names,
    // is left untouched.
    template<class IfSet, class IfGet, class SetFn, class GetFn>
    static void configure(IfCmd *command, SetFn &&set, GetFn &&get)
    {
        if (!command)
            return;
        const GUID &id = command->interfaceId();
        if (id == IfSet::IID) {
            const QIfPtr<IfSet> typed = QIfPtr<IfSet>::query(command);
            const auto *request
                = typed ? static_cast<const typename IfSet::Request *>(typed->request()) : nullptr;
            if (request)
                typed->complete(set(*request));
        } else if (id == IfGet::IID) {
            const QIfPtr<IfGet> typed = QIfPtr<IfGet>::query(command);
            auto *response
                = typed ? static_cast<typename IfGet::Response *>(typed->response()) : nullptr;
            if (response) {
                get(*response);
                typed->complete(true);
            }
        }
    }
};

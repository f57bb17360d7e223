/*
 * Writes display names into list documents, in place, for objects that have none. Both passes skip
 * an entry that already has a text and build the missing one with shownName(), so the lists agree
 * in form. They differ in the source of the type name: the heading above the entry, or the
 * description of the device named in its key.
 */
#include "client/views/qdeviceobjectnames.h"

#include "core/app/qifptr.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/qobjectkey.h"

namespace {

const QString ItemTag = QStringLiteral("item");
const QString TextKey = QStringLiteral("text");
const QString ObjectKey = QStringLiteral("object");

} // namespace

QString QDeviceObjectNames::shownName(const QString &name, const QString &typeName, int index)
{
    if (!name.isEmpty())
        return name;
    // The index counts from 0, the shown number from 1. With an empty type name, trimmed() leaves
    // the bare number: index 2 gives "3".
    return QStringLiteral("%1 %2").arg(typeName).arg(index + 1).trimmed();
}

void QDeviceObjectNames::nameUnderHeadings(QDomElement root)
{
    for (QDomElement heading = root.firstChildElement(ItemTag); !heading.isNull();
         heading = heading.nextSiblingElement(ItemTag)) {
        for (QDomElement entry = heading.firstChildElement(ItemTag); !entry.isNull();
             entry = entry.nextSiblingElement(ItemTag)) {
            if (!entry.attribute(TextKey).isEmpty())
                continue;
            // The key ends with the index, whatever precedes it (a view name).
            bool ok = false;
            // An id ending in "..2" yields 2; one whose last part is no number leaves the entry
            // unnamed.
            const int index
                = entry.attribute(ObjectKey).section(QStringLiteral(".."), -1).toInt(&ok);
            if (ok && index >= 0)
                entry.setAttribute(TextKey,
                                   shownName(QString(), heading.attribute(TextKey), index));
        }
    }
}

void QDeviceObjectNames::nameObjects(IfDeviceManager *devices, QDomElement root)
{
    if (!devices)
        return;
    for (QDomElement entry = root.firstChildElement(ItemTag); !entry.isNull();
         entry = entry.nextSiblingElement(ItemTag)) {
        // Goes down before the checks, whose "continue" would otherwise cut off everything below a
        // named heading.
        nameObjects(devices, entry);
        QObjectKey key;
        if (!entry.attribute(TextKey).isEmpty() || !key.fromString(entry.attribute(ObjectKey)))
            continue;
        IfDeviceInfo *raw = nullptr;
        if (!devices->deviceInfo(key.device, &raw) || !raw)
            continue;
        const QIfPtr<IfDeviceInfo> device = QIfPtr<IfDeviceInfo>::adopt(raw);
        entry.setAttribute(TextKey, shownName(QString(), device->typeName(key.type), key.index));
    }
}

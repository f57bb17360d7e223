/*
 * Builds one entry for each set bit in the current device's object mask and records the object
 * keys in the same order. Subclasses turn an entry number back into a key through keyAt(), so
 * nodes and keys must be appended in step.
 */
#include "client/input/quickaccess/qquickaccessitemdeviceobjects.h"

#include "client/app/kivcore.h"
#include "client/base/currentiteminterface.h"
#include "client/base/kivinterface.h"
#include "core/app/ifapp.h"
#include "core/app/qifptr.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"

#include <QtCore/QBitArray>
#include <QtXml/QDomDocument>

void QQuickAccessItemDeviceObjects::fillItems(QDomNode node)
{
    // Cleared before the early returns, so that keys of an earlier device cannot be chosen when
    // this fill finds none.
    m_keys.clear();
    CurrentItemInterface *current = m_application ? m_application->current() : nullptr;
    IfDeviceManager *devices = deviceManager(m_application);
    if (!current || !devices)
        return;
    IfDeviceInfo *out = nullptr;
    if (!devices->deviceInfo(current->device(), &out) || !out)
        return;
    const QIfPtr<IfDeviceInfo> info = QIfPtr<IfDeviceInfo>::adopt(out);

    QDomDocument document = node.ownerDocument();
    const QBitArray mask = info->mask(m_type, 3, -1);
    for (int i = 0; i < mask.size(); ++i) {
        // Skipped indexes leave no gap in the entries: with bits 0 and 2 set, entry 1 is object
        // index 2.
        if (!mask.testBit(i))
            continue;
        const QString key = info->objectKey(m_type, i, -1);
        QDomElement element = document.createElement(QStringLiteral("item"));
        element.setAttribute(QStringLiteral("object"), key);
        element.setAttribute(QStringLiteral("text"), info->objectName(m_type, i));
        // The icon manager resolves object keys to the icons chosen for them.
        element.setAttribute(QStringLiteral("icon"), key);
        node.appendChild(element);
        m_keys.append(key);
    }
}

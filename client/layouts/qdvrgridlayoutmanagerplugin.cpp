/*
 * Fills the recorder tree with layout items, each backed by a settings object that says which
 * camera each area shows. setSettings() has to come before setTree(), which walks the tree:
 * recorders and groups get their stored layouts back, a recorder with nothing stored gets
 * generated camera pages, and a group with cameras gets an "All cameras" layout as its first
 * child. Later changes arrive through addLayout() and the device notification, and both work on
 * the same tree and settings table that setTree() was given. Layout items are stored in the
 * profile as XML text, except the "All cameras" ones, which are computed anew.
 */
#include "client/layouts/qdvrgridlayoutmanagerplugin.h"

#include "client/app/kivcore.h"
#include "client/base/kivinterface.h"
#include "client/base/qxmlutils.h"
#include "client/base/settingsinterface.h"
#include "client/layouts/qdvrgridlayoutmanager.h"
#include "client/layouts/qgridlayoutsettings.h"

#include "core/app/ifapp.h"
#include "core/app/ifobjectmanager.h"
#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"
#include "core/objects/ifvideochannel.h"

#include <QtCore/QTextStream>
#include <QtXml/QDomDocument>

#include <algorithm>

// The value is a string list in which each entry is the XML of one layout item, written by
// saveGroup() and parsed by restoreItems().
const QString QDvrGridLayoutManagerPlugin::LayoutItemsKey = QStringLiteral("layoutItems");

namespace {
const QString PluginItemTag = QStringLiteral("item");
const QString PluginObjectAttribute = QStringLiteral("object");
// The presence of this attribute, not its value, tells a group from a recorder or a layout item.
const QString PluginGroupAttribute = QStringLiteral("group");
// Ids of recorders and groups start with this, those of layouts with "layout."; saveGroup() relies
// on the dot in the latter to leave nested groups and recorders out.
const QString PluginLayoutGroupDot = QStringLiteral("layoutGroup.");
const QString VideoType = QStringLiteral("video");

QString withoutLayoutGroup(QString id)
{
    return id.remove(PluginLayoutGroupDot);
}

// Loading and saving both build the profile group name with this, so "layoutGroup.a.b" is stored
// under "layoutGroup_a_b". A change here would orphan the layouts already stored.
QString settingsName(QString id)
{
    return id.replace(QLatin1Char('.'), QLatin1Char('_'));
}

// Generated pages of cameras: (base layout, text, areas per page).
struct Page
{
    const char *base;
    const char *text;
    int areas;
};
} // namespace

QDvrGridLayoutManagerPlugin::QDvrGridLayoutManagerPlugin(KivInterface *application,
                                                         QDvrGridLayoutManager *manager,
                                                         int selector, QObject *parent)
    : QObject(parent), m_application(application), m_selector(selector), m_manager(manager)
{
}

QDvrGridLayoutManagerPlugin::~QDvrGridLayoutManagerPlugin()
{
    stopDeviceNotifications();
}

// Without profile settings, stored layouts are not read, no recorder pages are generated and
// nothing is saved; the "All cameras" layouts are still made.
void QDvrGridLayoutManagerPlugin::setSettings(LocalSettingsInterface *local,
                                              GlobalSettingsInterface *profile)
{
    m_localSettings = local;
    m_profileSettings = profile;
}

void QDvrGridLayoutManagerPlugin::stopDeviceNotifications()
{
    // Since setTree() tests this pointer, a later setTree() connects again.
    m_callbacks.reset();
}

// Callers adopt the result into a QIfPtr, which takes over the reference. Null when there is no
// device manager or it does not know the device.
IfDeviceInfo *QDvrGridLayoutManagerPlugin::deviceInfo(const QString &deviceId) const
{
    IfDeviceManager *devices = deviceManager(m_application);
    IfDeviceInfo *info = nullptr;
    if (!devices || !devices->deviceInfo(deviceId, &info))
        return nullptr;
    return info;
}

// Returns the positions of the set bits, so the numbers may have gaps: a mask of 1, 0, 1 gives 0
// and 2. A null device gives an empty list, which lets callers skip their own check.
QList<int> QDvrGridLayoutManagerPlugin::cameraIndexes(IfDeviceInfo *device, int selector)
{
    QList<int> indexes;
    if (!device)
        return indexes;
    const QBitArray mask = device->mask(VideoType, selector, -1);
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask.testBit(i))
            indexes.append(int(i));
    }
    return indexes;
}

// Null before setTree() has supplied the table and for ids that have no entry; the assign methods
// accept that null.
QGridLayoutSettings *QDvrGridLayoutManagerPlugin::settingsOf(const QString &id) const
{
    return m_table ? m_table->value(id) : nullptr;
}

void QDvrGridLayoutManagerPlugin::setTree(const QDomElement &root,
                                          QHash<QString, QGridLayoutSettings *> *table)
{
    // Keeps layoutChanged from being emitted for every item while the tree is being built.
    // layoutsForDeviceChanged does not depend on this flag and is still emitted.
    m_notificationsOn = false;
    m_root = root;
    prefixObjectIds(m_root, QStringLiteral("layoutGroup"), QString());
    m_table = table;
    loadTree(m_root);
    m_notificationsOn = true;

    // Connected once and kept over later trees, as a second connection would handle each change
    // twice. If the device manager is not there yet, the next setTree() tries again.
    if (!m_callbacks) {
        IfDeviceManager *devices = deviceManager(m_application);
        if (devices) {
            m_callbacks = std::make_unique<QCoreCallback>(m_application->guiThread());
            m_callbacks->connect(devices->deviceNotify(), this,
                                 &QDvrGridLayoutManagerPlugin::onDeviceDescriptionChanged);
        }
    }
}

void QDvrGridLayoutManagerPlugin::loadTree(const QDomElement &element)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.hasAttribute(PluginGroupAttribute)) {
            // The order of these three calls matters. Items added to the group before the
            // recursion would be visited as if they were recorders, and restored items are placed
            // after the first child, which has to be the "All cameras" layout by then.
            loadTree(child);
            updateAllCameras(child);
            loadGroupLayouts(child);
        } else {
            loadRecorder(child);
        }
    }
}

// A recorder the device manager does not know yet stays without children, which is what makes
// onDeviceDescriptionChanged() load it later.
void QDvrGridLayoutManagerPlugin::loadRecorder(const QDomElement &recorder)
{
    const QString deviceId = withoutLayoutGroup(recorder.attribute(PluginObjectAttribute));
    const QIfPtr<IfDeviceInfo> device = QIfPtr<IfDeviceInfo>::adopt(deviceInfo(deviceId));
    if (device)
        loadRecorderLayouts(device, recorder);
}

void QDvrGridLayoutManagerPlugin::loadRecorderLayouts(IfDeviceInfo *device,
                                                      const QDomElement &recorder)
{
    if (!device || !m_profileSettings)
        return;
    const QString name = device->name();
    std::unique_ptr<GlobalSettingsInterface> group(
        m_profileSettings->childSettings(QStringLiteral("layoutGroup_") + settingsName(name)));
    if (!group)
        return;
    const QStringList items = group->value(LayoutItemsKey).toStringList();
    // Stored layouts win over generated ones. An empty list counts the same as none, so a recorder
    // whose list was saved empty gets its pages generated again. With no cameras known, nothing is
    // generated or saved, and the recorder stays open for a later attempt.
    if (!items.isEmpty()) {
        restoreItems(items, recorder);
        emit m_manager->layoutsForDeviceChanged(name);
    } else if (!cameraIndexes(device, m_selector).isEmpty()) {
        generateRecorderLayouts(device, recorder);
        saveGroup(group.get(), recorder);
        emit m_manager->layoutsForDeviceChanged(name);
    }
}

void QDvrGridLayoutManagerPlugin::loadGroupLayouts(const QDomElement &group)
{
    const QString object = group.attribute(PluginObjectAttribute);
    if (object.contains(QLatin1String("group.root")) || !m_profileSettings)
        return;
    std::unique_ptr<GlobalSettingsInterface> settings(
        m_profileSettings->childSettings(settingsName(object)));
    if (!settings)
        return;
    const QStringList items = settings->value(LayoutItemsKey).toStringList();
    if (!items.isEmpty())
        restoreItems(items, group);
}

// Entries that do not parse are skipped. In a recorder the items are appended; in a group they
// follow the first child in stored order, so "All cameras, recorder" plus A and B becomes "All
// cameras, A, B, recorder". Only tree elements are made here, no settings objects.
void QDvrGridLayoutManagerPlugin::restoreItems(const QStringList &items, const QDomElement &parent)
{
    QDomElement target = parent;
    QDomDocument owner = target.ownerDocument();
    const bool isGroup = target.hasAttribute(PluginGroupAttribute);
    QDomElement previous;
    for (const QString &text : items) {
        QDomDocument document;
        if (!document.setContent(text))
            continue;
        const QDomElement stored = document.documentElement();
        if (stored.isNull())
            continue;
        // A node belongs to its document, so the parsed item is copied into the tree's document
        // before it is inserted.
        QDomElement item = owner.importNode(stored, true).toElement();
        if (!isGroup) {
            target.appendChild(item);
        } else if (!previous.isNull()) {
            target.insertAfter(item, previous);
        } else {
            // After the group's All cameras layout, made just before.
            const QDomElement first = target.firstChildElement();
            if (first.isNull())
                target.appendChild(item);
            else
                target.insertAfter(item, first);
        }
        // The next item goes after this one; inserting each after the first child would reverse
        // the stored order.
        previous = item;
    }
    if (m_notificationsOn)
        emit m_manager->layoutChanged(QString(), QDvrGridLayoutManager::TreeReloaded);
}

// The id is filled in last, so a percent sign in it is not taken for a placeholder.
QString QDvrGridLayoutManagerPlugin::layoutName(int n, const QString &deviceId)
{
    return QStringLiteral("l%1.%2").arg(n).arg(deviceId);
}

// Makes pages in several grid sizes, chosen by the number of cameras d. With 10 cameras there are
// three 2x2 pages, starting at cameras 0, 4 and 8, and one 4x4 page, numbered L1 to L4.
void QDvrGridLayoutManagerPlugin::generateRecorderLayouts(IfDeviceInfo *device,
                                                          const QDomElement &recorder)
{
    if (!device)
        return;
    const QList<int> cameras = cameraIndexes(device, m_selector);
    const int d = int(cameras.size());
    const QString deviceName = device->name();
    int n = 1;

    // The counter n runs on over all grid sizes, so the names stay unique within the recorder and
    // match the number in the page title.
    auto makeLayout = [&](const QString &text, const QString &base, int first) {
        const QString id =
            createLayoutItem(text, base, layoutName(n, deviceName), recorder, GeneratedTime);
        assignCameras(settingsOf(id), device, first);
        ++n;
    };

    if (d >= 1 && d <= 3) {
        // Named after the camera it shows (the k-th present camera).
        for (int k = 0; k < d; ++k)
            makeLayout(device->objectName(VideoType, cameras.at(k)),
                       QStringLiteral("layout.grid1x1"), k);
    }

    // Camera pages, each step only for the camera counts it suits.
    const auto pages = [&](const QString &base, const QString &text, int areas) {
        // Rounds up so that the last, partly filled page is made too: 10 cameras in 4 areas give
        // (10 + 3) / 4 = 3 pages.
        const int count = (d + areas - 1) / areas;
        for (int k = 0; k < count; ++k)
            makeLayout(text.arg(n), base, areas * k);
    };
    if (d > 3)
        pages(QStringLiteral("layout.grid2x2c4"), tr("L%1 2x2 4 cameras"), 4);
    if (d >= 5 && d <= 9)
        pages(QStringLiteral("layout.grid3x3c9"), tr("L%1 3x3 9 cameras"), 9);
    if (d >= 10)
        pages(QStringLiteral("layout.grid4x4c16"), tr("L%1 4x4 16 cameras"), 16);
    if (d >= 17 && d <= 25)
        pages(QStringLiteral("layout.grid5x5c25"), tr("L%1 5x5 25 cameras"), 25);
    if (d >= 26)
        pages(QStringLiteral("layout.grid6x6c36"), tr("L%1 6x6 36 cameras"), 36);
}

// The order of the result is the order in which the cameras of the recorders fill a group layout.
// An element that is not a group gives an empty list.
QStringList QDvrGridLayoutManagerPlugin::recorderIds(const QDomElement &group)
{
    QStringList ids;
    if (!group.hasAttribute(PluginGroupAttribute))
        return ids;
    const QStringList leaves = collectLeafObjectIds(group);
    for (const QString &id : leaves) {
        if (id.contains(QLatin1String("tarn")))
            ids.append(withoutLayoutGroup(id));
    }
    return ids;
}

// Picks the smallest square grid that holds the cameras of all the recorders together: 17 cameras
// get 5x5. Unknown recorders count as none, and an empty string means there is nothing to show.
QString QDvrGridLayoutManagerPlugin::allCamerasLayout(const QStringList &deviceIds)
{
    qsizetype s = 0;
    for (const QString &id : deviceIds) {
        const QIfPtr<IfDeviceInfo> device = QIfPtr<IfDeviceInfo>::adopt(deviceInfo(id));
        // Has to be the same selector as in assignGroupCameras(), or the grid size would not fit
        // the cameras put into it.
        s += cameraIndexes(device, 1).size();
    }
    if (s == 0)
        return QString();
    static const struct
    {
        int limit;
        const char *id;
    } squares[] = {
        {4, "layout.grid2x2c4"},       {9, "layout.grid3x3c9"},
        {16, "layout.grid4x4c16"},     {25, "layout.grid5x5c25"},
        {36, "layout.grid6x6c36"},     {49, "layout.grid7x7c49"},
        {64, "layout.grid8x8c64"},     {81, "layout.grid9x9c81"},
        {100, "layout.grid10x10c100"}, {121, "layout.grid11x11c121"},
    };
    for (const auto &square : squares) {
        if (s <= square.limit)
            return QString::fromLatin1(square.id);
    }
    // Every camera gets an area, however many there are; the manager makes
    // the square grids that the layout file lacks.
    int n = 12;
    // For 150 cameras n goes from 12 (144 areas) to 13 (169), giving "layout.grid13x13c169". The
    // search ends at MaxSquareGrid, the largest grid the manager makes.
    while (n < QDvrGridLayoutManager::MaxSquareGrid && qsizetype(n) * n < s)
        ++n;
    return QStringLiteral("layout.grid%1x%1c%2").arg(n).arg(n * n);
}

// Makes or refreshes the group's "All cameras" layout. The grid is part of the id, so going from 4
// to 5 cameras replaces the 2x2 item with a 3x3 one, while an unchanged grid keeps its item and
// only has its cameras assigned again. With no cameras, whatever exists is left as it is.
void QDvrGridLayoutManagerPlugin::updateAllCameras(const QDomElement &group)
{
    const QStringList ids = recorderIds(group);
    const QString base = allCamerasLayout(ids);
    if (base.isEmpty())
        return;
    const QString name = withoutLayoutGroup(group.attribute(PluginObjectAttribute))
                         + QStringLiteral(".allCameras");
    const QString id = base + QLatin1Char('.') + name;

    QDomElement target = group;
    // Looking at the first child is enough, because createLayoutItem() puts an "All cameras"
    // layout before all others.
    const QDomElement first = target.firstChildElement();
    const QString oldId = first.attribute(PluginObjectAttribute);
    if (oldId.contains(QLatin1String(".allCameras")) && oldId != id) {
        // The camera count now needs another grid.
        target.removeChild(first);
        // The settings object is only disabled and stays in the table, so createLayoutItem() can
        // enable it again if the count returns to this grid.
        if (QGridLayoutSettings *old = settingsOf(oldId))
            old->setEnabled(false);
        if (m_notificationsOn)
            emit m_manager->layoutChanged(oldId, QDvrGridLayoutManager::ElementRemoved);
    }
    createLayoutItem(tr("All cameras"), base, name, group, GeneratedTime);
    assignGroupCameras(settingsOf(id), ids);
}

// Makes sure that both the settings object and the tree item exist for the id, and returns the id
// in either case. An item already in the tree keeps its text and time, and no signal is emitted
// for it.
QString QDvrGridLayoutManagerPlugin::createLayoutItem(const QString &text, const QString &base,
                                                      const QString &name,
                                                      const QDomElement &parent, int time)
{
    const QString id = base + QLatin1Char('.') + name;
    if (m_table) {
        // An existing object is enabled rather than replaced, so pointers to it stay valid and the
        // table does not lose track of it.
        if (QGridLayoutSettings *settings = m_table->value(id))
            settings->setEnabled(true);
        else
            m_table->insert(id, new QGridLayoutSettings(m_application, id, base, this));
    }

    if (findObjectElement(parent, id, false).isNull()) {
        QDomElement target = parent;
        QDomElement item = target.ownerDocument().createElement(PluginItemTag);
        item.setAttribute(QStringLiteral("text"), text);
        item.setAttribute(PluginObjectAttribute, id);
        item.setAttribute(QStringLiteral("type"), base);
        item.setAttribute(QStringLiteral("icon"), id);
        item.setAttribute(QStringLiteral("time"), QString::number(time));
        const QDomElement first = target.firstChildElement();
        if (id.contains(QLatin1String("allCameras"))) {
            if (first.isNull())
                target.appendChild(item);
            else
                target.insertBefore(item, first);
        } else if (target.hasAttribute(PluginGroupAttribute) && !first.isNull()) {
            // In a group a new layout goes right after the first child, ahead of earlier ones:
            // "All cameras, A" becomes "All cameras, B, A". In a recorder it goes last, which
            // keeps the generated pages in order.
            target.insertAfter(item, first);
        } else {
            target.appendChild(item);
        }
        if (m_notificationsOn)
            emit m_manager->layoutChanged(id, QDvrGridLayoutManager::LayoutAdded);
    }
    return id;
}

// Returns an empty string when the id is not that of a group or recorder in the tree. Otherwise
// the layout is created, filled with cameras from the recorder or from all recorders of the group,
// and the list of that element is saved.
QString QDvrGridLayoutManagerPlugin::addLayout(const QString &name, const QString &baseLayout,
                                               const QString &text, int time,
                                               const QString &group)
{
    if (!group.startsWith(QLatin1String("layoutGroup")))
        return QString();
    const QDomElement element = findObjectElement(m_root, group, true);
    if (element.isNull())
        return QString();
    const QString id = createLayoutItem(text, baseLayout, name, element, time);
    if (element.hasAttribute(PluginGroupAttribute)) {
        assignGroupCameras(settingsOf(id), recorderIds(element));
    } else {
        const QIfPtr<IfDeviceInfo> device =
            QIfPtr<IfDeviceInfo>::adopt(deviceInfo(withoutLayoutGroup(group)));
        assignCameras(settingsOf(id), device, 0);
    }
    saveGroupElement(element);
    return id;
}

// The value of first is a position in the list of present cameras, not a camera index. With 7
// cameras, 4 areas and first = 4, areas 0 to 2 get the fifth to seventh camera and area 3 is
// cleared.
void QDvrGridLayoutManagerPlugin::assignCameras(QGridLayoutSettings *settings,
                                                IfDeviceInfo *device, int first)
{
    if (!settings)
        return;
    const QList<int> cameras = cameraIndexes(device, m_selector);
    const int count = settings->areaCount();
    int area = 0;
    for (qsizetype k = std::max(first, 0); k < cameras.size(); ++k) {
        // Areas reported as empty get no camera, so a camera moves on to the next usable area
        // instead of being lost.
        while (area < count && settings->isAreaEmpty(area))
            ++area;
        if (area >= count)
            break;
        setAreaCamera(settings, area, device->objectKey(VideoType, cameras.at(k), -1));
        ++area;
    }
    // Clears what is left over, so that a refill with fewer cameras does not keep old views.
    for (; area < count; ++area)
        settings->setView(area, QString());
}

void QDvrGridLayoutManagerPlugin::assignGroupCameras(QGridLayoutSettings *settings,
                                                     const QStringList &deviceIds)
{
    if (!settings)
        return;
    const int count = settings->areaCount();
    int area = 0;
    for (const QString &deviceId : deviceIds) {
        const QIfPtr<IfDeviceInfo> device = QIfPtr<IfDeviceInfo>::adopt(deviceInfo(deviceId));
        const QList<int> cameras = cameraIndexes(device, 1);
        for (int index : cameras) {
            while (area < count && settings->isAreaEmpty(area))
                ++area;
            if (area >= count)
                break;
            setAreaCamera(settings, area, device->objectKey(VideoType, index, -1));
            ++area;
        }
        // The break above leaves only the loop over one recorder's cameras; this one ends the loop
        // over the recorders.
        if (area >= count)
            break;
    }
    for (; area < count; ++area)
        settings->setView(area, QString());
}

void QDvrGridLayoutManagerPlugin::setAreaCamera(QGridLayoutSettings *settings, int area,
                                                const QString &camera)
{
    if (!settings)
        return;
    // The view is set even when no channel object is found for the camera; only the choice of
    // stream is skipped then.
    settings->setView(area, camera);
    const auto channel = findObject<IfVideoChannel>(m_application, camera);
    if (!channel)
        return;
    // Generated and filled layouts show every camera's last stream.
    settings->setStream(area, std::max(channel->streamCount() - 1, 0));
}

void QDvrGridLayoutManagerPlugin::saveGroupElement(const QDomElement &group)
{
    if (!m_profileSettings || group.isNull())
        return;
    std::unique_ptr<GlobalSettingsInterface> settings(
        m_profileSettings->childSettings(settingsName(group.attribute(PluginObjectAttribute))));
    saveGroup(settings.get(), group);
}

// Writes the element's own layouts as one list that replaces the stored one. Child recorders and
// groups are left out, since their layouts are stored under their own names.
void QDvrGridLayoutManagerPlugin::saveGroup(GlobalSettingsInterface *settings,
                                            const QDomElement &group)
{
    if (!settings)
        return;
    QStringList items;
    for (QDomElement child = group.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString object = child.attribute(PluginObjectAttribute);
        // All cameras layouts are made again from the group's recorders.
        if (!object.startsWith(QLatin1String("layout.")) || object.contains(QLatin1String(".allCameras")))
            continue;
        QString text;
        QTextStream stream(&text);
        child.save(stream, 0);
        stream.flush();
        items.append(text);
    }
    settings->validate();
    // If the lock is not obtained, the stored list stays as it was.
    if (settings->lockForWrite()) {
        settings->setValue(LayoutItemsKey, items);
        settings->unlock();
    }
}

// Reacts only to a changed description of a connected device that is in the tree. This is where a
// recorder that had no cameras or was unknown when the tree was built gets its layouts.
void QDvrGridLayoutManagerPlugin::onDeviceDescriptionChanged(IfDeviceInfo *device, qint64 flags)
{
    if (!device || !(flags & IfDeviceInfo::ChangedDescription) || !device->isConnected())
        return;
    const QDomElement recorder = findObjectElement(m_root, PluginLayoutGroupDot + device->name(), true);
    if (recorder.isNull())
        return;
    // A recorder that already has layouts keeps them, even if its cameras have changed.
    if (!recorder.hasChildNodes())
        loadRecorderLayouts(device, recorder);
    const QDomElement parent = recorder.parentNode().toElement();
    // The parent's camera count may have changed with this recorder. The root is left out, as
    // loadTree() makes no "All cameras" layout for it either.
    if (!parent.attribute(PluginObjectAttribute).contains(QLatin1String("group.root")))
        updateAllCameras(parent);
}

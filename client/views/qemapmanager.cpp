/*
 * Mirrors the recorder controller's tree as scenes, one for each element below the root that has
 * an object id, and answers lookups in both. Nothing is built until onLoadSettings() has asked for
 * the settings group and called rebuild(). That rereads the tree, drops scenes whose id is gone,
 * lets buildScenes() add the new ones and then emits emapTreeChanged(). m_root and m_scenes use
 * the same renamed ids, so an id from one can be looked up in the other. Callers get borrowed
 * scene pointers, which end with the next rebuild that drops the id or with onSaveSettings().
 */
#include "client/views/qemapmanager.h"

#include "client/app/kivcore.h"
#include "client/base/connectionmanagerinterface.h"
#include "client/base/ifdvrcontrollertree.h"
#include "client/base/kivinterface.h"
#include "client/base/qxmlutils.h"
#include "client/base/settingsinterface.h"
#include "client/views/qemapscene.h"
#include "core/app/ifapp.h"
#include "core/app/ifplugin.h"
#include "core/app/qcorecallback.h"
#include "core/app/qifptr.h"
#include "core/objects/ifdeviceinfo.h"
#include "core/objects/ifdevicemanager.h"

namespace {
const QString ObjectAttribute = QStringLiteral("object");
const QString GroupAttribute = QStringLiteral("group");
const QString EmapPrefix = QStringLiteral("emap");
} // namespace

QEmapManager::QEmapManager(KivInterface *application, QObject *parent)
    : QObject(parent),
      m_application(application),
      m_callbacks(std::make_unique<QCoreCallback>(application ? application->guiThread() : nullptr))
{
    IfApp *core = application ? application->core() : nullptr;
    IfPluginManager *corePlugins = core ? core->pluginManager() : nullptr;
    void *controller = nullptr;
    if (corePlugins
        && corePlugins->queryPlugin(QStringLiteral("DvrController"), IfDvrControllerTree::IID,
                                    &controller)
        && controller)
        m_controller = static_cast<IfDvrControllerTree *>(controller);
    if (!m_controller)
        return;
    // m_controller is set only through a non-null application, so no check is needed here. The
    // connection is made by name: a renamed signal or slot shows up at run time, not when
    // compiling.
    if (auto *connection = dynamic_cast<QObject *>(application->connection())) {
        connect(connection, SIGNAL(loadSettings()), this, SLOT(onLoadSettings()));
        connect(connection, SIGNAL(saveSettings()), this, SLOT(onSaveSettings()));
    }
}

QEmapManager::~QEmapManager()
{
    // The callbacks go first so that no notification reaches rebuild() during teardown. The scenes
    // go before m_settings because one with an unfinished drag still writes to the group it got
    // from there.
    m_callbacks.reset();
    deleteScenes();
    delete m_settings;
}

void QEmapManager::deleteScenes()
{
    // The hash is emptied before the scenes are deleted, so a lookup made meanwhile finds no scene
    // instead of a dangling pointer.
    const QHash<QString, QEmapScene *> scenes = std::exchange(m_scenes, {});
    qDeleteAll(scenes);
}

void QEmapManager::onLoadSettings()
{
    SettingsManagerInterface *settings = m_application ? m_application->settings() : nullptr;
    // A repeated load keeps the group already open. It has to be there before rebuild(), because
    // buildScenes() makes no scene without it.
    if (settings && !m_settings)
        m_settings = settings->globalSettings(QStringLiteral("emapManager"));
    if (!m_controller)
        return;
    // A profile opened twice without a close in between gets one callback.
    m_callbacks->disconnect();
    if (IfNotify *notifier = m_controller->treeChangedNotifier())
        m_callbacks->connect(notifier, this, &QEmapManager::rebuild);
    rebuild();
}

void QEmapManager::onSaveSettings()
{
    // No rebuild may run on scenes that are going away.
    m_callbacks->disconnect();
    deleteScenes();
    delete m_settings;
    m_settings = nullptr;
}

void QEmapManager::rebuild()
{
    if (!m_controller)
        return;
    m_document = QDomDocument();
    m_document.setContent(m_controller->recorderTree());
    // If the document's first child is not an element, or there is none, m_root is null and no
    // scene is built.
    m_root = m_document.firstChild().toElement();

    // Renaming comes before collecting because m_scenes is keyed by the renamed ids, and the loop
    // below compares against those keys.
    renameObjectIds(m_root, QString(), EmapPrefix);
    const QStringList ids = collectObjectIds(m_root);
    for (auto it = m_scenes.begin(); it != m_scenes.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_scenes.erase(it);
    }
    if (!m_root.isNull())
        buildScenes(m_root);
    // Sent last, so that a listener calling back finds the new tree and its scenes in place.
    emit emapTreeChanged();
}

void QEmapManager::buildScenes(const QDomElement &element)
{
    // The walk starts at the children, so the root itself gets no scene. An element without an
    // object id is passed over, but its children are still visited.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString id = child.attribute(ObjectAttribute);
        // A scene needs a settings group of its own, which exists only while
        // a profile is open.
        if (!id.isEmpty() && !m_scenes.contains(id) && m_settings) {
            QString group = id;
            // An id such as "emap.3" is stored under the group "emap_3".
            group.replace(QLatin1Char('.'), QLatin1Char('_'));
            GlobalSettingsInterface *sceneSettings = m_settings->childSettings(group);
            auto *scene = new QEmapScene(m_application, sceneSettings, id, this);
            m_scenes.insert(id, scene);
            // No keys means that nothing was stored for this e-map yet. One that the user has
            // emptied keeps its keys with empty lists, so the default items do not come back
            // there.
            if (sceneSettings && sceneSettings->allKeys().isEmpty())
                placeDefaults(scene, child);
        }
        buildScenes(child);
    }
}

void QEmapManager::placeDefaults(QEmapScene *scene, const QDomElement &element)
{
    if (element.hasAttribute(GroupAttribute)) {
        int i = 0;
        // Nodes without an object id are counted too and leave a gap: members at nodes 0 and 2
        // land at x = 0 and x = 64.
        for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling(), ++i) {
            const QString member = node.toElement().attribute(ObjectAttribute);
            if (member.isEmpty())
                continue;
            scene->addObject(member, QPointF(PlacementStep * i, 0), 0, DefaultAngleOfView,
                             DefaultRadius);
        }
        return;
    }

    QString deviceId = scene->id();
    // "emap.3" becomes "tarn.3", the id under which the device and its record are requested.
    deviceId.replace(EmapPrefix, QStringLiteral("tarn"));
    IfDeviceManager *devices = deviceManager(m_application);
    IfDeviceInfo *created = nullptr;
    if (!devices || !devices->createDeviceInfo(deviceId, &created) || !created)
        return;
    const QIfPtr<IfDeviceInfo> device = QIfPtr<IfDeviceInfo>::adopt(created);
    // The record is loaded before the rows are added, since they are read from the device's masks.
    // The rows lie at y = 0, 32, 64 and 96.
    device->loadXml(m_controller->recorderRecord(deviceId).serverTag);
    addChannelRow(scene, device.get(), QStringLiteral("video"), 0);
    addChannelRow(scene, device.get(), QStringLiteral("audio"), PlacementStep);
    addChannelRow(scene, device.get(), QStringLiteral("input"), 2 * PlacementStep);
    addChannelRow(scene, device.get(), QStringLiteral("output"), 3 * PlacementStep);
}

void QEmapManager::addChannelRow(QEmapScene *scene, IfDeviceInfo *device, const QString &type,
                                 int y)
{
    const QBitArray mask = device->mask(type, 3, -1);
    for (qsizetype i = 0; i < mask.size(); ++i) {
        // The column is the bit index, not a running count: with bits 0 and 3 set, the items stand
        // at x = 0 and x = 96.
        if (!mask.testBit(i))
            continue;
        scene->addObject(device->objectKey(type, int(i), -1), QPointF(PlacementStep * i, y), 0,
                         DefaultAngleOfView, DefaultRadius);
    }
}

QDomElement QEmapManager::findEmap(const QString &id) const
{
    if (m_root.isNull() || id.isEmpty())
        return {};
    return findObjectElement(m_root, id, true);
}

QDomElement QEmapManager::emapTree()
{
    // QDom handles share their data, so a change made through the result changes m_root;
    // copyEmapTree() hands out an independent deep copy.
    return m_root;
}

void QEmapManager::copyEmapTree(QDomNode node)
{
    if (m_root.isNull() || node.isNull())
        return;
    QDomDocument owner = node.ownerDocument();
    QDomNode copy = owner.isNull() ? m_root.cloneNode(true) : owner.importNode(m_root, true);
    node.appendChild(copy);
}

QString QEmapManager::rootId()
{
    return QStringLiteral("emap.root");
}

QString QEmapManager::emapObject(const QString &id)
{
    const QDomElement element = findEmap(id);
    if (element.isNull())
        return {};
    // The root's parent is the document, which is no element, so the root yields an empty id.
    return element.parentNode().toElement().attribute(ObjectAttribute);
}

QString QEmapManager::emapText(const QString &id)
{
    return findEmap(id).attribute(QStringLiteral("text"));
}

QString QEmapManager::emapIcon(const QString &id)
{
    return findEmap(id).attribute(QStringLiteral("icon"));
}

QString QEmapManager::emapOfObject(const QString &objectId)
{
    // The search follows hash order, so for an object placed on several e-maps it is not fixed
    // which one is returned.
    for (auto it = m_scenes.cbegin(); it != m_scenes.cend(); ++it) {
        if (it.value()->objectIds().contains(objectId))
            return it.key();
    }
    return {};
}

bool QEmapManager::addObject(const QString &emapId, const QString &objectId)
{
    QEmapScene *scene = m_scenes.value(emapId);
    if (objectId.isEmpty() || !scene)
        return false;
    // An object may be placed more than once: a repeated call adds another item at the origin.
    scene->addObject(objectId, QPointF(0, 0), 0, DefaultAngleOfView, DefaultRadius);
    return true;
}

bool QEmapManager::removeObject(const QString &emapId, const QString &objectId)
{
    QEmapScene *scene = m_scenes.value(emapId);
    if (objectId.isEmpty() || !scene)
        return false;
    // True means that the e-map exists, even when the object was not on it.
    scene->removeObject(objectId);
    return true;
}

QGraphicsScene *QEmapManager::scene(const QString &id)
{
    return m_scenes.value(id);
}

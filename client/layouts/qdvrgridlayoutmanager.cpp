/*
 * Holds the layout tree as a DOM document, with recorders as groups and layouts as their items,
 * and the grid geometry and per-layout settings found by layout id. init() loads the standard
 * layouts and creates the plug-in; onLoadSettings() then opens the settings and builds the tree,
 * which the plug-in completes and stores. Editing methods look an element up by id, change it in
 * place, have the plug-in save the affected group and emit signals. Settings objects come and go
 * with the connection, so tree building returns early without them.
 */
#include "client/layouts/qdvrgridlayoutmanager.h"

#include "client/app/kivcore.h"
#include "client/base/connectionmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/ifdvrcontrollertree.h"
#include "client/base/kivinterface.h"
#include "client/base/qxmlutils.h"
#include "client/base/settingsinterface.h"
#include "client/layouts/qdvrgridlayoutmanagerplugin.h"
#include "client/layouts/qgriddata.h"
#include "client/layouts/qgridlayoutsettings.h"

#include "core/app/ifapp.h"
#include "core/app/ifplugin.h"
#include "core/objects/ifdevicemanager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

// The root's id lacks the "layoutGroup" prefix, so isGroup() and canAddChild() answer false for
// it.
const QString QDvrGridLayoutManager::RootId = QStringLiteral("group.root");
const QString QDvrGridLayoutManager::SettingsGroup = QStringLiteral("layoutManager");
const QString QDvrGridLayoutManager::LayoutFileName = QStringLiteral("layouts.xml");
const QString QDvrGridLayoutManager::DefaultLayoutFile = QStringLiteral(":/data/default_layouts.xml");
const QString QDvrGridLayoutManager::ControllerPlugin = QStringLiteral("DvrController");

namespace {
const QString ItemTag = QStringLiteral("item");
const QString ObjectAttribute = QStringLiteral("object");
const QString TextAttribute = QStringLiteral("text");
const QString IconAttribute = QStringLiteral("icon");
const QString TimeAttribute = QStringLiteral("time");
const QString GroupAttribute = QStringLiteral("group");
const QString LayoutGroupPrefix = QStringLiteral("layoutGroup");
const QString LayoutGroupDot = QStringLiteral("layoutGroup.");
// The dot matters: "layoutGroup.x" does not start with "layout.", so this prefix matches layouts
// and leaves groups out.
const QString LayoutPrefix = QStringLiteral("layout.");

// Reads an XML file into `document`; false when it cannot be opened or parsed.
bool readDocument(const QString &path, QDomDocument &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return bool(document.setContent(&file));
}

bool isGroupId(const QString &id)
{
    return id.startsWith(LayoutGroupPrefix);
}

// Sub-groups are flattened in place. They are walked as the elements they
// are (in a tree with unique ids the same as finding them by id again).
void collectGroupLayouts(const QDomElement &element, QList<QPair<QString, int>> &layouts)
{
    // A null element has no children, so an unknown group id gives an empty list.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString object = child.attribute(ObjectAttribute);
        if (isGroupId(object)) {
            collectGroupLayouts(child, layouts);
            continue;
        }
        // Layouts without a positive display time stay out of the cycle.
        const int time = child.attribute(TimeAttribute).toInt();
        if (time > 0)
            layouts.append(qMakePair(object, time));
    }
}

// Flattens sub-groups in document order like collectGroupLayouts(), but keeps layouts without a
// display time too and pairs the id with the caption.
void collectChildItems(const QDomElement &element, QList<QPair<QString, QString>> &items)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString object = child.attribute(ObjectAttribute);
        if (isGroupId(object))
            collectChildItems(child, items);
        else
            items.append(qMakePair(object, child.attribute(TextAttribute)));
    }
}

} // namespace

QDvrGridLayoutManager::QDvrGridLayoutManager(KivInterface *application, QObject *parent)
    : QObject(parent),
      m_application(application),
      m_callbacks(application ? application->guiThread() : nullptr),
      m_layoutFile(QCoreApplication::applicationDirPath() + QLatin1Char('/') + LayoutFileName)
{
    // The connection interface is not itself a QObject type, so the object behind it is found by a
    // cast and connected by signature text. Such connections are checked at run time only:
    // renaming a slot breaks them without a compile error.
    QObject *connection =
        m_application ? dynamic_cast<QObject *>(m_application->connection()) : nullptr;
    if (connection) {
        connect(connection, SIGNAL(connectionStateChanged(ConnectionState)), this,
                SLOT(onConnectionStateChanged()));
        connect(connection, SIGNAL(loadSettings()), this, SLOT(onLoadSettings()));
        connect(connection, SIGNAL(saveSettings()), this, SLOT(onSaveSettings()));
    }
}

QDvrGridLayoutManager::~QDvrGridLayoutManager()
{
    // No core notification may reach a half-destroyed manager or plug-in.
    releaseCore();
    qDeleteAll(m_gridData);
    m_gridData.clear();
    qDeleteAll(m_layoutSettings);
    m_layoutSettings.clear();
    delete m_profileSettings;
    delete m_localSettings;
}

// Belongs before the first loadSettings() signal: the plug-in receives its settings in
// onLoadSettings(), and rebuildTree() does nothing without a plug-in.
void QDvrGridLayoutManager::init()
{
    loadLayoutFile();

    IfApp *core = m_application ? m_application->core() : nullptr;
    if (IfPluginManager *plugins = core ? core->pluginManager() : nullptr) {
        void *out = nullptr;
        // The interface arrives as an untyped pointer, so the cast must name the same interface as
        // the IID in the query.
        if (plugins->queryPlugin(ControllerPlugin, IfDvrControllerTree::IID, &out) && out)
            m_controller = static_cast<IfDvrControllerTree *>(out);
    }

    delete m_plugin;
    // The plug-in is told by 1 or 2 whether a controller was found; rebuildTree() makes the same
    // distinction when it chooses the source of the tree.
    m_plugin = new QDvrGridLayoutManagerPlugin(m_application, this, m_controller ? 1 : 2, this);
}

void QDvrGridLayoutManager::loadLayoutFile()
{
    // Registers the resource explicitly, since a linker may drop the automatic registration when
    // the resource sits in a static library.
    Q_INIT_RESOURCE(layouts);

    QDomDocument source;
    // A readable file beside the program replaces the built-in set as a whole. When neither can be
    // read, the standard document keeps its former content.
    if (!readDocument(m_layoutFile, source) && !readDocument(DefaultLayoutFile, source))
        return;

    m_standardDocument = QDomDocument();
    m_standardRoot = m_standardDocument.createElement(ItemTag);
    m_standardDocument.appendChild(m_standardRoot);

    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    const QDomElement layouts = source.documentElement();
    // A document with another root tag leaves an empty standard tree, not the former one.
    if (layouts.tagName() != QLatin1String("layouts"))
        return;
    for (QDomElement group = layouts.firstChildElement(QStringLiteral("group")); !group.isNull();
         group = group.nextSiblingElement(QStringLiteral("group"))) {
        QDomElement groupItem = m_standardDocument.createElement(ItemTag);
        groupItem.setAttribute(TextAttribute, group.attribute(TextAttribute));
        groupItem.setAttribute(IconAttribute, group.attribute(IconAttribute));
        m_standardRoot.appendChild(groupItem);

        for (QDomElement layout = group.firstChildElement(QStringLiteral("layout"));
             !layout.isNull(); layout = layout.nextSiblingElement(QStringLiteral("layout"))) {
            const QString id = layout.attribute(QStringLiteral("id"));
            auto *grid = new QGridData(layout);
            // With an id that occurs twice, the later grid replaces the earlier one, which is
            // freed here because the map owns it. For a new id, value() gives null and the delete
            // does nothing.
            delete m_gridData.value(id);
            m_gridData.insert(id, grid);
            // The preview is registered under the layout id, so an icon lookup with that id finds
            // a picture of the grid.
            if (icons)
                icons->addIcon(id, grid->preview());

            // The item is built in the standard document, as the source document lives only until
            // the end of this method.
            QDomElement layoutItem = m_standardDocument.createElement(ItemTag);
            layoutItem.setAttribute(TextAttribute, layout.attribute(TextAttribute));
            layoutItem.setAttribute(IconAttribute, layout.attribute(IconAttribute));
            layoutItem.setAttribute(ObjectAttribute, id);
            groupItem.appendChild(layoutItem);
        }
    }
}

QDomElement QDvrGridLayoutManager::find(const QString &id) const
{
    return findObjectElement(m_treeRoot, id, true);
}

QDomElement QDvrGridLayoutManager::makeRoot()
{
    // Starts a new document, so callers have to store the returned root in m_treeRoot and create
    // further items from m_treeDocument after this call.
    m_treeDocument = QDomDocument();
    QDomElement root = m_treeDocument.createElement(ItemTag);
    root.setAttribute(TextAttribute, tr("DVRs"));
    root.setAttribute(ObjectAttribute, RootId);
    root.setAttribute(IconAttribute, QStringLiteral("folder"));
    root.setAttribute(GroupAttribute, QStringLiteral("1"));
    m_treeDocument.appendChild(root);
    return root;
}

// Cuts both ways by which core events arrive: the manager's own callbacks and the device
// notifications of the plug-in.
void QDvrGridLayoutManager::releaseCore()
{
    m_callbacks.clear();
    if (m_plugin)
        m_plugin->stopDeviceNotifications();
}

void QDvrGridLayoutManager::onLoadSettings()
{
    // A reload connects again: drop the earlier connection so that one
    // notification rebuilds the tree once.
    IfNotify *source = nullptr;
    // With a controller its tree is the source, so its notifier is followed; otherwise changes of
    // the device list trigger the rebuild.
    if (m_controller)
        source = m_controller->treeChangedNotifier();
    else if (IfDeviceManager *devices = deviceManager(m_application))
        source = devices->deviceNotify();
    if (source) {
        m_callbacks.disconnect(source);
        m_callbacks.connect(source, this, &QDvrGridLayoutManager::rebuildTree);
    }

    // Settings of the former connection must not be used for the new one. Without a settings
    // manager both pointers stay null and rebuildTree() returns at once.
    delete m_profileSettings;
    m_profileSettings = nullptr;
    delete m_localSettings;
    m_localSettings = nullptr;
    if (SettingsManagerInterface *settings = m_application ? m_application->settings() : nullptr) {
        m_localSettings = settings->localSettings(SettingsGroup);
        m_profileSettings = settings->globalSettings(SettingsGroup);
    }
    // The plug-in still has the pointers of the previous load, so it gets the new ones before
    // rebuildTree() makes it work on a tree.
    if (m_plugin)
        m_plugin->setSettings(m_localSettings, m_profileSettings);
    rebuildTree();
}

void QDvrGridLayoutManager::onSaveSettings()
{
    // Notifications stop before the settings are deleted. The manager's own core callback stays
    // connected, but rebuildTree() ignores it until onLoadSettings() has opened settings again.
    if (m_plugin)
        m_plugin->stopDeviceNotifications();
    delete m_profileSettings;
    m_profileSettings = nullptr;
    delete m_localSettings;
    m_localSettings = nullptr;
}

void QDvrGridLayoutManager::onConnectionStateChanged()
{
    ConnectionManagerInterface *connection =
        m_application ? m_application->connection() : nullptr;
    // The slot takes no argument and asks the connection for its state; any state but Disconnected
    // leaves the layout settings alone.
    if (!connection || connection->connectionState() != ConnectionState::Disconnected)
        return;
    // The map is emptied before the objects are deleted, so code that runs during their
    // destruction finds no dying entry in it.
    const auto objects = std::exchange(m_layoutSettings, {});
    qDeleteAll(objects);
}

void QDvrGridLayoutManager::rebuildTree()
{
    // Core events can arrive before the settings are loaded or after they are gone; the tree then
    // stays as it was.
    if (!m_localSettings || !m_profileSettings || !m_plugin)
        return;
    if (m_controller) {
        m_treeDocument = QDomDocument();
        // XML that cannot be parsed is replaced by an empty document. The root is then null, and
        // lookups find nothing.
        if (!m_treeDocument.setContent(m_controller->recorderTree()))
            m_treeDocument = QDomDocument();
        m_treeRoot = m_treeDocument.documentElement();
    } else {
        m_treeRoot = makeRoot();
        if (IfDeviceManager *devices = deviceManager(m_application)) {
            const QStringList names = devices->deviceNames();
            for (const QString &name : names) {
                // Only devices whose name starts with "tarn" become groups; the names serve as ids
                // and the titles as captions.
                if (!name.startsWith(QLatin1String("tarn")))
                    continue;
                QDomElement recorder = m_treeDocument.createElement(ItemTag);
                recorder.setAttribute(TextAttribute, devices->deviceTitle(name));
                recorder.setAttribute(ObjectAttribute, name);
                recorder.setAttribute(IconAttribute, QStringLiteral("tarn"));
                m_treeRoot.appendChild(recorder);
            }
        }
    }
    // The plug-in gets the address of the settings map, not a copy, so both work on the same
    // objects. The map member must therefore stay in place while the plug-in exists.
    m_plugin->setTree(m_treeRoot, &m_layoutSettings);
    // An empty id stands for the whole tree: listeners have to read it anew.
    emit layoutChanged(QString(), TreeReloaded);
}

void QDvrGridLayoutManager::addDevice(const QString &deviceId, const QString &title)
{
    // Serves only while there is no tree at all. Once a root exists, be it from rebuildTree() or
    // an earlier call, the recorder is not added.
    if (!m_treeRoot.isNull() || !m_localSettings || !m_profileSettings || !m_plugin)
        return;
    m_treeRoot = makeRoot();
    QDomElement recorder = m_treeDocument.createElement(ItemTag);
    recorder.setAttribute(TextAttribute, title);
    recorder.setAttribute(ObjectAttribute, deviceId);
    recorder.setAttribute(IconAttribute, QStringLiteral("tarn"));
    m_treeRoot.appendChild(recorder);
    // Handed over like a rebuilt tree, so that the recorder gets the
    // "layoutGroup." id that saving, adding and copying expect.
    m_plugin->setTree(m_treeRoot, &m_layoutSettings);
    emit layoutChanged(QString(), TreeReloaded);
}

void QDvrGridLayoutManager::emitDeviceLayoutsChanged(const QDomElement &group)
{
    // The attribute is copied because remove() edits it in place: "layoutGroup.tarn1" becomes
    // "tarn1". Groups without "tarn" in their id cause no signal.
    QString object = group.attribute(ObjectAttribute);
    if (object.contains(QLatin1String("tarn")))
        emit layoutsForDeviceChanged(object.remove(LayoutGroupDot));
}

void QDvrGridLayoutManager::saveGroup(const QDomElement &group)
{
    // Without a plug-in the change stays in the tree in memory and is not stored.
    if (m_plugin)
        m_plugin->saveGroupElement(group);
}

GridDataInterface *QDvrGridLayoutManager::gridData(const QString &id)
{
    return gridDataObject(id);
}

QGridData *QDvrGridLayoutManager::gridDataObject(const QString &id)
{
    // The lookup does not insert, so asking for an unknown id leaves no null entry behind.
    if (QGridData *grid = m_gridData.value(id))
        return grid;
    // The All cameras layout of a group with more than 64 cameras names a
    // square grid beyond the built-in set: made on first use.
    static const QRegularExpression square(QStringLiteral("^layout\\.grid(\\d+)x(\\d+)c(\\d+)$"));
    const QRegularExpressionMatch match = square.match(id);
    if (!match.hasMatch())
        return nullptr;
    const int n = match.captured(1).toInt();
    // The three numbers must agree: "layout.grid10x10c100" needs 10, 10 and 100, while
    // "layout.grid10x9c90" gives null. The range is tested before n * n is computed, which also
    // limits how many rectangles an id can ask for.
    if (n < MinSquareGrid || n > MaxSquareGrid || match.captured(2).toInt() != n
        || match.captured(3).toInt() != n * n)
        return nullptr;
    QDomDocument document;
    QDomElement layout = document.createElement(QStringLiteral("layout"));
    layout.setAttribute(QStringLiteral("w"), n);
    layout.setAttribute(QStringLiteral("h"), n);
    // The cells are laid row by row, so the cell at column x and row y is number y * n + x. With n
    // = 10, the cell at x = 3, y = 2 is number 23, counted from 0.
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            QDomElement rect = document.createElement(QStringLiteral("rect"));
            rect.setAttribute(QStringLiteral("x"), x);
            rect.setAttribute(QStringLiteral("y"), y);
            rect.setAttribute(QStringLiteral("w"), 1);
            rect.setAttribute(QStringLiteral("h"), 1);
            layout.appendChild(rect);
        }
    }
    auto *grid = new QGridData(layout);
    // Stored like a grid from the file: later calls return the same object and the destructor
    // frees it.
    m_gridData.insert(id, grid);
    return grid;
}

void QDvrGridLayoutManager::copyLayoutTree(QDomNode &parent)
{
    if (parent.isNull() || m_treeRoot.isNull())
        return;
    // A DOM node belongs to one document, so the tree is imported as a deep copy. A document has
    // no owner document and therefore has to stand for itself.
    QDomDocument owner = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    parent.appendChild(owner.importNode(m_treeRoot, true));
}

bool QDvrGridLayoutManager::canAddChild(const QString &group)
{
    if (!group.startsWith(LayoutGroupPrefix))
        return false;
    // The prefix is not enough; the group also has to be present in the current tree.
    const QDomElement element = find(group);
    return !element.isNull() && !element.parentNode().isNull();
}

bool QDvrGridLayoutManager::canDelete(const QString &element)
{
    // Decided by the id alone, whether or not such a layout exists. The allCameras layouts are
    // kept, though canModifyData() lets their text and time change.
    return element.startsWith(LayoutPrefix) && !element.contains(QLatin1String("allCameras"));
}

bool QDvrGridLayoutManager::canModifyData(const QString &element)
{
    return element.startsWith(LayoutPrefix);
}

bool QDvrGridLayoutManager::canMove(const QString &element, const QString &afterElement)
{
    // Moving has the same limits as deleting, and the root is no target because layouts belong
    // inside a group.
    return canDelete(element) && afterElement != RootId;
}

QString QDvrGridLayoutManager::defaultLayout(const QString &, const QString &, int)
{
    return QString();
}

QString QDvrGridLayoutManager::addLayout(const QString &name, const QString &baseLayout,
                                         const QString &text, int time, const QString &group)
{
    if (baseLayout.isEmpty() || name.isEmpty() || group.isEmpty() || !m_plugin)
        return QString();
    // The plug-in creates the element and chooses the id. An empty id means that nothing was
    // added, so no signal follows.
    const QString id = m_plugin->addLayout(name, baseLayout, text, time, group);
    if (id.isEmpty())
        return id;
    emit layoutChanged(id, LayoutAdded);
    if (group.contains(QLatin1String("tarn"))) {
        QString deviceId = group;
        emit layoutsForDeviceChanged(deviceId.remove(LayoutGroupDot));
    }
    return id;
}

void QDvrGridLayoutManager::removeElement(const QString &id)
{
    // Only groups, unknown ids and the root are refused here; whether an allCameras layout may go
    // is for the caller to ask canDelete().
    if (id.startsWith(LayoutGroupPrefix))
        return;
    QDomElement element = find(id);
    // The root is no element of a group: removing it would leave no tree.
    const QDomElement parent = element.parentNode().toElement();
    if (element.isNull() || parent.isNull())
        return;
    // The parent was taken beforehand, since a removed element no longer leads to it. The copy of
    // the const element refers to the same node, so the tree itself changes.
    QDomElement(parent).removeChild(element);
    // Looks up without creating, as there is no use in a settings object made only to be disabled.
    // The object stays in the map until the disconnect.
    if (QGridLayoutSettings *settings = m_layoutSettings.value(id))
        settings->setEnabled(false);
    saveGroup(parent);
    emit layoutChanged(id, ElementRemoved);
    emitDeviceLayoutsChanged(parent);
}

void QDvrGridLayoutManager::moveElement(const QString &element, const QString &afterElement)
{
    // Moving an element after itself would only take it out of the tree.
    if (!canMove(element, afterElement) || element == afterElement)
        return;
    QDomElement moved = find(element);
    QDomElement after = find(afterElement);
    if (moved.isNull() || after.isNull())
        return;
    // Taken before the insertion, because inserting the node elsewhere also takes it out of its
    // old group.
    const QDomElement oldParent = moved.parentNode().toElement();

    QDomElement newParent;
    // A group as target means its front, behind a leading allCameras layout. With allCameras, A,
    // B, moving B gives allCameras, B, A; with only A, B it gives B, A.
    if (afterElement.startsWith(LayoutGroupPrefix)) {
        newParent = after;
        const QDomElement first = newParent.firstChildElement();
        if (first.isNull())
            newParent.appendChild(moved);
        else if (first.attribute(ObjectAttribute).contains(QLatin1String("allCameras")))
            newParent.insertAfter(moved, first);
        else if (first != moved)
            newParent.insertBefore(moved, first);
    } else {
        newParent = after.parentNode().toElement();
        // A sibling of the root would be a second document element.
        if (newParent.isNull())
            return;
        newParent.insertAfter(moved, after);
    }

    // A move within one group saves and reports that group once; a move between groups saves both,
    // the old one first.
    if (newParent != oldParent) {
        saveGroup(oldParent);
        emitDeviceLayoutsChanged(oldParent);
    }
    saveGroup(newParent);
    emitDeviceLayoutsChanged(newParent);
    emit layoutChanged(element, ElementMoved);
}

void QDvrGridLayoutManager::setText(const QString &id, const QString &text)
{
    QDomElement element = find(id);
    // An unchanged text causes neither a write nor a signal. canModifyData() also keeps groups and
    // the root from being renamed.
    if (element.isNull() || element.attribute(TextAttribute) == text || !canModifyData(id))
        return;
    element.setAttribute(TextAttribute, text);
    saveGroup(element.parentNode().toElement());
    emit layoutChanged(id, TextChanged);
}

QString QDvrGridLayoutManager::text(const QString &id)
{
    // An unknown id gives a null element, whose attributes read as empty.
    return find(id).attribute(TextAttribute);
}

void QDvrGridLayoutManager::setDisplayTime(const QString &id, int seconds)
{
    QDomElement element = find(id);
    // A missing time reads as 0, so setting 0 on a layout without one changes nothing. A value of
    // 0 or below takes the layout out of groupLayouts().
    if (element.isNull() || element.attribute(TimeAttribute).toInt() == seconds
        || !canModifyData(id))
        return;
    element.setAttribute(TimeAttribute, QString::number(seconds));
    saveGroup(element.parentNode().toElement());
    emit layoutChanged(id, DisplayTimeChanged);
}

int QDvrGridLayoutManager::displayTime(const QString &id)
{
    return find(id).attribute(TimeAttribute).toInt();
}

void QDvrGridLayoutManager::setIcon(const QString &id, const QString &icon)
{
    // Icons are kept by the icon manager under the id and not in the tree, so no group is saved.
    // An empty name brings back the default.
    if (IconManagerInterface *icons = m_application ? m_application->icons() : nullptr) {
        if (!icon.isEmpty())
            icons->setObjectIcon(id, icon);
        else
            icons->resetObjectIcon(id);
    }
    emit layoutChanged(id, IconChanged);
}

bool QDvrGridLayoutManager::contains(const QString &id)
{
    // The root id counts as present even before a tree has been built.
    return !find(id).isNull() || id == RootId;
}

bool QDvrGridLayoutManager::isGroup(const QString &id)
{
    return isGroupId(id);
}

QString QDvrGridLayoutManager::parentOf(const QString &id)
{
    const QDomElement element = find(id);
    if (element.isNull())
        return QString();
    // The root's parent is the document and no element, so the root gives an empty string just as
    // an unknown id does.
    return element.parentNode().toElement().attribute(ObjectAttribute);
}

QList<QPair<QString, int>> QDvrGridLayoutManager::groupLayouts(const QString &id)
{
    // For a layout A of 10 seconds, B of 0 and a sub-group with C of 5, the result is A with 10
    // and C with 5.
    QList<QPair<QString, int>> layouts;
    collectGroupLayouts(find(id), layouts);
    return layouts;
}

QList<QPair<QString, QString>> QDvrGridLayoutManager::childItems(const QString &id)
{
    QList<QPair<QString, QString>> items;
    collectChildItems(find(id), items);
    return items;
}

void QDvrGridLayoutManager::copyDeviceLayouts(const QString &deviceId, QDomNode &parent)
{
    // The inverse of the id handling in emitDeviceLayoutsChanged(): "tarn1" is looked up as
    // "layoutGroup.tarn1". The receiver gets a deep copy, so its edits do not reach this tree.
    const QDomElement element = find(LayoutGroupDot + deviceId);
    if (element.isNull() || parent.isNull())
        return;
    QDomDocument owner = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    parent.appendChild(owner.importNode(element, true));
}

GridLayoutSettingsInterface *QDvrGridLayoutManager::layoutSettings(const QString &id)
{
    return layoutSettingsObject(id);
}

QGridLayoutSettings *QDvrGridLayoutManager::layoutSettingsObject(const QString &id)
{
    // The reference points at the map's own slot, so the new object is stored by the assignment.
    // The result exists even for an id that is not in the tree, and it is deleted at the
    // disconnect, so callers must not keep it beyond that.
    QGridLayoutSettings *&settings = m_layoutSettings[id];
    if (!settings)
        settings = new QGridLayoutSettings(m_application, id, QString(), this);
    return settings;
}

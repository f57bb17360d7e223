#include "layoutviewfakes.h"

#include "client/base/qviewwidget.h"
#include "client/base/qxmlutils.h"

namespace layoutview {

FakeLayoutManager::FakeLayoutManager()
{
    setTree(QStringLiteral("<item object=\"group.root\" group=\"1\" text=\"Root\"/>"));
    setStandardTree(QStringLiteral("<item/>"));
}

// The manager owns every settings object in the map, including those that makeSettings supplied.
FakeLayoutManager::~FakeLayoutManager()
{
    qDeleteAll(settings);
}

void FakeLayoutManager::setTree(const QString &xml)
{
    m_document.setContent(xml);
    // The root is a handle into the parsed document and has to be fetched again whenever the
    // content is replaced.
    m_root = m_document.documentElement();
}

void FakeLayoutManager::setStandardTree(const QString &xml)
{
    m_standardDocument.setContent(xml);
    m_standardRoot = m_standardDocument.documentElement();
}

// Gives a null element for an unknown id. A found element is a handle into the shared tree, so
// setting an attribute on it changes the tree itself.
QDomElement FakeLayoutManager::find(const QString &id) const
{
    return findObjectElement(m_root, id, true);
}

void FakeLayoutManager::addToTree(const QString &group, const QString &id, const QString &text,
                                  int time)
{
    QDomElement parent = find(group);
    QDomElement item = m_document.createElement(QStringLiteral("item"));
    item.setAttribute(QStringLiteral("object"), id);
    item.setAttribute(QStringLiteral("text"), text);
    item.setAttribute(QStringLiteral("time"), time);
    // The item becomes the last child of its group. With an unknown group the parent is null, and
    // appending to it does nothing.
    parent.appendChild(item);
}

void FakeLayoutManager::copyLayoutTree(QDomNode &parent)
{
    QDomDocument target = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    // Importing makes a deep copy that belongs to the caller's document. Appending m_root itself
    // would move it out of this manager's tree.
    parent.appendChild(target.importNode(m_root, true));
}

bool FakeLayoutManager::canAddChild(const QString &group)
{
    // The top element has the document as its parent, so the parent test turns down only ids that
    // are not in the tree.
    return group.startsWith(QLatin1String("layoutGroup")) && !find(group).parentNode().isNull();
}

bool FakeLayoutManager::canDelete(const QString &element)
{
    // The dot matters: "layout.a" passes while "layoutGroup.a" does not. Layouts with "allCameras"
    // in their id cannot be deleted or moved, but their data can still be changed.
    return element.startsWith(QLatin1String("layout.")) &&
           !element.contains(QLatin1String("allCameras"));
}

bool FakeLayoutManager::canModifyData(const QString &element)
{
    return element.startsWith(QLatin1String("layout."));
}

bool FakeLayoutManager::canMove(const QString &element, const QString &afterElement)
{
    return canDelete(element) && afterElement != rootId();
}

QString FakeLayoutManager::addLayout(const QString &name, const QString &baseLayout,
                                     const QString &text, int time, const QString &group)
{
    calls.append(QStringLiteral("addLayout %1 %2 %3 %4 %5").arg(name, baseLayout, text).arg(time).arg(group));
    // A null addLayoutResult means the id is built here: name "a" on base "layout.b" gives
    // "layout.b.a". A test can set another id, or an empty but not null string to play a failure,
    // which leaves the tree as it was.
    const QString id = addLayoutResult.isNull() ? baseLayout + QLatin1Char('.') + name : addLayoutResult;
    if (!id.isEmpty())
        addToTree(group, id, text, time);
    return id;
}

void FakeLayoutManager::removeElement(const QString &id)
{
    // Only logged: the element stays in the tree, so later queries still find it.
    calls.append(QStringLiteral("removeElement %1").arg(id));
}

void FakeLayoutManager::moveElement(const QString &element, const QString &afterElement)
{
    calls.append(QStringLiteral("moveElement %1 %2").arg(element, afterElement));
}

void FakeLayoutManager::setText(const QString &id, const QString &text)
{
    calls.append(QStringLiteral("setText %1 %2").arg(id, text));
    // As the client's manager: a new text is stored and announced at once.
    QDomElement element = find(id);
    // The call is already in the log at this point, so ignored ones show up there too. An
    // unchanged text must not be announced, and groups keep their text because canModifyData()
    // refuses them.
    if (element.isNull() || element.attribute(QStringLiteral("text")) == text || !canModifyData(id))
        return;
    element.setAttribute(QStringLiteral("text"), text);
    // Sent after the attribute is set, so a receiver that asks for the text gets the new one.
    emit layoutChanged(id, 5);
}

QString FakeLayoutManager::text(const QString &id)
{
    return find(id).attribute(QStringLiteral("text"));
}

void FakeLayoutManager::setDisplayTime(const QString &id, int seconds)
{
    // The tree keeps its time, so displayTime() goes on returning the old value after this call.
    calls.append(QStringLiteral("setDisplayTime %1 %2").arg(id).arg(seconds));
}

int FakeLayoutManager::displayTime(const QString &id)
{
    // An unknown id or a missing attribute gives 0, which groupLayouts() treats as not to be
    // shown.
    return find(id).attribute(QStringLiteral("time")).toInt();
}

void FakeLayoutManager::setIcon(const QString &id, const QString &icon)
{
    calls.append(QStringLiteral("setIcon %1 %2").arg(id, icon));
}

bool FakeLayoutManager::contains(const QString &id)
{
    // The root id counts as present even if a test's tree has no element for it.
    return !find(id).isNull() || id == rootId();
}

bool FakeLayoutManager::isGroup(const QString &id)
{
    return id.startsWith(QLatin1String("layoutGroup"));
}

QString FakeLayoutManager::parentOf(const QString &id)
{
    // For the top element the parent is the document, which is no element, so the result is empty.
    return find(id).parentNode().toElement().attribute(QStringLiteral("object"));
}

// Collects layouts with their times in tree order, replacing a nested group by its own layouts. A
// group holding A with time 5 and a subgroup with B at 0 and C at 10 gives (A, 5), (C, 10). An
// unknown id gives an empty list.
QList<QPair<QString, int>> FakeLayoutManager::groupLayouts(const QString &id)
{
    QList<QPair<QString, int>> result;
    const QDomElement group = find(id);
    for (QDomElement e = group.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString object = e.attribute(QStringLiteral("object"));
        if (isGroup(object)) {
            result += groupLayouts(object);
            continue;
        }
        const int time = e.attribute(QStringLiteral("time")).toInt();
        if (time > 0)
            result.append({object, time});
    }
    return result;
}

void FakeLayoutManager::copyDeviceLayouts(const QString &deviceId, QDomNode &parent)
{
    const QDomElement group = find(QStringLiteral("layoutGroup.") + deviceId);
    if (group.isNull())
        return;
    QDomDocument target = parent.isDocument() ? parent.toDocument() : parent.ownerDocument();
    parent.appendChild(target.importNode(group, true));
}

GridLayoutSettingsInterface *FakeLayoutManager::layoutSettings(const QString &id)
{
    // A reference to the map's slot, so assigning to it below stores the object and later calls
    // return the same one. If makeSettings returns null, the slot stays null and the next call
    // tries again.
    GridLayoutSettingsInterface *&entry = settings[id];
    if (entry)
        return entry;
    if (makeSettings) {
        entry = makeSettings(id);
        return entry;
    }
    auto *fake = new FakeLayoutSettings(id, 1);
    // Pseudo layouts show the id itself in their one area.
    if (id.startsWith(QLatin1String("video.")) || id.startsWith(QLatin1String("emap.")) ||
        id == QLatin1String("empty"))
        fake->views[0] = id;
    entry = fake;
    return entry;
}

// Views and contexts get the same length, so an area number that is valid for one is valid for the
// other.
FakeLayoutSettings::FakeLayoutSettings(const QString &id, int areas) : m_id(id)
{
    for (int i = 0; i < areas; ++i) {
        views.append(QString());
        contexts.append(QContextData());
    }
}

void FakeLayoutSettings::setView(int area, const QString &name)
{
    calls.append(QStringLiteral("setView %1 %2").arg(area).arg(name));
    // An area out of range changes nothing, but the call has been logged all the same.
    if (area >= 0 && area < views.size())
        views[area] = name;
}

void FakeLayoutSettings::setContext(int area, const QContextData &context)
{
    calls.append(QStringLiteral("setContext %1").arg(area));
    if (area >= 0 && area < contexts.size())
        contexts[area] = context;
}

void FakeLayoutSettings::removeAreaGlobalSettings(int area)
{
    calls.append(QStringLiteral("removeAreaGlobalSettings %1").arg(area));
}

void FakeLayoutSettings::removeAreaLocalSettings(int area)
{
    calls.append(QStringLiteral("removeAreaLocalSettings %1").arg(area));
}

} // namespace layoutview

namespace layoutview {

// Takes over both settings objects: they are deleted if the id is refused and otherwise handed to
// the new widget, so the caller must not delete them.
QViewWidget *FakeViewManager::createView(QWidget *parent, const QString &id,
                                         LocalSettingsInterface *local,
                                         GlobalSettingsInterface *global,
                                         const QContextData &context)
{
    // Finds the group name through the concrete fake type; null or any other type gives an empty
    // string.
    auto group = [](SettingsInterface *settings) {
        if (auto *l = dynamic_cast<MemoryLocalSettings *>(settings))
            return l->group;
        if (auto *g = dynamic_cast<MemoryGlobalSettings *>(settings))
            return g->group;
        return QString();
    };
    // Logged before the id is checked, so refused requests are recorded too, and before the
    // deletes, as the group names are read from the settings. An entry looks like "layout.a|local
    // group|global group|window.n1".
    requests.append(QStringLiteral("%1|%2|%3|%4")
                        .arg(id, group(local), group(global),
                             context.value(QStringLiteral("window")).toString()));
    if (!contains(id)) {
        delete global;
        delete local;
        return nullptr;
    }
    return new QViewWidget(nullptr, id, local, global, context, parent);
}

LocalSettingsInterface *FakeSettingsManager::localSettings(const QString &group)
{
    groups.append(QStringLiteral("local ") + group);
    auto *settings = new MemoryLocalSettings(group);
    // Fills in the values a test prepared for this group, so that a view can find stored settings
    // when it is created.
    settings->data = localValues.value(group);
    return settings;
}

GlobalSettingsInterface *FakeSettingsManager::globalSettings(const QString &group)
{
    groups.append(QStringLiteral("global ") + group);
    return new MemoryGlobalSettings(group);
}

} // namespace layoutview

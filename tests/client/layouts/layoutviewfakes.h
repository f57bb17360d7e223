#pragma once

// Fakes of the layout manager and its neighbours for the layout view, action
// and tool bar tests.

#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/gridlayoutsettingsinterface.h"
#include "client/base/ifdvrcontrollertree.h"
#include "client/base/settingsinterface.h"
#include "client/base/videodisplayfactoryinterface.h"
#include "client/base/videodisplayinterface.h"
#include "client/base/viewmanagerinterface.h"
#include "core/app/qnotify.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

#include <functional>
#include <memory>

namespace layoutview {

// A layout manager over a recorder tree written by the test. Editing calls
// are recorded in `calls` ("name arg1 arg2"); queries answer from the tree.
class FakeLayoutManager : public QObject, public GridLayoutManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(GridLayoutManagerInterface)

public:
    FakeLayoutManager();
    ~FakeLayoutManager() override;

    // Replaces the recorder tree with the document element of `xml`.
    void setTree(const QString &xml);
    void setStandardTree(const QString &xml);
    QDomElement find(const QString &id) const;
    // Adds a layout element under a group (no signal).
    void addToTree(const QString &group, const QString &id, const QString &text, int time = 5);

    QStringList calls;
    QString addLayoutResult;
    // Settings objects handed out by layoutSettings; made on request.
    QHash<QString, GridLayoutSettingsInterface *> settings;
    // Called with a layout id to supply the settings object. Invoking an empty std::function
    // throws std::bad_function_call, so set it before a path that calls it.
    std::function<GridLayoutSettingsInterface *(const QString &)> makeSettings;

    const QDomElement &standardLayouts() override { return m_standardRoot; }
    GridDataInterface *gridData(const QString &) override { return nullptr; }
    // Returns a reference to the member, and QDomElement is itself a handle to shared data. An
    // attribute set through a copy of the element therefore also changes the fake's tree.
    const QDomElement &layoutTree() override { return m_root; }
    void copyLayoutTree(QDomNode &parent) override;
    bool canAddChild(const QString &group) override;
    bool canDelete(const QString &element) override;
    bool canModifyData(const QString &element) override;
    bool canMove(const QString &element, const QString &afterElement) override;
    QString defaultLayout(const QString &, const QString &, int) override { return {}; }
    QString addLayout(const QString &name, const QString &baseLayout, const QString &text, int time,
                      const QString &group) override;
    void removeElement(const QString &id) override;
    void moveElement(const QString &element, const QString &afterElement) override;
    void setText(const QString &id, const QString &text) override;
    QString text(const QString &id) override;
    void setDisplayTime(const QString &id, int seconds) override;
    int displayTime(const QString &id) override;
    void setIcon(const QString &id, const QString &icon) override;
    bool contains(const QString &id) override;
    bool isGroup(const QString &id) override;
    QString parentOf(const QString &id) override;
    // Fixed rather than read from the tree, so XML given to setTree has to use group.root as its
    // root id for the two to agree.
    QString rootId() override { return QStringLiteral("group.root"); }
    QList<QPair<QString, int>> groupLayouts(const QString &id) override;
    // Not answered from the tree: the list is empty for every id, just as gridData is null and
    // defaultLayout is empty whatever the document holds.
    QList<QPair<QString, QString>> childItems(const QString &) override { return {}; }
    void copyDeviceLayouts(const QString &deviceId, QDomNode &parent) override;
    GridLayoutSettingsInterface *layoutSettings(const QString &id) override;

signals:
    void layoutChanged(const QString &id, int reason);
    void layoutsForDeviceChanged(const QString &deviceId);

private:
    // Kept as a member next to m_root because DOM nodes belong to a document and are not meant to
    // exist outside it.
    QDomDocument m_document;
    QDomElement m_root;
    QDomDocument m_standardDocument;
    QDomElement m_standardRoot;
};

// A layout settings object with a fixed number of areas and no mutex or
// persistence; records setView and setContext.
class FakeLayoutSettings : public QObject, public GridLayoutSettingsInterfaceEx
{
    Q_OBJECT
    Q_INTERFACES(GridLayoutSettingsInterface GridLayoutSettingsInterfaceEx)

public:
    FakeLayoutSettings(const QString &id, int areas);

    // The length of this list is the area count, since areaCount and isAreaEmpty both read its
    // size. With four entries the areas are 0 to 3, and appending a fifth makes area 4 exist.
    QStringList views;
    // Read with value(), so a list shorter than views is fine: an area without an entry gets a
    // default-constructed context.
    QList<QContextData> contexts;
    QStringList calls;

    bool enabled() override { return true; }
    int scope() override { return 2; }
    QString id() override { return m_id; }
    int areaCount() override { return views.size(); }
    // Leaves both output arguments as the caller set them, so a caller must initialise them
    // itself.
    void gridData(QSize &, QList<QRect> &) override {}
    void gridData(GridDataInterface *) override {}
    void setView(int area, const QString &name) override;
    // QList::value gives an empty string for an index outside the list, so area -1 or one past the
    // end does not assert.
    QString view(int area) override { return views.value(area); }
    void setZoom(int, const QRect &) override {}
    // The same rect for each area whatever setZoom received, in line with isZoom answering false.
    QRect zoom(int) override { return QRect(0, 0, 10000, 10000); }
    bool isZoom(int) override { return false; }
    void setParam(const QString &, const QVariant &) override {}
    QVariant param(const QString &) override { return {}; }
    void setValue(int, const QString &, const QVariant &) override {}
    QVariant value(int, const QString &) override { return {}; }
    bool setStream(int, int) override { return false; }
    int stream(int) override { return 0; }
    void setContext(int area, const QContextData &context) override;
    QContextData context(int area) override { return contexts.value(area); }
    // Only the range counts here. An area inside views is reported as not empty even when its view
    // name is an empty string; with four entries, area 3 gives false and area 4 gives true.
    bool isAreaEmpty(int area) override { return area < 0 || area >= views.size(); }
    bool swap(int, int) override { return false; }
    // Null for every area, so code that reads per-area settings through this fake has to cope with
    // having none.
    GlobalSettingsInterface *areaGlobalSettings(int) override { return nullptr; }
    LocalSettingsInterface *areaLocalSettings(int) override { return nullptr; }
    void removeAreaGlobalSettings(int area) override;
    void removeAreaLocalSettings(int area) override;
    // Reports success without storing the rect, and checkRect accepts whatever it is given, so
    // neither can be used to test a refused geometry.
    bool setRect(int, const QRect &) override { return true; }
    bool checkRect(int, const QRect &) override { return true; }

private:
    QString m_id;
};

// The recorder controller plug-in with a recorder tree and records set by
// the test.
class FakeDvrController : public QUnknownInterface<IfDvrControllerTree>
{
public:
    // Returned afresh on each recorderTree call, so a test can replace the text between two loads
    // to simulate a changed tree.
    QString tree;
    QHash<QString, QDvrConfigData> records;
    bool singleAccount = false;
    bool directMode = false;
    // treeChangedNotifier hands out the address of this member. The controller keeps ownership and
    // must outlive whoever still uses the notifier.
    QNotify notifier;

    void start(const QString &) override {}
    void start(const QString &, const QString &, const QString &, const QString &, int) override {}
    void stop() override {}
    QString recorderTree() override { return tree; }
    // An id without an entry yields a default-constructed record, not an error.
    QDvrConfigData recorderRecord(const QString &id) override { return records.value(id); }
    IfNotify *treeChangedNotifier() override { return &notifier; }
    bool singleAccountMode(QWidget *) override { return singleAccount; }
    // Every command is refused, so callers take their failure path.
    bool postCommand(IfCmd *) override { return false; }
    IfNotify *changeNotifier() override { return nullptr; }
    bool isDirectMode() override { return directMode; }
};

// A view registry that makes a plain view for the ids whose lookup key is in
// `known` and records every request as "id|local group|global group|window".
class FakeViewManager : public ViewManagerInterface
{
public:
    // Holds lookup keys, not full ids, because contains reduces the name with key() first. The
    // entry "video" matches "video..live..0..tarn.001..3", while an entry containing a dot could
    // never match.
    QStringList known;
    // Indexed by the same shortened key as known. An id missing here has no flags, even if it is
    // listed in known.
    QHash<QString, uint> flags;
    QStringList requests;

    bool appendCategories(QDomNode) override { return false; }
    bool addCategory(const QString &, const QString &, const QString &) override { return false; }
    bool removeCategory(const QString &) override { return false; }
    bool appendItems(QDomNode, const QString &, uint) override { return true; }
    bool appendAllItems(QDomNode) override { return true; }
    bool registerFactory(const QString &, const QString &, const QString &, const QString &,
                         ViewFactoryInterface *) override
    {
        return false;
    }
    bool unregisterFactory(const QString &) override { return false; }
    bool contains(const QString &name) const override { return known.contains(key(name)); }
    bool hasFlags(const QString &name, uint wanted) const override
    {
        // All wanted bits must be present. With flags 5, wanted 4 gives true, but wanted 6 gives
        // false because 5 & 6 is 4. A wanted value of 0 is true even for an unknown id.
        return (flags.value(key(name)) & wanted) == wanted;
    }
    QViewWidget *createView(QWidget *parent, const QString &id, LocalSettingsInterface *local,
                            GlobalSettingsInterface *global, const QContextData &context) override;
    QString text(const QString &) const override { return {}; }
    QString icon(const QString &) const override { return {}; }

    // Takes the text before the first dot, so "map.2.x" becomes "map"; a name without a dot is
    // returned whole.
    static QString key(const QString &name) { return name.section(QLatin1Char('.'), 0, 0); }
};

// Settings objects that keep their values in memory.
template <class Face>
class MemorySettingsBase : public QObject, public Face
{
public:
    // In the initialiser the outer name is the member and the inner one the parameter. The class
    // carries no Q_OBJECT because moc does not support class templates.
    explicit MemorySettingsBase(const QString &group) : group(group) {}

    QString group;
    QHash<QString, QVariant> data;

    // Both bases have a setParent. Forwarding the interface's one to QObject gives the object a
    // real parent, which then deletes it along with its other children.
    void setParent(QObject *parent) override { QObject::setParent(parent); }
    // Does nothing, so values stored earlier are still there after a group has been removed.
    void removeGroup(const QString &) override {}
    void setValue(const QString &key, const QVariant &value) override { data.insert(key, value); }
    QVariant value(const QString &key, const QVariant &defaultValue) const override
    {
        return data.value(key, defaultValue);
    }
    // Replaces the whole hash instead of merging. After a=1 and b=2, setValues with only a=3
    // leaves b unset, and value("b") falls back to its default.
    void setValues(const QHash<QString, QVariant> &values) override { data = values; }
    QHash<QString, QVariant> values() const override { return data; }
};

class MemoryLocalSettings : public MemorySettingsBase<LocalSettingsInterface>
{
public:
    using MemorySettingsBase::MemorySettingsBase;
    // Each call makes a new, empty, parentless object that the caller has to own. Asking twice for
    // the same name gives two objects that share no values; the child "area" of group "layout"
    // gets the group "layout.area".
    LocalSettingsInterface *childSettings(const QString &name) override
    {
        return new MemoryLocalSettings(group + QLatin1Char('.') + name);
    }
};

class MemoryGlobalSettings : public MemorySettingsBase<GlobalSettingsInterface>
{
public:
    using MemorySettingsBase::MemorySettingsBase;
    void setObserver(PersistentObjectInterface *) override {}
    // As with the local settings, the child is new on each call, has no parent and does not see
    // the values of this object.
    GlobalSettingsInterface *childSettings(const QString &name) override
    {
        return new MemoryGlobalSettings(group + QLatin1Char('.') + name);
    }
    void save() override {}
    void load() override {}
    bool setModified() override { return false; }
    void validate() override {}
    bool hasWriteLock() const override { return false; }
    bool isDeleted() const override { return false; }
    // Never grants the lock, and the lock queries above and below also answer false, so code that
    // insists on a write lock takes its refused path.
    bool lockForWrite() override { return false; }
    bool unlock() override { return false; }
    bool canLockForWrite() const override { return false; }
    bool isWriteLocked() const override { return false; }
    // The order comes from a QHash and is unspecified, so sort the list before comparing it with
    // an expected one.
    QStringList allKeys() const override { return data.keys(); }
};

class FakeSettingsManager : public SettingsManagerInterface
{
public:
    QStringList groups;
    // Values every new local settings object starts with.
    QHash<QString, QHash<QString, QVariant>> localValues;

    LocalSettingsInterface *localSettings(const QString &group) override;
    GlobalSettingsInterface *globalSettings(const QString &group) override;
};

// A display that draws nothing: its tiles are the rects the test gives, and
// it counts its life in the factory's counters.
class FakeDisplay : public VideoDisplayInterfaceEx
{
public:
    // alive must point to a counter that outlives the display, because the destructor writes to it
    // again. The settings pointer is only stored; ownership stays with the caller.
    FakeDisplay(GridLayoutSettingsInterface *settings, QList<QRect> rects, int *alive)
        : settings(settings), rects(std::move(rects)), m_alive(alive)
    {
        ++*m_alive;
    }
    ~FakeDisplay() override { --*m_alive; }

    GridLayoutSettingsInterface *settings;
    QList<QRect> rects;
    QNotify tiles;
    QNotify geometry;
    // Set by start and not reset by this class, so it tells whether start was ever called.
    bool started = false;
    QSize widgetSize;

    // The assignment is also the return value, so the display records the start and reports
    // success in one step.
    bool start() override { return started = true; }
    // Only remembers the size for size(); the tile rects stay as the test gave them and no
    // notifier fires.
    void resize(const QSize &size) override { widgetSize = size; }
    bool event(QEvent *) override { return false; }
    QList<QRect> tileRects() override { return rects; }
    QList<QAction *> actions(const QPoint &, int) override { return {}; }
    IfNotify *tilesNotify() override { return &tiles; }
    IfNotify *geometryNotify() override { return &geometry; }
    bool isGuiThread() override { return true; }
    bool isRenderThread() override { return false; }
    int layerCount() override { return 0; }
    VideoLayerInterface *layer(int) override { return nullptr; }
    VideoRendererGlInterface *renderer() override { return nullptr; }
    GridLayoutSettingsInterface *gridLayoutSettings() override { return settings; }
    // The address stays valid for the life of the display, but the counter remains 0 because
    // nothing advances it.
    const qint64 *frameCounter() override { return &m_counter; }
    // There is no mutex to take, so a caller must check for null before locking.
    QRecursiveMutex *mutex() override { return nullptr; }
    QSize size() override { return widgetSize; }
    int tileCount() override { return int(rects.size()); }
    // Empty even when tileCount is above zero, as is visibleTiles; tests that need tiles use the
    // rects.
    QList<int> videoTiles() override { return {}; }
    QList<int> visibleTiles() override { return {}; }
    // A tile outside the list gives a null rect. videoRect answers the same, so picture and tile
    // coincide.
    QRect tileRect(int tile) override { return rects.value(tile); }
    QRect videoRect(int tile) override { return rects.value(tile); }
    QString tileView(int) override { return {}; }
    bool hasChannel(int) override { return false; }
    bool channel(int, IfVideoChannel **) override { return false; }
    bool tileIsArchive(int) override { return false; }
    bool tileStreamFlag(int) override { return false; }
    int tileStreamCount(int) override { return -1; }
    QSize gridSize() override { return {}; }
    QRect areaRect(int) override { return {}; }
    QRect cellToPixelRect(const QRect &) override { return {}; }
    qreal tileFade(int) override { return 1.0; }
    int tileAt(const QPoint &) override { return -1; }
    bool isAdminMode() override { return false; }
    int inputContext() override { return 0; }

private:
    int *m_alive;
    qint64 m_counter = 0;
};

// Makes FakeDisplays with `rects` as tiles; counts them.
class FakeDisplayFactory : public QObject, public VideoDisplayFactoryInterface
{
    Q_OBJECT
    Q_INTERFACES(VideoDisplayFactoryInterface)

public:
    // Copied into each display when it is made, so a later change affects only displays created
    // afterwards.
    QList<QRect> rects;
    int created = 0;
    // Goes down again when a display is destroyed, unlike created. After making two displays and
    // deleting one, created is 2 and alive is 1. The displays keep a pointer to this field, so the
    // factory must outlive them.
    int alive = 0;
    // A plain pointer that is not cleared when the display dies; check alive before using it late
    // in a test.
    FakeDisplay *last = nullptr;

    void setKeepAspectRatio(bool) override {}
    bool keepAspectRatio() override { return false; }
    void registerRendererFactory(VideoRendererFactoryInterface *) override {}
    void registerLayerFactory(int, VideoLayerFactoryInterface *) override {}
    VideoDisplayInterfaceEx *createDisplay(KivInterface *, GridLayoutSettingsInterface *settings,
                                           QWidget *, const QContextData &) override
    {
        ++created;
        return last = new FakeDisplay(settings, rects, &alive);
    }

signals:
    void aspectRatioChanged(bool keepAspectRatio);
};

} // namespace layoutview

/*
 * Keeps the state of one grid layout in memory: its grid, named parameters, and a view, stream,
 * context, zoom and set of values per area. A typical setter locks the mutex, leaves early when
 * nothing would change, stores the value, requests a save, and emits its signal only after
 * unlocking, so a directly connected slot can read the layout again. Requesting a save just marks
 * the settings object as modified; writing happens in saveSettings, while loadSettings replaces
 * the state with the stored one. Pseudo layouts, recognised by their id, have a fixed view and
 * store nothing but their parameters.
 */
#include "client/layouts/qgridlayoutsettings.h"

#include "client/base/cmdlineinterface.h"
#include "client/base/gridlayoutmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QThread>

#include <algorithm>

namespace {
const QString ParamsKey = QStringLiteral("params");
const QString ValuesKey = QStringLiteral("values_%1");
const QString ViewKey = QStringLiteral("view_%1");
const QString StreamKey = QStringLiteral("stream_%1");
const QString ContextKey = QStringLiteral("context_%1");
const QString AreaGroup = QStringLiteral("a%1");
const QString DefaultStreamOption = QStringLiteral("layouts.defaultStream");
constexpr int MaxStream = 2;
} // namespace

// The order of steps matters: the settings objects, the pseudo flag and the grid must be in place
// before the areas are sized, and all of them before loadSettings runs, which reads from the
// settings, branches on the flag and may replace the grid.
QGridLayoutSettings::QGridLayoutSettings(KivInterface *application, const QString &id,
                                         const QString &baseLayout, QObject *manager)
    : m_application(application), m_id(id), m_groupName(groupName(id))
{
    Q_UNUSED(manager);
    if (SettingsManagerInterface *settings = m_application ? m_application->settings() : nullptr) {
        m_localSettings = settings->localSettings(m_groupName);
        m_globalSettings = settings->globalSettings(m_groupName);
        if (m_globalSettings)
            m_globalSettings->setObserver(this);
    }

    m_pseudo = isPseudoId(id);
    if (!m_pseudo && !baseLayout.isEmpty() && m_application) {
        if (GridLayoutManagerInterface *layouts = m_application->layouts())
            m_grid.copyFrom(layouts->gridData(baseLayout));
    }

    {
        // The inner block releases the mutex before loadSettings, which locks it itself.
        QMutexLocker locker(&m_mutex);
        m_areas.resize(gridAreaCount());
        int defaultStream = 0;
        if (CmdLineInterface *options = m_application ? m_application->cmdLine() : nullptr)
            defaultStream = options->value(DefaultStreamOption, 0).toInt();
        // Keeps a configured number within the known streams: 5 becomes 2 and -1 becomes 0. Text
        // that is not a number has already become 0 through toInt.
        defaultStream = std::clamp(defaultStream, 0, MaxStream);
        for (Area &area : m_areas)
            area.stream = defaultStream;
        // A pseudo layout shows its own id as the view of area 0, on stream 0 whatever the
        // configured default is. setView refuses pseudo layouts, so this view stays.
        if (m_pseudo && !m_areas.isEmpty()) {
            m_areas[0].stream = 0;
            m_areas[0].view = id;
        }
    }

    loadSettings(nullptr);

    // A layout made from a base layout is new: have its settings written soon.
    if (!baseLayout.isEmpty())
        requestSave();

    // The dots on both sides are part of the match: "x.local.7" is local, but "local.7" gets the
    // default scope. An id holding both parts counts as local, as that test comes first.
    if (id.contains(QLatin1String(".local.")))
        m_scope = LocalScope;
    else if (id.contains(QLatin1String(".global.")))
        m_scope = GlobalScope;
    else
        m_scope = DefaultScope;
}

QGridLayoutSettings::~QGridLayoutSettings()
{
    // Both settings objects came from the settings manager in the constructor, but this object
    // owns them.
    delete m_globalSettings;
    delete m_localSettings;
}

bool QGridLayoutSettings::isPseudoId(const QString &id)
{
    return id.startsWith(QLatin1String("video.")) || id.startsWith(QLatin1String("emap."))
           || id.isEmpty() || id == QLatin1String("empty");
}

// Turns the id into the name of its settings group, for example "x.local.7" into "x_local_7". The
// replacement works on a copy, so the id itself keeps its dots.
QString QGridLayoutSettings::groupName(const QString &id)
{
    QString name = id;
    return name.replace(QLatin1Char('.'), QLatin1Char('_'));
}

bool QGridLayoutSettings::hasProfile() const
{
    // Settings objects are made deleted while no profile is connected.
    return m_globalSettings && !m_globalSettings->isDeleted();
}

// Takes no lock, so callers hold the mutex. A grid 4 wide and 3 high gives 12 areas, numbered 0 to
// 11.
int QGridLayoutSettings::gridAreaCount() const
{
    return m_grid.gridSize().width() * m_grid.gridSize().height();
}

void QGridLayoutSettings::requestSave()
{
    if (!m_globalSettings)
        return;
    // The settings object's delay timer belongs to its own thread.
    QObject *settingsObject = dynamic_cast<QObject *>(m_globalSettings);
    if (settingsObject && settingsObject->thread() != QThread::currentThread()) {
        // The queued call runs in this object's thread, so it relies on the settings object living
        // there too. With this object as context, Qt drops the call if the object is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_globalSettings)
                    m_globalSettings->setModified();
            },
            Qt::QueuedConnection);
        return;
    }
    m_globalSettings->setModified();
}

void QGridLayoutSettings::setEnabled(bool enabled)
{
    QMutexLocker locker(&m_mutex);
    m_enabled = enabled;
}

bool QGridLayoutSettings::enabled()
{
    QMutexLocker locker(&m_mutex);
    return m_enabled;
}

int QGridLayoutSettings::scope()
{
    QMutexLocker locker(&m_mutex);
    return m_scope;
}

QString QGridLayoutSettings::id()
{
    // Needs no lock, because the id is set in the constructor and not changed afterwards.
    return m_id;
}

int QGridLayoutSettings::areaCount()
{
    QMutexLocker locker(&m_mutex);
    return gridAreaCount();
}

void QGridLayoutSettings::gridData(QSize &size, QList<QRect> &rects)
{
    // Size and rectangles are read under one lock, so they belong to the same state of the grid.
    QMutexLocker locker(&m_mutex);
    size = m_grid.gridSize();
    rects = m_grid.rects();
}

void QGridLayoutSettings::gridData(GridDataInterface *grid)
{
    if (!grid)
        return;
    QMutexLocker locker(&m_mutex);
    grid->copyFrom(&m_grid);
}

void QGridLayoutSettings::setView(int area, const QString &name)
{
    QMutexLocker locker(&m_mutex);
    if (m_pseudo || !inRange(area) || m_areas.at(area).view == name)
        return;
    m_areas[area].view = name;
    // The context belonged to the previous view. A caller that wants both must therefore set the
    // view first and the context second.
    m_areas[area].context.clear();
    requestSave();
    locker.unlock();
    emit viewChanged(area, name);
}

QString QGridLayoutSettings::view(int area)
{
    QMutexLocker locker(&m_mutex);
    return inRange(area) ? m_areas.at(area).view : QString();
}

// Fits a zoom into coordinates 0 to 9999 on both axes. Swapped corners are put right first, and an
// empty rectangle means full zoom.
QRect QGridLayoutSettings::clampZoom(const QRect &zoom)
{
    QRect rect = zoom.normalized();
    if (rect.isEmpty())
        rect = fullZoom();
    // Size is limited before position: once the width is at most 10000, moving the right edge back
    // to 9999 cannot push the left edge below 0.
    if (rect.width() > 10000)
        rect.setWidth(10000);
    if (rect.height() > 10000)
        rect.setHeight(10000);
    if (rect.left() < 0)
        rect.moveLeft(0);
    if (rect.top() < 0)
        rect.moveTop(0);
    // Moving keeps the size: left 9000 with width 5000 ends at 13999, so the rectangle shifts to
    // 5000 to 9999.
    if (rect.right() > 9999)
        rect.moveRight(9999);
    if (rect.bottom() > 9999)
        rect.moveBottom(9999);
    return rect;
}

void QGridLayoutSettings::setZoom(int area, const QRect &zoom)
{
    const QRect clamped = clampZoom(zoom);
    QMutexLocker locker(&m_mutex);
    if (!inRange(area) || m_areas.at(area).zoom == clamped)
        return;
    // The zoom is not stored: no save request.
    m_areas[area].zoom = clamped;
    locker.unlock();
    emit zoomChanged(area, clamped);
}

QRect QGridLayoutSettings::zoom(int area)
{
    QMutexLocker locker(&m_mutex);
    if (!inRange(area) || m_areas.at(area).zoom.isEmpty())
        return fullZoom();
    return m_areas.at(area).zoom;
}

bool QGridLayoutSettings::isZoom(int area)
{
    // zoom() locks the mutex itself, so none is held here. An area out of range reads as full zoom
    // and thus as not zoomed.
    return zoom(area) != fullZoom();
}

void QGridLayoutSettings::setParam(const QString &name, const QVariant &value)
{
    QMutexLocker locker(&m_mutex);
    // A missing name reads as an invalid QVariant, so setting an invalid value for an unknown name
    // changes nothing. For a known name it is stored as the new value; the entry is not removed.
    if (m_params.value(name) == value)
        return;
    m_params.insert(name, value);
    requestSave();
    locker.unlock();
    emit paramChanged(name);
}

QVariant QGridLayoutSettings::param(const QString &name)
{
    QMutexLocker locker(&m_mutex);
    return m_params.value(name);
}

void QGridLayoutSettings::setValue(int area, const QString &name, const QVariant &value)
{
    QMutexLocker locker(&m_mutex);
    if (m_pseudo || !inRange(area) || m_areas.at(area).values.value(name) == value)
        return;
    m_areas[area].values.insert(name, value);
    requestSave();
    locker.unlock();
    emit valueChanged(area, name, value);
}

QVariant QGridLayoutSettings::value(int area, const QString &name)
{
    QMutexLocker locker(&m_mutex);
    return inRange(area) ? m_areas.at(area).values.value(name) : QVariant();
}

bool QGridLayoutSettings::setStream(int area, int stream)
{
    QMutexLocker locker(&m_mutex);
    if (!inRange(area) || m_areas.at(area).stream == stream)
        return false;
    m_areas[area].stream = stream;
    requestSave();
    locker.unlock();
    emit streamChanged(area, stream);
    return false;
}

int QGridLayoutSettings::stream(int area)
{
    QMutexLocker locker(&m_mutex);
    return inRange(area) ? m_areas.at(area).stream : 0;
}

void QGridLayoutSettings::setContext(int area, const QContextData &context)
{
    QMutexLocker locker(&m_mutex);
    if (m_pseudo || !inRange(area) || m_areas.at(area).context == context)
        return;
    m_areas[area].context = context;
    requestSave();
    locker.unlock();
    emit contextChanged(area);
}

QContextData QGridLayoutSettings::context(int area)
{
    QMutexLocker locker(&m_mutex);
    return inRange(area) ? m_areas.at(area).context : QContextData();
}

bool QGridLayoutSettings::isAreaEmpty(int area)
{
    QMutexLocker locker(&m_mutex);
    // The list of rectangles is checked separately, since its length comes from the grid and not
    // from the area list.
    if (!inRange(area) || area >= m_grid.rects().size())
        return true;
    return m_grid.rects().at(area).isEmpty();
}

bool QGridLayoutSettings::swap(int area1, int area2)
{
    QMutexLocker locker(&m_mutex);
    if (!inRange(area1) || !inRange(area2))
        return false;
    // The whole area record changes place, so stream, values, context and zoom travel with the
    // view. The two names are copied while locked, because the areas may change once the mutex is
    // free.
    std::swap(m_areas[area1], m_areas[area2]);
    const QString view1 = m_areas.at(area1).view;
    const QString view2 = m_areas.at(area2).view;
    requestSave();
    locker.unlock();
    emit viewChanged(area1, view1);
    emit viewChanged(area2, view2);
    return true;
}

GlobalSettingsInterface *QGridLayoutSettings::areaGlobalSettings(int area)
{
    // Each area has a child group of its own, such as "a3" for area 3, inside the layout's group.
    return m_globalSettings ? m_globalSettings->childSettings(AreaGroup.arg(area)) : nullptr;
}

LocalSettingsInterface *QGridLayoutSettings::areaLocalSettings(int area)
{
    return m_localSettings ? m_localSettings->childSettings(AreaGroup.arg(area)) : nullptr;
}

void QGridLayoutSettings::removeAreaGlobalSettings(int area)
{
    if (m_globalSettings)
        m_globalSettings->removeGroup(AreaGroup.arg(area));
}

void QGridLayoutSettings::removeAreaLocalSettings(int area)
{
    if (m_localSettings)
        m_localSettings->removeGroup(AreaGroup.arg(area));
}

bool QGridLayoutSettings::setRect(int item, const QRect &rect)
{
    QMutexLocker locker(&m_mutex);
    // A pseudo layout reports success but keeps its grid, and no signal follows.
    if (m_pseudo)
        return true;
    // This check must come before the lookup below, which indexes the rectangles with the same
    // item.
    if (!m_grid.checkRect(item, rect))
        return false;
    if (m_grid.rects().at(item) == rect)
        return true;
    m_grid.setRect(item, rect);
    requestSave();
    locker.unlock();
    emit gridChanged();
    return true;
}

bool QGridLayoutSettings::checkRect(int item, const QRect &rect)
{
    QMutexLocker locker(&m_mutex);
    return m_grid.checkRect(item, rect);
}

// Reads from the layout's own global settings whatever argument is passed; the constructor passes
// null. Without a profile it returns at once, so the state in memory stays as it is.
void QGridLayoutSettings::loadSettings(SettingsInterface *settings)
{
    Q_UNUSED(settings);
    QMutexLocker locker(&m_mutex);
    if (!hasProfile())
        return;
    // Area 0 keeps the view given by the constructor, so only the parameters are read, and
    // gridChanged is not emitted.
    if (m_pseudo) {
        m_params = m_globalSettings->value(ParamsKey).toHash();
        m_globalSettings->validate();
        return;
    }
    m_grid.loadSettings(m_globalSettings);
    // The stored grid may have another size, so the areas are resized before the loop fills them.
    // Going from 4 to 9 areas, the loop then reads "view_0" to "view_8".
    m_areas.resize(gridAreaCount());
    m_params = m_globalSettings->value(ParamsKey).toHash();
    for (int i = 0; i < m_areas.size(); ++i) {
        Area &area = m_areas[i];
        area.values = m_globalSettings->value(ValuesKey.arg(i)).toHash();
        area.view = m_globalSettings->value(ViewKey.arg(i)).toString();
        area.stream = m_globalSettings->value(StreamKey.arg(i)).toInt();
        area.context = m_globalSettings->value(ContextKey.arg(i)).toHash();
    }
    m_globalSettings->validate();
    locker.unlock();
    emit gridChanged();
}

void QGridLayoutSettings::saveSettings(SettingsInterface *settings)
{
    Q_UNUSED(settings);
    QMutexLocker locker(&m_mutex);
    if (!m_globalSettings)
        return;
    // The write lock is asked for last, so a disabled layout or one without a profile does not
    // request it. Changes made while disabled stay in memory and go out with a later save, since
    // saving writes the full state.
    if (m_enabled && hasProfile() && m_globalSettings->lockForWrite()) {
        m_globalSettings->setValue(ParamsKey, m_params);
        if (!m_pseudo) {
            for (int i = 0; i < m_areas.size(); ++i) {
                const Area &area = m_areas.at(i);
                m_globalSettings->setValue(ValuesKey.arg(i), area.values);
                m_globalSettings->setValue(ViewKey.arg(i), area.view);
                m_globalSettings->setValue(StreamKey.arg(i), area.stream);
                m_globalSettings->setValue(ContextKey.arg(i), area.context);
            }
            m_grid.saveSettings(m_globalSettings);
        }
    }
    // Also when nothing was written: a pending change must not keep the
    // group's write lock for good.
    m_globalSettings->unlock();
}

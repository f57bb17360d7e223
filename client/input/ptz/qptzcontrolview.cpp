/*
 * Builds the floating PTZ panel on top of the tool area and keeps its layout and geometry. The
 * constructor loads buttons and size, then moves the window to its local position and fixes or
 * frees its size by administrator state; the destructor stores position and settings again.
 * Buttons come from the stored list or, when that is empty, from two parallel lists of default
 * names and cells.
 */
#include "client/input/ptz/qptzcontrolview.h"

#include "client/base/adminmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"

#include <QtGui/QResizeEvent>

namespace {

const QString WidthKey = QStringLiteral("width");
const QString HeightKey = QStringLiteral("height");
const QString XKey = QStringLiteral("x");
const QString YKey = QStringLiteral("y");

constexpr int IconOnly = 0;
// The toolkit's unlimited widget size.
constexpr int MaxSize = 16777215;

} // namespace

QPtzControlView::QPtzControlView(KivInterface *application, const QString &id,
                                 LocalSettingsInterface *localSettings,
                                 GlobalSettingsInterface *globalSettings,
                                 const QContextData &contextData, QWidget *parent)
    : QToolAreaView(application, id, localSettings, globalSettings, contextData, parent, NoLoad())
{
    // Qt::Tool together with the stay-on-top hint makes this a separate window even when it has a
    // parent.
    setWindowFlags(windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("PTZ"));
    // Loading waits until the base constructor is done, because a virtual call made during that
    // constructor would not reach this class's loadSettings().
    QViewWidget::loadSettings();

    if (LocalSettingsInterface *local = this->localSettings())
        move(local->value(XKey, 0).toInt(), local->value(YKey, 0).toInt());

    AdminManagerInterface *admin = application ? application->admin() : nullptr;
    if (auto *adminObject = dynamic_cast<QObject *>(admin))
        connect(adminObject, SIGNAL(loginChanged(bool)), this, SLOT(setResizable(bool)));
    // Must follow the loading above, since locking fixes the window at the size it has at that
    // moment.
    setResizable(isAdministrator());
}

QPtzControlView::~QPtzControlView()
{
    if (LocalSettingsInterface *local = localSettings()) {
        local->setValue(XKey, pos().x());
        local->setValue(YKey, pos().y());
    }
    // Done here because virtual calls still reach this class's saveSettings(); once the base
    // destructors run, they no longer do.
    QViewWidget::saveSettings();
}

// The order matters: entry i is placed in cell i of defaultRects(), so a change to one list needs
// the same change in the other.
const QStringList &QPtzControlView::defaultTypes()
{
    static const QStringList types = {
        QStringLiteral("PtzMove.up_left"),    QStringLiteral("PtzMove.up"),
        QStringLiteral("PtzMove.up_right"),   QStringLiteral("PtzMove.left"),
        QStringLiteral("PtzMove.right"),      QStringLiteral("PtzMove.down_left"),
        QStringLiteral("PtzMove.down"),       QStringLiteral("PtzMove.down_right"),
        QStringLiteral("PtzZoom.zoom_in"),    QStringLiteral("PtzZoom.zoom_out"),
        QStringLiteral("PtzPreset.recall.0"), QStringLiteral("PtzPreset.recall.1"),
        QStringLiteral("PtzPreset.recall.2"), QStringLiteral("PtzPreset.recall.3"),
        QStringLiteral("PtzPreset.recall.4"), QStringLiteral("PtzPreset.recall.5"),
        QStringLiteral("PtzPreset.recall.6"), QStringLiteral("PtzPreset.recall.7"),
        QStringLiteral("PtzPreset.recall.8"), QStringLiteral("PtzPreset.recall.9"),
    };
    return types;
}

const QList<QRect> &QPtzControlView::defaultRects()
{
    // Column and row of each default button, one cell each.
    static const QList<QRect> rects = [] {
        // The eight move buttons surround the empty cell (1, 1). Index 8, zoom in, lands at (0,
        // 3), and index 19, the last preset, sits alone at (1, 7).
        const QPoint cells[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2},
                                {2, 2}, {0, 3}, {2, 3}, {0, 4}, {1, 4}, {2, 4}, {0, 5},
                                {1, 5}, {2, 5}, {0, 6}, {1, 6}, {2, 6}, {1, 7}};
        QList<QRect> result;
        for (const QPoint &cell : cells)
            result.append(QRect(cell, QSize(1, 1)));
        return result;
    }();
    return rects;
}

void QPtzControlView::loadSettings(SettingsInterface *settings)
{
    // Cleared first so that loading again does not add the buttons twice; with null settings the
    // panel stays empty.
    removeAllButtons();
    if (!settings)
        return;
    const StoredButtons stored = storedButtons(settings);
    if (stored.isEmpty()) {
        const QStringList &names = defaultTypes();
        for (qsizetype i = 0; i < names.size(); ++i)
            addToolButton(defaultRects().at(i), names.at(i), IconOnly);
    } else {
        addStoredButtons(stored);
    }
    const int width = settings->value(WidthKey, DefaultWidth).toInt();
    const int height = settings->value(HeightKey, DefaultHeight).toInt();
    if (auto *global = dynamic_cast<GlobalSettingsInterface *>(settings))
        global->validate();
    resize(width, height);
    update();
}

void QPtzControlView::saveSettings(SettingsInterface *settings)
{
    // Only global settings take the buttons and size. For other settings, or when the write lock
    // is not granted, nothing is written.
    auto *global = dynamic_cast<GlobalSettingsInterface *>(settings);
    if (!global || !global->lockForWrite())
        return;
    writeButtons(global);
    global->setValue(WidthKey, width());
    global->setValue(HeightKey, height());
    global->unlock();
}

void QPtzControlView::setResizable(bool enabled)
{
    // Equal minimum and maximum sizes keep the user from resizing the window; the wide limits free
    // it again without changing its current size.
    if (enabled) {
        setMaximumSize(MaxSize, MaxSize);
        setMinimumSize(0, 0);
    } else {
        setMinimumSize(size());
        setMaximumSize(size());
    }
}

void QPtzControlView::resizeEvent(QResizeEvent *event)
{
    // Width and height are part of what saveSettings() writes, so a resize counts as a change to
    // the view.
    setModified();
    QToolAreaView::resizeEvent(event);
}

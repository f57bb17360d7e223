#include "client/app/qiconmanager.h"

#include "client/app/qforwardingiconengine.h"
#include "client/app/qicontheme.h"
#include "client/app/qlooknotifier.h"
#include "client/base/kivinterface.h"
#include "client/base/settingsinterface.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <functional>

namespace {

const QString kIconMapKey = QStringLiteral("iconMap");

// Image name prefix and derived background of each state.
struct StateStyle
{
    const char *prefix;
    QColor background; // invalid: the plain picture unchanged
};

StateStyle stateStyle(int state)
{
    switch (state) {
    case IconManagerInterface::On:
        return {"on_", QColor(188, 111, 0)};
    case IconManagerInterface::Off:
        return {"off_", QColor()};
    case IconManagerInterface::Unconfirmed:
        return {"unc_", QColor(94, 55, 0, 192)};
    default:
        return {"", QColor()};
    }
}

// Size at which the theme's scalable pictures are drawn.
constexpr int ThemeIconSize = 32;
// Larger renderings an icon with a scalable source carries besides, so that
// big buttons and tiles draw the picture, not an enlarged small one.
constexpr int LargeIconSizes[] = {64, 128};
// Smaller renderings, so that menus and small buttons draw the picture made
// for their size (the theme's drawing for that size where it has one, whose
// lines fall on whole pixels), not a blurred shrunk one.
constexpr int SmallIconSizes[] = {16, 22};

// The theme's drawing of the picture of `source` made for `size`, when it
// has one ("icontheme:actions/22/x.svg" -> "icontheme:actions/16/x.svg"),
// else empty; the client's own drawing itself (see QIconTheme::render).
QString sourceForSize(const QString &source, int size)
{
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
    const qsizetype before = slash > 0 ? source.lastIndexOf(QLatin1Char('/'), slash - 1) : -1;
    if (source.startsWith(QLatin1Char(':')))
        return source; // the client's own drawing, drawn for the size
    if (before < 0)
        return QString();
    const QString sized = source.left(before + 1) + QString::number(size) + source.mid(slash);
    return QFileInfo::exists(sized) ? sized : QString();
}

// The drawing the built-in picture of `part` was rendered from.
QString builtInSource(const QString &part)
{
    const QString svg = QStringLiteral(":/icons/src/svg/") + part + QStringLiteral(".svg");
    return QFileInfo::exists(QStringLiteral(":/icons/") + part + QStringLiteral(".png"))
            && QFileInfo::exists(svg)
        ? svg
        : QString();
}

// The name without its state prefix.
QString plainName(const QString &name)
{
    for (const char *prefix : {"on_", "off_", "unc_"}) {
        if (name.startsWith(QLatin1String(prefix)))
            return name.mid(qsizetype(qstrlen(prefix)));
    }
    return name;
}

// Whether a picture reads better on a state's tile in white than in black.
// The tile's own colour decides: its alpha lets little of the row through.
bool whiteOn(QColor tile)
{
    tile.setAlpha(255);
    return QIconTheme::contrast(Qt::white, tile) > QIconTheme::contrast(Qt::black, tile);
}

QPixmap toArgbPixmap(const QImage &image)
{
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_ARGB32));
}

// An icon that draws the picture of the look in use each time it is
// painted: the look's picture is made when first needed, on the GUI thread
// (elsewhere, and when it cannot be made, the other look's picture is
// drawn).
class LookIconEngine : public QForwardingIconEngine
{
public:
    using Maker = std::function<QIcon(bool dark)>;

    LookIconEngine(Maker make, bool dark, const QIcon &icon) : m_make(std::move(make))
    {
        m_icons[dark ? 1 : 0] = icon;
    }

    bool isNull() override { return current().isNull(); }
    QString key() const override { return QStringLiteral("KivLookIconEngine"); }
    QIconEngine *clone() const override { return new LookIconEngine(*this); }

private:
    LookIconEngine(const LookIconEngine &) = default;

    const QIcon &target(QIcon::State) override { return current(); }
    const QIcon &current()
    {
        const int look = QIconTheme::isDarkLook() ? 1 : 0;
        if (m_icons[look].isNull() && !m_tried[look] && QCoreApplication::instance()
            && QThread::currentThread() == QCoreApplication::instance()->thread()) {
            m_tried[look] = true;
            m_icons[look] = m_make(look == 1);
        }
        return m_icons[look].isNull() ? m_icons[1 - look] : m_icons[look];
    }

    Maker m_make;
    QIcon m_icons[2];
    bool m_tried[2] = {false, false};
};

} // namespace

QIconManager::QIconManager(QObject *parent, const QString &moduleDir)
    : QObject(parent),
      m_iconFolder((moduleDir.isEmpty() ? QCoreApplication::applicationDirPath() : moduleDir)
                   + QStringLiteral("/icons/"))
{
    // The built-in icons live in the client's static library: make sure they
    // are registered before they are read.
    Q_INIT_RESOURCE(icons);
    // The installed icon theme, unless it was pointed elsewhere already.
    if (!QIconTheme::isConfigured())
        QIconTheme::setFolder(QIconTheme::defaultFolder());
    m_looks[1].dark = true;
}

QIconManager::~QIconManager()
{
    deleteSettings();
}

void QIconManager::init(KivInterface *application, int style)
{
    m_application = application;
    m_style = style;
    SettingsManagerInterface *manager = application ? application->settings() : nullptr;
    if (!manager)
        return;
    deleteSettings();
    m_settings = manager->localSettings(QStringLiteral("iconManager"));
    m_iconMap = m_settings->value(kIconMapKey).toHash();
}

void QIconManager::deleteSettings()
{
    delete m_settings;
    m_settings = nullptr;
}

bool QIconManager::isReservedName(const QString &name)
{
    static const char *const prefixes[] = {"on_",  "off_",         "unc_",    "item_",    "kiv",
                                           "addressbar_", "placeholder_", "galvora", "layout.id"};
    for (const char *prefix : prefixes) {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

QStringList QIconManager::iconNames()
{
    const QStringList filter{QStringLiteral("*.png")};
    QStringList candidates = QDir(QStringLiteral(":/icons")).entryList(filter, QDir::Files);
    candidates += QDir(m_iconFolder).entryList(filter, QDir::Files);
    for (const Look &look : m_looks)
        candidates += look.pixmaps.keys();

    QStringList names;
    for (QString name : std::as_const(candidates)) {
        if (isReservedName(name))
            continue;
        if (name.endsWith(QLatin1String(".png")))
            name.chop(4);
        names.append(name);
    }
    names.removeDuplicates();
    names.sort(Qt::CaseSensitive);
    return names;
}

void QIconManager::addIcon(const QString &name, const QImage &image)
{
    // The same picture in both looks; one drawn wholly in the light look's
    // ink (a layout's grid) is drawn in the dark look's under Dark.
    for (Look &look : m_looks) {
        look.pixmaps.insert(name, toArgbPixmap(look.dark ? QIconTheme::inDarkInk(image) : image));
        look.sources.remove(name);
        look.icons.remove(name);
    }
}

void QIconManager::setObjectIcon(const QString &object, const QString &icon)
{
    const auto entry = m_iconMap.constFind(object);
    if (entry != m_iconMap.constEnd() && entry.value().toString() == icon)
        return;
    m_iconMap.insert(object, icon);
    saveIconMap();
    emit iconChanged(object);
}

void QIconManager::resetObjectIcon(const QString &object)
{
    if (!m_iconMap.remove(object))
        return;
    saveIconMap();
    emit iconChanged(object);
}

void QIconManager::saveIconMap()
{
    if (m_settings)
        m_settings->setValue(kIconMapKey, m_iconMap);
}

// Loads the picture of one name part for `look` from the module folder,
// else from the "icons:" search path, and caches it under the part.
QPixmap QIconManager::loadFile(Look &look, const QString &part)
{
    const QString fileName = part + QStringLiteral(".png");
    const QString local = m_iconFolder + fileName;
    if (QFileInfo::exists(local)) {
        const QImage image(local);
        if (!image.isNull()) {
            const QPixmap pm = toArgbPixmap(image);
            look.pixmaps.insert(part, pm);
            return pm;
        }
    }
    // The icon theme's picture; the built-in one only when the theme has
    // none. A state variant without a themed picture of its own is derived
    // from the themed plain picture, not taken from the built-in set.
    if (QIconTheme::isAvailable()) {
        const QImage themed = QIconTheme::image(part, ThemeIconSize, look.dark);
        if (!themed.isNull()) {
            const QPixmap pm = toArgbPixmap(themed);
            look.pixmaps.insert(part, pm);
            look.sources.insert(part, QIconTheme::fileName(QIconTheme::themeName(part), look.dark));
            return pm;
        }
        const QString plain = plainName(part);
        if (plain != part && !QIconTheme::themeName(plain).isEmpty())
            return {};
    }
    const QString source = builtInSource(part);
    // Under Dark the drawing in the dark look's ink; the rendered picture
    // otherwise (and for pictures without a drawing).
    QImage image;
    if (look.dark && !source.isEmpty())
        image = QIconTheme::render(source, ThemeIconSize, true);
    if (image.isNull())
        image = QImage(QStringLiteral("icons:") + fileName);
    if (image.isNull())
        return {};
    const QPixmap pm = isReservedName(part) ? QPixmap::fromImage(image) : toArgbPixmap(image);
    look.pixmaps.insert(part, pm);
    if (!source.isEmpty())
        look.sources.insert(part, source);
    return pm;
}

// The cached picture of the name or of its longest cached dotted prefix,
// falling back to the file of the first part; `found` names the cache key.
QPixmap QIconManager::findPixmap(Look &look, const QString &name, QString *found)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    for (qsizetype n = parts.size(); n >= 1; --n) {
        const QString key = parts.first(n).join(QLatin1Char('.'));
        if (found)
            *found = key;
        const auto cached = look.pixmaps.constFind(key);
        if (cached != look.pixmaps.constEnd())
            return cached.value();
        if (n == 1)
            return loadFile(look, key);
    }
    return {};
}

// The picture of cache key `key` as an icon: with larger renderings of its
// scalable source when it has one, made once.
QIcon QIconManager::iconOf(Look &look, const QString &key, const QPixmap &pm)
{
    const auto cached = look.icons.constFind(key);
    if (cached != look.icons.constEnd())
        return cached.value();
    const QString source = look.sources.value(key);
    if (source.isEmpty())
        return QIcon(pm);
    QIcon icon(pm);
    for (const int size : SmallIconSizes) {
        const QString sized = sourceForSize(source, size);
        const QImage small = sized.isEmpty() ? QImage() : QIconTheme::render(sized, size, look.dark);
        if (!small.isNull())
            icon.addPixmap(toArgbPixmap(small));
    }
    for (const int size : LargeIconSizes) {
        const QImage large = QIconTheme::render(source, size, look.dark);
        if (!large.isNull())
            icon.addPixmap(toArgbPixmap(large));
    }
    look.icons.insert(key, icon);
    return icon;
}

QIcon QIconManager::icon(const QString &name, int state)
{
    const bool dark = QIconTheme::isDarkLook();
    const QIcon current = lookIcon(name, state, dark);
    if (current.isNull())
        return QIcon();
    // The other look's picture is asked of the manager while it lives.
    QPointer<QIconManager> manager(this);
    return QIcon(new LookIconEngine(
        [manager, name, state](bool other) {
            return manager ? manager->lookIcon(name, state, other) : QIcon();
        },
        dark, current));
}

QIcon QIconManager::lookIcon(const QString &name, int state, bool dark)
{
    Look &look = m_looks[dark ? 1 : 0];
    const auto choice = m_iconMap.constFind(name);
    const QString fileName = choice != m_iconMap.constEnd() ? choice.value().toString() : name;

    const StateStyle style = stateStyle(state);
    const QString stateName = QLatin1String(style.prefix) + fileName;
    QString key;
    QPixmap pm = findPixmap(look, stateName, &key);
    if (pm.isNull() && stateName != fileName) {
        QString plainKey;
        const QPixmap plain = findPixmap(look, fileName, &plainKey);
        if (!plain.isNull()) {
            if (style.background.isValid())
                return tiledIcon(look, stateName, fileName, style.background);
            pm = plain;
            key = stateName;
            if (const QString source = look.sources.value(plainKey); !source.isEmpty())
                look.sources.insert(stateName, source); // the same picture
            // Derived once, then found under the state's name.
            look.pixmaps.insert(stateName, pm);
        }
    }
    return pm.isNull() ? QIcon() : iconOf(look, key, pm);
}

// The plain picture of `fileName` on a state's tile, cached under the
// state's name. Drawn at each size up to the plain picture's that the plain
// icon has a rendering of, so that a small one keeps its lines on whole
// pixels rather than being shrunk from the large one. A picture in one ink
// is drawn in black or white, whichever reads better on the tile, as
// emblems are, whatever the look: the look's own ink reads at about 2:1 on
// the dark unconfirmed tile under Light, and under 3:1 on the orange one
// at 16 px. Other pictures are the look's that suits the tile (the Dark
// look's on the dark tile).
QIcon QIconManager::tiledIcon(Look &look, const QString &stateName, const QString &fileName,
                              const QColor &tile)
{
    const bool white = whiteOn(tile);
    Look *inked = &m_looks[white ? 1 : 0];
    QString plainKey;
    QPixmap plain = findPixmap(*inked, fileName, &plainKey);
    if (plain.isNull()) {
        inked = &look;
        plain = findPixmap(look, fileName, &plainKey);
    }
    if (plain.isNull())
        return {};
    const QIcon picture = iconOf(*inked, plainKey, plain);
    QList<QSize> sizes;
    for (const QSize &size : picture.availableSizes())
        if (size.width() < plain.width() && size.height() < plain.height())
            sizes.append(size);
    sizes.append(plain.size());
    QIcon icon;
    for (const QSize &size : std::as_const(sizes)) {
        const QImage drawn = (size == plain.size() ? plain : picture.pixmap(size, 1.0)).toImage();
        QPixmap pm(size);
        pm.fill(tile);
        {
            QPainter painter(&pm);
            painter.drawImage(0, 0, QIconTheme::inInk(drawn, white ? Qt::white : Qt::black));
        }
        icon.addPixmap(pm);
        // Derived once, then found under the state's name.
        if (size == plain.size())
            look.pixmaps.insert(stateName, pm);
    }
    look.icons.insert(stateName, icon);
    return icon;
}

namespace {

// The manager that answers when there is no application (widgets built on
// their own). Owned by the application object of the toolkit.
IconManagerInterface *sharedIcons()
{
    static QPointer<QIconManager> shared;
    if (!shared) {
        // The application object registers the built-in set; without one,
        // the same search path is needed here.
        if (QDir::searchPaths(QStringLiteral("icons")).isEmpty())
            QDir::addSearchPath(QStringLiteral("icons"), QStringLiteral(":/icons"));
        shared = new QIconManager(QCoreApplication::instance());
    }
    return shared;
}

} // namespace

QIcon kivIcon(KivInterface *application, const QString &name, int state)
{
    IconManagerInterface *icons = application ? application->icons() : nullptr;
    if (!icons)
        icons = sharedIcons();
    return icons ? icons->icon(name, state) : QIcon();
}

QPixmap kivPixmap(KivInterface *application, const QString &name, int size)
{
    const QIcon icon = kivIcon(application, name);
    return icon.isNull() ? QPixmap() : icon.pixmap(size, size);
}

QIcon kivLookIcon(const std::function<QIcon(bool dark)> &make)
{
    const bool dark = QIconTheme::isDarkLook();
    const QIcon current = make(dark);
    return current.isNull() ? QIcon() : QIcon(new LookIconEngine(make, dark, current));
}

void kivFollowLook(QObject *context, const QString &key, std::function<void()> draw)
{
    QLookNotifier::follow(context, key, std::move(draw));
}

void kivSetLabelPixmap(QLabel *label, KivInterface *application, const QString &name, int size)
{
    kivFollowLook(label, QStringLiteral("pixmap"),
                  [label, application, name, size] { label->setPixmap(kivPixmap(application, name, size)); });
}

QString kivIconHtml(KivInterface *application, const QString &name, int size)
{
    const QPixmap pixmap = kivPixmap(application, name, size);
    if (pixmap.isNull())
        return QString();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\"/>")
        .arg(QString::fromLatin1(png.toBase64()))
        .arg(size);
}

#include "client/app/qicontheme.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtGui/QImageReader>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Client icon name -> theme icon. State variants ("on_", "off_") are listed
// where the theme has a picture of their own that differs from the plain
// one; the others are derived from the plain picture by the icon manager
// (the playback buttons' "on" state on the active-state tile, so that the
// mode that is on shows). Names the theme has no fitting
// picture for are left out and keep the client's own drawing: the PTZ pad's
// eight directions, straight ones included so that the pad reads as one set
// (the theme has no diagonal arrows), the preset frames the
// preset number is printed on, colour-coded doors and keys, iris, focus and
// speed, the alarm pictograms, and the archive player's single-picture steps
// (the theme's skip pictures are double arrows, as Play Max shows: the steps
// keep their single arrow against a bar, so that each playback command reads
// as its own picture), and the map's "Show all day" (the theme's day picture
// is a link to its calendar picture, which "Show calendar" shows: the
// client's calendar page with the one day marked tells them apart).
const QHash<QString, QString> &nameMap()
{
    static const QHash<QString, QString> map = {
    {"access", "dialog-password"},
    {"access_control", "security-high"},
    {"add", "list-add"},
    {"addressbar_hide", "go-up"},
    {"addressbar_show", "go-down"},
    {"adress_book", "address-book-new"},
    {"adress_book_light", "address-book-new"},
    {"apply", "dialog-ok-apply"},
    {"archive", "media-playlist-repeat"},
    {"aspect_ratio", "zoom-fit-best"},
    {"audio", "audio-volume-high"},
    {"audio_head", "audio-headset"},
    {"audio_headphone", "audio-headphones"},
    {"audio_megaphone", "player-volume"},
    {"audio_mic", "audio-input-microphone"},
    {"audio_speaker", "speaker"},
    {"audio_wave", "audio-x-generic"},
    {"back", "go-previous"},
    {"backup", "document-save-all"},
    {"bell_gray", "notifications-disabled"},
    {"bell_red", "notifications"},
    {"browse", "document-open-folder"},
    {"browser_refresh", "view-refresh"},
    {"browser_stop", "process-stop"},
    {"button_add", "list-add"},
    {"button_config", "configure"},
    {"button_delete", "list-remove"},
    {"calendar", "view-calendar"},
    {"cancel", "dialog-cancel"},
    {"cctv_camera", "camera-web"},
    {"central", "network-server-database"},
    {"circle_green", "emblem-success"},
    {"circle_red", "emblem-error"},
    {"circle_yellow", "emblem-warning"},
    {"close", "application-exit"},
    {"computer", "computer"},
    {"config", "configure"},
    {"confirm", "dialog-ok"},
    {"controller", "input-gamepad"},
    {"copy", "edit-copy"},
    {"cut", "edit-cut"},
    {"database", "server-database"},
    {"database_config", "configure"},
    {"database_events", "view-calendar-list"},
    {"debug_go", "debug-run"},
    {"default", "document-new"},
    {"delete", "edit-delete"},
    {"demo", "media-playback-start"},
    {"disconnect", "network-disconnect"},
    {"diskplayeravi", "video-x-generic"},
    {"diskplayerjpeg", "image-x-generic"},
    {"dock", "window-pin"},
    {"edit", "document-edit"},
    {"email", "mail-message"},
    {"emap", "map-flat"},
    {"empty", "edit-clear"},
    {"error", "dialog-error"},
    {"exit", "application-exit"},
    {"export_avi", "document-export"},
    {"extend", "zoom-fit-best"},
    {"favorites", "bookmarks"},
    {"find", "edit-find"},
    {"folder", "folder"},
    {"forward", "go-next"},
    {"hdd", "drive-harddisk"},
    {"help", "help-contents"},
    {"home_page", "go-home"},
    {"html", "text-html"},
    {"icon", "preferences-desktop-icons"},
    {"info", "dialog-information"},
    {"input_battery", "battery-full"},
    {"input_bell", "notifications"},
    {"input_car", "car"},
    {"input_clock", "chronometer"},
    {"input_data", "mail-receive"},
    {"input_exit", "system-log-out"},
    {"input_gauge", "speedometer"},
    {"input_hdd", "drive-harddisk"},
    {"input_landmark", "flag"},
    {"input_man", "user"},
    {"input_thermometer", "temperature-normal"},
    {"input_thunder", "weather-storm"},
    {"input_user", "user"},
    {"input_wireless", "network-wireless"},
    {"item", "view-list-details"},
    {"item_add", "list-add"},
    {"key", "password-copy"},
    {"keyboard", "input-keyboard"},
    {"layout", "view-grid"},
    {"link", "insert-link"},
    {"live", "media-record"},
    {"locked", "object-locked"},
    // The log: lines of text (the theme's text-file picture is drawn in a
    // faint grey with hairlines, under 3:1 in menus).
    {"log", "view-list-text"},
    {"lpr", "view-barcode"},
    {"menu", "application-menu"},
    {"message", "mail-message"},
    {"monitor", "video-display"},
    {"network", "network-wired"},
    {"off_aspect_ratio", "zoom-original"},
    {"off_audio", "audio-volume-muted"},
    {"off_audio_megaphone", "player-volume-muted"},
    {"off_input_data", "emblem-unavailable"},
    {"off_output_check_box", "checkbox"},
    {"off_output_lock", "object-unlocked"},
    {"off_pin_up", "window-unpin"},
    {"on_aspect_ratio", "zoom-fit-best"},
    {"on_audio", "audio-volume-high"},
    {"on_audio_megaphone", "player-volume"},
    {"on_output_check_box", "emblem-checked"},
    {"on_output_lock", "object-locked"},
    {"on_pin_up", "window-pin"},
    {"output_bulb", "flashlight-on"},
    {"output_check_box", "checkbox"},
    {"output_lock", "object-locked"},
    {"output_plug", "plugins"},
    {"panel_resize", "transform-scale"},
    {"panel_resize_down", "go-down"},
    {"panel_resize_left", "go-previous"},
    {"panel_resize_right", "go-next"},
    {"panel_resize_up", "go-up"},
    {"password", "dialog-password"},
    {"paste", "edit-paste"},
    {"pin_up", "window-pin"},
    {"play", "media-playback-start"},
    {"play_back", "media-seek-backward"},
    {"play_max", "media-skip-forward"},
    {"play_x2", "media-seek-forward"},
    {"pos", "view-barcode"},
    {"power_off", "system-shutdown"},
    {"power_off_light", "system-shutdown"},
    {"ptz", "transform-move"},
    {"redo", "edit-redo"},
    {"replace", "edit-find-replace"},
    {"reports", "view-statistics"},
    {"return", "go-jump"},
    {"run", "system-run"},
    {"save", "document-save"},
    {"scheduler", "view-calendar-week"},
    {"script", "text-x-script"},
    {"script_go", "media-playback-start"},
    {"script_manager", "code-context"},
    {"script_save", "document-save"},
    {"search", "edit-find"},
    {"select_all", "edit-select-all"},
    {"serial", "network-connect"},
    {"server", "network-server"},
    {"snapshot", "camera-photo"},
    {"star", "rating"},
    {"stop", "media-playback-stop"},
    {"tab", "tab-new"},
    {"tarn", "network-server"},
    {"text", "draw-text"},
    {"time", "clock"},
    {"time_table", "view-calendar-timeline"},
    {"toolbar", "configure-toolbars"},
    {"toolbox", "tools"},
    {"undo", "edit-undo"},
    {"unlocked", "object-unlocked"},
    {"user", "user"},
    {"user_group", "system-users"},
    {"vca", "view-process-tree"},
    {"video", "camera-web"},
    {"video_cam", "camera-video"},
    {"view", "view-preview"},
    {"warning", "dialog-warning"},
    {"web", "internet-web-browser"},
    {"window", "window"},
    {"window_top", "window-keep-above"},
    {"windows", "window"},
    {"wizard", "tools-wizard"},
    {"zoom", "zoom-in"},
    {"zoom_in", "zoom-in"},
    {"zoom_out", "zoom-out"},
    };
    return map;
}

// Theme folders searched, in order, and the sizes tried in each.
constexpr const char *Categories[] = {"actions",    "status",     "devices", "places",
                                      "apps",       "categories", "emblems", "mimetypes",
                                      "preferences", "applets"};
constexpr const char *Sizes[] = {"22", "32", "24", "16", "48", "64"};

QString &folderPath()
{
    static QString folder;
    return folder;
}

// The dark variant's folder; empty when it is not installed.
QString &darkFolderPath()
{
    static QString folder;
    return folder;
}

bool &darkLook()
{
    static bool dark = false;
    return dark;
}

// Ink of the light look (Breeze's text colour and the client drawings' ink)
// and the one the dark look draws with instead (breeze-dark's text colour).
constexpr const char *LightInks[] = {"#232629", "#31363b"};
constexpr char DarkInk[] = "#eff0f1";
// The theme's red of pictures that remove or stop (its "negative" colour),
// about 3:1 on the dark backgrounds, and the lighter red drawn instead under
// Dark (3.5:1 or more on the dark sheet's buttons and menus).
constexpr char NegativeInk[] = "#da4453";
constexpr char DarkNegativeInk[] = "#ff7f8a";
// The client's own drawings' green (2.9:1 on white) and the darker one they
// are drawn in under Light (4.7:1); under Dark they keep it (4.4:1 on the
// dark backgrounds).
// Likewise their faint grey (the "off" pin: 2.8:1 on the light window) and
// the orange of their "on" tiles (3.4:1, blurred below 3:1 at 16 px), and
// the darker ones under Light (4:1 or more).
constexpr const char *LightLookInks[][2] = {{"#27ae60", "#1e8449"}, {"#8a9299", "#6c757d"}, {"#bc6f00", "#9c5a00"}};
// Where the client's own drawings are.
constexpr char OwnDrawings[] = ":/icons/src/svg/";

bool &configured()
{
    static bool once = false;
    return once;
}

bool &available()
{
    static bool on = false;
    return on;
}

// Theme icon -> file, per look.
QHash<QString, QString> &fileCache(bool dark)
{
    static QHash<QString, QString> cache[2];
    return cache[dark ? 1 : 0];
}

// The first file of `themeName` in `folder`, named with `prefix`.
QString findFile(const QString &folder, const char *prefix, const QString &themeName)
{
    for (const char *category : Categories) {
        for (const char *size : Sizes) {
            const QString relative = QStringLiteral("%1/%2/%3.svg")
                                         .arg(QLatin1String(category), QLatin1String(size), themeName);
            if (QFileInfo::exists(folder + QLatin1Char('/') + relative))
                return QString::fromLatin1(prefix) + QLatin1Char(':') + relative;
        }
    }
    return QString();
}

} // namespace

namespace QIconTheme {

QString defaultFolder()
{
    return QStringLiteral("/usr/share/icons/breeze");
}

bool setFolder(const QString &folder)
{
    const QString prefix = QString::fromLatin1(SearchPrefix);
    folderPath() = folder;
    configured() = true;
    fileCache(false).clear();
    fileCache(true).clear();
    available() = QFileInfo::exists(folder + QStringLiteral("/index.theme"));
    QDir::setSearchPaths(prefix, available() ? QStringList{folder} : QStringList());
    const QString dark = folder + QStringLiteral("-dark");
    darkFolderPath() = available() && QFileInfo::exists(dark + QStringLiteral("/index.theme"))
        ? dark
        : QString();
    QDir::setSearchPaths(QString::fromLatin1(DarkSearchPrefix),
                         darkFolderPath().isEmpty() ? QStringList() : QStringList{dark});
    return available();
}

void setDarkLook(bool dark)
{
    darkLook() = dark;
}

bool isDarkLook()
{
    return darkLook();
}

QColor ink(bool dark)
{
    return QColor(QString::fromLatin1(dark ? DarkInk : LightInks[0]));
}

double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
            + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isConfigured()
{
    return configured();
}

bool isAvailable()
{
    return available();
}

QString themeName(const QString &iconName)
{
    return nameMap().value(iconName);
}

QString fileName(const QString &themeName, bool dark)
{
    if (!available() || themeName.isEmpty())
        return QString();
    QHash<QString, QString> &cache = fileCache(dark);
    const auto cached = cache.constFind(themeName);
    if (cached != cache.constEnd())
        return cached.value();
    // The dark variant inherits what it lacks from the light one.
    QString found;
    if (dark && !darkFolderPath().isEmpty())
        found = findFile(darkFolderPath(), DarkSearchPrefix, themeName);
    if (found.isEmpty())
        found = findFile(folderPath(), SearchPrefix, themeName);
    cache.insert(themeName, found);
    return found;
}

QImage image(const QString &iconName, int size, bool dark)
{
    const QString file = fileName(themeName(iconName), dark);
    return file.isEmpty() ? QImage() : render(file, size, dark);
}

// Whether a drawing paints in white.
static bool hasWhite(const QByteArray &svg)
{
    const QByteArray lower = svg.toLower();
    return lower.contains("#ffffff") || lower.contains("\"#fff\"") || lower.contains("\"white\"");
}

// A tile filled with the light look's ink and drawn on in white (an emblem)
// brings its own contrast: light ink there would swallow the white.
static bool isInkTileWithWhite(const QByteArray &svg)
{
    const QByteArray lower = svg.toLower();
    bool inkFill = false;
    for (const char *ink : LightInks)
        inkFill = inkFill || lower.contains(QByteArray("fill=\"") + ink + '"');
    return inkFill && hasWhite(svg);
}

// The client's own drawings (a 32 x 32 grid) drawn at `size`: below 32 their
// strokes are widened, so that a small picture keeps lines about 2 px wide
// instead of fading into the background.
static void widenStrokes(QByteArray &svg, int size)
{
    if (size >= 32)
        return;
    const double factor = size <= 16 ? 1.6 : 1.25;
    static const QRegularExpression width(QStringLiteral("stroke-width=\"([0-9.]+)\""));
    QString text = QString::fromUtf8(svg);
    QString widened;
    qsizetype last = 0;
    for (auto it = width.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        widened += text.mid(last, match.capturedStart() - last);
        widened += QStringLiteral("stroke-width=\"%1\"").arg(match.captured(1).toDouble() * factor);
        last = match.capturedEnd();
    }
    widened += text.mid(last);
    svg = widened.toUtf8();
}

QImage render(const QString &file, int size, bool dark)
{
    QByteArray recoloured;
    QBuffer buffer(&recoloured);
    QImageReader reader;
    const bool ownDrawing = file.startsWith(QLatin1String(OwnDrawings)) && file.endsWith(QLatin1String(".svg"));
    if (ownDrawing && !dark) {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly))
            return QImage();
        recoloured = source.readAll();
        for (const auto &[ink, darker] : LightLookInks)
            recoloured.replace(ink, darker);
        widenStrokes(recoloured, size);
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat("svg");
    } else if (dark && file.endsWith(QLatin1String(".svg"))) {
        QFile source(file);
        if (!source.open(QIODevice::ReadOnly))
            return QImage();
        recoloured = source.readAll();
        if (ownDrawing)
            widenStrokes(recoloured, size);
        if (!isInkTileWithWhite(recoloured)) {
            for (const char *ink : LightInks) {
                recoloured.replace(ink, DarkInk);
                // Some drawings spell the colour in capitals.
                recoloured.replace(QByteArray(ink).toUpper(), DarkInk);
            }
        }
        // A red picture drawn on the background (not a red tile with a white
        // sign on it) in the lighter red.
        if (!hasWhite(recoloured)) {
            recoloured.replace(NegativeInk, DarkNegativeInk);
            recoloured.replace(QByteArray(NegativeInk).toUpper(), DarkNegativeInk);
        }
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setFormat("svg");
    } else {
        reader.setFileName(file);
    }
    reader.setScaledSize(QSize(size, size));
    return reader.read();
}

QImage inDarkInk(const QImage &image)
{
    return inInk(image, ink(true));
}

QImage inInk(const QImage &image, const QColor &colour)
{
    QImage recoloured = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb target = colour.rgb() & 0xffffffu;
    QList<QColor> inks{ink(true)};
    for (const char *light : LightInks)
        inks << QColor(QString::fromLatin1(light));
    // An antialiased edge carries the ink at a low opacity, where its
    // channels were rounded.
    const auto isInk = [&](QRgb pixel) {
        const int tolerance = qAlpha(pixel) < 16 ? 255 : 8;
        for (const QColor &each : std::as_const(inks))
            if (std::abs(qRed(pixel) - each.red()) <= tolerance && std::abs(qGreen(pixel) - each.green()) <= tolerance
                && std::abs(qBlue(pixel) - each.blue()) <= tolerance)
                return true;
        return false;
    };
    bool drawn = false;
    for (int y = 0; y < recoloured.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(recoloured.scanLine(y));
        for (int x = 0; x < recoloured.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            if (!isInk(line[x]))
                return image;
            line[x] = (line[x] & 0xff000000u) | target;
            drawn = true;
        }
    }
    return drawn ? recoloured : image;
}

} // namespace QIconTheme

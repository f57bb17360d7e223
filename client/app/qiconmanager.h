#pragma once

#include "client/base/iconmanagerinterface.h"

#include <QtCore/QHash>
#include <QtCore/QVariant>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

#include <functional>

class KivInterface;
class LocalSettingsInterface;
class QLabel;

// The one way client code shows an icon by name: the application's icon
// manager (module folder, installed theme, built-in drawings, the operator's
// choice per object); without an application, a shared manager with the same
// look-up. A null icon only for a name nothing draws. GUI thread only.
QIcon kivIcon(KivInterface *application, const QString &name,
              int state = IconManagerInterface::Plain);
// The same icon as a pixmap of `size` x `size`.
QPixmap kivPixmap(KivInterface *application, const QString &name, int size);
// The same icon as an HTML image tag for rich text (the picture inline, as a
// data URL), so labels do not load pictures past the icon manager. The
// picture is the current look's: text made with it is made again with
// kivFollowLook.
QString kivIconHtml(KivInterface *application, const QString &name, int size);
// An icon drawn by `make` for the look in use each time it is painted (made
// once per look, when first painted in it): for pictures composed from the
// manager's icons.
QIcon kivLookIcon(const std::function<QIcon(bool dark)> &make);
// Runs `draw` now and again at once whenever the look changes, for as long
// as `context` lives (see QLookNotifier): for pictures kept as pixels, such
// as a label's picture or rich text made with kivPixmap or kivIconHtml. A
// later call with the same context and key replaces the earlier one.
void kivFollowLook(QObject *context, const QString &key, std::function<void()> draw);
// Shows the icon `name` as `label`'s picture of `size` x `size`, drawn again
// whenever the look changes.
void kivSetLabelPixmap(QLabel *label, KivInterface *application, const QString &name, int size);

// The client's icons (see IconManagerInterface).
//
// Pictures come from the module's "icons" folder first, then from the
// installed icon theme (see QIconTheme), then from the search path "icons:"
// (built-in ":/icons", then the module's folder), which the application
// object registers before the manager is used. Every picture
// loaded, added or derived is cached by name, per look. A theme or built-in
// picture also carries larger renderings of its SVG drawing. The icons it
// gives follow the look (QIconTheme::isDarkLook) whenever they are painted,
// so a change of look at run time changes every icon on screen: under Dark
// the theme's dark variant and the built-in drawings in light ink, under
// Light the plain ones; pictures from the module folder and added ones stay
// as they are in both. The per-object choices
// live in the local settings group "iconManager", key "iconMap". GUI thread
// only.
class QIconManager : public QObject, public IconManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(IconManagerInterface)

public:
    // `moduleDir` holds the "icons" folder; empty means the application
    // directory.
    explicit QIconManager(QObject *parent = nullptr, const QString &moduleDir = QString());
    ~QIconManager() override;

    // Start-up step: keeps the application and the style value, opens the
    // local settings group "iconManager" and loads the icon choices.
    void init(KivInterface *application, int style);
    // Deletes the settings object; later choices are no longer stored.
    void deleteSettings();

    QStringList iconNames() override;
    void addIcon(const QString &name, const QImage &image) override;
    void setObjectIcon(const QString &object, const QString &icon) override;
    void resetObjectIcon(const QString &object) override;
    QIcon icon(const QString &name, int state = Plain) override;

    // Names never offered for choice and loaded without conversion.
    static bool isReservedName(const QString &name);
    // The icon of `name` in `state` as drawn for one look, fixed.
    QIcon lookIcon(const QString &name, int state, bool dark);

signals:
    void iconChanged(const QString &object);

private:
    // The cached pictures of one look.
    struct Look
    {
        bool dark = false;
        QHash<QString, QPixmap> pixmaps;
        // Scalable drawing of a cached picture (theme or built-in SVG), and
        // the icons made with its larger renderings.
        QHash<QString, QString> sources;
        QHash<QString, QIcon> icons;
    };

    QPixmap findPixmap(Look &look, const QString &name, QString *found = nullptr);
    QPixmap loadFile(Look &look, const QString &part);
    QIcon iconOf(Look &look, const QString &key, const QPixmap &pm);
    QIcon tiledIcon(Look &look, const QString &stateName, const QString &fileName, const QColor &tile);
    void saveIconMap();

    KivInterface *m_application = nullptr;
    int m_style = 50;
    QString m_iconFolder;
    Look m_looks[2];
    QHash<QString, QVariant> m_iconMap;
    LocalSettingsInterface *m_settings = nullptr;
};

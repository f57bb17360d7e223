#pragma once

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

// The installed icon theme (Breeze) that gives the client's icon names their
// pictures. Each client icon name is mapped to a theme icon of fitting
// meaning; the theme's scalable pictures are read at run time from the
// search path "icontheme:", which points at the theme's installed folder. A
// name without a mapping, or a theme that is not installed, leaves the
// client's own built-in picture in use. Under the Dark look the theme's dark
// variant (the sibling folder "<folder>-dark", breeze-dark for Breeze: light
// ink for dark backgrounds) is searched first; a picture only the light
// variant has, and the client's own drawings, are drawn with the dark look's
// ink (see render). GUI thread only.
namespace QIconTheme {

// The search-path prefix of the theme folder.
inline constexpr char SearchPrefix[] = "icontheme";
// The search-path prefix of the theme's dark variant.
inline constexpr char DarkSearchPrefix[] = "iconthemedark";
// Where the Debian package breeze-icon-theme installs the theme.
QString defaultFolder();

// Points the search path at `folder` (and its dark variant beside it, when
// installed); false (and the theme unused) when no theme is installed there.
bool setFolder(const QString &folder);
// True once setFolder was called.
bool isConfigured();
bool isAvailable();

// The look the client's pictures are drawn for: the Dark look (light ink) or
// the Light one (dark ink, the default). Set by the style-sheet manager with
// the sheet it applies; icons of the icon manager follow it when painted.
void setDarkLook(bool dark);
bool isDarkLook();
// The ink a look's pictures are drawn in: the theme's text colour of the
// light variant (#232629) or of the dark one (#eff0f1).
QColor ink(bool dark);
// The contrast ratio of two colours as WCAG 2 counts it (1 to 21), by which
// inks and backgrounds are chosen to read.
double contrast(const QColor &a, const QColor &b);

// The theme icon of a client icon name; empty when it has none.
QString themeName(const QString &iconName);
// The theme's file of a theme icon, as a search-path name
// ("icontheme:actions/22/list-add.svg"); for `dark`, the dark variant's file
// ("iconthemedark:…") where it has one. Empty when the theme lacks it.
QString fileName(const QString &themeName, bool dark = false);
// The picture of a client icon name rendered at `size` x `size` for the
// given look; a null image when the name has no mapping or the theme is not
// available.
QImage image(const QString &iconName, int size, bool dark = false);
// A picture file rendered at `size` x `size`; for `dark`, a scalable drawing
// in the light look's ink (the theme's text colour, the client drawings'
// ink) is drawn in the dark look's ink instead. Colours that carry meaning
// stay.
QImage render(const QString &file, int size, bool dark);
// A picture drawn wholly in the light look's ink (any opacity) in the dark
// look's ink instead; any other picture as it is.
QImage inDarkInk(const QImage &image);
// A picture drawn wholly in one of the looks' inks (any opacity) in `ink`
// instead; any other picture as it is.
QImage inInk(const QImage &image, const QColor &ink);

} // namespace QIconTheme

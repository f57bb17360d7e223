#pragma once

#include <QtCore/QString>
#include <QtGui/QImage>

// The installed icon theme (Breeze) that gives the client's icon names their
// pictures. Each client icon name is mapped to a theme icon of fitting
// meaning; the theme's scalable pictures are read at run time from the
// search path "icontheme:", which points at the theme's installed folder. A
// name without a mapping, or a theme that is not installed, leaves the
// client's own built-in picture in use. GUI thread only.
namespace QIconTheme {

// The search-path prefix of the theme folder.
inline constexpr char SearchPrefix[] = "icontheme";
// Where the Debian package breeze-icon-theme installs the theme.
QString defaultFolder();

// Points the search path at `folder`; false (and the theme unused) when no
// theme is installed there.
bool setFolder(const QString &folder);
// True once setFolder was called.
bool isConfigured();
bool isAvailable();

// The theme icon of a client icon name; empty when it has none.
QString themeName(const QString &iconName);
// The theme's file of a theme icon, as a search-path name
// ("icontheme:actions/22/list-add.svg"); empty when the theme lacks it.
QString fileName(const QString &themeName);
// The picture of a client icon name rendered at `size` x `size`; a null
// image when the name has no mapping or the theme is not available.
QImage image(const QString &iconName, int size);

} // namespace QIconTheme

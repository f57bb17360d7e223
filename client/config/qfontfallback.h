#pragma once

#include <QtGui/QFont>
#include <QtCore/QString>

// A font of the named family at the given point size when this system has
// that family; otherwise the application's default font at that size, so a
// screen designed around a font the platform lacks still uses the default UI
// font rather than whatever the font matcher substitutes.
QFont fontOrDefault(const QString &family, qreal pointSize);

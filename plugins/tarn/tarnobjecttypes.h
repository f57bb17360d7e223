#pragma once

#include <QtCore/QString>

// The object types a recorder's device description holds, as the core's
// device description names them.
namespace TarnObjectType {

inline const QString Video = QStringLiteral("video");
inline const QString Audio = QStringLiteral("audio");
inline const QString Input = QStringLiteral("input");
inline const QString Output = QStringLiteral("output");

} // namespace TarnObjectType

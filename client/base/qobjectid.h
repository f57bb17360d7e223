#pragma once

#include <QtCore/QString>

// A new unique object id: the prefix ("_" when empty) followed by a new UUID
// as 32 lower-case hexadecimal digits.
QString createObjectId(const QString &prefix);

// The text translated through the toolkit's lookup; the text itself when no
// translation exists, so characters outside Latin-1 survive.
QString translateIfAvailable(const QString &text);

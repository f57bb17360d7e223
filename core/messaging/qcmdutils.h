#pragma once

#include <QtCore/QString>

// Readable texts of command result codes, for logs and message boxes.
class QCmdUtils
{
public:
    // The translated text of a result code; every code without a text of its
    // own (0, negative, above 10) gives "Unknown error !".
    static QString errorText(int code);
};

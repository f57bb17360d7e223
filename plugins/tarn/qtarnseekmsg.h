#pragma once

#include "plugins/tarn/qtarnlocalmsg.h"

#include <QtCore/QBitArray>

// Asks a playback connection to send a seek to the recorder.
struct QTarnSeekData
{
    qint64 time = 0; // milliseconds since 1970 UTC
    qint32 requestId = 0;
    QBitArray channels{32}; // the channels wanted, bit i for channel i
};

class IfTarnSeekMsg : public IfMsg
{
public:
    using Base = IfMsg;
    static constexpr GUID IID = "{5A705330-2A56-4DC4-8320-D2EFB4574754}"_guid;
};

class QTarnSeekMsg final : public QTarnLocalMsg<QTarnSeekData, IfTarnSeekMsg>
{
public:
    static constexpr const char *TypeName = "TarnSeekMsg";
    const char *typeName() const override { return TypeName; }
};

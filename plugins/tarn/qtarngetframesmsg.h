#pragma once

#include "plugins/tarn/qtarnlocalmsg.h"

// Asks a playback connection to request frames of the current seek.
struct QTarnGetFramesData
{
    qint32 requestId = 0;
    qint32 count = 0; // frames wanted
};

class IfTarnGetFramesMsg : public IfMsg
{
public:
    using Base = IfMsg;
    static constexpr GUID IID = "{EC68CABA-65E2-4DA2-86A7-16DD74EF68FA}"_guid;
};

class QTarnGetFramesMsg final : public QTarnLocalMsg<QTarnGetFramesData, IfTarnGetFramesMsg>
{
public:
    static constexpr const char *TypeName = "TarnGetFramesMsg";
    const char *typeName() const override { return TypeName; }
};

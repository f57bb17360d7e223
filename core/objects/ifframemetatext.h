#pragma once

#include "core/app/ifframe.h"

#include <QtCore/QStringList>

// Text lines a device attaches to a media frame as metadata extension 0
// (for example the lines shown over a camera's picture). Counted and shared
// between frames; filled once by the producer before the frame is handed on
// and only read afterwards, so it takes no lock.
class IfFrameMetaText : public IfFrameMetaEx
{
public:
    using Base = IfFrameMetaEx;
    static constexpr GUID IID = "{5F6C1C7C-E861-4312-ACAB-5BC6DDEB951B}"_guid;

    virtual void setLines(const QStringList &lines) = 0;
    virtual QStringList lines() = 0;
};

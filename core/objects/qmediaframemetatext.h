#pragma once

#include "core/objects/ifframemetatext.h"

// The text metadata of a media frame: a list of lines.
class QMediaFrameMetaText final : public QUnknownObject<IfFrameMetaText>
{
public:
    QMediaFrameMetaText() = default;

    void setLines(const QStringList &lines) override { m_lines = lines; }
    QStringList lines() override { return m_lines; }

private:
    QStringList m_lines;
};

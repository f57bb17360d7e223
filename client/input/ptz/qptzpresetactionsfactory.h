#pragma once

#include "client/base/qactionfactory.h"
#include "client/input/ptz/qptzpresetaction.h"

#include <QtCore/QStringList>

// The grouped action factory "PtzPreset": "PtzPreset.recall.<n>" and
// "PtzPreset.save.<n>" for n from 0 to the client option "presets" - 1
// (default 10, read once); creates QPtzPresetAction with the last two
// sections ("recall.3").
class QPtzPresetActionsFactory : public QActionFactory<QPtzPresetAction>
{
public:
    static constexpr int DefaultPresetCount = 10;

    explicit QPtzPresetActionsFactory(KivInterface *application, uint flags = 0x03);

    QAction *createAction(QObject *parent, const QString &name,
                          const QContextData &params) override;
    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override;

    int presetCount() const { return m_count; }

private:
    QStringList m_names;
    QStringList m_texts;
    int m_count = DefaultPresetCount;
};

#pragma once

#include "client/base/actionmanagerinterface.h"

#include <QtCore/QStringList>

class KivInterface;

// The grouped action factory "PtzPreset": "PtzPreset.recall.<n>" and
// "PtzPreset.save.<n>" for n from 0 to the client option "presets" - 1
// (default 10, read once); creates QPtzPresetAction with the last two
// sections ("recall.3").
class QPtzPresetActionsFactory : public ActionFactoryInterface
{
public:
    static constexpr int DefaultPresetCount = 10;

    explicit QPtzPresetActionsFactory(KivInterface *application, uint flags = 0x03);

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name,
                          const QContextData &params) override;
    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override;

    int presetCount() const { return m_count; }

private:
    KivInterface *m_application; // not owned
    uint m_flags;
    QStringList m_names;
    QStringList m_texts;
    int m_count = DefaultPresetCount;
};

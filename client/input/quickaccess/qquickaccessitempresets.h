#pragma once

#include "client/base/quickaccessmanagerinterface.h"

#include <QtCore/QList>

class KivInterface;

// Base of the two preset items: the presets of the current camera, by name
// when the camera reports names, else numbered 0 .. the client option
// "presets" - 1 (default 10). Choosing one recalls or saves that preset
// through the PTZ manager. GUI thread only.
class QQuickAccessItemPresets : public QuickAccessItemInterface
{
public:
    static constexpr int DefaultPresetCount = 10;

    QQuickAccessItemPresets(KivInterface *application, bool save);

    void fillItems(QDomNode node) override;
    bool invoke(int n) override;

    int presetCount() const { return m_count; }
    // The preset numbers of the last fill, in entry order.
    QList<int> presetNumbers() const { return m_numbers; }

protected:
    KivInterface *m_application; // not owned

private:
    int m_count;
    QList<int> m_numbers;
    bool m_save;
};

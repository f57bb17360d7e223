#pragma once

#include "client/base/qviewwidget.h"

class QActionShortcutConfigSubView;
class QActionShortcutUsedView;
class QTabWidget;

// The keyboard shortcut configuration ("ShortcutConfigView"): editor tabs for
// the global, view, PTZ and zoom tables and an overview of the keys bound in
// any context. It keeps nothing of its own. GUI thread only.
class QActionShortcutConfigView : public QViewWidget
{
    Q_OBJECT

public:
    QActionShortcutConfigView(KivInterface *application, const QString &id,
                              LocalSettingsInterface *localSettings,
                              GlobalSettingsInterface *globalSettings,
                              const QContextData &contextData, QWidget *parent = nullptr);

    QTabWidget *tabWidget() const { return m_tabWidget; }
    QActionShortcutConfigSubView *globalTab() const { return m_globalTab; }
    QActionShortcutConfigSubView *viewTab() const { return m_viewTab; }
    QActionShortcutConfigSubView *ptzTab() const { return m_ptzTab; }
    QActionShortcutConfigSubView *zoomTab() const { return m_zoomTab; }
    QActionShortcutUsedView *usedShortcutTab() const { return m_usedShortcutTab; }

private:
    QTabWidget *m_tabWidget = nullptr;
    QActionShortcutConfigSubView *m_globalTab = nullptr;
    QActionShortcutConfigSubView *m_viewTab = nullptr;
    QActionShortcutConfigSubView *m_ptzTab = nullptr;
    QActionShortcutConfigSubView *m_zoomTab = nullptr;
    QActionShortcutUsedView *m_usedShortcutTab = nullptr;
};

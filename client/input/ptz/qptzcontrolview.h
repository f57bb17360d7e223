#pragma once

#include "client/views/qtoolareaview.h"

// The floating PTZ control panel: a tool area preset with the direction,
// zoom and the first ten preset buttons, whose window size lives in its
// profile settings ("width", "height") and whose position lives in its local
// settings ("x", "y"). It can be resized, and its buttons rearranged, only in
// administrator mode.
//
// The application makes it, hidden, while a connection is up (groups
// "PtzControlView") and deletes it when the connection goes down;
// QPtzControlViewAction shows it. GUI thread only.
class QPtzControlView : public QToolAreaView
{
    Q_OBJECT

public:
    // The window size when nothing is stored: three cells by eight.
    static constexpr int DefaultWidth = 108;
    static constexpr int DefaultHeight = 288;

    QPtzControlView(KivInterface *application, const QString &id,
                    LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                    const QContextData &contextData, QWidget *parent = nullptr);
    ~QPtzControlView() override;

    // The 20 default buttons: action names and their cells, index-aligned.
    static const QStringList &defaultTypes();
    static const QList<QRect> &defaultRects();

    void saveSettings(SettingsInterface *settings) override;
    void loadSettings(SettingsInterface *settings) override;
    using QToolAreaView::loadSettings;
    using QToolAreaView::saveSettings;

public slots:
    void setResizable(bool enabled);

protected:
    void resizeEvent(QResizeEvent *event) override;
};

#pragma once

#include "client/base/qviewwidget.h"

#include <QtCore/QPointer>

class QGraphicsEmapItem;
class QGraphicsView;
class QLabel;
class QSlider;
class QToolButton;

// The view of one e-map (view type "emap", id "emap.<name>" optionally
// followed by more dot-separated parts): its title, a button up to the parent
// e-map, zoom buttons, the scene, and for a selected camera the rotation,
// angle of view and radius sliders, shown only to the administrator. It keeps
// no settings: the settings objects it is given are deleted at once.
// GUI thread only.
class QEmapView : public QViewWidget
{
    Q_OBJECT

public:
    static constexpr qreal ZoomFactor = 2.0;
    static constexpr int MaxZoomLevel = 3;

    QEmapView(KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
              GlobalSettingsInterface *globalSettings, const QContextData &contextData,
              QWidget *parent = nullptr);
    ~QEmapView() override;

    QString emapId() const { return m_emapId; }
    int zoomLevel() const { return m_zoomLevel; }
    QGraphicsEmapItem *selectedItem() const { return m_selected; }

    QGraphicsView *graphicsView() const { return m_graphicsView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QWidget *itemConfigWidget() const { return m_itemConfigWidget; }
    QToolButton *parentButton() const { return m_patentButton; }
    QSlider *rotationSlider() const { return m_rotationSlider; }
    QSlider *aovSlider() const { return m_aovSlider; }
    QSlider *radiusSlider() const { return m_radiusSlider; }

private slots:
    void onAdminLoginChanged(bool loggedIn);
    void itemSelectionChanged();
    void zoomIn();
    void zoomOut();
    void rotationChanged(int value);
    void aovChanged(int value);
    void radiusChanged(int value);

private:
    bool selectedIsCamera() const;

    QGraphicsView *m_graphicsView;
    QLabel *m_titleLabel;
    QWidget *m_itemConfigWidget;
    QToolButton *m_patentButton;
    QToolButton *m_zoomOutButton;
    QToolButton *m_zoomInButton;
    QSlider *m_rotationSlider;
    QSlider *m_aovSlider;
    QSlider *m_radiusSlider;
    QPointer<QGraphicsEmapItem> m_selected;
    QString m_emapId;
    int m_zoomLevel = 1;
};

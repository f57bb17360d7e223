#pragma once

#include <QtWidgets/QWidget>

class ArchiveInterface;
class IfDeviceManager;
class IfObjectManager;
class KivInterface;
class QArchMapBarWidget;
class QArchMapScaleWidget;
class QScrollArea;

// The time map of one archive player with its time scale: the bar widget in
// a scroll area above a 35 px scale. Wired once by init. GUI thread only.
//
// The scale spans the columns of the bar widget, not the frame's width: the
// scroll area's vertical scroll bar, margins and frame take columns from
// the bars, and a tick must stand over the pixel whose time a click there
// gives.
class QArchMapFullWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ScaleHeight = 35;

    explicit QArchMapFullWidget(QWidget *parent = nullptr);

    void init(KivInterface *app, IfDeviceManager *deviceManager, IfObjectManager *objectManager,
              ArchiveInterface *archive, int playerNumber);
    // 1 horizontal, 2 vertical; only the bars turn, the scale stays.
    void setOrientation(int orientation);

    QScrollArea *area() const { return m_area; }
    QArchMapBarWidget *barWidget() const { return m_barWidget; }
    QArchMapScaleWidget *scaleWidget() const { return m_scaleWidget; }

signals:
    void showMessage(const QString &text);

private slots:
    void onShowMessage(const QString &text);
    void onEnsureVisibleSelectedBarAt(const QPoint &point);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateScaleAxis();

    KivInterface *m_app = nullptr;
    QScrollArea *m_area;
    QArchMapBarWidget *m_barWidget = nullptr;
    QArchMapScaleWidget *m_scaleWidget = nullptr;
};

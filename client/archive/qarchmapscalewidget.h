#pragma once

#include "client/archive/qarchmapanimation.h"
#include "client/archive/qarchmapscalepainter.h"

#include <QtWidgets/QWidget>

class ArchiveInterface;
class ArchivePlayerInterface;

// The time scale under the time map: shows the map range of one archive
// player and slides with it. GUI thread only.
class QArchMapScaleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QArchMapScaleWidget(QWidget *parent = nullptr);

    void setArchive(ArchiveInterface *archive) { m_archive = archive; }
    void setPlayerNumber(int n);
    // The columns under the time map (QArchMapScalePainter::setAxis).
    void setAxis(int left, int width);

    int playerNumber() const { return m_playerNumber; }
    const QArchMapScalePainter &scale() const { return m_scale; }
    qint64 shownBegin() const { return m_beginAnimation.currentTime64(); }
    qint64 shownEnd() const { return m_endAnimation.currentTime64(); }
    qint64 targetBegin() const { return m_beginAnimation.endTime64(); }
    qint64 targetEnd() const { return m_endAnimation.endTime64(); }
    // Test seam: the length of the slide to a new range.
    void setAnimationDuration(int ms);

private slots:
    void onMapRangeChanged(qint64 from, qint64 to);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_playerNumber = -1;
    ArchiveInterface *m_archive = nullptr;
    QArchMapScalePainter m_scale;
    QObject *m_player = nullptr;
    QArchMapAnimation m_beginAnimation;
    QArchMapAnimation m_endAnimation;
};

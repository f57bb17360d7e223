#pragma once

#include <QtGui/QPainterPath>
#include <QtGui/QStaticText>
#include <QtWidgets/QWidget>

// A speech-balloon pop-up with a rich text: a 250 x 110 box whose pointed tip
// is its top-right corner. showAt puts the tip on a point; as a pop-up it
// closes on the next click outside it. GUI thread only.
class QBalloonToolTip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BalloonWidth = 250;
    static constexpr int BalloonHeight = 110;

    explicit QBalloonToolTip(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text.text(); }
    void showAt(const QPoint &point);
    const QPainterPath &outline() const { return m_outline; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStaticText m_text;
    QRect m_textRect{10, 40, 230, 60};
    QPainterPath m_outline;
};

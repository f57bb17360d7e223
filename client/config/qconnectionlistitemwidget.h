#pragma once

#include "client/app/qconnectionaddress.h"

#include <QtCore/QPoint>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

class KivInterface;
class QPropertyAnimation;

// One tile of the connection profile list: a profile's picture with its
// description, fading in after a delay, with a delete button that appears on
// hover; or the last tile "Add new profile ...". A click connects the profile
// (or asks to add one); a click on the delete button asks to remove it; the
// right button offers "Edit properties ...".
//
// GUI thread only.
class QConnectionListItemWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)
    Q_PROPERTY(qreal buttonAlpha READ buttonAlpha WRITE setButtonAlpha)

public:
    // Picture size of a profile tile and of the add tile's icon.
    static constexpr QSize PictureSize{300, 150};
    static constexpr int AddIconSize = 96;
    // A release this far (Manhattan) from its press is not a click.
    static constexpr int ClickDistance = 10;

    // A profile tile.
    QConnectionListItemWidget(KivInterface *application, QWidget *list,
                              const QConnectionAddress &address, int delayMs);
    // The add tile.
    QConnectionListItemWidget(KivInterface *application, QWidget *list, int delayMs);

    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    qreal buttonAlpha() const { return m_buttonAlpha; }
    void setButtonAlpha(qreal alpha);

    bool isAddEntry() const { return m_addEntry; }
    QConnectionAddress address() const { return m_address; }
    QPixmap picture() const { return m_picture; }
    // The delete button's area; empty for the add tile.
    QRect deleteButtonRect() const;

signals:
    void deleteTriggered(const QConnectionAddress &address);
    void configTriggered(const QConnectionAddress &address);
    void connectTriggered(const QConnectionAddress &address);
    void addItemTriggered();

public slots:
    void showItem();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void init(int delayMs);
    void showMenu(const QPoint &globalPos);

    KivInterface *m_application; // not owned
    QWidget *m_list;             // the owning list
    bool m_addEntry;
    qreal m_alpha = 0;
    qreal m_buttonAlpha = 0;
    QPoint m_pressPos;
    QPixmap m_picture;
    QPixmap m_buttonPicture;
    QConnectionAddress m_address;
    QPropertyAnimation *m_alphaAnimation = nullptr;
    QPropertyAnimation *m_buttonAlphaAnimation = nullptr;
};

#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class KivInterface;
class QPushButton;

// The container of an area's embedded view (an e-map, a browser ...) on a
// grid layout view, with an optional delete button in its top-right corner.
// A native child, so that it shows above the OpenGL picture. GUI thread only.
class QGridLayoutViewProxy : public QWidget
{
    Q_OBJECT

public:
    QGridLayoutViewProxy(KivInterface *application, QWidget *view, int area, bool noDeleteButton);

    void setWidget(QWidget *view);
    QWidget *widget() const { return m_view; }
    void setAreaRect(const QRect &rect);
    void showDeleteButton();
    void hideDeleteButton();
    QPushButton *deleteButton() const { return m_deleteButton; }
    int area() const { return m_area; }

signals:
    void closed(int id);

public slots:
    void onClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_view;
    QPushButton *m_deleteButton = nullptr;
    int m_area;
};

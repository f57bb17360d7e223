#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class KivInterface;
class LocalSettingsInterface;
class QAction;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The alert pop-up of the message centre: the current message, its action as
// a button and how many further messages wait. A frameless tool window that
// stays on top, can be dragged with the mouse and keeps its position in the
// local group "alertMessages" ("position"). Closing the shown message (close
// button or left double click) asks the centre for the next one.
//
// It follows the centre's currentMessageChanged(QString,QAction*) and
// messageCountChanged(int) and calls its nextMessage() slot. GUI thread only.
class QMessageDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxLabelWidth = 500;

    // `messageCenter` is not owned and must outlive the dialog's use of it.
    QMessageDialog(KivInterface *application, QObject *messageCenter, QWidget *parent = nullptr,
                   Qt::WindowFlags flags = {});
    ~QMessageDialog() override;

    QLabel *label() const { return m_label; }
    QWidget *actionWidget() const { return m_actionWidget; }
    QPushButton *closeButton() const { return m_closeButton; }

public slots:
    void changeDisplayedMessage(const QString &message, QAction *action);
    void adjustDialog();
    void adjustMessagesLeft(int count);
    void closeCurrentMessage();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void removeActionWidget();
    void storePosition();

    KivInterface *m_application; // not owned
    QPointer<QObject> m_messageCenter;
    QLabel *m_label;
    // Deleted with its action when the centre drops a message meanwhile.
    QPointer<QWidget> m_actionWidget;
    QHBoxLayout *m_layout;
    QPushButton *m_closeButton;
    LocalSettingsInterface *m_localSettings = nullptr; // child
    QPoint m_pressPoint;
    QPoint m_position;
    QString m_message;
    QString m_suffix;
    QPointer<QAction> m_currentAction;
    int m_messageCount = 0;
};

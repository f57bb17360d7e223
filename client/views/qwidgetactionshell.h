#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <QtWidgets/QWidgetAction>

// Hosts the widget of a widget action: the shell asks the action for a widget
// of its own, gives it its full rectangle and takes ownership of the action.
// Destroying the shell deletes the hosted widget, then the action.
// GUI thread only.
class QWidgetActionShell : public QWidget
{
    Q_OBJECT

public:
    QWidgetActionShell(QWidgetAction *action, QWidget *parent = nullptr);
    ~QWidgetActionShell() override;

    QWidgetAction *action() const { return m_action; }
    QWidget *hostedWidget() const { return m_widget; }

    // The hosted widget's size hint; invalid without one.
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidgetAction> m_action;
    QPointer<QWidget> m_widget;
};

#pragma once

#include <QtCore/QModelIndex>
#include <QtCore/QPoint>
#include <QtCore/QTimer>
#include <QtWidgets/QDialog>

class KivInterface;
class LocalSettingsInterface;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QQuickAccessCompleter;
class QQuickAccessManager;
class QStandardItemModel;
class QuickAccessItemInterface;

// The quick access pop-up: the icon and title of one quick access item and a
// number field with the item's numbered entries as its completion list. The
// typed entry is performed on Enter or a click in the list, on any key that
// is not part of the number, or after the manager's delay without typing.
// Frameless and moved by dragging anywhere on it; its position is kept in the
// local group "quickAccessDialog" ("position"), written 500 ms after the last
// move. GUI thread only; owned by the quick access manager.
class QQuickAccessDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int PositionSaveDelayMs = 500;

    QQuickAccessDialog(QQuickAccessManager *manager, KivInterface *application, QWidget *parent,
                       Qt::WindowFlags flags);
    ~QQuickAccessDialog() override;

    bool isActive() const { return m_active; }
    QuickAccessItemInterface *currentItem() const { return m_currentItem; }
    QLineEdit *lineEdit() const { return m_lineEdit; }
    QQuickAccessCompleter *completer() const { return m_completer; }
    QLabel *infoLabel() const { return m_infoLabel; }
    QStandardItemModel *model() const { return m_model; }
    // Test seam: the delay before a moved pop-up writes its position.
    void setPositionSaveDelay(int ms) { m_positionTimer.setInterval(ms); }

public slots:
    void prepareItem(const QString &itemId);
    // Performs entry n (0-based).
    void chooseElement(int elementNumber);
    void chooseElement(const QModelIndex &index);
    // Performs the completion list's current entry, if any, and hides.
    void chooseCurrentElement();
    void save();

protected slots:
    void startTimeout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void finish(int row);
    void hideAll();
    void placeList();

    KivInterface *m_application; // not owned
    QPoint m_dragOffset;
    QHBoxLayout *m_layout = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_infoLabel = nullptr;
    QQuickAccessManager *m_manager; // not owned
    QuickAccessItemInterface *m_currentItem = nullptr;
    LocalSettingsInterface *m_settings = nullptr; // owned
    QTimer m_timeoutTimer;
    QTimer m_positionTimer;
    QQuickAccessCompleter *m_completer = nullptr;
    QLineEdit *m_lineEdit = nullptr;
    QStandardItemModel *m_model = nullptr; // owned; replaced at every opening
    bool m_active = false;
    QPoint m_position;
};

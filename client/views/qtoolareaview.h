#pragma once

#include "client/base/qviewwidget.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class QDrag;

// A surface of freely placed action buttons on a grid of square cells, used
// like a tool bar. In administrator mode it is an editor: actions are dragged
// in (as plain text, from other tool areas, the toolbox or anything else),
// moved, restyled and removed; the arrangement lives in the view's profile
// settings as the aligned lists "types", "rects" and "styles". There the area
// takes the presses of its buttons, so a click on a button performs nothing;
// a change of administrator mode stops what a held button holds on.
//
// A stored entry whose action cannot be made (its plug-in is missing) is kept
// as a disabled placeholder, so it is written back at the next save instead
// of being lost.
//
// Registered as "ToolAreaView"; QPtzControlView builds on it. GUI thread only.
class QToolAreaView : public QViewWidget
{
    Q_OBJECT

public:
    // Edge of one cell and the gap between a cell rectangle and its button.
    static constexpr int CellSize = 36;
    static constexpr int ButtonMargin = 2;

    // One placed button: the action name, its cell rectangle and its tool
    // button style (0 icon only, 1 text only, 2 text beside icon, -1 the
    // toolkit's default). `available` is false for a placeholder.
    struct ButtonRecord
    {
        QString name;
        QRect rect;
        int style = -1;
        bool available = true;
    };

    QToolAreaView(KivInterface *application, const QString &id,
                  LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                  const QContextData &contextData, QWidget *parent = nullptr);
    ~QToolAreaView() override;

    // ---- cell geometry ----
    // Cells needed for a pixel size: max(1, ceil(px / 36)) per axis.
    static QSize cellsForSize(const QSize &pixels);
    // The top-left cell of a drop at `position` whose grab point inside the
    // dragged button is `hotSpot` (division rounds toward zero).
    static QPoint dropCell(const QPoint &position, const QPoint &hotSpot);
    // The pixels a cell rectangle covers, and the geometry of its button.
    static QRect pixelRect(const QRect &cells);
    static QRect buttonGeometry(const QRect &cells);
    // True unless `rect` intersects one of `occupied`.
    static bool isFreeRect(const QRect &rect, const QList<QRect> &occupied);

    // True unless `rect` intersects the rectangle of a visible button.
    bool isFreeRect(const QRect &rect) const;

    // Places a button for the action `name`; false when no action could be
    // made for it (nothing is recorded then).
    bool addToolButton(const QRect &rect, const QString &name, int style);
    void removeToolButton(QWidget *widget);
    void removeAllButtons();

    // The buttons in the order they were placed, and their records.
    QList<QWidget *> buttons() const;
    ButtonRecord record(QWidget *button) const;
    QWidget *buttonFor(const QString &name) const;

    bool paintGrid() const { return m_paintGrid; }
    bool showEmptyHint() const { return m_showEmptyHint; }
    void setShowEmptyHint(bool show);

    // The drag in progress over the area: (0,0), invalid size, free when none.
    QPoint currentDropCell() const { return m_dropCell; }
    QSize currentDropSize() const { return m_dropSize; }
    bool isDropFree() const { return m_dropFree; }

    // PersistentObjectInterface
    void saveSettings(SettingsInterface *settings) override;
    void loadSettings(SettingsInterface *settings) override;
    using QViewWidget::loadSettings;
    using QViewWidget::saveSettings;

public slots:
    void setPaintGrid(bool paintGrid);
    void displayObjectContextMenu(QWidget *object, const QPoint &pos);

protected:
    // For subclasses that load their own way once they are built: the
    // constructor above loads at its end, this one does not.
    struct NoLoad
    {
    };
    QToolAreaView(KivInterface *application, const QString &id,
                  LocalSettingsInterface *localSettings, GlobalSettingsInterface *globalSettings,
                  const QContextData &contextData, QWidget *parent, NoLoad);

    // The buttons as stored: three lists ("types", "rects", "styles") paired
    // by position.
    struct StoredButtons
    {
        QStringList types;
        QVariantList rects;
        QVariantList styles;

        bool isEmpty() const { return types.isEmpty() && rects.isEmpty() && styles.isEmpty(); }
    };
    // The lists the settings hold (empty for none).
    static StoredButtons storedButtons(SettingsInterface *settings);
    // Adds the stored entries, up to the shortest list; entries with an empty
    // name are skipped, those whose action cannot be made become placeholders.
    void addStoredButtons(const StoredButtons &buttons);
    // Writes the lists of the current records (placeholders included); the
    // caller holds the settings' write lock.
    void writeButtons(SettingsInterface *settings) const;

    bool isAdministrator() const;

    // Starts dragging `widget` (a placed button).
    void startDrag(QWidget *widget);
    // Runs the drag; a seam for tests, which cannot drive the platform's drag.
    virtual Qt::DropAction execDrag(QDrag *drag);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void stopHeldButtons();

private:
    struct Entry
    {
        QWidget *widget;
        ButtonRecord record;
    };

    void init();
    QWidget *createToolButton(const QString &name, int style);
    void placeButton(QWidget *button, const ButtonRecord &record);
    void addPlaceholder(const QRect &rect, const QString &name, int style);
    Entry *entryFor(QWidget *widget);
    const Entry *entryFor(QWidget *widget) const;
    void updateButtonGeometry(QWidget *button);
    void setButtonStyle(QWidget *button, int style);
    void setDropCell(const QPoint &cell);
    void setDropSize(const QSize &size);
    void resetDrop();
    QPoint dropCellOf(const QDropEvent *event) const;
    QSize dropSizeOf(const QDropEvent *event);

    bool m_paintGrid = false;
    bool m_showEmptyHint = true;
    QPoint m_dropCell;
    QSize m_dropSize;
    bool m_dropFree = true;
    QPointer<QWidget> m_dragSource;
    QPoint m_pressPoint;
    QList<Entry> m_entries;
};

#pragma once

// Measures how well each enabled control of a window stands out from its own
// background, on the pixels the window renders (WCAG contrast ratio): the
// text and the picture of buttons, labels, tabs, menu entries, items of
// lists, trees and tables, header sections, group titles, fields, and the
// boxes of check boxes, radio buttons and checkable menu entries. A text or
// picture is found by drawing the control once with it and once without it
// (a blank picture of the same size, a blank text): the pixels that differ
// are its ink, measured against what lies beneath them. Where a control
// cannot be drawn without it (a tab's or a cell's text, a box), the ink is
// the most contrasting pixels of its area against the area's commonest
// colour. Disabled and hidden controls are passed over.

#include "tests/client/iconcheck.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace contrastcheck {

// The lowest contrast a text or picture of an enabled control may have.
inline constexpr double Least = 3.0;

struct Reading
{
    QString where;
    double contrast;
};

// `rect` of `widget` as its window renders it, with the backgrounds of
// everything beneath.
inline QImage rendered(QWidget *widget, const QRect &rect)
{
    QWidget *top = widget->window();
    const QRect inTop(widget->mapTo(top, rect.topLeft()), rect.size());
    return top->grab(inTop).toImage().convertToFormat(QImage::Format_RGB32);
}

// The contrast that the `pixels` most contrasting pixels that differ
// between `with` and `without` reach against what `without` shows there;
// below 0 when fewer pixels differ (nothing drawn there).
inline double changedContrast(const QImage &with, const QImage &without, int pixels = 8)
{
    if (with.size() != without.size())
        return -1.0;
    std::vector<double> contrasts;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                contrasts.push_back(iconcheck::contrast(with.pixelColor(x, y), without.pixelColor(x, y)));
    if (contrasts.size() < size_t(pixels))
        return -1.0;
    std::nth_element(contrasts.begin(), contrasts.begin() + pixels - 1, contrasts.end(), std::greater<>());
    return contrasts[size_t(pixels - 1)];
}

// A picture against the ground it stands on, which may be a tile of its
// own: the most contrasting pixels of the box where `with` (drawn with the
// picture) and `without` (without it) differ, against the commonest colour
// in that box of `with` (the tile's colour where the picture brings one);
// below 0 when nothing differs.
inline double pictureOnItsGround(const QImage &with, const QImage &without)
{
    if (with.size() != without.size())
        return -1.0;
    QRect box;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    if (box.isEmpty())
        return -1.0;
    const QImage picture = with.copy(box);
    return iconcheck::inkContrast(picture, iconcheck::dominantColour(picture));
}

// The ink of `area` against `background` (its commonest colour when
// invalid).
inline double areaContrast(const QImage &area, const QColor &background = QColor())
{
    if (area.isNull())
        return -1.0;
    return iconcheck::inkContrast(area, background.isValid() ? background : iconcheck::dominantColour(area));
}

// An icon that draws nothing, in place of a real one of any size.
inline QIcon blankIcon()
{
    QPixmap blank(128, 128);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

// Walks windows and collects a reading for every text and picture of their
// enabled controls.
class Walk
{
public:
    explicit Walk(QString screen) : m_screen(std::move(screen)) {}

    // `root` and every control inside it.
    void walk(QWidget *root)
    {
        visit(root);
        for (QWidget *widget : root->findChildren<QWidget *>())
            visit(widget);
        // A menu's entries, and those of its sub-menus.
        if (auto *menu = qobject_cast<QMenu *>(root))
            walkMenu(menu, 0);
    }

    const QList<Reading> &readings() const { return m_readings; }
    // The readings below the least contrast, one a line.
    QStringList low() const
    {
        QStringList found;
        for (const Reading &reading : m_readings)
            if (reading.contrast < Least)
                found << QStringLiteral("%1: %2:1").arg(reading.where).arg(reading.contrast, 0, 'f', 2);
        return found;
    }

private:
    static QString describe(const QObject *object)
    {
        return QStringLiteral("%1 \"%2\"").arg(QLatin1String(object->metaObject()->className()),
                                               object->objectName());
    }

    void add(const QString &where, double contrast)
    {
        if (contrast >= 0)
            m_readings.append({m_screen + QStringLiteral(": ") + where, contrast});
    }

    // Whether a person sees `widget` and may use it.
    static bool usable(QWidget *widget)
    {
        return widget->isVisible() && widget->isEnabled() && !widget->visibleRegion().isEmpty();
    }

    // The difference `change` makes to `rect` of `widget`; `undo` puts it
    // back.
    static double difference(QWidget *widget, const QRect &rect, const std::function<void()> &change,
                             const std::function<void()> &undo)
    {
        const QImage with = rendered(widget, rect);
        change();
        const QImage without = rendered(widget, rect);
        undo();
        return changedContrast(with, without);
    }

    void visit(QWidget *widget)
    {
        if (!usable(widget))
            return;
        const QString where = describe(widget);
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            visitButton(where, button);
        else if (auto *label = qobject_cast<QLabel *>(widget))
            visitLabel(where, label);
        else if (auto *tabs = qobject_cast<QTabBar *>(widget))
            visitTabs(where, tabs);
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
            visitCombo(where, combo);
        else if (auto *edit = qobject_cast<QLineEdit *>(widget))
            visitLineEdit(where, edit);
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            visitGroup(where, group);
        else if (auto *header = qobject_cast<QHeaderView *>(widget))
            visitHeader(where, header);
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget))
            visitItems(where, view);
        else if (qobject_cast<QTextEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget))
            visitTextArea(where, static_cast<QAbstractScrollArea *>(widget));
    }

    void visitButton(const QString &where, QAbstractButton *button)
    {
        const QString what = where + QStringLiteral(" \"%1\"").arg(button->text().isEmpty() ? button->toolTip()
                                                                                          : button->text());
        QSignalBlocker blocker(button);
        auto *tool = qobject_cast<QToolButton *>(button);
        const bool showsIcon = !button->icon().isNull() && !(tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly);
        const bool showsText = !button->text().trimmed().isEmpty()
            && !(tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly);
        if (showsIcon) {
            const QIcon icon = button->icon();
            add(what + QStringLiteral(" icon"),
                difference(button, button->rect(), [&] { button->setIcon(blankIcon()); },
                           [&] { button->setIcon(icon); }));
        }
        if (showsText) {
            const QString text = button->text();
            add(what + QStringLiteral(" text"),
                difference(button, button->rect(), [&] { button->setText(QStringLiteral(" ")); },
                           [&] { button->setText(text); }));
        }
        // The box of a check box or radio button, against the button's
        // background.
        const bool radio = qobject_cast<QRadioButton *>(button);
        if (radio || qobject_cast<QCheckBox *>(button)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect box = button->style()->subElementRect(
                radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
            const QImage shown = rendered(button, button->rect());
            add(what + QStringLiteral(" box"),
                areaContrast(shown.copy(box & button->rect()), iconcheck::dominantColour(shown)));
        }
    }

    void visitLabel(const QString &where, QLabel *label)
    {
        QSignalBlocker blocker(label);
        const QPixmap picture = label->pixmap();
        if (!picture.isNull()) {
            QPixmap blank(picture.size());
            blank.fill(Qt::transparent);
            add(where + QStringLiteral(" picture"),
                difference(label, label->rect(), [&] { label->setPixmap(blank); },
                           [&] { label->setPixmap(picture); }));
        } else if (!label->text().trimmed().isEmpty()) {
            const QString text = label->text();
            add(where + QStringLiteral(" \"%1\"").arg(text.left(40)),
                difference(label, label->rect(), [&] { label->setText(QStringLiteral(" ")); },
                           [&] { label->setText(text); }));
        }
    }

    void visitTabs(const QString &where, QTabBar *tabs)
    {
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect rect = tabs->tabRect(i) & tabs->rect();
            if (rect.isEmpty() || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                continue;
            const QString what = where + QStringLiteral(" tab \"%1\"").arg(tabs->tabText(i));
            const QIcon icon = tabs->tabIcon(i);
            if (!icon.isNull())
                add(what + QStringLiteral(" icon"),
                    difference(tabs, rect, [&] { tabs->setTabIcon(i, blankIcon()); },
                               [&] { tabs->setTabIcon(i, icon); }));
            if (tabs->tabText(i).trimmed().isEmpty())
                continue;
            // The text, inside the tab's frame, without the icon.
            const QRect inside = rect.adjusted(3, 3, -3, -3);
            if (!icon.isNull())
                tabs->setTabIcon(i, blankIcon());
            const QImage shown = rendered(tabs, inside);
            if (!icon.isNull())
                tabs->setTabIcon(i, icon);
            add(what + QStringLiteral(" text"), areaContrast(shown));
        }
    }

    void visitCombo(const QString &where, QComboBox *combo)
    {
        if (combo->isEditable() || combo->currentText().trimmed().isEmpty())
            return; // an editable one's text is its line edit's
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.subControls = QStyle::SC_All;
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        add(where + QStringLiteral(" \"%1\"").arg(combo->currentText()),
            areaContrast(rendered(combo, field & combo->rect())));
    }

    void visitLineEdit(const QString &where, QLineEdit *edit)
    {
        if (edit->text().trimmed().isEmpty() || edit->echoMode() == QLineEdit::NoEcho)
            return;
        const QRect inside = edit->rect().adjusted(3, 3, -3, -3);
        add(where + QStringLiteral(" \"%1\"").arg(edit->echoMode() == QLineEdit::Normal ? edit->text() : QString()),
            areaContrast(rendered(edit, inside)));
    }

    void visitGroup(const QString &where, QGroupBox *group)
    {
        if (group->title().trimmed().isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        if (group->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, group);
        add(where + QStringLiteral(" title \"%1\"").arg(group->title()),
            areaContrast(rendered(group, title & group->rect())));
    }

    void visitHeader(const QString &where, QHeaderView *header)
    {
        const QAbstractItemModel *model = header->model();
        if (!model)
            return;
        for (int section = 0; section < std::min(header->count(), 12); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const QString text = model->headerData(section, header->orientation()).toString();
            if (text.trimmed().isEmpty())
                continue;
            const int at = header->sectionViewportPosition(section);
            const int size = header->sectionSize(section);
            const QRect rect = (header->orientation() == Qt::Horizontal
                                    ? QRect(at, 0, size, header->height())
                                    : QRect(0, at, header->width(), size))
                                   .adjusted(2, 2, -2, -2)
                & header->viewport()->rect();
            if (rect.width() < 4 || rect.height() < 4)
                continue;
            add(where + QStringLiteral(" section \"%1\"").arg(text), areaContrast(rendered(header->viewport(), rect)));
        }
    }

    // The items a person sees: text and picture of each, the picture apart
    // where the view's items can be drawn without it.
    void visitItems(const QString &where, QAbstractItemView *view)
    {
        QAbstractItemModel *model = view->model();
        if (!model)
            return;
        auto *tree = qobject_cast<QTreeView *>(view);
        // The first items a person sees, of the first rows.
        int budget = 80;
        int scanned = 0;
        std::function<void(const QModelIndex &, int)> rows = [&](const QModelIndex &parent, int depth) {
            for (int row = 0; row < model->rowCount(parent) && budget > 0 && scanned < 300; ++row, ++scanned) {
                for (int column = 0; column < std::min(model->columnCount(parent), 8); ++column) {
                    const QModelIndex index = model->index(row, column, parent);
                    if (visitItem(where, view, index))
                        --budget;
                }
                const QModelIndex first = model->index(row, 0, parent);
                if (tree && depth < 4 && tree->isExpanded(first))
                    rows(first, depth + 1);
            }
        };
        rows(view->rootIndex(), 0);
    }

    bool visitItem(const QString &where, QAbstractItemView *view, const QModelIndex &index)
    {
        QWidget *viewport = view->viewport();
        const QRect rect = view->visualRect(index) & viewport->rect();
        if (rect.width() < 4 || rect.height() < 4 || !(index.flags() & Qt::ItemIsEnabled))
            return false;
        const QString text = index.data().toString();
        const QVariant decoration = index.data(Qt::DecorationRole);
        const bool picture = decoration.typeId() == QMetaType::QIcon || decoration.typeId() == QMetaType::QPixmap;
        if (text.trimmed().isEmpty() && !picture)
            return false;
        const QString what = where + QStringLiteral(" item \"%1\"").arg(text.left(40));
        // The picture apart where the item can be drawn without it.
        const auto setIcon = decoration.typeId() == QMetaType::QIcon ? itemIconSetter(view, index)
                                                                     : std::function<void(const QIcon &)>();
        QImage textOnly;
        if (picture && setIcon) {
            const QIcon icon = decoration.value<QIcon>();
            QSignalBlocker blocker(view->model());
            const QImage with = rendered(viewport, rect);
            setIcon(blankIcon());
            textOnly = rendered(viewport, rect);
            setIcon(icon);
            add(what + QStringLiteral(" icon"), changedContrast(with, textOnly));
        }
        if (!text.trimmed().isEmpty())
            add(what + QStringLiteral(" text"), areaContrast(textOnly.isNull() ? rendered(viewport, rect) : textOnly));
        else if (picture && !setIcon)
            add(what + QStringLiteral(" icon"), areaContrast(rendered(viewport, rect)));
        return true;
    }

    // Sets the picture of an item of the toolkit's item widgets.
    static std::function<void(const QIcon &)> itemIconSetter(QAbstractItemView *view, const QModelIndex &index)
    {
        if (auto *tree = qobject_cast<QTreeWidget *>(view)) {
            if (QTreeWidgetItem *item = tree->itemFromIndex(index))
                return [item, column = index.column()](const QIcon &icon) { item->setIcon(column, icon); };
        } else if (auto *list = qobject_cast<QListWidget *>(view)) {
            if (QListWidgetItem *item = list->item(index.row()))
                return [item](const QIcon &icon) { item->setIcon(icon); };
        } else if (auto *table = qobject_cast<QTableWidget *>(view)) {
            if (QTableWidgetItem *item = table->item(index.row(), index.column()))
                return [item](const QIcon &icon) { item->setIcon(icon); };
        }
        return {};
    }

    void visitTextArea(const QString &where, QAbstractScrollArea *area)
    {
        const QString text = qobject_cast<QTextEdit *>(area) ? static_cast<QTextEdit *>(area)->toPlainText()
                                                            : static_cast<QPlainTextEdit *>(area)->toPlainText();
        if (text.trimmed().isEmpty())
            return;
        QWidget *viewport = area->viewport();
        add(where + QStringLiteral(" text"), areaContrast(rendered(viewport, viewport->rect())));
    }

    void walkMenu(QMenu *menu, int depth)
    {
        const QString where = describe(menu) + QStringLiteral(" \"%1\"").arg(menu->title());
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
                continue;
            const QRect row = menu->actionGeometry(action) & menu->rect();
            if (row.isEmpty())
                continue;
            const QString what = where + QStringLiteral(" entry \"%1\"").arg(action->text());
            QSignalBlocker blocker(action);
            const QIcon icon = action->icon();
            const bool showsIcon = !icon.isNull() && action->isIconVisibleInMenu();
            QImage textOnly = rendered(menu, row);
            if (showsIcon) {
                const QImage with = textOnly;
                action->setIcon(blankIcon());
                textOnly = rendered(menu, row);
                add(what + QStringLiteral(" icon"), changedContrast(with, textOnly));
            }
            // The box of a checkable entry: where checking it changes the
            // row, in both states, against the row's background.
            if (action->isCheckable()) {
                const bool checked = action->isChecked();
                const QImage now = rendered(menu, row);
                action->setChecked(!checked);
                const QImage other = rendered(menu, row);
                action->setChecked(checked);
                QRect box;
                for (int y = 0; y < now.height(); ++y)
                    for (int x = 0; x < now.width(); ++x)
                        if (now.pixel(x, y) != other.pixel(x, y))
                            box |= QRect(x, y, 1, 1);
                if (!box.isEmpty()) {
                    box = box.adjusted(-3, -3, 3, 3) & now.rect();
                    const QColor background = iconcheck::dominantColour(now);
                    add(what + QStringLiteral(" box"),
                        std::min(areaContrast(now.copy(box), background), areaContrast(other.copy(box), background)));
                }
            }
            if (showsIcon)
                action->setIcon(icon);
            if (!action->text().trimmed().isEmpty())
                add(what + QStringLiteral(" text"), areaContrast(textOnly));
            if (QMenu *sub = action->menu(); sub && depth < 3) {
                blocker.unblock();
                sub->popup(menu->mapToGlobal(row.topRight()));
                walkMenu(sub, depth + 1);
                sub->hide();
            }
        }
    }

    QString m_screen;
    QList<Reading> m_readings;
};

} // namespace contrastcheck

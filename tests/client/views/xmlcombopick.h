#pragma once

// Picks an entry of a QXmlComboBox as a person does: the popup opened with a
// click on the box or with F4, the entry clicked or reached with the arrows
// and taken with Return.

#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "tests/client/widgettest.h"
#include "tests/support/kivtest.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QScopeGuard>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtWidgets/QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace viewstest {

enum class PickBy { Mouse, Keys };

inline const char *pickByName(PickBy by)
{
    return by == PickBy::Mouse ? "mouse" : "keys";
}

// Opens the popup of `box` (shown) and picks the entry of `object`. Fails the
// test when the popup does not open, the entry is missing or the keys do not
// reach it; returns with the popup closed.
inline void pickInPopup(QXmlComboBox *box, const QString &object, PickBy by)
{
    ASSERT_TRUE(box->isVisible());
    QTreeWidget *list = box->tree();
    QElapsedTimer opened;
    // The popup takes a release within a double-click interval of its opening
    // near the place of the press that opened it for that press's own; a
    // person's click on an entry comes later. The interval is shortened
    // rather than waited out.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
    hints->setMouseDoubleClickInterval(1);
    if (by == PickBy::Mouse) {
        widgettest::click(box, box->rect().center());
    } else {
        box->setFocus();
        widgettest::pressKey(box, Qt::Key_F4);
    }
    opened.start();
    ASSERT_TRUE(kivtest::waitUntil([&] { return list->isVisible() && opened.elapsed() > 5; }, 5000));
    // The popup's own timers of that interval run out here.
    QCoreApplication::processEvents();
    // The entry as the open popup shows it: laid out, in view (a refill of
    // the box lays the popup out anew).
    QTreeWidgetItem *item = nullptr;
    const auto shown = [&] {
        item = nullptr;
        for (QTreeWidgetItemIterator it(list); *it && !item; ++it) {
            if (static_cast<QXmlTreeWidgetItem *>(*it)->object() == object)
                item = *it;
        }
        if (!item)
            return false;
        list->scrollToItem(item);
        const QRect rect = list->visualItemRect(item);
        return !rect.isEmpty() && list->viewport()->rect().contains(rect.center());
    };
    ASSERT_TRUE(kivtest::waitUntil(shown, 5000)) << qPrintable(object);
    if (by == PickBy::Mouse) {
        const QPoint at = list->visualItemRect(item).center();
        widgettest::sendMouse(list->viewport(), QEvent::MouseMove, at);
        ASSERT_EQ(list->currentItem(), item) << "the mouse is not on the entry";
        widgettest::click(list->viewport(), at);
    } else {
        while (list->currentItem() != item) {
            const QTreeWidgetItem *before = list->currentItem();
            const bool below
                = !before || list->visualItemRect(item).top() > list->visualItemRect(before).top();
            widgettest::pressKey(list, below ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(list->currentItem(), before) << "the keys do not reach the entry";
        }
        widgettest::pressKey(list, Qt::Key_Return);
    }
    ASSERT_TRUE(kivtest::waitUntil([&] { return !list->isVisible(); }, 5000));
}

} // namespace viewstest

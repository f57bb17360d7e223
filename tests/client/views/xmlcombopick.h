#pragma once

// Picks an entry of a QXmlComboBox as a person does: the popup opened with a
// click on the box or with F4, the entry clicked or reached with the arrows
// and taken with Return.

#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"
#include "tests/client/widgettest.h"
#include "tests/support/kivtest.h"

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
    if (by == PickBy::Mouse) {
        widgettest::click(box, box->rect().center());
    } else {
        box->setFocus();
        widgettest::pressKey(box, Qt::Key_F4);
    }
    ASSERT_TRUE(kivtest::waitUntil([&] { return list->isVisible(); }, 5000));
    QTreeWidgetItem *item = nullptr;
    for (QTreeWidgetItemIterator it(list); *it && !item; ++it) {
        if (static_cast<QXmlTreeWidgetItem *>(*it)->object() == object)
            item = *it;
    }
    ASSERT_NE(item, nullptr) << qPrintable(object);
    if (by == PickBy::Mouse) {
        const QPoint at = list->visualItemRect(item).center();
        widgettest::sendMouse(list->viewport(), QEvent::MouseMove, at);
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

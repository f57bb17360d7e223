/*
 * Creates labels, line edits and spin boxes with their object names set in one step; the parent
 * owns each result, so callers do not delete it.
 */
#include "client/config/qformwidgets.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

namespace FormWidgets {

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *widget = new QLabel(text, parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, bool password)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The range must come first: a new spin box ends at 99, so setting 9000 before it would leave
    // 99.
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

} // namespace FormWidgets

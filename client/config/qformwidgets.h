#pragma once

class QLabel;
class QLineEdit;
class QSpinBox;
class QString;
class QWidget;

// The widget makers of the configuration dialogs: a child of `parent` named
// `name`, the name the tests and style sheets find it by. GUI thread only.
namespace FormWidgets {

QLabel *label(QWidget *parent, const char *name, const QString &text);
QLineEdit *lineEdit(QWidget *parent, const char *name, bool password = false);
QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum, int value);

} // namespace FormWidgets

#pragma once

#include <QtWidgets/QDialog>

class QCheckBox;
class QLineEdit;

// Asks for a scheduler task's title and whether it is enabled.
class QSetTaskItemDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QSetTaskItemDialog(QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    bool isTaskEnabled() const;
    void setTaskEnabled(bool enabled);

private:
    QLineEdit *m_lineEdit = nullptr;
    QCheckBox *m_checkBox = nullptr;
};

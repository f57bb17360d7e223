/*
 * Builds a small form with a title field and an enabled box, and closes with accept or reject. It
 * stores nothing itself: the caller fills it through the setters, runs it, and reads the getters
 * afterwards. The fields keep their edited contents after a cancel too, so the dialog result
 * decides whether they may be used.
 */
#include "client/scheduler/qsettaskitemdialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

QSetTaskItemDialog::QSetTaskItemDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("QSetTaskItemDialog"));
    setWindowTitle(tr("Task info"));
    resize(392, 107);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto *nameRow = new QHBoxLayout;
    nameRow->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(tr("Name:"), this);
    label->setObjectName(QStringLiteral("label"));
    nameRow->addWidget(label);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    nameRow->addWidget(m_lineEdit);
    m_checkBox = new QCheckBox(tr("Enabled"), this);
    m_checkBox->setObjectName(QStringLiteral("checkBox"));
    nameRow->addWidget(m_checkBox);
    layout->addLayout(nameRow);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttonRow->addStretch();
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    buttonRow->addWidget(ok);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttonRow->addWidget(cancel);
    layout->addLayout(buttonRow);

    // OK goes straight to accept() without looking at the text, so an empty title reaches the
    // caller as an accepted one.
    connect(ok, &QPushButton::released, this, &QDialog::accept);
    connect(cancel, &QPushButton::released, this, &QDialog::reject);
}

// Returns the text exactly as typed, with leading and trailing blanks kept.
QString QSetTaskItemDialog::title() const
{
    return m_lineEdit->text();
}

void QSetTaskItemDialog::setTitle(const QString &title)
{
    m_lineEdit->setText(title);
}

bool QSetTaskItemDialog::isTaskEnabled() const
{
    return m_checkBox->isChecked();
}

void QSetTaskItemDialog::setTaskEnabled(bool enabled)
{
    // Only the two definite states are set, which matches isTaskEnabled() reading the box as a
    // plain yes or no.
    m_checkBox->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
}

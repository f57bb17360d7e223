/*
 * Offers the icon manager's names in a combo box and leaves the outcome in m_icon, which the
 * caller reads through selectedIcon once the dialog has closed. The constructor builds the
 * controls, fills the list once and then connects the signals; a change of the check box fills the
 * list again. OK stores the selected name and Restore default stores an empty one, and both accept
 * the dialog. Cancel rejects it and leaves m_icon as it was, so the caller needs the dialog's
 * result to tell a cancel from the default icon.
 */
#include "client/views/qgeticondialog.h"

#include "client/app/qiconmanager.h"
#include "client/base/iconmanagerinterface.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

// The filter prefix is the part of the id before its first dot: "video.12" gives "video", and an
// id without a dot is used whole.
QGetIconDialog::QGetIconDialog(IconManagerInterface *icons, QWidget *parent, const QString &object)
    : QDialog(parent), m_prefix(object.section(QLatin1Char('.'), 0, 0)), m_icons(icons)
{
    setObjectName(QStringLiteral("QGetIconDialogClass"));
    setWindowTitle(tr("Choose icon"));
    setMinimumSize(250, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto *row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *label = new QLabel(tr("Icon:"), this);
    label->setObjectName(QStringLiteral("label"));
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("comboBox"));
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_list->setIconSize(QSize(24, 24));
    auto *hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("label_2"));
    kivSetLabelPixmap(hint, nullptr, QStringLiteral("info"), 32);
    hint->setFixedSize(32, 32);
    hint->setToolTip(tr(
        "<html><head/><body><p>You can add your own icons to the application <span style=\" "
        "font-weight:600;\">/icons</span> subdirectory. </p><p>Icons have to be in <span style=\" "
        "font-weight:600;\">*.png</span> format with size 32x32 or more. </p><p>You can also add "
        "files with the same name and <span style=\" font-weight:600;\">off_</span> and <span "
        "style=\" font-weight:600;\">on_</span> prefix for inactive and active version of an "
        "icon.</p></body></html>"));
    row->addWidget(label);
    row->addWidget(m_list);
    row->addWidget(hint);
    layout->addLayout(row);

    m_showAll = new QCheckBox(tr("Show all available icons"), this);
    m_showAll->setObjectName(QStringLiteral("showAllIcons"));
    layout->addWidget(m_showAll);

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addStretch();
    auto *restore = new QPushButton(tr("Restore default"), this);
    restore->setObjectName(QStringLiteral("restoreDefaultButton"));
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(restore);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Filled only now because updateIconList reads m_showAll and writes m_list, so both must
    // exist.
    updateIconList();
    connect(m_showAll, &QCheckBox::stateChanged, this, &QGetIconDialog::updateIconList);
    connect(ok, &QPushButton::pressed, this, &QGetIconDialog::okPressed);
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
    connect(restore, &QPushButton::pressed, this, &QGetIconDialog::restoreDefaultPressed);
}

void QGetIconDialog::updateIconList()
{
    m_list->clear();
    if (!m_icons)
        return;
    // An empty prefix, as from an empty object id, would match every name anyway, so it counts as
    // showing all.
    const bool all = m_showAll->isChecked() || m_prefix.isEmpty();
    for (const QString &name : m_icons->iconNames()) {
        // A plain prefix test without the dot: "video" takes "video.12" and also "videowall".
        if (all || name.startsWith(m_prefix))
            m_list->addItem(m_icons->icon(name, IconManagerInterface::Plain), name);
    }
}

void QGetIconDialog::okPressed()
{
    // An empty list has an empty current text, so OK then gives the same result as Restore
    // default.
    m_icon = m_list->currentText();
    accept();
}

void QGetIconDialog::restoreDefaultPressed()
{
    m_icon.clear();
    accept();
}

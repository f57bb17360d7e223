/*
 * Builds a strip of fixed height with one Apply button at its right end. It reacts to nothing
 * itself: the button is handed out through button() for the owner to connect.
 */
#include "client/config/qconfigurationapplybar.h"

#include "client/app/qiconmanager.h"
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

QConfigurationApplyBar::QConfigurationApplyBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("configApplyWidget"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(50);
    setBaseSize(0, 50);
    auto *bar = new QHBoxLayout(this);
    bar->setObjectName(QStringLiteral("horizontalLayout_2"));
    bar->setSpacing(0);
    bar->setContentsMargins(30, 15, 30, 15);
    // The expanding spacer takes the free width and so pushes the button to the right.
    bar->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_button = new QPushButton(QStringLiteral(" ") + tr("Apply"), this);
    m_button->setObjectName(QStringLiteral("configApplyButton"));
    m_button->setIcon(kivIcon(nullptr, QStringLiteral("apply")));
    m_button->setIconSize(QSize(26, 26));
    m_button->setMinimumSize(100, 40);
    bar->addWidget(m_button);
}

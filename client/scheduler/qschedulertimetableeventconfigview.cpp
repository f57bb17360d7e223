/*
 * Lets the user edit a title and a weekly grid of quarter hours. Loading copies the stored flags
 * one by one into the bit array of the drawing widget, and pressing the OK button copies them back
 * into the request. Both directions use the same cell index, so the record and the widget must
 * agree on the order and the number of cells.
 */
#include "client/scheduler/qschedulertimetableeventconfigview.h"

#include "client/app/qiconmanager.h"
#include "client/scheduler/qtimetablewidget.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

QSchedulerTimeTableEventConfigView::QSchedulerTimeTableEventConfigView(
    KivInterface *application, const QString &id, LocalSettingsInterface *localSettings,
    GlobalSettingsInterface *globalSettings, const QContextData &contextData, QWidget *parent)
    : QSchedulerItemConfigView(application, id, localSettings, globalSettings, contextData, parent)
{
    setObjectName(QStringLiteral("QSchedulerTimeTableEventConfigView"));
    setWindowTitle(tr("Time table"));
    resize(643, 427);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    auto *titleRow = new QHBoxLayout;
    titleRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *titleLabel = new QLabel(tr("Title"), this);
    titleLabel->setObjectName(QStringLiteral("label_2"));
    titleRow->addWidget(titleLabel);
    m_titleEdit = new QLineEdit(this);
    m_titleEdit->setObjectName(QStringLiteral("titleEdit"));
    titleRow->addWidget(m_titleEdit);
    layout->addLayout(titleRow);

    m_drawWidget = new QTimeTableWidget(this);
    m_drawWidget->setObjectName(QStringLiteral("drawWidget"));
    // The widget lays out its cells once with fixed pixel sizes and never rescales them. The grid
    // ends at 20 + 96 * 6 = 596 across and 20 + 7 * 40 = 300 down, which fits this size.
    m_drawWidget->setMinimumSize(600, 320);
    m_drawWidget->setMaximumSize(600, 320);
    layout->addWidget(m_drawWidget);

    auto *buttons = makeButtonRow(QStringLiteral("horizontalLayout"));
    auto *info = new QLabel(this);
    info->setObjectName(QStringLiteral("label_3"));
    kivSetLabelPixmap(info, application, QStringLiteral("info"), 16);
    // Inserting at 0 and 1 puts the icon and then the hint ahead of what makeButtonRow has already
    // placed in the row.
    buttons->insertWidget(0, info);
    auto *hint = new QLabel(tr("Press Ctrl + left mouse button to deselect area"), this);
    hint->setObjectName(QStringLiteral("label"));
    buttons->insertWidget(1, hint);
    layout->addLayout(buttons);

    connect(okButton(), &QPushButton::pressed, this,
            &QSchedulerTimeTableEventConfigView::configureEvent);
}

void QSchedulerTimeTableEventConfigView::load()
{
    loadItem<IfGetTimeTable>([this](const IfGetTimeTable::Response &response) {
        m_titleEdit->setText(response.title);
        // Runs over 7 * 96 = 672 cells. Index 102, for example, is row 1, column 6: Tuesday from
        // 01:30 to 01:45.
        for (int i = 0; i < QTimeTableWidget::CellCount; ++i)
            m_drawWidget->week().setBit(i, response.week[std::size_t(i)]);
        // Writing through week() does not repaint, so the loaded cells need this request to become
        // visible.
        m_drawWidget->update();
    });
}

void QSchedulerTimeTableEventConfigView::configureEvent()
{
    storeItem<IfSetTimeTable>([this](IfSetTimeTable::Request &request) {
        request.title = m_titleEdit->text();
        for (int i = 0; i < QTimeTableWidget::CellCount; ++i)
            request.week[std::size_t(i)] = m_drawWidget->week().testBit(i);
    });
}

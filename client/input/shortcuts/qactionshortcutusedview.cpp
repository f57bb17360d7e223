#include "client/input/shortcuts/qactionshortcutusedview.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/pluginmanagerinterface.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

QActionShortcutUsedView::QActionShortcutUsedView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QUsedShortcutViewClass"));
    resize(400, 300);
    setWindowTitle(tr("QActionShortcutUsedView"));

    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    auto *horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    auto *comboLabel = new QLabel(tr("Show assigned shortcuts for:"), this);
    comboLabel->setObjectName(QStringLiteral("comboLabel"));
    horizontalLayout->addWidget(comboLabel);
    m_contextComboBox = new QComboBox(this);
    m_contextComboBox->setObjectName(QStringLiteral("contextComboBox"));
    horizontalLayout->addWidget(m_contextComboBox);
    horizontalLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    m_shortcutTreeWidget = new QTreeWidget(this);
    m_shortcutTreeWidget->setObjectName(QStringLiteral("shortcutTreeWidget"));
    m_shortcutTreeWidget->setColumnCount(2);
    m_shortcutTreeWidget->setHeaderLabels({tr("Shortcuts"), tr("Actions")});
    verticalLayout->addWidget(m_shortcutTreeWidget);

    auto *horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout2->setSpacing(6);
    horizontalLayout2->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_deletePushButton = new QPushButton(this);
    m_deletePushButton->setObjectName(QStringLiteral("deletePushButton"));
    m_deletePushButton->setIcon(QIcon(QStringLiteral(":/icons/delete.png")));
    connect(m_deletePushButton, &QPushButton::clicked, this,
            qOverload<>(&QActionShortcutUsedView::deleteShortcut));
    horizontalLayout2->addWidget(m_deletePushButton);
    verticalLayout->addLayout(horizontalLayout2);

    setTabOrder(m_contextComboBox, m_shortcutTreeWidget);
    setTabOrder(m_shortcutTreeWidget, m_deletePushButton);
}

void QActionShortcutUsedView::setApplication(KivInterface *application)
{
    m_application = application;
    if (!m_application)
        return;
    if (PluginManagerInterface *plugins = m_application->plugins())
        m_manager = qobject_cast<QActionShortcutManager *>(
            plugins->object(QStringLiteral("ShortcutsKeyboard")));
    if (m_manager)
        connect(m_manager, &QActionShortcutManager::shortcutsChanged, this,
                qOverload<>(&QActionShortcutUsedView::refreshShortcutTree));
    connect(m_contextComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            qOverload<int>(&QActionShortcutUsedView::refreshShortcutTree));
    connect(this, &QActionShortcutUsedView::deleteShortcutRequested, this,
            qOverload<QTreeWidgetItem *>(&QActionShortcutUsedView::deleteShortcut));

    InputDeviceContextInterface *input = m_application->input();
    for (int i = int(InputContext::Default); i <= int(InputContext::Text); ++i)
        m_contextComboBox->addItem(
            input ? input->contextTitle(InputContext(i)) : QString::number(i), i);
}

void QActionShortcutUsedView::refreshShortcutTree(int index)
{
    m_shortcutTreeWidget->clear();
    m_context = index;
    ActionShortcutsInterface *table
        = m_manager ? m_manager->shortcuts(InputContext(index)) : nullptr;
    if (!table)
        return;
    ActionManagerInterface *actions = m_application ? m_application->actions() : nullptr;
    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    const QList<int> keys = table->keys();
    for (int key : keys) {
        const QString name = table->actionName(key);
        auto *item = new QTreeWidgetItem(m_shortcutTreeWidget);
        item->setText(0, QActionShortcutManager::keyText(key));
        item->setText(1, name + QLatin1Char(' ') + tr("[inactive or removed]"));
        QAction *action = actions ? actions->createAction(this, name, QContextData()) : nullptr;
        if (action && action->isEnabled()) {
            QIcon icon = action->icon();
            if (icon.isNull() && icons)
                icon = icons->icon(actions->icon(name), 0);
            item->setIcon(1, icon);
            item->setText(1, action->text().isEmpty() ? actions->text(name) : action->text());
        } else {
            QFont font = item->font(1);
            font.setItalic(true);
            item->setFont(1, font);
        }
        delete action;
    }
    m_shortcutTreeWidget->sortItems(0, Qt::AscendingOrder);
}

void QActionShortcutUsedView::refreshShortcutTree()
{
    refreshShortcutTree(m_context);
}

void QActionShortcutUsedView::deleteShortcut(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QString title = tr("Remove shortcut");
    const QString text = tr("Do you really want to remove this shortcut?");
    bool yes = false;
    if (m_question) {
        yes = m_question(title, text);
    } else {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        yes = box.exec() == QMessageBox::Yes;
    }
    if (!yes)
        return;
    const QKeySequence sequence
        = QKeySequence::fromString(item->text(0), QKeySequence::PortableText);
    ActionShortcutsInterface *table
        = m_manager ? m_manager->shortcuts(InputContext(m_context)) : nullptr;
    if (table && !sequence.isEmpty())
        table->removeShortcut(sequence[0].toCombined());
}

void QActionShortcutUsedView::deleteShortcut()
{
    deleteShortcut(m_shortcutTreeWidget->currentItem());
}

void QActionShortcutUsedView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit deleteShortcutRequested(m_shortcutTreeWidget->currentItem());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

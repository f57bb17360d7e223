/*
 * Lists the bindings of one input context in a tree and removes the chosen one after a question.
 * The combo box and the manager's shortcutsChanged() both lead to refreshShortcutTree(), which
 * rebuilds the rows from the table. A removal takes the key code back from the row's text and
 * edits the table, not the tree; the row goes with the next rebuild.
 */
#include "client/input/shortcuts/qactionshortcutusedview.h"

#include "client/base/actionmanagerinterface.h"
#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

QActionShortcutUsedView::QActionShortcutUsedView(QWidget *parent) : QActionShortcutTab(parent)
{
    setObjectName(QStringLiteral("QUsedShortcutViewClass"));
    resize(400, 300);
    setWindowTitle(tr("QActionShortcutUsedView"));

    auto *comboLabel = new QLabel(tr("Show assigned shortcuts for:"), this);
    comboLabel->setObjectName(QStringLiteral("comboLabel"));
    m_contextComboBox = new QComboBox(this);
    m_contextComboBox->setObjectName(QStringLiteral("contextComboBox"));
    m_shortcutTreeWidget = new QTreeWidget(this);
    m_shortcutTreeWidget->setObjectName(QStringLiteral("shortcutTreeWidget"));
    m_shortcutTreeWidget->setColumnCount(2);
    m_shortcutTreeWidget->setHeaderLabels({tr("Shortcuts"), tr("Actions")});
    buildForm(comboLabel, m_contextComboBox, m_shortcutTreeWidget, nullptr);
    // The button works from construction on, while the Delete key goes through
    // deleteShortcutRequested(), which setApplication() connects.
    connect(m_deletePushButton, &QPushButton::clicked, this,
            qOverload<>(&QActionShortcutUsedView::deleteShortcut));
}

// To be called once: another call would connect the signals again and append the contexts a second
// time.
void QActionShortcutUsedView::setApplication(KivInterface *application)
{
    attach(application);
    if (!m_application)
        return;
    if (m_manager)
        connect(m_manager, &QActionShortcutManager::shortcutsChanged, this,
                qOverload<>(&QActionShortcutUsedView::refreshShortcutTree));
    // Connected before the combo box is filled, because the first item added makes index 0 current
    // and that signal fills the tree for the first time.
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
    // The combo index doubles as the context number, which holds as long as the contexts are added
    // in numeric order from 0. It is stored even when there is no table to show.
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
        // The row starts out as inactive and is overwritten only when an enabled action can be
        // made, so a disabled action keeps this text as well.
        item->setText(1, name + QLatin1Char(' ') + tr("[inactive or removed]"));
        QAction *action = actions ? actions->createAction(this, name, QContextData()) : nullptr;
        if (action && action->isEnabled()) {
            QIcon icon = action->icon();
            // An action without an icon of its own gets the one registered for its name.
            if (icon.isNull() && icons)
                icon = icons->icon(actions->icon(name), 0);
            item->setIcon(1, icon);
            item->setText(1, action->text().isEmpty() ? actions->text(name) : action->text());
        } else {
            QFont font = item->font(1);
            font.setItalic(true);
            item->setFont(1, font);
        }
        // The action served only to read its text, icon and state; kept, one per row would pile up
        // under this widget at each refresh.
        delete action;
    }
    // Sorting is by text, so "F10" comes before "F2". Rows therefore do not follow the order of
    // the table's keys.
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
    // Reverses keyText(): "Shift+F1" parses to a single combination whose combined value is Shift
    // | Key_F1, the code the table uses. Column 0 must keep the portable text for this to work.
    const QKeySequence sequence
        = QKeySequence::fromString(item->text(0), QKeySequence::PortableText);
    ActionShortcutsInterface *table
        = m_manager ? m_manager->shortcuts(InputContext(m_context)) : nullptr;
    // Text that gives no key sequence removes nothing.
    if (table && !sequence.isEmpty())
        table->removeShortcut(sequence[0].toCombined());
}

void QActionShortcutUsedView::deleteShortcut()
{
    deleteShortcut(m_shortcutTreeWidget->currentItem());
}

void QActionShortcutUsedView::deleteCurrent()
{
    emit deleteShortcutRequested(m_shortcutTreeWidget->currentItem());
}

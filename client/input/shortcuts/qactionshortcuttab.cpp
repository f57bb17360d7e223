/*
 * Builds the form that the shortcut tabs have in common and routes the Delete key to the derived
 * tab's deleteCurrent(). A derived tab creates its own widgets, passes them to buildForm() and
 * later calls attach() to get the manager.
 */
#include "client/input/shortcuts/qactionshortcuttab.h"

#include "client/app/qiconmanager.h"
#include "client/input/shortcuts/qactionshortcutmanager.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

QActionShortcutTab::QActionShortcutTab(QWidget *parent) : QWidget(parent) { }

// Creates m_deletePushButton, so a derived tab can connect to the button only after this call.
void QActionShortcutTab::buildForm(QLabel *label, QComboBox *choice, QTreeWidget *tree,
                                   QLabel *note)
{
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    auto *horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->addWidget(label);
    horizontalLayout->addWidget(choice);
    // The expanding spacer takes the spare width and keeps the label and combo box at the left;
    // the one in the lower row pushes the delete button to the right.
    horizontalLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout);

    verticalLayout->addWidget(tree);

    auto *horizontalLayout2 = new QHBoxLayout();
    horizontalLayout2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout2->setSpacing(6);
    if (note)
        horizontalLayout2->addWidget(note);
    horizontalLayout2->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_deletePushButton = new QPushButton(this);
    m_deletePushButton->setObjectName(QStringLiteral("deletePushButton"));
    m_deletePushButton->setIcon(kivIcon(nullptr, QStringLiteral("delete")));
    horizontalLayout2->addWidget(m_deletePushButton);
    verticalLayout->addLayout(horizontalLayout2);

    setTabOrder(choice, tree);
    setTabOrder(tree, m_deletePushButton);
}

void QActionShortcutTab::attach(KivInterface *application)
{
    m_application = application;
    // May be null, so derived tabs have to test m_manager before use.
    m_manager = QActionShortcutManager::keyboard(application);
}

void QActionShortcutTab::keyPressEvent(QKeyEvent *event)
{
    // Only the plain key counts: with Shift or another modifier, the keypad one included, the
    // event goes on to QWidget.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        deleteCurrent();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

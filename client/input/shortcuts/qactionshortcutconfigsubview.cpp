/*
 * Lists the actions of one category with their keys and lets the user rebind or remove them. The
 * list is built as an XML document: the action manager appends the items, setKeyTexts adds the key
 * of each, and the tree widget is filled from the result. Edits go to the shortcut table of this
 * tab's context, and the tree follows when the manager emits shortcutsChanged. Call setApplication
 * before setContext, because the first fill needs the category selected there.
 */
#include "client/input/shortcuts/qactionshortcutconfigsubview.h"

#include "client/app/qiconmanager.h"
#include "client/base/actionmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/input/shortcuts/qactionshortcutdialog.h"
#include "client/views/qxmlcombobox.h"
#include "client/views/qxmltreewidget.h"
#include "client/views/qxmltreewidgetitem.h"

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtXml/QDomDocument>

namespace {

// Children before their parent.
void setKeyTexts(QDomElement element, ActionShortcutsInterface *table)
{
    for (QDomElement child = element.firstChildElement(QStringLiteral("item")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("item")))
        setKeyTexts(child, table);
    const QString object = element.attribute(QStringLiteral("object"));
    // An element without an object, or a missing table, gives key 0, which keyText turns into an
    // empty string.
    const int key = table && !object.isEmpty() ? table->shortcut(object) : 0;
    // QDomElement is a handle to shared data, so setting the attribute on this by-value parameter
    // changes the caller's document.
    element.setAttribute(QStringLiteral("additionalText"), QActionShortcutManager::keyText(key));
}

} // namespace

QActionShortcutConfigSubView::QActionShortcutConfigSubView(QWidget *parent)
    : QActionShortcutTab(parent)
{
    setObjectName(QStringLiteral("QActionShortcutConfigSubViewClass"));
    resize(638, 300);
    setWindowTitle(tr("QActionShortcutConfigSubView"));

    auto *label = new QLabel(tr("Edit shortcuts for:"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_categoryComboBox = new QXmlComboBox(this);
    m_categoryComboBox->setObjectName(QStringLiteral("categoryComboBox"));
    m_actionTreeWidget = new QXmlTreeWidget(this);
    m_actionTreeWidget->setObjectName(QStringLiteral("actionTreeWidget"));
    // Column 1 is the "Shortcut" column, the one in which assignSequence accepts a double click.
    m_actionTreeWidget->setColumnCount(2);
    m_actionTreeWidget->setHeaderLabels({tr("Available actions"), tr("Shortcut")});
    auto *infoLabel = new QLabel(this);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    infoLabel->setTextFormat(Qt::RichText);
    kivFollowLook(infoLabel, QStringLiteral("text"), [infoLabel] {
        infoLabel->setText(kivIconHtml(nullptr, QStringLiteral("info"), 16) + QStringLiteral(" ")
                           + tr("To define a new shortcut, double click on the chosen action's "
                                "'Shortcut' field and enter your preferred key sequence."));
    });
    buildForm(label, m_categoryComboBox, m_actionTreeWidget, infoLabel);
}

QActionShortcutConfigSubView::~QActionShortcutConfigSubView()
{
    // The child widgets are deleted later, by the QWidget destructor. Dropping the focus here lets
    // focus-out handling run while this object is still whole.
    m_categoryComboBox->clearFocus();
    m_actionTreeWidget->clearFocus();
}

void QActionShortcutConfigSubView::setApplication(KivInterface *application)
{
    attach(application);
    if (!m_application)
        return;
    m_actionTreeWidget->setIconManager(m_application->icons());
    m_categoryComboBox->setIconManager(m_application->icons());

    // QComboBox emits activated for a choice made by the user, not for an index set by code, so
    // the first fill of the tree comes from setContext.
    connect(m_categoryComboBox, qOverload<int>(&QComboBox::activated), this,
            qOverload<int>(&QActionShortcutConfigSubView::refreshShortcutTree));
    // The manager relays changes of all its tables, so an edit made in another tab also rebuilds
    // this tree. The overload without arguments keeps the selected category.
    if (m_manager)
        connect(m_manager, &QActionShortcutManager::shortcutsChanged, this,
                qOverload<>(&QActionShortcutConfigSubView::refreshShortcutTree));
    connect(m_actionTreeWidget, &QTreeWidget::itemDoubleClicked, this,
            &QActionShortcutConfigSubView::assignSequence);
    // Connected to pressed, so the key is removed as the button goes down, not when it is
    // released.
    connect(m_deletePushButton, &QPushButton::pressed, this,
            &QActionShortcutConfigSubView::deleteShortcut);

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    if (ActionManagerInterface *actions = m_application->actions())
        actions->appendCategories(root);
    // The combo box is read through objectAt and selectedObject, so each category id is copied to
    // "object". That id later comes back as the category argument of refreshShortcutTree.
    for (QDomElement category = root.firstChildElement(); !category.isNull();
         category = category.nextSiblingElement())
        category.setAttribute(QStringLiteral("object"),
                              category.attribute(QStringLiteral("category")));
    m_categoryComboBox->setContent(root);
    m_categoryComboBox->setSelectedObject(m_categoryComboBox->objectAt(0));
}

void QActionShortcutConfigSubView::setContext(InputContext context)
{
    // Must be set before the refresh, since table() picks the table by m_context.
    m_context = context;
    refreshShortcutTree(m_categoryComboBox->selectedObject());
}

ActionShortcutsInterface *QActionShortcutConfigSubView::table() const
{
    // Null without a manager, and also while the manager has no table for this context; callers
    // check for it.
    return m_manager ? m_manager->shortcuts(m_context) : nullptr;
}

void QActionShortcutConfigSubView::refreshShortcutTree(const QString &category)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("item"));
    document.appendChild(root);
    ActionManagerInterface *actions = m_application ? m_application->actions() : nullptr;
    if (actions)
        actions->appendItems(root, category, ActionFlag::Shortcut);
    // The texts go into the document before it is handed to the tree. Without a table the actions
    // are still listed, with empty key texts.
    setKeyTexts(root, table());
    m_actionTreeWidget->setContent(root, false);
    m_actionTreeWidget->expandAll();
    m_actionTreeWidget->resizeColumnToContents(0);
}

void QActionShortcutConfigSubView::refreshShortcutTree(int index)
{
    refreshShortcutTree(m_categoryComboBox->objectAt(index));
}

void QActionShortcutConfigSubView::refreshShortcutTree()
{
    refreshShortcutTree(m_categoryComboBox->selectedObject());
}

void QActionShortcutConfigSubView::deleteShortcut()
{
    // The table removes by key, not by action, so the key of the current action is looked up
    // first.
    ActionShortcutsInterface *shortcuts = table();
    if (!shortcuts)
        return;
    // Without a key this removes key 0, which changes nothing but announces.
    shortcuts->removeShortcut(shortcuts->shortcut(m_actionTreeWidget->currentObject()));
}

void QActionShortcutConfigSubView::assignSequence(QTreeWidgetItem *item, int column)
{
    auto *xmlItem = dynamic_cast<QXmlTreeWidgetItem *>(item);
    ActionShortcutsInterface *shortcuts = table();
    // Rows without an object, such as pure grouping rows, cannot take a key. The cast also yields
    // null for a null item, so item may be used below this check.
    if (column != 1 || !xmlItem || xmlItem->object().isEmpty() || !shortcuts)
        return;
    // Copied before the modal steps: their event loop may deliver shortcutsChanged, which rebuilds
    // the tree and can invalidate item. After the capture only this copy is used.
    const QString object = xmlItem->object();

    int keyCode = 0;
    if (m_keyCapture) {
        keyCode = m_keyCapture(item->icon(0), item->text(0));
    } else {
        // The dialog lives just for this block. Its destructor switches the keyboard shortcuts
        // back on before a confirmation box appears.
        QActionShortcutDialog dialog(m_application, nullptr, Qt::WindowFlags());
        dialog.setCaption(item->text(0));
        dialog.setIcon(item->icon(0));
        if (dialog.exec() == QDialog::Accepted)
            keyCode = dialog.keyCode();
    }
    // A rejected dialog leaves 0. Only the bare Escape code cancels: Shift+Escape is 0x02000000 |
    // 0x01000000 = 0x03000000, which differs from Key_Escape and can be assigned.
    if (keyCode == 0 || keyCode == int(Qt::Key_Escape))
        return;

    const QString keyText = QActionShortcutManager::keyText(keyCode);
    // The stored action name is the fallback; if the table has an action object for the key, its
    // display text is shown instead. An empty holder means the key is free and no question is
    // asked.
    QString holder = shortcuts->actionName(keyCode);
    if (QAction *cached = shortcuts->action(keyCode))
        holder = cached->text();
    if (!holder.isEmpty()) {
        const QString title = tr("Shortcut %1 already exists").arg(keyText);
        const QString text = tr("This shortcut is already assigned for action \"%1\". "
                                "If you continue, it will be replaced.")
                                 .arg(holder);
        bool replace = false;
        if (m_confirmation) {
            replace = m_confirmation(nullptr, title, text);
        } else {
            QMessageBox box(QMessageBox::Warning, title, text,
                            QMessageBox::Ok | QMessageBox::Cancel);
            // The box has no parent window to stay above, so the flag keeps it in front.
            box.setWindowFlag(Qt::WindowStaysOnTopHint);
            replace = box.exec() == QMessageBox::Ok;
        }
        if (!replace)
            return;
    }
    // There is no refresh here; the tree is rebuilt through shortcutsChanged.
    shortcuts->setShortcut(keyCode, object);
}

void QActionShortcutConfigSubView::deleteCurrent()
{
    deleteShortcut();
}

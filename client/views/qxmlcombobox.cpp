#include "client/views/qxmlcombobox.h"

#include "client/views/qxmltreewidget.h"

#include <QtCore/QEvent>
#include <QtWidgets/QHeaderView>
#include <QtXml/QDomDocument>

#include <utility>

QXmlComboBox::QXmlComboBox(QWidget *parent, IconManagerInterface *icons)
    : QComboBox(parent), m_tree(new QXmlTreeWidget(this, icons)), m_icons(icons)
{
    m_tree->header()->hide();
    m_tree->setItemsExpandable(false);
    m_tree->setDragEnabled(false);
    setModel(m_tree->model());
    setView(m_tree);
    // The popup's frame (Qt's container, the tree's parent now) hides
    // however the popup closes. A pick, a click on an entry or Enter, it
    // announces right after the close with its signal itemSelected: the one
    // sign of a pick, as activated() is not sent while nothing is chosen.
    // Qt's own handler, connected first, runs before ours.
    if (QWidget *popup = m_tree->parentWidget()) {
        popup->installEventFilter(this);
        connect(popup, SIGNAL(itemSelected(QModelIndex)), this, SLOT(onPopupPick()));
    }
    setMinimumWidth(40);
    setMaxVisibleItems(50);
    connect(this, &QComboBox::currentIndexChanged, this, &QXmlComboBox::onItemActivated);
}

void QXmlComboBox::setIconManager(IconManagerInterface *icons)
{
    m_icons = icons;
    m_tree->setIconManager(icons);
}

QString QXmlComboBox::selectedObject() const
{
    // While the popup is open the tree's current entry is where the keys or
    // the mouse are, not yet a choice.
    if (m_popupOpen)
        return m_tree->objectAt(m_chosenBeforePopup);
    return m_tree->currentObject();
}

QString QXmlComboBox::objectAt(int n) const
{
    return m_tree->objectAt(n);
}

bool QXmlComboBox::setContent(const QDomElement &items, bool showRoot)
{
    m_signalsEnabled = false;
    const bool ok = m_tree->setContent(items, showRoot);
    m_tree->expandAll();
    m_tree->resizeColumnToContents(0);
    m_popupWidth = qMax(150, m_tree->columnWidth(0) + 5);
    // The closed box starts on the top level, with nothing chosen. Filling
    // the model has made the first row the box's entry, and through it the
    // tree's current item: clear both, or the tree would report an entry
    // that the box does not show.
    setRootModelIndex(QModelIndex());
    setCurrentIndex(-1);
    m_tree->setCurrentItem(nullptr);
    m_signalsEnabled = true;
    m_reported.clear();
    m_chosenBeforePopup = QPersistentModelIndex();
    m_popupEntry = QPersistentModelIndex();
    updateGeometry();
    return ok;
}

void QXmlComboBox::testWidget()
{
    QDomDocument document;
    auto item = [&](const QString &text, const QString &icon, const QString &object) {
        QDomElement element = document.createElement(QStringLiteral("item"));
        element.setAttribute(QStringLiteral("text"), text);
        element.setAttribute(QStringLiteral("icon"), icon);
        if (!object.isEmpty())
            element.setAttribute(QStringLiteral("object"), object);
        return element;
    };
    QDomElement root = item(QStringLiteral("Root"), QStringLiteral("folder"), QString());
    document.appendChild(root);
    const QDomElement groups[] = {
        item(QStringLiteral("Folder 1"), QStringLiteral("folder"), QString()),
        item(QStringLiteral("C1 camera name"), QStringLiteral("camera"),
             QStringLiteral("camera.DEVICE_ID.4")),
    };
    for (QDomElement group : groups) {
        root.appendChild(group);
        for (int i = 0; i < 10; ++i)
            group.appendChild(item(QStringLiteral("S1 channel name"), QStringLiteral("audio"),
                                   QStringLiteral("audio.DEVICE_ID.1")));
    }
    setContent(root, false);
    setSelectedObject(QStringLiteral("camera.DEVICE_ID.4"));
}

void QXmlComboBox::setSelectedObject(const QString &object)
{
    if (object == selectedObject())
        return;
    m_tree->setCurrentObject(object);
    if (!m_popupOpen) {
        showSelection(); // reported through onItemActivated
        return;
    }
    // Chosen while the popup is open (its owner refilled the box, say): the
    // popup goes on showing the whole tree; the entry is the box's when the
    // popup closes without a pick.
    m_chosenBeforePopup = m_tree->currentIndex();
    if (m_signalsEnabled)
        report();
}

void QXmlComboBox::setSelectedObjectNoSignals(const QString &object)
{
    const bool wereEnabled = m_signalsEnabled;
    m_signalsEnabled = false;
    setSelectedObject(object);
    m_signalsEnabled = wereEnabled;
    // The caller knows: not to be reported later either.
    m_reported = selectedObject();
}

void QXmlComboBox::showSelection()
{
    const QModelIndex current = m_tree->currentIndex();
    setRootModelIndex(current.isValid() ? current.parent() : QModelIndex());
    setCurrentIndex(current.isValid() ? current.row() : -1);
}

void QXmlComboBox::onItemActivated(int index)
{
    const QModelIndex root = rootModelIndex();
    if (root.isValid() && index >= 0) {
        m_tree->setCurrentIndex(model()->index(index, 0, root));
    } else if (index >= 0) {
        // The top level: the tree's current entry may lie deeper (set while
        // the popup showed the whole tree); only a keyboard choice among
        // top-level entries needs following here.
        const QModelIndex current = m_tree->currentIndex();
        if (!current.isValid() || (!current.parent().isValid() && current.row() != index))
            m_tree->setCurrentIndex(model()->index(index, 0));
    }
    if (m_signalsEnabled)
        report();
}

void QXmlComboBox::report()
{
    m_reported = selectedObject();
    emit currentItemChanged(m_reported);
}

void QXmlComboBox::showPopup()
{
    const QModelIndex current = m_tree->currentIndex();
    const bool wereEnabled = m_signalsEnabled;
    m_signalsEnabled = false;
    setRootModelIndex(QModelIndex());
    m_signalsEnabled = wereEnabled;
    m_tree->setCurrentIndex(current);
    m_tree->setMinimumWidth(m_popupWidth);
    m_chosenBeforePopup = current;
    m_popupEntry = QPersistentModelIndex();
    m_popupOpen = true;
    QComboBox::showPopup();
    if (!m_tree->isVisible())
        m_popupOpen = false; // nothing to show
}

bool QXmlComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && watched == m_tree->parentWidget())
        popupClosed();
    return QComboBox::eventFilter(watched, event);
}

void QXmlComboBox::popupClosed()
{
    if (!std::exchange(m_popupOpen, false))
        return;
    // The keys and the mouse move the tree's current entry through the open
    // popup. Whatever closed it (Escape, a click outside, the window losing
    // the focus), the entry chosen before stays: a pick, announced right
    // after the close, takes the popup's entry.
    m_popupEntry = m_tree->currentIndex();
    const bool wereEnabled = m_signalsEnabled;
    m_signalsEnabled = false;
    m_tree->setCurrentIndex(m_chosenBeforePopup);
    showSelection();
    m_signalsEnabled = wereEnabled;
}

void QXmlComboBox::onPopupPick()
{
    if (!m_popupEntry.isValid())
        return;
    const QModelIndex picked = std::exchange(m_popupEntry, QPersistentModelIndex());
    const bool wereEnabled = m_signalsEnabled;
    m_signalsEnabled = false;
    m_tree->setCurrentIndex(picked);
    showSelection();
    m_signalsEnabled = wereEnabled;
    if (m_signalsEnabled && selectedObject() != m_reported)
        report();
}

QSize QXmlComboBox::sizeHint() const
{
    return QSize(m_popupWidth, QComboBox::sizeHint().height());
}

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
    // announces right after the close with its signal itemSelected, which
    // carries the tree's current entry: the one sign of a pick, as
    // activated() is not sent while nothing is chosen. Qt's own handler,
    // connected first, runs before ours: it makes the entry the box's
    // (currentIndexChanged) and then reports activated().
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
    // While the popup is open, and right after it closed until a pick
    // comes, the tree's current entry is where the keys or the mouse are,
    // not yet a choice.
    if (m_popupOpen || m_closing)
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
    m_closing = false; // the entries of an earlier popup are gone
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
    endClosing();
    if (object == selectedObject())
        return;
    m_tree->setCurrentObject(object);
    if (!m_popupOpen) {
        showSelection(m_tree->currentIndex()); // reported through onItemActivated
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

void QXmlComboBox::showSelection(const QModelIndex &entry)
{
    setRootModelIndex(entry.isValid() ? entry.parent() : QModelIndex());
    setCurrentIndex(entry.isValid() ? entry.row() : -1);
}

void QXmlComboBox::showQuietly(const QModelIndex &entry)
{
    const bool wereEnabled = std::exchange(m_signalsEnabled, false);
    const bool wereQuiet = std::exchange(m_showingQuietly, true);
    showSelection(entry);
    m_showingQuietly = wereQuiet;
    m_signalsEnabled = wereEnabled;
}

void QXmlComboBox::onItemActivated(int index)
{
    if (m_showingQuietly)
        return; // the box follows the tree here, not the other way round
    if (m_closing) {
        // Qt's handling of a pick makes the tree's current entry the box's
        // before it reports activated(): take it now, so that the box shows
        // it among its siblings and reports it to whoever listens.
        const QModelIndex entry = m_tree->currentIndex();
        if (entry.isValid() && entry.row() == index) {
            takePick(entry);
            return;
        }
        endClosing();
    }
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
    endClosing();
    const QModelIndex current = m_tree->currentIndex();
    const bool wereEnabled = m_signalsEnabled;
    m_signalsEnabled = false;
    setRootModelIndex(QModelIndex());
    m_signalsEnabled = wereEnabled;
    m_tree->setCurrentIndex(current);
    m_tree->setMinimumWidth(m_popupWidth);
    m_chosenBeforePopup = current;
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
    // the focus), the entry chosen before stays: the box shows it again at
    // once. A pick comes right after the close and takes the tree's current
    // entry, which stays where it is until then: Qt reads it there.
    m_closing = true;
    showQuietly(m_chosenBeforePopup);
    QMetaObject::invokeMethod(this, &QXmlComboBox::endClosing, Qt::QueuedConnection);
}

void QXmlComboBox::onPopupPick()
{
    // Qt's handler took a pick of another entry already (onItemActivated);
    // what is left is a pick of the entry chosen before.
    if (m_closing)
        takePick(m_tree->currentIndex());
}

void QXmlComboBox::takePick(const QModelIndex &picked)
{
    if (!picked.isValid()) {
        endClosing();
        return;
    }
    m_closing = false;
    m_tree->setCurrentIndex(picked);
    showQuietly(picked);
    if (m_signalsEnabled && selectedObject() != m_reported)
        report();
}

void QXmlComboBox::endClosing()
{
    // No pick came: the tree's current entry goes back to the entry chosen.
    if (!std::exchange(m_closing, false))
        return;
    const bool wereEnabled = std::exchange(m_signalsEnabled, false);
    m_tree->setCurrentIndex(m_chosenBeforePopup);
    m_signalsEnabled = wereEnabled;
}

QSize QXmlComboBox::sizeHint() const
{
    return QSize(m_popupWidth, QComboBox::sizeHint().height());
}

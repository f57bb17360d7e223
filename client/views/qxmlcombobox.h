#pragma once

#include <QtCore/QPersistentModelIndex>
#include <QtWidgets/QComboBox>
#include <QtXml/QDomElement>

class IconManagerInterface;
class QXmlTreeWidget;

// A drop-down list whose popup is an XML item tree: the open popup shows the
// whole tree, the closed box the siblings of the chosen entry. Reports the
// chosen entry by object id. Only a pick in the popup (a click on an entry,
// Enter) chooses there; moving through the popup and closing it otherwise
// (Escape, a click outside) keeps the entry. A pick reaches every listener
// with the entry picked, through currentItemChanged as through the combo
// box's own currentIndexChanged and activated. GUI thread only.
class QXmlComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit QXmlComboBox(QWidget *parent = nullptr, IconManagerInterface *icons = nullptr);

    void setIconManager(IconManagerInterface *icons);
    QString selectedObject() const;
    QString objectAt(int n) const;
    QXmlTreeWidget *tree() const { return m_tree; }

    QSize sizeHint() const override;
    void showPopup() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void currentItemChanged(const QString &object);

public slots:
    // Fills the box with a fixed sample tree and selects "camera.DEVICE_ID.4".
    void testWidget();
    // Fills the list; false (and an empty list) for a malformed tree.
    bool setContent(const QDomElement &items, bool showRoot = false);
    // Selects the entry; the change is reported through currentItemChanged.
    void setSelectedObject(const QString &object);
    // Selects the entry without reporting it.
    void setSelectedObjectNoSignals(const QString &object);

private slots:
    void onItemActivated(int index);
    void onPopupPick();
    void endClosing();

private:
    void showSelection(const QModelIndex &entry);
    // The same without following it in the tree or reporting it.
    void showQuietly(const QModelIndex &entry);
    void report();
    void popupClosed();
    void takePick(const QModelIndex &picked);

    int m_popupWidth = 150;
    QXmlTreeWidget *m_tree;
    IconManagerInterface *m_icons;
    bool m_signalsEnabled = true;
    QString m_reported; // the entry last reported through currentItemChanged
    bool m_popupOpen = false;
    // The popup has closed and a pick of the tree's current entry may still
    // follow, in the same handling of the key or the click.
    bool m_closing = false;
    bool m_showingQuietly = false;
    QPersistentModelIndex m_chosenBeforePopup; // the entry when the popup opened
};

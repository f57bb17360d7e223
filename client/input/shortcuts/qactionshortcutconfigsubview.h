#pragma once

#include "client/base/inputdevicecontextinterface.h"
#include "client/input/shortcuts/qactionshortcutmanager.h"
#include "client/input/shortcuts/qactionshortcuttab.h"

class KivInterface;
class QTreeWidgetItem;
class QXmlComboBox;
class QXmlTreeWidget;

// One editor tab of the shortcut configuration: every action of a category
// (those whose factory may be bound to a key) with the key that this tab's
// table binds to it. A double click in the "Shortcut" column captures a new
// key; the delete button or the Delete key removes the current action's key.
// Rebuilt on every change of the shortcut tables. GUI thread only.
class QActionShortcutConfigSubView : public QActionShortcutTab
{
    Q_OBJECT

public:
    explicit QActionShortcutConfigSubView(QWidget *parent = nullptr);
    ~QActionShortcutConfigSubView() override;

    void setApplication(KivInterface *application);
    void setContext(InputContext context);
    InputContext context() const { return m_context; }

    QXmlComboBox *categoryComboBox() const { return m_categoryComboBox; }
    QXmlTreeWidget *actionTreeWidget() const { return m_actionTreeWidget; }

    // Test seams for the modal steps of an assignment.
    void setKeyCapture(QActionShortcutManager::KeyCapture capture)
    {
        m_keyCapture = std::move(capture);
    }
    void setConfirmation(QActionShortcutManager::Confirmation confirmation)
    {
        m_confirmation = std::move(confirmation);
    }

public slots:
    void refreshShortcutTree(const QString &category);
    void refreshShortcutTree(int index);
    void refreshShortcutTree();
    void deleteShortcut();
    void assignSequence(QTreeWidgetItem *item, int column);

protected:
    void deleteCurrent() override;

private:
    ActionShortcutsInterface *table() const;

    QXmlComboBox *m_categoryComboBox = nullptr;
    QXmlTreeWidget *m_actionTreeWidget = nullptr;
    InputContext m_context = InputContext::Default;
    QActionShortcutManager::KeyCapture m_keyCapture;
    QActionShortcutManager::Confirmation m_confirmation;
};

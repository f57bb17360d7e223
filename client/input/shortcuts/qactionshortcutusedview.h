#pragma once

#include "client/input/shortcuts/qactionshortcutmanager.h"
#include "client/input/shortcuts/qactionshortcuttab.h"

class KivInterface;
class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;

// The overview tab of the shortcut configuration: every key bound in a chosen
// input context (text mode included) with its action; bindings whose action
// can no longer be made are shown in italics as "[inactive or removed]".
// Removing asks first. Rebuilt on every change of the shortcut tables.
// GUI thread only.
class QActionShortcutUsedView : public QActionShortcutTab
{
    Q_OBJECT

public:
    using Question = std::function<bool(const QString &title, const QString &text)>;

    explicit QActionShortcutUsedView(QWidget *parent = nullptr);

    void setApplication(KivInterface *application);
    int shownContext() const { return m_context; }

    QComboBox *contextComboBox() const { return m_contextComboBox; }
    QTreeWidget *shortcutTreeWidget() const { return m_shortcutTreeWidget; }

    // Test seam: the Yes/No question before a removal; true for Yes.
    void setQuestion(Question question) { m_question = std::move(question); }

signals:
    void deleteShortcutRequested(QTreeWidgetItem *item);

public slots:
    void refreshShortcutTree(int index);
    void refreshShortcutTree();

private slots:
    void deleteShortcut(QTreeWidgetItem *item);
    void deleteShortcut();

protected:
    void deleteCurrent() override;

private:
    QComboBox *m_contextComboBox = nullptr;
    QTreeWidget *m_shortcutTreeWidget = nullptr;
    int m_context = 0;
    Question m_question;
};

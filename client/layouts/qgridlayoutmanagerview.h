#pragma once

#include "client/base/qviewwidget.h"

#include <QtXml/QDomElement>

class ActionShortcutManagerInterface;
class IfDvrControllerTree;
class QDvrTreeController;
class QVBoxLayout;
class QHBoxLayout;
class QXmlComboBox;
class QXmlTreeWidget;
class WindowStateInterface;

// The "Layouts" view: a combo box choosing a group of the recorder layout
// tree and a tree of that group's recorders, layout groups and layouts. A
// left click on a layout shows it in the view's window, whose current view is
// mirrored back as the tree's selection; the context menu edits the layout
// tree (and, with a recorder controller, the central server's groups and
// recorders); items dragged onto each other move; a layout can be sent to
// another window. The local settings keep "lastSelectedLayout".
// GUI thread only.
class QGridLayoutManagerView : public QViewWidget
{
    Q_OBJECT

public:
    QGridLayoutManagerView(KivInterface *application, const QString &id,
                           LocalSettingsInterface *localSettings,
                           GlobalSettingsInterface *globalSettings, const QContextData &context,
                           QWidget *parent = nullptr);
    ~QGridLayoutManagerView() override;

    QXmlComboBox *comboBox() const;
    QXmlTreeWidget *treeWidget() const;
    QDvrTreeController *treeController() const { return m_treeController; }

private slots:
    void removeCurrentElement();
    void onItemTextEdited(const QString &object, const QString &text);
    void refresh(const QString &object, int reason);
    void setCurrentLayout(const QString &newLayout);
    void contextMenuForItem(const QString &object);
    void currentGroupChanged(const QString &group);
    void changeCurrentViewForWindow(const QString &view);
    void showLayoutOnMonitor(const QString &layout);
    void moveElement(const QString &element, const QString &afterElement);
    void refreshShortcuts();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Ui;

    void selectDefaultLayout(const QDomElement &element);
    // Shows the new text of an entry of the tree in place; false when the
    // tree is to be built anew instead.
    bool showNewText(const QString &object);
    WindowStateInterface *windowState() const;
    void addGroup(const QString &group);
    void editGroup(const QString &group, const QString &text);
    void removeGroup(const QString &group, const QString &text);
    void addDvr(const QString &group);
    void editDvr(const QString &recorder);
    void removeDvr(const QString &recorder, const QString &text);
    void addLayout(const QString &group, const QString &baseLayout, const QString &text);
    void editDisplayTime(const QString &object);

    QString m_window;
    std::unique_ptr<Ui> m_ui;
    ActionShortcutManagerInterface *m_shortcuts = nullptr; // not owned
    IfDvrControllerTree *m_dvrController = nullptr;        // not owned
    QDvrTreeController *m_treeController = nullptr;        // child
    QDomElement m_layoutTree;
};

#pragma once

#include "client/base/qitemcontext.h"

#include <QtWidgets/QWidgetAction>
#include <QtXml/QDomElement>

class KivInterface;

// An action that stands for a layout group: in a tool bar or menu it is a
// combo box listing the group's layouts (picking one shows it in the
// action's window); triggered as a plain action it shows the group itself,
// which the grid layout view cycles through. Made by name (a "layoutGroup."
// id) through the action registry. GUI thread only.
class QGridLayoutGroupAction : public QWidgetAction
{
    Q_OBJECT

public:
    QGridLayoutGroupAction(KivInterface *application, const QString &name,
                           const QItemContext &context, QObject *parent);

    QString group() const { return m_group; }

signals:
    void actionEnabled(bool enabled);
    void selectedObjectChanged(const QString &object);
    void contentChanged(const QDomElement &items, bool showRoot);

public slots:
    void setupComboBox();
    void setCurrentObject(const QString &object);
    void selectDefault();
    void updateLayoutEnabled();

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    void setGroup(const QString &group);
    QDomElement groupElement() const;

    KivInterface *m_application; // not owned
    QItemContext m_context;
    QString m_group;
    QString m_defaultView;
};

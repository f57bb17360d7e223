#pragma once

#include <QtWidgets/QMenu>
#include <QtXml/QDomElement>

class KivInterface;

// A menu built from an element: leaves become QXmlAction entries carrying
// their object ids, elements with children become sub-menus (owned by the
// menu that shows them). GUI thread only.
class QXmlMenu : public QMenu
{
    Q_OBJECT

public:
    // `application` gives the icons; not owned.
    explicit QXmlMenu(KivInterface *application, QWidget *parent = nullptr);

    bool setContent(const QDomElement &element);
    virtual void fill(const QDomElement &element, QMenu *parent);

private:
    QIcon icon(const QString &name) const;

    KivInterface *m_application;
};

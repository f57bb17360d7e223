/*
 * Builds a menu tree from an XML element by recursion: fill() takes its own menu's title and icon
 * from the element, then turns each child element into an action or a further menu that fills
 * itself the same way.
 */
#include "client/views/qxmlmenu.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"
#include "client/base/qobjectid.h"
#include "client/views/qxmlaction.h"

QXmlMenu::QXmlMenu(KivInterface *application, QWidget *parent)
    : QMenu(parent), m_application(application)
{
}

bool QXmlMenu::setContent(const QDomElement &element)
{
    // Entries are added to those already there; a second call extends the menu.
    fill(element, this);
    return true;
}

QIcon QXmlMenu::icon(const QString &name) const
{
    // Without an application or an icon manager the entries simply have no icon.
    IconManagerInterface *icons = m_application ? m_application->icons() : nullptr;
    return icons ? icons->icon(name, IconManagerInterface::Plain) : QIcon();
}

void QXmlMenu::fill(const QDomElement &element, QMenu *parent)
{
    setTitle(translateIfAvailable(element.attribute(QStringLiteral("text"))));
    setIcon(icon(element.attribute(QStringLiteral("icon"))));
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        // Only child elements make a sub-menu; tag names are not checked.
        if (child.firstChildElement().isNull()) {
            addAction(new QXmlAction(icon(child.attribute(QStringLiteral("icon"))),
                                     child.attribute(QStringLiteral("object")),
                                     translateIfAvailable(child.attribute(QStringLiteral("text"))),
                                     this));
        } else {
            auto *sub = new QXmlMenu(m_application, this);
            addMenu(sub);
            sub->fill(child, this);
        }
    }
    Q_UNUSED(parent);
}

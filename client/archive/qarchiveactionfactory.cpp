/*
 * Makes playback actions from dotted names and lists the same commands as items in a DOM node. The
 * list comes from the command table of QArchiveAction.
 */
#include "client/archive/qarchiveactionfactory.h"


#include <QtCore/QCoreApplication>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

QAction *QArchiveActionFactory::createAction(QObject *parent, const QString &name,
                                             const QContextData &params)
{
    // "ArchiveAction.play" gives "play"; a name without a dot becomes an empty one, which matches
    // no command.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return QActionFactory::createAction(parent, dot < 0 ? QString() : name.mid(dot + 1), params);
}

void QArchiveActionFactory::appendItems(QDomNode node)
{
    // New elements must come from the document that owns the node, and the node may be that
    // document itself.
    QDomDocument document = node.isDocument() ? node.toDocument() : node.ownerDocument();
    for (const QArchiveAction::Command &command : QArchiveAction::commands()) {
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("object"),
                          QLatin1String(Category) + QLatin1Char('.') + QLatin1String(command.name));
        item.setAttribute(QStringLiteral("text"),
                          QCoreApplication::translate("QArchiveAction", command.text));
        item.setAttribute(QStringLiteral("icon"), QLatin1String(command.name));
        node.appendChild(item);
    }
}

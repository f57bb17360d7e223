#include "tests/client/views/viewsfakes.h"

#include "client/views/qxmltreewidgetitem.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPixmap>
#include <QtWidgets/QTreeWidgetItemIterator>
#include <QtXml/QDomDocument>

namespace viewstest {

QStringList entries(QTreeWidget *tree)
{
    QStringList result;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString object = static_cast<QXmlTreeWidgetItem *>(*it)->object();
        if (!object.isEmpty())
            result.append(object);
    }
    return result;
}

bool Actions::appendItems(QDomNode node, const QString &, uint)
{
    QDomDocument document = node.ownerDocument();
    for (const QString &id : std::as_const(items)) {
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("object"), id);
        item.setAttribute(QStringLiteral("text"), id);
        node.appendChild(item);
    }
    return true;
}

QAction *Actions::createAction(QObject *parent, const QString &name, const QContextData &context)
{
    if (!contains(name))
        return nullptr;
    made.append(name);
    params.append(context);
    auto *action = new QAction(QStringLiteral("T:") + name, parent);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    action->setIcon(QIcon(red));
    QObject::connect(action, &QAction::triggered, [this, name] { ++triggered[name]; });
    return action;
}

QIcon Icons::icon(const QString &name, int)
{
    if (name.isEmpty())
        return {};
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromHsv(int(name.size() * 37) % 360, 255, 255));
    return QIcon(pixmap);
}

QString Dealers::replaceTaggedStrings(const QString &text)
{
    QString result = text;
    static const QRegularExpression tag(QStringLiteral("\\{(\\w+)\\}"));
    QRegularExpressionMatch match;
    while ((match = tag.match(result)).hasMatch())
        result.replace(match.capturedStart(), match.capturedLength(), string(match.captured(1)));
    return result;
}

} // namespace viewstest

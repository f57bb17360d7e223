/*
 * Gives the view tests their style sheet switch, a contrast measurement on drawn pixels, and the
 * longer methods of the fake managers. The fakes keep what they are asked for in public members
 * that a test fills beforehand or reads afterwards.
 */
#include "tests/client/views/viewsfakes.h"

#include "client/views/qxmltreewidgetitem.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>
#include <QtXml/QDomDocument>

#include <algorithm>
#include <cmath>

// Stands outside the namespace because Q_INIT_RESOURCE declares a global function and cannot be
// used inside one.
static void initViewsFakeStyles()
{
    Q_INIT_RESOURCE(styles);
}

namespace viewstest {

bool applyBuiltInStyleSheet(const QString &name)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        return false;
    QString sheet;
    if (!name.isEmpty()) {
        initViewsFakeStyles();
        QFile file(QStringLiteral(":/data/%1_style.qss").arg(name));
        // A missing sheet returns before setStyleSheet, so the one in force stays.
        if (!file.open(QIODevice::ReadOnly))
            return false;
        sheet = QString::fromUtf8(file.readAll());
    }
    app->setStyleSheet(sheet);
    return true;
}

double textContrast(QTreeWidget *tree, QTreeWidgetItem *item)
{
    // Relative luminance as WCAG defines it, from 0 for black to 1 for white. White on black thus
    // gives (1 + 0.05) / (0 + 0.05) = 21.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const QImage shot = tree->viewport()->grab().toImage();
    // Clipped to the picture, so pixel() is never asked for a point outside it. An entry out of
    // view leaves an empty rectangle and no counts.
    const QRect rect = tree->visualItemRect(item).intersected(shot.rect());
    QHash<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[shot.pixel(x, y)];
    if (counts.isEmpty())
        return 1.0;
    // The iterators compare by value, here the pixel count, and key() then gives the colour.
    const QRgb background = std::max_element(counts.cbegin(), counts.cend()).key();
    const double lb = luminance(QColor(background));
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = luminance(QColor(it.key()));
        best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return best;
}

QStringList entries(QTreeWidget *tree)
{
    QStringList result;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        // The cast is unchecked, so the tree may hold only QXmlTreeWidgetItem entries.
        const QString object = static_cast<QXmlTreeWidgetItem *>(*it)->object();
        if (!object.isEmpty())
            result.append(object);
    }
    return result;
}

bool Actions::appendItems(QDomNode node, const QString &, uint)
{
    // QDomNode is a handle, so appending to this copy changes the caller's document. New elements
    // must come from that same document.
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
    // Both lists grow together, so params[i] belongs to made[i]; an unknown name adds to neither.
    made.append(name);
    params.append(context);
    auto *action = new QAction(QStringLiteral("T:") + name, parent);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    action->setIcon(QIcon(red));
    // The lambda holds this fake by pointer, so the fake must outlive any action that can still be
    // triggered.
    QObject::connect(action, &QAction::triggered, [this, name] { ++triggered[name]; });
    return action;
}

QIcon Icons::icon(const QString &name, int)
{
    if (name.isEmpty())
        return {};
    QPixmap pixmap(16, 16);
    // The hue follows the name's length: 3 letters give 111, 10 give 370 % 360 = 10. Names of
    // equal length look the same.
    pixmap.fill(QColor::fromHsv(int(name.size() * 37) % 360, 255, 255));
    return QIcon(pixmap);
}

QString Dealers::replaceTaggedStrings(const QString &text)
{
    QString result = text;
    static const QRegularExpression tag(QStringLiteral("\\{(\\w+)\\}"));
    // Each pass searches from the start again, so tags inside a replacement are replaced too. An
    // unknown {abc} becomes abc, because string() falls back to the tag.
    QRegularExpressionMatch match;
    while ((match = tag.match(result)).hasMatch())
        result.replace(match.capturedStart(), match.capturedLength(), string(match.captured(1)));
    return result;
}

} // namespace viewstest

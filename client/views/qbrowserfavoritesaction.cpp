/*
 * Turns the plain triggered signal of QAction into one that carries the stored URL. The URL is
 * read when the entry is triggered, so setUrl may come after construction or change later.
 */
#include "client/views/qbrowserfavoritesaction.h"

#include "client/base/iconmanagerinterface.h"
#include "client/base/kivinterface.h"

#include <QtWidgets/QMenu>

QBrowserFavoritesAction::QBrowserFavoritesAction(KivInterface *application, const QString &name,
                                                 QMenu *parent)
    : QAction(name, parent)
{
    if (IconManagerInterface *icons = application ? application->icons() : nullptr)
        setIcon(icons->icon(QStringLiteral("favorites"), 0));
    connect(this, &QAction::triggered, this, &QBrowserFavoritesAction::onTriggered);
}

void QBrowserFavoritesAction::onTriggered()
{
    emit triggered(m_url);
}

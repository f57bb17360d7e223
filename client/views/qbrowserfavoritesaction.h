#pragma once

#include <QtGui/QAction>

class KivInterface;
class QMenu;

// The menu entry of one bookmark: its name, the bookmark icon, and its URL,
// which triggered(QString) carries. GUI thread only.
class QBrowserFavoritesAction : public QAction
{
    Q_OBJECT

public:
    QBrowserFavoritesAction(KivInterface *application, const QString &name, QMenu *parent);

    QString url() const { return m_url; }
    void setUrl(const QString &url) { m_url = url; }

signals:
    void triggered(const QString &url);

private slots:
    void onTriggered();

private:
    QString m_url;
};

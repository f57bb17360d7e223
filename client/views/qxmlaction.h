#pragma once

#include <QtGui/QAction>

// A menu entry made from an "item" element: carries the entry's object id.
class QXmlAction : public QAction
{
    Q_OBJECT

public:
    QXmlAction(const QIcon &icon, const QString &object, const QString &text, QObject *parent)
        : QAction(icon, text, parent), m_object(object)
    {
    }

    QString object() const { return m_object; }

private:
    QString m_object;
};

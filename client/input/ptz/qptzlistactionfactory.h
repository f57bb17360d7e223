#pragma once

#include "client/base/qactionfactory.h"

#include <QtCore/QStringList>
#include <QtXml/QDomDocument>

class KivInterface;

// A grouped action factory over a fixed list of item names and texts (paired
// by position): it lists "<id>.<name>" with the text and the icon
// `iconPrefix` + name, and creates the action class T with the last section
// of the action name. Registered by the client application.
template<class T> class QPtzListActionFactory : public QActionFactory<T>
{
public:
    QPtzListActionFactory(KivInterface *application, uint flags, const QString &id,
                          const QStringList &names, const QStringList &texts,
                          const QString &iconPrefix = QString())
        : QActionFactory<T>(application, flags), m_id(id), m_names(names), m_texts(texts),
          m_iconPrefix(iconPrefix)
    { }

    QAction *createAction(QObject *parent, const QString &name, const QContextData &params) override
    {
        return QActionFactory<T>::createAction(parent, name.section(QLatin1Char('.'), -1), params);
    }
    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override
    {
        QDomDocument document = node.ownerDocument();
        const qsizetype count = qMin(m_names.size(), m_texts.size());
        for (qsizetype i = 0; i < count; ++i) {
            QDomElement item = document.createElement(QStringLiteral("item"));
            item.setAttribute(QStringLiteral("object"), m_id + QLatin1Char('.') + m_names.at(i));
            item.setAttribute(QStringLiteral("text"), m_texts.at(i));
            item.setAttribute(QStringLiteral("icon"), m_iconPrefix + m_names.at(i));
            node.appendChild(item);
        }
    }

    QStringList names() const { return m_names; }
    QStringList texts() const { return m_texts; }

private:
    QString m_id;
    QStringList m_names;
    QStringList m_texts;
    QString m_iconPrefix;
};

#pragma once

#include "client/base/kivinterface.h"
#include "client/base/qactionfactory.h"
#include "client/base/qfactoryregistry.h"
#include "client/base/windowmanagerinterface.h"

#include <QtXml/QDomDocument>

// A grouped action factory with one action per window whose object exists:
// named by the prefix and the window name, its text the verb (translated)
// and the window's title in quotes, with the "monitor" icon. Creates the
// action class T for the whole name.
template<class T> class QWindowActionFactory : public QActionFactory<T>
{
public:
    QWindowActionFactory(KivInterface *application, uint flags, const QString &prefix,
                         const char *verb)
        : QActionFactory<T>(application, flags), m_prefix(prefix), m_verb(verb)
    { }

    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override
    {
        KivInterface *application = this->application();
        WindowManagerInterface *windows = application ? application->windows() : nullptr;
        if (!windows || node.isNull())
            return;
        QDomDocument document = QFactoryRegistry<ActionFactoryInterface>::documentOf(node);
        const QStringList names = windows->windows();
        for (const QString &name : names) {
            if (!windows->toObject(name))
                continue;
            QDomElement item = document.createElement(QStringLiteral("item"));
            item.setAttribute(QStringLiteral("object"), m_prefix + name);
            item.setAttribute(QStringLiteral("text"), QObject::tr(m_verb) + QLatin1Char('"')
                                                          + windows->windowTitle(name)
                                                          + QLatin1Char('"'));
            item.setAttribute(QStringLiteral("icon"), QStringLiteral("monitor"));
            node.appendChild(item);
        }
    }

private:
    QString m_prefix;
    const char *m_verb;
};

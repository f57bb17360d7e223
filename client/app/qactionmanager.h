#pragma once

#include "client/base/actionmanagerinterface.h"
#include "client/base/qfactoryregistry.h"

#include <QtCore/QObject>

// The client's registry of action factories (see ActionManagerInterface).
// A member of the application object. Scripts and queued calls run actions by
// name through the invokable invokeAction.
class QActionManager : public QObject, public ActionManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(ActionManagerInterface)

public:
    explicit QActionManager(QObject *parent = nullptr);
    ~QActionManager() override;

    // Start-up step: the root caption "Categories"; no default categories.
    void init();

    bool appendCategories(QDomNode node) override;
    bool addCategory(const QString &category, const QString &text, const QString &icon) override;
    bool removeCategory(const QString &category) override;
    bool appendItems(QDomNode node, const QString &category, uint flags) override;
    bool appendAllItems(QDomNode node) override;
    bool registerFactory(const QString &id, const QString &category, const QString &text,
                         const QString &icon, ActionFactoryInterface *factory) override;
    bool unregisterFactory(const QString &id) override;
    bool contains(const QString &name) const override;
    QAction *createAction(QObject *parent, const QString &name, const QContextData &params) override;
    QString text(const QString &name) const override;
    QString icon(const QString &name) const override;
    Q_INVOKABLE bool invokeAction(const QString &actionName) override;

private:
    QDomElement findItem(const QString &name) const;

    QFactoryRegistry<ActionFactoryInterface> m_registry;
};

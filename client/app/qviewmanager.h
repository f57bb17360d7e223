#pragma once

#include "client/base/qfactoryregistry.h"
#include "client/base/viewmanagerinterface.h"

// The client's registry of view factories (see ViewManagerInterface).
// A member of the application object; not a toolkit object.
class QViewManager : public ViewManagerInterface
{
public:
    QViewManager() = default;
    ~QViewManager() override = default;

    // Start-up step: the root caption "Categories" and the default view
    // categories.
    void init();

    bool appendCategories(QDomNode node) override;
    bool addCategory(const QString &category, const QString &text, const QString &icon) override;
    bool removeCategory(const QString &category) override;
    bool appendItems(QDomNode node, const QString &category, uint flags) override;
    bool appendAllItems(QDomNode node) override;
    bool registerFactory(const QString &id, const QString &category, const QString &text,
                         const QString &icon, ViewFactoryInterface *factory) override;
    bool unregisterFactory(const QString &id) override;
    bool contains(const QString &name) const override;
    bool hasFlags(const QString &name, uint flags) const override;
    QViewWidget *createView(QWidget *parent, const QString &id,
                            LocalSettingsInterface *localSettings,
                            GlobalSettingsInterface *globalSettings,
                            const QContextData &context) override;
    QString text(const QString &name) const override;
    QString icon(const QString &name) const override;

private:
    QFactoryRegistry<ViewFactoryInterface> m_registry;
};

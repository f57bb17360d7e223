#pragma once

#include "client/archive/qarchiveaction.h"
#include "client/base/qactionfactory.h"

// Action factory of the category "ArchiveAction": makes a QArchiveAction for
// "ArchiveAction.<name>" and lists the seven playback actions.
class QArchiveActionFactory : public QActionFactory<QArchiveAction>
{
public:
    static constexpr const char *Category = "ArchiveAction";

    explicit QArchiveActionFactory(KivInterface *app, uint flags = 0) : QActionFactory(app, flags)
    { }

    QAction *createAction(QObject *parent, const QString &name,
                          const QContextData &params) override;
    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override;
};

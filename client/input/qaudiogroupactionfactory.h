#pragma once

#include "client/base/actionmanagerinterface.h"

class KivInterface;

// The grouped action factory "audioGroup": lists one item "audioGroup"
// ("Audio channels") holding the audio channels of every device; creates
// QAudioGroupAction with the whole name.
class QAudioGroupActionFactory : public ActionFactoryInterface
{
public:
    explicit QAudioGroupActionFactory(KivInterface *application, uint flags = 0x03)
        : m_application(application), m_flags(flags)
    { }

    bool hasFlags(uint flags) const override { return (m_flags & flags) == flags; }
    QAction *createAction(QObject *parent, const QString &name,
                          const QContextData &params) override;
    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override;

private:
    KivInterface *m_application; // not owned
    uint m_flags;
};

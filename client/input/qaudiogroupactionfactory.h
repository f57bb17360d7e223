#pragma once

#include "client/base/qactionfactory.h"
#include "client/input/qaudiogroupaction.h"

// The grouped action factory "audioGroup": lists one item "audioGroup"
// ("Audio channels") holding the audio channels of every device; creates
// QAudioGroupAction with the whole name.
class QAudioGroupActionFactory : public QActionFactory<QAudioGroupAction>
{
public:
    explicit QAudioGroupActionFactory(KivInterface *application, uint flags = 0x03)
        : QActionFactory(application, flags)
    { }

    bool isGroup() const override { return true; }
    void appendItems(QDomNode node) override;
};

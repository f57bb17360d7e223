#pragma once

// The message and command types the record readers of the fuzz targets
// choose from: the core, recorder and POS catalogues registered with one IO
// manager, in name order (so that an input's type byte keeps its meaning
// while the catalogues stay the same).

#include "core/app/qifptr.h"
#include "core/app/qiomanager.h"
#include "core/messaging/ifmsg.h"
#include "core/messaging/qcoremessages.h"
#include "messages/qposmessages.h"
#include "messages/qtarnmessages.h"

#include <algorithm>

class KivFuzzMsgTypes
{
public:
    // An input's first byte picks the type, its second byte's low bit the
    // part of a command (0 request, 1 response).
    static constexpr int HeaderSize = 2;

    static KivFuzzMsgTypes &instance()
    {
        static KivFuzzMsgTypes types;
        return types;
    }

    IfIoManager *io() { return &m_io; }
    int count() const { return int(m_names.size()); }
    const QByteArray &name(int index) const { return m_names.at(index); }

    // A new item of the type that `selector` picks (modulo the count).
    QIfPtr<IfMsgBase> create(quint8 selector)
    {
        IfMsgBase *raw = nullptr;
        if (m_names.isEmpty() || !m_io.createByName(m_names.at(selector % count()).constData(), &raw)
            || !raw)
            return {};
        return QIfPtr<IfMsgBase>::adopt(raw);
    }

private:
    KivFuzzMsgTypes()
    {
        registerCoreMessages(&m_io);
        registerTarnMessages(&m_io);
        registerPosMessages(&m_io);
        m_names = m_io.typeNames();
        std::sort(m_names.begin(), m_names.end());
    }

    QIoManager m_io;
    QList<QByteArray> m_names;
};

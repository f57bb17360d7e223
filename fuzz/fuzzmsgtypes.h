#pragma once

// The message and command types the record readers of the fuzz targets
// choose from: the core, recorder and POS catalogues registered with one IO
// manager, in name order (so that an input's type byte keeps its meaning
// while the catalogues stay the same).

#include "fuzz/fuzzseeds.h"

#include "core/app/qifptr.h"
#include "core/app/qiomanager.h"
#include "core/messaging/ifmsg.h"
#include "core/messaging/qcoremessages.h"
#include "messages/qposmessages.h"
#include "messages/qtarnmessages.h"
#include "tests/messages/recordside.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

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

    // A new item and one side of it: a message, or a command's request
    // (part's low bit 0) or response (1).
    struct Item
    {
        QIfPtr<IfMsgBase> object;
        QIfPtr<IfMsg> msg;
        QIfPtr<IfCmd> cmd;
        cataloguetest::RecordSide side;
    };

    // The item of the type that `selector` picks, with the side that `part`
    // picks. Every registered name creates its type: anything else aborts.
    Item item(quint8 selector, quint8 part)
    {
        Item out;
        out.object = create(selector);
        if (!out.object)
            std::abort();
        if (out.object->isCommand())
            out.cmd = QIfPtr<IfCmd>::query(out.object.get());
        else
            out.msg = QIfPtr<IfMsg>::query(out.object.get());
        out.side = {out.msg.get(), out.cmd.get(), (part & 1) == 0};
        if (!out.side.isValid())
            std::abort();
        return out;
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

// One seed per distinct binary encoding of a fresh record (a message, or a
// command's request and response): the input's two type bytes, then what
// `body` makes of the record; a record that has no binary encoding is left
// out.
template <class Body>
QList<KivFuzzSeed> kivFuzzRecordSeeds(Body body)
{
    KivFuzzMsgTypes &types = KivFuzzMsgTypes::instance();
    QList<KivFuzzSeed> seeds;
    QList<QByteArray> seen;
    for (int i = 0; i < types.count(); ++i) {
        for (quint8 part = 0; part < 2; ++part) {
            const KivFuzzMsgTypes::Item item = types.item(quint8(i), part);
            const std::optional<QByteArray> binary = item.side.encode();
            if (binary && !seen.contains(*binary)) {
                seen.append(*binary);
                QString name = QString::fromLatin1(types.name(i));
                if (item.object->isCommand())
                    name += part ? QStringLiteral("-response") : QStringLiteral("-request");
                QByteArray input;
                input.append(char(i));
                input.append(char(part));
                input.append(body(item.side));
                seeds.append({name, input});
            }
            if (!item.object->isCommand())
                break;
        }
    }
    return seeds;
}

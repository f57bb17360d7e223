#pragma once

#include "core/messaging/qmsgbase.h"

// A message that travels only inside the process, from a recorder archive
// stream to its playback connection: it is never registered with the IO
// manager and has no binary or XML form, so every codec operation refuses.
// `Data` is the record the sender fills and the handler reads in place.
template <class Data, class IfX>
class QTarnLocalMsg : public QMsgBase<IfX>
{
    static_assert(std::is_base_of_v<IfMsg, IfX>);

public:
    using DataType = Data;

    void setHandler(IfMsgHandler *handler) override { m_handler = handler; }
    bool process(int a, int b, IfMsgBase *item, IfMsgBase **out) override
    {
        if (m_handler)
            return m_handler->handle(a, b, item, out);
        if (!out)
            return false;
        *out = item;
        if (item)
            item->addRef();
        return true;
    }

    int binarySize() const override { return 0; }
    void writeXml(QMsgXmlWriter &) const override { }
    bool writeBinary(QMsgBinaryWriter &) const override { return false; }
    bool readXml(QMsgXmlReader &) override { return false; }
    bool readBinary(QMsgBinaryReader &) override { return false; }
    void *data() override { return &m_data; }

    Data &record() { return m_data; }

protected:
    QTarnLocalMsg() = default;

private:
    Data m_data{};
    QIfPtr<IfMsgHandler> m_handler;
};

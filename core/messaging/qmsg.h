#pragma once

#include "core/messaging/qmsgbase.h"
#include "core/messaging/qmsgrecordcodec.h"

// A message with one data record (see qmsgrecorddesc.h for records). A concrete
// message is one instance plus typeName; KIV_MESSAGE_TYPE declares both the
// concrete interface and the class.
template<class Data, class IfX> class QMsg : public QMsgBase<IfX>
{
    static_assert(std::is_base_of_v<IfMsg, IfX>);

public:
    using DataType = Data;

    const char *typeName() const override = 0;

    // Setting the handler already held changes nothing.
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

    int binarySize() const override { return QMsgRecordCodec::binarySize(m_data); }
    void writeXml(QMsgXmlWriter &writer) const override
    {
        QMsgRecordCodec::writeXml(Data::recordDesc(), &m_data, writer);
    }
    bool writeBinary(QMsgBinaryWriter &writer) const override
    {
        return QMsgRecordCodec::writeBinary(m_data, writer);
    }
    bool readXml(QMsgXmlReader &reader) override
    {
        return QMsgRecordCodec::readXml(Data::recordDesc(), &m_data, reader);
    }
    bool readBinary(QMsgBinaryReader &reader) override
    {
        return QMsgRecordCodec::readBinary(m_data, reader);
    }
    void *data() override { return &m_data; }

protected:
    QMsg() = default;

private:
    Data m_data {};
    QIfPtr<IfMsgHandler> m_handler;
};

// Declares the concrete interface `Interface` (derived from IfMsg, with the given
// GUID) and the concrete message `Class` with data record `Data`, registered as
// `Name`.
#define KIV_MESSAGE_TYPE(Class, Interface, Data, Iid, Name)                                        \
    class Interface : public IfMsg                                                                 \
    {                                                                                              \
    public:                                                                                        \
        using Base = IfMsg;                                                                        \
        static constexpr GUID IID = Iid;                                                           \
    };                                                                                             \
    class Class : public QMsg<Data, Interface>                                                     \
    {                                                                                              \
    public:                                                                                        \
        static constexpr const char *TypeName = Name;                                              \
        const char *typeName() const override { return TypeName; }                                 \
    };

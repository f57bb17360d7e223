/*
 * Holds a command's request and response records and forwards the record-level calls of IfCmd to
 * QMsgRecordCodec. The XML calls hand the codec the record's descriptor and a pointer, the binary
 * calls hand it the typed record. Result code, notifier and reference count live in QCmdBase, and
 * nothing here looks at them. The order is therefore up to the callers: fill the request, pass the
 * command on, fill the response, and only then end the command.
 */
#pragma once

#include "core/messaging/qcmdbase.h"
#include "core/messaging/qmsgrecordcodec.h"

// A command with a request and a response record (see qmsgrecorddesc.h). A
// concrete command is one instance plus typeName; KIV_COMMAND_TYPE declares both
// the concrete interface and the class.
template<class Request, class Response, class IfX> class QCmd : public QCmdBase<IfX>
{
public:
    using RequestType = Request;
    using ResponseType = Response;

    // Made pure again because QCmdBase answers nullptr: a command class without a name of its own
    // then fails to compile where it is created.
    const char *typeName() const override = 0;

    int requestBinarySize() const override { return QMsgRecordCodec::binarySize(m_request); }
    void writeRequestXml(QMsgXmlWriter &writer) const override
    {
        QMsgRecordCodec::writeXml(Request::recordDesc(), &m_request, writer);
    }
    bool writeRequestBinary(QMsgBinaryWriter &writer) const override
    {
        return QMsgRecordCodec::writeBinary(m_request, writer);
    }
    bool readRequestXml(QMsgXmlReader &reader) override
    {
        // Fills the member in place and passes the codec's answer on; nothing here restores the
        // earlier values after a false.
        return QMsgRecordCodec::readXml(Request::recordDesc(), &m_request, reader);
    }
    bool readRequestBinary(QMsgBinaryReader &reader) override
    {
        return QMsgRecordCodec::readBinary(m_request, reader);
    }

    // Does not depend on the result code: before the response is filled, this is the size of a
    // default record.
    int responseBinarySize() const override { return QMsgRecordCodec::binarySize(m_response); }
    void writeResponseXml(QMsgXmlWriter &writer) const override
    {
        QMsgRecordCodec::writeXml(Response::recordDesc(), &m_response, writer);
    }
    bool writeResponseBinary(QMsgBinaryWriter &writer) const override
    {
        return QMsgRecordCodec::writeBinary(m_response, writer);
    }
    bool readResponseXml(QMsgXmlReader &reader) override
    {
        return QMsgRecordCodec::readXml(Response::recordDesc(), &m_response, reader);
    }
    bool readResponseBinary(QMsgBinaryReader &reader) override
    {
        return QMsgRecordCodec::readBinary(m_response, reader);
    }

    void *request() override { return &m_request; }
    // Write the response before calling complete: the notifier fires inside that call, and its
    // observers may read the response at once. The pointer belongs to the command and is valid
    // only while a reference to it is held.
    void *response() override { return &m_response; }

protected:
    QCmd() = default;

private:
    // The braces value-initialize the records, so even a plain integer without a default of its
    // own starts at 0.
    Request m_request {};
    Response m_response {};
};

// Declares the concrete interface `Interface` (derived from IfCmd, with the given
// GUID) and the concrete command `Class` with its records, registered as `Name`.
#define KIV_COMMAND_TYPE(Class, Interface, Request, Response, Iid, Name)                           \
    class Interface : public IfCmd                                                                 \
    {                                                                                              \
    public:                                                                                        \
        using Base = IfCmd;                                                                        \
        static constexpr GUID IID = Iid;                                                           \
    };                                                                                             \
    class Class : public QCmd<Request, Response, Interface>                                        \
    {                                                                                              \
    public:                                                                                        \
        static constexpr const char *TypeName = Name;                                              \
        const char *typeName() const override { return TypeName; }                                 \
    };

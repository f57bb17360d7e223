/*
 * Builds the first frame a recorder connection sends and tells which frame type answers it. The
 * address decides between the relay record and the plain one, and the kind then picks the frame
 * type, number and flag.
 */
#include "plugins/tarn/tarnlogin.h"

#include "core/app/qcoreutils.h"
#include "messages/qtarnrecords.h"
#include "plugins/tarn/tarnprotocol.h"

TarnLogin::Frame TarnLogin::frame(const QTarnServer &server, Kind kind)
{
    // Relay logins share one frame type; the number and flag inside the body tell the kinds apart.
    if (QCoreUtils::isCompositeName(server.address)) {
        switch (kind) {
        case CommandSocket:
            return {TarnFrameType::RelayLogin,
                    TarnRelayLoginRecord::build(server.address, server.login, server.password,
                                                TarnRelayLoginRecord::NumberSocket0,
                                                TarnLoginRecord::FlagCommandSocket)};
        case SecondSocket:
            return {TarnFrameType::RelayLogin,
                    TarnRelayLoginRecord::build(server.address, server.login, server.password,
                                                TarnRelayLoginRecord::NumberSocket1, 0)};
        case Media:
            return {TarnFrameType::RelayLogin,
                    TarnRelayLoginRecord::buildWithAddressNumber(
                        server.address, server.login, server.password, TarnLoginRecord::FlagMedia)};
        }
    }
    TarnLoginRecord record;
    record.login = server.login;
    record.password = server.password;
    switch (kind) {
    case CommandSocket:
        record.flag = TarnLoginRecord::FlagCommandSocket;
        return {TarnFrameType::Login, record.toBodyWithFlag()};
    case SecondSocket:
        // This login carries no flag, hence toBody and not toBodyWithFlag.
        return {TarnFrameType::Login2, record.toBody()};
    case Media:
        record.flag = TarnLoginRecord::FlagMedia;
        return {TarnFrameType::Login, record.toBodyWithFlag()};
    }
    // Reached only with a value outside Kind; the result has type 0 and an empty body.
    return {};
}

int TarnLogin::replyType(Kind kind)
{
    // Goes by the kind, since a relay login's frame type is the same for all three.
    return kind == SecondSocket ? TarnFrameType::LoginReply2 : TarnFrameType::LoginReply;
}

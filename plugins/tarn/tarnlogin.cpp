#include "plugins/tarn/tarnlogin.h"

#include "core/app/qcoreutils.h"
#include "plugins/tarn/tarnprotocol.h"

TarnLogin::Frame TarnLogin::frame(Kind kind) const
{
    if (QCoreUtils::isCompositeName(address)) {
        switch (kind) {
        case CommandSocket:
            return {TarnFrameType::RelayLogin,
                    TarnRelayLoginRecord::build(address, login, password,
                                                TarnRelayLoginRecord::NumberSocket0,
                                                TarnLoginRecord::FlagCommandSocket)};
        case SecondSocket:
            return {TarnFrameType::RelayLogin,
                    TarnRelayLoginRecord::build(address, login, password,
                                                TarnRelayLoginRecord::NumberSocket1, 0)};
        case Media:
            return {TarnFrameType::RelayLogin,
                    TarnRelayLoginRecord::buildWithAddressNumber(address, login, password,
                                                                 TarnLoginRecord::FlagMedia)};
        }
    }
    TarnLoginRecord record;
    record.login = login;
    record.password = password;
    switch (kind) {
    case CommandSocket:
        record.flag = TarnLoginRecord::FlagCommandSocket;
        return {TarnFrameType::Login, record.toBodyWithFlag()};
    case SecondSocket:
        return {TarnFrameType::Login2, record.toBody()};
    case Media:
        record.flag = TarnLoginRecord::FlagMedia;
        return {TarnFrameType::Login, record.toBodyWithFlag()};
    }
    return {};
}

int TarnLogin::replyType(Kind kind)
{
    return kind == SecondSocket ? TarnFrameType::LoginReply2 : TarnFrameType::LoginReply;
}

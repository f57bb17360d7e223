/*
 * Registers the point-of-sale message and command types with an IO manager; a null manager
 * registers nothing.
 */
#include "messages/qposmessages.h"

#include "core/messaging/qioallocator.h"

void registerPosMessages(IfIoManager *io)
{
    if (!io)
        return;
    qRegisterIoType<QPosEventNotify>(io);
#define KIV_REGISTER_TYPE(Class, ...) qRegisterIoType<Class>(io);
    KIV_POS_MESSAGE_TYPES(KIV_REGISTER_TYPE, KIV_REGISTER_TYPE)
#undef KIV_REGISTER_TYPE
}

/*
 * Turns each row of the type table into one registration call; a null manager registers nothing.
 */
#include "messages/qtarnmessages.h"

#include "core/messaging/qioallocator.h"

void registerTarnMessages(IfIoManager *io)
{
    if (!io)
        return;
#define KIV_REGISTER_TYPE(Class, ...) qRegisterIoType<Class>(io);
    KIV_TARN_MESSAGE_TYPES(KIV_REGISTER_TYPE, KIV_REGISTER_TYPE)
#undef KIV_REGISTER_TYPE
}

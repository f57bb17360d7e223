/*
 * Registers one factory per device object type with the object manager, under the type string
 * given here.
 */
#include "core/objects/qobjectfactory.h"

#include "core/objects/qaudiochannel.h"
#include "core/objects/qinput.h"
#include "core/objects/qobjectproxy.h"
#include "core/objects/qoutput.h"
#include "core/objects/qvideochannel.h"

void registerDeviceObjectFactories(IfObjectManager *objects, IfApp *app)
{
    // The factories keep app as a plain pointer, so it must outlive them; objects must not be
    // null.
    registerObjectFactory<QObjectProxy>(objects, app, "object");
    registerObjectFactory<QVideoChannel>(objects, app, "video");
    registerObjectFactory<QAudioChannel>(objects, app, "audio");
    registerObjectFactory<QInput>(objects, app, "input");
    registerObjectFactory<QOutput>(objects, app, "output");
}

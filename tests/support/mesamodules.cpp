/*
 * Walks the shared objects loaded at the time of the call and pins the Mesa ones, so that a later
 * dlclose leaves them mapped.
 */
#include "tests/support/kivtest.h"

#include <QtCore/QByteArray>

#include <dlfcn.h>
#include <link.h>

namespace kivtest {

void pinMesaModules()
{
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            const QByteArray name(info->dlpi_name);
            // RTLD_NOLOAD loads nothing new; the call just adds RTLD_NODELETE to the module
            // already there.
            if (name.contains("libGLX_mesa") || name.contains("_dri.so"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace kivtest

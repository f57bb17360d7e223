// Mesa's software renderer is unloaded when the last OpenGL display closes,
// before the leak check runs at exit; what it leaks then shows as an unknown
// module that no suppression can name. Keeping it loaded lets the project's
// suppression for it ("swrast_dri.so") apply.

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

class KeepMesaLoaded : public ::testing::Environment
{
public:
    void SetUp() override
    {
        for (const char *path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                 "/usr/lib/dri/swrast_dri.so"}) {
            if (dlopen(path, RTLD_LAZY | RTLD_NODELETE))
                break;
        }
    }
};

[[maybe_unused]] ::testing::Environment *const keepMesa
    = ::testing::AddGlobalTestEnvironment(new KeepMesaLoaded);

} // namespace

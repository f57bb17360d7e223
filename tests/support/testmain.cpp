// gtest main owning the Qt application object of the test executable:
// a QApplication for GUI tests (run under Xvfb), a QCoreApplication otherwise.
#include <gtest/gtest.h>

#ifdef KIV_TEST_GUI
#include <QtWidgets/QApplication>

#include <dlfcn.h>
using TestApplication = QApplication;

namespace {

// Mesa's software renderer is unloaded when the last OpenGL display closes,
// before the leak check runs at exit; what it leaks then shows as an unknown
// module that no suppression can name. Loading it once more for good keeps
// it mapped, so the project's suppression for it ("swrast_dri.so") applies.
void keepMesaLoaded()
{
    for (const char *path : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                             "/usr/lib/dri/swrast_dri.so"}) {
        if (dlopen(path, RTLD_LAZY | RTLD_NODELETE))
            break;
    }
}

} // namespace
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
#ifdef KIV_TEST_GUI
    keepMesaLoaded();
#endif
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

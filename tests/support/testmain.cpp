// gtest main owning the Qt application object of the test executable:
// a QApplication for GUI tests (run under Xvfb), a QCoreApplication otherwise.
#include <gtest/gtest.h>

#ifdef KIV_TEST_GUI
#include <QtWidgets/QApplication>
using TestApplication = QApplication;
#else
#include <QtCore/QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

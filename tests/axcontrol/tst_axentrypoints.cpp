// The module's exported entry points, as a host resolves them.

#include "axcontrol/axentrypoints.h"
#include "axcontrol/axkivviewer.h"
#include "axcontrol/ifaxserver.h"
#include "axcontrol/qaxmetadispatch.h"
#include "axcontrol/qaxservermodule.h"

#include "tests/support/kivtest.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QLibrary>
#include <QtCore/QSettings>

namespace {

// The case of the hex digits has no meaning in a GUID; the type library test below expects the
// same id in upper case.
constexpr GUID ViewerClassId = "{9FC66A60-64A7-4c2c-8A18-C7CBA982E862}"_guid;

// Follows what keeps the module loaded, one holder at a time: first nothing, then a factory, then
// a server lock that outlives the factory, then nothing again. The error cases come last, and the
// final check shows that none of them left a reference or a lock behind.
TEST(AxEntryPointsTest, HandsOutTheViewerClassFactoryAndCountsIt)
{
    // Resolved the way a host does.
    QLibrary module(QAxServerModule::modulePath());
    ASSERT_TRUE(module.load()) << qPrintable(module.errorString());
    auto getClassObject
        = reinterpret_cast<QAxGetClassObjectFunction>(module.resolve("DllGetClassObject"));
    auto canUnloadNow = reinterpret_cast<QAxCanUnloadNowFunction>(module.resolve("DllCanUnloadNow"));
    ASSERT_TRUE(getClassObject && canUnloadNow);
    EXPECT_TRUE(module.resolve("DllRegisterServer") && module.resolve("DllUnregisterServer")
                && module.resolve("DumpIDL"));
    // The module's inner classes stay hidden.
    EXPECT_EQ(module.resolve("_ZN4QKivC1EP16QCoreApplicationP5IfApp"), nullptr);

    EXPECT_EQ(canUnloadNow(), QAxResult::Ok);
    // A raw pointer instead of QIfPtr, so that the test decides when the reference goes and can
    // expect a count of exactly 1.
    IfAxClassFactory *factory = nullptr;
    ASSERT_EQ(getClassObject(&ViewerClassId, &IfAxClassFactory::IID,
                             reinterpret_cast<void **>(&factory)),
              QAxResult::Ok);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->refCount(), 1);
    EXPECT_EQ(canUnloadNow(), QAxResult::False);
    // Locked while the factory still exists and released right after, so the False that follows
    // can only come from the lock.
    factory->lockServer(true);
    factory->release();
    EXPECT_EQ(canUnloadNow(), QAxResult::False);
    // Takes back the lock set through the factory, which is gone by now. The function resolved
    // from the library sees the effect, so both work on the same count.
    QAxServerModule::unlock();
    EXPECT_EQ(canUnloadNow(), QAxResult::Ok);

    // Starts as a non-null pointer, so the null expected below proves that the failing call
    // cleared it.
    void *out = reinterpret_cast<void *>(1);
    const GUID unknown = "{00000000-0000-0000-0000-000000000001}"_guid;
    EXPECT_EQ(getClassObject(&unknown, &IfAxClassFactory::IID, &out),
              QAxResult::ClassNotAvailable);
    EXPECT_EQ(out, nullptr);
    // Each kind of bad request has a result of its own: an interface the factory does not have, no
    // place to store the pointer, and no class id.
    EXPECT_EQ(getClassObject(&ViewerClassId, &IfAxDispatch::IID, &out), QAxResult::NoInterface);
    EXPECT_EQ(getClassObject(&ViewerClassId, &IfAxClassFactory::IID, nullptr), QAxResult::Pointer);
    EXPECT_EQ(getClassObject(nullptr, &IfAxClassFactory::IID, &out), QAxResult::InvalidArgument);
    EXPECT_EQ(canUnloadNow(), QAxResult::Ok);
}

TEST(AxEntryPointsTest, TheViewerInterfaceListsItsMembersInDeclaredOrder)
{
    // The table needs only the static meta object, so no viewer is created here.
    const QAxMetaDispatch table(&AxKIVViewer::staticMetaObject);
    QStringList members;
    for (const auto &m : table.members())
        members.append(m.name);
    // Dispatch ids count along this list from 1: archivePos is fifth and appears as id(5) in the
    // type library below, connectServer is twelfth and appears as id(12). A member inserted in the
    // middle renumbers those after it, which breaks a host that has stored the ids.
    EXPECT_EQ(members,
              (QStringList {"video", "audio", "inputs", "outputs", "archivePos", "archiveDate",
                            "videoStream", "connectionStatus", "layoutCount",
                            "currentLayoutMaxCameraCount", "layoutNames", "connectServer",
                            "closeServer", "showLayout", "setCameraForCurrentLayout", "showCamera",
                            "setVideoStream", "playAudioChannel", "setOutputOn", "isOutputOn",
                            "isAlarmOn", "isAlarmCommited", "commitAlarm", "setInputContext",
                            "movePtz", "moveIris", "changeFocus", "zoom", "recallPreset",
                            "savePreset", "setArchiveMode", "archiveSeek", "archiveSeekDate",
                            "archivePlayX1", "archivePlayX2", "archivePlayMax", "archiveStop",
                            "snapshot"}));
    ASSERT_EQ(table.events().size(), 1);
    EXPECT_EQ(table.events().first().signature, QByteArray("inputStateChanged(int)"));
}

using AxEntryPointsFileTest = kivtest::TempDir;

TEST_F(AxEntryPointsFileTest, DumpsTheTypeLibrary)
{
    const QString file = filePath(QStringLiteral("axkivviewer.idl"));
    // Without a version argument the help string checked below says 1.0.
    ASSERT_EQ(DumpIDL(QFile::encodeName(file).constData(), nullptr), QAxResult::Ok);
    QFile idl(file);
    ASSERT_TRUE(idl.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(idl.readAll());
    // Each text is looked up on its own, so their order in the file is not checked. The line break
    // after "dispinterface IAxKIVViewer" matters: without it the search would also match the
    // events interface, whose name begins the same way. The member lines cover how types are
    // written, such as a string list as SAFEARRAY(BSTR), a date as DATE and a bool as
    // VARIANT_BOOL.
    for (const char *expected : {
             "uuid(C6CBA9EC-BC4A-48CE-B82D-B27D64423920)",
             "helpstring(\"axkivviewer 1.0 Type Library\")",
             "library axkivviewerLib",
             "uuid(BDAB825F-017E-42A1-868E-E0509FBCDBC1)",
             "helpstring(\"AxKIVViewer Interface\")",
             "dispinterface IAxKIVViewer\n",
             "[id(1), readonly] SAFEARRAY(BSTR) video;",
             "[id(5)] hyper archivePos;",
             "[id(12)] void connectServer([in] BSTR p_address, [in] int p_port, [in] BSTR "
             "p_login, [in] BSTR p_password);",
             "VARIANT_BOOL snapshot([in] BSTR p_fileName);",
             "void archiveSeekDate([in] DATE p_time);",
             "uuid(60A5A2C6-155E-4676-B81E-682A0C56AB7F)",
             "helpstring(\"AxKIVViewer Events Interface\")",
             "dispinterface IAxKIVViewerEvents",
             "[id(1)] void inputStateChanged([in] int p_number);",
             "helpstring(\"AxKIVViewer Class\")",
             "uuid(9FC66A60-64A7-4C2C-8A18-C7CBA982E862)",
             "coclass AxKIVViewer",
             "[default, source] dispinterface IAxKIVViewerEvents;",
         })
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected;

    // A missing file name is an invalid argument, while a path that cannot be written gives the
    // general failure.
    EXPECT_EQ(DumpIDL(nullptr, nullptr), QAxResult::InvalidArgument);
    EXPECT_EQ(DumpIDL(QFile::encodeName(path() + QStringLiteral("/no/such/dir/x.idl")).constData(),
                      "2.0"),
              QAxResult::Fail);
}

TEST_F(AxEntryPointsFileTest, RegistersAndUnregistersTheModule)
{
    // KIV_AX_REGISTRY leads the registration to a file in the test's own folder, which keeps the
    // entries out of the registry the user's programs read and lets the test expect an empty file
    // at the end.
    const QString registry = filePath(QStringLiteral("config/axregistry.ini"));
    const QByteArray saved = qgetenv("KIV_AX_REGISTRY");
    qputenv("KIV_AX_REGISTRY", QFile::encodeName(registry));

    ASSERT_EQ(DllRegisterServer(), QAxResult::Ok);
    {
        // Lives only in this block, so it is destroyed before the module changes the file again;
        // the check after unregistering opens the file with a new object.
        QSettings settings(registry, QSettings::IniFormat);
        const QString key = QStringLiteral("CLSID/") + ViewerClassId.toString();
        EXPECT_EQ(settings.value(key + QStringLiteral("/name")).toString(),
                  QStringLiteral("AxKIVViewer Class"));
        EXPECT_EQ(settings.value(key + QStringLiteral("/module")).toString(),
                  QAxServerModule::modulePath());
        EXPECT_EQ(settings.value(key + QStringLiteral("/typeLibrary")).toString(),
                  QStringLiteral("{C6CBA9EC-BC4A-48CE-B82D-B27D64423920}"));
        EXPECT_EQ(settings.value(key + QStringLiteral("/application")).toString(),
                  QStringLiteral("{2E4D4EB5-68AD-4192-BEC2-2063A51B382D}"));
        EXPECT_EQ(settings
                      .value(QStringLiteral("TypeLib/{C6CBA9EC-BC4A-48CE-B82D-B27D64423920}/name"))
                      .toString(),
                  QStringLiteral("axkivviewerLib"));
    }
    ASSERT_EQ(DllUnregisterServer(), QAxResult::Ok);
    {
        QSettings settings(registry, QSettings::IniFormat);
        // No key at all may remain, so the TypeLib entry has to go along with the one under CLSID.
        EXPECT_TRUE(settings.allKeys().isEmpty()) << settings.allKeys().join(',').toStdString();
    }

    // qgetenv gives a null array for a variable that was not set and an empty one for a variable
    // set to nothing. Only the first is unset again, so later tests find the environment as it
    // was.
    if (saved.isNull())
        qunsetenv("KIV_AX_REGISTRY");
    else
        qputenv("KIV_AX_REGISTRY", saved);
}

} // namespace

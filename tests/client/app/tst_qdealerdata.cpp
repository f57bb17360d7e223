/*
 * Checks the names, texts and pictures that identify the dealer, first from the built-in set and
 * then with a branding pack laid over it. A pack is a resource bundle called system.dll in the
 * test folder; it must be there before the dealer object is created, and it is unmounted when that
 * object goes. Client and server mode select different sections and pictures, so the tests set the
 * mode before they read.
 */
#include "client/app/qdealerdata.h"

#include "tests/support/kivtest.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLibraryInfo>
#include <QtCore/QProcess>

namespace {

// The built-in picture as a pixmap shows it.
QImage builtIn(const QString &file)
{
    // Both sides of a comparison pass through a pixmap and are converted to ARGB32, because images
    // in different formats compare as unequal even if they look the same.
    return QPixmap(QStringLiteral(":/icons/dealer/") + file).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage argb(const QPixmap &pm)
{
    return pm.toImage().convertToFormat(QImage::Format_ARGB32);
}

class DealerDataTest : public kivtest::TempDir
{
protected:
    // Compiles `files` (name -> content) into "system.dll" in the test folder
    // with the toolkit's resource compiler. False when it is not available.
    bool makePack(const QHash<QString, QByteArray> &files)
    {
        const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + "/rcc";
        if (!QFileInfo(rcc).isExecutable())
            return false;
        QDir(path()).mkpath("pack");
        // The files lie at the root of the bundle; the dealer code decides where it is mounted,
        // which a later test sees as :/dealer.
        QByteArray qrc = "<RCC><qresource prefix=\"/\">";
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile f(filePath("pack/" + it.key()));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(it.value());
            qrc += "<file>" + it.key().toUtf8() + "</file>";
        }
        qrc += "</qresource></RCC>";
        // rcc looks up the listed files relative to the .qrc file, so it is written into the same
        // folder.
        QFile q(filePath("pack/pack.qrc"));
        EXPECT_TRUE(q.open(QIODevice::WriteOnly));
        q.write(qrc);
        // rcc is a separate process that reads the file from disk, so buffered text has to be
        // written out first.
        q.close();
        QProcess process;
        // The binary form can be registered at run time, whereas rcc's default output is source
        // code to be compiled in.
        process.start(rcc, {"--binary", "-o", filePath("system.dll"), filePath("pack/pack.qrc")});
        return process.waitForFinished(30000) && process.exitCode() == 0
            && QFileInfo::exists(filePath("system.dll"));
    }

    static QByteArray png(int width, int height, QColor colour)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
};

TEST_F(DealerDataTest, BuiltInRecordNamesPerModeAndUnknownTags)
{
    QDealerData dealer(nullptr, path());
    dealer.setServerMode(false);
    EXPECT_EQ(dealer.shortName(), "KIV");
    EXPECT_EQ(dealer.longName(), "KIV Professional");
    EXPECT_FALSE(dealer.name().isEmpty());
    // An unknown tag returns itself, so a result other than "name" proves that the record was
    // found.
    EXPECT_NE(dealer.name(), "name");
    EXPECT_EQ(dealer.string("noSuchTag"), "noSuchTag");

    dealer.setServerMode(true);
    EXPECT_EQ(dealer.shortName(), "GLV");
    EXPECT_EQ(dealer.longName(), "Galvora");
    // Tags outside the mode sections are shared.
    EXPECT_EQ(dealer.string("url"), QDealerData(nullptr, path()).string("url"));
}

TEST_F(DealerDataTest, TaggedStringsReplaceEveryOccurrenceAndDropBracesOfUnknownTags)
{
    QDealerData dealer(nullptr, path());
    dealer.setServerMode(false);
    const QString url = dealer.string("url");
    // {missing} loses its braces because the lookup returns the tag itself. Text with spaces and
    // the empty pair are not taken as tags and stay as they are.
    EXPECT_EQ(dealer.replaceTaggedStrings("{longName} / {longName}: {missing} {url} {not a tag} {}"),
              "KIV Professional / KIV Professional: missing " + url + " {not a tag} {}");
    EXPECT_EQ(dealer.replaceTaggedStrings("no tags"), "no tags");

    QString viaMetaObject;
    // Calls the method by its name at run time, so it has to stay invokable; the compiler would
    // not notice a change.
    ASSERT_TRUE(QMetaObject::invokeMethod(&dealer, "replaceTaggedStrings", Q_RETURN_ARG(QString, viaMetaObject),
                                          Q_ARG(QString, "{shortName}")));
    EXPECT_EQ(viaMetaObject, "KIV");
}

TEST_F(DealerDataTest, ImagesOfTheModeAndTheSmallCameraImage)
{
    QDealerData dealer(nullptr, path());
    dealer.setServerMode(true);
    EXPECT_EQ(argb(dealer.cameraBitmap(true)), builtIn("camera_bitmap_server_dark.png"));
    EXPECT_EQ(argb(dealer.splashScreen()), builtIn("splash_screen_server.png"));
    EXPECT_EQ(dealer.cameraImage().convertToFormat(QImage::Format_ARGB32),
              builtIn("camera_bitmap_server_light.png"));
    // 100 x 80 -> 33 x 27 (26.67 rounds up).
    EXPECT_EQ(dealer.cameraImage().size(), QSize(100, 80));
    EXPECT_EQ(dealer.cameraImageSmall().size(), QSize(33, 27));
    EXPECT_EQ(argb(dealer.logo()), builtIn("logo.png"));
    EXPECT_EQ(argb(dealer.dealerBitmap()), builtIn("dealer_bitmap.png"));
    EXPECT_TRUE(dealer.pixmap("missing.png").isNull());
    // Asked again because a first, failed lookup must not change the answer of the next one.
    EXPECT_TRUE(dealer.pixmap("missing.png").isNull());

    QDealerData client(nullptr, path());
    client.setServerMode(false);
    EXPECT_EQ(argb(client.cameraBitmap(false)), builtIn("camera_bitmap_client_light.png"));
    EXPECT_EQ(argb(client.splashScreen()), builtIn("splash_screen_client.png"));
}

TEST_F(DealerDataTest, BrandingPackReplacesRecordAndImagesItHas)
{
    // shortName is only in the client section and longName only at the root, so one record shows
    // both the section lookup and the step back to the root.
    const QByteArray record = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                              "<dealer><client><shortName>ACME</shortName></client>"
                              "<longName>ACME Vision</longName><name>ACME Ltd</name>"
                              "<about>\xc5\xbb\xc3\xb3\xc5\x82w</about></dealer>";
    if (!makePack({{"dealer.xml", record}, {"logo.png", png(10, 6, Qt::red)}}))
        GTEST_SKIP() << "the toolkit's resource compiler (rcc) is not available to build a branding pack";
    {
        QDealerData dealer(nullptr, path());
        dealer.setServerMode(false);
        EXPECT_EQ(dealer.shortName(), "ACME");
        EXPECT_EQ(dealer.longName(), "ACME Vision"); // from the root: the section lacks it
        EXPECT_EQ(dealer.name(), "ACME Ltd");
        EXPECT_EQ(dealer.string("about"), QString::fromUtf8("\xc5\xbb\xc3\xb3\xc5\x82w"));
        EXPECT_EQ(dealer.logo().size(), QSize(10, 6));
        EXPECT_EQ(dealer.logo().toImage().pixelColor(0, 0), QColor(Qt::red));
        // What the pack lacks comes from the built-in set.
        EXPECT_EQ(argb(dealer.dealerBitmap()), builtIn("dealer_bitmap.png"));
        // Pictures fall back to the built-in set one by one, but the record does not: a pack with
        // a record replaces it whole, so the tag comes back and not the built-in "GLV".
        dealer.setServerMode(true);
        EXPECT_EQ(dealer.shortName(), "shortName"); // neither the pack's root nor a server section has it
    }
    // The pack is unmounted with its owner.
    EXPECT_FALSE(QFile::exists(":/dealer/dealer.xml"));
}

TEST_F(DealerDataTest, UnreadablePackOrRecordFallsBack)
{
    {
        // The block closes the file, so the text is on disk before the dealer object tries to
        // mount it.
        QFile garbage(filePath("system.dll"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a resource bundle");
    }
    {
        QDealerData dealer(nullptr, path());
        dealer.setServerMode(false);
        EXPECT_EQ(dealer.shortName(), "KIV");
        EXPECT_EQ(argb(dealer.logo()), builtIn("logo.png"));
    }
    // Otherwise the leftover file could satisfy makePack's check that system.dll exists.
    QFile::remove(filePath("system.dll"));
    if (!makePack({{"dealer.xml", "<dealer><client>broken"}}))
        GTEST_SKIP() << "the toolkit's resource compiler (rcc) is not available to build a branding pack";
    QDealerData dealer(nullptr, path());
    dealer.setServerMode(false);
    // A file that cannot be mounted leaves the built-in record in use, whereas a mounted pack with
    // broken XML still takes its place. No tag is found then, and each one asked for here returns
    // itself.
    EXPECT_EQ(dealer.shortName(), "shortName");
    EXPECT_EQ(dealer.string("url"), "url");
}

} // namespace

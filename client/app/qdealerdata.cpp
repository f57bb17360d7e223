/*
 * Serves the dealer's texts and pictures from an optional resource pack in the module directory,
 * with the built-in set as the fallback. The constructor registers the pack and reads one
 * dealer.xml; texts are then looked up in that record, and pictures are loaded on demand and
 * cached by file name. The server mode selects the section of the record and the suffix of some
 * picture names. setServerMode also builds the two camera images, which are null until it has run.
 */
#include "client/app/qdealerdata.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QResource>

namespace {

const QString kPackRoot = QStringLiteral("/dealer");
const QString kPackPrefix = QStringLiteral(":/dealer/");
const QString kBuiltInPrefix = QStringLiteral(":/icons/dealer/");

} // namespace

QDealerData::QDealerData(QObject *parent, const QString &moduleDir) : QObject(parent)
{
    // The built-in set lives in the client's static library: make sure it is
    // registered before it is read.
    Q_INIT_RESOURCE(icons);

    const QString dir = moduleDir.isEmpty() ? QCoreApplication::applicationDirPath() : moduleDir;
    const QString pack = QDir(dir).filePath(QStringLiteral("system.dll"));
    if (QFile::exists(pack)) {
        m_packRegistered = QResource::registerResource(pack, kPackRoot);
        // Kept because unregistering needs the same file and root as registering.
        if (m_packRegistered)
            m_packFile = pack;
    }

    // The records are not merged: a tag missing from the pack's record is not looked up in the
    // built-in one.
    QFile file(kPackPrefix + QStringLiteral("dealer.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        file.setFileName(kBuiltInPrefix + QStringLiteral("dealer.xml"));
        file.open(QIODevice::ReadOnly);
    }
    if (file.isOpen() && !m_record.setContent(&file))
        m_record.clear(); // an unreadable record answers every tag with the tag
}

QDealerData::~QDealerData()
{
    if (m_packRegistered)
        QResource::unregisterResource(m_packFile, kPackRoot);
}

void QDealerData::setServerMode(bool server)
{
    // Set first, because modeSuffix reads it when the bitmap's name is built.
    m_serverMode = server;
    m_cameraImage = cameraBitmap(false).toImage();
    if (m_cameraImage.isNull()) {
        m_cameraImageSmall = QImage();
        return;
    }
    // A third of each side, rounded separately: 320 by 240 gives 107 by 80.
    m_cameraImageSmall = m_cameraImage.scaled(qRound(m_cameraImage.width() / 3.0),
                                              qRound(m_cameraImage.height() / 3.0),
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString QDealerData::modeSuffix() const
{
    return m_serverMode ? QStringLiteral("_server") : QStringLiteral("_client");
}

QPixmap QDealerData::cameraBitmap(bool dark)
{
    return pixmap(QStringLiteral("camera_bitmap") + modeSuffix()
                  + (dark ? QStringLiteral("_dark") : QStringLiteral("_light")) + QStringLiteral(".png"));
}

QImage QDealerData::cameraImage()
{
    return m_cameraImage;
}

QImage QDealerData::cameraImageSmall()
{
    return m_cameraImageSmall;
}

QPixmap QDealerData::dealerBitmap()
{
    return pixmap(QStringLiteral("dealer_bitmap.png"));
}

QPixmap QDealerData::logo()
{
    return pixmap(QStringLiteral("logo.png"));
}

QPixmap QDealerData::splashScreen()
{
    return pixmap(QStringLiteral("splash_screen") + modeSuffix() + QStringLiteral(".png"));
}

QPixmap QDealerData::pixmap(const QString &file)
{
    // Failed loads are cached too, so each file is read once.
    const auto cached = m_pixmaps.constFind(file);
    // Mode and shade are part of the file name, so a mode change needs no clearing of the cache.
    if (cached != m_pixmaps.constEnd())
        return cached.value();
    QPixmap pm;
    if (m_packRegistered)
        pm.load(kPackPrefix + file);
    if (pm.isNull())
        pm.load(kBuiltInPrefix + file);
    m_pixmaps.insert(file, pm);
    return pm;
}

QString QDealerData::name()
{
    return string(QStringLiteral("name"));
}

QString QDealerData::longName()
{
    return string(QStringLiteral("longName"));
}

QString QDealerData::shortName()
{
    return string(QStringLiteral("shortName"));
}

QString QDealerData::string(const QString &tagName)
{
    const QDomElement root = m_record.documentElement();
    // The section of the current mode wins over the root element. A missing section gives a null
    // element, whose child lookup is null too, so the root is tried next. An element that is
    // present but empty counts as found and gives an empty text.
    QDomElement element = root.firstChildElement(m_serverMode ? QStringLiteral("server") : QStringLiteral("client"))
                              .firstChildElement(tagName);
    if (element.isNull())
        element = root.firstChildElement(tagName);
    return element.isNull() ? tagName : element.text();
}

QString QDealerData::replaceTaggedStrings(const QString &oldText)
{
    static const QRegularExpression tagPattern(QStringLiteral("\\{(\\w+)\\}"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString text = oldText;
    // Matches come from oldText, so the loop ends even when a replacement holds braces itself. The
    // first match of a tag replaces all its occurrences, and an unknown tag just loses its braces:
    // {foo} becomes foo.
    QRegularExpressionMatchIterator it = tagPattern.globalMatch(oldText);
    while (it.hasNext()) {
        const QString tag = it.next().captured(1);
        text.replace(QLatin1Char('{') + tag + QLatin1Char('}'), string(tag));
    }
    return text;
}

#include "client/base/qobjectid.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

QString createObjectId(const QString &prefix)
{
    const QString head = prefix.isEmpty() ? QStringLiteral("_") : prefix;
    return head + QUuid::createUuid().toString(QUuid::Id128);
}

QString translateIfAvailable(const QString &text)
{
    const QByteArray source = text.toLatin1();
    const QString translated = QObject::tr(source.constData());
    // Without a translation the lookup answers its source back (read as
    // UTF-8), which would mangle characters outside Latin-1.
    if (translated.toLatin1() == source || translated == QString::fromUtf8(source))
        return text;
    return translated;
}

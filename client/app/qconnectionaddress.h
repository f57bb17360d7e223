#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One connection profile: a direct-recorder profile (serverManager false), or
// a central-server profile reached at address:port with a login. A plain
// value; two addresses are equal when their names are equal
// (case-sensitively), whatever their other fields.
class QConnectionAddress
{
public:
    // The empty address: all texts empty, port 0, serverManager and
    // domainLogin false, proxy true.
    QConnectionAddress() = default;
    QConnectionAddress(const QString &name, const QString &address, int port, const QString &login,
                       const QString &password, const QString &description,
                       const QString &imagePath, bool serverManager, bool domainLogin,
                       bool proxy);

    bool operator==(const QConnectionAddress &other) const { return name == other.name; }
    bool operator!=(const QConnectionAddress &other) const { return !(*this == other); }

    // A direct-recorder address is always complete; a central-server one
    // needs a host, a port above 0 and either a login with a password or the
    // domain login.
    bool isComplete() const;

    // The variant form: a QVariantHash with the keys "id", "serverManager",
    // "address", "port", "login", "password", "description", "imagePath",
    // "domainLogin" and "proxy".
    QVariant toVariant() const;
    // Fills every field from the variant form; a missing key reads as the
    // empty text, 0 or false (so proxy reads false when absent).
    void fromVariant(const QVariant &variant);

    QString name;
    bool serverManager = false;
    QString address;
    qint32 port = 0;
    QString login;
    QString password;
    QString description;
    QString imagePath;
    bool domainLogin = false;
    bool proxy = true;
};

Q_DECLARE_METATYPE(QConnectionAddress)

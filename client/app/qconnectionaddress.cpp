/*
 * Holds the details of one connection, judges whether they suffice to connect, and converts them
 * to and from a hash. toVariant and fromVariant share the key constants below, so a field added to
 * one must be added to the other or it is lost on the way.
 */
#include "client/app/qconnectionaddress.h"

#include <QtCore/QVariantHash>

namespace {
// These texts are the stored form; changing one makes earlier saved values unreadable under that
// key.
const QString KeyName = QStringLiteral("id");
const QString KeyServerManager = QStringLiteral("serverManager");
const QString KeyAddress = QStringLiteral("address");
const QString KeyPort = QStringLiteral("port");
const QString KeyLogin = QStringLiteral("login");
const QString AddressKeyPassword = QStringLiteral("password");
const QString KeyDescription = QStringLiteral("description");
const QString KeyImagePath = QStringLiteral("imagePath");
const QString KeyDomainLogin = QStringLiteral("domainLogin");
const QString KeyProxy = QStringLiteral("proxy");
} // namespace

// The three flags stand together at the end and are all bool, so a swapped pair compiles without
// complaint.
QConnectionAddress::QConnectionAddress(const QString &name, const QString &address, int port,
                                       const QString &login, const QString &password,
                                       const QString &description, const QString &imagePath,
                                       bool serverManager, bool domainLogin, bool proxy)
    : name(name),
      serverManager(serverManager),
      address(address),
      port(port),
      login(login),
      password(password),
      description(description),
      imagePath(imagePath),
      domainLogin(domainLogin),
      proxy(proxy)
{
}

bool QConnectionAddress::isComplete() const
{
    // Without the server manager flag, nothing else is required, not even an address.
    if (!serverManager)
        return true;
    if (address.isEmpty() || port <= 0)
        return false;
    // A domain login needs no name or password here; otherwise both must be filled, so a login
    // with an empty password is incomplete.
    return domainLogin || (!login.isEmpty() && !password.isEmpty());
}

QVariant QConnectionAddress::toVariant() const
{
    QVariantHash hash;
    hash.insert(KeyName, name);
    hash.insert(KeyServerManager, serverManager);
    hash.insert(KeyAddress, address);
    hash.insert(KeyPort, port);
    hash.insert(KeyLogin, login);
    hash.insert(AddressKeyPassword, password);
    hash.insert(KeyDescription, description);
    hash.insert(KeyImagePath, imagePath);
    hash.insert(KeyDomainLogin, domainLogin);
    hash.insert(KeyProxy, proxy);
    return hash;
}

void QConnectionAddress::fromVariant(const QVariant &variant)
{
    // A map read back from an ini file may come as either kind of map.
    const QVariantHash hash = variant.toHash();
    // Every field is overwritten. A missing key, or a variant that is no map at all, gives empty
    // text, 0 or false instead of keeping the previous value.
    name = hash.value(KeyName).toString();
    serverManager = hash.value(KeyServerManager).toBool();
    address = hash.value(KeyAddress).toString();
    port = hash.value(KeyPort).toInt();
    login = hash.value(KeyLogin).toString();
    password = hash.value(AddressKeyPassword).toString();
    description = hash.value(KeyDescription).toString();
    imagePath = hash.value(KeyImagePath).toString();
    domainLogin = hash.value(KeyDomainLogin).toBool();
    proxy = hash.value(KeyProxy).toBool();
}

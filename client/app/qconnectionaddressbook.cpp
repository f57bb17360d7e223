/*
 * Keeps the ordered list of connection profiles in memory and mirrors it into one group of the
 * local settings. init must run first, because it obtains the settings object that load and save
 * use. The mutating methods check their arguments, change the list and end in changed, which saves
 * and then signals. Loading goes through addAddress as well, so it drops duplicate names and
 * rewrites the stored list entry by entry. Without settings the book still works, but nothing
 * outlives it.
 */
#include "client/app/qconnectionaddressbook.h"

#include "client/app/qsettingslocal.h"
#include "client/base/dealerdatainterface.h"
#include "client/base/settingsinterface.h"

#include <QtCore/QVariantHash>
#include <QtCore/QVariantList>

namespace {
const QString BookGroup = QStringLiteral("connectionAddressBook");
const QString KeyVersion = QStringLiteral("version");
const QString KeyAddressList = QStringLiteral("addressList");
const QString BookKeyPassword = QStringLiteral("password");
constexpr int BookVersion = 1;

// Order and duplicates are kept as stored; load filters the duplicates, storedAddresses does not.
QList<QConnectionAddress> addressesFrom(const QVariantList &stored)
{
    QList<QConnectionAddress> addresses;
    addresses.reserve(stored.size());
    for (const QVariant &item : stored) {
        QConnectionAddress address;
        address.fromVariant(item);
        addresses.append(address);
    }
    return addresses;
}
} // namespace

const QString QConnectionAddressBook::SampleDealer = QStringLiteral("Vovuvurazeru");

QConnectionAddressBook::QConnectionAddressBook(QObject *parent) : QObject(parent)
{
    setObjectName(BookGroup);
}

QConnectionAddressBook::~QConnectionAddressBook() = default;

QConnectionAddress QConnectionAddressBook::sampleAddress()
{
    QConnectionAddress sample;
    sample.name = QStringLiteral("sample");
    sample.description = QStringLiteral("Sample central server");
    sample.address = QStringLiteral("centralserver.example.com");
    sample.port = 8000;
    sample.login = QStringLiteral("operator");
    sample.serverManager = true;
    return sample;
}

void QConnectionAddressBook::init(SettingsManagerInterface *settings, DealerDataInterface *dealer)
{
    // Set before load, which compares the dealer's name when it decides on the sample entry.
    m_dealer = dealer;
    // A second call keeps the settings object already held and just reloads.
    if (settings && !m_settings) {
        m_settings = settings->localSettings(BookGroup);
        if (m_settings)
            m_settings->setParent(this);
    }
    load();
}

void QConnectionAddressBook::load()
{
    if (!m_settings)
        return;
    m_addresses.clear();

    // A missing version reads as 0, which marks a new book.
    const int version = m_settings->value(KeyVersion, 0).toInt();
    // Read the stored list before a sample entry is saved over it, so that a
    // book written without a version keeps its entries.
    const QVariantList stored = m_settings->value(KeyAddressList).toList();
    if (version <= 0 && m_dealer && m_dealer->name() == SampleDealer)
        addAddress(sampleAddress());

    for (const QConnectionAddress &address : addressesFrom(stored))
        addAddress(address); // a name already present is dropped
}

QList<QConnectionAddress> QConnectionAddressBook::storedAddresses(const QString &localFileName)
{
    const QSettingsLocal book(localFileName, BookGroup);
    return addressesFrom(book.value(KeyAddressList).toList());
}

QConnectionAddress QConnectionAddressBook::address(int index) const
{
    if (index < 0 || index >= m_addresses.size())
        return QConnectionAddress();
    return m_addresses.at(index);
}

int QConnectionAddressBook::indexOf(const QString &name) const
{
    for (int i = 0; i < m_addresses.size(); ++i) {
        if (m_addresses.at(i).name == name)
            return i;
    }
    return -1;
}

bool QConnectionAddressBook::addAddress(const QConnectionAddress &address)
{
    if (indexOf(address.name) >= 0)
        return false;
    m_addresses.append(address);
    changed();
    return true;
}

bool QConnectionAddressBook::setAddress(int index, const QConnectionAddress &address)
{
    if (index < 0 || index >= m_addresses.size())
        return false;
    // The entry's own name does not count as taken. In a book of a and b, setting index 0 to the
    // name b finds index 1 and is refused, while the name a finds 0 and passes.
    const int other = indexOf(address.name);
    if (other >= 0 && other != index)
        return false;
    // The == operator compares names alone, so the variant forms are compared to notice a change
    // in another field. An identical entry succeeds without a save or a signal.
    if (m_addresses.at(index).toVariant() == address.toVariant())
        return true;
    m_addresses[index] = address;
    changed();
    return true;
}

bool QConnectionAddressBook::removeAddress(int index)
{
    if (index < 0 || index >= m_addresses.size())
        return false;
    m_addresses.removeAt(index);
    changed();
    return true;
}

bool QConnectionAddressBook::moveAddress(int from, int to)
{
    if (from < 0 || from >= m_addresses.size() || to < 0 || to >= m_addresses.size())
        return false;
    if (from == to)
        return true;
    // The target is the index after the move: moving 0 to 2 turns a, b, c into b, c, a.
    m_addresses.move(from, to);
    changed();
    return true;
}

void QConnectionAddressBook::changed()
{
    save();
    emit addressListChanged();
}

void QConnectionAddressBook::save()
{
    if (!m_settings)
        return;
    QVariantList list;
    list.reserve(m_addresses.size());
    for (const QConnectionAddress &address : std::as_const(m_addresses)) {
        // The password stays in memory only: the file keeps the key, empty.
        QVariantHash form = address.toVariant().toHash();
        form.insert(BookKeyPassword, QString());
        list.append(form);
    }
    m_settings->setValue(KeyAddressList, list);
    // Once a version above 0 is stored, load no longer adds the sample, so a sample the operator
    // removed stays removed.
    m_settings->setValue(KeyVersion, BookVersion);
}

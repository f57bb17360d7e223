#pragma once

#include "client/app/qconnectionaddress.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class DealerDataInterface;
class LocalSettingsInterface;
class SettingsManagerInterface;

// The stored connection profiles, kept in the local settings group
// "connectionAddressBook" ("version", "addressList"). Names are unique. Every
// successful change saves the whole book and then emits addressListChanged.
//
// Passwords are never written to the file: each stored entry keeps the
// "password" key with an empty text. A central-server profile without its
// password is incomplete, so the operator is asked for it when connecting.
//
// GUI thread only.
class QConnectionAddressBook : public QObject
{
    Q_OBJECT

public:
    // The dealer whose clients get the sample entry in a new book.
    static const QString SampleDealer;

    explicit QConnectionAddressBook(QObject *parent = nullptr);
    ~QConnectionAddressBook() override;

    // Opens the local group (the settings object becomes a child of the
    // book), then loads.
    void init(SettingsManagerInterface *settings, DealerDataInterface *dealer);
    // Rebuilds the list from the settings; nothing without settings.
    void load();

    int count() const { return int(m_addresses.size()); }
    // A copy; the empty address for an index out of range.
    QConnectionAddress address(int index) const;
    int indexOf(const QString &name) const;
    // False when an address with the same name is already in the book.
    bool addAddress(const QConnectionAddress &address);
    // False for a bad index or a name taken by another entry.
    bool setAddress(int index, const QConnectionAddress &address);
    bool removeAddress(int index);
    bool moveAddress(int from, int to);

    // The entry added to a new book of the sample dealer.
    static QConnectionAddress sampleAddress();
    // The entries stored in the local settings file `localFileName`, read
    // without writing anything (before any settings object is made).
    static QList<QConnectionAddress> storedAddresses(const QString &localFileName);

signals:
    void addressListChanged();

private:
    void save();
    void changed();

    DealerDataInterface *m_dealer = nullptr;   // not owned
    LocalSettingsInterface *m_settings = nullptr; // child of the book
    QList<QConnectionAddress> m_addresses;
};

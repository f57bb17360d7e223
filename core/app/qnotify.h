#pragma once

#include "core/app/ifnotify.h"
#include "core/app/qifptr.h"

#include <QtCore/QMutex>
#include <QtCore/QVarLengthArray>

// The notifier embedded in its owner. Entries live inline up to 3 and double in
// capacity on the heap after that; removed entries in the middle leave holes that
// a later add fills. add, remove, clear and notify are serialised by one recursive
// lock that notify holds for the whole pass, so a callback may add, remove or
// notify on the same notifier from inside invoke.
class QNotify final : public IfNotify
{
public:
    QNotify() = default;
    ~QNotify() override;
    QNotify(const QNotify &) = delete;
    QNotify &operator=(const QNotify &) = delete;

    bool queryInterface(const GUID &iid, void **out) override;
    bool add(IfCallback *callback, int cookie) override;
    bool remove(IfCallback *callback, int cookie) override;
    bool clear() override;

    // Invokes every registered callback in entry order with its cookie, `object`
    // and `value`. Owners call it after releasing their own locks.
    void notify(IfUnknownInterface *object = nullptr, qint64 value = 0);

    // Diagnostics: number of entries (holes included) and the array's capacity.
    int count() const;
    int capacity() const;

private:
    struct Entry
    {
        QIfPtr<IfCallback> callback;
        int cookie = 0;
        bool isEmpty() const { return callback.isNull() && cookie == 0; }
    };

    mutable QRecursiveMutex m_lock;
    QVarLengthArray<Entry, 3> m_entries;
};

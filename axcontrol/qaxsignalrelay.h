#pragma once

#include "axcontrol/qaxmetadispatch.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>

#include <functional>

// Catches every event signal of a control and hands it on as (event id,
// name, arguments). It connects each signal to a slot index of its own that
// no meta-object declares and answers those calls in qt_metacall, so no
// per-class code is needed.
//
// Lives on the control's thread; destroyed before the control or with it.
class QAxSignalRelay : public QObject
{
public:
    using Handler = std::function<void(int dispId, const QString &name, const QVariantList &)>;

    QAxSignalRelay(QObject *source, const QAxMetaDispatch *table, Handler handler);

    int qt_metacall(QMetaObject::Call call, int id, void **argv) override;

private:
    const QAxMetaDispatch *m_table;
    Handler m_handler;
};

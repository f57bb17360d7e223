/*
 * Turns signals into handler calls without declared slots: the constructor connects each event to
 * a made-up method index, and qt_metacall maps that index back to the event.
 */
#include "axcontrol/qaxsignalrelay.h"

#include <QtCore/QMetaMethod>

QAxSignalRelay::QAxSignalRelay(QObject *source, const QAxMetaDispatch *table, Handler handler)
    : m_table(table), m_handler(std::move(handler))
{
    const int base = QObject::staticMetaObject.methodCount();
    const auto &events = m_table->events();
    // If QObject had 5 methods, event 2 would connect to index 7; QObject::qt_metacall subtracts
    // the 5 and leaves 2. A direct connection runs during the emission, while argv is valid.
    for (int k = 0; k < events.size(); ++k)
        QMetaObject::connect(source, events.at(k).index, this, base + k, Qt::DirectConnection);
}

int QAxSignalRelay::qt_metacall(QMetaObject::Call call, int id, void **argv)
{
    id = QObject::qt_metacall(call, id, argv);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    const auto &events = m_table->events();
    if (id < events.size()) {
        const auto &event = events.at(id);
        const QMetaMethod signal = m_table->metaObject()->method(event.index);
        QVariantList arguments;
        // argv[0] is the return value's place, so parameter i is at argv[i + 1]. QVariant copies
        // it.
        for (int i = 0; i < signal.parameterCount(); ++i)
            arguments.append(QVariant(signal.parameterMetaType(i), argv[i + 1]));
        if (m_handler)
            m_handler(event.dispId, event.name, arguments);
    }
    return -1;
}

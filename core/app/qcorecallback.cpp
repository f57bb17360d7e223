/*
 * Detaches an observer's callbacks, by notifier or all together, holding them in a local list
 * meanwhile.
 */
#include "core/app/qcorecallback.h"

QCoreCallback::QCoreCallback(IfTaskQueue *queue) : m_queue(queue) {}

QCoreCallback::~QCoreCallback()
{
    clear();
}

void QCoreCallback::disconnect(IfNotify *source)
{
    // Taken out of the list first: a detach may run code that uses the registry.
    QList<QIfPtr<IfCallbackProxy>> matching;
    for (qsizetype i = 0; i < m_callbacks.size();) {
        if (m_callbacks[i]->source() == source) {
            matching.append(std::move(m_callbacks[i]));
            // The next entry moves into slot i, so i stays: adjacent matches at 0 and 1 both go at
            // i = 0.
            m_callbacks.removeAt(i);
        } else {
            ++i;
        }
    }
    for (const QIfPtr<IfCallbackProxy> &callback : matching)
        callback->detach();
}

void QCoreCallback::clear()
{
    QList<QIfPtr<IfCallbackProxy>> all;
    // A nested clear then finds an empty list and detaches nothing twice.
    all.swap(m_callbacks);
    for (const QIfPtr<IfCallbackProxy> &callback : all)
        callback->detach();
}

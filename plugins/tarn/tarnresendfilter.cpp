#include "plugins/tarn/tarnresendfilter.h"

TarnResendFilter::Fingerprint TarnResendFilter::fingerprint(qint32 kind, const char *data,
                                                            qint64 size)
{
    Fingerprint out;
    out.kind = kind;
    out.size = qMax<qint64>(0, size);
    if (data && out.size > 0)
        out.hash = quint64(qHashBits(data, size_t(out.size)));
    return out;
}

void TarnResendFilter::reset(qint32 reading)
{
    m_received = false;
    m_last = 0;
    m_atLast.clear();
    m_uncounted = false;
    m_sent.clear();
    m_current = reading;
    m_resending = false;
}

void TarnResendFilter::resend(qint32 reading)
{
    m_current = reading;
    m_resending = m_received;
    // Every reading counts afresh: a recorder may answer the requests of a
    // superseded reading from where the new seek put its reading (at the
    // last frame received, when that is the key frame).
    m_sent.clear();
}

void TarnResendFilter::rename(qint32 reading)
{
    if (reading == m_current)
        return;
    Counts sent = std::move(sentBy(m_current));
    m_sent.removeIf([this](const auto &entry) { return entry.first == m_current; });
    m_current = reading;
    sentBy(reading) = std::move(sent);
}

void TarnResendFilter::endResend()
{
    m_resending = false;
}

bool TarnResendFilter::take(qint64 time, const Fingerprint &fingerprint, qint32 reading)
{
    const bool current = reading == m_current;
    if (current && !m_resending) {
        // As always: every frame, whatever its time.
        note(time, fingerprint, reading);
        return true;
    }
    if (!m_received || time > m_last) {
        // Past what was received: the current reading's resending is over;
        // a superseded reading's new frame the current one sends again.
        m_resending = !current;
        note(time, fingerprint, reading);
        return true;
    }
    if (time < m_last) {
        // The reading went back (to a key frame before): it counts the last
        // time's frames afresh when it comes there.
        sentBy(reading).clear();
        return false;
    }
    const auto received = m_atLast.constFind(fingerprint);
    if (received == m_atLast.cend()) {
        // Not counted: it may be one of the frames received uncounted.
        if (m_uncounted)
            return false;
    } else {
        qint32 &sent = sentBy(reading)[fingerprint];
        if (sent < *received) {
            ++sent;
            return false;
        }
    }
    countAtLast(fingerprint, reading);
    if (!current)
        m_resending = true;
    return true;
}

TarnResendFilter::Counts &TarnResendFilter::sentBy(qint32 reading)
{
    for (auto &entry : m_sent) {
        if (entry.first == reading)
            return entry.second;
    }
    m_sent.append(std::make_pair(reading, Counts()));
    return m_sent.last().second;
}

void TarnResendFilter::note(qint64 time, const Fingerprint &fingerprint, qint32 reading)
{
    if (!m_received || time > m_last) {
        m_received = true;
        m_last = time;
        m_atLast.clear();
        m_uncounted = false;
        m_sent.clear();
        countAtLast(fingerprint, reading);
    } else if (time == m_last) {
        countAtLast(fingerprint, reading);
    }
    // Earlier (a recorder clock that stepped back): the last time stays.
}

void TarnResendFilter::countAtLast(const Fingerprint &fingerprint, qint32 reading)
{
    const auto received = m_atLast.find(fingerprint);
    if (received != m_atLast.end()) {
        ++*received;
        ++sentBy(reading)[fingerprint];
    } else if (m_atLast.size() < MaxDistinct) {
        m_atLast.insert(fingerprint, 1);
        sentBy(reading).insert(fingerprint, 1);
    } else {
        m_uncounted = true;
    }
}

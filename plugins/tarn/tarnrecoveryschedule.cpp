/*
 * Spaces repeated asks ever wider, up to a cap, by counting bounds.
 */
#include "plugins/tarn/tarnrecoveryschedule.h"

#include <algorithm>

bool TarnRecoverySchedule::onBound()
{
    ++m_bounds;
    return m_asks == 0 || m_bounds >= m_next;
}

void TarnRecoverySchedule::asked()
{
    ++m_asks;
    // The shift stops at 5, so many asks cannot overflow it.
    m_next = m_bounds + std::min(1 << std::min(m_asks, 5), MaxInterval);
}

void TarnRecoverySchedule::reset()
{
    m_bounds = 0;
    m_asks = 0;
    m_next = 0;
}

#include "core/media/qvideoacceleration.h"

#include <atomic>

namespace {
std::atomic<bool> g_enabled{true};
} // namespace

bool QVideoAcceleration::isEnabled()
{
    return g_enabled.load(std::memory_order_relaxed);
}

void QVideoAcceleration::setEnabled(bool enabled)
{
    g_enabled.store(enabled, std::memory_order_relaxed);
}

bool QVideoAcceleration::isOffered()
{
    // The only accelerator of this platform (QNoVideoAccelerator) never is.
    return false;
}

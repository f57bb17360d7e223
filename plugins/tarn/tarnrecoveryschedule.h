#pragma once

// When a recovery of frames that stopped coming is asked for, counted in
// answer bounds without a new frame: the first one at once, and one that
// brought nothing (the recorder may have lost its seek or frame request)
// again after 2, 4, 8, then every MaxInterval bounds. Asking at every bound
// would start a slow archive side's reading over, so that it never passes
// its slow spot. Playback and the export ask by it alike.
//
// Not thread-safe: the owner serialises the calls.
class TarnRecoverySchedule
{
public:
    // The longest interval, in bounds, between two recoveries of one stall.
    static constexpr int MaxInterval = 16;

    // One more bound without a new frame; true when a recovery is to be
    // asked for now (the first of the stall, or the one asked before is
    // still unanswered after its interval).
    bool onBound();
    // Whether onBound would ask at the next bound.
    bool dueAtNextBound() const { return m_asks == 0 || m_bounds + 1 >= m_next; }
    // A recovery was asked for now.
    void asked();
    // A new frame came, or the owner sought: the stall is over.
    void reset();

    // Bounds in a row without a new frame.
    int bounds() const { return m_bounds; }
    // A recovery was asked for in this stall.
    bool isAsked() const { return m_asks > 0; }

private:
    int m_bounds = 0;
    int m_asks = 0;
    int m_next = 0;
};

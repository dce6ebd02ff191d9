// The smoothing of a progress bar: operations report in uneven bursts, so
// the shown position is not the reported proportion but a position that
// moves steadily towards it on the 0 to 1000 scale. Reports aim the bar at
// four fifths of the true proportion; between reports it runs on at the
// speed measured so far, slows down steeply once it is far ahead, never
// goes back and stops at 980 until the final report.
//
// All arithmetic is in 64 bits and clamped: totals up to 2^31 units and
// operations of any length never overflow, a total of 0 never divides, and
// the measured speed is at least one millisecond per unit. Times are passed
// in (milliseconds of a monotonic clock), so the record is driven by the UI
// thread's timer and by tests alike.
#pragma once

#include <cstdint>

class CQelProgressSmoother
{
public:
    static constexpr int64_t kScale = 1000;

    // Starts an operation of total units at time now.
    void Reset(int64_t total, int64_t now);
    // A report: value of the total at time now; the position to show.
    // Without smoothing the position is the exact proportion.
    int64_t Update(int64_t value, int64_t now, bool smoothing);
    // A tick of the timer between reports: the position to show.
    int64_t Advance(int64_t now);

    int64_t GetDisplayed() const { return m_displayed; }
    int64_t GetTarget() const { return m_target; }
    int64_t GetMsPerUnit() const { return m_msPerUnit; }
    int64_t GetMaxValue() const { return m_maxValue; }
    int64_t GetLastValue() const { return m_lastValue; }
    // The shown position in the caller's units.
    int64_t GetDisplayedValue() const { return m_displayedValue; }
    // Moves the start and the last report forward (a pause that should not
    // count as progress time).
    void Shift(int64_t by);

private:
    int64_t m_msPerUnit = 100;
    int64_t m_startTick = 0;
    int64_t m_lastTick = 0;
    int64_t m_target = 0;
    int64_t m_displayed = 0;
    int64_t m_displayedValue = 0;
    int64_t m_minValue = 0;
    int64_t m_maxValue = 0;
    int64_t m_lastValue = 0;
    int64_t m_lag = 0;
};

/*
 * Computes the position a progress bar shows from irregular reports. Reset starts a record, Update
 * takes a report and sets the target and the lead over it, and Advance moves the position on by
 * the time since that report, not since the previous tick. A smoothed report short of the total
 * ends in Advance, so reports and ticks keep the same limits. The record has no lock of its own:
 * callers on several threads must bring one.
 */
#include "frame/panes/status/progresssmoother.h"

#include <algorithm>
#include <cmath>

void CQelProgressSmoother::Reset(int64_t total, int64_t now)
{
    m_msPerUnit = 10;
    m_startTick = m_lastTick = now;
    m_target = m_displayed = m_displayedValue = 0;
    m_minValue = 0;
    m_maxValue = std::max<int64_t>(total, 0);
    m_lastValue = 0;
    m_lag = 0;
}

void CQelProgressSmoother::Shift(int64_t by)
{
    m_startTick += by;
    m_lastTick += by;
}

int64_t CQelProgressSmoother::Update(int64_t value, int64_t now, bool smoothing)
{
    m_lastValue = value;
    const int64_t range = m_maxValue - m_minValue;
    const int64_t clamped = std::clamp<int64_t>(value - m_minValue, 0, std::max<int64_t>(range, 0));
    if (!smoothing) {
        m_target = range > 0 ? clamped * kScale / range : 0;
        m_displayed = m_target;
        return m_target;
    }
    m_lastTick = now;
    if (range <= 0) {
        m_displayedValue = value;
        return 0;
    }
    if (value >= m_maxValue) {
        m_target = m_displayed = kScale;
        m_lag = 0;
        m_displayedValue = m_maxValue;
        return kScale;
    }
    // With 50 of 100 units the proportion is 500 and the target 400.
    m_target = clamped * kScale / range * 80 / 100;
    const int64_t elapsed = now - m_startTick;
    // The measured speed: at least a millisecond per unit, so that the run
    // ahead stays bounded.
    if (m_target != 0 && elapsed > 1000) m_msPerUnit = std::max<int64_t>(elapsed / m_target, 1);
    if (m_target > m_displayed) {
        m_displayed = m_target;
        m_lag = 0;
    } else {
        // The lead is added again in Advance, so a report behind the shown position does not pull
        // the bar back.
        m_lag = m_displayed - m_target;
    }
    return Advance(now);
}

int64_t CQelProgressSmoother::Advance(int64_t now)
{
    const int64_t range = m_maxValue - m_minValue;
    if (range <= 0) return m_displayed;
    const int64_t since = std::max<int64_t>(now - m_lastTick, 0);
    const int64_t quarter = kScale / 4;
    if (m_displayed < quarter) {
        // The first quarter fills in 25 seconds without reports.
        const int64_t candidate = m_target + since * quarter / 25000;
        m_displayed = std::min(std::max(candidate, m_displayed), quarter);
    }
    if (m_displayed >= quarter && since > 0) {
        const int64_t remaining = kScale - m_target;
        const int64_t pct = remaining > 0 ? (m_displayed - m_target) * 100 / remaining : 0;
        // At a lead of 20 percent of the remaining way both forms give 1.0, so the speed does not
        // jump there; at 40 percent it is 8000 / 64000, an eighth.
        const double factor = pct < 20 ? 1.0 : 8000.0 / (double(pct) * double(pct) * double(pct));
        const double step = double(since) * factor / double(std::max<int64_t>(m_msPerUnit, 1));
        const int64_t candidate = m_target + m_lag + int64_t(std::min(step, double(kScale)));
        m_displayed = std::min(std::max(candidate, m_displayed), kScale - kScale / 50);
    }
    m_displayed = std::clamp<int64_t>(m_displayed, 0, kScale);
    m_displayedValue = std::min(m_minValue + m_displayed * range / kScale, m_maxValue - range / 50);
    return m_displayed;
}

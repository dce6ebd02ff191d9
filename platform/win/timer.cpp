#include "platform/win/timer.h"

#include <glib.h>

CQelTimer::~CQelTimer()
{
    Stop();
}

BOOL CQelTimer::Start(UINT_PTR id, UINT period, Callback callback, void* context)
{
    if (!callback) return FALSE;
    Stop();
    m_id = id;
    m_callback = callback;
    m_context = context;
    GSource* source = g_timeout_source_new(period);
    g_source_set_callback(source, reinterpret_cast<GSourceFunc>(&CQelTimer::Dispatch), this, nullptr);
    m_source = g_source_attach(source, g_main_context_get_thread_default());
    g_source_unref(source);
    return TRUE;
}

void CQelTimer::Stop()
{
    if (!m_source) return;
    GSource* source = g_main_context_find_source_by_id(g_main_context_get_thread_default(), m_source);
    if (source) g_source_destroy(source);
    m_source = 0;
}

int64_t CQelTimer::GetDueTime() const
{
    if (!m_source) return 0;
    GSource* source = g_main_context_find_source_by_id(g_main_context_get_thread_default(), m_source);
    return source ? g_source_get_ready_time(source) : 0;
}

int CQelTimer::Dispatch(void* self)
{
    // The callback may stop the timer, restart it (a new source) or delete
    // it: the timer is not touched afterwards, and a stopped source is gone
    // whatever this returns.
    auto* timer = static_cast<CQelTimer*>(self);
    timer->m_callback(timer->m_context, timer->m_id);
    return G_SOURCE_CONTINUE;
}

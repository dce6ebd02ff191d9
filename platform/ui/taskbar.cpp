/*
 * Turns progress reports into whole percents and announces each change of percent or state. Both
 * entry points compare with the stored values first and end in Send, which hands the update to the
 * receiver if one is set and otherwise broadcasts it on the session bus. The values are stored
 * before sending, so they stay current even when there is no bus.
 */
#include "platform/ui/taskbar.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>

namespace QelTaskbarImpl {

// The desktop entry installed with the program.
constexpr const char* kAppUri = "application://pellimore-viewer.desktop";
constexpr const char* kObjectPath = "/org/pellimore/viewer/launcher";

// The session bus, when the session has one; looked up once. No bus is
// started on demand.
GDBusConnection* SessionBus()
{
    // The result is kept for the life of the process, a null one too: a failed connection is not
    // tried again.
    static GDBusConnection* bus = [] {
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!address || !*address) return static_cast<GDBusConnection*>(nullptr);
        return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    }();
    return bus;
}

} // namespace QelTaskbarImpl

CQelTaskbarList& GetTaskbarList()
{
    static CQelTaskbarList list;
    return list;
}

void CQelTaskbarList::DrawTaskbarProgress(HWND, int64_t value, int64_t total, int state)
{
    total = std::max<int64_t>(total, 1);
    value = std::clamp<int64_t>(value, 0, total);
    // Rounded down: 1 of 3 gives 33, and 2 of 300 still gives 0, so small steps send nothing.
    const int percent = int(value * 100 / total);
    if (percent == m_percent && state == m_state) return;
    m_percent = percent;
    m_state = state;
    Send();
}

void CQelTaskbarList::SetProgressState(HWND, int state)
{
    if (state == m_state) return;
    m_state = state;
    if (state != kNormal) m_percent = 0;
    Send();
}

void CQelTaskbarList::Send()
{
    // The signal knows no indeterminate progress: an empty bar stands for it.
    const QelTaskbarUpdate update{m_state != kNoProgress, m_percent / 100.0};
    if (m_receiver) {
        m_receiver(update);
        return;
    }
    GDBusConnection* bus = QelTaskbarImpl::SessionBus();
    if (!bus) return;
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(update.visible));
    g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(update.progress));
    // No destination is named, so the signal goes to every listener. Building the tuple uses up
    // the builder, and the call takes over the floating tuple, so nothing is left to free.
    g_dbus_connection_emit_signal(bus, nullptr, QelTaskbarImpl::kObjectPath,
                                  "com.canonical.Unity.LauncherEntry", "Update",
                                  g_variant_new("(sa{sv})", QelTaskbarImpl::kAppUri, &properties), nullptr);
}

/*
 * Records that a service is not registered: the thread gets its own last name and error state, and
 * a process-wide set of names keeps a repeated report from being printed again. Threads share only
 * that set, which g_lock guards.
 */
#include "platform/base/missingservice.h"

#include "platform/base/error.h"
#include "platform/base/log.h"

#include <mutex>
#include <set>

namespace MissingServiceState {

thread_local std::string t_last;

// The names already written to standard error.
std::mutex g_lock;
std::set<std::string>& Written()
{
    static std::set<std::string> names;
    return names;
}

} // namespace MissingServiceState

int QelReportMissingService(const char* name)
{
    // A null or empty name is reported under the general word "service".
    const std::string text = name && *name ? name : "service";
    MissingServiceState::t_last = text;
    QelSetError(ERROR_SERVICE_DOES_NOT_EXIST);
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(MissingServiceState::g_lock);
        // The second member of insert's result is true only when the name was not yet in the set.
        first = MissingServiceState::Written().insert(text).second;
    }
    if (first) QelLogWarning(QelMissingServiceText(text));
    return 0;
}

std::string QelLastMissingService()
{
    return MissingServiceState::t_last;
}

void QelClearMissingService()
{
    MissingServiceState::t_last.clear();
}

std::string QelMissingServiceText(const std::string& name)
{
    return "no " + name + " registered";
}

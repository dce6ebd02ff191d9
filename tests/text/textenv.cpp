#include "tests/text/textenv.h"

#include "platform/gdiplus/startup.h"
#include "text/edit/textengineshutdown.h"

#include <gtest/gtest.h>

namespace {

// The text tests run in an en-US user locale unless a test says otherwise,
// whatever the machine's locale: the default format is made under it.
struct DefaultTextLocale
{
    DefaultTextLocale()
    {
        setenv("LC_ALL", "en_US.UTF-8", 1);
        QelSetInputLanguage(0);
    }
} g_defaultTextLocale;

// After the last test: the text engine's objects and the font system's
// caches go, so the leak checker sees only what the code under test left.
class TextEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        ShutDownTextEngine();
        Qel::Gdiplus::ReleaseCaches();
    }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new TextEnvironment);

} // namespace

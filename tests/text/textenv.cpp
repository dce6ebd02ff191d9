#include "tests/text/textenv.h"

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

} // namespace

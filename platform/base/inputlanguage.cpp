#include "platform/base/inputlanguage.h"

#include "platform/base/locale.h"

namespace {

// UI thread only, like the input-method library it stands for.
LANGID g_inputLanguage = 0;

} // namespace

LRESULT ZimControl(HWND, UINT command, WPARAM, LPARAM)
{
    if (command == ZIM_GET_INPUT_LANGUAGE) return g_inputLanguage;
    return 0;
}

HKL GetKeyboardLayout(DWORD)
{
    const LANGID language = g_inputLanguage ? g_inputLanguage : GetUserDefaultLangID();
    // The Windows form: the language in both words.
    return reinterpret_cast<HKL>(static_cast<UINT_PTR>(DWORD(language) << 16 | language));
}

void QelSetInputLanguage(LANGID langId)
{
    g_inputLanguage = langId;
}

LANGID QelGetInputLanguageSetting()
{
    return g_inputLanguage;
}

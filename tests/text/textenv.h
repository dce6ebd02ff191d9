// Test helpers of the text engine: a scoped user locale and input language.
#pragma once

#include "platform/base/inputlanguage.h"

#include <cstdlib>
#include <string>

// Sets LC_ALL (the user locale) and the input language for the scope.
class ScopedTextLocale
{
public:
    ScopedTextLocale(const char* locale, LANGID inputLanguage)
    {
        if (const char* old = std::getenv("LC_ALL")) {
            m_had = true;
            m_old = old;
        }
        m_oldInput = QelGetInputLanguageSetting();
        setenv("LC_ALL", locale, 1);
        QelSetInputLanguage(inputLanguage);
    }
    ~ScopedTextLocale()
    {
        if (m_had)
            setenv("LC_ALL", m_old.c_str(), 1);
        else
            unsetenv("LC_ALL");
        QelSetInputLanguage(m_oldInput);
    }
    ScopedTextLocale(const ScopedTextLocale&) = delete;
    ScopedTextLocale& operator=(const ScopedTextLocale&) = delete;

private:
    bool m_had = false;
    std::string m_old;
    LANGID m_oldInput = 0;
};

// en-US user locale and input: fonts get no alternate language.
inline ScopedTextLocale UsEnglish()
{
    return ScopedTextLocale("en_US.UTF-8", 0x0409);
}

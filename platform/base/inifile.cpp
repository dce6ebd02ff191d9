/*
 * Wraps a GLib key file: Load owns the parsed file, GetString copies values out of it, and GetInt
 * parses what GetString returns.
 */
#include "platform/base/inifile.h"

#include "platform/base/convert.h"

#include <glib.h>

#include <cstdlib>

QelIniFile::~QelIniFile()
{
    if (m_file) g_key_file_free(m_file);
}

bool QelIniFile::Load(const std::string& path)
{
    // A second Load discards the earlier settings even when the new file fails to load.
    if (m_file) g_key_file_free(m_file);
    m_file = g_key_file_new();
    GError* error = nullptr;
    if (!g_key_file_load_from_file(m_file, path.c_str(), G_KEY_FILE_NONE, &error)) {
        g_clear_error(&error);
        g_key_file_free(m_file);
        // IsLoaded, GetString and the destructor rely on null here after a failure.
        m_file = nullptr;
        return false;
    }
    return true;
}

std::u16string QelIniFile::GetString(const std::u16string& section, const std::u16string& key,
                                     size_t maxChars) const
{
    if (!m_file) return {};
    gchar* value =
        g_key_file_get_value(m_file, QelUtf16ToUtf8(section).c_str(), QelUtf16ToUtf8(key).c_str(), nullptr);
    if (!value) return {};
    std::u16string text = QelUtf8ToUtf16(value);
    g_free(value);
    if (text.size() > maxChars) text.resize(maxChars);
    return text;
}

int QelIniFile::GetInt(const std::u16string& section, const std::u16string& key) const
{
    const std::string text = QelUtf16ToUtf8(GetString(section, key, 64));
    // Parsing stops at the first non-digit after the number: "12px" gives 12.
    return int(std::strtol(text.c_str(), nullptr, 10));
}

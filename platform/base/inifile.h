// Settings files of sections and "key=value" lines (the help settings of
// command tooltips), read with GLib's key files: '#' starts a comment,
// values are taken as written.
#pragma once

#include <string>

struct _GKeyFile;

class QelIniFile
{
public:
    QelIniFile() = default;
    ~QelIniFile();
    QelIniFile(const QelIniFile&) = delete;
    QelIniFile& operator=(const QelIniFile&) = delete;

    // Reads the file (UTF-8); false when it is missing or cannot be read.
    bool Load(const std::string& path);
    bool IsLoaded() const { return m_file != nullptr; }
    // The value, at most maxChars UTF-16 units; empty when missing.
    std::u16string GetString(const std::u16string& section, const std::u16string& key, size_t maxChars) const;
    // The value read as a decimal integer; 0 when missing or not a number.
    int GetInt(const std::u16string& section, const std::u16string& key) const;

private:
    _GKeyFile* m_file = nullptr;
};

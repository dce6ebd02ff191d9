// Private fonts: font files of a folder the machine-wide settings name
// (value "path" of the key kPrivateFontKey, empty by default), drawn like
// installed fonts and offered by the face registry as private faces. Only
// regular files directly in the folder are read, each at most
// kPrivateFontFileCap bytes, at most kPrivateFontFileCount of them; files
// that hold no font are skipped.
#pragma once

#include "platform/base/wintypes.h"
#include "platform/gdiplus/text.h"

#include <string>
#include <vector>

inline constexpr const WCHAR* kPrivateFontKey = u"Software\\Brimvale\\PellimoreViewer\\8.0\\PrivateFonts";
constexpr std::uintmax_t kPrivateFontFileCap = 32u << 20;
constexpr size_t kPrivateFontFileCount = 256;

// The folder of private fonts from the settings; empty when none is set.
std::u16string PrivateFontFolder();

class CZorPrivateFontManager
{
public:
    // The fonts of the folder the settings name.
    CZorPrivateFontManager();
    // The fonts of the folder (none for an empty name).
    explicit CZorPrivateFontManager(const std::u16string& folder);
    CZorPrivateFontManager(const CZorPrivateFontManager&) = delete;
    CZorPrivateFontManager& operator=(const CZorPrivateFontManager&) = delete;

    static CZorPrivateFontManager* Instance();

    // True when a private font has exactly that face name.
    bool IsPrivateFont(const WCHAR* name) const;
    // One logical font per face: height 40, the face's weight and italic
    // flag, character set 0 and its family name (faces whose name does not
    // fit are left out).
    int GetCount() const { return int(m_fonts.size()); }
    const std::vector<LOGFONTW>& GetLogicalFonts() const { return m_fonts; }
    const Qel::Gdiplus::PrivateFontCollection& GetCollection() const { return m_collection; }
    // The status of the last font added.
    [[nodiscard]] Qel::Gdiplus::Status GetStatus() const { return m_status; }

private:
    void LoadFonts(const std::u16string& folder);

    Qel::Gdiplus::PrivateFontCollection m_collection;
    std::vector<LOGFONTW> m_fonts;
    Qel::Gdiplus::Status m_status = Qel::Gdiplus::Status::Ok;
};

void* CreatePrivateFontManager();
void ReleasePrivateFontManager();

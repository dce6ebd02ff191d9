/*
 * Reads the private font folder's path from the registry, loads the font files found there and
 * keeps one logical font per face. All loading happens in the constructor; afterwards the shown
 * methods only read the list, the collection and the last status. The process-wide object is made
 * and released through the text engine's getter with the same create callback.
 */
#include "text/fonts/privatefonts.h"

#include "platform/base/convert.h"
#include "platform/registry/registry.h"
#include "text/fonts/textengine.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr LONG kLogicalFontHeight = 40;

} // namespace

std::u16string PrivateFontFolder()
{
    CQelRegistry registry;
    if (!registry.SetRegistryKey(kPrivateFontKey, HKEY_LOCAL_MACHINE)) return {};
    WCHAR buffer[1024] = {};
    // One unit is held back, so the zero-filled buffer still ends in a null when the value fills
    // it: at most 1023 of 1024 units are written.
    DWORD size = sizeof(buffer) - sizeof(WCHAR);
    if (!registry.GetBinaryValue(nullptr, u"path", buffer, &size)) return {};
    std::u16string folder(buffer, size / sizeof(WCHAR));
    // Cuts the path at its first null, so a terminator stored with the value does not become part
    // of it.
    folder.resize(std::char_traits<char16_t>::length(folder.c_str()));
    return folder;
}

CZorPrivateFontManager::CZorPrivateFontManager() : CZorPrivateFontManager(PrivateFontFolder()) {}

CZorPrivateFontManager::CZorPrivateFontManager(const std::u16string& folder)
{
    if (!folder.empty()) LoadFonts(folder);
}

void CZorPrivateFontManager::LoadFonts(const std::u16string& folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root(QelUtf16ToUtf8(folder));
    std::vector<fs::path> files;
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        // Regular files only: no folders, devices or links out of the folder.
        const fs::file_status status = it->symlink_status(error);
        // A failed query skips just this entry: the increment sets error anew before the loop
        // condition tests it.
        if (error || !fs::is_regular_file(status)) continue;
        const std::uintmax_t size = it->file_size(error);
        if (error || size == 0 || size > kPrivateFontFileCap) continue;
        files.push_back(it->path());
    }
    // Directory order is unspecified; sorting before the cut picks the same files in the same
    // order each time.
    std::sort(files.begin(), files.end());
    if (files.size() > kPrivateFontFileCount) files.resize(kPrivateFontFileCount);
    for (const fs::path& file : files) {
        // Faces from this index on came from the current file, which may add several or none.
        const size_t before = m_collection.GetFaces().size();
        m_status = m_collection.AddFontFile(QelUtf8ToUtf16(file.string()).c_str());
        const auto& faces = m_collection.GetFaces();
        for (size_t i = before; i < faces.size(); ++i) {
            const auto& face = faces[i];
            if (face.family.size() >= LF_FACESIZE) continue;
            LOGFONTW font{};
            font.lfHeight = kLogicalFontHeight;
            font.lfWeight = face.weight;
            font.lfItalic = face.italic ? 1 : 0;
            face.family.copy(font.lfFaceName, face.family.size());
            m_fonts.push_back(font);
        }
    }
}

bool CZorPrivateFontManager::IsPrivateFont(const WCHAR* name) const
{
    if (!name) return false;
    const std::u16string_view wanted(name);
    return std::any_of(m_fonts.begin(), m_fonts.end(),
                       [&](const LOGFONTW& font) { return wanted == std::u16string_view(font.lfFaceName); });
}

void* CreatePrivateFontManager()
{
    return QelNewProcessObject<CZorPrivateFontManager>();
}

CZorPrivateFontManager* CZorPrivateFontManager::Instance()
{
    return TextEngineInstance<CZorPrivateFontManager>(&CreatePrivateFontManager);
}

void ReleasePrivateFontManager()
{
    ReleaseTextEngineObject<CZorPrivateFontManager>(&CreatePrivateFontManager);
}

/*
 * Fills the scheme galleries from their two folders, each folder into its own list. Colour and
 * font schemes come through a folder loader that is asked for its entries, while effect schemes
 * are loaded file by file from a sorted directory listing. Loading is lazy: a call returns at once
 * unless the reload mark is set or, for effects, both lists are empty.
 */
#include "shape/editor/schemegalleries.h"

#include "platform/base/convert.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Qel::Shape::UI {

namespace {

// The file's title: its name without the folders and the extension.
CQelStringW FileTitle(const CQelStringW& path)
{
    const std::filesystem::path file(QelUtf16ToUtf8(path.GetString()));
    return CQelStringW(QelUtf8ToUtf16(file.stem().string()).c_str());
}

template <class Scheme>
void ReadFolder(SchemeFolderLoader<Scheme>& loader, const CQelStringW& folder,
                std::vector<SchemeGalleryItem<Scheme>>& out)
{
    out.clear();
    if (folder.IsEmpty()) return;
    loader.Load(folder);
    for (int i = 0; i < loader.GetCount(); ++i) {
        SchemeEntry<Scheme> entry = loader.GetAt(i);
        if (entry.scheme.IsEmpty()) continue;
        CQelStringW name = entry.scheme->GetName();
        if (name.IsEmpty()) name = FileTitle(entry.path);
        out.push_back(SchemeGalleryItem<Scheme>{name, entry.scheme});
    }
}

void ReadThemeFiles(FormatSchemeLoader& loader, const CQelStringW& folder,
                    std::vector<SchemeGalleryItem<FormatScheme>>& out)
{
    out.clear();
    if (folder.IsEmpty()) return;
    std::error_code error;
    std::vector<std::filesystem::path> files;
    // With the error code, a missing or unreadable folder gives an empty list instead of an
    // exception.
    for (std::filesystem::directory_iterator it(QelUtf16ToUtf8(folder.GetString()), error), end;
         !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) files.push_back(it->path());
    // Directory iteration has no defined order, so sorting keeps the gallery stable.
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const CQelStringW path(QelUtf8ToUtf16(file.string()).c_str());
        std::unique_ptr<FormatScheme> scheme = loader.Load(path);
        if (scheme)
            out.push_back(SchemeGalleryItem<FormatScheme>{
                FileTitle(path), Memory::SharePtr<FormatScheme>::Adopt(std::move(scheme))});
    }
}

} // namespace

template <class Scheme>
void ReloadableSchemeGallery<Scheme>::Load()
{
    if (!m_reload) return;
    // Cleared even when there is no loader, so later calls do nothing until the gallery is marked
    // again.
    m_reload = 0;
    if (this->m_loader.IsEmpty()) {
        this->Clear();
        return;
    }
    ReadFolder(*this->m_loader, this->m_firstFolder, this->m_first);
    ReadFolder(*this->m_loader, this->m_secondFolder, this->m_second);
}

// The member is defined in this source file, so each scheme type used elsewhere has to be
// instantiated here.
template class ReloadableSchemeGallery<ColorScheme>;
template class ReloadableSchemeGallery<FontScheme>;

// Folders that yield nothing leave both lists empty, so they are read again on the next call.
void EffectSchemeGallery::Load()
{
    if (!m_first.empty() || !m_second.empty() || m_loader.IsEmpty()) return;
    ReadThemeFiles(*m_loader, m_firstFolder, m_first);
    ReadThemeFiles(*m_loader, m_secondFolder, m_second);
}

} // namespace Qel::Shape::UI

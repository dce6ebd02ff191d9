// The three theme scheme galleries of the shape UI engine: the colour, font
// and effect (format) schemes a user can pick for a theme. Each gallery
// reads two folders, the shared theme folder's and the user's ("Colors",
// "Fonts" or "Effects"), through its loader, into two lists of named
// schemes. The colour and font galleries keep a reload flag: set when made
// and whenever the theme material may have changed (a document is bound to
// a marker, a theme override is undone), cleared by the next load. The
// effect gallery is emptied instead, and loads again on its next use.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "shape/editor/schemeloaders.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"

#include <vector>

namespace Qel::Shape {

namespace UI {

template <class Scheme>
struct SchemeGalleryItem
{
    CQelStringW name;
    Memory::SharePtr<Scheme> scheme;
};

template <class Scheme, class Loader>
class SchemeGallery
{
public:
    using Item = SchemeGalleryItem<Scheme>;

    SchemeGallery(const CQelStringW& firstFolder, const CQelStringW& secondFolder,
                  const Memory::SharePtr<Loader>& loader)
        : m_firstFolder(firstFolder), m_secondFolder(secondFolder), m_loader(loader)
    {}
    virtual ~SchemeGallery() = default;
    SchemeGallery(const SchemeGallery&) = delete;
    SchemeGallery& operator=(const SchemeGallery&) = delete;

    const CQelStringW& GetFirstFolder() const { return m_firstFolder; }
    const CQelStringW& GetSecondFolder() const { return m_secondFolder; }
    const Memory::SharePtr<Loader>& GetLoader() const { return m_loader; }
    // The schemes of the first (shared) and the second (user's) folder.
    const std::vector<Item>& GetFirstItems() const { return m_first; }
    const std::vector<Item>& GetSecondItems() const { return m_second; }
    // Both lists emptied.
    void Clear()
    {
        m_first.clear();
        m_second.clear();
    }

protected:
    CQelStringW m_firstFolder;
    CQelStringW m_secondFolder;
    Memory::SharePtr<Loader> m_loader;
    std::vector<Item> m_first;
    std::vector<Item> m_second;
};

// The colour or font schemes of the folders, one scheme a file.
template <class Scheme>
class ReloadableSchemeGallery : public SchemeGallery<Scheme, SchemeFolderLoader<Scheme>>
{
public:
    using SchemeGallery<Scheme, SchemeFolderLoader<Scheme>>::SchemeGallery;

    bool NeedsReload() const { return m_reload != 0; }
    void MarkForReload() { m_reload = 1; }
    // While marked, both lists are read again from the folders (a scheme
    // named by its own name, else by its file) and the mark is cleared;
    // without a loader the lists stay empty.
    void Load();

private:
    int m_reload = 1;
};

using ColorSchemeGallery = ReloadableSchemeGallery<ColorScheme>;
using FontSchemeGallery = ReloadableSchemeGallery<FontScheme>;

// The format schemes of the theme files of the folders (in file name
// order), each named by its file.
class EffectSchemeGallery final : public SchemeGallery<FormatScheme, FormatSchemeLoader>
{
public:
    using SchemeGallery::SchemeGallery;
    // Reads the folders when both lists are empty (the first use, or after
    // Clear).
    void Load();
};

} // namespace UI
} // namespace Qel::Shape

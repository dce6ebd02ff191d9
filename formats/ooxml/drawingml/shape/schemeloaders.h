// The OOXML scheme loaders of the shape editor's galleries: folders of
// colour and font scheme files (an a:clrScheme or a:fontScheme element per
// file) read and added to, and the format scheme of a theme package.
//
// A scheme saved into a gallery folder gets a file named after the scheme;
// the name is made safe first (no folder separators or other characters a
// file name cannot hold), so a saved scheme always lands in that folder.
#pragma once

#include "shape/editor/schemeloaders.h"

#include <vector>

namespace Qel::Shape::OOXml {

// The built-in scheme's names (either one), listed first in a gallery.
inline constexpr const WCHAR* kBuiltInSchemeName = u"Quilor Office";
inline constexpr const WCHAR* kBuiltInSchemeNameKorean = u"퀼로르오피스";

// A scheme name as a file title: separators, control characters and the
// characters file names cannot hold become '_', a name of dots only or an
// empty name becomes "Scheme", and at most 120 characters are kept.
CQelStringW SchemeFileTitle(const CQelStringW& name);
// The title unused by the folder's "*.xml" files (exact comparison): the
// name, or the name followed by 1, 2 ... With numberAlways the first
// candidate already carries 1, joined by the separator.
CQelStringW UnusedFileTitle(const CQelStringW& folder, const CQelStringW& name, bool numberAlways,
                            const WCHAR* separator);

template <class Scheme>
class OOXmlSchemesLoader : public UI::SchemesLoader<Scheme>
{
public:
    void Load(const CQelStringW& folder) override;
    bool Save(const Scheme& scheme, const CQelStringW& folder) override;
    int GetCount() const override { return static_cast<int>(m_entries.size()); }
    UI::SchemeEntry<Scheme> GetAt(int index) const override;
    CQelStringW NewName(const CQelStringW& folder, const CQelStringW& baseName) const override;

private:
    std::vector<UI::SchemeEntry<Scheme>> m_entries;
};

// Font scheme names get their number directly ("Custom1"), colour scheme
// names after a blank ("Custom 1").
using OOXmlFontSchemesLoader = OOXmlSchemesLoader<FontScheme>;
using OOXmlColorSchemesLoader = OOXmlSchemesLoader<ColorScheme>;

class OOXmlFormatSchemeLoader final : public UI::FormatSchemeLoader
{
public:
    // The a:fmtScheme of the theme part of a theme package; null when a step
    // is missing.
    std::unique_ptr<FormatScheme> Load(const CQelStringW& path) override;
};

extern template class OOXmlSchemesLoader<FontScheme>;
extern template class OOXmlSchemesLoader<ColorScheme>;

} // namespace Qel::Shape::OOXml

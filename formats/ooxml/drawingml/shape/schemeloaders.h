// The scheme galleries' files in OOXML: the format scheme of a theme
// package, and folders of a:fontScheme and a:clrScheme files. The built-in
// scheme ("Quilor Office") comes first in a folder's list; the others
// keep the folder's order. A scheme saved into a folder gets a file named
// after it, made safe as a file name (no folders, no reserved characters) and
// unique in the folder.
#pragma once

#include "shape/editor/schemeloaders.h"

#include <vector>

namespace Qel::Shape::OOXml {

// The name of the built-in scheme, listed first.
extern const WCHAR* const kBuiltInSchemeName;

class OOXmlFormatSchemeLoader final : public UI::FormatSchemeLoader
{
public:
    std::unique_ptr<FormatScheme> Load(const CQelStringW& path) override;
};

template <class Scheme>
class OOXmlSchemeFolderLoader final : public UI::SchemeFolderLoader<Scheme>
{
public:
    void Load(const CQelStringW& folder) override;
    bool Save(const Scheme& scheme, const CQelStringW& folder) override;
    int GetCount() const override { return static_cast<int>(m_entries.size()); }
    UI::SchemeEntry<Scheme> GetAt(int index) const override;
    CQelStringW GetNewName(const CQelStringW& folder, const CQelStringW& baseName) const override;

private:
    std::vector<UI::SchemeEntry<Scheme>> m_entries;
};

using OOXmlFontSchemesLoader = OOXmlSchemeFolderLoader<FontScheme>;
using OOXmlColorSchemesLoader = OOXmlSchemeFolderLoader<ColorScheme>;

// A scheme's name as a file name: path separators, reserved and control
// characters become "_", leading dots and trailing dots and blanks are
// dropped; an empty result is "Scheme".
CQelStringW SchemeFileName(const CQelStringW& name);
// The file title for a scheme name in a folder: the name itself, or the
// name with a counter (1, 2 ...) when a file of that title exists.
CQelStringW UniqueSchemeTitle(const CQelStringW& folder, const CQelStringW& name);

} // namespace Qel::Shape::OOXml

// Theme font references ("+mj-lt", "+mn-ea", ...) resolved through the font
// schemes of the themes in use. The face-name table keeps a cache of those
// schemes, each filed under the FaceTableKey of the slide master whose theme
// it is; a scheme holds a major and a minor map from a reference or a script
// tag ("Hang", "Jpan", ...) to a typeface.
#pragma once

#include "foundation/string/qelstring.h"
#include "text/fonts/facetablekey.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Qel::Shape {
class FontScheme;
class Theme;
} // namespace Qel::Shape

using ThemeFaceMap = std::map<CQelStringW, CQelStringW>;

struct ThemeFontScheme
{
    CQelStringW name;
    ThemeFaceMap major;
    ThemeFaceMap minor;

    bool operator==(const ThemeFontScheme& other) const;
    // The scheme of a theme (looked up through its parents), or of a font
    // scheme; an empty scheme when there is none.
    static std::shared_ptr<ThemeFontScheme> FromTheme(const Qel::Shape::Theme& theme);
    static std::shared_ptr<ThemeFontScheme> FromFontScheme(const Qel::Shape::FontScheme* scheme);

    // The face a reference stands for: the major map for major references,
    // the minor map for minor ones; false for other names or an empty map.
    static bool ResolveFace(const CQelStringW& name, const ThemeFontScheme& scheme,
                            const CQelStringW& language, const CQelStringW& altLanguage, WCHAR character,
                            CQelStringW& out);
    static bool ResolveFaceForLanguage(const CQelStringW& name, const ThemeFontScheme& scheme,
                                       const CQelStringW& language, const CQelStringW& altLanguage,
                                       int defaultSlot, CQelStringW& out);
};

// 1 for the major references, 2 for the minor ones, 0 for any other name.
int ThemeFontKind(const WCHAR* name);

class ThemeFontSchemeCache
{
public:
    // Files the theme's scheme under the key (equal schemes are shared); 0
    // for no theme.
    int SetScheme(const Qel::Shape::Theme* theme, const FaceTableKey& key);
    // 1 when the cache was not empty.
    int Remove(const FaceTableKey& key);
    const ThemeFontScheme* Find(const FaceTableKey& key) const;
    // 1 and the key of an entry whose scheme equals the theme's.
    int FindKey(const Qel::Shape::Theme* theme, FaceTableKey& out) const;
    int ResolveFace(const FaceTableKey& key, const CQelStringW& language, const CQelStringW& altLanguage,
                    const CQelStringW& name, WCHAR character, CQelStringW& out) const;
    // How many entries share the key's scheme (its reference count).
    long ShareCount(const FaceTableKey& key) const;

private:
    std::vector<std::pair<FaceTableKey, std::shared_ptr<ThemeFontScheme>>> m_entries;
};

// Face choice inside one scheme map.
bool IsLatinThemeRef(const WCHAR* name);
bool IsEastAsianThemeRef(const WCHAR* name);
bool IsComplexThemeRef(const WCHAR* name);
// The reference of a kind (1 major, 2 minor) and slot (0, 1 or 2), else the
// fallback.
CQelStringW ThemeFontRefName(int kind, int slot, const CQelStringW& fallback);
int ThemeFaceForChar(const ThemeFaceMap& map, const CQelStringW& language, const CQelStringW& altLanguage,
                     const CQelStringW& reference, int kind, WCHAR character, CQelStringW& out);
int ThemeFaceForLanguage(const ThemeFaceMap& map, const CQelStringW& reference, const CQelStringW& language,
                         const CQelStringW& altLanguage, int kind, int defaultSlot, CQelStringW& out);
int ThemeFaceForKey(const ThemeFaceMap& map, int scriptClass, const CQelStringW& key, int slot, int kind,
                    CQelStringW& out);

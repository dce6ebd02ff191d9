/*
 * Supplies a font picker with a list of faces, left empty here, and a list of four captioned theme
 * faces. The count and entry getters run the matching builder first, so they can be called in any
 * order. Each builder sets its flag only once it has succeeded, so a request that comes too early
 * is simply tried again by the next one.
 */
#include "text/fonts/fontlistinfo.h"

#include "foundation/string/qelstring.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textstrings.h"
#include "text/fonts/themefontscheme.h"

#include <algorithm>

namespace {

// While this is null, PrepareFaces never marks its list as prepared.
FontListReadyQuery g_ready = nullptr;

// Captions of the four theme faces in the string table.
constexpr UINT kCaptionMajorEastAsian = 271;
constexpr UINT kCaptionMinorEastAsian = 272;
constexpr UINT kCaptionMajorLatin = 273;
constexpr UINT kCaptionMinorLatin = 274;

// Copies the text into a 64-unit field, cut to 63 units and zero-filled.
void CopyField(WCHAR (&field)[64], const CQelStringW& text)
{
    std::fill(std::begin(field), std::end(field), WCHAR(0));
    // The last unit stays zero from the fill above, so even a 70-unit name ends up terminated.
    const int n = std::min(text.GetLength(), 63);
    std::copy(text.GetString(), text.GetString() + n, field);
}

} // namespace

void SetFontListReadyQuery(FontListReadyQuery query)
{
    g_ready = query;
}

void CZorFontListInfo::PrepareFaces()
{
    if (flags & kFacesPrepared) return;
    // Nothing fills the list: the picker lists the installed faces itself.
    if (g_ready && g_ready()) {
        m_faces.clear();
        flags |= kFacesPrepared;
    }
}

int CZorFontListInfo::GetFaceCount()
{
    PrepareFaces();
    return int(m_faces.size());
}

const FontListFaceEntry* CZorFontListInfo::GetFaceEntry(int index)
{
    PrepareFaces();
    return index >= 0 && size_t(index) < m_faces.size() ? &m_faces[size_t(index)] : nullptr;
}

void CZorFontListInfo::BuildThemeList()
{
    // Once the flag is set, a later change of theme does not show until the flag is cleared.
    if (flags & kThemeListBuilt) return;
    m_themeFaces.clear();
    const Qel::Shape::Theme* theme = themeSource ? themeSource->GetTheme() : nullptr;
    // Leaves the flag unset, so the list stays empty for now and the next getter call looks for a
    // theme again.
    if (!theme) return;
    const std::shared_ptr<ThemeFontScheme> scheme = ThemeFontScheme::FromTheme(*theme);
    if (!scheme) return;
    const auto resolve = [&](const char16_t* reference, const CQelStringW& language, int slot) {
        CQelStringW face;
        // A reference that does not resolve yields an empty face, but its entry is still added, so
        // the positions stay fixed: index 2 is the major Latin face whether or not index 0 has a
        // name.
        if (!ThemeFontScheme::ResolveFaceForLanguage(CQelStringW(reference), *scheme, language,
                                                     AlternateLanguageOf(language.GetString()), slot, face))
            face.Empty();
        return face;
    };
    const CQelStringW korean(u"ko-KR");
    const CQelStringW english(u"en-US");
    const struct
    {
        CQelStringW face;
        UINT caption;
    } entries[] = {
        {resolve(u"+mj-ea", korean, 0), kCaptionMajorEastAsian},
        {resolve(u"+mn-ea", korean, 0), kCaptionMinorEastAsian},
        {resolve(u"+mj-lt", english, 1), kCaptionMajorLatin},
        {resolve(u"+mn-lt", english, 1), kCaptionMinorLatin},
    };
    for (const auto& e : entries) {
        FontListThemeEntry entry{};
        CopyField(entry.face, e.face);
        entry.value = 0;
        CopyField(entry.caption, TextEngineString(e.caption));
        m_themeFaces.push_back(entry);
    }
    flags |= kThemeListBuilt;
}

int CZorFontListInfo::GetThemeFaceCount()
{
    BuildThemeList();
    return int(m_themeFaces.size());
}

const FontListThemeEntry* CZorFontListInfo::GetThemeFaceEntry(int index)
{
    BuildThemeList();
    // The pointer refers into the vector and lasts only until the list is rebuilt.
    return index >= 0 && size_t(index) < m_themeFaces.size() ? &m_themeFaces[size_t(index)] : nullptr;
}

int CZorFontListInfo::GetListKind(int* out)
{
    if (out) *out = 6;
    return 1;
}

CZorFontListInfo* FontListInfoObject()
{
    // Constructed on the first call and owned here, so callers must not delete it.
    static CZorFontListInfo instance;
    return &instance;
}

/*
 * Turns theme font references into face names. A font scheme is flattened into a major and a minor
 * map, and the cache files these under face-table keys, with equal schemes sharing one object. To
 * resolve a reference, its kind picks the map, ChooseFace picks a key from the language, and
 * ThemeFaceForKey reads the face, falls back to another slot when it is empty and registers it
 * with the font manager. The names shown for registered faces are kept in one store behind a
 * mutex; the scheme cache takes no lock.
 */
#include "text/fonts/themefontscheme.h"

#include "platform/base/locale.h"
#include "platform/gdiplus/fontcache.h"
#include "platform/gdiplus/text.h"
#include "shape/style/fontscheme.h"
#include "shape/style/theme.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

bool Is(const WCHAR* name, std::u16string_view a, std::u16string_view b)
{
    // Null has to be caught before the view is built, which needs a real string; it matches
    // nothing.
    if (!name) return false;
    const std::u16string_view n(name);
    return n == a || n == b;
}

// Fills a map from a collection: the three references, then the script
// fonts; the first value of a key stays. Replaces the map only when the
// collection gave something.
void FillMap(ThemeFaceMap& map, const Qel::Shape::FontCollection* collection, const WCHAR* latin,
             const WCHAR* eastAsian, const WCHAR* complex)
{
    if (!collection) return;
    ThemeFaceMap filled;
    auto put = [&](const CQelStringW& key, const CQelStringW& face) { filled.emplace(key, face); };
    // An empty typeface is stored like any other: ThemeFaceForKey tells an empty entry, which it
    // may redirect, from a missing one, which it gives up on.
    if (const auto* font = collection->GetLatin()) put(CQelStringW(latin), font->typeface);
    if (const auto* font = collection->GetEastAsian()) put(CQelStringW(eastAsian), font->typeface);
    if (const auto* font = collection->GetComplexScript()) put(CQelStringW(complex), font->typeface);
    for (const auto& script : collection->GetScriptFonts())
        if (script.Get()) put(script->script, script->typeface);
    if (!filled.empty()) map.swap(filled);
}

// The font slot of a script class (classes 2 to 5 East Asian, 8 to 10
// complex, 32 symbol, else Latin).
int SlotOfClass(int scriptClass)
{
    if (scriptClass >= 2 && scriptClass <= 5) return FontSlotEastAsian;
    if (scriptClass >= 8 && scriptClass <= 10) return FontSlotComplex;
    if (scriptClass == TextScript::SymbolArea) return FontSlotSymbol;
    return FontSlotLatin;
}

// The representative class of a language's font slot.
int ClassOfLanguage(const WCHAR* language)
{
    // ThemeFaceForKey uses the class only to decide whether an empty entry may be redirected, so
    // one class per slot is enough.
    switch (LanguageFontSlot(language)) {
    case FontSlotEastAsian:
        return TextScript::Kana;
    case FontSlotLatin:
        return TextScript::Latin;
    case FontSlotComplex:
        return TextScript::Arabic;
    case FontSlotSymbol:
        return TextScript::SymbolArea;
    default:
        return TextScript::Hangul;
    }
}

// The name a registered face goes by in the user's language, or empty when
// the font system does not have it. Asking the font system costs string
// conversions and look-ups for every character laid out or drawn, so the
// answer is kept per language and face for the font set it was read in.
CQelStringW ShownFamilyName(const CQelStringW& face)
{
    static std::mutex lock;
    static std::unordered_map<std::u16string, CQelStringW> names; // language, then the face
    static uint64_t namesGeneration = 0;
    constexpr size_t kMaxNames = 256;
    const LANGID language = GetUserDefaultLangID();
    // The language id is the first character of the key, so one face asked for in two languages
    // gets two entries.
    std::u16string key(1, char16_t(language));
    key += face.GetString();
    // Read before the font system is asked, so that a change during the look-up shows in the
    // comparison further down.
    const uint64_t generation = Qel::Gdiplus::Detail::FontSetGeneration();
    {
        // The lock covers the store but not the look-up in the font system, so two threads may
        // work out the same name at once; the emplace at the end keeps the one stored first.
        std::lock_guard<std::mutex> g(lock);
        if (namesGeneration == generation) {
            const auto it = names.find(key);
            if (it != names.end()) return it->second;
        }
    }
    const Qel::Gdiplus::FontFamily family(face.GetString());
    WCHAR name[LF_FACESIZE] = {};
    // An empty answer is stored too, so a face that failed is not asked for again until the store
    // is cleared.
    if (!family.IsAvailable() || family.GetFamilyName(name, language) != Qel::Gdiplus::Status::Ok)
        name[0] = 0;
    CQelStringW shown(name);
    // An answer worked out while the font set changed (its first start
    // among them) is not kept.
    if (Qel::Gdiplus::Detail::FontSetGeneration() != generation) return shown;
    std::lock_guard<std::mutex> g(lock);
    // Names of an older font set are dropped here, on the next store. A full store is emptied as a
    // whole: with 256 names held, the next new one clears them and stands alone.
    if (namesGeneration != generation || names.size() >= kMaxNames) {
        names.clear();
        namesGeneration = generation;
    }
    names.emplace(std::move(key), shown);
    return shown;
}

// Picks the map key for a reference. A Latin reference is its own key, whatever the language.
// Otherwise a script entry for the language goes before the reference's own: for "+mn-ea" and a
// language whose code is "Hang", the "Hang" entry is used if the map has one, else "+mn-ea". A
// reference such as "+mj-sym" gives 0 when no script entry matches.
int ChooseFace(const ThemeFaceMap& map, const CQelStringW& language, const CQelStringW& altLanguage,
               const CQelStringW& reference, int kind, int scriptClass, int slot, CQelStringW& out)
{
    CQelStringW key;
    if (IsLatinThemeRef(reference)) {
        key = reference;
        slot = FontSlotLatin;
    } else {
        CQelStringW code(LanguageScriptCode(language).scriptCode);
        // en-US does not tell which East Asian script is meant, so the alternative language
        // decides when the map has no entry for the first.
        if (!map.count(code) && language.IsEqual(u"en-US") && IsEastAsianThemeRef(reference))
            code = LanguageScriptCode(altLanguage).scriptCode;
        // With a script entry the caller's slot stays; it matters only for where ThemeFaceForKey
        // goes when that entry is empty.
        if (map.count(code)) {
            key = code;
        } else {
            if (IsEastAsianThemeRef(reference))
                slot = FontSlotEastAsian;
            else if (IsComplexThemeRef(reference))
                slot = FontSlotComplex;
            else
                return 0;
            key = ThemeFontRefName(kind, slot, reference);
        }
    }
    return ThemeFaceForKey(map, scriptClass, key, slot, kind, out);
}

} // namespace

bool ThemeFontScheme::operator==(const ThemeFontScheme& other) const
{
    // The name counts too: schemes with the same faces but different names are unequal, and the
    // cache does not share them.
    return name == other.name && major == other.major && minor == other.minor;
}

std::shared_ptr<ThemeFontScheme> ThemeFontScheme::FromFontScheme(const Qel::Shape::FontScheme* scheme)
{
    auto result = std::make_shared<ThemeFontScheme>();
    // Callers get an object with empty maps, not null; ResolveFace then answers false.
    if (!scheme) return result;
    result->name = scheme->GetName();
    FillMap(result->major, scheme->GetMajorFont(), u"+mj-lt", u"+mj-ea", u"+mj-cs");
    FillMap(result->minor, scheme->GetMinorFont(), u"+mn-lt", u"+mn-ea", u"+mn-cs");
    return result;
}

std::shared_ptr<ThemeFontScheme> ThemeFontScheme::FromTheme(const Qel::Shape::Theme& theme)
{
    return FromFontScheme(theme.GetFontScheme(true));
}

bool ThemeFontScheme::ResolveFace(const CQelStringW& name, const ThemeFontScheme& scheme,
                                  const CQelStringW& language, const CQelStringW& altLanguage,
                                  WCHAR character, CQelStringW& out)
{
    const int kind = ThemeFontKind(name);
    // Kind 0 leaves the pointer null, so a plain face name is turned down before the look-up. The
    // out value counts only when the result is true, as a failed look-up may have emptied it.
    const ThemeFaceMap* map = kind == 1 ? &scheme.major : kind == 2 ? &scheme.minor : nullptr;
    if (!map || map->empty()) return false;
    return ThemeFaceForChar(*map, language, altLanguage, name, kind, character, out) != 0;
}

bool ThemeFontScheme::ResolveFaceForLanguage(const CQelStringW& name, const ThemeFontScheme& scheme,
                                             const CQelStringW& language, const CQelStringW& altLanguage,
                                             int defaultSlot, CQelStringW& out)
{
    const int kind = ThemeFontKind(name);
    const ThemeFaceMap* map = kind == 1 ? &scheme.major : kind == 2 ? &scheme.minor : nullptr;
    if (!map || map->empty()) return false;
    return ThemeFaceForLanguage(*map, name, language, altLanguage, kind, defaultSlot, out) != 0;
}

int ThemeFontKind(const WCHAR* name)
{
    if (!name) return 0;
    const std::u16string_view n(name);
    // The last two forms have a kind although FromFontScheme files nothing under them; they can
    // still resolve through a script entry of the language.
    for (auto major : {u"+mj-lt", u"+mj-ea", u"+mj-cs", u"+mj-sym", u"+mj-sys"})
        if (n == major) return 1;
    for (auto minor : {u"+mn-lt", u"+mn-ea", u"+mn-cs", u"+mn-sym", u"+mn-sys"})
        if (n == minor) return 2;
    return 0;
}

// ThemeFontSchemeCache

int ThemeFontSchemeCache::SetScheme(const Qel::Shape::Theme* theme, const FaceTableKey& key)
{
    if (!theme) return 0;
    std::shared_ptr<ThemeFontScheme> scheme = ThemeFontScheme::FromTheme(*theme);
    if (!scheme) return 0;
    // The old entry goes first, so a key has at most one and setting it again replaces its scheme.
    // A null theme has already returned, leaving the old entry in place.
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == key; });
    for (const auto& entry : m_entries) {
        if (*entry.second == *scheme) {
            // Adding may move the vector's storage and invalidate the loop's iterators, so the
            // function returns at once.
            m_entries.emplace_back(key, entry.second);
            return 1;
        }
    }
    m_entries.emplace_back(key, std::move(scheme));
    return 1;
}

int ThemeFontSchemeCache::Remove(const FaceTableKey& key)
{
    if (m_entries.empty()) return 0;
    std::erase_if(m_entries, [&](const auto& entry) { return entry.first == key; });
    return 1;
}

// The pointer is borrowed: it lasts only while an entry holds the scheme, so a later SetScheme or
// Remove can end it.
const ThemeFontScheme* ThemeFontSchemeCache::Find(const FaceTableKey& key) const
{
    for (const auto& entry : m_entries)
        if (entry.first == key) return entry.second.get();
    return nullptr;
}

int ThemeFontSchemeCache::FindKey(const Qel::Shape::Theme* theme, FaceTableKey& out) const
{
    if (!theme) return 0;
    const std::shared_ptr<ThemeFontScheme> scheme = ThemeFontScheme::FromTheme(*theme);
    // Compares by value with a scheme built for this call. When several keys share an equal
    // scheme, the earliest entry gives the key; without a match out is left alone.
    for (const auto& entry : m_entries) {
        if (*entry.second == *scheme) {
            out = entry.first;
            return 1;
        }
    }
    return 0;
}

int ThemeFontSchemeCache::ResolveFace(const FaceTableKey& key, const CQelStringW& language,
                                      const CQelStringW& altLanguage, const CQelStringW& name,
                                      WCHAR character, CQelStringW& out) const
{
    const ThemeFontScheme* scheme = m_entries.empty() ? nullptr : Find(key);
    return scheme && ThemeFontScheme::ResolveFace(name, *scheme, language, altLanguage, character, out) ? 1
                                                                                                        : 0;
}

long ThemeFontSchemeCache::ShareCount(const FaceTableKey& key) const
{
    // The entries hold the shared pointers and Find hands out plain ones, so two keys with equal
    // schemes give 2.
    for (const auto& entry : m_entries)
        if (entry.first == key) return entry.second.use_count();
    return 0;
}

// Face choice inside a map

bool IsLatinThemeRef(const WCHAR* name)
{
    return Is(name, u"+mj-lt", u"+mn-lt");
}

bool IsEastAsianThemeRef(const WCHAR* name)
{
    return Is(name, u"+mj-ea", u"+mn-ea");
}

bool IsComplexThemeRef(const WCHAR* name)
{
    return Is(name, u"+mj-cs", u"+mn-cs");
}

CQelStringW ThemeFontRefName(int kind, int slot, const CQelStringW& fallback)
{
    // The slot is the column: 0 East Asian, 1 Latin, 2 complex. Kind 2 with slot 0 gives "+mn-ea".
    static const WCHAR* const kNames[2][3] = {{u"+mj-ea", u"+mj-lt", u"+mj-cs"},
                                              {u"+mn-ea", u"+mn-lt", u"+mn-cs"}};
    if ((kind != 1 && kind != 2) || slot < 0 || slot > 2) return fallback;
    return CQelStringW(kNames[kind - 1][slot]);
}

int ThemeFaceForChar(const ThemeFaceMap& map, const CQelStringW& language, const CQelStringW& altLanguage,
                     const CQelStringW& reference, int kind, WCHAR character, CQelStringW& out)
{
    // The character decides both class and slot here; ThemeFaceForLanguage takes the class from
    // the language and the slot from its caller.
    const int scriptClass = TextScriptClassOf(character);
    return ChooseFace(map, language, altLanguage, reference, kind, scriptClass, SlotOfClass(scriptClass),
                      out);
}

int ThemeFaceForLanguage(const ThemeFaceMap& map, const CQelStringW& reference, const CQelStringW& language,
                         const CQelStringW& altLanguage, int kind, int defaultSlot, CQelStringW& out)
{
    return ChooseFace(map, language, altLanguage, reference, kind, ClassOfLanguage(language), defaultSlot,
                      out);
}

int ThemeFaceForKey(const ThemeFaceMap& map, int scriptClass, const CQelStringW& key, int slot, int kind,
                    CQelStringW& out)
{
    auto entry = map.find(key);
    // Latin is the end of the fallback chain, so an empty or missing Latin entry is final. This
    // also stops the recursion below.
    if (IsLatinThemeRef(key) && (entry == map.end() || entry->second.IsEmpty())) return 0;
    const bool redirect = (scriptClass >= 2 && scriptClass <= 5) || (scriptClass >= 8 && scriptClass <= 10) ||
                          scriptClass == TextScript::SymbolArea;
    // An empty entry in the East Asian slot leads to the complex reference and, if that is empty
    // too, to the Latin one; other slots go straight to Latin. The kind must be 1 or 2, since the
    // chain ends only if ThemeFontRefName returns a new key.
    if (!IsLatinThemeRef(key) && redirect && entry != map.end() && entry->second.IsEmpty()) {
        const int other = slot == FontSlotEastAsian ? FontSlotComplex : FontSlotLatin;
        return ThemeFaceForKey(map, scriptClass, ThemeFontRefName(kind, other, key), other, kind, out);
    }
    if (entry == map.end()) return 0;
    const CQelStringW& face = entry->second;
    CZorTextFontManager& manager = *TextFontManagerObject();
    // An unknown face is registered on first use and looked up again to see whether that worked;
    // if not, the name goes out as the theme spells it.
    if (manager.FindFace(face) < 0) manager.AddFace(face);
    if (manager.FindFace(face) < 0) {
        out = face;
        return out.IsEmpty() ? 0 : 1;
    }
    // A registered face is named as its family names itself in the user's
    // language.
    out = ShownFamilyName(face);
    return out.IsEmpty() ? 0 : 1;
}

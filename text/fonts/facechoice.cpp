#include "text/fonts/facechoice.h"

#include "platform/gdiplus/fontinfo.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/fonts/textstrings.h"

#include <atomic>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

constexpr LONG kUnknown = 0x7FFFFFFF;

// A face name as the registry holds it, registering it when needed; -1 when
// the font system does not know it.
int RegisteredIndex(const CQelStringW& name)
{
    CZorTextFontManager& manager = *TextFontManagerObject();
    int index = manager.FindFace(name);
    if (index < 0 && manager.AddFace(name)) index = manager.FindFace(name);
    return index;
}

CQelStringW RegistryName(int index)
{
    CQelStringW name;
    TextFontManagerObject()->GetFaceName(index, name);
    return name;
}

int SlotOf(WCHAR character)
{
    return character == 0xFFFF ? FontSlotEastAsian : TextFontSlotOf(character);
}

// The index a run without faces draws a character with: Wingdings for the
// symbol area, Symbol for the symbol slot, else the default face.
int DefaultFaceIndex(int slot, WCHAR character, LONG& wingdings, LONG& symbol, LONG& fallback, bool once)
{
    if (!once || wingdings == kUnknown) wingdings = FaceIndexOf(CQelStringW(u"Wingdings"), 2);
    if (!once || symbol == kUnknown) symbol = FaceIndexOf(CQelStringW(u"Symbol"), 3);
    if (!once || fallback == kUnknown) fallback = FaceIndexOf(TextEngineString(IDS_TEXT_FACE_DEFAULT), 0);
    if (character >= 0xF020 && character <= 0xF0FF) return wingdings;
    if (slot == FontSlotSymbol) return symbol;
    return fallback;
}

// Whether merged holds the faces of own and, in the slots own leaves
// empty, those of style.
bool HoldsMerge(const FaceMap& merged, const FaceMap& own, const FaceMap* style)
{
    size_t expected = own.size();
    if (style)
        for (const auto& entry : *style)
            expected += own.count(entry.first) == 0;
    if (merged.size() != expected) return false;
    for (const auto& entry : merged) {
        const auto mine = own.find(entry.first);
        if (mine != own.end()) {
            if (!(mine->second == entry.second)) return false;
            continue;
        }
        if (!style) return false;
        const auto theirs = style->find(entry.first);
        if (theirs == style->end() || !(theirs->second == entry.second)) return false;
    }
    return true;
}

} // namespace

int InternFaceName(const CQelStringW& name, FaceNameTable& table, const FaceTableKey& key)
{
    if (name.IsEmpty()) return -1;
    FaceMap faces;
    const int refSlot = ThemeFontRefSlot(name);
    if (refSlot >= 0) {
        faces[refSlot] = name;
    } else {
        const DWORD mask = TextFontManagerObject()->GetFaceFlags(name);
        // A face this machine does not have is kept as a Latin face: the
        // file names it, and it is written back when the text is saved.
        if (mask == 0) faces[FontSlotLatin] = name;
        if (IsLatinCharsetMask(mask)) faces[FontSlotLatin] = name;
        if (IsEastAsianCharsetMask(mask)) faces[FontSlotEastAsian] = name;
        if (IsComplexCharsetMask(mask)) faces[FontSlotComplex] = name;
        if (mask & CharsetMask::Symbol) faces[FontSlotSymbol] = name;
    }
    return table.AddEntry(faces, key);
}

int InternFaceNames(const CQelStringW& symbol, const CQelStringW& latin, const CQelStringW& eastAsian,
                    const CQelStringW& complex, FaceNameTable& table, const FaceTableKey& key)
{
    if (symbol.IsEmpty() && latin.IsEmpty() && eastAsian.IsEmpty() && complex.IsEmpty()) return -1;
    FaceMap faces;
    // A face this machine does not have stays in the slot the caller gave
    // it (the file names it there, and it is written back on saving).
    auto suits = [](const CQelStringW& name, bool (*test)(DWORD)) {
        if (IsThemeFontRef(name)) return true;
        const DWORD mask = TextFontManagerObject()->GetFaceFlags(name);
        return mask == 0 || test(mask);
    };
    if (!latin.IsEmpty() && suits(latin, IsLatinCharsetMask)) faces[FontSlotLatin] = latin;
    if (!eastAsian.IsEmpty() && suits(eastAsian, IsEastAsianCharsetMask))
        faces[FontSlotEastAsian] = eastAsian;
    if (!complex.IsEmpty() && suits(complex, IsComplexCharsetMask)) faces[FontSlotComplex] = complex;
    if (!symbol.IsEmpty() && suits(symbol, [](DWORD mask) { return (mask & CharsetMask::Symbol) != 0; }))
        faces[FontSlotSymbol] = symbol;
    return table.AddEntry(faces, key);
}

bool ResolveThemeFontRefInPlace(const CQelStringW& altLanguage, CQelStringW& name, const FaceNameTable& table,
                                const CQelStringW& language, WCHAR character, const FaceTableKey& key)
{
    if (name.IsEmpty() || !IsThemeFontRef(name)) return false;
    CQelStringW face;
    if (!table.ResolveThemeFace(face, altLanguage, language, name, character, key)) return false;
    name = face;
    return true;
}

bool ResolveThemeFace(CQelStringW& out, const CQelStringW& altLanguage, const CQelStringW& language,
                      const FaceNameTable& table, const CQelStringW& reference, WCHAR character,
                      const FaceTableKey& key)
{
    return table.ResolveThemeFace(out, altLanguage, language, reference, character, key);
}

bool ResolveRunFace(FaceNameTable& table, int own, int style, int merge, int slot, WCHAR character,
                    const CQelStringW& language, const CQelStringW& altLanguage, const FaceTableKey& key,
                    CQelStringW& out)
{
    const FaceSet* ownSet = table.FindEntry(own, key);
    const FaceSet* mergeSet = table.FindEntry(merge, key);
    if (!ownSet || !mergeSet) return false;
    const FaceSet* styleSet = table.FindEntry(style, key);
    CQelStringW name;
    bool found = false;
    auto it = ownSet->faces.find(slot);
    if (it != ownSet->faces.end()) {
        name = it->second;
        found = true;
    } else if (styleSet) {
        auto s = styleSet->faces.find(slot);
        if (s == styleSet->faces.end() && slot == FontSlotLatin) s = styleSet->faces.find(FontSlotEastAsian);
        if (s != styleSet->faces.end()) {
            name = s->second;
            found = true;
        }
    }
    // The run's faces over the style's, made again only when they changed
    // (the same run asks for every character it lays out or draws).
    if (!HoldsMerge(mergeSet->mergedFaces, ownSet->faces, styleSet ? &styleSet->faces : nullptr)) {
        FaceMap merged = ownSet->faces;
        if (styleSet) merged.insert(styleSet->faces.begin(), styleSet->faces.end());
        mergeSet->mergedFaces = std::move(merged);
    }
    if (!found) return false;
    ResolveThemeFontRefInPlace(altLanguage, name, table, language, character, key);
    out = name;
    return true;
}

int CoveringFaceIndex(int slot, WCHAR character, const CQelStringW& name)
{
    auto covering = [&](const CQelStringW& candidate) {
        const int index = RegisteredIndex(candidate);
        return index >= 0 && FaceCoversChar(index, character) ? index : -1;
    };
    CQelStringW candidate;
    int position = 0, state = -1;
    while (NextClassFontName(slot, name, candidate, position, state))
        if (const int index = covering(candidate); index >= 0) return index;
    WCHAR buffer[QEL_DR_FACE_BUFFER];
    if (QelDRGetUnicodeFontNameSimple(buffer, character))
        if (const int index = covering(CQelStringW(buffer)); index >= 0) return index;
    if (FaceFallbackName(slot, name, candidate))
        if (const int index = covering(candidate); index >= 0) return index;
    return 0;
}

int LastResortFaceIndex(int slot, int index, WCHAR character)
{
    CZorTextFontManager& manager = *TextFontManagerObject();
    if (index < 0 || index >= manager.GetFaceCount()) return index;
    CQelStringW fallback;
    if (FaceFallbackName(slot, RegistryName(index), fallback)) {
        const int candidate = FaceIndexOf(fallback, slot);
        if (FaceCoversChar(candidate, character)) return candidate;
    }
    const int second = FaceIndexOf(TextEngineString(IDS_TEXT_FACE_LAST_RESORT), 0);
    if (FaceCoversChar(second, character)) return second;
    return FaceIndexOf(CQelStringW(u"GulimChe"), 0);
}

int FontIndexForChar(FaceNameTable& table, int own, int style, int merge, WCHAR character,
                     const CQelStringW& language, const CQelStringW& altLanguage, const FaceTableKey& key)
{
    const int slot = SlotOf(character);
    CQelStringW name;
    if (ResolveRunFace(table, own, style, merge, slot, character, language, altLanguage, key, name)) {
        const int index = FaceIndexOf(name, slot);
        if (FaceCoversChar(index, character)) return index;
        const int covering = CoveringFaceIndex(slot, character, name);
        if (FaceCoversChar(covering, character)) return covering;
        return LastResortFaceIndex(slot, index, character);
    }
    LONG wingdings = kUnknown, symbol = kUnknown, fallback = kUnknown;
    const int index = DefaultFaceIndex(slot, character, wingdings, symbol, fallback, false);
    return FaceCoversChar(index, character) ? index : LastResortFaceIndex(slot, index, character);
}

bool RunNeedsFallback(FaceNameTable& table, int own, int style, int merge, WCHAR character,
                      const CQelStringW& language, const CQelStringW& altLanguage, const FaceTableKey& key,
                      CQelStringW& out)
{
    static LONG wingdings = kUnknown, symbol = kUnknown, fallback = kUnknown;
    const int slot = SlotOf(character);
    CQelStringW name;
    int index;
    if (ResolveRunFace(table, own, style, merge, slot, character, language, altLanguage, key, name))
        index = FaceIndexOf(name, slot);
    else
        index = DefaultFaceIndex(slot, character, wingdings, symbol, fallback, true);
    if (!FaceCoversChar(index, character)) return true;
    out = name;
    return false;
}

namespace {

// A run that names no face set has none (-1): the first set of the key's
// list belongs to whatever text was interned first under the key (under the
// key of texts without a master, to any earlier document's text), so the run
// would otherwise take that text's faces. It is drawn in the default face.
// (The effective font of a run without faces carries its level's set.)
void RunIndexes(const CZorTextFont& font, int& own, int& style, int& merge)
{
    own = font.Has(ZorFontKey::FaceIndex) ? font.GetFaceIndex() : -1;
    style = font.Has(ZorFontKey::StyleFaceIndex) ? font.GetStyleFaceIndex() : own;
    merge = font.Has(ZorFontKey::OwnFaceIndex) ? font.GetOwnFaceIndex() : own;
}

uint64_t NextRunSerial()
{
    static std::atomic<uint64_t> serial{0};
    return ++serial;
}

struct FaceChoiceRunHash
{
    size_t operator()(const FaceChoiceRun& run) const { return run.hash; }
};

// The answers face choice gave a character of a run, by what decides them:
// the table, the key, the run's face sets and languages. Every text object
// asks again for each of its characters (each draws with a painter of its
// own, and a page of a hundred shapes asks for the same few characters a
// hundred times), while the answers change only with the table, the font
// set or the user's language, so they are kept until one of those changes.
struct RunChoice
{
    bool hasIndex = false;
    int index = 0;
    bool hasName = false;
    bool named = false;
    CQelStringW name; // the registry's name of index
    bool hasFallback = false;
    bool fallback = true;
    CQelStringW drawn;
    bool hasOwnFace = false;
    bool ownFaceFound = false;
    CQelStringW ownFace; // the face the run's sets name for the character
};

class RunChoices
{
public:
    using Chars = std::unordered_map<WCHAR, RunChoice>;

    // The kept answers for the run's character (null when nothing is kept).
    // A painter asks for a character's name, fallback and bold stand-in one
    // after another: the characters of the run asked for last are found
    // without looking the run up again.
    const RunChoice* Find(const FaceChoiceRun& run, const FaceNameTable& table, WCHAR character)
    {
        const FaceChoiceStamp now = FaceChoiceStamp::Of(&table);
        if (!(now == m_stamp)) {
            Clear();
            m_stamp = now;
            return nullptr;
        }
        Chars* chars = nullptr;
        if (run.serial != 0 && run.serial == m_lastSerial) {
            chars = m_lastChars;
        } else {
            const auto it = m_runs.find(run);
            if (it == m_runs.end()) return nullptr;
            chars = &it->second;
            m_lastSerial = run.serial;
            m_lastChars = chars;
        }
        const auto it = chars->find(character);
        return it != chars->end() ? &it->second : nullptr;
    }
    // Keeps what was added to the answers, unless the table, the font set or
    // the language changed while they were worked out.
    void Keep(const FaceNameTable& table, const FaceChoiceRun& run, WCHAR character,
              void (*add)(RunChoice&, const RunChoice&), const RunChoice& found)
    {
        if (!(FaceChoiceStamp::Of(&table) == m_stamp)) return;
        if (m_count >= kMostChoices) Clear();
        Chars& chars = m_runs[run];
        const auto [it, added] = chars.try_emplace(character);
        if (added) ++m_count;
        add(it->second, found);
    }

private:
    void Clear()
    {
        m_runs.clear();
        m_count = 0;
        m_lastSerial = 0;
        m_lastChars = nullptr;
    }

    static constexpr size_t kMostChoices = 8192;
    FaceChoiceStamp m_stamp;
    std::unordered_map<FaceChoiceRun, Chars, FaceChoiceRunHash> m_runs;
    size_t m_count = 0;
    uint64_t m_lastSerial = 0;
    Chars* m_lastChars = nullptr;
};

RunChoices& KeptRunChoices()
{
    thread_local RunChoices choices;
    return choices;
}

} // namespace

FaceChoiceRun::FaceChoiceRun(const CZorTextFont& font, const FaceTableKey& tableKey)
    : key(tableKey), language(font.GetLanguage()), altLanguage(font.GetAltLanguage()), serial(NextRunSerial())
{
    RunIndexes(font, own, style, merge);
    const auto text = [](const CQelStringW& s) {
        return std::hash<std::u16string_view>()(
            std::u16string_view(s.GetString(), static_cast<size_t>(s.GetLength())));
    };
    size_t h = 0;
    for (const DWORD v : key.values)
        h = h * 1000003u ^ v;
    h = h * 1000003u ^ size_t(uint32_t(own));
    h = h * 1000003u ^ size_t(uint32_t(style));
    h = h * 1000003u ^ size_t(uint32_t(merge));
    hash = h ^ (text(language) * 31u) ^ text(altLanguage);
}

void RunFaceNameForChar(CQelStringW& out, const FaceChoiceRun& run, FaceNameTable& table, WCHAR character)
{
    if (const RunChoice* kept = KeptRunChoices().Find(run, table, character); kept && kept->hasName) {
        if (kept->named) out = kept->name;
        return;
    }
    const int index = RunFaceIndexForChar(run, table, character);
    RunChoice found;
    found.named = TextFontManagerObject()->GetFaceName(index, found.name) != 0;
    if (found.named) out = found.name;
    KeptRunChoices().Keep(
        table, run, character,
        [](RunChoice& to, const RunChoice& from) {
            to.hasName = true;
            to.named = from.named;
            to.name = from.name;
        },
        found);
}

int RunFaceIndexForChar(const FaceChoiceRun& run, FaceNameTable& table, WCHAR character)
{
    if (const RunChoice* kept = KeptRunChoices().Find(run, table, character); kept && kept->hasIndex)
        return kept->index;
    RunChoice found;
    found.index = FontIndexForChar(table, run.own, run.style, run.merge, character, run.language,
                                   run.altLanguage, run.key);
    KeptRunChoices().Keep(
        table, run, character,
        [](RunChoice& to, const RunChoice& from) {
            to.hasIndex = true;
            to.index = from.index;
        },
        found);
    return found.index;
}

bool RunNeedsFallback(const FaceChoiceRun& run, FaceNameTable& table, WCHAR character, CQelStringW& out)
{
    if (const RunChoice* kept = KeptRunChoices().Find(run, table, character); kept && kept->hasFallback) {
        if (!kept->fallback) out = kept->drawn;
        return kept->fallback;
    }
    RunChoice found;
    found.fallback = RunNeedsFallback(table, run.own, run.style, run.merge, character, run.language,
                                      run.altLanguage, run.key, found.drawn);
    if (!found.fallback) out = found.drawn;
    KeptRunChoices().Keep(
        table, run, character,
        [](RunChoice& to, const RunChoice& from) {
            to.hasFallback = true;
            to.fallback = from.fallback;
            to.drawn = from.drawn;
        },
        found);
    return found.fallback;
}

bool RunFaceWantsBoldStandIn(const FaceChoiceRun& run, FaceNameTable& table, WCHAR character,
                             const CQelStringW& drawn)
{
    RunChoice found;
    if (const RunChoice* kept = KeptRunChoices().Find(run, table, character); kept && kept->hasOwnFace) {
        found.ownFaceFound = kept->ownFaceFound;
        found.ownFace = kept->ownFace;
    } else {
        found.ownFaceFound = ResolveRunFace(table, run.own, run.style, run.merge, SlotOf(character),
                                            character, run.language, run.altLanguage, run.key, found.ownFace);
        KeptRunChoices().Keep(
            table, run, character,
            [](RunChoice& to, const RunChoice& from) {
                to.hasOwnFace = true;
                to.ownFaceFound = from.ownFaceFound;
                to.ownFace = from.ownFace;
            },
            found);
    }
    const CQelStringW& named = found.ownFace;
    if (!found.ownFaceFound || named.IsEmpty() || named.IsEqual(drawn.GetString())) return false;
    return QelDRGetNamedWeightSimple(named.GetString()) >= 600 &&
           QelDRGetNamedWeightSimple(drawn.GetString()) < 600; // semibold
}

void RunFaceNameForChar(CQelStringW& out, const CZorTextFont& font, FaceNameTable& table, WCHAR character,
                        const FaceTableKey& key)
{
    RunFaceNameForChar(out, FaceChoiceRun(font, key), table, character);
}

int RunFaceIndexForChar(const CZorTextFont& font, FaceNameTable& table, WCHAR character,
                        const FaceTableKey& key)
{
    return RunFaceIndexForChar(FaceChoiceRun(font, key), table, character);
}

bool RunNeedsFallback(const CZorTextFont& font, FaceNameTable& table, WCHAR character,
                      const FaceTableKey& key, CQelStringW& out)
{
    return RunNeedsFallback(FaceChoiceRun(font, key), table, character, out);
}

bool RunFaceWantsBoldStandIn(const CZorTextFont& font, FaceNameTable& table, WCHAR character,
                             const FaceTableKey& key, const CQelStringW& drawn)
{
    return RunFaceWantsBoldStandIn(FaceChoiceRun(font, key), table, character, drawn);
}

bool ReplaceFaceForChar(WCHAR character, CQelStringW& name)
{
    const int slot = SlotOf(character);
    const int index = FaceIndexOf(name, slot);
    if (FaceCoversChar(index, character)) return true;
    int choice = CoveringFaceIndex(slot, character, name);
    if (!FaceCoversChar(choice, character)) choice = LastResortFaceIndex(slot, index, character);
    CQelStringW replacement;
    if (TextFontManagerObject()->GetFaceName(choice, replacement)) name = replacement;
    return true;
}

LONG MulPercent(LONG value, LONG percent)
{
    const double product = double(value) * double(percent) / 100.0;
    return LONG(value > 0 ? product + 0.5 : product - 0.5);
}

void ScalePointPercent(WORD percent, POINT& point)
{
    point.x = MulPercent(point.x, percent);
    point.y = MulPercent(point.y, percent);
}

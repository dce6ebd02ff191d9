#include "platform/gdiplus/fontinfo.h"

#include "platform/base/convert.h"
#include "platform/base/langtable.h"
#include "platform/base/locale.h"
#include "platform/base/nodestructor.h"
#include "platform/gdiplus/fontcache.h"
#include "platform/gdiplus/fontface.h"
#include "platform/gdiplus/fontsetup.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Qel::Gdiplus::Detail::FamilyListed;
using Qel::Gdiplus::Detail::InitFontSystem;

std::mutex g_lock;

// Answers kept: class lists by slot and face (dropped by
// QelDRDestroyFontInformationSimple too), substitutes by slot and face, the
// face for a character by character and language.
constexpr size_t kClassLists = 256;
constexpr size_t kFaceAnswers = 4096;

using ClassListPtr = std::shared_ptr<const std::vector<std::string>>;

Qel::Gdiplus::Detail::FontAnswerCache<ClassListPtr>& ClassLists()
{
    static QelNoDestructor<Qel::Gdiplus::Detail::FontAnswerCache<ClassListPtr>> cache(kClassLists);
    return *cache;
}

Qel::Gdiplus::Detail::FontAnswerCache<std::string>& SubstituteAnswers()
{
    static QelNoDestructor<Qel::Gdiplus::Detail::FontAnswerCache<std::string>> cache(kFaceAnswers);
    return *cache;
}

Qel::Gdiplus::Detail::FontAnswerCache<std::string>& CharacterAnswers()
{
    static QelNoDestructor<Qel::Gdiplus::Detail::FontAnswerCache<std::string>> cache(kFaceAnswers);
    return *cache;
}

// A name no font carries: its substitution gives the generic fallbacks only.
constexpr const char* kProbeFamily = "qel-no-such-face-0b6e";

bool WriteName(WCHAR* buffer, const std::string& utf8)
{
    if (!buffer) return false;
    const std::u16string name = QelUtf8ToUtf16(utf8);
    const size_t n = std::min(name.size(), size_t(QEL_DR_FACE_BUFFER - 1));
    name.copy(buffer, n);
    buffer[n] = 0;
    return n > 0;
}

std::string Utf8(const WCHAR* face)
{
    return face ? QelUtf16ToUtf8(face) : std::string();
}

// The language part of the user's locale ("ko" of "ko-KR"), for fontconfig.
std::string UserLanguage()
{
    const QelLanguageRow* row = QelFindLanguageById(LANGID(QelGetUserLCID() & 0xFFFF));
    const std::string tag = row ? QelUtf16ToUtf8(row->tag) : std::string("en");
    return tag.substr(0, tag.find('-'));
}

// The family list fontconfig makes of a family name: the name, the aliases
// the rules add, then the generic fallbacks. With strong, whether each was
// bound strongly (the name itself and the faces the program's rules give it,
// which bind "same"; the desktop's lists of related faces bind weakly).
std::vector<std::string> SubstitutedFamilies(const std::string& family, std::vector<bool>* strong = nullptr)
{
    std::vector<std::string> out;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return out;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    Qel::Gdiplus::Detail::SubstitutePattern(pattern);
    FcPatternIter iter;
    if (FcPatternFindIter(pattern, &iter, FC_FAMILY)) {
        const int count = FcPatternIterValueCount(pattern, &iter);
        for (int i = 0; i < count; ++i) {
            FcValue value;
            FcValueBinding binding = FcValueBindingWeak;
            if (FcPatternIterGetValue(pattern, &iter, i, &value, &binding) != FcResultMatch ||
                value.type != FcTypeString || !value.u.s)
                continue;
            out.emplace_back(reinterpret_cast<const char*>(value.u.s));
            if (strong) strong->push_back(binding != FcValueBindingWeak);
        }
    }
    FcPatternDestroy(pattern);
    return out;
}

bool HasCjkGlyphs(FcPattern* font)
{
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch || !charset) return false;
    return FcCharSetHasChar(charset, 0x4E00) || FcCharSetHasChar(charset, 0xAC00) ||
           FcCharSetHasChar(charset, 0x3042);
}

bool FamilyHasCjkGlyphs(const std::string& family)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, nullptr);
    FcFontSet* set = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    bool found = false;
    for (int i = 0; set && i < set->nfont && !found; ++i)
        found = HasCjkGlyphs(set->fonts[i]);
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

std::string FirstFamily(FcPattern* font)
{
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch || !family) return std::string();
    return reinterpret_cast<const char*>(family);
}

// Installed families sorted by closeness to the face, without the face itself.
std::vector<std::string> ClassList(int slot, const std::string& face)
{
    std::vector<std::string> out;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return out;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    Qel::Gdiplus::Detail::SubstitutePattern(pattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    if (sorted) {
        for (int i = 0; i < sorted->nfont; ++i) {
            FcPattern* font = sorted->fonts[i];
            if (slot == QEL_DR_EAST_ASIAN && !HasCjkGlyphs(font)) continue;
            const std::string family = FirstFamily(font);
            if (family.empty() || FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family.c_str()),
                                                     reinterpret_cast<const FcChar8*>(face.c_str())) == 0)
                continue;
            bool seen = false;
            for (const std::string& known : out)
                seen = seen || known == family;
            if (!seen) out.push_back(family);
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    return out;
}

} // namespace

BOOL QelDRInitFontInformationSimple()
{
    std::lock_guard<std::mutex> g(g_lock);
    return InitFontSystem() ? TRUE : FALSE;
}

void QelDRDestroyFontInformationSimple()
{
    ClassLists().Clear();
}

BOOL QelDRFontExistSimple(int, const WCHAR* face)
{
    const std::string name = Utf8(face);
    if (name.empty()) return FALSE;
    std::lock_guard<std::mutex> g(g_lock);
    if (!InitFontSystem()) return FALSE;
    return FamilyListed(reinterpret_cast<const FcChar8*>(name.c_str())) ? TRUE : FALSE;
}

namespace {

// The first installed family the rules put in place of the name (one with
// CJK glyphs for the East Asian slot); empty when there is none.
std::string SubstituteFamily(int slot, const std::string& name)
{
    std::lock_guard<std::mutex> g(g_lock);
    if (!InitFontSystem()) return std::string();
    // The families the rules and aliases give the name stand before the
    // generic fallbacks, which every name gets in the same order (those of a
    // name no font carries).
    const std::vector<std::string> generic = SubstitutedFamilies(kProbeFamily);
    std::vector<bool> strong;
    const std::vector<std::string> families = SubstitutedFamilies(name, &strong);
    size_t end = families.size();
    constexpr size_t kRun = 3;
    if (generic.size() > kRun) {
        for (size_t i = 0; i + kRun <= families.size(); ++i) {
            if (std::equal(generic.begin() + 1, generic.begin() + 1 + kRun, families.begin() + long(i))) {
                end = i;
                break;
            }
        }
    }
    for (size_t i = 0; i < end; ++i) {
        const auto* f = reinterpret_cast<const FcChar8*>(families[i].c_str());
        if (FcStrCmpIgnoreCase(f, reinterpret_cast<const FcChar8*>(name.c_str())) == 0) continue;
        if (!FamilyListed(f)) continue;
        if (slot == QEL_DR_EAST_ASIAN && !FamilyHasCjkGlyphs(families[i])) continue;
        // Outside the East Asian slot a face made for CJK text stands in
        // only where the rules give it to the name itself (a CJK face the
        // document names for its Latin text): the desktop's weaker lists of
        // related faces reach CJK faces for Latin ones (its UI faces), and a
        // Latin face gets a Latin stand-in.
        if (slot != QEL_DR_EAST_ASIAN && !strong[i] && FamilyHasCjkGlyphs(families[i])) continue;
        return families[i];
    }
    return std::string();
}

// fontconfig's best match for a Latin family; empty when it is the family
// itself or has CJK glyphs.
std::string MatchFamily(const std::string& name)
{
    std::lock_guard<std::mutex> g(g_lock);
    if (!InitFontSystem()) return std::string();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::string();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("en"));
    Qel::Gdiplus::Detail::SubstitutePattern(pattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* font = FcFontMatch(nullptr, pattern, &result);
    std::string found = font ? FirstFamily(font) : std::string();
    if (font && HasCjkGlyphs(font)) found.clear();
    if (!found.empty() && FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(found.c_str()),
                                             reinterpret_cast<const FcChar8*>(name.c_str())) == 0)
        found.clear();
    if (font) FcPatternDestroy(font);
    FcPatternDestroy(pattern);
    return found;
}

// The first family of the system's choice for the character that has it.
std::string CharacterFamily(WCHAR character, const std::string& language)
{
    std::lock_guard<std::mutex> g(g_lock);
    if (!InitFontSystem()) return std::string();
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* charset = FcCharSetCreate();
    if (!pattern || !charset) {
        if (pattern) FcPatternDestroy(pattern);
        if (charset) FcCharSetDestroy(charset);
        return std::string();
    }
    FcCharSetAddChar(charset, character);
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
    Qel::Gdiplus::Detail::SubstitutePattern(pattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    std::string found;
    for (int i = 0; sorted && i < sorted->nfont && found.empty(); ++i) {
        FcCharSet* has = nullptr;
        if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch && has &&
            FcCharSetHasChar(has, character))
            found = FirstFamily(sorted->fonts[i]);
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcCharSetDestroy(charset);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace

BOOL QelDRGetFontNameSimple(int slot, const WCHAR* face, WCHAR* buffer)
{
    if (buffer) buffer[0] = 0;
    const std::string name = Utf8(face);
    if (name.empty() || !buffer) return FALSE;
    const int kind = slot == QEL_DR_EAST_ASIAN ? QEL_DR_EAST_ASIAN : QEL_DR_ANY_SLOT;
    const std::string found =
        Qel::Gdiplus::Detail::CachedFontAnswer(SubstituteAnswers(), std::to_string(kind) + '\n' + name,
                                               [&] { return SubstituteFamily(kind, name); });
    return !found.empty() && WriteName(buffer, found) ? TRUE : FALSE;
}

BOOL QelDRGetMatchFontNameSimple(const WCHAR* face, WCHAR* buffer)
{
    if (buffer) buffer[0] = 0;
    const std::string name = Utf8(face);
    if (name.empty() || !buffer) return FALSE;
    const std::string found = Qel::Gdiplus::Detail::CachedFontAnswer(SubstituteAnswers(), "match\n" + name,
                                                                     [&] { return MatchFamily(name); });
    return !found.empty() && WriteName(buffer, found) ? TRUE : FALSE;
}

BOOL QelDRGetClassFontNameSimple(int slot, const WCHAR* face, WCHAR* buffer, int* position, int* state)
{
    if (buffer) buffer[0] = 0;
    const std::string name = Utf8(face);
    if (!buffer || !position || *position < 0) return FALSE;
    const int kind = slot == QEL_DR_EAST_ASIAN ? QEL_DR_EAST_ASIAN : QEL_DR_ANY_SLOT;
    const ClassListPtr found =
        Qel::Gdiplus::Detail::CachedFontAnswer(ClassLists(), std::to_string(kind) + '\n' + name, [&] {
            std::lock_guard<std::mutex> g(g_lock);
            return std::make_shared<const std::vector<std::string>>(
                InitFontSystem() ? ClassList(kind, name) : std::vector<std::string>());
        });
    const std::vector<std::string>& list = *found;
    if (state) *state = int(list.size());
    if (size_t(*position) >= list.size()) return FALSE;
    const std::string& family = list[size_t(*position)];
    ++*position;
    return WriteName(buffer, family) ? TRUE : FALSE;
}

BOOL QelDRGetUnicodeFontNameSimple(WCHAR* buffer, WCHAR character)
{
    if (buffer) buffer[0] = 0;
    if (!buffer) return FALSE;
    const std::string language = UserLanguage();
    const std::string found = Qel::Gdiplus::Detail::CachedFontAnswer(
        CharacterAnswers(), std::to_string(unsigned(character)) + '\n' + language,
        [&] { return CharacterFamily(character, language); });
    return WriteName(buffer, found) ? TRUE : FALSE;
}

int QelDRGetRasterSizesSimple(const WCHAR* face, WORD* sizes, int max)
{
    const std::string name = Utf8(face);
    if (name.empty()) return 0;
    std::lock_guard<std::mutex> g(g_lock);
    if (!InitFontSystem()) return 0;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return 0;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_SCALABLE, FC_PIXEL_SIZE, nullptr);
    FcFontSet* set = objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    int count = 0;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcBool scalable = FcFalse;
        if (FcPatternGetBool(set->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
            count = 0; // a scalable face has no raster sizes
            break;
        }
        double pixels = 0;
        if (FcPatternGetDouble(set->fonts[i], FC_PIXEL_SIZE, 0, &pixels) == FcResultMatch && count < max &&
            sizes)
            sizes[count++] = WORD(pixels * 72.0 / 96.0);
    }
    if (set) FcFontSetDestroy(set);
    if (objects) FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return count;
}

int QelDRGetNamedWeightSimple(const WCHAR* face)
{
    const std::string name = face ? QelUtf16ToUtf8(face) : std::string();
    const int weight = Qel::Gdiplus::Detail::FaceStyleNames::StyleOfFamily(name).weight;
    return weight < 0 ? 0 : FcWeightToOpenType(weight);
}

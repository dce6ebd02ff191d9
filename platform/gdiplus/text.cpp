/*
 * Looks up font families by name through fontconfig and holds the font, string format and private
 * font objects that the drawing code reads. A family name is checked once against the installed
 * fonts and substitution rules, and the answer goes through a cache keyed by name. Font then
 * copies that name with a size, style and unit, and faces are matched from the name again when
 * metrics are asked for. The fontconfig calls made here run under one shared mutex. Families,
 * fonts and formats keep a last status that reading resets to Ok, while PrivateFontCollection only
 * returns its results.
 */
#include "platform/gdiplus/text.h"

#include "platform/base/convert.h"
#include "platform/base/langtable.h"
#include "platform/base/nodestructor.h"
#include "platform/gdiplus/fontcache.h"
#include "platform/gdiplus/fontface.h"
#include "platform/gdiplus/fontsetup.h"
#include "platform/gdiplus/graphics.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unistd.h>

namespace Qel::Gdiplus {

namespace {

// Not recursive: the functions that take it must not call one another while holding it.
std::mutex g_fontLock;

// Answers kept per family name (and language): the text engine makes a
// family for every character it measures or draws.
constexpr size_t kFamilyAnswers = 4096;

Detail::FontAnswerCache<bool>& InstalledAnswers()
{
    static QelNoDestructor<Detail::FontAnswerCache<bool>> cache(kFamilyAnswers);
    return *cache;
}

// Keys are the primary language, a line feed and the UTF-8 family name, so one family has a
// separate answer for each language.
Detail::FontAnswerCache<std::u16string>& LocalizedAnswers()
{
    static QelNoDestructor<Detail::FontAnswerCache<std::u16string>> cache(kFamilyAnswers);
    return *cache;
}

// True when the family is installed, or when the font rules put an installed
// family in its place (an alias such as a metric-compatible substitute).
bool familyInstalledUncached(const std::string& name)
{
    std::lock_guard<std::mutex> g(g_fontLock);
    if (!Detail::InitFontSystem()) return false;
    const auto* asked = reinterpret_cast<const FcChar8*>(name.c_str());
    // An installed name is accepted at once; the substitution rules are only tried for names that
    // are not listed.
    if (Detail::FamilyListed(asked)) return true;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, asked);
    Detail::SubstitutePattern(pattern);
    FcChar8* first = nullptr;
    // After substitution the first family is the one the rules prefer. If it is still the asked
    // name, no rule replaced it and the family counts as missing; a different name must itself be
    // listed. The string belongs to the pattern, so the test is finished before the pattern is
    // destroyed.
    const bool found = FcPatternGetString(pattern, FC_FAMILY, 0, &first) == FcResultMatch && first &&
                       FcStrCmpIgnoreCase(first, asked) != 0 && Detail::FamilyListed(first);
    FcPatternDestroy(pattern);
    return found;
}

bool familyInstalled(const std::string& name)
{
    // The lock is taken inside the uncached lookup, not here.
    return Detail::CachedFontAnswer(InstalledAnswers(), name, [&] { return familyInstalledUncached(name); });
}

// The family the font system picks for a generic name such as "sans-serif".
std::string matchFamily(const char* generic)
{
    std::lock_guard<std::mutex> g(g_fontLock);
    if (!Detail::InitFontSystem()) return std::string();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(generic));
    std::string out;
    if (pattern) {
        // FcFontMatch expects both substitutions to have been applied to the pattern first, the
        // configured rules and then the defaults.
        Detail::SubstitutePattern(pattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* family = nullptr;
        if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            out = reinterpret_cast<const char*>(family);
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    // Empty when the font system does not start, the name does not parse or nothing matches;
    // GenericSansSerif turns that into FontFamilyNotFound.
    return out;
}

// The name an installed family gives itself in the language ("ko" of
// "ko-KR"), from the family names and their languages its fonts list; the
// name as given when no font lists it or none names it in that language.
std::u16string localizedFamilyUncached(const std::u16string& family, const std::string& asked,
                                       const std::string& wanted)
{
    std::lock_guard<std::mutex> g(g_fontLock);
    if (!Detail::InitFontSystem()) return family;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(asked.c_str()));
    // Only these two properties are needed. They are parallel lists: the language at index k
    // belongs to the family name at index k.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    std::u16string out = family;
    // The search ends with the first font that yields a name different from the one given.
    for (int i = 0; fonts && i < fonts->nfont && out == family; ++i) {
        FcChar8* name = nullptr;
        for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k) {
            FcChar8* lang = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILYLANG, k, &lang) != FcResultMatch || !lang)
                continue;
            std::string code(reinterpret_cast<const char*>(lang));
            // Reduces a tag to its primary part, as the caller did with wanted: "pt-br" becomes
            // "pt", and "ko" without a dash stays whole.
            code = code.substr(0, code.find('-'));
            if (code == wanted) {
                out = QelUtf8ToUtf16(reinterpret_cast<const char*>(name));
                break;
            }
        }
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return out;
}

std::u16string localizedFamily(const std::u16string& family, LANGID language)
{
    const QelLanguageRow* row = QelFindLanguageById(language);
    if (!row || !row->tag[0]) return family;
    std::string wanted = QelUtf16ToUtf8(row->tag);
    wanted = wanted.substr(0, wanted.find('-'));
    const std::string asked = QelUtf16ToUtf8(family);
    return Detail::CachedFontAnswer(LocalizedAnswers(), wanted + '\n' + asked,
                                    [&] { return localizedFamilyUncached(family, asked, wanted); });
}

} // namespace

FontFamily::FontFamily(const WCHAR* name)
{
    if (!name || !*name) {
        last_ = Status::InvalidArgument;
        return;
    }
    // The name is kept as asked, even when it is missing or an alias, so Name() does not reveal
    // which family the rules substituted.
    name_ = name;
    available_ = familyInstalled(QelUtf16ToUtf8(name_));
    if (!available_) last_ = Status::FontFamilyNotFound;
}

FontFamily FontFamily::GenericSansSerif()
{
    // Matched once per process, an empty result included; fonts added later do not change the
    // answer.
    static const std::u16string name = QelUtf8ToUtf16(matchFamily("sans-serif"));
    FontFamily f;
    f.name_ = name;
    f.available_ = !name.empty();
    if (!f.available_) f.last_ = Status::FontFamilyNotFound;
    return f;
}

Status FontFamily::GetFamilyName(WCHAR name[LF_FACESIZE], LANGID language) const
{
    if (!name) return last_ = Status::InvalidArgument;
    const std::u16string shown = language && available_ ? localizedFamily(name_, language) : name_;
    // Leaves room for the terminator; a longer name is cut and the call still returns Ok.
    const size_t n = std::min(shown.size(), size_t(LF_FACESIZE - 1));
    shown.copy(name, n);
    name[n] = 0;
    return Status::Ok;
}

namespace {

// Only the bold and italic bits choose a face; underline and strike-out are drawn separately as
// rectangles.
Detail::FacePtr FaceOf(const std::u16string& family, INT style)
{
    return Detail::MatchFace(family, (style & FontStyleBold) != 0, (style & FontStyleItalic) != 0);
}

WORD Clamp16(int v)
{
    return WORD(std::clamp(v, 0, 65535));
}

} // namespace

// Callers that scale by this must check for 0, which also comes back when no face matches the
// style.
WORD FontFamily::GetEmHeight(INT style) const
{
    const Detail::FacePtr face = available_ ? FaceOf(name_, style) : nullptr;
    return face ? Clamp16(face->metrics.unitsPerEm) : 0;
}

// To get pixels, multiply by the pixel size and divide by GetEmHeight: 1854 units of a 2048 unit
// em at 16 pixels are about 14.5.
WORD FontFamily::GetCellAscent(INT style) const
{
    const Detail::FacePtr face = available_ ? FaceOf(name_, style) : nullptr;
    return face ? Clamp16(face->metrics.cellAscent) : 0;
}

WORD FontFamily::GetCellDescent(INT style) const
{
    const Detail::FacePtr face = available_ ? FaceOf(name_, style) : nullptr;
    return face ? Clamp16(face->metrics.cellDescent) : 0;
}

WORD FontFamily::GetLineSpacing(INT style) const
{
    const Detail::FacePtr face = available_ ? FaceOf(name_, style) : nullptr;
    return face ? Clamp16(face->metrics.LineSpacing()) : 0;
}

// Reading clears the status, so a second call returns Ok; last_ is mutable to allow this on a
// const object.
Status FontFamily::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

Font::Font(const FontFamily* family, float emSize, INT style, Unit unit)
{
    if (!family || !family->IsAvailable()) {
        last_ = family ? Status::FontFamilyNotFound : Status::InvalidArgument;
        return;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
    // isfinite refuses infinity.
    if (!(emSize > 0) || !std::isfinite(emSize) ||
        (unit != Unit::Point && unit != Unit::Pixel && unit != Unit::World && unit != Unit::Inch &&
         unit != Unit::Millimeter && unit != Unit::Document)) {
        last_ = Status::InvalidArgument;
        return;
    }
    // The name is copied, so the FontFamily need not outlive the font. On the failing paths above,
    // the font stays unavailable with an empty family and size 0.
    family_ = family->Name();
    size_ = emSize;
    style_ = style;
    unit_ = unit;
    available_ = true;
}

std::unique_ptr<Font> Font::Clone() const
{
    return std::make_unique<Font>(*this);
}

Status Font::GetFamily(FontFamily* family) const
{
    if (!family) return last_ = Status::InvalidArgument;
    *family = FontFamily(family_.c_str());
    return Status::Ok;
}

// At 96 dpi, 12 points, 300 document units times 16/96 (50 units) and 16 pixels all give 16. World
// and Pixel sizes take the default branch and ignore dpi.
float Font::PixelSize(float dpi) const
{
    switch (unit_) {
    case Unit::Point:
        return size_ * dpi / 72.0f;
    case Unit::Inch:
        return size_ * dpi;
    case Unit::Millimeter:
        return size_ * dpi / 25.4f;
    case Unit::Document:
        return size_ * dpi / 300.0f;
    default:
        return size_;
    }
}

Status Font::GetLogFontW(const Graphics* graphics, LOGFONTW* logFont) const
{
    if (!graphics || !logFont) return last_ = Status::InvalidArgument;
    if (!available_) return last_ = Status::WrongState;
    *logFont = LOGFONTW{};
    const float dpi = graphics->GetDpiY() > 0 ? graphics->GetDpiY() : 96;
    const float em = unit_ == Unit::World || unit_ == Unit::Pixel ? size_ : PixelSize(dpi);
    // A negative height asks GDI for the em height rather than the cell height: 12 points at 96
    // dpi give -16. The cap keeps the rounded value within a LONG.
    logFont->lfHeight = -LONG(std::lround(std::min(em, 1e6f)));
    logFont->lfWeight = (style_ & FontStyleBold) ? 700 : 400;
    logFont->lfItalic = (style_ & FontStyleItalic) ? 1 : 0;
    logFont->lfUnderline = (style_ & FontStyleUnderline) ? 1 : 0;
    logFont->lfStrikeOut = (style_ & FontStyleStrikeout) ? 1 : 0;
    logFont->lfCharSet = 1; // DEFAULT_CHARSET
    const size_t n = std::min(family_.size(), size_t(LF_FACESIZE - 1));
    family_.copy(logFont->lfFaceName, n);
    logFont->lfFaceName[n] = 0;
    return Status::Ok;
}

Status Font::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

StringFormat StringFormat::GenericTypographic()
{
    // NoWrap is not among the flags, so DrawString still breaks lines at spaces within the layout
    // width.
    return StringFormat(StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit |
                        StringFormatFlagsNoClip);
}

// Replaces the whole set; to add one flag, combine it with GetFormatFlags first.
Status StringFormat::SetFormatFlags(INT flags)
{
    flags_ = flags;
    return Status::Ok;
}

Status StringFormat::SetAlignment(StringAlignment align)
{
    // Guards against integers cast to the enum; a refused value leaves the alignment as it was.
    if (int(align) < 0 || int(align) > 2) return last_ = Status::InvalidArgument;
    align_ = align;
    return Status::Ok;
}

// Places the block of lines across their direction: vertically for ordinary text, horizontally
// when the vertical flag is set.
Status StringFormat::SetLineAlignment(StringAlignment align)
{
    if (int(align) < 0 || int(align) > 2) return last_ = Status::InvalidArgument;
    lineAlign_ = align;
    return Status::Ok;
}

Status StringFormat::GetLastStatus() const
{
    const Status s = last_;
    last_ = Status::Ok;
    return s;
}

} // namespace Qel::Gdiplus

namespace Qel::Gdiplus {

// Works in three steps: read the faces, register the file, then record them. A failure in the
// first two leaves families_ and faces_ unchanged.
Status PrivateFontCollection::AddFontFile(const WCHAR* filename)
{
    if (!filename || !*filename) return Status::InvalidArgument;
    const std::string path = QelUtf16ToUtf8(filename);
    std::vector<Face> found;
    {
        std::lock_guard<std::mutex> g(g_fontLock);
        if (!Detail::InitFontSystem()) return Status::Failed;
        if (access(path.c_str(), R_OK) != 0) return Status::FileNotFound;
        // One is only a start to enter the loop; each query writes the file's real face count, so
        // a collection of three is read with ids 0, 1 and 2. At most 64 are read.
        int count = 1;
        for (int id = 0; id < count && id < 64; ++id) {
            FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), unsigned(id),
                                                 nullptr, &count);
            if (!pattern) break;
            FcChar8* family = nullptr;
            if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family) {
                Face face;
                face.family = QelUtf8ToUtf16(reinterpret_cast<const char*>(family));
                double weight = FC_WEIGHT_REGULAR;
                // fontconfig has its own weight scale, so the value is converted: its regular 80
                // becomes 400 and its bold 200 becomes 700.
                if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch)
                    face.weight = LONG(FcWeightToOpenTypeDouble(weight) + 0.5);
                int slant = FC_SLANT_ROMAN;
                // Oblique counts as italic too.
                if (FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch)
                    face.italic = slant != FC_SLANT_ROMAN;
                found.push_back(std::move(face));
            }
            FcPatternDestroy(pattern);
        }
    }
    if (found.empty()) return Status::NotTrueTypeFont;
    // The lock has been released by the end of the block above before this call.
    if (!Detail::AddApplicationFont(path)) return Status::Failed;
    for (Face& face : found) {
        // A file with regular and bold faces of one family adds one family but two faces. The name
        // is copied here before the face is moved from below.
        if (std::find(families_.begin(), families_.end(), face.family) == families_.end())
            families_.push_back(face.family);
        faces_.push_back(std::move(face));
    }
    return Status::Ok;
}

Status PrivateFontCollection::GetFamilies(INT wanted, FontFamily* families, INT* found) const
{
    if (!families || !found || wanted < 0) return Status::InvalidArgument;
    INT n = 0;
    // Each entry is looked up anew by name and carries its own status; found may be less than
    // wanted.
    for (; n < wanted && n < INT(families_.size()); ++n)
        families[n] = FontFamily(families_[size_t(n)].c_str());
    *found = n;
    return Status::Ok;
}

} // namespace Qel::Gdiplus

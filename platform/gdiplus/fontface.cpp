/*
 * Turns a family name and style into a shared, open font face, and reads glyph numbers, advances,
 * outlines and raw tables from it. MatchFace looks in the cache of answers first; on a miss it
 * takes g_faceLock, lets MatchLocked put the question to fontconfig and lets OpenFace find or open
 * the file. Different names can therefore end at one face. OpenFace sets up the FreeType, HarfBuzz
 * and cairo objects together, and the FontFace destructor lets go of them. Outline takes the same
 * lock, because loading a glyph changes the FreeType face.
 */
#include "platform/gdiplus/fontface.h"

#include "platform/base/convert.h"
#include "platform/base/nodestructor.h"
#include "platform/gdiplus/fontcache.h"
#include "platform/gdiplus/fontsetup.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace Qel::Gdiplus::Detail {

namespace {

// Guards the map of opened faces, the matching and the loading of outlines. It is not recursive:
// MatchLocked and OpenFace run with it held and must not call MatchFace, Outline or ReleaseFaces.
std::mutex g_faceLock;

// Initialised on first use. A failure is remembered as null and not tried again, and OpenFace then
// returns no face.
FT_Library Library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

// Faces by file, collection index and synthesised styles; each file is
// opened once.
using FaceKey = std::tuple<std::string, int, bool, bool>;
std::map<FaceKey, FacePtr>& FilesOpened()
{
    static QelNoDestructor<std::map<FaceKey, FacePtr>> m;
    return *m;
}

// Matches already made, by the asked family (as given), bold and italic.
constexpr size_t kMatchesKept = 1024;

FontAnswerCache<FacePtr>& Matches()
{
    static QelNoDestructor<FontAnswerCache<FacePtr>> cache(kMatchesKept);
    return *cache;
}

// Uses the raw UTF-16 bytes of the name followed by two style characters, so "Arial" in bold is 10
// bytes and then "b-". The fixed length of the ending keeps different questions apart. Case is
// kept, so "arial" is a separate entry.
std::string MatchKey(const std::u16string& family, bool bold, bool italic)
{
    std::string key(reinterpret_cast<const char*>(family.data()), family.size() * sizeof(char16_t));
    key += bold ? 'b' : '-';
    key += italic ? 'i' : '-';
    return key;
}

// Fills the metrics in layers, in font units: first FreeType's general values, then the hhea
// table, then OS/2, and last the fallbacks for what is still missing. Later layers overwrite
// earlier ones, so their order matters.
void ReadMetrics(FT_Face ft, FaceMetrics& m)
{
    m.unitsPerEm = ft->units_per_EM > 0 ? ft->units_per_EM : 2048;
    m.lineAscender = ft->ascender;
    m.lineDescender = ft->descender;
    // The height spans baseline to baseline. With an ascender of 1900, a descender of -500 and a
    // height of 2500, the gap is 100.
    m.lineGap = std::max(0, ft->height - (ft->ascender - ft->descender));
    m.maxAdvance = ft->max_advance_width;
    m.italic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    m.weight = (ft->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    m.fixedPitch = FT_IS_FIXED_WIDTH(ft);
    if (const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ft, FT_SFNT_HHEA))) {
        m.lineAscender = hhea->Ascender;
        m.lineDescender = hhea->Descender;
        m.lineGap = std::max<int>(0, hhea->Line_Gap);
        m.maxAdvance = hhea->advance_Width_Max;
    }
    m.cellAscent = std::max(0, m.lineAscender);
    // Descenders below the baseline are negative in the font, while the cell's descent is kept as
    // a positive distance.
    m.cellDescent = std::max(0, -m.lineDescender);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF.
    if (os2 && os2->version != 0xFFFF) {
        // When both Windows values are 0 the cell keeps the line metrics set above.
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            m.cellAscent = os2->usWinAscent;
            m.cellDescent = os2->usWinDescent;
        }
        m.averageWidth = os2->xAvgCharWidth;
        if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) m.weight = os2->usWeightClass;
    }
    if (m.averageWidth <= 0) m.averageWidth = m.unitsPerEm / 2;
    // Without usable heights the em is split four to one: 2048 units give 1638 above the baseline
    // and 409 below.
    if (m.cellAscent + m.cellDescent <= 0) {
        m.cellAscent = m.unitsPerEm * 4 / 5;
        m.cellDescent = m.unitsPerEm / 5;
    }
}

// The string belongs to the pattern, so it is converted to a copy before the caller destroys the
// match. An empty result makes OpenFace take the name stored in the font.
std::u16string FamilyOf(FcPattern* match)
{
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
        return QelUtf8ToUtf16(reinterpret_cast<const char*>(family));
    return std::u16string();
}

// TrueType outlines are read by FreeType from the file, a piece at a time
// into a buffer of its own: light hinting measures a few dozen reference
// glyphs spread over the whole glyph table, and through a mapping each of
// them would keep its neighbourhood of pages resident (over 2 MB for a
// Korean face). HarfBuzz keeps the mapping for the tables it shapes with.
// Each such face holds its file open, so their number is bounded; past the
// bound the faces read the mapping as the others do.
constexpr int kStreamFacesMax = 64;
std::atomic<int> g_streamFaces{0};

// Returns the number of bytes read; a number below count tells FreeType that the read failed. The
// loop is there because pread may deliver less than asked or be interrupted by a signal.
unsigned long ReadFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    // A count of 0 is a seek: 0 when the position lies inside the file.
    if (count == 0) return offset <= stream->size ? 0 : 1;
    const int fd = int(stream->descriptor.value);
    unsigned long done = 0;
    while (done < count) {
        const ssize_t n = pread(fd, buffer + done, count - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<unsigned long>(n);
    }
    return done;
}

// FreeType's last call on the stream: the stream made below is given back.
void CloseFontFile(FT_Stream stream)
{
    // Takes ownership first, so the record is freed on return, after its descriptor has been
    // closed.
    const std::unique_ptr<FT_StreamRec> owned(stream);
    close(int(owned->descriptor.value));
    g_streamFaces.fetch_sub(1, std::memory_order_relaxed);
}

FT_Face OpenStreamFace(FT_Library lib, const std::string& file, int index)
{
    // Check and increment are separate steps. The bound still holds because faces are opened under
    // g_faceLock. A null result here sends OpenFace on to the mapping.
    if (g_streamFaces.load(std::memory_order_relaxed) >= kStreamFacesMax) return nullptr;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    // The stream needs its length up front, so anything but a regular file with content is turned
    // down.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        close(fd);
        return nullptr;
    }
    auto stream = std::make_unique<FT_StreamRec>();
    stream->size = static_cast<unsigned long>(st.st_size);
    stream->descriptor.value = fd;
    stream->read = &ReadFontFile;
    stream->close = &CloseFontFile;
    // Counted before the open, because FreeType calls CloseFontFile after a failed open too, and
    // that call subtracts one.
    g_streamFaces.fetch_add(1, std::memory_order_relaxed);
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    // FreeType closes the stream (CloseFontFile) when the face goes, or at
    // once when the face cannot be opened.
    args.stream = stream.release();
    FT_Face ft = nullptr;
    if (FT_Open_Face(lib, &args, index, &ft) != 0 || !ft) return nullptr;
    return ft;
}

// FreeType and HarfBuzz read one mapping of the file: the face keeps the
// mapping until FreeType lets go of it.
FT_Face OpenMappedFace(FT_Library lib, hb_blob_t* blob, int index)
{
    unsigned length = 0;
    const char* data = blob ? hb_blob_get_data(blob, &length) : nullptr;
    FT_Face ft = nullptr;
    if (!data || length == 0 ||
        FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(data), FT_Long(length), index, &ft) != 0 ||
        !ft)
        return nullptr;
    // FreeType does not copy the memory it is given. This extra reference keeps the mapping alive
    // after OpenFace drops its own, until the finalizer runs with the face's end.
    ft->generic.data = hb_blob_reference(blob);
    ft->generic.finalizer = [](void* object) {
        hb_blob_destroy(static_cast<hb_blob_t*>(static_cast<FT_Face>(object)->generic.data));
    };
    return ft;
}

// HarfBuzz returns an empty blob for a table the font lacks, so the length decides. The reference
// is the caller's to release.
bool HasTable(hb_face_t* face, hb_tag_t tag)
{
    hb_blob_t* table = hb_face_reference_table(face, tag);
    const bool has = hb_blob_get_length(table) > 0;
    hb_blob_destroy(table);
    return has;
}

// Opens a file's face (once) with the synthesised styles.
FacePtr OpenFace(const std::string& file, int index, bool bold, bool italic, const std::u16string& family)
{
    // The synthesised styles are part of the key because they are set on the face's own cairo and
    // HarfBuzz objects. A file used both plain and with synthetic bold therefore has two entries.
    const FaceKey key{file, index, bold, italic};
    auto& files = FilesOpened();
    if (auto it = files.find(key); it != files.end()) return it->second;
    FT_Library lib = Library();
    if (!lib) return nullptr;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
    hb_face_t* hbFace = blob ? hb_face_create(blob, unsigned(index)) : nullptr;
    // Tries three ways in turn: a stream for faces with a glyf table, then the shared mapping,
    // then FreeType's own opening by path, which still works when HarfBuzz could not load the
    // file.
    FT_Face ft =
        hbFace && HasTable(hbFace, HB_TAG('g', 'l', 'y', 'f')) ? OpenStreamFace(lib, file, index) : nullptr;
    if (!ft) ft = OpenMappedFace(lib, blob, index);
    if (!ft && FT_New_Face(lib, file.c_str(), index, &ft) != 0) ft = nullptr;
    if (!ft) {
        if (hbFace) hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
        return nullptr;
    }
    auto face = std::make_shared<FontFace>();
    face->ft = ft;
    face->file = file;
    face->index = index;
    face->family = family.empty() && ft->family_name ? QelUtf8ToUtf16(ft->family_name) : family;
    ReadMetrics(ft, face->metrics);
    // FreeType selects a Unicode charmap by itself where there is one. Without it the symbol map
    // is chosen, and the flag tells Glyph to try both code ranges.
    if (!ft->charmap) {
        // Symbol-encoded fonts map their codes into U+F020-F0FF.
        if (FT_Select_Charmap(ft, FT_ENCODING_MS_SYMBOL) == 0) face->symbolCmap = true;
    } else if (ft->charmap->encoding == FT_ENCODING_MS_SYMBOL) {
        face->symbolCmap = true;
    }
    face->boldSynthetic = bold;
    face->italicSynthetic = italic;
    if (hbFace) {
        face->hb = hb_font_create(hbFace);
        // With the scale set to the em, HarfBuzz gives advances in font units, the same as the
        // metrics and the unscaled FreeType values.
        hb_font_set_scale(face->hb, face->metrics.unitsPerEm, face->metrics.unitsPerEm);
        if (italic) hb_font_set_synthetic_slant(face->hb, 0.2f);
        // The HarfBuzz font holds its own reference to the face, so the local one can go.
        hb_face_destroy(hbFace);
    }
    hb_blob_destroy(blob);
    // cairo closes the FreeType face once it lets go of its font face.
    static cairo_user_data_key_t closeKey;
    // cairo may use the FreeType face for longer than the FontFace lives, through fonts it still
    // holds. Closing is therefore tied to the end of cairo's object and not to the FontFace
    // destructor.
    face->cairo = cairo_ft_font_face_create_for_ft_face(ft, 0);
    if (cairo_font_face_set_user_data(face->cairo, &closeKey, ft, [](void* p) {
            FT_Done_Face(static_cast<FT_Face>(p));
        }) != CAIRO_STATUS_SUCCESS) {
        // The closing callback was not attached, so cairo's object is dropped and ownsFt makes the
        // FontFace destructor close the FreeType face.
        cairo_font_face_destroy(face->cairo);
        face->cairo = nullptr;
        face->ownsFt = true;
    }
    unsigned synth = 0;
    if (bold) synth |= CAIRO_FT_SYNTHESIZE_BOLD;
    if (italic) synth |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    if (synth && face->cairo) cairo_ft_font_face_set_synthesize(face->cairo, synth);
    files.emplace(key, face);
    return face;
}

} // namespace

namespace FaceStyleNames {

// A word of a family name that names a weight or a width (fontconfig values).
struct StyleWord
{
    const char* word;
    // In weight and width, -1 means that the word says nothing about it.
    int weight;
    int width;
};

constexpr StyleWord kStyleWords[] = {
    {"thin", FC_WEIGHT_THIN, -1},
    {"hairline", FC_WEIGHT_THIN, -1},
    {"extralight", FC_WEIGHT_EXTRALIGHT, -1},
    {"ultralight", FC_WEIGHT_EXTRALIGHT, -1},
    {"light", FC_WEIGHT_LIGHT, -1},
    {"semilight", FC_WEIGHT_DEMILIGHT, -1},
    {"demilight", FC_WEIGHT_DEMILIGHT, -1},
    {"medium", FC_WEIGHT_MEDIUM, -1},
    {"semibold", FC_WEIGHT_DEMIBOLD, -1},
    {"demibold", FC_WEIGHT_DEMIBOLD, -1},
    {"demi", FC_WEIGHT_DEMIBOLD, -1},
    {"bold", FC_WEIGHT_BOLD, -1},
    {"extrabold", FC_WEIGHT_EXTRABOLD, -1},
    {"ultrabold", FC_WEIGHT_EXTRABOLD, -1},
    {"black", FC_WEIGHT_BLACK, -1},
    {"heavy", FC_WEIGHT_BLACK, -1},
    {"extrablack", FC_WEIGHT_EXTRABLACK, -1},
    {"ultrablack", FC_WEIGHT_EXTRABLACK, -1},
    {"ultracondensed", -1, FC_WIDTH_ULTRACONDENSED},
    {"extracondensed", -1, FC_WIDTH_EXTRACONDENSED},
    {"compressed", -1, FC_WIDTH_EXTRACONDENSED},
    {"condensed", -1, FC_WIDTH_CONDENSED},
    {"cond", -1, FC_WIDTH_CONDENSED},
    {"narrow", -1, FC_WIDTH_CONDENSED},
    {"semicondensed", -1, FC_WIDTH_SEMICONDENSED},
    {"semiexpanded", -1, FC_WIDTH_SEMIEXPANDED},
    {"expanded", -1, FC_WIDTH_EXPANDED},
    {"extended", -1, FC_WIDTH_EXPANDED},
    {"wide", -1, FC_WIDTH_EXPANDED},
    {"extraexpanded", -1, FC_WIDTH_EXTRAEXPANDED},
};

// Reads weight and width from the name: "Arial Extra Bold Narrow" gives extra bold and condensed.
// The first word is passed over as the family itself, unknown words are ignored, and a later word
// replaces an earlier one of the same sort.
NamedStyle StyleOfFamily(const std::string& family)
{
    // The words after the first, lower case; "Extra", "Ultra", "Semi" and
    // "Demi" join the word after them.
    std::vector<std::string> words;
    std::string word;
    // Runs one step past the end with a space, so that the last word is stored as well.
    for (size_t i = 0; i <= family.size(); ++i) {
        const char c = i < family.size() ? family[i] : ' ';
        if (c == ' ' || c == '-' || c == '_') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        }
    }
    const auto find = [](const std::string& w) -> const StyleWord* {
        for (const StyleWord& s : kStyleWords)
            if (w == s.word) return &s;
        return nullptr;
    };
    NamedStyle style;
    for (size_t i = 1; i < words.size(); ++i) {
        const StyleWord* found = nullptr;
        // The joined form is tried first, so "semi bold" is looked up as "semibold" and uses up
        // both words. If the pair is unknown the word is looked up alone, as "demi" can be.
        if ((words[i] == "extra" || words[i] == "ultra" || words[i] == "semi" || words[i] == "demi") &&
            i + 1 < words.size() && (found = find(words[i] + words[i + 1])) != nullptr)
            ++i;
        else
            found = find(words[i]);
        if (!found) continue;
        if (found->weight >= 0) style.weight = found->weight;
        if (found->width >= 0) style.width = found->width;
    }
    return style;
}

} // namespace FaceStyleNames

namespace {

// Puts the question to fontconfig and opens the file it names. The caller holds g_faceLock.
// Returns null when the font system, the match or the opening fails.
FacePtr MatchLocked(const std::u16string& family, bool bold, bool italic)
{
    if (!InitFontSystem()) return nullptr;
    std::u16string asked = family;
    if (!asked.empty() && asked[0] == u'@') asked.erase(0, 1); // vertical face names
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    const std::string utf8 = QelUtf16ToUtf8(asked);
    if (!utf8.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    // Added after the asked family, so it ranks lower and gives fontconfig a general family to
    // fall back on, also when the name is empty.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // A face that is not installed keeps the weight and width its name gives
    // ("Arial Black", "Arial Narrow") in whatever face stands in for it.
    int wanted = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    const FaceStyleNames::NamedStyle named = FaceStyleNames::StyleOfFamily(utf8);
    // An installed family brings its own weight and width, so the words in its name count only
    // when it is not listed. Bold then raises a lighter weight to bold but leaves a heavier one: a
    // missing "Arial Black" stays black.
    if ((named.weight >= 0 || named.width >= 0) &&
        !FamilyListed(reinterpret_cast<const FcChar8*>(utf8.c_str()))) {
        if (named.weight >= 0) wanted = bold ? std::max(named.weight, int(FC_WEIGHT_BOLD)) : named.weight;
        if (named.width >= 0) FcPatternAddInteger(pattern, FC_WIDTH, named.width);
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, wanted);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    SubstitutePattern(pattern);
    // FcFontMatch expects both substitutions to be done beforehand, the configuration's rules
    // first and the defaults after them.
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FacePtr face;
    // The file name points into the match, which therefore has to live until OpenFace has
    // returned.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        // Bold (or a black weight beyond the heaviest face at hand) is drawn
        // heavier than the face.
        const bool synthBold = (wanted >= FC_WEIGHT_DEMIBOLD && weight < FC_WEIGHT_DEMIBOLD) ||
                               (wanted >= FC_WEIGHT_BLACK && weight < FC_WEIGHT_EXTRABOLD);
        // A face that is already oblique is not slanted again; only an upright one is sheared.
        const bool synthItalic = italic && slant == FC_SLANT_ROMAN;
        face = OpenFace(reinterpret_cast<const char*>(file), index, synthBold, synthItalic, FamilyOf(match));
    }
    FcPatternDestroy(match);
    if (!face) return nullptr;
    // A symbol face that is not installed is drawn by its substitute through
    // the table of the characters its codes stand for.
    if (const char32_t* map = SymbolFaceMap(asked)) {
        // When the asked symbol font itself was found, its own glyphs are right and no table is
        // needed. Case does not matter in the comparison.
        if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(QelUtf16ToUtf8(face->family).c_str()),
                               reinterpret_cast<const FcChar8*>(utf8.c_str())) != 0) {
            // The opened face is shared with callers that ask for the substitute by its own name,
            // so the table is set on a copy and not on that face.
            auto mapped = std::make_shared<FontFace>();
            // Shares the opened face; the copy owns nothing of its own.
            mapped->ft = face->ft;
            mapped->hb = face->hb ? hb_font_reference(face->hb) : nullptr;
            mapped->cairo = face->cairo ? cairo_font_face_reference(face->cairo) : nullptr;
            mapped->metrics = face->metrics;
            mapped->family = face->family;
            mapped->file = face->file;
            mapped->index = face->index;
            mapped->boldSynthetic = face->boldSynthetic;
            mapped->italicSynthetic = face->italicSynthetic;
            mapped->symbolCmap = face->symbolCmap;
            mapped->symbolMap = map;
            // Keeps the opened face alive for as long as the copy uses its FreeType face.
            mapped->owner = face;
            return mapped;
        }
    }
    return face;
}

} // namespace

int FaceMetrics::ExternalLeading() const
{
    // Takes from the line gap what the cell already adds over the line's height. With a gap of
    // 100, a cell of 1900 + 500 and a line of 1850 + 500, 50 remain and LineSpacing is 2450.
    return std::max(0, lineGap - ((cellAscent + cellDescent) - (lineAscender - lineDescender)));
}

int FaceMetrics::LineSpacing() const
{
    return cellAscent + cellDescent + ExternalLeading();
}

FontFace::~FontFace()
{
    if (hb) hb_font_destroy(hb);
    if (cairo) cairo_font_face_destroy(cairo);
    // Usually cairo's callback closes the FreeType face; ownsFt is set where that callback could
    // not be attached.
    if (ownsFt && ft) FT_Done_Face(ft);
}

// U+0041 and U+F041 both look up entry 0x41 of the table. A zero entry or a code outside the two
// ranges leaves the code as it is.
char32_t FontFace::MapCode(char32_t code) const
{
    if (!symbolMap) return code;
    if ((code >= 0x20 && code <= 0xFF) || (code >= 0xF020 && code <= 0xF0FF)) {
        const char32_t mapped = symbolMap[code & 0xFF];
        if (mapped) return mapped;
    }
    return code;
}

unsigned FontFace::Glyph(char32_t code) const
{
    if (!ft) return 0;
    const char32_t mapped = MapCode(code);
    unsigned g = FT_Get_Char_Index(ft, mapped);
    // Symbol fonts may hold their characters in either range, so a miss is tried in the other one:
    // 0x41 as 0xF041, and 0xF041 as 0x41. A result of 0 means there is no glyph.
    if (!g && symbolCmap) {
        if (mapped >= 0x20 && mapped <= 0xFF)
            g = FT_Get_Char_Index(ft, 0xF000 | mapped);
        else if (mapped >= 0xF020 && mapped <= 0xF0FF)
            g = FT_Get_Char_Index(ft, mapped & 0xFF);
    }
    return g;
}

double FontFace::Advance(unsigned glyph) const
{
    double a = 0;
    if (hb) {
        a = hb_font_get_glyph_h_advance(hb, glyph);
    } else if (ft && FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
        a = double(ft->glyph->advance.x);
    }
    // Synthetic bold widens the glyph by a 24th of the em, about 85 units of 2048, in step with
    // the emboldening in Outline.
    if (boldSynthetic) a += metrics.unitsPerEm / 24.0;
    return a;
}

namespace {

// Carries the result and the last point through FreeType's callbacks. ConicTo needs that point,
// since FreeType does not pass the start of a curve.
struct OutlineSink
{
    GlyphOutline* out;
    double lastX = 0, lastY = 0;
};

int MoveTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    s->out->contours.emplace_back();
    s->out->contours.back().push_back({double(to->x), double(to->y), true});
    s->lastX = double(to->x);
    s->lastY = double(to->y);
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    // A nonzero return stops the decomposition, and Outline then reports failure.
    if (s->out->contours.empty()) return 1;
    s->out->contours.back().push_back({double(to->x), double(to->y), true});
    s->lastX = double(to->x);
    s->lastY = double(to->y);
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    if (s->out->contours.empty()) return 1;
    auto& c = s->out->contours.back();
    // The flag tells control points (false) from points on the curve (true).
    c.push_back({double(c1->x), double(c1->y), false});
    c.push_back({double(c2->x), double(c2->y), false});
    c.push_back({double(to->x), double(to->y), true});
    s->lastX = double(to->x);
    s->lastY = double(to->y);
    return 0;
}

// The cubic's control points lie two thirds of the way from each end to the quadratic one. Along
// one axis, a start of 0, a control of 30 and an end of 60 give 20 and 40. Fractions are cut off
// by FT_Pos.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* s = static_cast<OutlineSink*>(user);
    // A quadratic curve as the cubic that draws it.
    const FT_Vector c1{FT_Pos(s->lastX + 2.0 / 3.0 * (double(control->x) - s->lastX)),
                       FT_Pos(s->lastY + 2.0 / 3.0 * (double(control->y) - s->lastY))};
    const FT_Vector c2{FT_Pos(double(to->x) + 2.0 / 3.0 * double(control->x - to->x)),
                       FT_Pos(double(to->y) + 2.0 / 3.0 * double(control->y - to->y))};
    return CubicTo(&c1, &c2, to, user);
}

} // namespace

// Gives the outline in font units, with the synthetic styles applied. The contents of out count
// only when the result is true.
bool FontFace::Outline(unsigned glyph, GlyphOutline& out) const
{
    out = GlyphOutline{};
    if (!ft) return false;
    std::lock_guard<std::mutex> g(g_faceLock);
    FT_Set_Transform(ft, nullptr, nullptr); // cairo leaves its own transform on the face
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = ft->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Outline& o = slot->outline;
    if (boldSynthetic) FT_Outline_Embolden(&o, metrics.unitsPerEm / 24);
    if (italicSynthetic) {
        // The matrix is in 16.16 fixed point, where 0x10000 is 1. A point 1000 units above the
        // baseline moves 200 to the right, the same slant that OpenFace gives HarfBuzz.
        const FT_Matrix shear{0x10000, FT_Fixed(0.2 * 0x10000), 0, 0x10000};
        FT_Outline_Transform(&o, &shear);
    }
    OutlineSink sink{&out};
    FT_Outline_Funcs funcs{};
    funcs.move_to = MoveTo;
    funcs.line_to = LineTo;
    funcs.conic_to = ConicTo;
    funcs.cubic_to = CubicTo;
    if (FT_Outline_Decompose(&o, &funcs, &sink) != 0) return false;
    // Comes after the decomposition, because Advance may load the glyph again and overwrite the
    // slot that holds the outline.
    out.advance = Advance(glyph);
    return true;
}

size_t FontFace::TableSize(uint32_t tag) const
{
    if (!ft) return 0;
    FT_ULong length = 0;
    // With no buffer and a length of 0, FreeType reports the table's size and reads nothing.
    if (FT_Load_Sfnt_Table(ft, tag, 0, nullptr, &length) != 0) return 0;
    return size_t(length);
}

bool FontFace::ReadTable(uint32_t tag, size_t offset, void* buffer, size_t size) const
{
    const size_t total = TableSize(tag);
    // Subtracting avoids the overflow that offset + size could have. In a table of 100 bytes, 20
    // bytes from offset 90 are refused because only 10 remain.
    if (!buffer || offset > total || size > total - offset) return false;
    if (size == 0) return true;
    FT_ULong length = FT_ULong(size);
    return FT_Load_Sfnt_Table(ft, tag, FT_Long(offset), static_cast<FT_Byte*>(buffer), &length) == 0;
}

bool FontFace::Table(uint32_t tag, std::vector<BYTE>& out) const
{
    out.clear();
    const size_t size = TableSize(tag);
    if (size == 0) return false;
    out.resize(size);
    return ReadTable(tag, 0, out.data(), size);
}

// Empties both caches under the lock. Faces that callers still hold stay valid through their
// shared pointers and close when the last one goes.
void ReleaseFaces()
{
    std::lock_guard<std::mutex> g(g_faceLock);
    Matches().Clear();
    FilesOpened().clear();
}

FacePtr MatchFace(const std::u16string& family, bool bold, bool italic)
{
    const std::string key = MatchKey(family, bold, italic);
    // A known answer is returned without g_faceLock, so lookups do not wait for a match or an
    // outline in another thread.
    if (std::optional<FacePtr> known = Matches().Find(key)) return *known;
    std::lock_guard<std::mutex> g(g_faceLock);
    // A first start of the font system changes the generation.
    InitFontSystem();
    // Read before the match, so that Put can reject the answer if the fonts change while it is
    // being worked out.
    const uint64_t generation = FontSetGeneration();
    FacePtr face = MatchLocked(family, bold, italic);
    // A failed match is not kept, so the next call asks again.
    if (face) Matches().Put(key, face, generation);
    return face;
}

} // namespace Qel::Gdiplus::Detail

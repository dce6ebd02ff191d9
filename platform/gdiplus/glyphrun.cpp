/*
 * Turns text or glyph indices into glyphs placed in a y-down plane for one face and em, and
 * measures pair kerning and the box of a placed run. Characters are split into runs of one
 * direction, shaped by HarfBuzz in font units, and then set at the caller's positions or, for
 * realized advances, along a running pen. Shaped runs and kerning values are kept in mutex-guarded
 * caches on the face. They hold font units, so one entry serves every em and scaling comes last.
 * Shaping borrows one buffer per thread, which must be reset before each use.
 */
#include "platform/gdiplus/glyphrun.h"

#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace Qel::Gdiplus::Detail {

namespace {

bool IsRightToLeft(char16_t u)
{
    // The test sees single UTF-16 units. Surrogates lie outside these ranges, so a character
    // written as a surrogate pair never counts as right to left.
    return (u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF);
}

// Spaces and punctuation take the direction of the text around them.
bool IsNeutral(char16_t u)
{
    // Digits (0x30 to 0x39) are left out on purpose of the ranges, so a number between two Hebrew
    // words is a left-to-right run of its own and not a neutral.
    return (u >= 0x20 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
           (u >= 0x7B && u <= 0x7E) || u == 0xA0 || (u >= 0x2000 && u <= 0x206F);
}

// Characters that stand upright in vertical text: the East Asian scripts,
// their punctuation and full-width forms.
bool IsUprightInVertical(char16_t u)
{
    // The range 0xAC00 to 0xDFFF runs past the Hangul syllables over the surrogates too, so
    // characters beyond the first plane stand upright.
    return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xA960 && u <= 0xA97F) ||
           (u >= 0xAC00 && u <= 0xDFFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE10 && u <= 0xFE1F) ||
           (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF01 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
}

// A stretch of text shaped in one go, counted in UTF-16 units. In vertical text the direction also
// tells the orientation: HB_DIRECTION_TTB is upright, HB_DIRECTION_LTR is turned on its side.
struct Item
{
    int start = 0;
    int length = 0;
    hb_direction_t direction = HB_DIRECTION_LTR;
};

// Whether a unit below the first right-to-left block, or one of the common
// East Asian ones, is left to right: most text asks nothing more.
bool IsPlainLeftToRight(char16_t u)
{
    return u < 0x0590 || (u >= 0x0900 && u < 0xFB1D);
}

// Splits the text into runs of one direction (horizontal text) or of one
// orientation (vertical text); upright vertical text is one upright run.
void Itemize(const char16_t* text, int length, bool vertical, bool upright, std::vector<Item>& items)
{
    // The caller reuses the vector, so the runs of the previous text must go first. Empty text
    // leaves it empty.
    items.clear();
    if (vertical && upright) {
        if (length > 0) items.push_back(Item{0, length, HB_DIRECTION_TTB});
        return;
    }
    if (!vertical) {
        int i = 0;
        // The cheap range test comes first and settles most units; the full test runs only for the
        // rest. The scan stops at the first right-to-left unit, and only then is a direction
        // worked out for each unit.
        while (i < length && (IsPlainLeftToRight(text[i]) || !IsRightToLeft(text[i])))
            ++i;
        if (i == length) {
            // Left to right throughout: one run.
            if (length > 0) items.push_back(Item{0, length, HB_DIRECTION_LTR});
            return;
        }
    }
    // Everything starts as left to right, so the horizontal branch below writes only the
    // right-to-left units.
    std::vector<hb_direction_t> dirs(size_t(length), HB_DIRECTION_LTR);
    if (vertical) {
        for (int i = 0; i < length; ++i)
            dirs[size_t(i)] = IsUprightInVertical(text[i]) ? HB_DIRECTION_TTB : HB_DIRECTION_LTR;
        // Marks and low surrogates follow their base.
        for (int i = 1; i < length; ++i)
            if ((text[i] >= 0xDC00 && text[i] <= 0xDFFF) || (text[i] >= 0x0300 && text[i] <= 0x036F) ||
                (text[i] >= 0x1160 && text[i] <= 0x11FF) || (text[i] >= 0xD7B0 && text[i] <= 0xD7FF))
                dirs[size_t(i)] = dirs[size_t(i - 1)];
    } else {
        // Neutrals between two right-to-left characters are right to left.
        for (int i = 0; i < length; ++i) {
            if (IsRightToLeft(text[i])) {
                dirs[size_t(i)] = HB_DIRECTION_RTL;
            } else if (IsNeutral(text[i])) {
                // Looks past the whole stretch of neutrals on both sides. In Hebrew letter, comma,
                // space, Hebrew letter, both neutrals turn right to left and the text stays one
                // run. A neutral at either end of the text finds no neighbour there and stays left
                // to right.
                int before = i - 1, after = i + 1;
                while (before >= 0 && IsNeutral(text[before]))
                    --before;
                while (after < length && IsNeutral(text[after]))
                    ++after;
                if (before >= 0 && after < length && IsRightToLeft(text[before]) &&
                    IsRightToLeft(text[after]))
                    dirs[size_t(i)] = HB_DIRECTION_RTL;
            }
        }
    }
    for (int i = 0; i < length; ++i) {
        // A change of direction opens an empty run, and the line after counts the unit into it.
        // Two Latin letters followed by two Hebrew ones give {0, 2, LTR} and {2, 2, RTL}. The runs
        // cover the text in order and without gaps.
        if (items.empty() || items.back().direction != dirs[size_t(i)])
            items.push_back(Item{i, 0, dirs[size_t(i)]});
        ++items.back().length;
    }
}

double Scale(const FontFace& face, double em)
{
    // Font units to the caller's units: with 2048 units per em and an em of 16, 1024 units become
    // 8. The face must have a units-per-em other than zero.
    return em / double(face.metrics.unitsPerEm);
}

// A shaping buffer kept per thread: creating one for every placed string
// costs more than shaping a short one.
struct ShapingBuffer
{
    // hb_buffer_create does not return null when memory runs out but an inert buffer, which is why
    // ThreadShapingBuffer asks whether the allocation succeeded.
    hb_buffer_t* buffer = hb_buffer_create();
    ShapingBuffer() = default;
    ShapingBuffer(const ShapingBuffer&) = delete;
    ShapingBuffer& operator=(const ShapingBuffer&) = delete;
    ~ShapingBuffer() { hb_buffer_destroy(buffer); }
};

// The buffer still holds the last user's text and glyphs. Pointers got from it stay good only
// until the next use on the same thread, so copy out what must last.
hb_buffer_t* ThreadShapingBuffer()
{
    thread_local ShapingBuffer kept;
    return hb_buffer_allocation_successful(kept.buffer) ? kept.buffer : nullptr;
}

} // namespace

GlyphCell CellOf(const FontFace& face, double em)
{
    const double k = Scale(face, em);
    return GlyphCell{face.metrics.cellAscent * k, face.metrics.cellDescent * k};
}

// Fills out with one entry per glyph, whose unit names the text unit it came from. Positions has
// one point per unit; with kDriverRealizedAdvance only the first is read, and the advances carry
// the pen on. A return of false leaves out empty and end unwritten.
bool PlaceGlyphs(const FontFace& face, double em, const WORD* text, int length, const PointF* positions,
                 int flags, std::vector<PlacedGlyph>& out, PointF* end)
try {
    // Clearing before the later resize matters: it makes every element fresh, so a turn set by an
    // earlier call cannot survive into horizontal text, where turn is never assigned.
    out.clear();
    const double k = Scale(face, em);
    const bool realized = (flags & kDriverRealizedAdvance) != 0;
    const bool vertical = (flags & kDriverVertical) != 0;
    const bool upright = vertical && (flags & kDriverUpright) != 0;
    // The cache key for the layout: 0 horizontal, 1 vertical with mixed orientation, 2 vertical
    // and all upright. The same text splits and shapes differently in each, so they must not share
    // entries.
    const int orientation = !vertical ? 0 : upright ? 2 : 1;
    double penX = length > 0 ? positions[0].X : 0, penY = length > 0 ? positions[0].Y : 0;
    const GlyphCell cell = CellOf(face, em);
    // A turned glyph's cell is centred on the line.
    const double turnShift = (cell.ascent - cell.descent) / 2;

    if (!(flags & kDriverCmapLookup)) {
        // Glyph indices: no shaping.
        out.resize(size_t(std::max(length, 0)));
        for (int i = 0; i < length; ++i) {
            PlacedGlyph& g = out[size_t(i)];
            g.index = text[i];
            g.unit = i;
            const double bx = realized ? penX : positions[i].X, by = realized ? penY : positions[i].Y;
            // HarfBuzz gives the vertical origin relative to the horizontal one with y upwards,
            // while y here grows downwards; hence minus ox and plus oy. Its vertical advances are
            // negative going down, so the sign is turned to make the advance positive. Without a
            // HarfBuzz font the glyph is placed as in horizontal text.
            if (vertical && face.hb) {
                hb_position_t ox = 0, oy = 0;
                hb_font_get_glyph_v_origin(face.hb, g.index, &ox, &oy);
                g.turn = GlyphTurn::Vertical;
                g.x = bx - ox * k;
                g.y = by + oy * k;
                g.advance = -double(hb_font_get_glyph_v_advance(face.hb, g.index)) * k;
                penX = bx;
                penY = by + g.advance;
            } else {
                g.x = bx;
                g.y = by;
                g.advance = face.Advance(g.index) * k;
                penX = bx + g.advance;
                penY = by;
            }
        }
        if (end) *end = PointF{float(penX), float(penY)};
        return true;
    }

    // Characters: the symbol mapping first (to characters of any plane, one
    // for each unit, so clusters stay the units), then shaping.
    const char16_t* units = reinterpret_cast<const char16_t*>(text);
    // Without a HarfBuzz font, characters give no glyphs, and end keeps the value it had.
    if (!face.hb) return true;
    thread_local std::vector<Item> items;
    // Done on every call, also when the shaped text is found in the cache: the cache holds only
    // glyphs, and the placing below needs the run's direction and range. The same text and
    // orientation split the same way each time, so run n matches entry n of the shaped text.
    Itemize(units, length, vertical, upright, items);
    const std::u16string_view key(units, size_t(length));
    std::shared_ptr<const ShapedText> shaped = face.shaped.Find(key, orientation);
    if (!shaped) {
        hb_buffer_t* buffer = ThreadShapingBuffer();
        if (!buffer) return false;
        auto made = std::make_shared<ShapedText>();
        made->reserve(items.size());
        bool complete = true;
        for (const Item& item : items) {
            hb_buffer_reset(buffer);
            if (face.IsSymbolMapped()) {
                // hb_buffer_add does not set the content type as hb_buffer_add_utf16 does, and
                // shaping requires it. Passing i as the cluster keeps clusters as indices into the
                // whole text.
                hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
                for (int i = item.start; i < item.start + item.length; ++i)
                    hb_buffer_add(buffer, face.MapCode(units[size_t(i)]), unsigned(i));
            } else {
                // The whole text goes in with the run's offset and length, so HarfBuzz sees the
                // neighbouring characters as context, and clusters count from the start of the
                // text rather than of the run.
                hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(units), length,
                                    unsigned(item.start), item.length);
            }
            // The direction is set before the guess, which fills in only what is still unset; here
            // that leaves script and language.
            hb_buffer_set_direction(buffer, item.direction);
            hb_buffer_guess_segment_properties(buffer);
            // Kerning and optional ligatures stay off: the positions the
            // caller gives are where each character goes.
            static const hb_feature_t features[] = {
                {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
                {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
                {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
            };
            hb_shape(face.hb, buffer, features, 3);
            // What shaping made of a buffer that ran out of memory is drawn
            // but not kept.
            if (!hb_buffer_allocation_successful(buffer)) complete = false;
            unsigned count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
            std::vector<ShapedGlyph>& glyphs = made->emplace_back();
            glyphs.reserve(count);
            for (unsigned i = 0; i < count; ++i)
                glyphs.push_back(ShapedGlyph{info[i].codepoint, info[i].cluster, pos[i].x_advance,
                                             pos[i].y_advance, pos[i].x_offset, pos[i].y_offset});
        }
        // Only a complete result is kept, since a kept one would be served to every later call
        // with this text. The entry is shared and must not be changed after this.
        if (complete) face.shaped.Keep(key, orientation, made);
        shaped = std::move(made);
    }
    // Every glyph gets its place in the output, written in turn.
    size_t total = 0;
    for (size_t n = 0; n < items.size(); ++n)
        total += (*shaped)[n].size();
    out.resize(total);
    PlacedGlyph* placed = out.data();
    for (size_t n = 0; n < items.size(); ++n) {
        const Item& item = items[n];
        const std::vector<ShapedGlyph>& glyphs = (*shaped)[n];
        const unsigned count = unsigned(glyphs.size());
        // HarfBuzz returns right-to-left glyphs in visual order, from left to right, so they are
        // laid out with growing x. With positions at 30, 20 and 10 for three units, the run starts
        // at x = 10. Only the smallest x and the first unit's y are used; the advances do the
        // rest.
        if (item.direction == HB_DIRECTION_RTL) {
            // Laid out leftwards from the run's leftmost position.
            double x = penX, y = penY;
            if (!realized) {
                x = std::numeric_limits<double>::max();
                for (int i = item.start; i < item.start + item.length; ++i)
                    x = std::min(x, double(positions[i].X));
                y = positions[item.start].Y;
            }
            for (unsigned i = 0; i < count; ++i) {
                PlacedGlyph& g = *placed++;
                g.index = glyphs[i].index;
                g.unit = int(glyphs[i].cluster);
                g.x = x + glyphs[i].xOffset * k;
                g.y = y - glyphs[i].yOffset * k;
                g.advance = glyphs[i].xAdvance * k;
                x += g.advance;
            }
            if (realized) penX = x;
            continue;
        }
        int cluster = -1;
        double baseX = 0, baseY = 0, along = 0;
        for (unsigned i = 0; i < count; ++i) {
            // A new cluster takes a new base point; further glyphs of the same cluster, such as
            // marks, keep the base and move on by along. With realized advances the pen first
            // passes the cluster before: after advances of 5 and 6 the second cluster sits at pen
            // + 5, and the step after the loop adds the final 6.
            if (int(glyphs[i].cluster) != cluster) {
                cluster = int(glyphs[i].cluster);
                if (realized) {
                    if (item.direction == HB_DIRECTION_LTR && !vertical)
                        penX += along;
                    else
                        penY += along;
                    baseX = penX;
                    baseY = penY;
                } else {
                    baseX = positions[cluster].X;
                    baseY = positions[cluster].Y;
                }
                along = 0;
            }
            PlacedGlyph& g = *placed++;
            g.index = glyphs[i].index;
            g.unit = cluster;
            if (item.direction == HB_DIRECTION_TTB) {
                g.turn = GlyphTurn::Vertical;
                g.x = baseX + glyphs[i].xOffset * k;
                g.y = baseY + along - glyphs[i].yOffset * k;
                g.advance = -glyphs[i].yAdvance * k;
            } else if (vertical) {
                // The glyph is turned a quarter clockwise: its up points to +x and its advance
                // runs down, so the offsets swap axes. With ascent 10 and descent 2, turnShift is
                // 4 and the cell spans baseX - 6 to baseX + 6.
                g.turn = GlyphTurn::Rotated;
                g.x = baseX - turnShift + glyphs[i].yOffset * k;
                g.y = baseY + along + glyphs[i].xOffset * k;
                g.advance = glyphs[i].xAdvance * k;
            } else {
                g.x = baseX + along + glyphs[i].xOffset * k;
                g.y = baseY - glyphs[i].yOffset * k;
                g.advance = glyphs[i].xAdvance * k;
            }
            along += g.advance;
        }
        if (realized) {
            if (item.direction == HB_DIRECTION_LTR && !vertical)
                penX += along;
            else
                penY += along;
        }
    }
    if (end) *end = PointF{float(penX), float(penY)};
    return true;
} catch (const std::bad_alloc&) {
    return false;
}

namespace {

// Where the glyphs of the second of two characters start, in font units:
// the advances of the first's glyphs and the offset of the second's first
// glyph. False when shaping did not give each character glyphs of its own.
bool SecondCharacterOrigin(const FontFace& face, const char16_t pair[2], bool kerned, int32_t& origin)
{
    // Shapes the pair left to right in clusters 0 and 1, then adds up advances until the first
    // glyph of cluster 1. If the two merged into one cluster, cluster 1 never appears and the
    // result is false; likewise when no glyph comes before it.
    hb_buffer_t* buffer = ThreadShapingBuffer();
    if (!buffer) return false;
    hb_buffer_reset(buffer);
    if (face.IsSymbolMapped()) {
        hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
        for (unsigned i = 0; i < 2; ++i)
            hb_buffer_add(buffer, face.MapCode(pair[i]), i);
    } else {
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(pair), 2, 0, 2);
    }
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    // As the drawing shapes (no optional ligatures), with kerning on or off.
    const hb_feature_t features[] = {
        {HB_TAG('k', 'e', 'r', 'n'), kerned ? 1u : 0u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    hb_shape(face.hb, buffer, features, 3);
    if (!hb_buffer_allocation_successful(buffer)) return false;
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
    origin = 0;
    for (unsigned i = 0; i < count; ++i) {
        if (info[i].cluster == 1) {
            origin += pos[i].x_offset;
            return i > 0;
        }
        origin += pos[i].x_advance;
    }
    return false;
}

bool IsSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDFFF;
}

} // namespace

// Kerning is the difference between the second character's origin shaped with and without the kern
// feature. If it starts at 1326 units kerned and 1400 plain, the value is -74, which at an em of
// 16 with 2048 units per em is about -0.58. A negative result draws the pair together.
double PairKerning(const FontFace& face, double em, char16_t first, char16_t second)
{
    // A lone surrogate is half a character and cannot be shaped by itself, and the measuring below
    // shapes left to right only. Such pairs get 0 without touching the cache.
    if (!face.hb || IsSurrogate(first) || IsSurrogate(second) || IsRightToLeft(first) ||
        IsRightToLeft(second))
        return 0;
    int32_t units = 0;
    if (!face.kerning.Find(first, second, units)) {
        const char16_t pair[2] = {first, second};
        int32_t kerned = 0, plain = 0;
        // A failed measurement yields 0 but is not kept, so the pair is measured again when next
        // asked for.
        if (!SecondCharacterOrigin(face, pair, true, kerned) ||
            !SecondCharacterOrigin(face, pair, false, plain))
            return 0;
        units = kerned - plain;
        face.kerning.Keep(first, second, units);
    }
    return units * Scale(face, em);
}

bool PairKerningCache::Find(char16_t first, char16_t second, int32_t& units) const
{
    // The lock covers the lookup only, not the shaping in between. Two threads may both measure a
    // new pair; they store the same value, so that does no harm. On a miss units is left
    // untouched.
    std::lock_guard<std::mutex> g(m_lock);
    const auto it = m_pairs.find(Key(first, second));
    if (it == m_pairs.end()) return false;
    units = it->second;
    return true;
}

void PairKerningCache::Keep(char16_t first, char16_t second, int32_t units)
try {
    // A few pages of text ask for a few thousand pairs at most.
    constexpr size_t kMostPairs = 16384;
    std::lock_guard<std::mutex> g(m_lock);
    // The map is emptied as a whole when full, which bounds its size without tracking use; pairs
    // still needed are measured again.
    if (m_pairs.size() >= kMostPairs) m_pairs.clear();
    m_pairs[Key(first, second)] = units;
} catch (const std::bad_alloc&) {
    // Asked again next time.
}

// Returns a shared pointer, so the glyphs stay alive for a caller still placing them when another
// thread empties the cache.
std::shared_ptr<const ShapedText> ShapedTextCache::Find(std::u16string_view text, int orientation) const
{
    if (orientation < 0 || orientation >= kOrientations) return nullptr;
    std::lock_guard<std::mutex> g(m_lock);
    const Map& texts = m_texts[orientation];
    const auto it = texts.find(text);
    return it == texts.end() ? nullptr : it->second;
}

void ShapedTextCache::Keep(std::u16string_view text, int orientation,
                           std::shared_ptr<const ShapedText> shaped)
{
    if (orientation < 0 || orientation >= kOrientations) return;
    // Under a MiB of texts and glyphs for a face.
    constexpr size_t kMostUnits = size_t(1) << 15;
    std::lock_guard<std::mutex> g(m_lock);
    // m_units counts the text units of all orientations together. With 32000 kept, a text of 1000
    // would pass 32768, so everything is dropped and the count restarts at 1000. A single text
    // longer than the limit is still kept, until the next new one clears it.
    if (m_units + text.size() > kMostUnits) {
        for (Map& texts : m_texts)
            texts.clear();
        m_units = 0;
    }
    // If another thread stored the same text meanwhile, emplace keeps the earlier entry and
    // returns false, and the units are not counted twice.
    if (m_texts[orientation].emplace(std::u16string(text), std::move(shaped)).second) m_units += text.size();
}

// The box joins the font cells of the glyphs (ascent, descent and advance), not their ink, so
// strokes may reach outside it. The em must be the one the glyphs were placed with.
RectF CellBounds(const FontFace& face, double em, const std::vector<PlacedGlyph>& glyphs)
{
    if (glyphs.empty()) return RectF{};
    const GlyphCell cell = CellOf(face, em);
    const double k = Scale(face, em);
    // Starts inside out, so the first glyph sets all four sides.
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const PlacedGlyph& g : glyphs) {
        double l, t, r, b;
        switch (g.turn) {
        case GlyphTurn::Vertical: {
            // Undoes the placing in PlaceGlyphs: taking oy off again gives the top of the cell.
            // The width is twice ox, as the vertical origin is taken to lie midway across the
            // glyph.
            hb_position_t ox = 0, oy = 0;
            if (face.hb) hb_font_get_glyph_v_origin(face.hb, g.index, &ox, &oy);
            l = g.x;
            r = g.x + 2 * ox * k;
            t = g.y - oy * k;
            b = t + g.advance;
            break;
        }
        case GlyphTurn::Rotated:
            // In a turned glyph the ascent points right and the descent left, and the advance runs
            // down the page.
            l = g.x - cell.descent;
            r = g.x + cell.ascent;
            t = g.y;
            b = g.y + g.advance;
            break;
        default:
            l = g.x;
            r = g.x + g.advance;
            t = g.y - cell.ascent;
            b = g.y + cell.descent;
            break;
        }
        // An advance may be negative, which would put r left of l or b above t, so both ends are
        // compared for each side.
        x0 = std::min(x0, std::min(l, r));
        x1 = std::max(x1, std::max(l, r));
        y0 = std::min(y0, std::min(t, b));
        y1 = std::max(y1, std::max(t, b));
    }
    return RectF{float(x0), float(y0), float(x1 - x0), float(y1 - y0)};
}

} // namespace Qel::Gdiplus::Detail

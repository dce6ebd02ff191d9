/*
 * Drives a layout call from set-up to clean-up. Format prepares the key, style context, axis and
 * line limits, FormatDocument then breaks, stacks and aligns the paragraphs of a document, and for
 * a text body FitFrameToText and ComputeAnchorOffsets place document 0 in its frame. The steps
 * share their state through members such as m_document, m_site and m_context, so the order in
 * Format matters and ResetPass closes the call. Around them sit caches of faces, measures and
 * effective formats, keyed by format addresses and therefore holding the formats they name.
 * BeginMeasures decides whether what earlier calls measured still holds, and ClearCallCaches
 * whether this call's may stay.
 */
#include "text/layout/textformater.h"

#include "platform/base/jamo.h"
#include "shape/core/emu.h"
#include "shape/table/table.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/oldhangul.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textengine.h"
#include "text/layout/axisformater.h"
#include "text/layout/linebreakrule.h"
#include "text/model/textobject.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <functional>

namespace {

RECT Offset(RECT r, LONG dx, LONG dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

int GetHostLineBreakMode(const IZorTextContentsFactory* factory)
{
    if (!factory) return 0;
    const int mode = factory->GetHostObjectLineBreakMode();
    return mode == 2 || mode == 4 ? 2 : 0;
}

int TextClusterLength(const CZorTextString& string, int index, int end)
{
    if (index >= end) return 0;
    // A character that is not a jamo, or any character while old-Hangul composition is off, stands
    // alone.
    if (IsOldHangulOff() || !IsHangulJamo(string.At(index).GetCode())) return 1;
    // A block is at most a leading consonant, a vowel and a trailing consonant, so three units are
    // enough to look at.
    WCHAR units[3];
    int count = 0;
    for (; count < 3 && index + count < end; ++count)
        units[count] = string.At(index + count).GetCode();
    // The clamp keeps the answer between 1 and count, so a loop stepping by it moves forward and
    // stays inside end. With two units left count is 2: an answer of 0 becomes 1 and one of 3
    // becomes 2. The early return for index >= end guarantees the count of at least 1 that
    // std::clamp needs here.
    return std::clamp(QelGetJamoBlock(units, count, nullptr, nullptr, nullptr), 1, count);
}

// Faces of a pass

size_t TextFaceCache::KeyHash::operator()(const Key& k) const
{
    return std::hash<const void*>()(k.format) ^ (size_t(k.code) << 3);
}

// Looks in three places, cheapest first: the slot table m_recent, the map m_faces, then face
// choice itself. Whether the kept faces still hold is tested once per pass and table, not per
// character.
int TextFaceCache::FaceFor(const CZorTextFormatRef& format, WCHAR code, FaceNameTable& table,
                           const FaceTableKey& key)
{
    if (m_checked != &table) {
        // The first look-up of a pass (or one under another table): the kept
        // faces hold while face choice would answer them the same.
        const FaceChoiceStamp now = FaceChoiceStamp::Of(&table);
        // The size bound is tested here and not at the insertion below, so a pass may take the map
        // past kMostFaces; the first look-up of a later pass then starts it empty.
        if (!(now == m_stamp) || !(key == m_key) || m_faces.size() >= kMostFaces) {
            Clear();
            m_stamp = now;
            m_key = key;
        }
        // Later look-ups under this table skip the stamp until EndPass or Clear sets m_checked
        // back to null.
        m_checked = &table;
    }
    const Key k{format.GetFormat(), code};
    // Characters of a script differ in their low bits.
    const size_t slot =
        (size_t(code) ^ (size_t(code) >> 8) ^ (reinterpret_cast<uintptr_t>(k.format) >> 4)) % kRecent;
    // Each key has one slot, and a different key falling on it simply replaces the entry. Code
    // 0xAC01 folds to 0xAC01 ^ 0xAC = 0xACAD; the format's address is mixed in before the
    // remainder is taken.
    Recent& recent = m_recent[slot];
    // Unused entries have generation 0 while m_generation starts at 1, so they cannot match. A
    // null format goes past this table to the map.
    if (k.format && recent.generation == m_generation && recent.key == k) return recent.face;
    const auto it = m_faces.find(k);
    int face;
    if (it != m_faces.end()) {
        face = it->second;
    } else {
        face = RunFaceIndexForChar(format.GetFont(), table, code, key);
        m_faces.emplace(k, face);
        // Keeps the format alive so that its address, used as the key, cannot come back as another
        // format's. Comparing with the last one alone lets duplicates in (A, B, A gives three
        // entries), which costs a little room and nothing else.
        if (m_formats.empty() || m_formats.back() != format) m_formats.push_back(format);
    }
    recent = Recent{k, face, m_generation};
    return face;
}

void TextFaceCache::Clear()
{
    // Raising the generation makes every slot stale without touching the array. When the counter
    // wraps to 0 the array is really emptied, because old entries could otherwise match once their
    // number comes round again.
    if (++m_generation == 0) {
        m_recent.fill(Recent{});
        m_generation = 1;
    }
    m_faces.clear();
    m_formats.clear();
    // Makes the next look-up take the stamp and key again, whatever table it comes with.
    m_checked = nullptr;
}

// The formatter's process object

void* CreateTextFormater()
{
    return QelNewProcessObject<CZorTextFormater>();
}

CZorTextFormater* CZorTextFormater::Instance()
{
    return TextEngineInstance<CZorTextFormater>(&CreateTextFormater);
}

void ReleaseTextFormater()
{
    ReleaseTextEngineObject<CZorTextFormater>(&CreateTextFormater);
}

// The three axis formaters are made once and owned here; m_axis is a plain pointer to one of them.
// It starts on the horizontal one so that Axis() is valid before the first layout call.
CZorTextFormater::CZorTextFormater()
    : m_horizontal(std::make_unique<CZorTextHorizontalFormater>()),
      m_verticalAxis(std::make_unique<CZorTextVerticalFormater>()),
      m_rightwardAxis(std::make_unique<CZorTextRightwardFormater>()), m_axis(m_horizontal.get())
{}

CZorTextFormater::~CZorTextFormater()
{
    m_contentsFactory = nullptr;
}

size_t CZorTextFormater::MeasureKeyHash::operator()(const MeasureKey& k) const
{
    return std::hash<const void*>()(k.font) ^ (size_t(k.code) << 1) ^ (size_t(k.face) << 17) ^
           (size_t(k.slot) << 29);
}

size_t CZorTextFormater::KerningKeyHash::operator()(const KerningKey& k) const
{
    return std::hash<const void*>()(k.font) ^ (size_t(k.first) << 1) ^ (size_t(k.second) << 17) ^
           (size_t(k.face) << 24);
}

// Returns the slot of a format and character, filled on a miss. The reference points into a shared
// table: a later call for a character falling on the same slot overwrites it, so copy what must
// outlast the next look-up.
CZorTextFormater::RecentChar& CZorTextFormater::RecentFor(const CZorTextFormatRef& format, WCHAR code,
                                                          FaceNameTable& table)
{
    const void* key = format.GetFormat();
    const size_t index =
        (size_t(code) ^ (size_t(code) >> 8) ^ (reinterpret_cast<uintptr_t>(key) >> 4)) % kRecentChars;
    RecentChar& recent = m_recentChars[index];
    // A null format never matches here, so its entry is filled anew at each call.
    if (key && recent.generation == m_recentGeneration && recent.format == key && recent.code == code)
        return recent;
    // Faces and measures follow the font alone: formats of equal fonts
    // share them.
    const CZorTextFormatRef& shared = FontFormatOf(format);
    const int face = m_faces.FaceFor(shared, code, table, m_key);
    const int slot = code == ZorParagraphMark ? 0 : TextFontSlotOf(code);
    // Characters of a run come one after the other: the run's spacing is
    // read once for them.
    if (!key || key != m_spacingFormat) {
        // Read from the format itself and not from the shared one. ClearCallCaches resets
        // m_spacingFormat, so the values are read again in the next layout call.
        m_spacing = format.GetFont().GetCharSpacing();
        m_kerned = format.GetFont().IsKerned();
        m_spacingFormat = key;
    }
    // The whole entry is replaced, which also puts breakAfter back to -1: the break answers of the
    // slot's earlier character must not pass to this one. The measure pointer refers to an entry
    // of m_measures and is valid as long as that map is not cleared.
    recent = RecentChar{key,
                        code,
                        face,
                        slot,
                        FindMeasure(code, face, slot, shared),
                        m_recentGeneration,
                        m_spacing,
                        QelIsWideSpace(code) != 0};
    // Measures are kept under the shared format's address, which may differ from the entry's own
    // format.
    recent.measureFormat = shared.GetFormat();
    recent.kerned = m_kerned;
    return recent;
}

const CZorTextFormatRef& CZorTextFormater::FontFormatOf(const CZorTextFormatRef& format)
{
    // The test of the second member keeps a format with a null address from matching the emptied
    // pair {null, null}.
    if (m_lastFontFormat.first == format.GetFormat() && m_lastFontFormat.second)
        return *m_lastFontFormat.second;
    const CZorTextFormatRef* shared = nullptr;
    // Each entry pairs a format with the index of the first one of an equal font. For A, then B
    // with A's font, then C with another, the entries are (A,0), (B,0), (C,2), and asking for B
    // answers A.
    for (const auto& [known, first] : m_fontFormats)
        if (known.GetFormat() == format.GetFormat()) shared = &m_fontFormats[first].first;
    if (!shared && m_fontFormats.size() < kFontFormats) {
        // The vector never grows past its reserve, so the references handed
        // out stay valid until the layout call ends.
        if (m_fontFormats.capacity() < kFontFormats) m_fontFormats.reserve(kFontFormats);
        // The index the new entry will get: with no equal font found below, the format stands for
        // itself.
        size_t first = m_fontFormats.size();
        // Fonts are compared with first entries alone (those whose index is their own), so once
        // per distinct font and not once per format.
        for (size_t k = 0; k < m_fontFormats.size(); ++k)
            if (m_fontFormats[k].second == k && m_fontFormats[k].first.GetFont() == format.GetFont()) {
                first = k;
                break;
            }
        m_fontFormats.emplace_back(format, first);
        shared = &m_fontFormats[first].first;
    }
    // Past the bound, a format stands for itself.
    if (!shared) return format;
    // Remembers answers that live in m_fontFormats. A format past the bound was returned above
    // without being noted, since that reference belongs to the caller.
    m_lastFontFormat = {format.GetFormat(), shared};
    return *shared;
}

void CZorTextFormater::ResolveEffectiveFormat(int documentIndex, CZorTextString::Iterator it, int level)
{
    const CZorTextDocument* document = m_text ? m_text->GetDocument(documentIndex) : nullptr;
    // Without autofit the document's own font scale plays no part, so a fixed 10000 goes into the
    // key instead.
    const int scale =
        document && document->GetAutofitKind() != ZorAutofitNone ? document->GetFontScale() : 10000;
    const void* run = it->GetRunFormat().GetFormat();
    // A plain search through at most kResolvedRuns entries. All four values must agree, because
    // the same run format can resolve differently in another document, at another level or under
    // another shrink scale.
    for (const ResolvedRun& resolved : m_resolvedRuns) {
        if (resolved.run.GetFormat() == run && resolved.document == documentIndex &&
            resolved.level == level && resolved.scale == scale) {
            it->SetEffectiveFormatRef(resolved.effective);
            return;
        }
    }
    ResolveCharFormat(documentIndex, it, m_context, level);
    // A full list is emptied rather than trimmed; the cost is resolving some formats again.
    if (m_resolvedRuns.size() >= kResolvedRuns) m_resolvedRuns.clear();
    // Must follow ResolveCharFormat, which puts the effective format on the character that is read
    // back here. The entry holds the run format, so the address compared above stays its own.
    m_resolvedRuns.push_back(
        ResolvedRun{it->GetRunFormat(), it->GetEffectiveFormat(), documentIndex, level, scale});
}

// Reads m_key and m_vertical, so both must be set before the call. A painter that gives no measure
// context also makes the kept measures go, since nothing shows that they still fit.
void CZorTextFormater::BeginMeasures(FaceNameTable& table)
{
    MeasureContext now;
    m_keepMeasures = m_painter->GetMeasureContext(now.painter);
    now.faces = FaceChoiceStamp::Of(&table);
    now.key = m_key;
    now.vertical = m_vertical;
    if (!m_keepMeasures || !m_measuresKept || !(now == m_measureContext)) ForgetMeasures();
    m_measureContext = now;
}

// These go together because they refer to one another: m_recentChars points into m_measures and
// relies on m_fontFormats to hold its formats. m_lastFontFormat also points into m_fontFormats and
// is not reset here, so call this where that pair is already empty, as at the start of a layout
// call or after ClearCallCaches has reset it.
void CZorTextFormater::ForgetMeasures()
{
    // The same generation scheme as in TextFaceCache::Clear: entries go stale at once, and the
    // array is refilled when the counter wraps.
    if (++m_recentGeneration == 0) {
        m_recentChars.fill(RecentChar{});
        m_recentGeneration = 1;
    }
    m_fontFormats.clear();
    m_measures.clear();
    m_measuredFonts.clear();
    m_kerning.clear();
    m_bulletMeasures.clear();
    m_measuresKept = false;
}

// Drops what belongs to one call and decides whether the measures stay. The comparisons are
// strict, so a table exactly at its bound counts as overflowed: with 64 font formats held, a 65th
// would have left no trace in the vector.
void CZorTextFormater::ClearCallCaches()
{
    m_resolvedRuns.clear();
    m_bulletFonts.clear();
    m_spacingFormat = nullptr;
    m_lastFontFormat = {nullptr, nullptr};
    // Past the bounds (a format past kFontFormats is held by the face cache
    // only for the call) the kept characters and measures go.
    if (m_keepMeasures && m_fontFormats.size() < kFontFormats && m_measures.size() < kMostMeasures &&
        m_measuredFonts.size() < kMostMeasures)
        m_measuresKept = true;
    else
        ForgetMeasures();
    // The next call must get the painter's context again before its measures may be kept.
    m_keepMeasures = false;
    m_faces.EndPass();
}

// The layout call

int CZorTextFormater::Format(CZorTextObject* text, IZorTextPainter* painter, int fit, int autofit,
                             int overflowOff, int* out)
{
    // The formatter keeps per-call state: a call made while one runs (from a
    // host answering the fitting) lays nothing out.
    if (!text || !painter || m_inProgress) return 0;
    // From here on there is a single way out, at the end of the function. A return added in
    // between would leave the formatter busy and every later call would answer 0.
    m_inProgress = 1;
    m_painter = painter;
    m_text = text;
    m_layoutKind = text->GetLayoutKind();
    m_key = text->GetFontReference();
    painter->SetFaceTableKey(m_key);

    m_context = TextStyleContext(text);
    m_context.keepsEmptyLevels = true;
    int vertical = 0;
    ApplyHostBodySettings(m_context, painter, vertical);
    m_vertical = vertical;
    m_axis = vertical ? m_verticalAxis.get() : m_horizontal.get();
    // Stacked letters whose lines follow rightwards stack them the other way.
    if (CZorTextDocument* first = vertical ? text->GetDocument(0) : nullptr)
        if (first->GetStackedLetters() == ZorStackedRightward) m_axis = m_rightwardAxis.get();

    BeginMeasures(painter->GetFaceNameTable() ? *painter->GetFaceNameTable()
                                              : TextFontManagerObject()->GetFaceNameTable());

    int laidOut = 0;
    m_attribute = text->GetDrawAttribute();
    // Without a draw attribute there is no frame to lay out in: the call goes straight to the
    // clean-up and answers 0.
    if (m_attribute) {
        m_lineLimit = m_axis->GetLineLength(m_attribute->pixelFrame);
        // The pixel frame's edges are whole pixels (its right edge one less
        // where the frame ends on a whole pixel): a line is compared with the
        // frame's own length, which may be up to two pixels more.
        const CZorTextDrawAttribute::FrameF& unitFrame = m_attribute->unitFrame;
        const float exact = UnitsToPixels(vertical ? unitFrame.height : unitFrame.width);
        m_breakLimit = float(m_lineLimit);
        // Takes the exact length where it exceeds the pixel frame by less than two pixels. With a
        // limit of 200, an exact 201.4 gives 201.4, while 203 or 199.5 leaves 200.
        if (exact > m_breakLimit && exact < m_breakLimit + 2.0f) m_breakLimit = exact;
        m_noRoom = m_breakLimit <= 0;
        // Taken before the paragraphs are broken again; FitTableCellToText compares the new text
        // height with this one.
        if (m_layoutKind == ZorLayoutTextBody && text->GetDocumentSite())
            text->GetDocumentSite()->GetExtentRect(m_extentBefore);

        float stack = 0;
        RECT total{};
        bool any = false;
        for (int i = 0; i < text->GetDocumentCount(); ++i) {
            // The parameter is the reverse of autofit, hence the swapped 0 and 1.
            if (FormatDocument(i, autofit ? 0 : 1, 0, 1, overflowOff)) laidOut = 1;
            CZorTextDocumentSite* site = text->GetDocumentSite(i);
            if (!text->GetDocument(i) || !site || m_layoutKind != ZorLayoutOutline) continue;
            // Outline entries stack top to bottom.
            TextFloatRect extent{site->extentLeft, site->extentTop, site->extentRight, site->extentBottom};
            if (stack > 0) extent = m_axis->PlaceRect(extent, stack);
            site->extentLeft = extent.left;
            site->extentTop = extent.top;
            site->extentRight = extent.right;
            site->extentBottom = extent.bottom;
            // Entry heights add up: after entries of 20 and 30 the first has stayed in place, the
            // second was placed with 20, and the next gets 50.
            stack += extent.bottom - extent.top;
            // Left and top are cut down to whole pixels, right and bottom rounded to the nearest:
            // 10.6 becomes 10 as a left edge and 11 as a right edge.
            const RECT r{LONG(extent.left), LONG(extent.top), LONG(extent.right + 0.5f),
                         LONG(extent.bottom + 0.5f)};
            // The first rectangle is taken as it is, since uniting it with the zero rectangle
            // would pull the total to the origin.
            total = any ? RECT{std::min(total.left, r.left), std::min(total.top, r.top),
                               std::max(total.right, r.right), std::max(total.bottom, r.bottom)}
                        : r;
            any = true;
        }
        // FormatDocument leaves these on the last document it was given; fitting and anchoring
        // work on the first.
        m_document = text->GetDocument(0);
        m_site = text->GetDocumentSite(0);
        m_string = text->GetString(0);
        if (m_layoutKind == ZorLayoutTextBody) {
            if (laidOut || fit) {
                // Fitting comes before anchoring because it may move layoutRect, which the
                // anchoring reads while the text is being edited.
                const int fitted = FitFrameToText(fit);
                if (out) *out = fitted;
                ComputeAnchorOffsets(text, m_document, m_site);
            }
        } else if (any) {
            m_attribute->layoutRect = total;
        }
    }

    if (m_document) m_document->SetUseOverride(false);
    ResetPass();
    painter->SetVertical(0);
    ClearCallCaches();
    m_kindFormat = CZorTextFormatRef();
    m_context.Clear();
    m_inProgress = 0;
    return laidOut;
}

void CZorTextFormater::ResetPass()
{
    m_painter = nullptr;
    m_text = nullptr;
    m_document = nullptr;
    m_site = nullptr;
    m_string = nullptr;
    m_paragraph = nullptr;
    m_paraSite = nullptr;
    // The observer serves one layout call and has to be set again before the next.
    m_scaleObserver = nullptr;
    m_extentBefore = RECT{};
    m_noRoom = false;
}

// Moves the style context to the level first, because the paragraph's data is resolved from it.
// Force is for callers whose currentLevel does not yet describe the context: a first paragraph at
// level 0 would otherwise match the starting value 0 and be resolved without its level style.
void CZorTextFormater::BringToLevel(CZorTextParagraph& paragraph, int level, bool force, int& currentLevel)
{
    if (force || level != currentLevel) EnsureTextLevelStyle(m_context, level, m_context.index);
    currentLevel = level;
    if (!paragraph.IsResolved()) ResolveParaData(m_context, paragraph);
}

const CZorTextFont& CZorTextFormater::EffectiveFontAt(int position, int level)
{
    CZorTextString::Iterator it = m_string->Begin() + position;
    // Resolved as the line breaking does: a run resolved before in this
    // call gives its answer again.
    if (!it->IsFontValid() || !it->IsBrushValid()) ResolveEffectiveFormat(m_context.index, it, level);
    // The reference is to the font inside the character's effective format; copy it before
    // changing it.
    return it->GetEffectiveFormat().GetFont();
}

// Returns a copy, so the override applied below does not reach the cached effective format. For a
// paragraph starting at or past the string's end it gives a default font and leaves the painter's
// font as it was.
CZorTextFont CZorTextFormater::EmptyParagraphFont(CZorTextParagraph& paragraph, int level)
{
    CZorTextFont font;
    const int start = int(paragraph.GetStart());
    if (start >= m_string->Length()) return font;
    font = EffectiveFontAt(start, level);
    ApplyDrawAttributeFont(font, m_attribute);
    m_painter->SetFont(font);
    return font;
}

void CZorTextFormater::ApplyDrawAttributeFont(CZorTextFont& font, const CZorTextDrawAttribute* attribute)
{
    if (!attribute || !attribute->useOverrideFont) return;
    // The override font replaces the run's font as a whole; italic, strikeout and underline alone
    // are carried over from the run.
    CZorTextFont merged(attribute->overrideFont);
    for (const DWORD key : {ZorFontKey::Italic, ZorFontKey::Strikeout, ZorFontKey::Underline}) {
        // Any value above 0 counts as on; 0 and negative values are written as off.
        merged.SetInt(key, font.GetInt(key) > 0 ? 1 : 0, PARAM_LONG);
        merged.UpdateRegularFlag();
    }
    font = merged;
}

int CZorTextFormater::FormatDocument(int index, int noAutofit, int scaleHint, int growBack, int overflowOff)
{
    if (!m_text) return 0;
    m_document = m_text->GetDocument(index);
    m_site = m_text->GetDocumentSite(index);
    m_string = m_text->GetString(index);
    if (!m_document || !m_site || !m_string || !m_painter || !m_attribute) return 0;
    CZorTextDocument& document = *m_document;
    CZorTextDocumentSite& site = *m_site;
    m_numbering.Restart();
    m_context.index = index;

    const int count = document.ParagraphCount();
    // Sites left over from paragraphs that are gone are dropped.
    while (site.ParagraphSiteCount() > count)
        site.EraseParagraphSite(site.ParagraphSiteCount() - 1);
    // The loop above removes sites from the end, so those that stay keep their index and still
    // match their paragraphs.
    site.ReserveParagraphSites(count);

    // First pass: break the dirty paragraphs into lines.
    int laidOut = 0;
    int level = 0;
    // The counters are noted for the second pass, which needs them for empty paragraphs when
    // m_numbering has already run to the end of the document.
    std::vector<WORD> usedCounters(size_t(count), 0);
    for (int p = 0; p < count; ++p) {
        CZorTextParagraph& paragraph = *document.ParagraphAt(p);
        CZorTextParagraphSite* paraSite = site.ParagraphSiteAt(p);
        if (!paraSite) paraSite = site.InsertParagraphSite(p, CZorTextParagraphSite());
        BringToLevel(paragraph, paragraph.GetLevel(), p == 0, level);
        const CZorTextParaData& data = paragraph.GetResolvedData();
        // Before and After run for clean paragraphs too; skipping them would give the paragraphs
        // that follow a wrong number.
        const WORD counter = m_numbering.Before(data, level);
        usedCounters[size_t(p)] = counter;
        m_paragraph = &paragraph;
        m_paraSite = paraSite;
        if (paraSite->dirty) {
            paraSite->Clear();
            if (paragraph.GetLength() > 0) {
                BreakParagraph(data, index, level, counter, p == count - 1, p == 0);
            } else {
                // Called for its effect on the painter: the font set there is what the empty
                // paragraph is laid out with.
                EmptyParagraphFont(paragraph, level);
                int other = 0, first = 0;
                // The bullet comes first because it fills in first, the start the empty paragraph
                // is laid out from. It is placed once more after the layout, then with the size
                // flag set.
                PlaceBullet(data, other, index, level, first, counter, false);
                Axis().LayOutEmptyParagraph(m_context, *m_painter, m_layoutKind, paragraph, *paraSite, first);
                PlaceBullet(data, other, index, level, first, counter, true);
            }
            // An outline has no alignment pass, so its paragraphs are finished here; those of a
            // text body stay dirty until the second pass.
            if (m_layoutKind == ZorLayoutOutline) paraSite->dirty = 0;
            laidOut = 1;
        }
        m_numbering.After(data, level, paragraph.GetLength() > 0);
    }
    if (laidOut) Axis().StackParagraphs(m_context, count, document, site);

    // Second pass: align every paragraph of a text body.
    if (laidOut && m_layoutKind == ZorLayoutTextBody) {
        const bool wrap = document.GetWordWrap() != 0 && !m_noRoom;
        float length = float(m_lineLimit);
        // Unwrapped lines are aligned within the text's own extent, cut to whole pixels (182.7
        // gives 182), and not within the frame.
        if (!wrap) length = float(LONG(m_vertical ? site.extentBottom : site.extentRight));
        bool aligned = false;
        std::vector<int> empties;
        for (int p = 0; p < count; ++p) {
            CZorTextParagraph& paragraph = *document.ParagraphAt(p);
            CZorTextParagraphSite& paraSite = *site.ParagraphSiteAt(p);
            // The first pass left the style context at the last paragraph's level, so the levels
            // are walked again from the start.
            BringToLevel(paragraph, paragraph.GetLevel(), p == 0, level);
            const CZorTextParaData& data = paragraph.GetResolvedData();
            const int alignment = AlignmentOf(data);
            if (alignment != ZorAlignLeft || !wrap) {
                m_paragraph = &paragraph;
                m_paraSite = &paraSite;
                if (paragraph.GetLength() > 0) {
                    TextFloatRect& box = paraSite.box;
                    // Start and end run along the line: top and bottom for vertical text, left and
                    // right otherwise.
                    float start = m_vertical ? box.top : box.left;
                    float end = m_vertical ? box.bottom : box.right;
                    if (alignment == ZorAlignLeft)
                        start = 0;
                    else
                        AlignParagraphLines(data, end, start, length);
                    const CZorTextParagraphLine* last =
                        paraSite.LineCount() > 0 ? paraSite.LineAt(paraSite.LineCount() - 1) : nullptr;
                    if ((last && last->charCount > 0) || alignment == ZorAlignRight) {
                        // The paragraph mark's box sits one past the last character and is put at
                        // the paragraph's end, 3 pixels long: an end of 140 gives 140 to 143. Its
                        // alignment offset is zero because end is already the edge after aligning.
                        CZorTextCharBox mark = paraSite.CharBoxAt(int(paragraph.GetLength()));
                        mark.left = end;
                        mark.right = end + 3;
                        mark.alignmentOffset = 0;
                        paraSite.SetCharBox(int(paragraph.GetLength()), mark);
                    }
                    // The box takes in a bullet that stands before the text.
                    if (data.HasBullet()) start = std::min(start, paraSite.FirstBulletBoundary());
                    (m_vertical ? box.top : box.left) = start;
                    (m_vertical ? box.bottom : box.right) = end;
                } else {
                    EmptyParagraphFont(paragraph, level);
                    const int start =
                        EmptyParagraphStart(usedCounters[size_t(p)], level, alignment, data, index, length);
                    Axis().LayOutEmptyParagraph(m_context, *m_painter, m_layoutKind, paragraph, paraSite,
                                                start);
                    // Remembered so that these sites count as dirty during the second
                    // StackParagraphs call and are clean after it. An entry here goes with aligned
                    // being set, so the marks made after the loop are taken off again.
                    empties.push_back(p);
                }
                aligned = true;
            }
            paraSite.dirty = 0;
        }
        for (int p : empties)
            site.ParagraphSiteAt(p)->dirty = 1;
        if (aligned) {
            Axis().StackParagraphs(m_context, count, document, site);
            for (int p : empties)
                site.ParagraphSiteAt(p)->dirty = 0;
        }
    }

    // Autofit.
    if (!noAutofit) {
        if (!document.storedScalePending) {
            ShrinkOnOverflow(index, scaleHint, growBack, overflowOff);
        } else {
            // The stored scale gets one try: the flag is cleared first, and if the scale is not
            // applied the usual shrinking runs.
            document.storedScalePending = 0;
            if (!ApplyStoredFontScale(index)) ShrinkOnOverflow(index, scaleHint, growBack, overflowOff);
        }
    } else {
        document.storedScalePending = 0;
    }
    // Reports whether the first pass laid out a paragraph; what autofit did does not change the
    // answer.
    return laidOut;
}

// Fitting and anchoring

int CZorTextFormater::FitFrameToText(int fit)
{
    // Answers what the host says when it is asked to fit itself to the frame, and 0 otherwise.
    // Where no host is asked, the fitted frame may instead be stored as the layout rectangle.
    if (m_layoutKind == ZorLayoutOutline || !m_text || !m_document || !m_site || !m_attribute) return 0;
    RECT frame = m_attribute->pixelFrame;
    // Keeps the frame at least 5 pixels each way: edges of 100 and 102 become 100 and 105.
    frame.right = std::max(frame.right, frame.left + 5);
    frame.bottom = std::max(frame.bottom, frame.top + 5);
    RECT extent;
    m_site->GetExtentRect(extent);
    const int anchor = m_document->GetAnchor();
    int alignment = ZorAlignLeft;
    if (CZorTextParagraph* first = m_document->ParagraphAt(0)) {
        int level = first->GetLevel();
        // Forced, since the passes before may have left the style context at another level.
        BringToLevel(*first, level, true, level);
        alignment = AlignmentOf(first->GetResolvedData());
    }
    // Text in a table cell leaves here: the host is asked only if the cell must be resized, with
    // the frame as the cell fitting has changed it.
    if (m_text->IsInTableCell()) return FitTableCellToText(frame) ? m_text->FitHostToText(frame) : 0;

    const ZorAutofitKind autofit = m_document->GetAutofitKind();
    const int wrap = m_noRoom ? 0 : m_document->GetWordWrap();
    bool changed = false;
    // Shape autofit comes first, whatever the wrapping. Growing the frame of wrapped text does not
    // set changed, so outside editing a text on a host then goes on only when fit asks for it.
    if (autofit == ZorAutofitShape)
        changed = Axis().FitFrameToText(extent, anchor, alignment, wrap, frame);
    else if (wrap)
        Axis().GrowFrameToText(extent, anchor, frame);
    else
        changed = Axis().FitRectToText(extent, anchor, alignment, frame, true);
    if (m_text->GetHost()) {
        if (m_text->GetEditing()) {
            const RECT& rect = m_attribute->layoutRect;
            // Frame and extent are moved by the layout rectangle's corner before the comparison:
            // with the corner at (50, 20), a frame of 0,0,100,40 becomes 50,20,150,60. If both
            // then equal the rectangle, nothing is left to do.
            frame = Offset(frame, rect.left, rect.top);
            extent = Offset(extent, rect.left, rect.top);
            if (SameRect(frame, rect) && SameRect(extent, rect)) return 0;
            if (autofit == ZorAutofitShape) return m_text->FitHostToText(frame);
        } else {
            if (!changed && !fit) return 0;
            if (autofit == ZorAutofitShape) return m_text->FitHostToText(frame);
        }
    }
    m_attribute->layoutRect = frame;
    return 0;
}

int CZorTextFormater::FitTableCellToText(RECT& rect)
{
    if (!m_text || !m_attribute || !m_document || !m_site) return 0;
    RECT extent;
    m_site->GetExtentRect(extent);
    if (extent.right <= extent.left || extent.bottom <= extent.top) return 0;
    const Qel::Shape::Table::Cell* cell = m_text->GetCellHost();
    // Cells are fitted while their text is edited, and for horizontal text alone.
    if (!m_text->GetEditing() || !cell || m_document->IsVertical()) return 0;
    // Frame, text and cell heights, and the text's height before this
    // layout (pixels).
    const LONG f = rect.bottom - rect.top;
    const LONG t = extent.bottom - extent.top;
    constexpr float kPixelsPerUnit = 96.0f / Qel::Shape::kEmuPerInchF;
    const float row = cell->GetFrameHeight() * kPixelsPerUnit;
    // The cell's height less its two margins, each margin cut to whole pixels first: a row of 60
    // with margins of 4.8 gives 60 - 4 - 4 + 0.5, so 52.
    const LONG v = LONG(row - float(LONG(cell->margins[1] * kPixelsPerUnit)) -
                        float(LONG(cell->margins[3] * kPixelsPerUnit)) + 0.5f);
    const LONG q = m_extentBefore.bottom - m_extentBefore.top;
    // True when the text got shorter and had exactly filled the cell before, so the cell may
    // follow it down. With v 52, going from 52 to 36 shrinks the cell; going from 40 to 36 does
    // not, as the cell was already taller than its text.
    const bool shrinks = t < q && q == v;
    bool resize = false;
    RECT s = rect;
    switch (m_document->GetAnchor()) {
    case ZorAnchorMiddle:
        // Text that outgrows both frame and cell makes the cell grow: f 40, v 40 and t 52 give a
        // rectangle of 52 from the same top.
        if (t >= f && v < t) {
            s.bottom = s.top + t;
            resize = true;
        } else if (t <= f && shrinks) {
            s.bottom = s.top + t;
            resize = true;
        } else {
            // Centres the text without resizing the cell. The halves are cut separately: f 41 and
            // t 20 give 20 - 10, so the top moves down by 10.
            s.top = s.top + LONG(float(f) * 0.5f) - LONG(float(t) * 0.5f);
            s.bottom = s.top + t;
        }
        break;
    case ZorAnchorBottom:
        // While the cell has room the bottom edge stays: f 40, t 50 and v 60 move the top up by
        // 10. Where the cell itself is to be resized, the branches below keep the top and move the
        // bottom instead.
        if (t >= f && v >= t && f < t) {
            s.top = s.bottom - t;
        } else if (t < f || v >= t) {
            if (shrinks) {
                resize = true;
                s.bottom = s.top + t;
            } else {
                s.top = s.bottom - t;
            }
        } else {
            resize = true;
            s.bottom = s.top + t;
        }
        break;
    default:
        // Resizes when the text is too tall for the cell, or when it shrinks and is no taller than
        // the frame. The bottom follows the text in either case.
        if ((t >= f && v < t) || (!(t >= f && f < t) && shrinks)) resize = true;
        s.bottom = s.top + t;
        break;
    }
    if (!SameRect(s, rect)) {
        // The caller's rectangle and the layout rectangle change together, also when no resize is
        // asked for.
        rect = s;
        m_attribute->layoutRect = s;
    }
    if (!resize) return 0;
    m_attribute->refit = 1;
    return 1;
}

void CZorTextFormater::ComputeAnchorOffsets(CZorTextObject* text, CZorTextDocument* document,
                                            CZorTextDocumentSite* site)
{
    CZorTextDrawAttribute* attribute = text ? text->GetDrawAttribute() : nullptr;
    if (!attribute || !document || !site) return;
    if (text->GetLayoutKind() == ZorLayoutOutline) {
        attribute->offsetX = attribute->offsetY = 0;
        return;
    }
    // The first paragraph's resolved settings (empty ones without it).
    static const CZorTextParaData kNoData;
    // The first paragraph's settings speak for the whole text.
    const CZorTextParaData* first = &kNoData;
    if (CZorTextParagraph* paragraph = document->ParagraphAt(0)) {
        int level = paragraph->GetLevel();
        BringToLevel(*paragraph, level, true, level);
        first = &paragraph->GetResolvedData();
    }
    const CZorTextParaData& data = *first;
    RECT extent;
    site->GetExtentRect(extent);
    const bool editing = text->GetEditing() != 0;
    float offsets[2];
    Axis().GetAnchorOffsets(editing ? attribute->layoutRect : attribute->pixelFrame, extent, *document,
                            offsets, data, text->IsInTableCell());
    // Text in a frame without room stands centred on it.
    const auto centreWithoutRoom = [&](const RECT& frame) {
        // The shift is along the line, so x for horizontal and y for vertical text. A frame length
        // of -6 and a text of 30 give 0.5 * (-6 - 30) = -18: the text starts 18 pixels before the
        // frame and sticks out equally on both sides.
        if (m_noRoom)
            offsets[m_vertical ? 1 : 0] =
                0.5f * float(Axis().GetLineLength(frame) - Axis().GetLineLength(extent));
    };
    centreWithoutRoom(editing ? attribute->layoutRect : attribute->pixelFrame);
    // Stored before the second computation, which reuses the same array.
    attribute->offsetX = offsets[0];
    attribute->offsetY = offsets[1];
    if (editing) {
        // While editing, the layout rectangle and the pixel frame can differ, so each gets its own
        // offsets; otherwise one computation serves both pairs.
        Axis().GetAnchorOffsets(attribute->pixelFrame, extent, *document, offsets, data,
                                text->IsInTableCell());
        centreWithoutRoom(attribute->pixelFrame);
    }
    attribute->frameOffsetX = offsets[0];
    attribute->frameOffsetY = offsets[1];
}

int CZorTextFormater::AlignmentOf(const CZorTextParaData& data) const
{
    return m_noRoom ? ZorAlignCentre : data.GetAlignment();
}

const LineBreakRuleRecord* CZorTextFormater::RuleObject() const
{
    // The cast is unchecked: the text's owner object has to be a line-break rule record or null.
    return m_text ? static_cast<const LineBreakRuleRecord*>(m_text->GetOwnerObject()) : nullptr;
}

bool CZorTextFormater::WesternRule() const
{
    // Asks the factory at each call, so a change of the host's mode counts from the next question
    // on.
    return GetHostLineBreakMode(m_contentsFactory) == 2;
}

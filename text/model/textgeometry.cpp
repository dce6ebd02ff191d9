/*
 * Maps characters of a laid-out text to areas on the page and carries changes of a text over to
 * its host shape and runs. For a hyperlink hit, the link's range is split by paragraph and by
 * line, each piece becomes a turned quad in pixels, and the point is tested against the quads. The
 * corners of a single character come from the same paragraph, line and character boxes, but stay
 * in layout units. After a host was resized, its group and attached connectors are brought up to
 * date; the bulk changes to face indexes and font scale end by clearing the text's caches.
 */
#include "text/model/textgeometry.h"

#include "shape/editor/rangeoperations.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/formtree.h"
#include "shape/form/worldtransform.h"
#include "shape/table/table.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/fontmanager.h"
#include "text/model/texthyperlink.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <cmath>
#include <map>

using Qel::Shape::PointF;

namespace {

// The text's own face table comes first, the font manager's is the fallback. Remapping reads and
// adds in this same table, so the new indexes fit the table the text uses.
FaceNameTable& TextGeometryTableOf(const CZorTextObject& text)
{
    FaceNameTable* table = text.GetFaceNameTable();
    return table ? *table : TextFontManagerObject()->GetFaceNameTable();
}

// A face-set index under one key moved to another key: the same faces added
// there. False when the old key has no such set.
bool RemapFaceIndex(FaceNameTable& table, int index, const FaceTableKey& oldKey, const FaceTableKey& newKey,
                    WORD& out)
{
    // The output is written only on success, so a caller must check the result before using it.
    FaceMap faces;
    if (!table.GetEntry(index, faces, oldKey)) return false;
    out = table.AddEntry(faces, newKey);
    return true;
}

} // namespace

// TextRegion

void TextRegion::AddRectangle(const RECT& rect, float degrees, const PointF& centre)
{
    // The corners follow the outline, so neighbours in the array share an edge; Contains relies on
    // this order.
    std::array<PointF, 4> quad = {
        PointF{float(rect.left), float(rect.top)}, PointF{float(rect.right), float(rect.top)},
        PointF{float(rect.right), float(rect.bottom)}, PointF{float(rect.left), float(rect.bottom)}};
    if (degrees != 0) {
        const double radians = double(degrees) * 3.14159265358979323846 / 180.0;
        const double c = std::cos(radians), s = std::sin(radians);
        // With y growing downwards a positive angle turns clockwise on screen: at 90 degrees about
        // (0,0) the corner (10,0) goes to (0,10).
        for (PointF& p : quad) {
            const double dx = p.x - centre.x, dy = p.y - centre.y;
            p = PointF{float(centre.x + dx * c - dy * s), float(centre.y + dx * s + dy * c)};
        }
    }
    m_quads.push_back(quad);
}

bool TextRegion::Contains(const POINT& point) const
{
    // Testing the centre leaves the right and bottom edges out: a quad from 0 to 10 holds pixels 0
    // (0.5) to 9 (9.5), but not 10 (10.5).
    const double px = point.x + 0.5, py = point.y + 0.5; // the pixel's centre
    for (const auto& quad : m_quads) {
        bool inside = false;
        // An even-odd test: each edge crossed to the right of the point flips the result. Starting
        // j at 3 includes the closing edge from the last corner to the first. An edge counts only
        // when its ends lie on different sides of py, so the division never meets a horizontal
        // edge.
        for (size_t i = 0, j = 3; i < 4; j = i++) {
            const PointF& a = quad[i];
            const PointF& b = quad[j];
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        if (inside) return true;
    }
    return false;
}

TextRegion HyperlinkRegion(int paragraphIndex, const CZorTextDocumentSite& site,
                           const CZorTextDocument& document, int first, int last, const RECT& frame,
                           float offsetX, float offsetY, float rotation)
{
    TextRegion region;
    const CZorTextParagraph* paragraph = document.ParagraphAt(paragraphIndex);
    const CZorTextParagraphSite* psite = site.ParagraphSiteAt(paragraphIndex);
    if (!paragraph || !psite) return region;
    // The given positions count from the start of the text, lines and boxes from the start of the
    // paragraph. In a paragraph starting at 40, the range 43..47 becomes 3..7. An empty paragraph
    // gets 0 as its last character.
    const int start = int(paragraph->GetStart());
    const int lastChar = std::max(0, int(paragraph->GetLength()) - 1);
    const int from = first < 0 ? 0 : first - start;
    const int to = last < 0 ? lastChar : last - start;
    int firstLine = 0, lastLine = 0;
    // A range that starts before this paragraph, or whose ends lie on no line, gives an empty
    // region.
    if (from < 0 || to < 0 || !psite->LineOfChar(DWORD(from), &firstLine) ||
        !psite->LineOfChar(DWORD(to), &lastLine))
        return region;
    const bool vertical = const_cast<CZorTextDocument&>(document).IsVertical();
    const PointF centre{float(frame.left + (frame.right - frame.left) / 2),
                        float(frame.top + (frame.bottom - frame.top) / 2)};
    for (int i = firstLine; i <= lastLine; ++i) {
        const CZorTextParagraphLine* line = psite->LineAt(i);
        if (!line) continue;
        const int lineFirst = int(line->firstChar);
        const int lineLast = int(line->firstChar + line->charCount) - 1;
        const CZorTextCharBox& a = psite->CharBoxAt(std::max(from, lineFirst));
        const CZorTextCharBox& b = psite->CharBoxAt(std::min(to, lineLast));
        const LONG along0 = LONG(a.left + a.alignmentOffset), along1 = LONG(b.right + b.alignmentOffset);
        const LONG t = LONG(line->top);
        RECT rect;
        if (!vertical) {
            rect = {along0, t, along1, LONG(float(t) + line->height)};
            const LONG down = LONG(float(psite->spaceBefore) + psite->box.top);
            rect.top += down;
            rect.bottom += down;
        } else {
            // In vertical text the line's top is its right edge and characters run down the y
            // axis. With top 30 and height 10 the band is 21..30 before the paragraph's shift.
            rect = {LONG(float(t) - line->height + 1), along0, t, along1};
            const LONG right = LONG(float(psite->spaceAfter) + psite->box.left);
            rect.left += right;
            rect.right += right;
        }
        const LONG dx = LONG(offsetX) + frame.left, dy = LONG(offsetY) + frame.top;
        rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
        // The rotation is cut to whole degrees, so 29.7 turns the rectangle by 29. Each line is
        // turned about the centre of the whole frame, not its own.
        region.AddRectangle(rect, float(LONG(rotation)), centre);
    }
    return region;
}

const CZorTextHyperLink* HyperlinkAtPoint(CZorTextObject& text, const PointF& point, float rotation)
{
    const CZorTextDocument* document = text.GetDocument();
    const CZorTextDocumentSite* site = text.GetDocumentSite();
    if (!document || !site) return nullptr;
    // The regions are in pixels, so the point is converted before the search.
    const POINT pixel{UnitsToPixelsTrunc(point.x), UnitsToPixelsTrunc(point.y)};
    const CZorTextDrawAttribute& attribute = *text.GetDrawAttribute();
    const CZorTextRangeDatas& ranges = document->RangeDatas();
    for (int i = 0; i < ranges.GetCount(); ++i) {
        const auto* link = dynamic_cast<const CZorTextHyperLink*>(ranges.GetAt(i));
        if (!link) continue;
        int firstParagraph = 0, lastParagraph = 0;
        if (!document->ParagraphOfChar(link->GetStart(), firstParagraph) ||
            !document->ParagraphOfChar(int(link->GetEnd()) - 1, lastParagraph))
            return nullptr;
        for (int p = firstParagraph; p <= lastParagraph; ++p) {
            // The link's end is exclusive. For a link from 5 to 30 over paragraphs 0..9, 10..19
            // and 20..39, the first is tested from 5 to its end, the second whole, and the third
            // from its start to 29.
            const int first = p == firstParagraph ? link->GetStart() : -1;
            const int last = p == lastParagraph ? int(link->GetEnd()) - 1 : -1;
            const TextRegion region = HyperlinkRegion(p, *site, *document, first, last, attribute.pixelFrame,
                                                      attribute.offsetX, attribute.offsetY, rotation);
            // Where links overlap, the first in the range list wins.
            if (region.Contains(pixel)) return link;
        }
    }
    return nullptr;
}

Qel::Shape::Form* GetHostShape(const CZorTextObject& text)
{
    // A cell's text is hosted by the table the cell belongs to.
    if (const Qel::Shape::Table::Cell* cell = text.GetCellHost()) return cell->GetTable();
    // A host that isn't a form gives null, just as a missing host does.
    return dynamic_cast<Qel::Shape::Form*>(text.GetHost());
}

int HostFollowsText(CZorTextObject* text)
{
    if (!text || !text->GetDocument()) return 0;
    if (text->IsInTableCell()) return 1;
    CZorTextDocument& document = *text->GetDocument();
    // The override flag is state of the document itself, so its value is kept and put back once
    // autofit and wrap have been read. For these reads it is on exactly when an override set
    // exists.
    const bool kept = document.GetUseOverride();
    document.SetUseOverride(document.OverrideSet().Get() != nullptr);
    const bool follows = document.GetAutofitKind() == ZorAutofitShape || document.GetWordWrap() == 0;
    document.SetUseOverride(kept);
    return follows ? 1 : 0;
}

namespace {

// The handle by which a tree of the list holds the form; empty when none.
Qel::Memory::SharePtr<Qel::Shape::Form> HandleInTree(const Qel::Memory::SharePtr<Qel::Shape::Form>& form,
                                                     const Qel::Shape::Form& wanted)
{
    // A depth-first search by address. It hands back the share pointer the tree already holds,
    // which the connector calls need instead of a plain reference.
    if (!form.Get()) return {};
    if (form.Get() == &wanted) return form;
    for (int i = 0; i < form->GetChildCount(); ++i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        form->GetChild(child, i);
        if (Qel::Memory::SharePtr<Qel::Shape::Form> found = HandleInTree(child, wanted); found.Get())
            return found;
    }
    return {};
}

} // namespace

void AfterHostFit(CZorTextObject& text, const Qel::Shape::Forms* forms)
{
    if (!HostFollowsText(&text)) return;
    Qel::Shape::Form* shape = GetHostShape(text);
    if (!shape) return;
    Qel::Shape::Form& root = Qel::Shape::FindRootForm(*shape);
    // A shape outside any group is its own root and needs no refit.
    if (&root != shape) Qel::Shape::FitGroupToChildren(root);
    // Without a form list only the group is refitted; text in a table cell also stops here.
    if (text.IsInTableCell() || !forms) return;
    // The connectors of the page that end on the resized shape follow it,
    // each keeping the sites it is attached to.
    Qel::Memory::SharePtr<Qel::Shape::Form> host;
    for (const Qel::Shape::Forms::FormPtr& form : *forms)
        if (!host.Get()) host = HandleInTree(form, *shape);
    // A host found in none of the listed trees leaves the connectors as they are.
    if (!host.Get()) return;
    const Qel::Shape::FormHandles scan(forms->begin(), forms->end());
    Qel::Shape::FormHandles connectors;
    Qel::Shape::Api::CollectAttachedConnectors(connectors, scan, Qel::Shape::FormHandles{host});
    Qel::Shape::UpdateConnectorsInRange(false, connectors.begin(), connectors.end());
}

int RemapFaceIndexes(Qel::Shape::Contents* contents, const FaceTableKey& oldKey, const FaceTableKey& newKey)
{
    auto* text = dynamic_cast<CZorTextObject*>(contents);
    if (!text || !text->GetDocument() || !text->GetString()) return 0;
    FaceNameTable& table = TextGeometryTableOf(*text);
    // Each face set is looked up once. Every bullet face and run face found
    // under the old key is set again, also when its set keeps its index
    // under the new key: the bullet then keeps its own face (it no longer
    // follows the text's) and the run is marked as formatted.
    std::map<int, int> moved; // old index -> new index, -1 when the old key has no such set
    // Misses are remembered as -1 so that they aren't looked up again either. The map holds int
    // because a WORD index runs from 0 to 65535 and leaves no room for such a mark.
    const auto remap = [&](int index, WORD& out) {
        auto it = moved.find(index);
        if (it == moved.end()) {
            WORD to = 0;
            it = moved.emplace(index, RemapFaceIndex(table, index, oldKey, newKey, to) ? int(to) : -1).first;
        }
        if (it->second < 0) return false;
        out = WORD(it->second);
        return true;
    };
    CZorTextDocument& document = *text->GetDocument();
    for (int i = 0; i < document.ParagraphCount(); ++i) {
        CZorTextParagraph& paragraph = *document.ParagraphAt(i);
        // The mark is dropped for paragraphs without a bullet face too, as their effective data
        // may also rest on the old key.
        paragraph.SetResolved(false);
        WORD face = 0, to = 0;
        if (paragraph.GetParaData().GetBulletFont(face) && remap(face, to))
            paragraph.ParaData().Bullet().SetFont(to);
    }
    CZorTextString& string = *text->GetString();
    for (auto it = string.Begin(); it != string.End(); ++it) {
        const CZorTextFont& font = it->GetRunFormat().GetFont();
        WORD to = 0;
        // A run without a face of its own is skipped: setting one would stop it from inheriting.
        if (!font.Has(ZorFontKey::FaceIndex) || !remap(font.GetFaceIndex(), to)) continue;
        // The font belongs to an interned format that other characters may share, so a copy is
        // changed and set on this character.
        CZorTextFont changed(font);
        changed.SetFaceIndex(to);
        it->SetFontWithMask(changed, 0xFFFF);
    }
    text->ClearCaches(0);
    return 1;
}

void ResetFontScale(Qel::Shape::ContentsSite* host)
{
    if (!host) return;
    Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
    host->GetContents(contents);
    // An empty contents pointer needs no check here: the cast in the other overload turns null
    // into null, and that returns at once.
    ResetFontScale(contents.Get());
}

void ResetFontScale(Qel::Shape::Contents* contents)
{
    auto* text = dynamic_cast<CZorTextObject*>(contents);
    if (!text || !text->GetDocument() || !text->GetString()) return;
    // The scale is applied where fonts are resolved; the runs carry their own
    // sizes, so back at 100 % they show them again.
    ParamSetInt(text->GetDocument()->BaseSet(), ZorBodyKey::FontScale, 10000, PARAM_LONG);
    text->ClearCaches(3);
    // The stored line and character boxes were measured at the shrunk sizes, so they have to go
    // along with the caches.
    text->ClearParagraphSites();
}

// Both pointers stay null for a position outside the text. The paragraph can be set while the site
// is still null, so callers must check each.
CharacterPlace CharacterPlaceOf(const CZorTextObject& text, int index, int position)
{
    CharacterPlace place;
    const CZorTextDocument* document = text.GetDocument(index);
    const CZorTextDocumentSite* site = text.GetDocumentSite(index);
    int paragraph = 0;
    if (!document || !document->ParagraphOfChar(position, paragraph)) return place;
    place.paragraph = document->ParagraphAt(paragraph);
    place.site = site ? site->ParagraphSiteAt(paragraph) : nullptr;
    return place;
}

// Corner 1 is the top left and corner 2 the bottom right in both directions. No frame, offset or
// rotation is applied, unlike in HyperlinkRegion. On a result of 0 the corners are left untouched.
int CharacterCornersOf(const CZorTextObject& text, int index, int position, POINT& corner1, POINT& corner2)
{
    const CZorTextDocumentSite* site = text.GetDocumentSite(index);
    const CZorTextDocument* document = text.GetDocument(index);
    if (!site || !document) return 0;
    const bool vertical =
        text.GetLayoutKind() == ZorLayoutTextBody && const_cast<CZorTextDocument*>(document)->IsVertical();
    int p = 0;
    if (!document->ParagraphOfChar(position, p)) return 0;
    const CZorTextParagraphSite* psite = site->ParagraphSiteAt(p);
    const CZorTextParagraph* entry = document->ParagraphAt(p);
    if (!psite || !entry) return 0;
    const DWORD offset = DWORD(std::max(0, position - int(entry->GetStart())));
    int lineIndex = 0;
    const CZorTextParagraphLine* line = psite->LineOfChar(offset, &lineIndex);
    if (!line) return 0;
    RECT extent, box;
    site->GetExtentRect(extent);
    psite->GetBoxRect(box);
    const LONG lead = psite->spaceBefore;
    // An empty paragraph has no character box, so its own box stands in. In horizontal text the
    // height is at least 55 units: a box 20 high still gives corners 55 apart.
    if (entry->GetLength() == 0) {
        if (vertical) {
            corner1 = {box.left - lead, box.top};
            corner2 = {box.right - lead, box.bottom};
        } else {
            corner1 = {box.left, box.top + extent.top - lead};
            corner2 = {box.right, corner1.y + std::max<LONG>(box.bottom - box.top, 55)};
        }
        return 1;
    }
    // The line's extent across the text.
    const LONG base = vertical ? box.left : lead + extent.top + box.top;
    RECT k{0, 0, 0, 0};
    const LONG h = LONG(line->height);
    const LONG pos = LONG(line->top + float(base));
    LONG extra = 0;
    if (vertical) {
        k.right = pos;
        if (lineIndex == 0) {
            extra = lead;
            k.right = pos + lead;
        }
    } else {
        k.top = pos;
        // The first line also covers the space before the paragraph. The edge moves out by it and
        // extra grows by the same amount, so the opposite edge stays in place.
        if (lineIndex == 0) {
            extra = lead;
            k.top = pos - lead;
        }
    }
    // Outline layout takes 4 % of the line height, rounded to nearest: 50 gives 2 and 70 gives 3.
    // Other kinds use the paragraph's line spacing.
    const LONG gap = text.GetLayoutKind() == ZorLayoutOutline
                         ? LONG(4.0f * float(h) / 100.0f + (h >= 0 ? 0.5f : -0.5f))
                         : MulPercent(h, entry->GetParaData().GetLineSpacing());
    if (vertical) {
        k.right += gap;
        // Vertical lines are shifted right by the space after, as in HyperlinkRegion. The last
        // line then reaches back left over that space through extra.
        k.right += psite->spaceAfter;
    } else {
        k.top -= gap;
    }
    extra += gap;
    // For a horizontal first line at 100 with height 50, space before 10 and gap 2, the top is 88,
    // extra 12 and the bottom 150. If it is also the last line, a space after of 6 moves the
    // bottom to 156.
    if (lineIndex == psite->LineCount() - 1) extra += psite->spaceAfter;
    if (vertical)
        k.left = k.right - extra - h;
    else
        k.bottom = k.top + extra + h;
    const CZorTextCharBox& charBox = psite->CharBoxAt(int(offset));
    // The character box gives the extent along the line, and the alignment offset moves it to
    // where the aligned line really stands.
    const LONG a = LONG(charBox.alignmentOffset + charBox.left),
               b = LONG(charBox.alignmentOffset + charBox.right);
    if (vertical) {
        corner1 = {k.left, a};
        corner2 = {k.right, b};
    } else {
        corner1 = {a, k.top};
        corner2 = {b, k.bottom};
    }
    return 1;
}

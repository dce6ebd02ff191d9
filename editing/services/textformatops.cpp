/*
 * Writes formatting records into the list styles that masters, layouts and placeholders pass on to
 * their text, swaps one typeface for another across a slide master and its layouts, and brackets
 * shape edits with a repaint. The style entry points pick a list style and the styles it inherits
 * from, then hand copies of its levels to FmtDispatch, which chooses the font, fill or paragraph
 * routine by the class of the set. Changed copies are put back into the style, so a level record
 * shared with another style stays as it was. Stepping commands start from the level's own value
 * and fall back to the inherited one. BeginShapeEdit must run before a change and EndShapeEdit
 * after it, because the area to repaint joins the bounds from both moments.
 */
#include "editing/services/textformatops.h"

#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/model/textservices.h"
#include "document/pages/baseslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/markersite.h"
#include "shape/core/degree.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/style/color.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shadow.h"
#include "text/edit/texteditor.h"
#include "text/edit/textformatchanger.h"
#include "text/edit/textformatsets.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/fonts/themefontscheme.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/textbrush.h"
#include "text/model/textbulletpicture.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"

#include <algorithm>
#include <cmath>
#include <set>

using Qel::Memory::SharePtr;

namespace {

// A null set counts as lacking the item, so callers can pass the result of FmtSubSet without
// testing it first.
bool FmtHas(const CQelParameterSet& set, DWORD id)
{
    return set && set->HasItem(id);
}

// An item as a real, whether it was given as a real or as an integer.
float FmtReal(const CQelParameterSet& set, DWORD id)
{
    // A missing item and a stored zero both give 0, so callers ask FmtHas first wherever the two
    // must be told apart.
    ParameterItem item;
    if (!set || !set->GetItem(id, &item)) return 0.0f;
    if (item.type == PARAM_FLOAT || item.type == PARAM_FLOAT2) return item.value.fltVal;
    return static_cast<float>(item.GetInt());
}

// Gives a null set when the source is null. The result of the lookup is ignored on purpose:
// callers test the returned set itself.
CQelParameterSet FmtSubSet(const CQelParameterSet& set, DWORD id)
{
    CQelParameterSet out;
    if (set) (void)ParamGetSubSet(set, id, out);
    return out;
}

DWORD FmtClass(const CQelParameterSet& set)
{
    return set ? set->GetSetId() : 0;
}

// On failure the output keeps its value. Callers rely on this: they seed a default, try the level
// itself and then the inherited level, and the default survives if both lack the key.
bool FmtAttr(const DocTextParagraphProperties* level, DWORD key, LONG& out)
{
    if (!level || !FmtHas(level->GetAttributes(), key)) return false;
    out = ParamGetInt(level->GetAttributes(), key);
    return true;
}

// The same contract as FmtAttr, but for the level's default run properties; a level without a run
// record counts as lacking the key.
bool FmtRunAttr(const DocTextParagraphProperties* level, DWORD key, LONG& out)
{
    const DocTextRunProperties* run = level ? level->GetDefaultRunProperties().Get() : nullptr;
    if (!run || !FmtHas(run->GetAttributes(), key)) return false;
    out = ParamGetInt(run->GetAttributes(), key);
    return true;
}

// The level's default run properties as a record of its own to change.
std::unique_ptr<DocTextRunProperties> FmtOwnRun(const DocTextParagraphProperties& level)
{
    // A level without run properties starts from an empty record, so the caller has something to
    // fill in and must store it back with SetDefaultRunProperties for the change to take effect.
    const DocTextRunProperties* run = level.GetDefaultRunProperties().Get();
    return run ? run->Clone() : std::make_unique<DocTextRunProperties>();
}

// Moved 0.05 away from zero, in single precision.
float FmtRoundAway(float value)
{
    // Zero counts as positive and becomes 0.05.
    return value >= 0.0f ? value + 0.05f : value - 0.05f;
}

// The value is compared whole, not bit by bit: 4 gives 1, but 6, which combines 2 and 4, has no
// case and gives 0 like other unlisted values.
int FmtAlignment(LONG value)
{
    switch (value) {
    case 2:
        return 2;
    case 4:
        return 1;
    case 256:
        return 3;
    case 512:
        return 5;
    default:
        return 0;
    }
}

int FmtNumberScheme(LONG code)
{
    // The two tables are matched by position, so an entry added to one needs its partner at the
    // same place in the other: 0x21 is third here and yields 15, the third scheme. A code not
    // listed falls back to the first scheme, 8.
    static const LONG kCodes[] = {0x01, 0x10, 0x21, 0x31, 0x02, 0x41, 0x51};
    static const int kSchemes[] = {8, 16, 15, 5, 7, 4, 27};
    for (size_t i = 0; i < std::size(kCodes); ++i)
        if (kCodes[i] == code) return kSchemes[i];
    return kSchemes[0];
}

// Builds the bullet in a local record and stores it last, because the face step may still rewrite
// its character. Face, size and colour are properties of the level beside the bullet, and each is
// replaced just when the set carries it. The paragraph is null when a whole style is formatted; it
// serves solely to report the chosen picture index back.
void FmtApplyBullet(DocTextParagraphProperties& level, ZorParagraphTarget* paragraph,
                    const CQelParameterSet& bulletSet, const FaceTableKey& key)
{
    const LONG kind = ParamGetInt(bulletSet, ZorBulletKey::Kind);
    auto bullet = std::make_unique<TextBullet>();
    if (kind == 16) {
        const WCHAR code[2] = {static_cast<WCHAR>(ParamGetInt(bulletSet, ZorBulletKey::Code)), 0};
        bullet->SetCharacter(CQelStringW(code));
        bullet->kind = TextBullet::kCharacter;
    } else if (kind == 32) {
        auto numbering = std::make_unique<TextAutoNumber>();
        numbering->scheme = FmtNumberScheme(ParamGetInt(bulletSet, ZorBulletKey::Code));
        const LONG start = ParamGetInt(bulletSet, ZorBulletKey::NumberStart);
        // Numbering counts from 1 when the set gives a start of 0.
        numbering->start = start == 0 ? 1 : start;
        bullet->SetAutoNumber(std::move(numbering));
        bullet->kind = TextBullet::kAutoNumber;
    } else if (kind == 48) {
        // For a picture bullet the HasColour entry holds the picture's brush record instead of a
        // colour, which is why the colour step further down leaves this kind out.
        const CQelParameterSet pictureSet = FmtSubSet(bulletSet, ZorBulletKey::HasColour);
        const CQelParameterSet brushSet = FmtSubSet(pictureSet, ZorBrushKey::Fill);
        std::unique_ptr<Qel::Shape::ImageBrush> picture;
        if (brushSet) {
            const CZorTextBrush brush(brushSet);
            // The bullet gets a copy of the image brush, since SetPicture takes ownership while
            // the text brush keeps its own. A fill that isn't an image leaves the picture null and
            // leads to the built-in list.
            if (const auto* image = dynamic_cast<const Qel::Shape::ImageBrush*>(brush.GetBrush().Get()))
                picture = std::make_unique<Qel::Shape::ImageBrush>(*image);
        }
        if (!picture) {
            // A picture of the built-in list (an index outside it: the first).
            const CZorTextBulletManager* manager = TextBulletManagerObject();
            const ImageBulletList empty;
            const ImageBulletList& list = manager ? manager->GetPictureList() : empty;
            LONG index = ParamGetInt(bulletSet, ZorBulletKey::Code);
            // The negative test has to come first: cast to size_t, -1 would turn into a huge
            // number. With 10 entries, an index of 10 or -1 becomes 0.
            if (index < 0 || static_cast<size_t>(index) >= list.size()) index = 0;
            if (const CQelStringW* path = GetImageBulletPath(list, static_cast<size_t>(index)))
                picture = Qel::Shape::ImageBrush::CreateFromPath(
                    *path, false, Qel::Shape::Render::TileStyle{}, 0, 0, 1, 1,
                    Qel::Shape::Render::RectAlignStyle{}, false, nullptr, Qel::Shape::Render::OffsetRect{});
            if (paragraph) paragraph->pictureIndex = index;
        }
        if (picture) bullet->SetPicture(std::move(picture));
        bullet->kind = TextBullet::kPicture;
    } else {
        bullet->kind = TextBullet::kNone;
    }

    if (FmtHas(bulletSet, ZorBulletKey::Face)) {
        // A font number of the face table under the page's faces: the last
        // face the entry holds for the script classes 0 to 3.
        CZorTextFontManager* fonts = TextFontManagerObject();
        FaceMap faces;
        if (fonts &&
            fonts->GetFaceNameTable().GetEntry(ParamGetInt(bulletSet, ZorBulletKey::Face), faces, key)) {
            CQelStringW chosen;
            for (int script = 0; script <= 3; ++script)
                if (auto it = faces.find(script); it != faces.end() && !it->second.IsEmpty())
                    chosen = it->second;
            if (!chosen.IsEmpty()) {
                // An existing bullet face is copied so that its other fields survive; just the
                // typeface name is exchanged.
                auto face = level.GetBulletFace().Get() ? std::make_unique<TextFace>(*level.GetBulletFace())
                                                        : std::make_unique<TextFace>();
                face->typeface = chosen;
                level.SetBulletFace(std::move(face));
                // Symbol-font codes of the private area stand for the face's
                // own codes.
                if (kind == 16 && chosen == CQelStringW(u"Wingdings") && !bullet->character.IsEmpty()) {
                    // Worked example: 0xF0A7 lies in the range and becomes 0x00A7, while 0xF010
                    // lies below it and stays. The character can be rewritten here because the
                    // bullet has not yet been handed to the level.
                    const WCHAR code = bullet->character[0];
                    if (code >= 0xF020 && code <= 0xF0FF) {
                        const WCHAR reduced[2] = {static_cast<WCHAR>(code & 0xFFF), 0};
                        bullet->SetCharacter(CQelStringW(reduced));
                    }
                }
            }
        }
    }
    if (FmtHas(bulletSet, ZorBulletKey::Size)) {
        auto size = std::make_unique<TextSpacing>();
        // Sizes are stored in thousandths and rounded to the nearest: 75.5 becomes 75500.
        size->value = static_cast<int32_t>(std::lround(FmtReal(bulletSet, ZorBulletKey::Size) * 1000.0f));
        level.SetBulletSize(std::move(size));
    }
    if (kind != 48 && FmtHas(bulletSet, ZorBulletKey::HasColour)) {
        const CZorTextBrush brush(FmtSubSet(bulletSet, ZorBulletKey::HasColour));
        Qel::Shape::Color colour;
        // A brush that yields no solid colour, such as a gradient, leaves the level's present
        // bullet colour in place.
        if (brush.GetSolidColor(colour))
            level.SetBulletColour(
                SharePtr<Qel::Shape::Color>::Adopt(std::make_unique<Qel::Shape::Color>(colour)));
    }
    level.SetBullet(std::move(bullet));
}

// Which is 0 for line spacing and 1 for the space before; other values mean the space after. A
// fresh record replaces the old one rather than being written into it, so nobody else holding the
// old record sees the change.
void FmtSetSpacing(DocTextParagraphProperties& level, int which, int32_t value)
{
    auto spacing = std::make_unique<TextSpacing>();
    spacing->value = value;
    if (which == 0)
        level.SetLineSpacing(std::move(spacing));
    else if (which == 1)
        level.SetSpaceBefore(std::move(spacing));
    else
        level.SetSpaceAfter(std::move(spacing));
}

// The same level of the first inherited style that has it.
const DocTextParagraphProperties* FmtInheritedLevel(const std::vector<const CZorDocTextListStyle*>& inherited,
                                                    int index)
{
    // Null entries are skipped. The returned level still belongs to its style and serves for
    // reading, as the starting point of a step.
    for (const CZorDocTextListStyle* style : inherited)
        if (style)
            if (const DocTextParagraphProperties* level = style->GetLevelProperties(index)) return level;
    return nullptr;
}

// Both the whole-style and the single-paragraph path arrive here, with a level that is already a
// private copy. The paragraph is null on the whole-style path, and the inherited level may be null
// on either. A set of an unlisted class leaves the level unchanged.
void FmtDispatch(DocTextParagraphProperties& level, const DocTextParagraphProperties* inherited,
                 ZorParagraphTarget* paragraph, const CQelParameterSet& set, const FaceTableKey& key)
{
    switch (FmtClass(set)) {
    case ZorFormatSet::Font:
        ApplyFontSetToLevel(level, inherited, set);
        break;
    case ZorFormatSet::TextFill:
        ApplyTextFillSetToLevel(level, set);
        break;
    case ZorFormatSet::Paragraph:
        ApplyParagraphSetToLevel(level, inherited, paragraph, set, key);
        break;
    case ZorFormatSet::WholeText: {
        // The fill sits two records deep, under the brush record. Fill and font are applied one
        // after the other, and each takes a copy of the level's current run and stores it back, so
        // the font step keeps the fill just set.
        const CQelParameterSet fill =
            FmtSubSet(FmtSubSet(set, ZorCombinedFormatKey::Brush), ZorBrushKey::Fill);
        if (fill) ApplyTextFillSetToLevel(level, fill);
        const CQelParameterSet font = FmtSubSet(set, ZorCombinedFormatKey::Font);
        if (font) ApplyFontSetToLevel(level, inherited, font);
        break;
    }
    default:
        break;
    }
}

CZorDocTextListStyle* FmtDocStyle(IZorTextStyles* styles)
{
    // The cast gives null for a null pointer as well as for a styles object of another class, so
    // callers need just one test.
    auto* list = dynamic_cast<CZorTextListStyles*>(styles);
    return list ? &list->GetStyle() : nullptr;
}

FaceTableKey FmtPageKey(CZorBaseSlide& page)
{
    // Font numbers in a set are looked up under the faces of the page's master, so a layout and
    // its master share the same key.
    return MasterFaceKey(page.GetMasterId());
}

// The list styles of the placeholder's ancestors, nearest first.
std::vector<const CZorDocTextListStyle*> FmtAncestorStyles(CZorPlaceholder& placeholder)
{
    std::vector<const CZorDocTextListStyle*> styles;
    // Remembers the placeholders already visited, the starting one included, so a parent chain
    // that loops back on itself ends instead of running forever.
    std::set<CZorPlaceholder*> seen{&placeholder};
    for (CZorPlaceholder* parent = placeholder.GetParentPlaceholder(); parent && seen.insert(parent).second;
         parent = parent->GetParentPlaceholder())
        if (const CZorDocTextListStyle* style = FmtDocStyle(parent->GetListStyle())) styles.push_back(style);
    return styles;
}

// The styles a placeholder's text inherits, nearest first: the list styles
// of its ancestors, then the master's text style of its kind, so that a
// step from a value the placeholder lacks starts from the value shown.
std::vector<const CZorDocTextListStyle*> FmtInheritedStyles(CZorPlaceholder& placeholder)
{
    // The order matters: FmtInheritedLevel takes the first style that has the level, so the
    // ancestors must come before the master's text style. Face replacement calls FmtAncestorStyles
    // directly, without that last style.
    std::vector<const CZorDocTextListStyle*> styles = FmtAncestorStyles(placeholder);
    if (const CZorDocTextListStyle* style = FmtDocStyle(placeholder.GetInheritedTextStyles()))
        styles.push_back(style);
    return styles;
}

// The form, or the member of it, whose text the editor edits.
Qel::Shape::Form* FmtFormHoldingText(Qel::Shape::Form& form, const CZorTextObject& text)
{
    // The contents are compared by address, so two shapes with equal text are not confused. The
    // form itself is tried before its children, and the search goes down through nested groups.
    if (auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(&form)) {
        SharePtr<Qel::Shape::Contents> contents;
        site->GetContents(contents);
        if (contents.Get() == &text) return &form;
    }
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Qel::Shape::Form> child;
        form.GetChild(child, i);
        if (child.Get())
            if (Qel::Shape::Form* found = FmtFormHoldingText(*child, text)) return found;
    }
    // Null means that neither the form nor a descendant holds this text.
    return nullptr;
}

Qel::Shape::Form* FmtFormOfText(CZorBaseSlide& page, const CZorTextObject& text)
{
    // Stops at the first top-level form whose tree holds the text. The result may be a member of a
    // group and not the top-level form itself.
    for (const Qel::Shape::Forms::FormPtr& form : page.GetContent().GetForms())
        if (form.Get())
            if (Qel::Shape::Form* found = FmtFormHoldingText(*form, text)) return found;
    return nullptr;
}

} // namespace

// ---- Edit area ----

void BeginShapeEdit(ShapeEditArea& edit, IZorMarker* marker, int flag)
{
    // The area is reset first, so a record used for an earlier edit carries nothing over. Without
    // a marker it stays empty, and EndShapeEdit then does nothing.
    edit.marker = marker;
    edit.flag = flag;
    edit.area = Qel::Shape::OptRectF();
    if (!marker) return;
    Qel::Shape::OptRectF bounds;
    marker->GetSelectionBounds(bounds);
    // These are the bounds before the change. They must be taken now, since after a move the old
    // place could no longer be found and would not be repainted.
    Qel::Shape::OptRectF::Unite(edit.area, bounds);
}

// Adds the bounds after the change to those kept by BeginShapeEdit. A shape moved from x 0-10 to x
// 50-60 thus gives an area from 0 to 60, covering both the place it left and the one it now takes.
void EndShapeEdit(ShapeEditArea& edit)
{
    if (!edit.marker) return;
    Qel::Shape::OptRectF bounds;
    edit.marker->GetSelectionBounds(bounds);
    Qel::Shape::OptRectF::Unite(edit.area, bounds);
    edit.marker->SiteRefresh();
    IZorMarkerSite* site = edit.marker->GetSite();
    // A marker without a site has no views to update; the area has been extended and the marker
    // refreshed by then.
    if (!site) return;
    for (IZorView* view = site->GetFirstView(); view; view = site->GetNextView(view)) {
        const int kind = view->GetViewKind();
        // Views of kind 1 and of kinds 3 to 6 are updated; kind 2 and those outside 1 to 6 are
        // passed over.
        if (kind != 1 && (kind < 3 || kind > 6)) continue;
        view->Update(6, &edit.area);
        const Qel::Shape::OptRectF empty;
        view->Update(0, &empty);
    }
}

// The arguments come in the opposite order to BeginShapeEdit: flag first, then marker. The
// selection must still be in its state before the edit when this is called.
std::unique_ptr<ShapeEditArea> CreateShapeEditArea(int flag, IZorMarker* marker)
{
    auto edit = std::make_unique<ShapeEditArea>();
    BeginShapeEdit(*edit, marker, flag);
    return edit;
}

// ---- Levels ----

void EnsureListLevels(CZorDocTextListStyle& style, int placeholderType)
{
    // A style that already has content is left alone, even if some of its levels are missing, so
    // this never overwrites existing formatting.
    if (!style.IsEmpty()) return;
    static const int kBodyLike[] = {1, 3, 8, 10, 11, 13, 15};
    const bool many =
        std::find(std::begin(kBodyLike), std::end(kBodyLike), placeholderType) != std::end(kBodyLike);
    // Records are numbered one above the paragraph level: paragraph levels 0 to 8 use records 1 to
    // 9. Type 1 gets all nine, while type 0, which is not in the list, gets record 1 alone. Record
    // 0 is not created here.
    const int last = many ? 9 : 1;
    for (int level = 1; level <= last; ++level)
        style.SetLevelProperties(level, std::make_unique<DocTextParagraphProperties>());
}

// A command doesn't shut out the other keys, unlike in ApplyFontSetToLevel: a set may carry a step
// and plain values together. Later steps win, so a line spacing in the spacing record replaces the
// result of a line spacing command. Keys the set lacks leave the level's values untouched.
void ApplyParagraphSetToLevel(DocTextParagraphProperties& level, const DocTextParagraphProperties* inherited,
                              ZorParagraphTarget* paragraph, const CQelParameterSet& set,
                              const FaceTableKey& key)
{
    if (!set) return;
    // The set acts as a handle to the level's own attributes, so writing through this constant
    // reference does change the level.
    const CQelParameterSet& attributes = level.GetAttributes();
    if (FmtHas(set, ZorParaKey::Command)) {
        const LONG command = ParamGetInt(set, ZorParaKey::Command);
        if (command == ZorTextCommand::Promote || command == ZorTextCommand::Demote) {
            // The starting level comes from the paragraph if there is one, else from this record,
            // else from the inherited one, and is 0 if none of them gives it.
            LONG current = 0;
            if (paragraph)
                current = paragraph->level;
            else if (!FmtAttr(&level, DocParaKey::Lvl, current))
                FmtAttr(inherited, DocParaKey::Lvl, current);
            // Levels stay within 0 to 8: demoting from 8 gives 8, and promoting from 0 gives 0.
            const LONG moved = std::clamp<LONG>(current + (command == ZorTextCommand::Demote ? 1 : -1), 0, 8);
            ParamSetInt(attributes, DocParaKey::Lvl, moved, PARAM_LONG);
            // Hands the new level back, so that ApplyFormatToParagraph can move the paragraph
            // itself.
            if (paragraph) paragraph->level = moved;
        } else if (command == ZorTextCommand::MoreLineSpacing || command == ZorTextCommand::LessLineSpacing) {
            const TextSpacing* own = level.GetLineSpacing().Get();
            const TextSpacing* from = own ? own : inherited ? inherited->GetLineSpacing().Get() : nullptr;
            // Without a line spacing of its own or an inherited one there is no base to step from,
            // and nothing is written. Otherwise the result becomes the level's own value: an
            // inherited 100000 turns into 100500 here, while the inherited record keeps 100000.
            if (from)
                FmtSetSpacing(level, 0,
                              from->value + (command == ZorTextCommand::MoreLineSpacing ? 500 : -500));
        }
    }
    if (FmtHas(set, ZorParaKey::Alignment))
        ParamSetInt(attributes, DocParaKey::Algn, FmtAlignment(ParamGetInt(set, ZorParaKey::Alignment)),
                    PARAM_LONG);
    // The cast drops the fraction instead of rounding: 12.7 is stored as 12. The left margin is
    // treated the same way.
    if (FmtHas(set, ZorParaKey::Indent))
        ParamSetInt(attributes, DocParaKey::Indent, static_cast<LONG>(FmtReal(set, ZorParaKey::Indent)),
                    PARAM_LONG);
    if (FmtHas(set, ZorParaKey::LeftMargin))
        ParamSetInt(attributes, DocParaKey::MarL, static_cast<LONG>(FmtReal(set, ZorParaKey::LeftMargin)),
                    PARAM_LONG);
    if (FmtHas(set, ZorParaKey::LatinLineBreak))
        ParamSetInt(attributes, DocParaKey::LatinLnBrk, ParamGetInt(set, ZorParaKey::LatinLineBreak),
                    PARAM_LONG);
    if (FmtHas(set, ZorParaKey::HangingPunctuation))
        ParamSetInt(attributes, DocParaKey::HangingPunct, ParamGetInt(set, ZorParaKey::HangingPunctuation),
                    PARAM_LONG);
    if (FmtHas(set, ZorParaKey::EastAsianLineBreak))
        ParamSetInt(attributes, DocParaKey::EaLnBrk, ParamGetInt(set, ZorParaKey::EastAsianLineBreak),
                    PARAM_LONG);

    if (const CQelParameterSet spacing = FmtSubSet(set, ZorParaKey::SpacingRecord)) {
        // Line spacing arrives as the difference from 100 percent and is stored as a full
        // percentage in thousandths: 50 gives 50000 + 100000 = 150000, and 0 gives plain single
        // spacing, 100000. The spaces before and after have no such base, so 20 is stored as
        // 20000.
        if (FmtHas(spacing, ZorSpacingKey::LineSpacing))
            FmtSetSpacing(level, 0,
                          static_cast<int32_t>(FmtReal(spacing, ZorSpacingKey::LineSpacing) * 1000.0f) +
                              100000);
        if (FmtHas(spacing, ZorSpacingKey::SpaceBefore))
            FmtSetSpacing(level, 1,
                          static_cast<int32_t>(FmtReal(spacing, ZorSpacingKey::SpaceBefore) * 1000.0f));
        if (FmtHas(spacing, ZorSpacingKey::SpaceAfter))
            FmtSetSpacing(level, 2,
                          static_cast<int32_t>(FmtReal(spacing, ZorSpacingKey::SpaceAfter) * 1000.0f));
    }
    if (const CQelParameterSet bullet = FmtSubSet(set, ZorParaKey::BulletRecord))
        FmtApplyBullet(level, paragraph, bullet, key);
}

void ApplyTextFillSetToLevel(DocTextParagraphProperties& level, const CQelParameterSet& set)
{
    if (!set) return;
    const CZorTextBrush brush(set);
    // A set that yields no brush must not clear the fill the level already has.
    if (!brush.GetBrush().Get()) return;
    std::unique_ptr<DocTextRunProperties> run = FmtOwnRun(level);
    run->SetFill(brush.GetBrush());
    level.SetDefaultRunProperties(std::move(run));
}

void ApplyFontFacesToRun(DocTextRunProperties& run, const CQelParameterSet& set)
{
    // The order has to follow the font keys, which are read as four consecutive numbers starting
    // at LatinFace: the key two above it fills the complex script slot.
    static const DocTextRunProperties::FaceSlot kSlots[] = {
        DocTextRunProperties::kLatin, DocTextRunProperties::kEastAsian, DocTextRunProperties::kComplex,
        DocTextRunProperties::kSymbol};
    for (DWORD i = 0; i < 4; ++i) {
        const WCHAR* name = ParamGetString(set, ZorFontKey::LatinFace + i);
        // A face the set doesn't name keeps its slot as it is.
        if (!name) continue;
        auto face = std::make_unique<TextFace>();
        face->typeface = CQelStringW(name);
        run.SetFace(kSlots[i], std::move(face));
    }
}

// Works on a copy of the level's run and stores it at the end. A size or spacing command excludes
// the plain values: a set with GrowFont and Bold changes the size alone. Those steps may start
// from an inherited value, but their result is written to this level.
void ApplyFontSetToLevel(DocTextParagraphProperties& level, const DocTextParagraphProperties* inherited,
                         const CQelParameterSet& set)
{
    if (!set) return;
    std::unique_ptr<DocTextRunProperties> run = FmtOwnRun(level);
    // Refers into the run record, so it must not be used once the run is handed to the level at
    // the end.
    const CQelParameterSet& attributes = run->GetAttributes();
    // An attribute of the run, else of the inherited level's run.
    auto value = [&](DWORD key, LONG& out) {
        if (FmtHas(attributes, key)) {
            out = ParamGetInt(attributes, key);
            return true;
        }
        return FmtRunAttr(inherited, key, out);
    };
    const LONG command = FmtHas(set, ZorFontKey::Command) ? ParamGetInt(set, ZorFontKey::Command) : 0;
    if (command == ZorTextCommand::ShrinkFont || command == ZorTextCommand::GrowFont) {
        LONG size = 0;
        value(DocRunKey::Sz, size);
        // Sizes are in hundredths of a point, so one step is a whole point: an inherited 1800
        // grows to 1900 as this level's own size.
        ParamSetInt(attributes, DocRunKey::Sz, size + (command == ZorTextCommand::GrowFont ? 100 : -100),
                    PARAM_ULONG);
    } else if (command == ZorTextCommand::WidenSpacing || command == ZorTextCommand::NarrowSpacing) {
        // Spacing steps of a fifth of the font size; without a known size
        // there is nothing to measure the step by and nothing changes.
        LONG size = 0;
        LONG spacing = 0;
        value(DocRunKey::Sz, size);
        value(DocRunKey::Spc, spacing);
        const LONG sizePoints = size / 100;
        if (sizePoints > 0) {
            const LONG spacingPoints = spacing / 100;
            // The present spacing is turned into a percentage of the font size so that the step
            // can be added to it. With size 2000 and spacing 400 that is 4 / 20 = 20 percent,
            // nudged to 20.05; widening makes it 40.05.
            float percent =
                FmtRoundAway(static_cast<float>(spacingPoints) / static_cast<float>(sizePoints) * 100.0f);
            percent += command == ZorTextCommand::WidenSpacing ? 20.0f : -20.0f;
            // The cast cuts towards zero, and the nudge keeps a value just short of a whole point
            // from losing it. Narrowing size 2000 from spacing 0 gives 0.05 - 20 = -19.95 percent,
            // or -3.99 points; nudged to -4.04 it is cut to -4 and stored as -400. Without the
            // nudge it would be cut to -3.
            const LONG points =
                static_cast<LONG>(FmtRoundAway(percent / 100.0f * static_cast<float>(sizePoints)));
            ParamSetInt(attributes, DocRunKey::Spc, points * 100, PARAM_LONG);
        }
    } else {
        ApplyFontFacesToRun(*run, set);
        if (FmtHas(set, ZorFontKey::Size))
            ParamSetInt(attributes, DocRunKey::Sz,
                        static_cast<LONG>(std::lround(FmtReal(set, ZorFontKey::Size) * 100.0f)), PARAM_ULONG);
        if (FmtHas(set, ZorFontKey::Bold))
            ParamSetInt(attributes, DocRunKey::B, ParamGetInt(set, ZorFontKey::Bold), PARAM_LONG);
        if (FmtHas(set, ZorFontKey::Italic))
            ParamSetInt(attributes, DocRunKey::I, ParamGetInt(set, ZorFontKey::Italic), PARAM_LONG);
        if (FmtHas(set, ZorFontKey::Embossed))
            ParamSetInt(attributes, DocRunKey::U, ParamGetInt(set, ZorFontKey::Embossed), PARAM_LONG);
        if (FmtHas(set, ZorFontKey::Underline))
            ParamSetInt(attributes, DocRunKey::U, ParamGetInt(set, ZorFontKey::Underline) ? 2 : 0,
                        PARAM_LONG);
        if (FmtHas(set, ZorFontKey::Strikeout))
            ParamSetInt(attributes, DocRunKey::Strike, ParamGetInt(set, ZorFontKey::Strikeout) ? 1 : 0,
                        PARAM_LONG);
        if (FmtHas(set, ZorFontKey::Shadow)) {
            // Either way the run's effects are emptied first. Applying the shadow twice therefore
            // leaves one shadow, and other effects of the run go with it.
            if (ParamGetInt(set, ZorFontKey::Shadow)) {
                Qel::Shape::Color colour = Qel::Shape::Color::FromRgb(0, 0, 0);
                colour.SetAlpha(0.4f);
                run->SetEffects({});
                run->AddEffect(SharePtr<Qel::Shape::Effect>::Adopt(
                    Qel::Shape::OuterShadow::Create(colour, 0.0f, Qel::Util::Degree(45.0f), 38100.0f, true)));
            } else {
                run->SetEffects({});
            }
        }
        // The offset is a percentage of the font size stored in thousandths. An offset in the set
        // replaces the defaults: a superscript without one is stored as 30000, with an offset of
        // 25 as 25000; a subscript without one is stored as -24000. Switching either off writes 0.
        const bool hasOffset = FmtHas(set, ZorFontKey::BaselineOffset);
        if (FmtHas(set, ZorFontKey::Superscript))
            ParamSetInt(attributes, DocRunKey::Baseline,
                        ParamGetInt(set, ZorFontKey::Superscript)
                            ? (hasOffset ? ParamGetInt(set, ZorFontKey::BaselineOffset) : 30) * 1000
                            : 0,
                        PARAM_LONG);
        if (FmtHas(set, ZorFontKey::Subscript))
            ParamSetInt(attributes, DocRunKey::Baseline,
                        ParamGetInt(set, ZorFontKey::Subscript)
                            ? (hasOffset ? ParamGetInt(set, ZorFontKey::BaselineOffset) : -24) * 1000
                            : 0,
                        PARAM_LONG);
    }
    level.SetDefaultRunProperties(std::move(run));
}

// ---- Styles ----

void ApplyFormatToListStyle(CZorDocTextListStyle& style,
                            const std::vector<const CZorDocTextListStyle*>& inherited, int placeholderType,
                            const CQelParameterSet& set, const FaceTableKey& key)
{
    if (!set) return;
    // Must come before the loop, which skips missing levels: an empty style would otherwise take
    // no format at all.
    EnsureListLevels(style, placeholderType);
    for (int index = 0; index < CZorDocTextListStyle::kLevels; ++index) {
        const DocTextParagraphProperties* current = style.GetLevelProperties(index);
        if (!current) continue;
        // Level records may be shared with other styles: the change goes
        // into a record of this style's own.
        std::unique_ptr<DocTextParagraphProperties> level = current->Clone();
        // No paragraph is passed, so a promote or demote command changes the level attribute of
        // the record and moves no paragraph.
        FmtDispatch(*level, FmtInheritedLevel(inherited, index), nullptr, set, key);
        style.SetLevelProperties(index, std::move(level));
        style.ClearLevel(index);
    }
}

// Formats the one level of the style that the paragraph uses, so other paragraphs of that level
// follow the change too. A promote or demote command also moves the paragraph itself.
void ApplyFormatToParagraph(const std::vector<const CZorDocTextListStyle*>& inherited,
                            const CQelParameterSet& set, CZorTextDocument& document, int paragraphIndex,
                            CZorDocTextListStyle& style, const FaceTableKey& key)
{
    CZorTextParagraph* paragraph = document.ParagraphAt(paragraphIndex);
    if (!paragraph || !set) return;
    ZorParagraphTarget target;
    target.level = std::clamp<int>(paragraph->GetLevel(), 0, 8);
    // Fixed before the format is applied: the record changed is that of the level the paragraph
    // had on entry, even if a command then moves the paragraph. Demoting from level 0 writes
    // record 1 and gives the paragraph level 1.
    const int index = target.level + 1;
    const DocTextParagraphProperties* current = style.GetLevelProperties(index);
    std::unique_ptr<DocTextParagraphProperties> level =
        current ? current->Clone() : std::make_unique<DocTextParagraphProperties>();
    FmtDispatch(*level, FmtInheritedLevel(inherited, index), &target, set, key);
    style.SetLevelProperties(index, std::move(level));
    style.ClearLevel(index);
    // Compared with the paragraph's raw level, not the clamped one, so a level out of range is put
    // right as well: 12 is clamped to 8, differs, and is written back as 8.
    if (target.level != paragraph->GetLevel()) {
        CZorTextParaData data = paragraph->GetParaData();
        data.SetLevel(static_cast<SHORT>(target.level));
        paragraph->SetParaData(data);
    }
}

// Kind 0 stands for the title style and 1 for the body style; a notes master takes the body style
// alone. Other kinds and other pages are ignored.
void ApplyFormatToMasterStyle(int kind, CZorBaseSlide* page, const CQelParameterSet& set)
{
    if (!page || (kind != 0 && kind != 1)) return;
    const int type = page->GetPageType();
    if (type != kPageSlideMaster && type != kPageNotesMaster) return;
    if (type == kPageNotesMaster && kind == 0) return;
    CZorDocTextListStyle* style =
        FmtDocStyle(page->GetTextStyle(kind == 0 ? kTextStyleTitle : kTextStyleBody));
    if (!style) return;
    // The kind doubles as the placeholder type: 0 gives an empty title style one level, 1 gives an
    // empty body style nine. The inherited list is empty, so a step command finds a base only in
    // the style itself.
    ApplyFormatToListStyle(*style, {}, kind, set, FmtPageKey(*page));
}

void ApplyFormatToPlaceholderStyle(Qel::Shape::Form* form, const CQelParameterSet& set)
{
    CZorPlaceholder* placeholder = AsPlaceholder(form);
    if (!placeholder || !set) return;
    DocTextBody* body = placeholder->GetTextBody(false);
    if (!body) return;
    // A body without a list style of the document's class gets a new, empty one, which the body
    // then owns; that is why the style is fetched again below instead of being kept from here.
    if (!FmtDocStyle(body->GetListStyle())) body->SetListStyle(std::make_unique<CZorTextListStyles>());
    CZorDocTextListStyle* style = FmtDocStyle(body->GetListStyle());
    if (!style) return;
    FaceTableKey key;
    SharePtr<Qel::Shape::Contents> contents;
    placeholder->GetContents(contents);
    if (const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get()))
        key = text->GetFontReference();
    ApplyFormatToListStyle(*style, FmtInheritedStyles(*placeholder), placeholder->GetType(), set, key);
}

// Formats text being edited on a layout or master by changing the style behind it, so that text
// inheriting the style follows. The edited text object leads to its form, the form's placeholder
// type to the style, and the selection to the paragraphs whose levels are changed.
void ApplyFormatOnMasterText(CZorBaseSlide* page, CZorTextEditor& editor, const CQelParameterSet& set)
{
    if (!page || !set) return;
    const int type = page->GetPageType();
    if (type != kPageLayout && type != kPageSlideMaster && type != kPageNotesMaster) return;
    CZorTextObject* text = editor.GetTextObject();
    if (!text) return;
    Qel::Shape::Form* form = FmtFormOfText(*page, *text);
    const int placeholderType = form ? GetPlaceholderType(form) : -1;
    if (placeholderType == -1) {
        // Not a placeholder: the edited text itself takes the format.
        ApplyFormatSetToSelection(editor, set);
        return;
    }
    CZorDocTextListStyle* style = nullptr;
    std::vector<const CZorDocTextListStyle*> inherited;
    // On a slide master, the title and body types write to the page's own text styles, and on a
    // notes master the body type does. The remaining placeholders, including a title on a layout,
    // write to their own list style and take their ancestors' styles as the base for steps.
    if (type == kPageSlideMaster && placeholderType == 0) {
        style = FmtDocStyle(page->GetTextStyle(kTextStyleTitle));
    } else if ((type == kPageSlideMaster || type == kPageNotesMaster) && placeholderType == 1) {
        style = FmtDocStyle(page->GetTextStyle(kTextStyleBody));
    } else if (CZorPlaceholder* placeholder = AsPlaceholder(form)) {
        style = FmtDocStyle(placeholder->GetListStyle());
        inherited = FmtInheritedStyles(*placeholder);
    }
    if (!style) return;
    EnsureListLevels(*style, placeholderType);
    CZorTextDocument* document = text->GetDocument();
    if (!document) return;
    // Without a selected text range the caret stands in as an empty range, so the paragraph it is
    // in gets the format.
    TextRange range;
    if (!editor.Selection().Get(ZorSelectionKind::Text, range) && editor.CaretHolder())
        range.start = range.end = editor.CaretHolder()->position;
    int first = 0;
    int last = 0;
    // Both ends must fall in a paragraph; if either lookup fails, no paragraph is formatted.
    if (!document->ParagraphOfChar(range.start.offset, first) ||
        !document->ParagraphOfChar(range.end.offset, last))
        return;
    const FaceTableKey key = FmtPageKey(*page);
    for (int index = first; index <= last; ++index)
        ApplyFormatToParagraph(inherited, set, *document, index, *style, key);
    if (IZorShape* shape = AsZorShape(form)) shape->ResetTextFormatting(0);
}

namespace {

// Whether a face with the flags supports the script class (0 East Asian,
// 1 Latin, 2 complex script).
bool FmtFaceSupports(DWORD flags, int script)
{
    switch (script) {
    case 1:
        return IsLatinCharsetMask(flags);
    case 0:
        return IsEastAsianCharsetMask(flags);
    case 2:
        return IsComplexCharsetMask(flags);
    default:
        return false;
    }
}

// A theme font reference resolved to its face through the page's theme;
// any other name as it is.
CQelStringW FmtResolveFace(const CQelStringW& name, const ThemeFontScheme* scheme, int script)
{
    // Plain names need no theme, and without a scheme a reference can't be resolved, so both come
    // back unchanged.
    if (!scheme || ThemeFontKind(name.GetString()) == 0) return name;
    // The Latin face is looked up for a fixed language, while the other scripts follow the current
    // input language. The same East Asian reference may therefore resolve to different faces as
    // that language changes.
    const CQelStringW language = script == 1 ? CQelStringW(u"en-US") : CurrentInputLanguage();
    CQelStringW face;
    if (ThemeFontScheme::ResolveFaceForLanguage(name, *scheme, language, CQelStringW(), script, face))
        return face;
    // An unresolved reference keeps its own name and so won't match an ordinary old face name.
    return name;
}

// One replacement as carried from page to page. The flags describe the new face and decide which
// script slots it may fill; the scheme belongs to the page being worked on and is null if that
// page has no theme.
struct FmtFaceReplacement
{
    CQelStringW newFace;
    CQelStringW oldFace;
    DWORD flags = 0;
    std::shared_ptr<ThemeFontScheme> scheme;
};

// Looks at the Latin, East Asian and complex script slot of each level that has run properties and
// replaces the faces that resolve to the old one. The inherited style is consulted on a master
// only; elsewhere a slot without its own face is left to inherit.
void FmtReplaceFacesInStyle(CZorDocTextListStyle& style, const CZorDocTextListStyle* inherited, bool master,
                            const FmtFaceReplacement& change)
{
    static const struct
    {
        int script;
        DocTextRunProperties::FaceSlot slot;
    } kSlots[] = {{1, DocTextRunProperties::kLatin},
                  {0, DocTextRunProperties::kEastAsian},
                  {2, DocTextRunProperties::kComplex}};
    for (int index = 0; index < CZorDocTextListStyle::kLevels; ++index) {
        const DocTextParagraphProperties* level = style.GetLevelProperties(index);
        const DocTextRunProperties* run = level ? level->GetDefaultRunProperties().Get() : nullptr;
        if (!run) continue;
        const DocTextParagraphProperties* parentLevel =
            inherited ? inherited->GetLevelProperties(index) : nullptr;
        const DocTextRunProperties* parentRun =
            parentLevel ? parentLevel->GetDefaultRunProperties().Get() : nullptr;
        std::unique_ptr<DocTextRunProperties> changed;
        for (const auto& slot : kSlots) {
            // A slot whose script the new face doesn't support keeps its old face, so a purely
            // Latin face isn't put in place of an East Asian one.
            if (!FmtFaceSupports(change.flags, slot.script)) continue;
            const TextFace* face = run->GetFace(slot.slot).Get();
            // On a master, a face that merely shows through from the inherited style counts too.
            // If it matches, the new face is written into this style and the inherited style stays
            // as it was.
            if (!face && master && parentRun) face = parentRun->GetFace(slot.slot).Get();
            // Names are compared after resolving theme references, so a slot that holds a
            // reference to the old face through the theme is replaced by the new name itself.
            if (!face || FmtResolveFace(face->typeface, change.scheme.get(), slot.script) != change.oldFace)
                continue;
            // The copy is made at the first match and shared by the later slots, so two matching
            // slots both end up in it. A level with no match is never copied or stored again.
            if (!changed) changed = run->Clone();
            auto replaced = std::make_unique<TextFace>(*face);
            replaced->typeface = change.newFace;
            changed->SetFace(slot.slot, std::move(replaced));
        }
        if (!changed) continue;
        std::unique_ptr<DocTextParagraphProperties> copy = level->Clone();
        copy->SetDefaultRunProperties(std::move(changed));
        style.SetLevelProperties(index, std::move(copy));
        style.ClearLevel(index);
    }
}

// Takes the replacement by value, because it fills in this page's theme scheme; the caller's
// record stays without one, and no scheme leaks from one page to the next.
void FmtReplaceFacesOnPage(CZorBaseSlide& page, FmtFaceReplacement change)
{
    // Has to come first: the theme, the text styles and the forms are read right after it.
    page.EnsureLoaded();
    if (page.GetTheme().Get()) change.scheme = ThemeFontScheme::FromTheme(*page.GetTheme());
    const bool master = page.GetPageType() == kPageSlideMaster;
    const CZorDocTextListStyle* defaults = FmtDocStyle(page.GetTextStyle(kTextStyleDefault));
    for (const Qel::Shape::Forms::FormPtr& form : page.GetContent().GetForms()) {
        CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
        CZorDocTextListStyle* style = placeholder ? FmtDocStyle(placeholder->GetListStyle()) : nullptr;
        if (!style) continue;
        const std::vector<const CZorDocTextListStyle*> ancestors = FmtAncestorStyles(*placeholder);
        // Just the nearest ancestor with a list style is passed on, not the whole chain.
        FmtReplaceFacesInStyle(*style, ancestors.empty() ? nullptr : ancestors.front(), master, change);
        if (IZorShape* shape = AsZorShape(form.Get())) shape->ResetTextFormatting(0);
    }
    // The title and body styles are changed for a slide master alone, with its default text style
    // as the one they inherit from. Layouts are done once their placeholders are.
    if (!master) return;
    for (int kind : {kTextStyleTitle, kTextStyleBody})
        if (CZorDocTextListStyle* style = FmtDocStyle(page.GetTextStyle(kind)))
            FmtReplaceFacesInStyle(*style, defaults, true, change);
}

} // namespace

void ReplaceFaceInMaster(CZorBaseSlide* page, const CQelStringW& newFace, const CQelStringW& oldFace)
{
    // The old face may be empty, but a new name is required, since an empty one would blank the
    // matching slots.
    if (!page || page->GetPageType() != kPageSlideMaster || newFace.IsEmpty()) return;
    FmtFaceReplacement change;
    change.newFace = newFace;
    change.oldFace = oldFace;
    CZorTextFontManager* fonts = TextFontManagerObject();
    change.flags = fonts ? fonts->GetFaceFlags(newFace.GetString()) : 0;
    // The page type tested at the top is what makes this cast valid.
    auto* master = static_cast<CZorSlideMaster*>(page);
    FmtReplaceFacesOnPage(*master, change);
    for (const auto& layout : master->GetLayouts().GetItems())
        if (layout.Get()) FmtReplaceFacesOnPage(*layout, change);
}

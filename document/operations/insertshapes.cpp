/*
 * Carries the forms of one page over to another. InsertShapes clones ordinary forms and hands each
 * placeholder to the PlaceOn method for the target's page type; CreateInsertShapes chose the rule
 * class from the source's page type, so source and target together pick the rule. A rule looks at
 * the placeholder's type and, where it matters, its content and the clipboard flag, and ends in
 * InsertAsShape, InsertAsPlaceholder or nothing.
 */
#include "document/operations/insertshapes.h"

#include "document/model/doctextbody.h"
#include "document/model/textstyleexport.h"
#include "document/pages/baseslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "shape/form/contents.h"
#include "text/edit/textprompt.h"
#include "text/model/docbodyprops.h"
#include "text/model/textobject.h"

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::Forms;

namespace {

bool In(int32_t type, std::initializer_list<int32_t> types)
{
    for (int32_t t : types)
        if (t == type) return true;
    return false;
}

bool IsHeaderFooterType(int32_t type)
{
    // This and the next test are ranges, so they hold only while the kPh constants keep their
    // order. The header is outside this one; rules that treat it differently name kPhHeader
    // themselves.
    return type >= kPhDate && type <= kPhFooter;
}

bool IsHeaderFooterOrHeader(int32_t type)
{
    return type >= kPhDate && type <= kPhHeader;
}

const CZorDocTextBodyProperties* StoredBodyProperties(IZorShape& shape)
{
    const DocTextBody* body = shape.GetTextBody(false);
    return body ? dynamic_cast<const CZorDocTextBodyProperties*>(body->GetBodyProperties()) : nullptr;
}

// Adds the other set's items to the set, in place; with keep the set's own
// items stay. False when memory ran out.
bool MergeAttributes(IQelParameterSet* into, IQelParameterSet* other, bool keep)
{
    // A missing set on either side means nothing to merge and counts as success.
    if (!into || !other) return true;
    if (!keep) return into->Merge(other) != FALSE;
    // The copy lets the set's own items win before it is merged back. With A=1 in the set and A=2,
    // B=3 in the other, the copy becomes A=1, B=3 and so does the set; without keep the set would
    // end as A=2, B=3.
    IQelParameterSet* copy = other->Clone();
    if (!copy) return false;
    const bool merged = copy->Merge(into) && into->Merge(copy);
    copy->Release();
    return merged;
}

// The body properties of a placeholder's text rebuilt for a standalone shape.
// The text holds no warp, columns, overflow or the markup read beside them:
// those come from the placeholder's own stored body, what it leaves unset
// from its parents' (nearest first), and what the rebuilt text gives wins.
// Null when memory ran out (the rebuilt text's own then stand).
std::unique_ptr<CZorDocTextBodyProperties> StandaloneBodyProperties(CZorPlaceholder& placeholder,
                                                                    const IZorTextBodyProperties* rebuilt)
{
    std::unique_ptr<CZorDocTextBodyProperties> kept;
    // The first stored body met is copied whole as the base; each later one only fills gaps. If
    // the placeholder stores none, its nearest parent with a body is the base, and a warp from
    // further up counts only when that base has none.
    for (CZorPlaceholder* from = &placeholder; from; from = from->GetParentPlaceholder()) {
        const CZorDocTextBodyProperties* stored = StoredBodyProperties(*from);
        if (!stored) continue;
        if (!kept) {
            kept = std::make_unique<CZorDocTextBodyProperties>(*stored);
            continue;
        }
        // What the nearer body sets stays.
        if (!MergeAttributes(kept->GetAttributes().Get(), stored->GetAttributes().Get(), true))
            return nullptr;
        if (!kept->GetTextWarp().Get() && stored->GetTextWarp().Get())
            kept->SetTextWarp(std::make_unique<TextWarp>(*stored->GetTextWarp()));
        if (!kept->GetKeptMarkup()) kept->SetKeptMarkup(stored->GetKeptMarkup());
    }
    const auto* made = dynamic_cast<const CZorDocTextBodyProperties*>(rebuilt);
    // Without a stored body in the chain this returns null, and the caller leaves the rebuilt
    // text's properties in place. Rebuilt properties of another class leave the stored ones alone.
    if (!kept || !made) return kept;
    if (!MergeAttributes(kept->GetAttributes().Get(), made->GetAttributes().Get(), false)) return nullptr;
    if (made->GetAutofit().Get()) kept->SetAutofit(std::make_unique<TextAutofit>(*made->GetAutofit()));
    if (made->GetFlatTextDepth().Get())
        kept->SetFlatTextDepth(std::make_unique<int32_t>(*made->GetFlatTextDepth()));
    return kept;
}

} // namespace

// ---- the common driver and the three outcomes ----

int CZorInsertShapes::InsertShapes(Forms& out, const Forms& source)
{
    for (const Forms::FormPtr& form : source) {
        if (!form.Get()) continue;
        CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
        if (!placeholder) {
            out.Append(Qel::Shape::IdPolicy::Keep, SharePtr<Form>::Adopt(form->Clone()));
            continue;
        }
        // No target counts as type 0. A type without a case here drops the placeholder, while
        // ordinary forms are still cloned.
        switch (m_target ? m_target->GetPageType() : 0) {
        case kPageSlide:
            PlaceOnSlide(out, *placeholder);
            break;
        case kPageLayout:
            PlaceOnLayout(out, *placeholder);
            break;
        case kPageSlideMaster:
            PlaceOnSlideMaster(out, *placeholder);
            break;
        case kPageNotesSlide:
            PlaceOnNotesSlide(out, *placeholder);
            break;
        case kPageNotesMaster:
            PlaceOnNotesMaster(out, *placeholder);
            break;
        case kPageHandoutMaster:
            PlaceOnHandoutMaster(out, *placeholder);
            break;
        default:
            break;
        }
    }
    return 1;
}

// The base rule is the same for each target: the placeholder becomes an ordinary shape. A rule
// class that leaves a target out gets this one.
void CZorInsertShapes::PlaceOnSlideMaster(Forms& out, CZorPlaceholder& placeholder)
{
    InsertAsShape(out, placeholder);
}

void CZorInsertShapes::PlaceOnLayout(Forms& out, CZorPlaceholder& placeholder)
{
    InsertAsShape(out, placeholder);
}

void CZorInsertShapes::PlaceOnSlide(Forms& out, CZorPlaceholder& placeholder)
{
    InsertAsShape(out, placeholder);
}

void CZorInsertShapes::PlaceOnNotesMaster(Forms& out, CZorPlaceholder& placeholder)
{
    InsertAsShape(out, placeholder);
}

void CZorInsertShapes::PlaceOnNotesSlide(Forms& out, CZorPlaceholder& placeholder)
{
    InsertAsShape(out, placeholder);
}

void CZorInsertShapes::PlaceOnHandoutMaster(Forms& out, CZorPlaceholder& placeholder)
{
    InsertAsShape(out, placeholder);
}

// Makes no test for content, so an empty placeholder becomes a shape too; rules that must avoid
// this test HasContent first. When PlaceholderToForm gives nothing, out stays as it was.
void CZorInsertShapes::InsertAsShape(Forms& out, CZorPlaceholder& placeholder)
{
    std::unique_ptr<CZorShape> shape = PlaceholderToForm(placeholder);
    if (!shape) return;
    // The text goes with the shape, rebuilt against the target page's theme
    // and colour map: what it inherited as a placeholder becomes its own.
    SharePtr<Qel::Shape::Contents> contents;
    placeholder.GetContents(contents);
    if (contents.Get()) {
        std::unique_ptr<DocTextBody> body;
        // Null without a target, for contents that are not text, and for a page without theme or
        // colour map. The call gets a handle of its own, so contents is still held for the copy
        // below.
        std::unique_ptr<CZorTextObject> rebuilt =
            m_target ? RebuildTextForPage(body, m_target->GetTheme().Get(), m_target->GetColorMap(), contents)
                     : nullptr;
        if (rebuilt) {
            if (body)
                if (std::unique_ptr<CZorDocTextBodyProperties> properties =
                        StandaloneBodyProperties(placeholder, body->GetBodyProperties()))
                    body->SetBodyProperties(std::move(properties));
            // The host is set while rebuilt still owns the text, as the next line empties it. The
            // pointer stays good later, since only ownership of the shape moves, not the object.
            rebuilt->SetHost(shape.get());
            shape->SetContents(std::move(rebuilt));
            shape->SetTextBody(std::move(body), nullptr, true);
        } else {
            // No page to rebuild it for: a copy, which an ordinary shape
            // shows without the prompt.
            std::unique_ptr<Qel::Shape::Contents> copy = contents->Clone();
            if (auto* text = dynamic_cast<CZorTextObject*>(copy.get())) DropPromptText(*text);
            shape->SetContents(std::move(copy));
        }
    }
    const Forms::FormPtr form = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape)));
    // The id is assigned before the form joins the list, and Append is told to keep it.
    out.AssignId(*form, true);
    out.Append(Qel::Shape::IdPolicy::Keep, form);
}

// Mode chooses the index of the new placeholder: 0 takes the next one of the target, 1 takes
// kNoPlaceholderIndex, 2 takes the index argument, which the other modes ignore. Mode 2 with 13
// gives 13. Another mode, or no target, adds nothing.
void CZorInsertShapes::InsertAsPlaceholder(Forms& out, CZorPlaceholder& placeholder, int mode, uint32_t index)
{
    if (!m_target || mode < 0 || mode > 2) return;
    // Read from the source placeholder and written to the copy after it is attached, so the place
    // stands whatever the attachment sets.
    const Qel::Shape::Transformation placement = placeholder.GetTransform();
    auto copy = std::make_unique<CZorPlaceholder>(placeholder);
    AttachPlaceholderToSlide(copy.get(), *m_target);
    copy->SetIndex(mode == 0 ? NextPlaceholderIndex(*m_target) : mode == 1 ? kNoPlaceholderIndex : index);
    // The copy keeps the place it had as its own placement.
    copy->SetTransform(Qel::Shape::Transformation(0, placement.frame, placement.rotation));
    const Forms::FormPtr form = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(copy)));
    out.AssignId(*form, true);
    out.Append(Qel::Shape::IdPolicy::Keep, form);
}

// A type the target lacks is added as a placeholder with the next index; a type it has already
// crosses as a shape if filled and is dropped if empty. A filled footer sent to a page with a
// footer thus ends as an ordinary shape. The search covers the target page, not out.
void CZorInsertShapes::InsertMatching(Forms& out, CZorPlaceholder& placeholder)
{
    if (!m_target) return;
    if (!FindPlaceholderOfType(*m_target, placeholder.GetType()))
        InsertAsPlaceholder(out, placeholder, 0);
    else if (placeholder.HasContent())
        InsertAsShape(out, placeholder);
}

// An empty placeholder is dropped, since InsertAsShape takes the prompt away and no text would be
// left.
void CZorInsertShapes::InsertShapeUnlessEmpty(Forms& out, CZorPlaceholder& placeholder)
{
    if (placeholder.HasContent()) InsertAsShape(out, placeholder);
}

namespace {

// The rules for a notes or handout target that only take over header and
// footer kinds, shared by the slide, layout and master sources.
class CommonTargets : public CZorInsertShapes
{
protected:
    using CZorInsertShapes::CZorInsertShapes;

    // The header is not one of the matched kinds here, so like a title or body it crosses as a
    // shape, and only when filled.
    void HeaderFooterMatching(Forms& out, CZorPlaceholder& placeholder)
    {
        if (IsHeaderFooterType(placeholder.GetType()))
            InsertMatching(out, placeholder);
        else
            InsertShapeUnlessEmpty(out, placeholder);
    }

public:
    void PlaceOnNotesMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        HeaderFooterMatching(out, placeholder);
    }
    void PlaceOnNotesSlide(Forms& out, CZorPlaceholder& placeholder) override
    {
        HeaderFooterMatching(out, placeholder);
    }
    void PlaceOnHandoutMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        HeaderFooterMatching(out, placeholder);
    }
};

// Rules for a slide master as the source. The clipboard flag counts only when the target is a
// slide master too; without it even empty placeholders become shapes there.
class CZorInsertShapesSlideMaster final : public CommonTargets
{
public:
    using CommonTargets::CommonTargets;

    void PlaceOnSlideMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        if (!IsFromClipboard())
            InsertAsShape(out, placeholder);
        else if (In(placeholder.GetType(), {kPhTitle, kPhBody, kPhDate, kPhSlideNumber, kPhFooter}))
            InsertMatching(out, placeholder);
        else
            InsertShapeUnlessEmpty(out, placeholder);
    }
    void PlaceOnLayout(Forms& out, CZorPlaceholder& placeholder) override
    {
        // A body is added even if the layout has one, each time with the next index; title, date,
        // slide number and footer go by matching.
        const int32_t type = placeholder.GetType();
        if (type == kPhTitle || IsHeaderFooterType(type))
            InsertMatching(out, placeholder);
        else if (type == kPhBody)
            InsertAsPlaceholder(out, placeholder, 0);
        else
            InsertShapeUnlessEmpty(out, placeholder);
    }
    void PlaceOnSlide(Forms& out, CZorPlaceholder& placeholder) override
    {
        // Date, slide number and footer go in without an index and without a search for one of
        // their kind on the slide.
        if (IsHeaderFooterType(placeholder.GetType()))
            InsertAsPlaceholder(out, placeholder, 1);
        else
            InsertShapeUnlessEmpty(out, placeholder);
    }
};

// Rules for a layout as the source. Here the clipboard flag counts only between two layouts.
class CZorInsertShapesSlideLayout final : public CommonTargets
{
public:
    using CommonTargets::CommonTargets;

    void PlaceOnSlideMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        HeaderFooterMatching(out, placeholder);
    }
    void PlaceOnLayout(Forms& out, CZorPlaceholder& placeholder) override
    {
        const int32_t type = placeholder.GetType();
        // Content kinds are added as further placeholders whatever the layout holds already;
        // object to media is a range and follows the order of the constants. Of the other kinds,
        // one not pasted becomes a shape even when empty.
        if (type == kPhBody || (type >= kPhObject && type <= kPhMedia) || type == kPhPicture)
            InsertAsPlaceholder(out, placeholder, 0);
        else if (IsFromClipboard())
            InsertMatching(out, placeholder);
        else
            InsertAsShape(out, placeholder);
    }
    void PlaceOnSlide(Forms& out, CZorPlaceholder& placeholder) override
    {
        if (IsHeaderFooterType(placeholder.GetType()))
            InsertAsPlaceholder(out, placeholder, 1);
        else
            InsertShapeUnlessEmpty(out, placeholder);
    }
};

// Rules for a slide as the source. The clipboard flag counts only from slide to slide, after a
// free layout slot was looked for.
class CZorInsertShapesSlidePage final : public CommonTargets
{
public:
    using CommonTargets::CommonTargets;

    void PlaceOnSlideMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        HeaderFooterMatching(out, placeholder);
    }
    void PlaceOnLayout(Forms& out, CZorPlaceholder& placeholder) override
    {
        // An object placeholder with text or nothing in it stays a placeholder; other content
        // makes it a shape. Chart to media and picture stay placeholders only while empty. A body
        // reaches the last branch and crosses as a shape when filled.
        const int32_t type = placeholder.GetType();
        if (In(type, {kPhTitle, kPhCenteredTitle, kPhSubTitle}) || IsHeaderFooterType(type))
            InsertMatching(out, placeholder);
        else if (type == kPhObject)
            placeholder.HasContent() && !placeholder.HasText() ? InsertAsShape(out, placeholder)
                                                               : InsertAsPlaceholder(out, placeholder, 0);
        else if ((type >= kPhChart && type <= kPhMedia) || type == kPhPicture)
            placeholder.HasContent() ? InsertAsShape(out, placeholder)
                                     : InsertAsPlaceholder(out, placeholder, 0);
        else
            InsertShapeUnlessEmpty(out, placeholder);
    }
    void PlaceOnSlide(Forms& out, CZorPlaceholder& placeholder) override
    {
        // A free slot decides first, clipboard or not, and gives the new placeholder its index.
        // Without one, a pasted placeholder needs content to cross, while one not pasted becomes a
        // shape even when empty.
        if (CZorPlaceholder* slot = FreeLayoutSlot(placeholder)) {
            InsertAsPlaceholder(out, placeholder, 2, slot->GetIndex());
            return;
        }
        if (IsFromClipboard())
            InsertShapeUnlessEmpty(out, placeholder);
        else
            InsertAsShape(out, placeholder);
    }

private:
    // A placeholder of the target's layout of the same type whose index no
    // placeholder of the target uses, in the layout's form order.
    CZorPlaceholder* FreeLayoutSlot(CZorPlaceholder& placeholder)
    {
        // A target that is not a slide, or a slide without a layout, has no slots, and the caller
        // falls back to a shape.
        auto* slide = dynamic_cast<CZorSlidePage*>(m_target);
        CZorSlideLayout* layout = slide ? slide->GetLayout() : nullptr;
        if (!layout) return nullptr;
        layout->EnsureLoaded();
        const std::vector<CZorPlaceholder*> used = slide->OwnPlaceholders();
        for (CZorPlaceholder* candidate : layout->OwnPlaceholders()) {
            if (candidate->GetType() != placeholder.GetType()) continue;
            bool taken = false;
            // Only the index is compared, so a placeholder of another type can also take the slot.
            // With bodies at 1 and 2 in the layout and index 1 used on the slide, the one at 2 is
            // returned; with both used, null.
            for (CZorPlaceholder* own : used)
                if (own->GetIndex() == candidate->GetIndex()) taken = true;
            if (!taken) return candidate;
        }
        return nullptr;
    }
};

// The notes master's rules; the notes slide's swap the two notes targets.
class NotesRules : public CZorInsertShapes
{
protected:
    using CZorInsertShapes::CZorInsertShapes;

    // To a notes page: the body and the header and footer kinds by
    // matching, one slide image at most.
    void NotesPageRule(Forms& out, CZorPlaceholder& placeholder)
    {
        // The target must be set, as it is searched directly here. A second slide image and the
        // kinds not named are dropped, filled or not.
        const int32_t type = placeholder.GetType();
        if (type == kPhBody || IsHeaderFooterOrHeader(type))
            InsertMatching(out, placeholder);
        else if (type == kPhSlideImage && !FindPlaceholderOfType(*m_target, kPhSlideImage))
            InsertAsPlaceholder(out, placeholder, 0);
    }
    // To a notes page of the source's own kind.
    void OwnKindRule(Forms& out, CZorPlaceholder& placeholder)
    {
        // A placeholder that was not pasted becomes a shape whatever its kind, so even a second
        // slide image crosses.
        if (IsFromClipboard())
            NotesPageRule(out, placeholder);
        else
            InsertAsShape(out, placeholder);
    }

public:
    void PlaceOnSlideMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        // Body and header are not matched on a master but cross as shapes when filled. Kinds not
        // named, the slide image among them, are dropped.
        const int32_t type = placeholder.GetType();
        if (type == kPhBody || type == kPhHeader)
            InsertShapeUnlessEmpty(out, placeholder);
        else if (IsHeaderFooterType(type))
            InsertMatching(out, placeholder);
    }
    void PlaceOnLayout(Forms& out, CZorPlaceholder& placeholder) override
    {
        // A body is added with the next index whatever the layout holds, while the header is
        // matched here like the footer.
        const int32_t type = placeholder.GetType();
        if (type == kPhBody) {
            InsertAsPlaceholder(out, placeholder, 0);
        } else if (IsHeaderFooterOrHeader(type)) {
            InsertMatching(out, placeholder);
        } else if (type == kPhSlideImage) {
            // The slide image crosses only to a layout that holds nothing but header and footer
            // kinds: a date and a footer let it through, a single title stops it. It becomes a
            // shape, not a placeholder.
            for (CZorPlaceholder* own : m_target->OwnPlaceholders())
                if (!IsHeaderFooterOrHeader(own->GetType())) return;
            InsertAsShape(out, placeholder);
        }
    }
    void PlaceOnSlide(Forms& out, CZorPlaceholder& placeholder) override
    {
        const int32_t type = placeholder.GetType();
        if (type == kPhBody || type == kPhHeader)
            InsertShapeUnlessEmpty(out, placeholder);
        else if (IsHeaderFooterType(type))
            InsertAsPlaceholder(out, placeholder, 1);
    }
    void PlaceOnHandoutMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        const int32_t type = placeholder.GetType();
        if (type == kPhBody)
            InsertShapeUnlessEmpty(out, placeholder);
        else if (IsHeaderFooterOrHeader(type))
            InsertMatching(out, placeholder);
    }
};

// Notes master to notes master is the own-kind pair, so the clipboard flag counts only there; a
// notes slide gets the page rule either way.
class CZorInsertShapesNoteMaster final : public NotesRules
{
public:
    using NotesRules::NotesRules;
    void PlaceOnNotesMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        OwnKindRule(out, placeholder);
    }
    void PlaceOnNotesSlide(Forms& out, CZorPlaceholder& placeholder) override
    {
        NotesPageRule(out, placeholder);
    }
};

class CZorInsertShapesSlideNote final : public NotesRules
{
public:
    using NotesRules::NotesRules;
    void PlaceOnNotesMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        NotesPageRule(out, placeholder);
    }
    void PlaceOnNotesSlide(Forms& out, CZorPlaceholder& placeholder) override
    {
        OwnKindRule(out, placeholder);
    }
};

// Rules for a handout master as the source. Apart from a handout target without the clipboard,
// only date, slide number, footer and header cross; other kinds are dropped even when filled.
class CZorInsertShapesHandoutMaster final : public CZorInsertShapes
{
public:
    using CZorInsertShapes::CZorInsertShapes;

    void PlaceOnSlideMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        const int32_t type = placeholder.GetType();
        if (IsHeaderFooterType(type))
            InsertMatching(out, placeholder);
        else if (type == kPhHeader)
            InsertShapeUnlessEmpty(out, placeholder);
    }
    void PlaceOnLayout(Forms& out, CZorPlaceholder& placeholder) override
    {
        HeaderFooterOrHeader(out, placeholder);
    }
    void PlaceOnSlide(Forms& out, CZorPlaceholder& placeholder) override
    {
        const int32_t type = placeholder.GetType();
        if (IsHeaderFooterType(type))
            InsertAsPlaceholder(out, placeholder, 1);
        else if (type == kPhHeader)
            InsertShapeUnlessEmpty(out, placeholder);
    }
    void PlaceOnNotesMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        HeaderFooterOrHeader(out, placeholder);
    }
    void PlaceOnNotesSlide(Forms& out, CZorPlaceholder& placeholder) override
    {
        HeaderFooterOrHeader(out, placeholder);
    }
    void PlaceOnHandoutMaster(Forms& out, CZorPlaceholder& placeholder) override
    {
        if (IsFromClipboard())
            HeaderFooterOrHeader(out, placeholder);
        else
            InsertAsShape(out, placeholder);
    }

private:
    void HeaderFooterOrHeader(Forms& out, CZorPlaceholder& placeholder)
    {
        if (IsHeaderFooterOrHeader(placeholder.GetType())) InsertMatching(out, placeholder);
    }
};

} // namespace

// The name gives the source page's kind, while the argument is the page that receives the forms;
// the same holds for the other five.
std::unique_ptr<CZorInsertShapes> CreateInsertShapesSlidePage(CZorBaseSlide* target, int32_t fromClipboard)
{
    return std::make_unique<CZorInsertShapesSlidePage>(target, fromClipboard);
}

std::unique_ptr<CZorInsertShapes> CreateInsertShapesSlideLayout(CZorBaseSlide* target, int32_t fromClipboard)
{
    return std::make_unique<CZorInsertShapesSlideLayout>(target, fromClipboard);
}

std::unique_ptr<CZorInsertShapes> CreateInsertShapesSlideMaster(CZorBaseSlide* target, int32_t fromClipboard)
{
    return std::make_unique<CZorInsertShapesSlideMaster>(target, fromClipboard);
}

std::unique_ptr<CZorInsertShapes> CreateInsertShapesSlideNote(CZorBaseSlide* target, int32_t fromClipboard)
{
    return std::make_unique<CZorInsertShapesSlideNote>(target, fromClipboard);
}

std::unique_ptr<CZorInsertShapes> CreateInsertShapesNoteMaster(CZorBaseSlide* target, int32_t fromClipboard)
{
    return std::make_unique<CZorInsertShapesNoteMaster>(target, fromClipboard);
}

std::unique_ptr<CZorInsertShapes> CreateInsertShapesHandoutMaster(CZorBaseSlide* target,
                                                                  int32_t fromClipboard)
{
    return std::make_unique<CZorInsertShapesHandoutMaster>(target, fromClipboard);
}

// Source type picks the class, target type the method. From a layout to a slide, the layout rules'
// PlaceOnSlide runs: a footer becomes a placeholder without an index, a filled body a shape, and
// an empty body is dropped.
std::unique_ptr<CZorInsertShapes> CreateInsertShapes(int sourcePageType, CZorBaseSlide* target,
                                                     int32_t fromClipboard)
{
    switch (sourcePageType) {
    case kPageSlide:
        return CreateInsertShapesSlidePage(target, fromClipboard);
    case kPageLayout:
        return CreateInsertShapesSlideLayout(target, fromClipboard);
    case kPageSlideMaster:
        return CreateInsertShapesSlideMaster(target, fromClipboard);
    case kPageNotesSlide:
        return CreateInsertShapesSlideNote(target, fromClipboard);
    case kPageNotesMaster:
        return CreateInsertShapesNoteMaster(target, fromClipboard);
    case kPageHandoutMaster:
        return CreateInsertShapesHandoutMaster(target, fromClipboard);
    default:
        // A source type without rules gives null, which the caller has to test before use.
        return nullptr;
    }
}

/*
 * Runs a slide that keeps its own forms, notes slide, comments and ink, and asks its layout for
 * what it does not set itself, such as background, colour map, theme and text styles. Several
 * getters call EnsureLoaded first, so the slide's part is read on first use. A change of layout
 * goes through SetLayout, which brings the layouts' page lists, text formats, placeholder links
 * and text sites into step. Slide numbers take two routes: own forms are written in place, while
 * inherited forms are swapped for numbered copies in the draw list.
 */
#include "document/pages/slidepage.h"

#include "document/model/textservices.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/shapes/comment.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "shape/render/surface.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"

#include <stdexcept>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

namespace {

// Whether the form's text, or the text of any form inside it, shows a slide
// number.
bool ShowsSlideNumber(Form& form)
{
    // The form's own text is tested before its children, and the search ends at the first field
    // found. A form that is no IZorShape, such as a plain group, can still answer true through a
    // child.
    if (IZorShape* shape = AsZorShape(&form)) {
        SharePtr<Contents> contents;
        shape->GetContents(contents);
        if (ZorTextServices* text = TextServicesFor(contents.Get()))
            if (text->HasSlideNumberField(*contents)) return true;
    }
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get() && ShowsSlideNumber(*child)) return true;
    }
    return false;
}

// Unlike ShowsSlideNumber this does not stop at the first hit: a group with two numbered children
// gets both updated.
void SetNumber(Form& form, int number)
{
    if (IZorShape* shape = AsZorShape(&form)) {
        SharePtr<Contents> contents;
        shape->GetContents(contents);
        if (ZorTextServices* text = TextServicesFor(contents.Get()))
            if (text->HasSlideNumberField(*contents)) {
                text->SetNumberText(*contents, number);
                // The new number can have a different width, as in going from 9 to 10, so the text
                // is laid out again.
                contents->Relayout(0);
            }
    }
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) SetNumber(*child, number);
    }
}

} // namespace

std::unique_ptr<Qel::Shape::Forms> WithSlideNumber(const Qel::Shape::Forms& forms,
                                                   const Qel::Shape::Forms& own, int number)
{
    auto result = std::make_unique<Qel::Shape::Forms>(false);
    for (const Qel::Shape::Forms::FormPtr& form : forms) {
        // These forms go into the list unchanged: empty entries, the page's own forms, forms that
        // are no IZorShape, placeholders, and shapes without a number field. The costlier
        // recursive search comes last.
        if (!form.Get() || own.Contains(form) || !AsZorShape(form.Get()) || AsPlaceholder(form.Get()) ||
            !ShowsSlideNumber(*form)) {
            result->Append(Qel::Shape::IdPolicy::Keep, form);
            continue;
        }
        // An inherited form is shared by the pages that use the layout, so writing the number into
        // it would show one page's number on the others.
        Qel::Shape::Forms::FormPtr copy = Qel::Shape::Forms::FormPtr::Adopt(form->Clone());
        // If cloning yields nothing, the original is drawn with the text it has, so the shape does
        // not vanish from the slide.
        if (!copy.Get()) {
            result->Append(Qel::Shape::IdPolicy::Keep, form);
            continue;
        }
        SetNumber(*copy, number);
        result->Append(Qel::Shape::IdPolicy::Keep, copy);
    }
    return result;
}

void SetFormsSlideNumber(CZorBaseSlide& slide, int number)
{
    // The forms come with the slide's part, so a slide still pending has to be read before the
    // loop.
    slide.EnsureLoaded();
    for (const Qel::Shape::Forms::FormPtr& form : slide.GetContent().GetForms()) {
        if (!form.Get() || !ShowsSlideNumber(*form)) continue;
        SetNumber(*form, number);
        UpdatePlaceholders(slide, 0x22);
    }
}

// The page starts with no background or colour map of its own, so both are answered by the layout
// until the page gets its own.
CZorSlidePage::CZorSlidePage(CZorSlideLayout* layout)
    : CZorActiveSlide(nullptr, nullptr), m_layout(layout), m_parentLink(NewParentLink(layout))
{
    m_comments.reserve(20);
    if (layout) layout->AddPage(this);
}

// The copy remembers the source's layout. SetLayout relies on this: it takes the remembered layout
// as the old one and can tell whether the master changes.
CZorSlidePage::CZorSlidePage(const CZorSlidePage& other)
    : CZorActiveSlide(other), ruzuMasterAnimations(other.ruzuMasterAnimations),
      ruzuMasterShapes(other.ruzuMasterShapes), ruzu(other.ruzu), m_layout(other.m_layout),
      m_parentLink(NewParentLink(other.m_layout)), m_ink(other.m_ink)
{
    SetThemeOverride(other.GetOwnThemeOverride());
    m_comments.reserve(other.m_comments.size());
    // Each comment is cloned, so editing one on the copy leaves the source alone. Empty entries
    // are dropped, which can make the copy's list shorter.
    for (const SharePtr<Comment>& comment : other.m_comments)
        if (comment.Get()) m_comments.push_back(SharePtr<Comment>::Adopt(comment->Clone()));
    if (CZorNotesSlide* notes = other.m_notes.Get()) {
        notes->EnsureLoaded();
        // Works inside the constructor because m_layout is already set, and SetNotesSlide reads
        // the default text style through it.
        SetNotesSlide(std::make_unique<CZorNotesSlide>(*notes));
    }
}

CZorSlidePage::~CZorSlidePage()
{
    if (m_layout) m_layout->RemovePage(this);
    if (CZorNotesSlide* notes = m_notes.Get()) {
        // Clears the loader and then the back pointer, so that notes held elsewhere do not refer
        // to a destroyed page.
        notes->SetPendingLoader(0, nullptr);
        notes->SetPage(nullptr);
    }
}

void CZorSlidePage::DetachFromLayout(CZorSlideLayout* layout)
{
    // A call from a layout the page has already left is ignored, so it cannot cut the link to the
    // current one.
    if (m_layout != layout) return;
    m_layout = nullptr;
    // The link was made for the old layout, so it is replaced together with the pointer.
    m_parentLink = NewParentLink(nullptr);
}

std::unique_ptr<SlideBackground> CZorSlidePage::GetBackground()
{
    EnsureLoaded();
    // HasFill is asked after loading, since a pending page would not know its own fill yet.
    // Without a fill or a layout the result is null.
    if (GetContent().HasFill()) return CloneBackground();
    return m_layout ? m_layout->GetBackground() : nullptr;
}

const ColorMap* CZorSlidePage::GetColorMap()
{
    if (const ColorMap* own = GetOwnColorMap()) return own;
    return m_layout ? m_layout->GetColorMap() : nullptr;
}

CZorBaseSlide* CZorSlidePage::GetParent()
{
    EnsureLoaded();
    return m_layout;
}

ParentLinkRef CZorSlidePage::GetParentLink()
{
    EnsureLoaded();
    return m_parentLink;
}

int CZorSlidePage::GetPageType()
{
    EnsureLoaded();
    return kPageSlide;
}

void CZorSlidePage::ClearContent()
{
    CZorActiveSlide::ClearContent();
    m_comments.clear();
    m_ink.Clear();
}

void CZorSlidePage::DropPartContent()
{
    // Calls the base version by name, because the page's own ClearContent would also empty the
    // comments.
    CZorActiveSlide::ClearContent();
    m_ink.Clear();
    SetLegacyDrawingLayout(Qel::Memory::SharePtr<LegacyDrawingLayout>());
}

std::unique_ptr<Qel::Shape::Forms> CZorSlidePage::GetDrawForms()
{
    std::unique_ptr<Qel::Shape::Forms> forms = CZorBaseSlide::GetDrawForms();
    // The base list mixes inherited and own forms. The page's own forms are passed along so that
    // WithSlideNumber can tell them apart and leave them uncopied.
    return WithSlideNumber(*forms, GetContent().GetForms(), GetSlideNumber());
}

const SharePtr<Theme>& CZorSlidePage::GetTheme()
{
    // An override on the page wins over the layout's theme. The result is a reference, so
    // NoTheme() stands in when there is no layout.
    if (m_themeOverride.Get()) return m_themeOverride;
    return m_layout ? m_layout->GetTheme() : NoTheme();
}

GUID CZorSlidePage::GetMasterId()
{
    return m_layout ? m_layout->GetMasterId() : GUID{};
}

IZorTextStyles* CZorSlidePage::GetTextStyle(int kind)
{
    return m_layout ? m_layout->GetTextStyle(kind) : nullptr;
}

ThumbnailStore* CZorSlidePage::GetThumbnailStore()
{
    return m_layout ? m_layout->GetThumbnailStore() : nullptr;
}

SharePtr<KinsokuHolder> CZorSlidePage::GetKinsoku()
{
    return m_layout ? m_layout->GetKinsoku() : SharePtr<KinsokuHolder>();
}

void CZorSlidePage::AttachTextSites(IZorTextStyles* defaultStyle, IZorTextStyles* otherStyle)
{
    CZorBaseSlide::AttachTextSites(defaultStyle, otherStyle);
    // The notes get the default style and null for the other one, the same pair that SetNotesSlide
    // hands over.
    if (CZorNotesSlide* notes = m_notes.Get()) notes->AttachTextSites(defaultStyle, nullptr);
}

std::vector<CZorPlaceholder*> CZorSlidePage::FindDependentPlaceholders(const CZorPlaceholder& parent)
{
    EnsureLoaded();
    std::vector<CZorPlaceholder*> result;
    // The match is by index alone, and more than one placeholder can be returned if several carry
    // the same index.
    for (CZorPlaceholder* placeholder : OwnPlaceholders())
        if (placeholder->GetIndex() == parent.GetIndex()) result.push_back(placeholder);
    return result;
}

std::unique_ptr<CZorSlidePage> CZorSlidePage::Clone(CZorSlidePage& source)
{
    // The copy constructor does not load its source, so that has to happen first.
    source.EnsureLoaded();
    return std::make_unique<CZorSlidePage>(source);
}

void CZorSlidePage::SetLayout(CZorSlidePage& page, CZorSlideLayout* layout)
{
    if (!layout) return;
    CZorSlideLayout* old = page.m_layout;
    if (old) old->RemovePage(&page);
    // Set early, because GetTextStyle and GetMasterId below answer through m_layout and must
    // already see the new layout.
    page.m_layout = layout;
    layout->AddPage(&page);
    if (old) {
        const GUID from = old->GetMasterId();
        const GUID to = layout->GetMasterId();
        // Moving between two layouts of one master leaves the formats as they are. They are
        // rekeyed only when the master GUID differs, because text formats are bound to a master by
        // that GUID.
        if (!(from == to)) {
            ZorTextServices* services = GetTextServices();
            // A work list takes the place of recursion: each form is taken off the end and its
            // children are added, so shapes nested in groups at any depth are reached. Without
            // text services the loop does not run.
            std::vector<Form*> pending;
            for (const Qel::Shape::Forms::FormPtr& form : page.GetContent().GetForms())
                if (form.Get()) pending.push_back(form.Get());
            while (services && !pending.empty()) {
                Form* form = pending.back();
                pending.pop_back();
                if (IZorShape* shape = AsZorShape(form)) {
                    SharePtr<Contents> contents;
                    shape->GetContents(contents);
                    if (contents.Get() && services->IsText(*contents))
                        services->RekeyMasterFormats(*contents, from, to);
                }
                for (int i = 0; i < form->GetChildCount(); ++i) {
                    SharePtr<Form> child;
                    form->GetChild(child, i);
                    // The children stay alive: the group holds them.
                    if (child.Get()) pending.push_back(child.Get());
                }
            }
        }
    }
    // The remaining steps need the new layout in place: the link is renewed first, then
    // placeholders are relinked, shapes told of their master, and text sites attached to the new
    // styles.
    page.m_parentLink = NewParentLink(layout);
    page.RelinkPlaceholders();
    NotifyShapesOfMaster(page);
    UpdatePlaceholders(page, 0x23);
    page.AttachTextSites(page.GetTextStyle(kTextStyleDefault), page.GetTextStyle(kTextStyleOther));
    // A page without forms (one not read yet, as every page is while a deck
    // opens) has no text to give the background colour to: its shapes take
    // it when the page is read.
    if (page.GetContent().GetForms().GetCount() > 0) page.UpdateForms();
}

void CZorSlidePage::SetNotesSlide(std::unique_ptr<CZorNotesSlide> notes)
{
    // Passing in the notes slide that is already held must not wrap it a second time, or two
    // owners would delete it. In that case release() gives up the argument's claim. A null
    // argument drops the held notes.
    if (notes.get() != m_notes.Get())
        m_notes = SharePtr<CZorNotesSlide>::Adopt(std::move(notes));
    else
        notes.release();
    if (CZorNotesSlide* held = m_notes.Get()) {
        held->SetPage(this);
        held->AttachTextSites(GetTextStyle(kTextStyleDefault), nullptr);
    }
}

void CZorSlidePage::SetPendingLoader(int32_t pending, CZorSlidePage& page,
                                     std::unique_ptr<CZorSerializeHandler> loader)
{
    // Without a loader the pending value is ignored and the flag goes to 0. With a loader only the
    // page itself is set up, and the notes slide keeps its state.
    if (!loader) {
        if (CZorNotesSlide* notes = page.m_notes.Get()) notes->SetPendingLoader(0, nullptr);
        page.CZorBaseSlide::SetPendingLoader(0, nullptr);
        return;
    }
    page.CZorBaseSlide::SetPendingLoader(pending, std::move(loader));
}

void CZorSlidePage::SetSlideNumber(CZorSlidePage& page, int number)
{
    SetFormsSlideNumber(page, number);
    if (CZorNotesSlide* notes = page.m_notes.Get()) CZorNotesSlide::SetSlideNumber(*notes, number);
}

int CZorSlidePage::GetSlideNumber()
{
    PresentationModel* presentation = PresentationOfPage(*this);
    if (!presentation) return 0;
    const int index = presentation->IndexOfSlide(this);
    // With firstSlideNum 1 the slide at index 2 gets 3. With firstSlideNum 0 the first slide also
    // gets 0, so a result of 0 does not prove that the page is unlisted.
    return index < 0 ? 0 : index + presentation->firstSlideNum;
}

void CZorSlidePage::RemoveCommentAt(int index)
{
    // The negative test comes first and the size is cast to int, so that -1 is not compared as a
    // huge unsigned value.
    if (index < 0 || index >= static_cast<int>(m_comments.size())) throw std::out_of_range("Remove");
    m_comments.erase(m_comments.begin() + index);
}

Qel::Shape::Forms& CZorSlidePage::GetInk()
{
    EnsureLoaded();
    return m_ink;
}

void CZorSlidePage::RemoveInkAt(int index)
{
    // The list hands its reference to removed, and releasing it frees the stroke unless something
    // else still holds it.
    Qel::Shape::Forms::FormPtr removed = m_ink.RemoveAt(index);
    removed.Release();
}

bool CZorSlidePage::Equals(CZorSlidePage& a, CZorSlidePage& b)
{
    a.EnsureLoaded();
    if (!CZorBaseSlide::Equals(a, b)) return false;
    if (a.GetTimeline() != b.GetTimeline() || a.GetTransition() != b.GetTransition()) return false;
    // Layouts are compared by address, so pages on two different layouts differ even if the
    // layouts look alike. Notes and ink are not compared here.
    if (a.m_layout != b.m_layout || a.ruzuMasterAnimations != b.ruzuMasterAnimations ||
        a.ruzuMasterShapes != b.ruzuMasterShapes || a.ruzu != b.ruzu)
        return false;
    if (a.m_comments.size() != b.m_comments.size()) return false;
    for (size_t i = 0; i < a.m_comments.size(); ++i) {
        const Comment* x = a.m_comments[i].Get();
        const Comment* y = b.m_comments[i].Get();
        // The same object on both sides, or empty on both, counts as equal without a closer look.
        // Empty on one side alone makes the pages differ.
        if (x != y && (!x || !y || !Comment::Equals(*x, *y))) return false;
    }
    return true;
}

PresentationModel* PresentationOfPage(CZorSlidePage& page)
{
    page.EnsureLoaded();
    CZorSlideLayout* layout = page.GetLayout();
    if (!layout) return nullptr;
    // The layout is loaded before it is asked for its master. The result can still be null if that
    // master is not attached to a presentation.
    layout->EnsureLoaded();
    CZorSlideMaster* master = layout->GetMaster();
    return master ? master->GetPresentation() : nullptr;
}

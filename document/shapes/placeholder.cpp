/*
 * Wraps a slide shape and adds to it what a placeholder inherits: shape calls are mostly forwarded
 * to the inner CZorShape, which holds the library form and the text. The library shape points back
 * at m_transformRef and m_renderRef, so placement and look it leaves open are answered through the
 * placeholder and the matching one on the parent page. Code that exchanges the inner shape
 * therefore has to clear both references on the old one, then run AttachReferences and
 * BindTextHost for the new one. Placement changes made through the placeholder go on to its page
 * by NotifyPlacementChanged, unless the contents are frozen. PlaceholderToForm and
 * BakeInheritedLook go the other way and write the inherited values into a shape as its own.
 */
#include "document/shapes/placeholder.h"

#include <cmath>

#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/model/textservices.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/placeholdermenu.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/slideimage.h"
#include "document/shapes/userextension.h"
#include "document/shapes/zorshape.h"
#include "shape/form/formdata.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/render/pathmodel.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/style.h"
#include "text/model/docliststyle.h"

#include <stdexcept>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

// Works by exclusion, so a type that is not listed here, such as kPhChart, counts as body-like.
bool IsBodyLikeType(int32_t type)
{
    switch (type) {
    case kPhTitle:
    case kPhCenteredTitle:
    case kPhDate:
    case kPhSlideNumber:
    case kPhFooter:
    case kPhHeader:
    case kPhSlideImage:
        return false;
    default:
        return true;
    }
}

bool IsTitleClass(int32_t type)
{
    return type == kPhTitle || type == kPhCenteredTitle;
}

// Works by inclusion, the reverse of IsBodyLikeType: a type missing from the list is not content,
// so kPhChart is body-like but not of the content class.
bool IsContentClass(int32_t type)
{
    switch (type) {
    case kPhBody:
    case kPhSubTitle:
    case kPhObject:
    case kPhTable:
    case kPhClipArt:
    case kPhMedia:
    case kPhPicture:
        return true;
    default:
        return false;
    }
}

bool IsHeaderFooterClass(int32_t type)
{
    // This relies on the numeric order of the type constants: whatever value lies between kPhDate
    // and kPhHeader belongs to the class, so a new type must not be numbered into that range.
    return type >= kPhDate && type <= kPhHeader;
}

namespace {

// Types whose text is locked against editing when the placeholder is made.
bool LocksTextEdit(int32_t type)
{
    return type == kPhTable || type == kPhClipArt || type == kPhMedia || type == kPhSlideImage ||
           type == kPhPicture;
}

Transformation MenuAnchor()
{
    // The anchor is a square of one inch at the origin, measured in the engine's units.
    // CZorTransformationRef also answers with it when it has no owner.
    const float inch = ShapeEngine::Instance()->unitsPerInch;
    return Transformation(0, OptRectF{1, 0.0f, 0.0f, inch, inch}, Qel::Util::Degree(0.0f));
}

Contents* PlaceholderContentsOf(const ContentsSite& site)
{
    // The local handle is released on return, so the pointer is good only while the site itself
    // keeps the contents. Callers use it at once and do not store it.
    SharePtr<Contents> contents;
    site.GetContents(contents);
    return contents.Get();
}

} // namespace

// ---- Construction ----

CZorPlaceholder::CZorPlaceholder(const SharePtr<Form>& form)
{
    // The check comes before the wrapping because Initialise and nearly every later call go
    // through the wrapped form.
    if (!form.Get()) throw std::invalid_argument(NullFormArgumentText());
    m_inner = SharePtr<Form>::Adopt(NewZorShape(form));
    Initialise();
}

CZorPlaceholder::CZorPlaceholder(const PlaceholderRecord& record) : m_record(record)
{
    // The new library shape starts without values of its own, so once Initialise has attached the
    // references its look and placement can come from the parent. The record is copied before
    // that, since its type decides on the slide image, the menu and the text lock.
    SharePtr<Form> shape = SharePtr<Form>::Adopt(Shape::Create({}, {}, {}, {}, {}, {}));
    m_inner = SharePtr<Form>::Adopt(NewZorShape(shape));
    Initialise();
}

// The copy stays on the same page and parent link but gets its own clone of the inner shape.
// Initialise is not used here: it would build a fresh menu and slide image instead of keeping the
// copied ones.
CZorPlaceholder::CZorPlaceholder(const CZorPlaceholder& other)
    : m_record(other.m_record), m_named(other.m_named), m_parentLink(other.m_parentLink),
      m_page(other.m_page), m_frozen(other.m_frozen)
{
    if (other.m_inner.Get()) m_inner = SharePtr<Form>::Adopt(other.m_inner->Clone());
    // This covers both a source without an inner shape and a failed clone. Throwing inside the
    // constructor also means that the destructor, which reaches through m_inner unchecked, does
    // not run for this object.
    if (!m_inner.Get()) throw std::invalid_argument(NullFormArgumentText());
    if (other.m_menu.Get())
        m_menu = SharePtr<CZorPlaceholderMenu>::Adopt(std::make_unique<CZorPlaceholderMenu>(*other.m_menu));
    // The extensions belong to the element the copy is saved as, too.
    if (other.m_extensions) m_extensions = other.m_extensions->Clone();
    m_kept = other.m_kept;
    // The clone must answer through this object's references and not through those of the
    // placeholder it was copied from, which may be destroyed first.
    AttachReferences();
    BindTextHost();
    EnsureListStyle();
}

CZorPlaceholder::~CZorPlaceholder()
{
    if (m_extensions) m_extensions->Clear();
    // The wrapped shape must not keep asking references that die with us.
    if (Shape* shape = AsLibraryShape(GetLibraryForm())) {
        // The form is held by a shared handle, so another holder can keep it alive after this
        // object, while both references are members of this object.
        shape->SetRenderSource(nullptr);
        shape->GetRecord().transformationSource = nullptr;
    }
}

// Needs m_record and m_inner to be set. The slide image is made first because it replaces the
// inner shape, and HasContent below must judge the shape that stays.
void CZorPlaceholder::Initialise()
{
    AttachReferences();
    if (m_record.type == kPhSlideImage) MakeSlideImageContent();
    m_menu = SharePtr<CZorPlaceholderMenu>::Adopt(
        std::make_unique<CZorPlaceholderMenu>(m_record.type, MenuAnchor()));
    if (HasContent()) m_menu->SetVisible(false);
    if (LocksTextEdit(m_record.type)) SetLocked(LockNoTextEdit, true);
}

std::unique_ptr<CZorPlaceholder> NewPlaceholder(const SharePtr<Form>& form)
{
    return std::make_unique<CZorPlaceholder>(form);
}

// Takes over the record alone: the new placeholder has an empty shape, and no text, page or parent
// link is carried across.
std::unique_ptr<CZorPlaceholder> NewPlaceholderFromRecord(const CZorPlaceholder& placeholder)
{
    return std::make_unique<CZorPlaceholder>(placeholder.GetRecord());
}

// ---- Placeholder operations ----

IZorShape* CZorPlaceholder::Inner() const
{
    return InnerShape();
}

CZorShape* CZorPlaceholder::InnerShape() const
{
    // The cast is unchecked, so m_inner must hold a CZorShape. The constructors, SetWrappedForm
    // and MakeSlideImageContent keep to this by passing other forms through NewZorShape.
    return static_cast<CZorShape*>(m_inner.Get());
}

// Goes two levels down: m_inner is the slide shape, and the form inside that one is the library
// form. The pointer is borrowed, and m_inner must not be null.
Form* CZorPlaceholder::GetLibraryForm() const
{
    return static_cast<CZorShape*>(m_inner.Get())->GetForm().Get();
}

void CZorPlaceholder::SetType(int32_t type)
{
    m_record.type = type;
    // The menu is built for one type, so a change of type replaces it, and its visibility is
    // worked out afresh from the content below.
    m_menu = SharePtr<CZorPlaceholderMenu>::Adopt(std::make_unique<CZorPlaceholderMenu>(type, MenuAnchor()));
    if (type == kPhSlideImage) MakeSlideImageContent();
    if (HasContent()) m_menu->SetVisible(false);
    if (LocksTextEdit(type)) SetLocked(LockNoTextEdit, true);
}

CZorPlaceholder* CZorPlaceholder::GetParentPlaceholder()
{
    // The link object can exist while its page is null, so both are tested. The parent page does
    // the matching, and null also comes back when it finds no counterpart.
    IZorPlaceholderPage* parent = m_parentLink.Get() ? m_parentLink->page : nullptr;
    return parent ? parent->FindPlaceholder(*this) : nullptr;
}

void CZorPlaceholder::AttachToPage(IZorPlaceholderPage* page)
{
    // The page is stored first because the three steps below read it for the master id, the page
    // type and the prompt. With a null page the text is still hosted here, but it gets no new
    // style context or prompt.
    m_page = page;
    BindTextHost();
    EnsureListStyle();
    UpdatePromptText();
    if (page && page->GetPageType() != kPageSlide) m_menu->SetVisible(false);
}

void CZorPlaceholder::SetWrappedForm(const SharePtr<Form>& form)
{
    if (!form.Get()) return;
    // The old shape has to be cleared before m_inner changes, because GetLibraryForm finds it
    // through m_inner. Passing the form already held skips the exchange but still renews the
    // references and the host.
    if (form.Get() != m_inner.Get()) {
        // The shape leaving us keeps no references into this placeholder.
        if (Shape* old = AsLibraryShape(GetLibraryForm())) {
            old->SetRenderSource(nullptr);
            old->GetRecord().transformationSource = nullptr;
        }
        // A form that already is a slide shape is shared with the caller and not copied; another
        // form is wrapped in a new one.
        m_inner = AsZorShape(form.Get()) ? form : SharePtr<Form>::Adopt(NewZorShape(form));
    }
    AttachReferences();
    BindTextHost();
    // For the slide image type the form just given is replaced in turn by a slide image built from
    // it.
    if (m_record.type == kPhSlideImage) MakeSlideImageContent();
    m_menu->SetVisible(!HasContent());
}

bool CZorPlaceholder::HasText()
{
    Contents* contents = PlaceholderContentsOf(*this);
    ZorTextServices* text = TextServicesFor(contents);
    // The prompt state decides here, not the length of the text: contents that show their prompt
    // count as no text.
    return text && !text->IsShowingPrompt(*contents);
}

bool CZorPlaceholder::HasContent()
{
    // A form of another kind than a plain shape is content by itself; a plain shape needs text
    // other than its prompt.
    return ClassifyShape(GetLibraryForm()) != kShapeKindShape || HasText();
}

bool CZorPlaceholder::IsGraphicFrame() const
{
    return IsGraphicFrameForm(GetLibraryForm());
}

// Maps the type to one of four style sets: a centered title gets the title styles, a footer the
// default ones, a table the other ones, and the remaining types, such as a subtitle, the body
// styles. The parent page is asked before the own page; null means that there is neither page, or
// that the page has no such styles.
IZorTextStyles* CZorPlaceholder::GetInheritedTextStyles()
{
    int kind = kTextStyleBody;
    if (IsTitleClass(m_record.type))
        kind = kTextStyleTitle;
    else if (IsHeaderFooterClass(m_record.type))
        kind = kTextStyleDefault;
    else if (m_record.type == kPhTable)
        kind = kTextStyleOther;
    IZorPlaceholderPage* page = m_parentLink.Get() && m_parentLink->page ? m_parentLink->page : m_page;
    return page ? page->GetTextStyle(kind) : nullptr;
}

void CZorPlaceholder::AttachReferences()
{
    Form* form = GetLibraryForm();
    if (!form) return;
    if (Shape* shape = AsLibraryShape(form)) {
        // The shape keeps plain pointers to these two members, so they have to be cleared before
        // the placeholder goes or lets go of the shape. Forms that are not library shapes take no
        // references and keep their own values.
        shape->SetTransformationSource(&m_transformRef);
        shape->SetRenderSource(&m_renderRef);
        shape->Changed(0, true);
    }
}

// The single bits select kinds of text formatting to reset, but they count only when
// kPhChangeResetOwn or kPhChangeResetText is in the flags too. The menu is brought up to date in
// either case, except for a graphic frame, which is left entirely alone.
void CZorPlaceholder::ResetInherited(uint32_t flags)
{
    if (IsGraphicFrame()) return;
    if (flags & (kPhChangeResetOwn | kPhChangeResetText)) {
        if (flags & 0x20) ResetTextFormatting(0);
        if (flags & 0x80) ResetTextFormatting(2);
        if (flags & 0x40) ResetTextFormatting(1);
        // Either bit is enough here: 0x100 alone resets kinds 3 and 4, 0x200 alone kinds 3 and 5,
        // and 0x300 all of 3, 4 and 5.
        if (flags & 0x300) ResetTextFormatting(3);
        if (flags & 0x100) ResetTextFormatting(4);
        if (flags & 0x200) ResetTextFormatting(5);
        if (flags & 0x400) ResetTextFormatting(6);
        if (flags & 0x01) ResetTextFormatting(7);
    }
    const bool onSlide = m_page && m_page->GetPageType() == kPageSlide;
    m_menu->SetVisible(onSlide && !HasContent());
    // On a layout page the menu is laid out even while hidden; elsewhere it must be visible or the
    // flags must ask for it. Visibility is settled just above because this test reads it.
    if ((flags & kPhChangeMenuLayout) || (m_page && m_page->GetPageType() == kPageLayout) ||
        m_menu->IsVisible())
        LayoutPlaceholderMenu(GetTransform(), *m_menu);
}

void CZorPlaceholder::BindTextHost()
{
    // The text asks the placeholder (not the inner shape) for its frame and
    // styles once the text model hosts it; the style context follows the page.
    // A copy's text, or a wrapped form taken from another placeholder, is
    // hosted here from now on (the other may go first).
    Contents* contents = PlaceholderContentsOf(*this);
    if (contents) contents->SetHost(this);
    ZorTextServices* text = TextServicesFor(contents);
    // Without a page there is no master to name, so the text keeps the style context it had until
    // AttachToPage calls this again.
    if (text && m_page) text->SetStyleContext(*contents, m_page->GetMasterId(), m_page->GetPageType());
}

void CZorPlaceholder::EnsureListStyle()
{
    DocTextBody* body = Inner()->GetTextBody(false);
    if (!body) return;
    // A body without a list style gets an empty one, bound like any other.
    if (!body->GetListStyle()) body->SetListStyle(std::make_unique<CZorTextListStyles>());
    // A body that arrives before the page gets its list style now and its master later, when
    // AttachToPage runs this again.
    if (m_page) body->GetListStyle()->BindToMaster(m_page->GetMasterId());
}

// Real text only has its prompt flag cleared. Empty text, or text that already shows a prompt,
// gets the page's prompt for the current type, so a stale prompt is replaced too. Without a page,
// or when the page has no prompt for the type, the text stays as it is.
void CZorPlaceholder::UpdatePromptText()
{
    Contents* contents = PlaceholderContentsOf(*this);
    ZorTextServices* text = TextServicesFor(contents);
    if (!text) return;
    if (!text->IsEmpty(*contents) && !text->IsShowingPrompt(*contents)) {
        text->SetPromptFlag(*contents, false);
        return;
    }
    if (!m_page) return;
    CQelStringW prompt;
    if (m_page->GetPromptOf(m_record.type, prompt)) text->ShowPrompt(*contents, prompt.GetString());
}

// Swaps the inner shape for a slide image built from it, with a picture rendered at the size of
// the current frame. Without a page the picture handle stays empty, and a form that is not a
// library shape is not replaced.
void CZorPlaceholder::MakeSlideImageContent()
{
    Shape* shape = AsLibraryShape(GetLibraryForm());
    if (!shape) return;
    SharePtr<Render::Image> picture;
    if (m_page) {
        const OptRectF& frame = shape->GetTransform().frame;
        picture = m_page->RenderSlideImage(frame.width, frame.height, 0);
    }
    std::unique_ptr<CZorSlideImage> image = CreateSlideImage(*shape, picture);
    SharePtr<Form> wrapped = SharePtr<Form>::Adopt(NewZorShape(SharePtr<Form>::Adopt(std::move(image))));
    // The old shape is cleared while m_inner still holds it: the assignment below may free it,
    // after which the pointer must not be used.
    shape->SetRenderSource(nullptr);
    shape->GetRecord().transformationSource = nullptr;
    m_inner = wrapped;
    AttachReferences();
    BindTextHost();
}

// Copies the other shape's own values, not the effective ones, so what the other placeholder
// inherits is not taken along. A value left open there also becomes open here and is then answered
// through this placeholder's references. Text and placement stay untouched.
void CZorPlaceholder::TakeLookFrom(CZorPlaceholder& other)
{
    Shape* mine = AsLibraryShape(GetLibraryForm());
    Shape* theirs = AsLibraryShape(other.GetLibraryForm());
    if (!mine || !theirs || mine == theirs) return;
    FormShapeProperties& own = mine->GetShapeProperties();
    const FormShapeProperties& look = theirs->GetShapeProperties();
    own.fill = look.fill;
    own.line = look.line;
    own.effects = look.effects;
    own.scene3D = look.scene3D;
    own.sp3D = look.sp3D;
    own.geometry = look.geometry;
    mine->GetRecord().style = theirs->GetRecord().style;
    // The shape answers through this placeholder's references again (and
    // reports the change).
    AttachReferences();
}

// Renders the slide picture again, on notes pages only and only when the form is a slide image.
// Draw calls this before the inner shape draws, so that the picture fits the current frame and
// mode.
void CZorPlaceholder::UpdateSlideImage(uint32_t modeWord)
{
    if (!m_page) return;
    const int pageType = m_page->GetPageType();
    if (pageType != kPageNotesSlide && pageType != kPageNotesMaster) return;
    auto* image = dynamic_cast<CZorSlideImage*>(GetLibraryForm());
    if (!image) return;
    // Bit 0x40 wins over 0x80: a mode word of 0xC0 gives 1, 0x80 gives 2, and a word with neither
    // bit gives 0.
    const int mode = (modeWord & 0x40) ? 1 : (modeWord & 0x80) ? 2 : 0;
    const OptRectF& frame = image->GetTransform().frame;
    image->SetSlideImage(m_page->RenderSlideImage(frame.width, frame.height, mode));
}

// Without a page nothing happens, not even the reset. The two fitting calls pass false, so that
// fitting the frame to the text does not reset the formatting of that text.
void CZorPlaceholder::NotifyPlacementChanged(bool reset)
{
    if (!m_page) return;
    if (reset) ResetInherited(kPhChangeResetOwn);
    m_page->PlaceholderChanged(kPhChangeResetOwn | kPhChangeThisOnly, this);
}

// ---- Drawable ----

BlackWhiteMode CZorPlaceholder::GetBlackWhiteMode(int context) const
{
    return static_cast<const Drawable*>(Inner())->GetBlackWhiteMode(context);
}

void CZorPlaceholder::SetBlackWhiteMode(BlackWhiteMode mode)
{
    Inner()->SetBlackWhiteMode(mode);
    Changed(0, true);
}

namespace {

bool HasNoVisibleLine(Form* form, const Theme* theme)
{
    Shape* shape = AsLibraryShape(form);
    // False for a form that is not a library shape, so Draw adds no placeholder frame to it.
    if (!shape) return false;
    Qel::Memory::UniquePtr<Pen> line;
    shape->GetEffectiveLine(line, theme);
    if (!line.Get()) return true;
    const Qel::Memory::UniquePtr<Brush> fill = line->GetBrush();
    // A missing pen, a pen without a brush and an empty brush all count as no line.
    return !fill.Get() || fill->GetType() == Brush::kEmpty;
}

} // namespace

void CZorPlaceholder::Draw(Surface& surface, const Qel::Type::Flag& flags)
{
    // Frozen contents are drawn with the caller's flags as they are: the requests handled below,
    // such as leaving out headers and footers or drawing the menu, are not looked at here.
    if (IsLocked(LockContentsFrozen)) {
        Inner()->Draw(surface, flags);
        return;
    }
    uint32_t mode = flags.Word(0);
    const uint32_t requests = flags.Word(1);
    const int32_t type = m_record.type;
    if ((requests & kDrawRequestNoHeaderFooter) && IsHeaderFooterClass(type)) return;
    const bool plainShape = ClassifyShape(GetLibraryForm()) == kShapeKindShape;
    // The request becomes a mode bit for the inner shape only when a prompt could show at all,
    // that is for a plain shape without real text.
    if ((requests & kDrawRequestNoPrompt) && plainShape && !HasText()) mode |= 0x1000;
    if (type == kPhSlideImage) UpdateSlideImage(mode);
    if ((requests & kDrawRequestPlaceholderFrame) && m_page && type != kPhChart && type != kPhDiagram &&
        HasNoVisibleLine(GetLibraryForm(), surface.GetTheme())) {
        const int pageType = m_page->GetPageType();
        const bool contentPage = pageType == kPageSlide || pageType == kPageNotesSlide;
        // On a slide or notes slide only an empty placeholder gets the frame bit; on other pages,
        // such as a layout, a filled one gets it as well.
        if (!contentPage || !HasContent()) mode |= 0x100;
    }
    Inner()->Draw(surface, Qel::Type::Flag(mode, requests));
    const bool onSlideOrNone = !m_page || m_page->GetPageType() == kPageSlide;
    // The menu is passed over only for a filled placeholder on a slide or without a page. A filled
    // one on a layout still reaches DrawMenu, and the pressed menu below does not depend on
    // content.
    if ((requests & kDrawRequestMenu) && !(HasContent() && onSlideOrNone)) DrawMenu(false, surface);
    if (requests & kDrawRequestMenuPressed) DrawMenu(true, surface);
    // Each mark request acts on its own type alone: a request to mark dates leaves a footer as
    // drawn. The fill comes after the inner shape and so covers it.
    if (((requests & kDrawRequestMarkHeader) && type == kPhHeader) ||
        ((requests & kDrawRequestMarkFooter) && type == kPhFooter) ||
        ((requests & kDrawRequestMarkSlideNumber) && type == kPhSlideNumber) ||
        ((requests & kDrawRequestMarkDate) && type == kPhDate))
        FillFrame(surface);
}

void CZorPlaceholder::DrawMenu(bool pressed, Surface& surface)
{
    if (m_menu.Get()) m_menu->Draw(surface, pressed);
}

void CZorPlaceholder::FillFrame(Surface& surface)
{
    std::unique_ptr<PathList> paths =
        PathList::CreateWith(PathCommandListPtr::Adopt(PathCommandList::CreateRect(GetTransform().frame)));
    if (!paths) return;
    SolidBrush black(Color::FromRgb(0, 0, 0));
    black.Fill(surface, *paths, nullptr, nullptr, {}, PathSubset::kFilledPaths, kColorOutputAsIs);
}

void CZorPlaceholder::GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags)
{
    Inner()->GetDrawnBounds(out, theme, flags);
}

// ---- Transformable ----

void CZorPlaceholder::GetChildFrame(OptRectF& out) const
{
    if (IsLocked(LockContentsFrozen)) {
        // The child frame is the frozen frame moved to the origin: one at 100, 50 with size 300 by
        // 200 gives 0, 0 with size 300 by 200.
        out = m_frozen.frame;
        out.x = 0.0f;
        out.y = 0.0f;
        return;
    }
    Inner()->GetChildFrame(out);
}

void CZorPlaceholder::SetChildFrame(const OptRectF& frame)
{
    if (IsLocked(LockContentsFrozen)) return;
    Inner()->SetChildFrame(frame);
    NotifyPlacementChanged(true);
}

const Transformation& CZorPlaceholder::GetTransform() const
{
    // The result is a reference to stored state, so a caller that needs the old placement across a
    // change has to copy it first, as SetLocked does.
    if (IsLocked(LockContentsFrozen)) return m_frozen;
    return Inner()->GetTransform();
}

void CZorPlaceholder::SetTransform(const Transformation& transformation)
{
    if (IsLocked(LockContentsFrozen)) {
        // Both copies are kept in step: GetTransform answers from m_frozen while the lock holds,
        // and SetLocked applies m_frozen again on release. The page is not told, and no text
        // formatting is reset.
        m_frozen = transformation;
        Inner()->SetTransform(transformation);
        return;
    }
    Inner()->SetTransform(transformation);
    NotifyPlacementChanged(true);
}

void CZorPlaceholder::SetTransformationSource(TransformationRef* source)
{
    // This replaces the reference set by AttachReferences; the next call of AttachReferences puts
    // the placeholder's own back.
    if (Shape* shape = AsLibraryShape(GetLibraryForm())) shape->SetTransformationSource(source);
}

// ---- Form ----

bool CZorPlaceholder::Equals(const Form& other) const
{
    const auto* p = dynamic_cast<const CZorPlaceholder*>(&other);
    // The parent links must be the same object, not merely equal ones. Page and menu take no part
    // in the comparison.
    if (!p || !(m_record == p->m_record) || m_parentLink.Get() != p->m_parentLink.Get()) return false;
    Form* a = GetLibraryForm();
    Form* b = p->GetLibraryForm();
    if (a == b) return true;
    if (!a || !b) return false;
    // Each placeholder points its shape at its own references: compare the
    // shapes as if they used the same ones.
    Shape* mine = AsLibraryShape(a);
    Shape* theirs = AsLibraryShape(b);
    if (!mine || !theirs) return a->Equals(*b);
    // The references are aligned on a clone, so neither of the compared shapes is changed.
    std::unique_ptr<Form> copy = theirs->Clone();
    auto* aligned = dynamic_cast<Shape*>(copy.get());
    if (!aligned) return false;
    aligned->GetRecord().transformationSource = mine->GetRecord().transformationSource;
    aligned->GetRecord().renderSource = mine->GetRecord().renderSource;
    return mine->Equals(*aligned);
}

std::unique_ptr<Form> CZorPlaceholder::Clone() const
{
    return std::make_unique<CZorPlaceholder>(*this);
}

bool CZorPlaceholder::IsLocked(unsigned index) const
{
    // This lock always reads as set, whatever the inner shape holds, and SetLocked ignores
    // attempts to change it.
    if (index == LockNoGrp) return true;
    return Inner()->IsLocked(index);
}

void CZorPlaceholder::SetLocked(unsigned index, bool value)
{
    if (index == LockNoGrp) return;
    if (index != LockContentsFrozen) {
        Inner()->SetLocked(index, value);
        return;
    }
    if (value) {
        // The placement is copied before the lock is set, because from then on GetTransform
        // answers from m_frozen, which would still hold an older value. Locking a second time
        // reads m_frozen and writes the same value back.
        const Transformation current = GetTransform();
        Inner()->SetLocked(index, true);
        m_frozen = current;
        Inner()->SetLocked(index, true);
        return;
    }
    // The lock has to go first: with it still set, SetTransform would take its frozen branch and
    // the page would not hear of the placement. A frozen frame that is not valid is not applied.
    Inner()->SetLocked(index, false);
    if (m_frozen.frame.valid) SetTransform(m_frozen);
}

uint32_t& CZorPlaceholder::GetId()
{
    return Inner()->GetId();
}

void CZorPlaceholder::SetId(uint32_t id)
{
    Inner()->SetId(id);
}

bool CZorPlaceholder::IsHidden() const
{
    return Inner()->IsHidden();
}

void CZorPlaceholder::SetHidden(bool hidden)
{
    Inner()->SetHidden(hidden);
}

const CQelStringW& CZorPlaceholder::GetName()
{
    return Inner()->GetName();
}

void CZorPlaceholder::SetName(const CQelStringW& name)
{
    Inner()->SetName(name);
}

const CQelStringW& CZorPlaceholder::GetDescription() const
{
    return Inner()->GetDescription();
}

void CZorPlaceholder::SetDescription(const CQelStringW& description)
{
    Inner()->SetDescription(description);
}

// The placeholder presents itself as a form without children; the inner shape is not handed out as
// one, here or in RemoveChild.
void CZorPlaceholder::GetChild(SharePtr<Form>& out, int) const
{
    out = SharePtr<Form>();
}

void CZorPlaceholder::RemoveChild(SharePtr<Form>& out, int)
{
    out = SharePtr<Form>();
}

void CZorPlaceholder::ExportProperties(Qel::Property::PropertyBag& bag, const Theme* theme)
{
    Inner()->ExportProperties(bag, theme);
}

void CZorPlaceholder::ImportProperties(Qel::Property::PropertyBag& bag, const Theme* theme)
{
    Inner()->ImportProperties(bag, theme);
    // The imported properties may include the placement, so the page is told as after
    // SetTransform.
    NotifyPlacementChanged(true);
}

// The undo snapshot of a placeholder: the inner shape's snapshot, and the
// placeholder told of each exchange.
class CZorPlaceholderData final : public Qel::Shape::Data
{
public:
    CZorPlaceholderData(const Qel::Type::Flag& parts, CZorPlaceholder* placeholder);
    int Swap() override;
    void GetBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme) override;

private:
    Qel::Type::Flag m_parts;
    // A plain pointer: the snapshot does not keep the placeholder alive, so a non-null one must
    // still exist when Swap is called.
    CZorPlaceholder* m_placeholder;
    Qel::Memory::SharePtr<Qel::Shape::Data> m_inner;
};

void CZorPlaceholder::CreateData(SharePtr<Data>& out, const Qel::Type::Flag& parts)
{
    out = SharePtr<Data>::Adopt(std::make_unique<CZorPlaceholderData>(parts, this));
}

CZorPlaceholderData::CZorPlaceholderData(const Qel::Type::Flag& parts, CZorPlaceholder* placeholder)
    : m_parts(parts), m_placeholder(placeholder)
{
    if (placeholder) placeholder->GetWrappedForm()->CreateData(m_inner, parts);
}

int CZorPlaceholderData::Swap()
{
    // The exchange comes first, so that whoever reacts to the change report finds the new state.
    if (m_inner.Get()) m_inner->Swap();
    if (m_placeholder) m_placeholder->Changed(0, true);
    return 0;
}

void CZorPlaceholderData::GetBounds(OptRectF& out, const Theme* theme)
{
    if (m_inner.Get())
        m_inner->GetBounds(out, theme);
    else
        out = OptRectF{};
}

void CZorPlaceholder::Accept(Visitor& visitor)
{
    // A visitor of the program's own kind is given the placeholder itself; another one goes on to
    // the inner shape and meets it as an ordinary shape.
    if (auto* program = IZorVisitor::From(visitor))
        program->VisitPlaceholder(this);
    else
        Inner()->Accept(visitor);
}

bool CZorPlaceholder::HitTestOutline(Surface& surface, const PointF& point, float tolerance)
{
    return Inner()->HitTestOutline(surface, point, tolerance);
}

bool CZorPlaceholder::HitTest(Surface& surface, const PointF& point, bool withFill)
{
    // A slide image is hit anywhere inside its outline.
    return Inner()->HitTest(surface, point, m_record.type == kPhSlideImage ? false : withFill);
}

void* CZorPlaceholder::GetExtension()
{
    return Inner()->GetExtension();
}

void CZorPlaceholder::Changed(int fromChild, bool dropAll)
{
    Inner()->Changed(fromChild, dropAll);
}

// ---- ContentsSite ----

void CZorPlaceholder::FitFrameToContents(const OptRectF& rect)
{
    Inner()->FitFrameToContents(rect);
    NotifyPlacementChanged(false);
}

void CZorPlaceholder::FitFrameToMeasuredContents(const OptRectF& rect)
{
    Inner()->FitFrameToMeasuredContents(rect);
    NotifyPlacementChanged(false);
}

void CZorPlaceholder::GetWorldTransform(Transformation& out) const
{
    Inner()->GetWorldTransform(out);
}

// Tries the shape's own text area, then the parent's when both frames have the same size, then the
// whole frame. With a frame of 300 by 200, a parent of that size passes on its area, while one of
// 400 by 200 leads to 0, 0, 300, 200. The parent runs the same steps, so the search can climb
// several levels.
void CZorPlaceholder::GetTextRect(OptRectF& out)
{
    Inner()->GetTextRect(out);
    if (out.valid) return;
    // A placeholder without a text area of its own (no geometry of its own)
    // takes it from the placeholder it follows; where its size differs, its
    // whole frame.
    Shape* own = AsLibraryShape(GetLibraryForm());
    if (!own) return;
    const OptRectF frame = own->GetTransform().frame;
    OptRectF inherited;
    if (CZorPlaceholder* parent = GetParentPlaceholder(); parent && parent != this) {
        parent->GetTextRect(inherited);
        const OptRectF parentFrame = parent->GetTransform().frame;
        // An exact comparison is enough, since an inherited frame is a copy of the parent's frame.
        if (inherited.valid && parentFrame.width == frame.width && parentFrame.height == frame.height) {
            out = inherited;
            return;
        }
    }
    // The sizes are made positive, so a frame with negative width or height still yields a usable
    // text area.
    out = OptRectF{1, 0.0f, 0.0f, std::fabs(frame.width), std::fabs(frame.height)};
}

void CZorPlaceholder::GetContents(SharePtr<Contents>& out) const
{
    Inner()->GetContents(out);
}

void CZorPlaceholder::SetContents(std::unique_ptr<Contents> contents)
{
    Inner()->SetContents(std::move(contents));
    // New contents do not know this placeholder yet; binding makes it their host and gives them
    // the page's style context.
    BindTextHost();
}

int CZorPlaceholder::GetFontReference() const
{
    const Shape* shape = AsLibraryShape(GetLibraryForm());
    return shape ? shape->GetFontReference() : 0;
}

void CZorPlaceholder::GetContentsBackground(OptionalColor& out, const Theme* theme)
{
    Inner()->GetContentsBackground(out, theme);
}

float CZorPlaceholder::GetFrameHeight() const
{
    return Inner()->GetFrameHeight();
}

bool CZorPlaceholder::CanFitFrameToContents() const
{
    return Inner()->CanFitFrameToContents();
}

float CZorPlaceholder::GetContentsAlpha(const Theme* theme)
{
    return Inner()->GetContentsAlpha(theme);
}

// ---- IZorShape ----

DocTextBody* CZorPlaceholder::GetTextBody(bool sync)
{
    return Inner()->GetTextBody(sync);
}

SharePtr<DocTextBody>& CZorPlaceholder::GetTextBodyRef()
{
    return Inner()->GetTextBodyRef();
}

const SharePtr<DocTextBody>& CZorPlaceholder::GetTextBodyHandle() const
{
    return Inner()->GetTextBodyRef();
}

void CZorPlaceholder::SetTextBody(std::unique_ptr<DocTextBody> body, IZorTextStyles* styleSource,
                                  bool rebuild)
{
    Inner()->SetTextBody(std::move(body), styleSource, rebuild);
    // The order matters: the list style is there before a prompt is put in, and HasContent is
    // asked last because UpdatePromptText settles whether the text shown is only a prompt.
    EnsureListStyle();
    UpdatePromptText();
    if (HasContent()) m_menu->SetVisible(false);
}

void CZorPlaceholder::RemoveText()
{
    Inner()->RemoveText();
}

HyperlinkInfo* CZorPlaceholder::GetHyperlink()
{
    return Inner()->GetHyperlink();
}

void CZorPlaceholder::SetHyperlink(std::unique_ptr<HyperlinkInfo> hyperlink)
{
    Inner()->SetHyperlink(std::move(hyperlink));
}

int32_t CZorPlaceholder::IsUserDrawn() const
{
    return Inner()->IsUserDrawn();
}

void CZorPlaceholder::SetUserDrawn(int32_t value)
{
    Inner()->SetUserDrawn(value);
}

SharePtr<Form> CZorPlaceholder::GetForm()
{
    return Inner()->GetForm();
}

int CZorPlaceholder::ResetTextFormatting(int kind)
{
    return Inner()->ResetTextFormatting(kind);
}

int CZorPlaceholder::GetTextParameters(CQelParameterSet& set)
{
    return Inner()->GetTextParameters(set);
}

int CZorPlaceholder::SetTextParameters(const CQelParameterSet& set)
{
    return Inner()->SetTextParameters(set);
}

void CZorPlaceholder::ApplyThemeFormatting(const Theme* theme, const ColorMap* colorMap)
{
    Inner()->ApplyThemeFormatting(theme, colorMap);
}

void CZorPlaceholder::SetTextStyleContext(const GUID& masterId, int pageType)
{
    Inner()->SetTextStyleContext(masterId, pageType);
}

// Recurses, so parentSet already holds what the parent gathered from its own parents. The result
// is true when at least one level had properties, even if this shape has none.
bool CZorPlaceholder::GetBodyProperties(CQelParameterSet& out)
{
    bool inherited = false;
    CQelParameterSet parentSet;
    if (CZorPlaceholder* parent = GetParentPlaceholder()) inherited = parent->GetBodyProperties(parentSet);
    const bool own = Inner()->GetBodyProperties(out);
    if (inherited) {
        // The shape's set may be the one its properties keep: the parent's
        // are merged into a copy.
        if (out.Get() && out->GetCount() != 0) {
            CQelParameterSet copy;
            copy.Attach(out->Clone());
            out = copy;
        }
        MergeParameterSets(out, parentSet);
    }
    return inherited || own;
}

bool CZorPlaceholder::LacksListStyle()
{
    if (Inner()->GetListStyle()) return false;
    // The parent's answer stands for the rest of the chain, so only the last placeholder in it
    // asks for the text styles of a page.
    if (CZorPlaceholder* parent = GetParentPlaceholder()) return parent->LacksListStyle();
    return GetInheritedTextStyles() == nullptr;
}

IZorTextStyles* CZorPlaceholder::GetListStyle()
{
    return Inner()->GetListStyle();
}

void CZorPlaceholder::SetTextOwner(const SharePtr<KinsokuHolder>& owner)
{
    Inner()->SetTextOwner(owner);
}

void CZorPlaceholder::SetTextBackgroundColor(const Color& color)
{
    Inner()->SetTextBackgroundColor(color);
}

void CZorPlaceholder::SetExtensionList(std::unique_ptr<CZOR_UserExtensionLst> list)
{
    if (list.get() == m_extensions.get()) {
        // Here the argument and the member own the same object. Releasing the argument keeps it
        // from deleting the list on return, which would leave m_extensions dangling.
        list.release();
        return;
    }
    m_extensions = std::move(list);
}

// ---- References ----

void CZorTransformationRef::GetTransformation(Transformation& out, const Transformation& current)
{
    if (!m_owner) {
        out = MenuAnchor();
        return;
    }
    // Flags of 0 mark a placement of the shape's own, which is passed back unchanged and ends the
    // search.
    if (current.flags == 0) {
        out = current;
        return;
    }
    CZorPlaceholder* parent = m_owner->GetParentPlaceholder();
    // The parent's GetTransform may itself be answered through its own reference, so the placement
    // can come from several levels up.
    out = parent ? parent->GetTransform() : current;
    // The parent's placement can carry flags of 0. Setting 1 keeps this one marked as inherited,
    // so it is not taken for an own placement next time.
    out.flags = 1;
}

namespace {

// The preset rectangle (that of a new text box).
constexpr int kPlaceholderCopyRectanglePreset = 200;

// Each step that fails returns early and leaves the geometry as it was, so the shape may remain
// without an outline.
void GivePlaceholderCopyRectangle(FormShapeProperties& properties)
{
    PresetCatalog* catalog = ShapeEngine::Instance()->catalog.get();
    if (!catalog) return;
    const std::unique_ptr<Form> preset = catalog->CreateForm(kPlaceholderCopyRectanglePreset, nullptr);
    Shape* rectangle = preset ? AsLibraryShape(preset.get()) : nullptr;
    if (!rectangle) return;
    ShapeGeometry geometry = rectangle->GetEffectiveGeometry();
    if (!geometry.pathList.Get()) return;
    geometry.presetType = kPlaceholderCopyRectanglePreset;
    properties.geometry = geometry;
}

// The shape takes the look it has through the placeholder's render
// reference (fill, line, effects, 3-D values, style and geometry) as its own
// values, and loses the reference. The shape may be the placeholder's own.
void TakeEffectiveLook(Shape& source, Shape& shape)
{
    ShapeRecord& record = shape.GetRecord();
    FormShapeProperties& own = record.shapeProperties;
    const UniquePtr<Style> style = source.GetEffectiveStyle();
    if (RenderRef* look = source.GetRecord().renderSource) {
        // All answers are gathered in locals before one is stored. When source and target are the
        // same shape, an early store would change what the later getters read.
        UniquePtr<Brush> fill;
        look->GetFill(fill, own.fill, style);
        UniquePtr<Pen> line;
        look->GetLine(line, own.line, style);
        UniquePtr<Effects> effects;
        look->GetEffects(effects, own.effects, style);
        UniquePtr<Scene3D> scene;
        look->GetScene3D(scene, own.scene3D, style);
        UniquePtr<Sp3D> shape3D;
        look->GetSp3D(shape3D, own.sp3D, style);
        ShapeGeometry geometry = source.GetEffectiveGeometry();
        own.fill = fill;
        own.line = line;
        own.effects = effects;
        own.scene3D = scene;
        own.sp3D = shape3D;
        own.geometry = geometry;
    }
    record.style = style;
    // A placeholder without an outline anywhere in its chain lays its text
    // out in its whole frame; a plain shape only does so with a geometry, so
    // the shape becomes the rectangle the placeholder drew as (saved as such,
    // so that a reopened file keeps its text area).
    if (!own.geometry.pathList.Get()) GivePlaceholderCopyRectangle(own);
    // The reference is cleared last, because the effective style and geometry above are still
    // worked out with it in place.
    record.renderSource = nullptr;
}

} // namespace

// The caller owns the result, and the placeholder stays unchanged. Null comes back when the inner
// form is not a slide shape or its copy has no library form.
std::unique_ptr<CZorShape> PlaceholderToForm(CZorPlaceholder& placeholder)
{
    // A copy of the inner slide shape: its form, text body, click hyperlink
    // and drawn-by-the-user mark go with it.
    const SharePtr<Form> inner = placeholder.GetWrappedForm();
    if (!inner.Get() || !dynamic_cast<CZorShape*>(inner.Get())) return nullptr;
    std::unique_ptr<CZorShape> copy(static_cast<CZorShape*>(inner->Clone().release()));
    const SharePtr<Form> form = copy ? copy->GetForm() : SharePtr<Form>();
    if (!form.Get()) return nullptr;
    // The copy of a slide image shows no slide picture: the picture belongs
    // to the page that holds the placeholder.
    if (auto* image = dynamic_cast<CZorSlideImage*>(form.Get())) image->SetSlideImage({});
    Shape* source = AsLibraryShape(placeholder.GetLibraryForm());
    Shape* shape = AsLibraryShape(form.Get());
    if (source && shape) {
        TakeEffectiveLook(*source, *shape);
        const Transformation placement = placeholder.GetTransform();
        // The placement is read from the placeholder, so an inherited or frozen one counts too,
        // and flags of 0 make it the copy's own.
        shape->GetShapeProperties().transformation = Transformation(0, placement.frame, placement.rotation);
        // With the render reference already cleared by TakeEffectiveLook, this removes the last
        // reference through which the copy could ask a placeholder.
        shape->GetRecord().transformationSource = nullptr;
        shape->GetRecord().contents = SharePtr<Contents>();
        shape->Changed(0, true);
    }
    return copy;
}

void CZorPlaceholder::BakeInheritedLook()
{
    // The placement first: setting it tells the page, and drops only the
    // own text formatting.
    const Transformation placement = GetTransform();
    // Flags of 0 turn an inherited placement into an own one, so it holds once the transformation
    // reference is removed below.
    SetTransform(Transformation(0, placement.frame, placement.rotation));
    // Only a library shape answers through the references (see
    // AttachReferences).
    Shape* shape = AsLibraryShape(GetLibraryForm());
    if (!shape) return;
    shape->SetTransformationSource(nullptr);
    // Source and target are the same shape here. Afterwards neither reference is left, so later
    // changes to the parent no longer show in its look or placement.
    TakeEffectiveLook(*shape, *shape);
    shape->Changed(0, true);
}

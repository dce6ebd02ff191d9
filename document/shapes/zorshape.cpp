/*
 * Implements the slide shape as a wrapper round one library form: drawing, geometry, naming and
 * child calls go straight to the wrapped form, while the stored text body, the hyperlink and the
 * extensions belong to the wrapper. Text exists twice, as the live text object hosted by the
 * library shape and as a stored document body, and GetTextBody and SetTextBody carry it from one
 * to the other. Text operations branch by form: a group passes them to its members, a table to its
 * cells, and another shape to its own contents. Level queries join the shape's own list style with
 * the text's inherited style source, own values winning. The constructors refuse a null form, and
 * the forwarding methods rely on that.
 */
#include "document/shapes/zorshape.h"

#include "document/model/doctextbody.h"
#include "document/model/shareutil.h"
#include "document/model/textservices.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/pagetextcontext.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/userextension.h"
#include "shape/form/formdata.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "shape/style/pen.h"
#include "shape/style/shapesurface.h"
#include "shape/style/style.h"
#include "shape/style/theme.h"
#include "shape/style/transformation.h"
#include "shape/table/cellrange.h"
#include "shape/table/style/appliedstylegrid.h"
#include "shape/table/table.h"
#include "shape/table/tablelayout.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/docbodyprops.h"
#include "text/model/doctexttransfer.h"
#include "text/model/textbrush.h"
#include "text/model/textobject.h"
#include "text/model/textstyleapply.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <typeinfo>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// The form lock that marks a picture whose hyperlink plays media.
constexpr unsigned kLockMediaPicture = 18;

const char kNullArgument[] =
    "Null \xec\x9d\xb8 \xea\xb0\x9c\xec\xb2\xb4\xeb\xa5\xbc \xec\x9d\xb8\xec\x9e\x90\xeb\xa1\x9c "
    "\xec\xa0\x84\xeb\x8b\xac\xed\x95\xa8";

// The pointer returned does not own the contents: the local reference ends here, so it is good
// only while the site keeps them.
Contents* ContentsOf(const ContentsSite& site)
{
    SharePtr<Contents> contents;
    site.GetContents(contents);
    return contents.Get();
}

// Calls the action on every member of a group that is a slide shape.
template <class Action>
void ForEachMember(Form& form, Action action)
{
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (IZorShape* member = AsZorShape(child.Get())) action(*member);
    }
}

// Calls the action on every member of a group that is an ordinary slide
// shape (placeholders and other forms skipped).
template <class Action>
void ForEachShapeMember(Form& form, Action action)
{
    // Works on the direct members only; an action reaches nested groups by calling the member's
    // own method, which visits its members in turn.
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (auto* member = dynamic_cast<CZorShape*>(child.Get())) action(*member);
    }
}

// Calls the action on the text of every cell of a table, row by row.
template <class Action>
void ForEachCellText(Table::Table& table, Action action)
{
    for (uint32_t row = 0; row < table.GetRowCount(); ++row)
        for (uint32_t column = 0; column < table.GetColumnCount(); ++column) {
            const Table::CellPtr cell = table.GetCell(row, column);
            if (!cell.Get()) continue;
            Contents* contents = ContentsOf(*cell);
            // Cells whose contents have no text services are passed over, so the action can use
            // both arguments without testing them.
            if (ZorTextServices* text = TextServicesFor(contents)) action(*contents, *text);
        }
}

// The cells a text operation on a table reaches: the current cell selection,
// else the whole table.
Table::CellSelection CellsOf(const Table::Table& table)
{
    const Table::CellSelection& selection = table.GetCellSelection();
    if (selection.valid) return selection;
    const uint32_t rows = table.GetRowCount(), columns = table.GetColumnCount();
    // Both corners are included: 3 rows by 4 columns give 0,0 to 2,3. The counts are unsigned, so
    // a count of 0 is kept at 0; subtracting 1 would wrap to the largest value.
    return Table::CellSelection::Between(0, 0, rows ? rows - 1 : 0, columns ? columns - 1 : 0);
}

// Folds a member's gathered set into the caller's: the first by merging,
// later ones by marking conflicts when the caller's set holds several items,
// else by emptying the caller's set when the two differ.
void FoldTextParameters(CQelParameterSet& set, const CQelParameterSet& member, bool first)
{
    // A member with nothing to report leaves the caller's set as it is. A caller's set that is
    // null is filled from the first member and stays null for later ones.
    if (!member.Get()) return;
    if (!set.Get()) {
        if (first) set.Attach(member->Clone());
        return;
    }
    if (first) {
        (void)set->Merge(member.Get());
    } else if (set->GetCount() > 1) {
        (void)set->MergeMarkConflicts(member.Get(), nullptr);
    } else if (!set->IsEqual(member.Get(), nullptr)) {
        // A single item that differs has no common value to show. If the set holds one size, 12,
        // and the next member reports 14, the set is emptied under its own set id; a second 12
        // would have left it alone.
        set->Reset(set->GetSetId());
    }
}

} // namespace

const char* NullFormArgumentText()
{
    return kNullArgument;
}

// Completes the own set from the inherited one with own values winning. Own {A=1} and inherited
// {A=2, B=3} make the copy {A=1, B=3}, which then goes back into own.
void MergeParameterSets(CQelParameterSet& own, IQelParameterSet* inherited)
{
    if (!inherited) return;
    // The work is done on a clone, so the inherited set, which other callers may be using, is not
    // changed.
    IQelParameterSet* copy = inherited->Clone();
    if (!copy) return;
    if (own.Get() && own->GetCount() != 0) {
        (void)copy->Merge(own);
        (void)own->Merge(copy);
    } else {
        // The assignment takes a reference of its own; the Release below drops the one Clone
        // returned, in both branches.
        own = copy;
    }
    copy->Release();
}

// Adds to the own font the faces it lacks for some script classes. An index names a whole set of
// faces, so merging the parameter sets item by item could only swap one index for the other, never
// combine the faces.
void MergeFaceClasses(CQelParameterSet& own, IQelParameterSet* inherited, const GUID& masterId)
{
    if (!own.Get() || !inherited || !own->HasItem(ZorFontKey::FaceIndex) ||
        !inherited->HasItem(ZorFontKey::FaceIndex))
        return;
    CQelParameterSet inheritedSet(inherited);
    FaceNameTable& table = TextFontManagerObject()->GetFaceNameTable();
    const FaceTableKey key = MasterFaceKey(masterId);
    FaceMap ownFaces, inheritedFaces;
    // Both indices are looked up under the same master key, since an index has meaning only
    // together with its key. If either is unknown, the own font stays unchanged.
    if (!table.GetEntry(int(ParamGetInt(own, ZorFontKey::FaceIndex)), ownFaces, key) ||
        !table.GetEntry(int(ParamGetInt(inheritedSet, ZorFontKey::FaceIndex)), inheritedFaces, key))
        return;
    bool added = false;
    // emplace leaves a class that is already there alone: own {0:A} with inherited {0:B, 1:C}
    // becomes {0:A, 1:C}. The flag records whether any class was really added.
    for (const auto& [scriptClass, name] : inheritedFaces)
        added |= ownFaces.emplace(scriptClass, name).second;
    // A face set of its own: the set the own index names is shared by
    // every run that uses it.
    if (added) ParamSetInt(own, ZorFontKey::FaceIndex, table.AddEntry(ownFaces, key), PARAM_UINT16);
}

// ---- What the hosted text asks of its shape ----

namespace {

bool HasItems(const CQelParameterSet& set)
{
    return set.Get() && set->GetCount() != 0;
}

} // namespace

int IZorShape::GetInheritedBodySet(CQelParameterSet& out)
{
    // Success takes both a successful read and at least one item, so a set that was read but is
    // empty counts as nothing inherited.
    return GetBodyProperties(out) && HasItems(out) ? 1 : 0;
}

int IZorShape::GetLevelParaDataSet(int levelPlusOne, CQelParameterSet& out, CZorTextBrush* bulletPictureBrush)
{
    int32_t value = 0;
    // The returned status and the integer are dropped. What counts is whether the set holds items
    // afterwards, including those the caller passed in.
    GetLevelParagraphProperties(levelPlusOne, out, value);
    // A picture bullet's picture does not travel in the level's set.
    if (bulletPictureBrush) {
        // The picture is read into a local brush first, so the caller's brush changes only when a
        // picture was really found.
        CZorTextBrush picture;
        if (GetLevelBulletPicture(levelPlusOne, picture) == 1 && picture.IsSet())
            *bulletPictureBrush = picture;
    }
    return HasItems(out) ? 1 : 0;
}

int IZorShape::GetLevelFontSet(int levelPlusOne, CQelParameterSet& out)
{
    GetLevelFont(levelPlusOne, out);
    return HasItems(out) ? 1 : 0;
}

int IZorShape::GetLevelBrushSet(int levelPlusOne, CQelParameterSet& out)
{
    GetLevelBrush(levelPlusOne, out);
    return HasItems(out) ? 1 : 0;
}

int IZorShape::GetPlaceholderType() const
{
    // The leading :: reaches the free function; the plain name would find this member, which takes
    // no argument.
    return ::GetPlaceholderType(const_cast<IZorShape*>(this));
}

bool IZorShape::GetTextFontReference(int& themeFontIndex, Color& colour) const
{
    // Each step may find nothing: a form that is no library shape, a shape without a style, a
    // style without a font reference. In those cases the result is false and both outputs keep
    // their values.
    const Shape* shape = AsLibraryShape(const_cast<IZorShape*>(this)->GetForm().Get());
    const Style* style = shape ? shape->GetRecord().style.Get() : nullptr;
    const StyleRef* reference = style ? style->GetFontRef() : nullptr;
    if (!reference) return false;
    themeFontIndex = reference->idx;
    colour = reference->color;
    return true;
}

CZorShape::CZorShape(const SharePtr<Form>& form) : m_form(form)
{
    // Every forwarding method dereferences m_form without a test, so a shape without a form must
    // not come into being.
    if (!m_form.Get()) throw std::invalid_argument(kNullArgument);
}

CZorShape::CZorShape(const CZorShape& other)
    : m_userDrawn(other.m_userDrawn), m_keptSource(other.m_keptSource)
{
    // The form is cloned, not shared, and the test after it also catches a clone that came back
    // null.
    if (other.m_form.Get()) m_form = SharePtr<Form>::Adopt(other.m_form->Clone());
    if (!m_form.Get()) throw std::invalid_argument(kNullArgument);
    if (other.m_textBody.Get())
        m_textBody = SharePtr<DocTextBody>::Adopt(CopyDocTextBody(other.m_textBody.Get()));
    if (other.m_hyperlink.Get()) m_hyperlink = SharePtr<HyperlinkInfo>::Adopt(other.m_hyperlink->Clone());
    // The extensions belong to the element the copy is saved as, too.
    if (other.m_extensions) m_extensions = other.m_extensions->Clone();
    m_kept = other.m_kept;
    // The library's shape copy shares the hosted text: the copy gets a text
    // of its own, hosted by the copy (the source may be deleted first).
    if (Shape* shape = AsLibraryShape(m_form.Get())) {
        SharePtr<Contents> contents;
        shape->GetContents(contents);
        if (contents.Get()) shape->SetContents(contents->Clone());
        // The cloned text may still name the source as its host, either the source wrapper or the
        // library shape inside it. Each call acts on one of the two and moves the text to the
        // matching object of the copy; a call whose host does not match does nothing.
        RebindTextHost(&other, this);
        RebindTextHost(AsLibraryShape(other.m_form.Get()), shape);
    }
    for (int i = 0; i < m_form->GetChildCount(); ++i) {
        SharePtr<Form> child;
        m_form->GetChild(child, i);
        // The cloned children must name this wrapper as owner, just as AppendChild and InsertChild
        // arrange for new ones.
        if (child.Get()) child->SetOwner(this);
    }
    // Done last, when the form and the hyperlink of the copy are both in place for the media
    // tests.
    UpdateMediaFlag();
}

CZorShape::~CZorShape()
{
    if (m_extensions) m_extensions->Clear();
}

void CZorShape::RebindTextHost(const ContentsSite* from, ContentsSite* to)
{
    SharePtr<Contents> contents;
    GetContents(contents);
    auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
    // The host is replaced only when it is exactly the one given; a text hosted elsewhere, or a
    // null source, is left alone.
    if (text && from && text->GetHost() == from) text->SetHost(to);
}

std::unique_ptr<CZorShape> NewZorShape(const SharePtr<Form>& form)
{
    return std::make_unique<CZorShape>(form);
}

std::unique_ptr<CZorShape> NewZorShapeFromPreset(int presetId)
{
    ShapeEngine* engine = ShapeEngine::Instance();
    SharePtr<Form> form;
    // Without a catalog the form stays empty and the constructor throws std::invalid_argument, so
    // a caller gets a shape or an exception, never null.
    if (engine->catalog) form = SharePtr<Form>::Adopt(engine->catalog->CreateForm(presetId, nullptr));
    return NewZorShape(form);
}

// ---- Drawable ----

BlackWhiteMode CZorShape::GetBlackWhiteMode(int context) const
{
    return m_form->GetBlackWhiteMode(context);
}

void CZorShape::SetBlackWhiteMode(BlackWhiteMode mode)
{
    m_form->SetBlackWhiteMode(mode);
    Changed(0, true);
}

void CZorShape::Draw(Surface& surface, const Qel::Type::Flag& flags)
{
    m_form->Draw(surface, flags);
}

void CZorShape::GetDrawnBounds(OptRectF& out, const Theme* theme, const Qel::Type::Flag& flags)
{
    m_form->GetDrawnBounds(out, theme, flags);
}

// ---- Transformable ----

void CZorShape::GetChildFrame(OptRectF& out) const
{
    m_form->GetChildFrame(out);
}

void CZorShape::SetChildFrame(const OptRectF& frame)
{
    m_form->SetChildFrame(frame);
}

const Transformation& CZorShape::GetTransform() const
{
    return m_form->GetTransform();
}

void CZorShape::SetTransform(const Transformation& transformation)
{
    m_form->SetTransform(transformation);
}

void CZorShape::SetTransformationSource(TransformationRef* source)
{
    m_form->SetTransformationSource(source);
}

// ---- Form ----

bool CZorShape::Equals(const Form& other) const
{
    // The exact class must match, so an object of a derived class is not equal to a plain one.
    // After this test the static_cast below is valid.
    if (typeid(other) != typeid(*this)) return false;
    const Form* a = m_form.Get();
    const Form* b = static_cast<const CZorShape&>(other).m_form.Get();
    // The same form, or two null ones, is equal at once; otherwise the comparison is left to the
    // wrapped forms.
    return a == b || (a && b && a->Equals(*b));
}

std::unique_ptr<Form> CZorShape::Clone() const
{
    return std::make_unique<CZorShape>(*this);
}

bool CZorShape::IsLocked(unsigned index) const
{
    return m_form->IsLocked(index);
}

void CZorShape::SetLocked(unsigned index, bool value)
{
    m_form->SetLocked(index, value);
}

uint32_t& CZorShape::GetId()
{
    return m_form->GetId();
}

void CZorShape::SetId(uint32_t id)
{
    m_form->SetId(id);
}

bool CZorShape::IsHidden() const
{
    return m_form->IsHidden();
}

void CZorShape::SetHidden(bool hidden)
{
    m_form->SetHidden(hidden);
}

const CQelStringW& CZorShape::GetName()
{
    return m_form->GetName();
}

void CZorShape::SetName(const CQelStringW& name)
{
    m_form->SetName(name);
}

const CQelStringW& CZorShape::GetDescription() const
{
    return m_form->GetDescription();
}

void CZorShape::SetDescription(const CQelStringW& description)
{
    m_form->SetDescription(description);
}

int CZorShape::GetChildCount() const
{
    return m_form->GetChildCount();
}

void CZorShape::GetChild(SharePtr<Form>& out, int index) const
{
    m_form->GetChild(out, index);
}

void CZorShape::AppendChild(const SharePtr<Form>& child)
{
    m_form->AppendChild(child);
    // The owner is set after the inner form has taken the child, so that the child ends up naming
    // this wrapper and a walk up from it reaches the slide shape.
    if (child.Get()) child->SetOwner(this);
}

void CZorShape::InsertChild(int index, const SharePtr<Form>& child)
{
    m_form->InsertChild(index, child);
    if (child.Get()) child->SetOwner(this);
}

void CZorShape::RemoveChild(SharePtr<Form>& out, int index)
{
    m_form->RemoveChild(out, index);
}

Form* CZorShape::GetOwner()
{
    return m_form->GetOwner();
}

const Form* CZorShape::GetOwner() const
{
    return m_form->GetOwner();
}

void CZorShape::SetOwner(Form* owner)
{
    m_form->SetOwner(owner);
}

void CZorShape::ExportProperties(Qel::Property::PropertyBag& bag, const Theme* theme)
{
    m_form->ExportProperties(bag, theme);
}

void CZorShape::ImportProperties(Qel::Property::PropertyBag& bag, const Theme* theme)
{
    m_form->ImportProperties(bag, theme);
}

void CZorShape::CreateData(SharePtr<Data>& out, const Qel::Type::Flag& parts)
{
    m_form->CreateData(out, parts);
}

void CZorShape::Accept(Visitor& visitor)
{
    // A visitor that knows slide shapes receives the wrapper, with its text body and hyperlink;
    // any other visitor goes to the inner form and sees only the library's own kind.
    if (auto* program = IZorVisitor::From(visitor))
        program->VisitZorShape(this);
    else
        m_form->Accept(visitor);
}

bool CZorShape::HitTestOutline(Surface& surface, const PointF& point, float tolerance)
{
    return m_form->HitTestOutline(surface, point, tolerance);
}

bool CZorShape::HitTest(Surface& surface, const PointF& point, bool withFill)
{
    return m_form->HitTest(surface, point, withFill);
}

void* CZorShape::GetExtension()
{
    return m_form->GetExtension();
}

void CZorShape::Changed(int fromChild, bool dropAll)
{
    m_form->Changed(fromChild, dropAll);
}

// ---- ContentsSite ----

void CZorShape::FitFrameToContents(const OptRectF& rect)
{
    if (Shape* shape = AsLibraryShape(m_form.Get())) shape->FitFrameToContents(rect);
}

void CZorShape::FitFrameToMeasuredContents(const OptRectF& rect)
{
    if (Shape* shape = AsLibraryShape(m_form.Get())) shape->FitFrameToMeasuredContents(rect);
}

void CZorShape::GetWorldTransform(Transformation& out) const
{
    if (Shape* shape = AsLibraryShape(m_form.Get())) {
        shape->GetWorldTransform(out);
        return;
    }
    // A form that is no library shape answers with an unrotated square at the origin, one inch on
    // each side in the engine's units.
    const float inch = ShapeEngine::Instance()->unitsPerInch;
    out = Transformation(0, OptRectF{1, 0.0f, 0.0f, inch, inch}, Qel::Util::Degree(0.0f));
}

void CZorShape::GetTextRect(OptRectF& out)
{
    if (Shape* shape = AsLibraryShape(m_form.Get()))
        shape->GetTextRect(out);
    else
        out = OptRectF{};
}

void CZorShape::GetContents(SharePtr<Contents>& out) const
{
    // Other forms empty the output instead of leaving it, so ContentsOf gives null for them and
    // the text methods take their no-text path.
    if (Shape* shape = AsLibraryShape(m_form.Get()))
        shape->GetContents(out);
    else
        out = SharePtr<Contents>();
}

void CZorShape::SetContents(std::unique_ptr<Contents> contents)
{
    // Forms other than library shapes (tables among them) host no text here.
    if (Shape* shape = AsLibraryShape(m_form.Get())) shape->SetContents(std::move(contents));
}

int CZorShape::GetFontReference() const
{
    const Shape* shape = AsLibraryShape(m_form.Get());
    return shape ? shape->GetFontReference() : 0;
}

void CZorShape::GetContentsBackground(OptionalColor& out, const Theme* theme)
{
    if (Shape* shape = AsLibraryShape(m_form.Get()))
        shape->GetContentsBackground(out, theme);
    else
        out = OptionalColor{};
}

float CZorShape::GetFrameHeight() const
{
    const Shape* shape = AsLibraryShape(m_form.Get());
    // Forms that are no library shape use the height of their transformation's frame.
    return shape ? shape->GetFrameHeight() : GetTransform().frame.height;
}

bool CZorShape::CanFitFrameToContents() const
{
    const Shape* shape = AsLibraryShape(m_form.Get());
    return shape ? shape->CanFitFrameToContents() : true;
}

float CZorShape::GetContentsAlpha(const Theme* theme)
{
    Shape* shape = AsLibraryShape(m_form.Get());
    return shape ? shape->GetContentsAlpha(theme) : 0.0f;
}

// ---- IZorShape ----

// With sync, the body's paragraphs are made anew from the live text (its
// body properties and list style kept), so that callers read the text as
// edited; contents that are no text have no body to give.
DocTextBody* CZorShape::GetTextBody(bool sync)
{
    // A table's text lives in its cells: the frame has no body of its own.
    if (Table::TableFromGraphicFrame(m_form.Get())) return nullptr;
    // The stored body is given as it stands; it may be older than the live text if that was edited
    // since the last sync.
    if (!sync) return m_textBody.Get();
    Contents* contents = ContentsOf(*this);
    // With no contents there is nothing newer to export, so the stored body, if there is one, is
    // the answer.
    if (!contents) return m_textBody.Get();
    auto* text = dynamic_cast<CZorTextObject*>(contents);
    if (!text) return nullptr;
    auto body = std::make_unique<DocTextBody>();
    SharePtr<CZorDocTextBodyProperties> properties;
    DocParagraphList paragraphs;
    // Fills both outputs from the live text. The exported properties are used only when no stored
    // ones exist.
    ExportDocTextBody(text, properties, paragraphs);
    // The stored body properties stay: the text keeps no warp, columns or
    // overflow settings, which would be lost with the text's own.
    if (m_textBody.Get() && m_textBody->GetBodyProperties())
        body->SetBodyProperties(m_textBody->GetBodyProperties()->Clone());
    else if (properties.Get())
        body->SetBodyProperties(properties->Clone());
    for (const SharePtr<DocTextParagraph>& paragraph : paragraphs)
        body->AddParagraph(paragraph);
    if (m_textBody.Get() && m_textBody->GetListStyle())
        body->SetListStyle(m_textBody->GetListStyle()->Clone());
    // Stores the new body without a rebuild: a rebuild would clear the live text and fill it again
    // from its own export. The pointer returned next belongs to the shape and may be replaced by
    // the following sync.
    SetTextBody(std::move(body), nullptr, false);
    return m_textBody.Get();
}

// With rebuild the live text is made anew from the body: emptied, its
// layout dropped, filled from the body's properties and paragraphs and
// marked to be laid out again, so that what is drawn is what the body holds.
void CZorShape::SetTextBody(std::unique_ptr<DocTextBody> body, IZorTextStyles* styleSource, bool rebuild)
{
    // A table takes no body (the given one goes).
    if (Table::TableFromGraphicFrame(m_form.Get())) return;
    AdoptUnlessHeld(m_textBody, std::move(body));
    // Without a body there is nothing to fill the text from, so the live text is left as it is.
    if (!m_textBody.Get()) return;
    Contents* contents = ContentsOf(*this);
    // The style source is attached even without a rebuild, and before any paragraphs are applied,
    // so that the text is filled with its inherited styles already in reach.
    if (styleSource)
        if (ZorTextServices* text = TextServicesFor(contents))
            text->AttachStyles(*contents, styleSource, nullptr);
    auto* text = dynamic_cast<CZorTextObject*>(contents);
    if (!rebuild || !text) return;
    text->SetLayoutDirty(1);
    // What the body holds is text, not a prompt (an empty body shows the
    // prompt again where the host has one).
    text->Clear();
    text->SetPlaceholderTextShown(0);
    // Properties of another class give null here, and the paragraphs are applied all the same.
    const auto* properties = dynamic_cast<const CZorDocTextBodyProperties*>(m_textBody->GetBodyProperties());
    ApplyDocTextBody(properties, m_textBody->GetParagraphs(), text);
    text->ClearCaches(0);
}

void CZorShape::RemoveText()
{
    // Both forms of the text go together: a body left behind would be given out by GetTextBody
    // once the contents are gone.
    m_textBody = SharePtr<DocTextBody>();
    SetContents(nullptr);
}

void CZorShape::SetHyperlink(std::unique_ptr<HyperlinkInfo> hyperlink)
{
    // A table takes no click hyperlink (the given one goes).
    if (Table::TableFromGraphicFrame(m_form.Get())) return;
    if (hyperlink.get() != m_hyperlink.Get())
        m_hyperlink = SharePtr<HyperlinkInfo>::Adopt(std::move(hyperlink));
    // Runs after the hyperlink is gone as well, so that the media lock is cleared when the link
    // that caused it is removed.
    UpdateMediaFlag();
}

void CZorShape::UpdateMediaFlag()
{
    Form* form = m_form.Get();
    if (!form) return;
    const bool media = IsMediaPicture4(this) || IsAudioPicture(this) || IsMediaPicture6(this);
    // The lock is written only when it differs from the result of the three tests, which keeps a
    // repeated update from touching the form.
    if (form->IsLocked(kLockMediaPicture) != media) form->SetLocked(kLockMediaPicture, media);
}

int CZorShape::ResetTextFormatting(int kind)
{
    if (GroupHolder(m_form.Get()).Get()) {
        // A group answers 1 whatever its members return; 0 is kept for a single shape whose
        // contents offer no text services.
        ForEachShapeMember(*m_form, [&](CZorShape& member) { member.ResetTextFormatting(kind); });
    } else if (Table::Table* table = Table::TableFromForm(m_form.Get())) {
        ForEachCellText(*table, [&](Contents& c, ZorTextServices& text) { text.ResetFormatting(c, kind); });
    } else {
        Contents* contents = ContentsOf(*this);
        ZorTextServices* text = TextServicesFor(contents);
        if (!text) return 0;
        text->ResetFormatting(*contents, kind);
        // The list-level table: the list style converts its levels anew.
        if (kind == 6) {
            // The stored body is used when there is one, since its list style is the one the level
            // queries read; only without it is a body made from the live text.
            DocTextBody* body = m_textBody.Get() ? m_textBody.Get() : GetTextBody(true);
            if (IZorTextStyles* style = body ? body->GetListStyle() : nullptr) style->ClearLevels();
        }
    }
    Changed(0, true);
    return 1;
}

int CZorShape::GetTextParameters(CQelParameterSet& set)
{
    if (GroupHolder(m_form.Get()).Get()) {
        bool first = true;
        ForEachShapeMember(*m_form, [&](CZorShape& member) {
            CQelParameterSet gathered;
            // Each member reads into a copy of the set gathered so far. Reading straight into the
            // caller's set would overwrite the earlier members' values before they could be
            // compared.
            if (set.Get()) gathered.Attach(set->Clone());
            member.GetTextParameters(gathered);
            FoldTextParameters(set, gathered, first);
            // Cleared after the first member even if it had no text to report, unlike the table
            // branch below, where only a cell that was really saved counts as the first.
            first = false;
        });
        return 1;
    }
    if (Table::Table* table = Table::TableFromForm(m_form.Get())) {
        const Table::CellSelection range = CellsOf(*table);
        bool first = true;
        for (auto it = Table::CellRangeIterator::Begin(*table, range),
                  end = Table::CellRangeIterator::End(*table, range);
             it != end; it.Next()) {
            const Table::CellPtr cell = it.GetCell();
            auto* text = cell.Get() ? dynamic_cast<CZorTextObject*>(ContentsOf(*cell)) : nullptr;
            if (!text) continue;
            CQelParameterSet gathered;
            if (set.Get()) gathered.Attach(set->Clone());
            if (!text->Save(gathered)) continue;
            FoldTextParameters(set, gathered, first);
            first = false;
        }
        return 1;
    }
    Contents* contents = ContentsOf(*this);
    // A shape that hosts no text yet takes its values from the page's text context, as an empty
    // text would have them; without such a context the result is 0.
    if (!contents) {
        PageTextContext* context = GetPageTextContext();
        return context ? PageTextContext::SaveEmptyText(*context, set) : 0;
    }
    auto* text = dynamic_cast<CZorTextObject*>(contents);
    return text ? text->Save(set) : 0;
}

int CZorShape::SetTextParameters(const CQelParameterSet& set)
{
    if (GroupHolder(m_form.Get()).Get()) {
        // Each member goes through this method itself, so its own text lock is tested there and a
        // locked member is left unchanged.
        ForEachShapeMember(*m_form, [&](CZorShape& member) { member.SetTextParameters(set); });
        return 1;
    }
    if (Table::Table* table = Table::TableFromForm(m_form.Get())) {
        const Table::CellSelection range = CellsOf(*table);
        for (auto it = Table::CellRangeIterator::Begin(*table, range),
                  end = Table::CellRangeIterator::End(*table, range);
             it != end; it.Next()) {
            const Table::CellPtr cell = it.GetCell();
            if (auto* text = cell.Get() ? dynamic_cast<CZorTextObject*>(ContentsOf(*cell)) : nullptr)
                text->Load(set);
        }
        // The layout is brought up to date once, after the last cell, as the cells share their
        // rows and columns.
        Table::UpdateTableLayout(*table);
        return 1;
    }
    // The return value of 0 stands for a locked text as well as for a shape without one.
    if (IsLocked(LockNoTextEdit)) return 0;
    auto* text = dynamic_cast<CZorTextObject*>(ContentsOf(*this));
    if (!text) return 0;
    Changed(0, true);
    return text->Load(set);
}

void CZorShape::SetTextStyleContext(const GUID& masterId, int pageType)
{
    if (Table::Table* table = Table::TableFromForm(m_form.Get())) {
        // A table's text is reached through its cells only, so the branch returns before the
        // contents and members are looked at.
        ForEachCellText(
            *table, [&](Contents& c, ZorTextServices& text) { text.SetStyleContext(c, masterId, pageType); });
        return;
    }
    if (Contents* contents = ContentsOf(*this))
        if (ZorTextServices* text = TextServicesFor(contents))
            text->SetStyleContext(*contents, masterId, pageType);
    // Uses the wider loop: members that are slide shapes of any class take the context, where
    // formatting resets reach ordinary shapes only.
    ForEachMember(*m_form, [&](IZorShape& member) { member.SetTextStyleContext(masterId, pageType); });
}

bool CZorShape::GetBodyProperties(CQelParameterSet& out)
{
    // A synced body keeps the stored body properties, so when there are
    // some they are read as they are: the text's paragraphs are not turned
    // into a new body only to be dropped (every text drawn first asks).
    Contents* contents = ContentsOf(*this);
    // Contents of another kind have no body properties to give. No contents at all is let through,
    // as the stored body may still have them.
    if (contents && !dynamic_cast<CZorTextObject*>(contents)) return false;
    if (IZorTextBodyProperties* stored = m_textBody.Get() ? m_textBody->GetBodyProperties() : nullptr)
        return stored->ReadDocumentSettings(out) != 0;
    // Without stored ones, the text's own, exported alone: its paragraphs
    // are not made into a body the shape would keep beside its text (a long
    // paste of many text boxes held its text twice).
    const SharePtr<CZorDocTextBodyProperties> properties =
        ExportDocBodyProperties(dynamic_cast<CZorTextObject*>(contents));
    return properties.Get() && properties->ReadDocumentSettings(out) != 0;
}

namespace {

// A level query of a list style: the level's set (a new reference, null when
// the level holds none) and, for paragraph properties, the level's integer.
using LevelQuery = std::function<IQelParameterSet*(IZorTextLevelSource&, int32_t&)>;

// Asks the style for the level, bound to the text's master first: the face
// sets its levels name are made under the key the text reads them under (a
// style converted under no master named the master's sets by the numbers of
// other faces). missing tells whether a style bound to a master had nothing.
CQelParameterSet AskLevel(IZorTextLevelSource& style, const GUID* master, const LevelQuery& query,
                          int32_t& value, bool& missing)
{
    // Binding comes before the query because the query may convert the level, and the face indices
    // it produces depend on the master bound at that moment.
    if (master) style.BindToMaster(*master);
    CQelParameterSet out;
    IQelParameterSet* set = query(style, value);
    // Only a style asked on behalf of a text's master can report a missing level; without a master
    // an empty answer is not counted.
    missing = !set && master;
    // The holder takes a second reference, and the Release below gives up the one the query
    // returned, leaving exactly one with the holder.
    out = set;
    if (set) set->Release();
    return out;
}

} // namespace

// Shared by the paragraph, font and fill queries. A non-null value pointer marks a paragraph query
// and wholeFill a fill, which leaves fonts with neither. The result starts at 1 and drops to 0
// when a style asked for a master lacks the level, though the set may still have been filled from
// the other style.
int CZorShape::LevelProperties(CQelParameterSet& inOut, int32_t* value, bool wholeFill, bool withStyleSource,
                               const LevelQuery& query)
{
    Contents* contents = ContentsOf(*this);
    if (!contents) return 0;
    auto* text = dynamic_cast<CZorTextObject*>(contents);
    GUID master{};
    if (text) master = MasterGuidOf(text->GetFontReference());
    int result = 1;
    // The inherited part: the text's style source.
    CQelParameterSet inherited;
    // The inherited part is read first but merged last, which lets the own values go in before it.
    // Without a text there is no source to ask.
    IZorTextLevelSource* source = text && withStyleSource ? text->GetSiteObject() : nullptr;
    if (source && !source->IsEmpty()) {
        // The default text style is shared by the texts of every master: its
        // levels are converted for this text's master (faces are kept per
        // master) before they are asked for.
        int32_t sourceValue = 0;
        bool missing = false;
        inherited = AskLevel(*source, &master, query, sourceValue, missing);
        if (missing) result = 0;
        if (value) *value = sourceValue;
    }
    // The own part: the shape's list style, written into the caller's set.
    IZorTextStyles* own = GetListStyle();
    if (own && !own->IsEmpty()) {
        int32_t ownValue = 0;
        bool missing = false;
        CQelParameterSet set = AskLevel(*own, text ? &master : nullptr, query, ownValue, missing);
        if (missing) result = 0;
        if (set.Get()) {
            // Items the caller already put in are kept as a base and the style's are merged over
            // them; an empty set simply takes the style's set.
            if (HasItems(inOut))
                (void)inOut->Merge(set);
            else
                inOut = set;
        }
        // The integer has no mark for absent, so 0 counts as not set: source 2 with own 0 gives 2,
        // and with own 5 gives 5.
        if (value && ownValue != 0) *value = ownValue;
    }
    // A font naming faces for some script classes takes the others from the
    // inherited font.
    if (!value && !wholeFill && text) MergeFaceClasses(inOut, inherited.Get(), master);
    // Own values win; an own fill is never completed item by item.
    if (!wholeFill || !HasItems(inOut)) MergeParameterSets(inOut, inherited);
    return result;
}

namespace {

// Turns the part and level into the call LevelProperties makes on both styles. Only the paragraph
// query fills the integer; the others leave it at the 0 it starts with.
LevelQuery QueryOf(CZorShape::LevelPart part, int level)
{
    switch (part) {
    case CZorShape::LevelPart::Paragraph:
        return [level](IZorTextLevelSource& style, int32_t& v) { return style.GetLevelParagraph(level, v); };
    case CZorShape::LevelPart::Font:
        return [level](IZorTextLevelSource& style, int32_t&) { return style.GetLevelFont(level); };
    case CZorShape::LevelPart::Brush:
        // Leaves the switch for the brush query at the end, which also gives the function a result
        // for a value outside the enum.
        break;
    }
    return [level](IZorTextLevelSource& style, int32_t&) { return style.GetLevelBrush(level); };
}

} // namespace

int CZorShape::GetOwnLevelProperties(LevelPart part, int level, CQelParameterSet& inOut, int32_t& value)
{
    // The style source is switched off, so only the shape's own list style answers. The caller's
    // integer is touched for the paragraph part alone.
    return LevelProperties(inOut, part == LevelPart::Paragraph ? &value : nullptr, part == LevelPart::Brush,
                           false, QueryOf(part, level));
}

int CZorShape::GetLevelParagraphProperties(int level, CQelParameterSet& inOut, int32_t& value)
{
    return LevelProperties(inOut, &value, false, true, QueryOf(LevelPart::Paragraph, level));
}

int CZorShape::GetLevelFont(int level, CQelParameterSet& inOut)
{
    return LevelProperties(inOut, nullptr, false, true, QueryOf(LevelPart::Font, level));
}

int CZorShape::GetLevelBrush(int level, CQelParameterSet& inOut)
{
    // The only one of the three combined queries that asks for a whole fill: the shape's own fill
    // replaces the inherited one instead of being completed by it.
    return LevelProperties(inOut, nullptr, true, true, QueryOf(LevelPart::Brush, level));
}

int CZorShape::GetOwnLevelBulletPicture(int level, CZorTextBrush& out)
{
    IZorTextStyles* own = GetListStyle();
    // -1 means there is no list style to ask, which is different from a style that was asked and
    // answered 0.
    return own && !own->IsEmpty() ? own->GetLevelBulletPicture(level, out) : -1;
}

int CZorShape::GetLevelBulletPicture(int level, CZorTextBrush& out)
{
    const int own = GetOwnLevelBulletPicture(level, out);
    // An answer from the own style, 0 included, ends the search; the inherited source is asked
    // only after -1.
    if (own >= 0) return own;
    auto* text = dynamic_cast<CZorTextObject*>(ContentsOf(*this));
    IZorTextLevelSource* source = text ? text->GetSiteObject() : nullptr;
    return source && !source->IsEmpty() ? source->GetLevelBulletPicture(level, out) : -1;
}

bool CZorShape::LacksListStyle()
{
    return GetListStyle() == nullptr;
}

IZorTextStyles* CZorShape::GetListStyle()
{
    // A list style counts only while the shape hosts contents. A stored body left without them is
    // treated as having none, and LacksListStyle then reports true.
    if (!ContentsOf(*this)) return nullptr;
    return m_textBody.Get() ? m_textBody->GetListStyle() : nullptr;
}

void CZorShape::SetTextOwner(const SharePtr<KinsokuHolder>& owner)
{
    // An empty owner is ignored, so this call cannot be used to detach texts from the owner they
    // have.
    if (owner.IsEmpty()) return;
    if (Table::Table* table = Table::TableFromForm(m_form.Get())) {
        ForEachCellText(*table, [&](Contents& c, ZorTextServices& text) { text.SetOwnerObject(c, owner); });
        return;
    }
    if (Contents* contents = ContentsOf(*this))
        if (ZorTextServices* text = TextServicesFor(contents)) text->SetOwnerObject(*contents, owner);
    ForEachMember(*m_form, [&](IZorShape& member) { member.SetTextOwner(owner); });
}

void CZorShape::SetTextBackgroundColor(const Color& color)
{
    if (Table::Table* table = Table::TableFromForm(m_form.Get())) {
        ForEachCellText(*table,
                        [&](Contents& c, ZorTextServices& text) { text.SetBackgroundColor(c, color); });
        return;
    }
    if (Contents* contents = ContentsOf(*this))
        if (ZorTextServices* text = TextServicesFor(contents)) text->SetBackgroundColor(*contents, color);
    // Members apply the colour through this same method, so a table or a group inside the group is
    // reached as well.
    ForEachMember(*m_form, [&](IZorShape& member) { member.SetTextBackgroundColor(color); });
}

namespace {

template <class T>
UniquePtr<T> Interned(std::unique_ptr<T> value)
{
    // Null becomes an empty handle, which the setters below receive for a part that is not there.
    return value ? UniquePtr<T>::Adopt(std::move(value)) : UniquePtr<T>();
}

// Copies of the values with every colour resolved to RGB.
UniquePtr<Brush> ResolvedFill(const UniquePtr<Brush>& fill, const ColorContext& context)
{
    if (fill.IsEmpty()) return {};
    // The handle's value may be shared with other shapes, so the colours are resolved on a copy
    // and the original keeps its theme colours.
    std::unique_ptr<Brush> copy = fill->Clone();
    if (copy) copy->ResolveColors(&context);
    return Interned(std::move(copy));
}

UniquePtr<Pen> ResolvedLine(const UniquePtr<Pen>& line, const ColorContext& context)
{
    if (line.IsEmpty()) return {};
    std::unique_ptr<Pen> copy = Pen::Clone(line.Get());
    if (copy) copy->ResolveColors(&context);
    return Interned(std::move(copy));
}

UniquePtr<Effects> ResolvedEffects(const UniquePtr<Effects>& effects, const ColorContext& context)
{
    if (effects.IsEmpty()) return {};
    auto copy = std::make_unique<Effects>(*effects);
    copy->ResolveColors(&context);
    return Interned(std::move(copy));
}

// Fixes the look a form has under a theme by writing it into the form as its own RGB values.
// Groups are handled here and their children by recursion, tables cell by cell, and library shapes
// through their effective fill, line and effects.
void ApplyThemeFormattingTo(Form& form, const Theme* theme, const ColorContext& context)
{
    if (Group* group = GroupHolder(&form).Get()) {
        group->SetFill(ResolvedFill(group->GetFill(), context));
        form.Changed(0, true);
        group->SetEffects(ResolvedEffects(group->GetEffects(), context));
        form.Changed(0, true);
        for (int i = 0; i < form.GetChildCount(); ++i) {
            SharePtr<Form> child;
            form.GetChild(child, i);
            if (child.Get()) ApplyThemeFormattingTo(*child, theme, context);
        }
        return;
    }
    if (Table::Table* table = Table::TableFromForm(&form)) {
        // The applied styles are fetched before anything is written to the table, so they describe
        // the look it had on entry; the reference keeps the grid alive through the loop.
        const SharePtr<Table::AppliedStyleGrid> grid = table->GetAppliedStyleGrid(theme);
        table->SetOwnFill(ResolvedFill(table->GetBackgroundFill(theme), context));
        table->SetOwnEffects(ResolvedEffects(table->GetBackgroundEffect(theme), context));
        if (grid.Get()) {
            // The smaller count bounds each loop, so neither side is read out of range: 4 table
            // rows against 3 grid rows handle rows 0 to 2.
            const uint32_t rows = std::min(table->GetRowCount(), grid->GetRowCount());
            const uint32_t columns = std::min(table->GetColumnCount(), grid->GetColumnCount());
            for (uint32_t row = 0; row < rows; ++row)
                for (uint32_t column = 0; column < columns; ++column) {
                    const Table::CellPtr cell = table->GetCell(row, column);
                    if (!cell.Get()) continue;
                    const Table::AppliedCellStyle& style = grid->At(row, column);
                    cell->SetFill(ResolvedFill(style.fill, context));
                    for (int pen = 0; pen < Table::kCellPenCount; ++pen)
                        cell->SetBorderPen(pen, ResolvedLine(style.pens[size_t(pen)], context));
                }
        }
        // The grid was worked out before the cells received their own fills and pens, so it is
        // dropped once they have them.
        table->ResetAppliedStyleGrid();
        return;
    }
    if (Shape* shape = AsLibraryShape(&form)) {
        UniquePtr<Brush> fill;
        UniquePtr<Pen> line;
        UniquePtr<Effects> effects;
        // All three effective values are read before the first is written, while the shape still
        // has the style they may come from.
        shape->GetEffectiveFill(fill, theme);
        shape->GetEffectiveLine(line, theme);
        shape->GetEffectiveEffects(effects, theme);
        shape->SetFill(ResolvedFill(fill, context));
        shape->SetLine(ResolvedLine(line, context));
        shape->SetEffects(ResolvedEffects(effects, context));
        // The style goes last. Its fill, line and effects are now the shape's own, and without it
        // the shape no longer follows the theme through style references.
        shape->SetStyle(UniquePtr<Style>());
    }
}

} // namespace

void CZorShape::ApplyThemeFormatting(const Theme* theme, const ColorMap* colorMap)
{
    // The theme may be null; the context then works with no colour scheme.
    const SchemeColorContext context(theme ? theme->GetColorScheme(true) : nullptr, colorMap);
    ApplyThemeFormattingTo(*m_form, theme, context);
}

void CZorShape::SetExtensionList(std::unique_ptr<CZOR_UserExtensionLst> list)
{
    if (list.get() == m_extensions.get()) {
        // The caller has passed in the list already held. Giving up the parameter's ownership
        // keeps it from being deleted on return while m_extensions still points to it.
        list.release();
        return;
    }
    m_extensions = std::move(list);
}

void AttachTextSite(Form& form, IZorTextStyles* styleSource, IZorTextStyles* tableStyleSource)
{
    if (Table::Table* table = Table::TableFromForm(&form)) {
        // A cell's text takes the table's style source, else the shape's.
        IZorTextStyles* source = tableStyleSource ? tableStyleSource : styleSource;
        if (!source) return;
        for (uint32_t row = 0; row < table->GetRowCount(); ++row)
            for (uint32_t column = 0; column < table->GetColumnCount(); ++column) {
                const Table::CellPtr cell = table->GetCell(row, column);
                Contents* contents = cell.Get() ? ContentsOf(*cell) : nullptr;
                // Empty cells and contents without text services give null here, so the
                // dereference below is reached only with real contents.
                if (ZorTextServices* text = TextServicesFor(contents))
                    text->AttachStyles(*contents, source, nullptr);
            }
        return;
    }
    IZorShape* shape = AsZorShape(&form);
    // A form that is no slide shape has no text of its own to attach here, but its children are
    // still visited below.
    if (shape) {
        SharePtr<Contents> contents;
        shape->GetContents(contents);
        // Both sources are handed on as they are, even when null, whereas the table branch picks
        // one and stops when there is none.
        if (ZorTextServices* text = TextServicesFor(contents.Get()))
            text->AttachStyles(*contents, styleSource, tableStyleSource);
    }
    for (int i = 0; i < form.GetChildCount(); ++i) {
        SharePtr<Form> child;
        form.GetChild(child, i);
        if (child.Get()) AttachTextSite(*child, styleSource, tableStyleSource);
    }
}

void SetTableTextStyleContext(Table::Table& table, IZorTextStyles* styleSource, const GUID& masterId)
{
    ForEachCellText(table, [&](Contents& c, ZorTextServices& text) {
        // Face indices count only under a key, so the cell's faces are moved to the master's key
        // before a style source is attached.
        if (auto* object = dynamic_cast<CZorTextObject*>(&c))
            MoveTextFacesToKey(*object, MasterFaceKey(masterId));
        if (styleSource) text.AttachStyles(c, styleSource, nullptr);
    });
}

CZorTextObject* GetTextObjectOfForm(Form* form)
{
    if (!form) return nullptr;
    if (Table::Table* table = Table::TableFromForm(form)) {
        // A table is represented by its first cell. The counts are tested before the cell is asked
        // for, so a table without rows or columns gives null.
        const Table::CellPtr cell =
            table->GetRowCount() && table->GetColumnCount() ? table->GetCell(0, 0) : Table::CellPtr();
        return cell.Get() ? dynamic_cast<CZorTextObject*>(ContentsOf(*cell)) : nullptr;
    }
    IZorShape* shape = AsZorShape(form);
    return shape ? dynamic_cast<CZorTextObject*>(ContentsOf(*shape)) : nullptr;
}

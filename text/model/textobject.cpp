/*
 * Holds a text as a string of characters, a document of paragraphs and ranges over that string,
 * and a site with the laid-out lines, and ties them to the shape or cell that hosts the text.
 * UpdateTextFrame turns the host's rectangle into a frame, the engine services lay the text out in
 * it, FitHostToText may ask the host to take the text's size, and the drawing methods paint the
 * result. m_layoutDirty marks a layout that must be made before bounds or drawing use it. Outline
 * texts keep further bodies, each with its own string, document and site.
 */
#include "text/model/textobject.h"

#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/style/brush.h"
#include "shape/style/shapesurface.h"
#include "shape/style/transformation.h"
#include "shape/table/table.h"
#include "text/model/texthost.h"
#include "text/model/textmetastring.h"
#include "text/model/textparatransfer.h"
#include "text/model/textservices.h"
#include "text/model/textstyleapply.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

using Qel::Shape::OptRectF;
using Qel::Shape::PointF;

namespace {

// The number of the plain text warp (textPlain) in the standard's list.
constexpr int kWarpTextPlain = 1;
// The preset of a straight line.
constexpr int32_t kLinePreset = 100;

// Units per inch of the shape engine. Pixels in this code are 96 to the inch, so ToPixels and
// ToUnits convert by the ratio of the two.
float Resolution()
{
    return Qel::Shape::ShapeEngine::Instance()->unitsPerInch;
}

// The whole part of v, kept within what a LONG holds: a damaged file can
// give a frame far outside the page (0 for a value that is no number).
LONG WholeLong(float v)
{
    if (std::isnan(v)) return 0;
    // The limits are kept as doubles because a float cannot hold 2147483647: it would round up to
    // 2147483648, which a 32-bit LONG cannot take.
    constexpr double low = double(std::numeric_limits<LONG>::min());
    constexpr double high = double(std::numeric_limits<LONG>::max());
    return LONG(std::clamp(double(v), low, high));
}

LONG ToPixels(float units)
{
    // The fraction is dropped, so converting to pixels and back can lose up to a pixel. If an inch
    // had 960 units, 105 units would give pixel 10, and pixel 10 gives 100 units.
    return WholeLong(units * 96.0f / Resolution());
}

float ToUnits(LONG pixels)
{
    return float(WholeLong(Resolution() * float(pixels) / 96.0f));
}

LONG RoundHalfAway(float v)
{
    // Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Adding 0.5 to a
    // negative value and cutting the fraction would give -2 instead.
    return WholeLong(v < 0 ? v - 0.5f : v + 0.5f);
}

// The host's world placement without its rotation (the rotation is applied
// when drawing).
Qel::Shape::Transformation UnrotatedPlacement(Qel::Shape::ContentsSite& host)
{
    Qel::Shape::Transformation world;
    host.GetWorldTransform(world);
    world.rotation = 0;
    return world;
}

// A rectangle of the host's text space mapped onto the page, normalised.
OptRectF MapToPage(const Qel::Shape::Transformation& placement, const OptRectF& rect)
{
    // Two opposite corners are enough because the placement passed in has no rotation. A flip can
    // swap them, so the smaller coordinate becomes the origin and the size is made positive.
    const PointF a = Qel::Shape::LocalToWorldPoint(placement, {rect.x, rect.y});
    const PointF b = Qel::Shape::LocalToWorldPoint(placement, {rect.x + rect.width, rect.y + rect.height});
    return OptRectF{1, std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

bool SetsEqual(const CQelParameterSet& a, const CQelParameterSet& b)
{
    // Two missing sets are equal; a missing set and a present one are not.
    if (!a.Get() || !b.Get()) return a.Get() == b.Get();
    return a->IsEqual(b.Get(), nullptr) != FALSE;
}

} // namespace

// Construction

std::unique_ptr<CZorTextObject> CZorTextObject::Create(FaceNameTable* table, Qel::Shape::ContentsSite* host,
                                                       void* owner, int kind, const FaceTableKey& key)
{
    return std::make_unique<CZorTextObject>(table, host, owner, kind, key);
}

// The document is built on a pointer to the string, so the string has to exist first and outlive
// the document.
CZorTextObject::CZorTextObject(FaceNameTable* table, Qel::Shape::ContentsSite* host, void* owner, int kind,
                               const FaceTableKey& key)
    : m_string(std::make_unique<CZorTextString>()),
      m_document(std::make_unique<CZorTextDocument>(m_string.get())),
      m_site(std::make_unique<CZorTextDocumentSite>()), m_owner(owner), m_faceTable(table), m_host(host),
      m_key(key), m_kind(kind)
{}

// The string, document and site are copied in depth, and the new document is bound to the new
// string. The host, the owner, the face table and the outline entries are the same objects as the
// other text's. The editing flag and the remembered shape host are not taken over, so the copy
// looks its shape host up again.
CZorTextObject::CZorTextObject(const CZorTextObject& other)
    : m_string(std::make_unique<CZorTextString>(*other.m_string)),
      m_document(std::make_unique<CZorTextDocument>(*other.m_document, m_string.get())),
      m_site(std::make_unique<CZorTextDocumentSite>(*other.m_site)), m_owner(other.m_owner),
      m_faceTable(other.m_faceTable), m_drawAttribute(other.m_drawAttribute), m_reserved(other.m_reserved),
      m_host(other.m_host), m_formatting(other.m_formatting), m_siteObject(other.m_siteObject),
      m_key(other.m_key), m_kind(other.m_kind), m_layoutDirty(other.m_layoutDirty),
      m_fitting(other.m_fitting), m_previousFrame(other.m_previousFrame), m_entries(other.m_entries),
      m_paragraphRange(other.m_paragraphRange)
{
    // A copy of a text being edited no longer shows its placeholder prompt.
    if (other.m_editing && other.m_string->Length() > 1) m_document->SetPlaceholderTextFlag(0);
    // As for the main body, each string is copied first so that its document can be bound to the
    // copy and not to the other text's string.
    for (const OutlineBody& body : other.m_moreBodies) {
        OutlineBody copy;
        copy.string = std::make_unique<CZorTextString>(*body.string);
        copy.document = std::make_unique<CZorTextDocument>(*body.document, copy.string.get());
        copy.site = std::make_unique<CZorTextDocumentSite>(*body.site);
        m_moreBodies.push_back(std::move(copy));
    }
}

// The first entry belongs to the text's own string and document, so it creates no body. After that
// m_entries holds one more item than m_moreBodies, and the value returned is the body number:
// three calls in a row on a new text give 0, 1 and 2.
int CZorTextObject::AddOutlineBody(std::shared_ptr<IZorOutlineEntry> entry)
{
    if (m_entries.empty()) {
        m_entries.push_back(std::move(entry));
        return 0;
    }
    OutlineBody body;
    body.string = std::make_unique<CZorTextString>();
    body.document = std::make_unique<CZorTextDocument>(body.string.get());
    body.site = std::make_unique<CZorTextDocumentSite>();
    m_moreBodies.push_back(std::move(body));
    m_entries.push_back(std::move(entry));
    m_layoutDirty = 1;
    return int(m_moreBodies.size());
}

int CZorTextObject::InsertOutlineBody(int index, std::shared_ptr<IZorOutlineEntry> entry)
{
    // Body 0 is the text's own and cannot be displaced, so an index starts at 1; an index equal to
    // the number of entries appends. The same body sits one place lower in m_moreBodies: index 2
    // goes to place 1 there and to place 2 in m_entries.
    if (m_entries.empty() || index < 1 || size_t(index) > m_entries.size()) return -1;
    OutlineBody body;
    body.string = std::make_unique<CZorTextString>();
    body.document = std::make_unique<CZorTextDocument>(body.string.get());
    body.site = std::make_unique<CZorTextDocumentSite>();
    m_moreBodies.insert(m_moreBodies.begin() + (index - 1), std::move(body));
    m_entries.insert(m_entries.begin() + index, std::move(entry));
    m_layoutDirty = 1;
    return index;
}

bool CZorTextObject::RemoveOutlineBody(int index)
{
    // Body 0 cannot be removed, since its string and document are the object's own. Both lists
    // lose their item together, or later entries would be paired with the wrong bodies.
    if (index < 1 || size_t(index) >= m_entries.size()) return false;
    m_moreBodies.erase(m_moreBodies.begin() + (index - 1));
    m_entries.erase(m_entries.begin() + index);
    m_layoutDirty = 1;
    return true;
}

IZorOutlineEntry* CZorTextObject::GetOutlineEntry(int body) const
{
    return body >= 0 && size_t(body) < m_entries.size() ? m_entries[size_t(body)].get() : nullptr;
}

// Body 1 is the first item of m_moreBodies. Body 0 and numbers past the end give null.
const CZorTextObject::OutlineBody* CZorTextObject::MoreBody(int body) const
{
    return body > 0 && size_t(body) <= m_moreBodies.size() ? &m_moreBodies[size_t(body) - 1] : nullptr;
}

CZorTextString* CZorTextObject::GetString(int body)
{
    return const_cast<CZorTextString*>(std::as_const(*this).GetString(body));
}

const CZorTextString* CZorTextObject::GetString(int body) const
{
    // A text that is not an outline answers every body number with its own string. In an outline,
    // a number without a body gives null, so callers that pass one must test the result.
    if (body == 0 || !IsOutlineText()) return m_string.get();
    const OutlineBody* more = MoreBody(body);
    return more ? more->string.get() : nullptr;
}

CZorTextDocument* CZorTextObject::GetDocument(int body)
{
    return const_cast<CZorTextDocument*>(std::as_const(*this).GetDocument(body));
}

const CZorTextDocument* CZorTextObject::GetDocument(int body) const
{
    if (body == 0 || !IsOutlineText()) return m_document.get();
    const OutlineBody* more = MoreBody(body);
    return more ? more->document.get() : nullptr;
}

CZorTextDocumentSite* CZorTextObject::GetDocumentSite(int body)
{
    return const_cast<CZorTextDocumentSite*>(std::as_const(*this).GetDocumentSite(body));
}

const CZorTextDocumentSite* CZorTextObject::GetDocumentSite(int body) const
{
    if (body == 0 || !IsOutlineText()) return m_site.get();
    const OutlineBody* more = MoreBody(body);
    return more ? more->site.get() : nullptr;
}

CZorTextObject::~CZorTextObject()
{
    // The string goes last because the document was built on a pointer to it.
    m_site.reset();
    m_document.reset();
    m_string.reset();
}

// The main string, document and site exchange their contents while the objects themselves stay in
// place. The further bodies move as whole lists, so each keeps its own string with its own
// document.
void CZorTextObject::SwapContents(CZorTextObject& a, CZorTextObject& b)
{
    std::swap(*a.m_string, *b.m_string);
    a.m_document->Swap(*b.m_document);
    a.m_site->Swap(*b.m_site);
    a.m_drawAttribute.Swap(b.m_drawAttribute);
    std::swap(a.m_owner, b.m_owner);
    std::swap(a.m_faceTable, b.m_faceTable);
    std::swap(a.m_reserved, b.m_reserved);
    std::swap(a.m_editing, b.m_editing);
    std::swap(a.m_host, b.m_host);
    std::swap(a.m_shapeHost, b.m_shapeHost);
    std::swap(a.m_shapeHostKnown, b.m_shapeHostKnown);
    std::swap(a.m_formatting, b.m_formatting);
    std::swap(a.m_siteObject, b.m_siteObject);
    std::swap(a.m_key, b.m_key);
    std::swap(a.m_kind, b.m_kind);
    std::swap(a.m_layoutDirty, b.m_layoutDirty);
    std::swap(a.m_fitting, b.m_fitting);
    std::swap(a.m_moreBodies, b.m_moreBodies);
    std::swap(a.m_entries, b.m_entries);
    std::swap(a.m_paragraphRange, b.m_paragraphRange);
}

std::unique_ptr<Qel::Shape::Contents> CZorTextObject::Clone() const
{
    return CloneText();
}

std::unique_ptr<CZorTextObject> CZorTextObject::CloneText() const
{
    return std::make_unique<CZorTextObject>(*this);
}

// An outline body comes out as a plain text: the copy has the body's string, document and site,
// but no entries and no further bodies. A text that is no outline is cloned whole, whatever number
// is given, and an outline without such a body gives null.
std::unique_ptr<CZorTextObject> CZorTextObject::CloneBody(int body) const
{
    if (!IsOutlineText()) return CloneText();
    const CZorTextString* string = GetString(body);
    const CZorTextDocument* document = GetDocument(body);
    const CZorTextDocumentSite* site = GetDocumentSite(body);
    if (!string || !document || !site) return nullptr;
    auto copy = std::make_unique<CZorTextObject>(m_faceTable, m_host, m_owner, m_kind, m_key);
    copy->m_string = std::make_unique<CZorTextString>(*string);
    copy->m_document = std::make_unique<CZorTextDocument>(*document, copy->m_string.get());
    copy->m_site = std::make_unique<CZorTextDocumentSite>(*site);
    copy->m_drawAttribute = m_drawAttribute;
    copy->m_siteObject = m_siteObject;
    return copy;
}

// Simple queries

bool CZorTextObject::IsEmpty() const
{
    // A text with nothing in it still has one character, so length 1 means empty. AppendFrom
    // relies on the same rule.
    return m_string->Length() == 1;
}

bool CZorTextObject::IsFlatText() const
{
    return HasTextSpacing();
}

bool CZorTextObject::HasTextSpacing() const
{
    return ParamGetInt(m_document->BaseSet(), ZorBodyKey::HasTextSpacing) != 0;
}

bool CZorTextObject::HasLayoutRect() const
{
    // A rectangle of four zeros stands for no layout rectangle.
    const RECT& r = m_drawAttribute.layoutRect;
    return r.left || r.top || r.right || r.bottom;
}

CQelStringW CZorTextObject::GetPlainText() const
{
    CQelStringW text;
    m_string->GetText(0, text, 0, true);
    ReplaceAllChars(ZorParagraphMark, text, u'\n');
    return text;
}

IZorShapeTextHost* CZorTextObject::GetShapeHost() const
{
    // The cast is made once and its result kept, a null one included, which is why there is a
    // separate flag. Code that changes m_host must also reset or carry over the flag and the
    // pointer, as SwapContents does.
    if (!m_shapeHostKnown) {
        m_shapeHost = dynamic_cast<IZorShapeTextHost*>(m_host);
        m_shapeHostKnown = true;
    }
    return m_shapeHost;
}

const Qel::Shape::Table::Cell* CZorTextObject::GetCellHost() const
{
    // No class derives from a cell: a host is one when its type is.
    if (!m_host || typeid(*m_host) != typeid(Qel::Shape::Table::Cell)) return nullptr;
    return static_cast<const Qel::Shape::Table::Cell*>(m_host);
}

int CZorTextObject::GetPlaceholderType() const
{
    const IZorShapeTextHost* shape = GetShapeHost();
    return shape ? shape->GetPlaceholderType() : -1;
}

bool CZorTextObject::IsPlaceholderText() const
{
    return GetPlaceholderType() != -1;
}

bool CZorTextObject::IsPlaceholderTextShown() const
{
    return IsPlaceholderText() && m_document->GetPlaceholderTextFlag() != 0;
}

void CZorTextObject::SetPlaceholderTextShown(int value)
{
    m_document->SetPlaceholderTextFlag(value);
}

// Turns a requested mode into the one the text is drawn in. Just a request for grey consults the
// host: its grey-white becomes a grey outline, and an answer outside the list, or having no host,
// gives black. Unset and the modes not named here give colour, and automatic gives grey.
Qel::Shape::BlackWhiteMode CZorTextObject::GetBlackWhiteMode(int requested) const
{
    using namespace Qel::Shape;
    switch (requested) {
    case BlackWhiteUnset:
        return BlackWhiteColor;
    case BlackWhiteAuto:
        return BlackWhiteGray;
    case BlackWhiteGray: {
        const int host = m_host ? m_host->GetBlackWhiteMode(BlackWhiteGray) : BlackWhiteUnset;
        switch (host) {
        case BlackWhiteGray:
        case BlackWhiteLightGray:
        case BlackWhiteInverseGray:
        case BlackWhiteGrayOutline:
        case BlackWhiteBlack:
        case BlackWhiteWhite:
        case BlackWhiteHidden:
        case BlackWhiteColor:
            return BlackWhiteMode(host);
        case BlackWhiteGrayWhite:
            return BlackWhiteGrayOutline;
        default:
            return BlackWhiteBlack;
        }
    }
    default:
        return BlackWhiteColor;
    }
}

// Without a theme or a host, out is left untouched. Otherwise out.set is written in either case,
// but out.color just when the host has a background, so test the flag before using the colour.
int CZorTextObject::GetContentsBackground(Qel::Shape::OptionalColor& out, const Qel::Shape::Theme* theme)
{
    if (!theme || !m_host) return 0;
    Qel::Shape::OptionalColor colour;
    m_host->GetContentsBackground(colour, theme);
    if (colour.set) out.color = colour.color;
    out.set = colour.set;
    return colour.set ? 1 : 0;
}

void CZorTextObject::ClearParagraphSites()
{
    m_site->EraseAllParagraphSites();
    for (OutlineBody& body : m_moreBodies)
        body.site->EraseAllParagraphSites();
}

// The kind picks what to drop: 1 the document's override settings, 2 the resolved data of the
// paragraphs, 3 to 5 the characters' fonts and brushes, 6 the table of level styles, and 0 all of
// these. Another kind does nothing.
void CZorTextObject::ClearCaches(int kind)
{
    if (kind == 0 || kind == 1) m_document->SetOverrideValid(false);
    if (kind == 0 || kind == 2)
        for (int i = 0; i < m_document->ParagraphCount(); ++i)
            m_document->ParagraphAt(i)->ResetResolved();
    if (kind == 0 || kind == 6) m_drawAttribute.levelTable.Clear();
    if (kind == 0 || (kind >= 3 && kind <= 5)) {
        for (auto it = m_string->Begin(); it != m_string->End(); ++it) {
            it->SetFontValid(false);
            it->SetBrushValid(false);
        }
    }
}

// Does nothing while the text is being edited. Otherwise it drops the lines and the resolved data
// and marks the layout as due, so the next GetTextBounds or DrawTextWith builds them again.
void CZorTextObject::ReleaseLayout()
{
    if (m_editing) return;
    ClearParagraphSites();
    ClearCaches(0);
    // What the layout resolved goes too, as before the first layout: the
    // data stays unresolved until the next layout resolves it again.
    m_document->ReleaseOverride();
    for (int i = 0; i < m_document->ParagraphCount(); ++i)
        m_document->ParagraphAt(i)->ReleaseResolvedData();
    m_layoutDirty = 1;
}

// A null object keeps the source the text already has. The table of level styles is cleared
// because it may hold levels taken from the earlier source.
void CZorTextObject::AttachSiteObject(CZorTextObject& text, IZorTextLevelSource* object)
{
    if (!object) return;
    text.m_siteObject = object;
    object->BindToMaster(MasterGuidOf(text.m_key));
    text.m_drawAttribute.levelTable.Clear();
}

// The two settings work together: without wrapping, AdjustRectToText takes both width and height
// from the text, so the shape follows the longest line instead of breaking it.
void CZorTextObject::SetShapeFitNoWrap(CZorTextObject& text)
{
    ParamSetInt(text.m_document->BaseSet(), ZorBodyKey::AutofitKind, ZorAutofitShape, PARAM_ULONG);
    ParamSetInt(text.m_document->BaseSet(), ZorBodyKey::WordWrap, 0, PARAM_LONG);
}

// Compares what the text says and how it is formatted: characters, body settings, ranges and
// paragraphs of the main body. Host, frame and layout are left out, so equal texts can stand in
// different shapes. Lengths and counts are compared first, which lets the loops index both texts
// with one counter.
bool CZorTextObject::Equals(const CZorTextObject& other) const
{
    const CZorTextString& a = *m_string;
    const CZorTextString& b = *other.m_string;
    if (a.Length() != b.Length()) return false;
    for (int i = 0; i < a.Length(); ++i) {
        if (a.At(i).GetCode() != b.At(i).GetCode() || a.At(i).GetMask() != b.At(i).GetMask() ||
            a.At(i).GetRunFormat() != b.At(i).GetRunFormat())
            return false;
    }
    const CZorTextDocument& x = *m_document;
    const CZorTextDocument& y = *other.m_document;
    if (x.ParagraphCount() != y.ParagraphCount() || !SetsEqual(x.BaseSet(), y.BaseSet()) ||
        !(x.RangeDatas() == y.RangeDatas()))
        return false;
    for (int i = 0; i < x.ParagraphCount(); ++i) {
        const CZorTextParagraph& p = *x.ParagraphAt(i);
        const CZorTextParagraph& q = *y.ParagraphAt(i);
        const CZorTextParaData& d = p.GetParaData();
        const CZorTextParaData& e = q.GetParaData();
        if (p.GetStart() != q.GetStart() || p.GetLength() != q.GetLength() || !SetsEqual(d.Set(), e.Set()) ||
            !d.Bullet().IsEqual(e.Bullet()) || !SetsEqual(d.Spacing().Set(), e.Spacing().Set()))
            return false;
    }
    return true;
}

// Editing the whole text

void CZorTextObject::Clear()
{
    m_string->Clear();
    m_document->RemoveAllParagraphs();
    // The paragraph sites were laid out from the paragraphs just removed, so they go as well.
    ClearParagraphSites();
}

// Moves the other text to the end of this one and leaves the other empty. Contents of another
// class, this text itself and an empty text are ignored.
void CZorTextObject::AppendFrom(Qel::Shape::Contents& contents)
{
    auto* other = dynamic_cast<CZorTextObject*>(&contents);
    if (!other || other == this || other->m_string->Length() <= 1) return;
    // Taken before the append, because it marks where the added characters begin. The other text's
    // paragraphs and ranges are carried over relative to it.
    const int previousLength = m_string->Length();
    m_string->Append(other->m_string->Begin(), other->m_string->End());
    AppendDocumentParagraphs(m_document.get(), other->m_document.get(), m_string.get(), previousLength);
    CopyRangesShifted(other->m_document.get(), m_document.get(), previousLength);
    // The other text may be emptied just now: its paragraphs and ranges were still being read
    // above.
    other->m_string->Clear();
    other->m_document->RemoveAllParagraphs();
    other->ClearParagraphSites();
    m_layoutDirty = 1;
}

// Fields

bool CZorTextObject::HasSlideNumberField() const
{
    return FindSlideNumberField(*this) >= 0;
}

// Writes the number into the first slide number field; a text without one stays as it is. A field
// that already shows this number is not touched and its layout stays valid.
void CZorTextObject::SetSlideNumber(int number)
{
    const int position = FindSlideNumberField(*this);
    if (position < 0) return;
    CQelStringW text;
    text.Format(u"%d", number);
    SetMetaStringText(this, position, text, u"en-US");
}

// Gives the start of the first slide number field in the list, or -1. The name comes from the
// field record, so a field without a record is not found.
int FindSlideNumberField(const CZorTextObject& text)
{
    const CZorTextDocument* document = text.GetDocument();
    if (!document) return -1;
    const CZorTextRangeDatas& ranges = document->RangeDatas();
    for (int i = 0; i < ranges.GetCount(); ++i) {
        const auto* field = dynamic_cast<const CZorTextMetaString*>(ranges.GetAt(i));
        if (field && field->GetFieldName().Compare(u"slidenum") == 0) return field->GetStart();
    }
    return -1;
}

namespace {

// Replaces the characters [start, end) of one paragraph by the text with
// one format; later ranges move with the change (the skipped element's range
// is left to the caller). False when the range or the result does not fit.
bool ReplaceInParagraph(CZorTextObject& object, int start, int end, const CQelStringW& text,
                        const CZorTextFont& font, const CZorTextBrush& brush,
                        const IZorTextRangeData* skipped)
{
    CZorTextString& string = *object.GetString();
    CZorTextDocument& document = *object.GetDocument();
    int index = 0;
    // The start must lie on an existing character that belongs to a paragraph. Nothing has been
    // changed yet when this or the length test below fails.
    if (start < 0 || start >= string.Length() || !document.ParagraphOfChar(start, index)) return false;
    const CZorTextParagraph& paragraph = *document.ParagraphAt(index);
    // The end is held inside the paragraph of the start, so a replacement cannot take away the
    // paragraph after it.
    end = std::clamp(end, start, int(paragraph.GetStart() + paragraph.GetLength()));
    // The growth of the text, negative when it shrinks: replacing 2 characters by 5 gives 3, and
    // replacing 5 by 2 gives -3.
    const int delta = text.GetLength() - (end - start);
    // Range bounds are 16-bit values, so the text may not grow past 65535 characters.
    if (string.Length() + delta > 0xFFFF) return false;
    // Each change of the string is followed at once by the same change of the paragraph's length,
    // which keeps the two in step.
    if (end > start) {
        string.Erase(start, end - start);
        document.AdjustLength(index, start - end);
    }
    if (text.GetLength() > 0) {
        string.InsertText(start, text.GetString(), text.GetLength(), font, brush, 0);
        document.AdjustLength(index, text.GetLength());
    }
    // The end passed here is the position before the replacement, not after it.
    document.RangeDatas().ShiftAll(end, delta, skipped);
    object.SetLayoutDirty(1);
    return true;
}

} // namespace

int SetMetaStringText(CZorTextObject* text, int position, const CQelStringW& newText, const WCHAR* language)
{
    if (!text || !text->GetDocument() || !text->GetString()) return 0;
    CZorTextDocument& document = *text->GetDocument();
    CZorTextString& string = *text->GetString();
    auto* field =
        dynamic_cast<CZorTextMetaString*>(document.RangeDatas().FindOfTypeAt(position, ZorRangeMetaString));
    if (!field) {
        // An empty field has no interval: the field starting at the position.
        for (int i = 0; i < document.RangeDatas().GetCount() && !field; ++i) {
            auto* candidate = dynamic_cast<CZorTextMetaString*>(document.RangeDatas().GetAt(i));
            if (candidate && candidate->GetStart() == position) field = candidate;
        }
    }
    // Giving a field the text it already shows returns 0 and leaves the layout valid.
    if (field) {
        // The field at the position is updated where it stands.
        if (field->GetText() == newText && !newText.IsEmpty()) return 0;
        const int start = field->GetStart();
        if (start >= string.Length()) return 0;
        // Read before the replacement erases this character. Its format serves the whole new text,
        // with just the language changed.
        const CZorTextFormatRef format = string.At(start).GetRunFormat();
        CZorTextFont font(format.GetFont());
        font.SetLanguage(language);
        if (!ReplaceInParagraph(*text, start, field->GetEnd(), newText, font, format.GetBrush(), field))
            return 0;
        // The field was left out of the shift, so its end is set here. A field from 4 to 5 that
        // showed 9 and now gets 10 ends at 6.
        field->SetEnd(WORD(start + newText.GetLength()));
        document.RangeDatas().Reorder();
        field->SetText(newText);
        return 1;
    }
    // No field there: the whole text becomes a new field.
    const CZorTextFormatRef format = string.At(0).GetRunFormat();
    CZorTextFont font(format.GetFont());
    font.SetLanguage(language);
    // Font and brush are taken before Clear removes the character they belong to.
    const CZorTextBrush brush = format.GetBrush();
    if (!text->IsEmpty()) text->Clear();
    if (newText.IsEmpty()) return 1;
    if (!ReplaceInParagraph(*text, 0, 0, newText, font, brush, nullptr)) return 1;
    // The new length fits a WORD because ReplaceInParagraph refuses a longer text. The field is
    // made without a record, so its name is empty.
    auto created = std::make_unique<CZorTextMetaString>(0, WORD(newText.GetLength()), nullptr);
    created->SetText(newText);
    document.RangeDatas().Add(std::move(created));
    return 1;
}

// Frames and layout

namespace {

// The frame inside a box's insets. Insets wider (or taller) than the box
// leave no room: the text is laid out in a frame of none at the box's
// middle, where it stands centred (unwrapped), not in a frame turned inside
// out or past the box's far edge.
CZorTextDrawAttribute::FrameF InsetFrame(float x, float y, float width, float height, float left, float top,
                                         float right, float bottom)
{
    // Works out one axis. A length of 100 from 0 with insets of 10 and 20 gives start 10 and
    // length 70; with insets of 60 and 60 it gives start 50 and length 0.
    const auto side = [](float start, float length, float before, float after) {
        return length - before - after >= 0 ? std::pair{start + before, length - before - after}
                                            : std::pair{start + length / 2, 0.0f};
    };
    const auto [frameX, frameWidth] = side(x, width, left, right);
    const auto [frameY, frameHeight] = side(y, height, top, bottom);
    return CZorTextDrawAttribute::FrameF{frameX, frameY, frameWidth, frameHeight};
}

} // namespace

// Sets the text's frame, in units and in pixels, from the host's text rectangle. A cell takes the
// short way through its margins. A shape's rectangle is first mapped onto the page and then
// reduced by the document's insets, which may be inherited. With autofitCheck set, a shape that
// fits its text and has changed size may keep its fitted extent and have word wrap switched on.
void CZorTextObject::UpdateTextFrame(bool autofitCheck)
{
    if (!m_host || !m_document) return;
    OptRectF textRect;
    m_host->GetTextRect(textRect);
    if (const Qel::Shape::Table::Cell* cell = GetCellHost()) {
        // A cell's text rectangle is its place in the table as it stands,
        // less the cell's margins; all four pixel edges follow one rule, and
        // a cell is not resized by its text here.
        const OptRectF rect = textRect.Normalized();
        const CZorTextDrawAttribute::FrameF previous = m_drawAttribute.unitFrame;
        const CZorTextDrawAttribute::FrameF inner =
            InsetFrame(rect.x, rect.y, rect.width, rect.height, cell->margins[0], cell->margins[1],
                       cell->margins[2], cell->margins[3]);
        m_drawAttribute.unitFrame = inner;
        m_drawAttribute.pixelFrame = {ToPixels(inner.x), ToPixels(inner.y), ToPixels(inner.x + inner.width),
                                      ToPixels(inner.y + inner.height)};
        if (!(inner == previous) && m_document->GetFontScale() != 10000) m_document->LayoutValue(1) = 0;
        return;
    }
    const Qel::Shape::Transformation placement = UnrotatedPlacement(*m_host);
    const OptRectF rect = MapToPage(placement, textRect);

    CZorTextDocument& document = *m_document;
    if (IZorShapeTextHost* shape = GetShapeHost()) {
        // The inherited settings are asked for once and kept until something marks the override
        // invalid.
        if (!document.IsOverrideValid()) {
            CQelParameterSet inherited;
            if (shape->GetInheritedBodySet(inherited)) {
                document.BuildOverrideSettings(inherited);
                document.SetUseOverride(true);
            }
        } else {
            document.SetUseOverride(true);
        }
    }
    const float left = document.GetLeftInset(), top = document.GetTopInset();
    const float right = document.GetRightInset(), bottom = document.GetBottomInset();
    // The override is in use just while the four insets are read.
    document.SetUseOverride(false);
    CZorTextDrawAttribute::FrameF frame =
        InsetFrame(rect.x, rect.y, rect.width, rect.height, left, top, right, bottom);
    const CZorTextDrawAttribute::FrameF previous = m_drawAttribute.unitFrame;

    constexpr float kTiny = 1.1920929e-07f;
    // Looks for a size change that did not come from the text. While the text is edited or
    // m_fitting is set the text itself drives the size, and without a previous frame of real size
    // there is nothing to compare with.
    if (autofitCheck && !m_editing && !m_fitting && previous.width > kTiny && previous.height > kTiny &&
        document.GetAutofitKind() == ZorAutofitShape &&
        (frame.width != previous.width || frame.height != previous.height)) {
        bool wrap = false;
        // The height of horizontal text follows from its lines. If the top or the bottom edge
        // stayed, the shape was stretched at the other edge, so the previous height is kept and
        // wrapping is switched on. With a previous height of 50 and an unmoved top, a new height
        // of 80 goes back to 50. If both edges moved, just a change of width switches wrapping on.
        if (!(document.GetVertical() & 1)) {
            if (frame.y == previous.y) {
                frame.height = previous.height;
                wrap = true;
            } else if (frame.y + frame.height == previous.y + previous.height) {
                frame.height = previous.height;
                wrap = true;
            } else {
                wrap = frame.width != previous.width;
            }
        } else {
            // In vertical text the width follows from the lines, so it is the width that is kept.
            // When the right edge stayed, both branches below bring the left edge back to where it
            // was.
            const float right0 = previous.x + previous.width;
            if (frame.x + frame.width == right0 && frame.x > previous.x) {
                frame.x = frame.x + frame.width - previous.width;
                frame.width = previous.width;
                wrap = true;
            } else if (frame.x + frame.width == right0) {
                frame.x = previous.x;
                frame.width = previous.width;
                wrap = true;
            } else if (frame.x == previous.x) {
                // The left edge stayed and the right one moved, so the old width is set against
                // the new right edge. A previous frame at 0 with width 40 and a new one at 0 with
                // width 60 give x 20 and width 40.
                frame.x = frame.x + frame.width - previous.width;
                frame.width = previous.width;
                wrap = true;
            } else {
                wrap = frame.height != previous.height;
            }
        }
        if (wrap) {
            // This changes the document's own settings, so the override is marked invalid and the
            // next call asks for the inherited settings again.
            ParamSetInt(document.BaseSet(), ZorBodyKey::WordWrap, 1, PARAM_LONG);
            document.SetOverrideValid(false);
        }
    }

    m_drawAttribute.unitFrame = frame;
    // The edges are cut to whole units before they become pixels, unlike a cell's edges, which are
    // converted directly. If an inch had 960 units, a right edge at 1000 would be 100 pixels and
    // is stored as -1 + 100 = 99.
    const LONG l = WholeLong(frame.x), t = WholeLong(frame.y);
    const LONG r = WholeLong(frame.x + frame.width), b = WholeLong(frame.y + frame.height);
    m_drawAttribute.pixelFrame.left = ToPixels(float(l));
    m_drawAttribute.pixelFrame.top = ToPixels(float(t));
    m_drawAttribute.pixelFrame.bottom = ToPixels(float(b));
    // One pixel less than the other edges' rule (the fit adds it back).
    m_drawAttribute.pixelFrame.right = -1 - WholeLong(float(r) * -96.0f / Resolution());
    if (!(frame == previous) && document.GetFontScale() != 10000) document.LayoutValue(1) = 0;
}

// Lays the text out when there is no surface to draw on. The painter lives just for this call, and
// without services or a painter nothing is laid out. The four numbers are passed to Format as they
// are.
void CZorTextObject::LayoutWithScreenPainter(int a, int b, int c, int d)
{
    IZorTextEngineServices* services = NeededTextEngineServices();
    if (!services) return;
    std::unique_ptr<IZorTextPainter> painter = services->CreateScreenPainter(m_faceTable);
    if (!painter) return;
    services->Format(*this, *painter, a, b, c, d);
}

// The frame is brought up to date in any case. The lines are laid out at once unless the text is
// being edited, a layout is already due, or the formatter is busy, so a running layout is not
// started a second time from within.
void CZorTextObject::Relayout(int)
{
    UpdateTextFrame(true);
    IZorTextEngineServices* services = GetTextEngineServices();
    if (m_editing || m_layoutDirty || (services && services->IsFormatterBusy())) return;
    ClearParagraphSites();
    LayoutWithScreenPainter(1, 1, 0, 0);
}

// Copies the cell's margins, anchor and text direction into the document, where the layout reads
// them as it does for a shape. With another host nothing changes.
void CZorTextObject::TakeCellBodySettings()
{
    const Qel::Shape::Table::Cell* cell = GetCellHost();
    if (!cell) return;
    m_document->SetLeftInset(cell->margins[0]);
    m_document->SetTopInset(cell->margins[1]);
    m_document->SetRightInset(cell->margins[2]);
    m_document->SetBottomInset(cell->margins[3]);
    // A cell anchor that is neither centre nor bottom counts as top.
    int anchor = ZorAnchorTop;
    if (cell->anchor == Qel::Shape::Table::kCellAnchorCenter) anchor = ZorAnchorMiddle;
    if (cell->anchor == Qel::Shape::Table::kCellAnchorBottom) anchor = ZorAnchorBottom;
    m_document->SetAnchor(anchor);
    m_document->SetAnchorCentred(cell->anchorCentered);
    // Every vertical kind lays its lines out top to bottom; text turned a
    // quarter to the left (vert270) is that layout turned half round.
    namespace Table = Qel::Shape::Table;
    const bool vertical = cell->verticalText != Table::kCellTextHorizontal;
    // Compared before the new value is written. Just a change between horizontal and vertical
    // makes new lines necessary; going from one vertical kind to another that differs in rotation
    // alone keeps the layout.
    if (vertical != ((m_document->GetVertical() & 1) != 0)) m_layoutDirty = 1;
    ParamSetInt(m_document->BaseSet(), ZorBodyKey::Vertical, vertical ? 1 : 0, PARAM_LONG);
    ParamSetInt(m_document->BaseSet(), ZorBodyKey::Rotation,
                cell->verticalText == Table::kCellTextVertical270 ? 180 : 0, PARAM_INT16);
    // The old value is kept so that the change made by the next call can be seen.
    const int stacked = m_document->GetStackedLetters();
    SetCellStackedLetters(*m_document, cell->verticalText);
    if (stacked != m_document->GetStackedLetters()) m_layoutDirty = 1;
}

// Lays the text out in a rectangle the caller gives instead of the host's text rectangle. The body
// settings of a cell are taken first because the insets read next depend on them. At the end the
// layout rectangle is set to the frame or, while the text is edited, to the place its lines take
// in the frame.
void CZorTextObject::LayoutInFrame(const OptRectF& given)
{
    TakeCellBodySettings();
    const OptRectF frame = given.Normalized();
    const float left = m_document->GetLeftInset(), top = m_document->GetTopInset();
    const float right = m_document->GetRightInset(), bottom = m_document->GetBottomInset();
    const CZorTextDrawAttribute::FrameF inner =
        InsetFrame(frame.x, frame.y, frame.width, frame.height, left, top, right, bottom);
    const CZorTextDrawAttribute::FrameF previous = m_drawAttribute.unitFrame;
    m_drawAttribute.unitFrame = inner;
    RECT& pixels = m_drawAttribute.pixelFrame;
    pixels = {ToPixels(inner.x), ToPixels(inner.y), ToPixels(inner.x + inner.width),
              ToPixels(inner.y + inner.height)};
    const RECT& layout = m_drawAttribute.layoutRect;
    // A difference of one pixel is put down to rounding and keeps the lines: for a layout 200
    // pixels wide, 201 changes nothing and 202 leads to a new layout.
    const bool resized = std::abs((pixels.right - pixels.left) - (layout.right - layout.left)) > 1 ||
                         std::abs((pixels.bottom - pixels.top) - (layout.bottom - layout.top)) > 1;
    // A text whose layout is already due is left alone here, since GetTextBounds or the drawing
    // will lay it out.
    if (resized && !m_editing && !m_layoutDirty) {
        if (inner.width != previous.width || inner.height != previous.height) {
            ClearParagraphSites();
            if (m_document->GetFontScale() != 10000) m_document->LayoutValue(1) = 0;
        }
        // While this is set, FitHostToText stops before it asks the host, so a layout in a given
        // frame does not resize the host.
        m_formatting = 1;
        LayoutWithScreenPainter(1, 0, 1, 0);
        m_formatting = 0;
    }
    if (m_editing) {
        RECT extent;
        m_site->GetExtentRect(extent);
        const LONG width = extent.right - extent.left, height = extent.bottom - extent.top;
        const LONG frameHeight = pixels.bottom - pixels.top;
        if (width > 0 && height > 0) {
            RECT rect = pixels;
            if (height < frameHeight) {
                const int anchor = m_document->GetAnchor();
                if (anchor == ZorAnchorMiddle)
                    rect.top = pixels.top + LONG(float(frameHeight) * 0.5f) - LONG(float(height) * 0.5f);
                else if (anchor == ZorAnchorBottom)
                    rect.top = pixels.bottom - height;
                rect.bottom = rect.top + height;
            }
            m_drawAttribute.layoutRect = rect;
        }
    } else {
        m_drawAttribute.layoutRect = pixels;
    }
}

// A query for callers, but it makes the layout first when one is due, which is why constness is
// cast away. It can therefore change the frame, the paragraph sites and, through the fit, the
// host's size. The result is on the page, without the host's rotation.
OptRectF CZorTextObject::GetTextBounds() const
{
    auto& self = const_cast<CZorTextObject&>(*this);
    if (m_layoutDirty) {
        self.UpdateTextFrame(true);
        self.ClearParagraphSites();
        self.LayoutWithScreenPainter(1, 1, 0, 0);
        self.m_layoutDirty = 0;
    }
    if (!m_host) return OptRectF{};
    RECT rect{};
    // While the placeholder prompt is shown, the whole frame counts as the text's bounds.
    if (IsPlaceholderTextShown()) {
        rect = m_drawAttribute.pixelFrame;
    } else {
        m_site->GetExtentRect(rect);
        const int last = m_site->ParagraphSiteCount() - 1;
        if (const CZorTextParagraphSite* site = m_site->ParagraphSiteAt(last)) {
            if (site->LineCount() > 0)
                rect.bottom += LONG(site->LineAt(site->LineCount() - 1)->overhang + 0.5f);
        }
        // The extent counts from the text's own origin, so the frame's corner and the drawing
        // offset are added to bring it onto the page.
        const LONG dx = m_drawAttribute.pixelFrame.left + LONG(m_drawAttribute.offsetX + 0.5f);
        const LONG dy = m_drawAttribute.pixelFrame.top + LONG(m_drawAttribute.offsetY + 0.5f);
        rect = {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
    }
    // The pixel rectangle is on the page already (the frame was mapped
    // through the host's placement without its rotation); the host rotates it.
    const float x0 = ToUnits(rect.left), y0 = ToUnits(rect.top);
    const float x1 = ToUnits(rect.right), y1 = ToUnits(rect.bottom);
    return OptRectF{1, std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

// Gives the frame as it was last set, without making a due layout first. GetTextBounds measures
// the lines instead.
OptRectF CZorTextObject::GetDrawnBounds() const
{
    const float res = Resolution();
    const RECT& p = m_drawAttribute.pixelFrame;
    return OptRectF{1, res * float(p.left) / 96.0f, res * float(p.top) / 96.0f,
                    res * float(p.right - p.left) / 96.0f, res * float(p.bottom - p.top) / 96.0f};
}

void CZorTextObject::GetDrawnBounds(OptRectF& out, const Qel::Shape::Theme*, const Qel::Type::Flag&)
{
    out = GetDrawnBounds();
}

// Shrinks or grows a pixel rectangle to the laid-out text and stores it as both the frame and the
// layout rectangle. Without wrapping, both sides come from the text. With it, just the side across
// the lines does: the height of horizontal text and the width of vertical text.
int CZorTextObject::AdjustRectToText(RECT& rect)
{
    if (!m_document || !m_site) return 0;
    RECT extent;
    m_site->GetExtentRect(extent);
    const LONG tw = extent.right - extent.left, th = extent.bottom - extent.top;
    const CZorTextParagraph* first = m_document->ParagraphAt(0);
    const int alignment = first ? first->GetParaData().GetAlignment() : ZorAlignLeft;
    const bool vertical = m_document->IsVertical();
    const bool wrap = m_document->GetWordWrap() != 0;
    // Read now because the stored frame is overwritten at the end, and the shift below needs the
    // old width.
    const LONG frameWidth = m_drawAttribute.pixelFrame.right - m_drawAttribute.pixelFrame.left;
    LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!wrap) {
        width = tw;
        height = th;
    } else if (vertical) {
        width = tw;
    } else {
        height = th;
    }
    // Vertical text keeps its right edge and grows to the left; horizontal text keeps its left
    // edge.
    if (vertical)
        rect.left = rect.right - width;
    else
        rect.right = rect.left + width;
    rect.bottom = rect.top + height;
    // Unwrapped text that is centred or right-aligned stays where it stood in the old frame. For
    // text 80 wide in a frame of 200, centring moves it by 60 and right alignment by 120.
    if (!wrap && (alignment == ZorAlignCentre || alignment == ZorAlignRight)) {
        LONG shift = frameWidth - width;
        if (alignment == ZorAlignCentre) shift /= 2;
        rect.left += shift;
        rect.right += shift;
    }
    m_drawAttribute.pixelFrame = rect;
    m_drawAttribute.layoutRect = rect;
    return 1;
}

// Asks the host to take on the size of the text. This applies to cells and to shapes whose autofit
// kind is the shape one; an empty text does so just while it is edited. The rectangle comes in as
// pixels and is changed on the way. A result of 0 means that the host was not asked.
int CZorTextObject::FitHostToText(RECT& rect)
{
    if (!m_document || !m_host) return 0;
    if (GetPlainText().IsEmpty() && !m_editing) return 0;
    const Qel::Shape::Table::Cell* cell = GetCellHost();
    if (m_document->GetAutofitKind() != ZorAutofitShape && !cell) return 0;
    if (!cell) {
        if (!AdjustRectToText(rect)) return 0;
        // A line keeps its own extent: its text never makes it a box.
        if (Qel::Shape::Shape* shape = Qel::Shape::ShapeHolder(dynamic_cast<Qel::Shape::Form*>(m_host)).Get();
            shape && shape->GetEffectiveGeometry().presetType == kLinePreset)
            return 0;
    }
    // For a shape, the text's own frame has already been adjusted at this point; just the request
    // to the host is held back.
    if (m_formatting) return 0;
    if (cell) {
        // The cell asks for the text's size with its margins around it, at
        // the place its text frame has.
        rect = {LONG(ToUnits(rect.left)), LONG(ToUnits(rect.top)), LONG(ToUnits(rect.right)),
                LONG(ToUnits(rect.bottom))};
        // A reference, so the stored unit frame takes the new size too, while its origin stays.
        CZorTextDrawAttribute::FrameF& units = m_drawAttribute.unitFrame;
        units.width = float(rect.right - rect.left);
        units.height = float(rect.bottom - rect.top);
        // The margins that the frame left out are put back around it: a text 80 wide with margins
        // of 10 on both sides asks for 100.
        const OptRectF asked{1, units.x - cell->margins[0], units.y - cell->margins[1],
                             units.width + cell->margins[0] + cell->margins[2],
                             units.height + cell->margins[1] + cell->margins[3]};
        return AskHostToFit(asked);
    }
    const float left = m_document->GetLeftInset(), top = m_document->GetTopInset();
    const float right = m_document->GetRightInset(), bottom = m_document->GetBottomInset();
    rect.right += 1;
    const CZorTextDrawAttribute::FrameF& units = m_drawAttribute.unitFrame;
    // An edge that still lies on its old pixel keeps its exact unit value. If an inch had 960
    // units, an edge at 105 would come back from pixel 10 as 100, and repeated fits would make the
    // shape creep.
    auto edge = [&](LONG pixels, float exact) { return ToPixels(exact) == pixels ? exact : ToUnits(pixels); };
    const float l = edge(rect.left, units.x), t = edge(rect.top, units.y);
    const float r = edge(rect.right, units.x + units.width), b = edge(rect.bottom, units.y + units.height);
    Qel::Shape::Transformation world;
    m_host->GetWorldTransform(world);
    OptRectF asked{1, l - float(LONG(left)), t - float(LONG(top)),
                   r - l + float(LONG(left)) + float(LONG(right)),
                   b - t + float(LONG(top)) + float(LONG(bottom))};
    // In a shape flipped sideways the insets change sides and the width is passed as negative.
    // With edges at 100 and 300, a left inset of 10 and a right one of 20, this asks for x 80 and
    // width -230.
    if (world.IsFlippedH()) {
        asked.x = l - float(LONG(right));
        asked.width = -(r - l + float(LONG(left)) + float(LONG(right)));
    }
    if (world.IsFlippedV()) asked.y = world.frame.y;
    return AskHostToFit(asked);
}

int CZorTextObject::AskHostToFit(const OptRectF& asked)
{
    // If the host updates the text's frame during the call, this flag keeps UpdateTextFrame from
    // taking the new size for a stretched shape and switching word wrap on.
    m_fitting = 1;
    // Text laid out to be drawn fits its host as measured; an edit's fit
    // makes the new size the host's own.
    if (m_editing)
        m_host->FitFrameToContents(asked);
    else
        m_host->FitFrameToMeasuredContents(asked);
    m_fitting = 0;
    return 1;
}

// Drawing

void CZorTextObject::Draw(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags)
{
    // Mode 0 with first -1 and count 0 asks for the whole text; DrawWithRange uses mode 1 and
    // passes a range.
    DrawText(surface, flags, 0, -1, 0);
}

int CZorTextObject::DrawWithRange(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags, int first,
                                  int count)
{
    return DrawText(surface, flags, 1, first, count);
}

int CZorTextObject::DrawText(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags, int mode, int first,
                             int count)
{
    return DrawTextWith(surface, flags, mode, first, count, nullptr);
}

int CZorTextObject::DrawHighlight(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags, int paragraph,
                                  COLORREF colour)
{
    // The colour comes with red in the low byte and is turned into an opaque ARGB value:
    // 0x00332211 becomes 0xFF112233. Any negative paragraph number is passed on as -1.
    TextHighlight highlight;
    highlight.paragraph = paragraph < 0 ? -1 : paragraph;
    highlight.argb =
        0xFF000000u | (DWORD(colour & 0xFF) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFF);
    return DrawTextWith(surface, flags, 0, -1, 0, &highlight);
}

// The path shared by the drawing calls above. It makes a due layout, tells the painter the bounds,
// rotations, stretch and transparency, and lets the services draw the lines. The zoom and the
// editing flag are changed for the time of the drawing and put back at the end, so a return added
// in between would have to restore them too.
int CZorTextObject::DrawTextWith(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags, int mode,
                                 int first, int count, const TextHighlight* highlight)
{
    if (flags.Word(0) & 0x1000) return 1;
    // An edited text is not painted here unless the flag asks for it, yet the non-zero result
    // tells the caller that nothing failed.
    if (m_editing && !(flags.Word(1) & 0x20000)) return m_editing;
    IZorTextEngineServices* services = NeededTextEngineServices();
    if (!services) return 0;
    const PointF offset = surface.GetOffset();
    const Qel::Shape::SizeF scale = surface.GetScale();
    const POINT deviceOffset{LONG(offset.x * scale.width + 0.5f), LONG(offset.y * scale.height + 0.5f)};
    std::unique_ptr<IZorTextPainter> painter = services->CreateSurfacePainter(surface, m_faceTable, flags);
    if (!painter) return 0;
    // The lines are measured with the painter that is about to draw them, not with a screen
    // painter.
    if (m_layoutDirty) {
        UpdateTextFrame(true);
        ClearParagraphSites();
        services->Format(*this, *painter, 1, 1, 0, 0);
        m_layoutDirty = 0;
    }
    // Saved here and restored at the end, because the drawing runs with the surface's zoom and as
    // if the text were not being edited.
    const LONG zoomX = m_drawAttribute.zoomX, zoomY = m_drawAttribute.zoomY;
    const int editing = m_editing;
    m_editing = 0;
    // The zoom is a whole percentage: a scale of 1.5 gives 150.
    m_drawAttribute.zoomX = LONG(scale.width * 100.0f + 0.5f);
    m_drawAttribute.zoomY = LONG(scale.height * 100.0f + 0.5f);
    const RECT& layout = m_drawAttribute.layoutRect;
    // An edge at 33 with zoom 150 gives 49.5 and so lands on 50, before the surface's offset is
    // added.
    auto zoomed = [](LONG v, LONG zoom) { return RoundHalfAway(float(v) * float(zoom) / 100.0f); };
    const RECT bounds{zoomed(layout.left, m_drawAttribute.zoomX) + deviceOffset.x,
                      zoomed(layout.top, m_drawAttribute.zoomY) + deviceOffset.y,
                      zoomed(layout.right, m_drawAttribute.zoomX) + deviceOffset.x,
                      zoomed(layout.bottom, m_drawAttribute.zoomY) + deviceOffset.y};
    painter->SetBounds(&bounds);
    if (m_host) {
        bool rotated = false;
        Qel::Shape::Transformation world;
        m_host->GetWorldTransform(world);
        const Qel::Shape::Matrix3 transform = surface.GetTransform();
        auto devicePoint = [&](float x, float y) {
            const PointF p = Qel::Shape::Matrix3::MapPoint(transform, PointF{x, y});
            return POINT{RoundHalfAway(p.x), RoundHalfAway(p.y)};
        };
        int angle = m_document->GetDrawnRotation();
        if (angle != 0) {
            // A negative height means that the shape is flipped upside down, so the text turns
            // half round more: 90 becomes 270, and 270 becomes 90.
            if (world.frame.height < 0) angle = (angle + 180) % 360;
            const RECT& frame = m_drawAttribute.pixelFrame;
            const POINT centre =
                devicePoint(float(frame.left + frame.right) / 2.0f, float(frame.top + frame.bottom) / 2.0f);
            painter->SetBaseRotation(angle, &centre);
            rotated = true;
        }
        // The shape's rotation turns about the centre of the shape's frame, while the text's own
        // rotation above turns about the centre of the text frame. With unequal insets these are
        // different points.
        if (float(world.rotation) != 0.0f) {
            const OptRectF f = world.frame;
            const POINT centre = devicePoint((f.x + f.width / 2.0f) * 96.0f / Resolution(),
                                             (f.y + f.height / 2.0f) * 96.0f / Resolution());
            painter->SetRotation(int(float(world.rotation)), &centre);
            rotated = true;
        }
        const auto* shapeSurface = dynamic_cast<const Qel::Shape::Surface*>(&surface);
        const Qel::Shape::Theme* theme = shapeSurface ? shapeSurface->GetTheme() : nullptr;
        const Qel::Shape::ColorMap* colours = shapeSurface ? shapeSurface->GetColorMap() : nullptr;
        // Plain warped text (word art) is stretched so that it fills the
        // frame inside the insets, whatever size its font is: across, its
        // lines from start to end; down, the ink of its glyphs (the lines'
        // leading and the room above capitals and below the baseline stay
        // out).
        if (m_document->warpPreset == kWarpTextPlain && !IsPlaceholderTextShown()) {
            const OptRectF text = GetTextBounds();
            const CZorTextDrawAttribute::FrameF& frame = m_drawAttribute.unitFrame;
            const float toPixels = 96.0f / Resolution();
            // The points a and b span the text as laid out, c and d the frame it has to fill, all
            // four in device pixels.
            const POINT a = devicePoint(text.x * toPixels, text.y * toPixels);
            const POINT b = devicePoint((text.x + text.width) * toPixels, (text.y + text.height) * toPixels);
            const POINT c = devicePoint(frame.x * toPixels, frame.y * toPixels);
            const POINT d =
                devicePoint((frame.x + frame.width) * toPixels, (frame.y + frame.height) * toPixels);
            RECT from{a.x, a.y, b.x, b.y};
            const RECT to{c.x, c.y, d.x, d.y};
            // The text goes through the painter twice. This first pass finds the top and bottom of
            // the ink; the second one, further down, draws with the stretch worked out from it.
            painter->BeginInkBounds();
            services->DrawLaidOutText(*this, *painter, theme, colours, flags, deviceOffset, mode, first,
                                      count, highlight);
            float ink[4] = {0, 0, 0, 0};
            // Ink less than a pixel high, as spaces alone would give, is ignored and the line
            // bounds stay, or a sliver would be blown up to the whole frame. The edges are widened
            // to whole pixels: 10.4 to 29.2 becomes 10 to 30.
            if (painter->EndInkBounds(ink) && ink[3] - ink[1] >= 1.0f) {
                from.top = LONG(std::floor(ink[1]));
                from.bottom = LONG(std::ceil(ink[3]));
            }
            if (text.valid) painter->SetStretch(&from, &to);
        }
        // The painter counts the other way round from alpha: alpha 1 gives 0, and alpha 0.25 gives
        // 191.
        painter->SetTransparency(int(255.0f - m_host->GetContentsAlpha(theme) * 255.0f));
        services->DrawLaidOutText(*this, *painter, theme, colours, flags, deviceOffset, mode, first, count,
                                  highlight);
        if (rotated) painter->ResetRotations();
        painter->SetDrawFlag(1);
    }
    m_drawAttribute.zoomX = zoomX;
    m_drawAttribute.zoomY = zoomY;
    m_editing = editing;
    return 1;
}

// Hands the text to a painter that records it for an animation. The lines are formatted anew on
// each call with that painter, whether or not a layout was due, and the whole text is then drawn
// into one block.
int CZorTextObject::DrawToAnimationContainer(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags,
                                             void* context)
{
    IZorTextEngineServices* services = NeededTextEngineServices();
    if (!services) return 0;
    std::unique_ptr<IZorTextPainter> painter =
        services->CreateAnimationContainerPainter(surface, m_faceTable, context);
    if (!painter) return 0;
    // A text never drawn yet has no frame: it takes its host's first.
    if (m_layoutDirty) {
        UpdateTextFrame(true);
        ClearParagraphSites();
        // The flag can be cleared already because Format runs next in any case.
        m_layoutDirty = 0;
    }
    services->Format(*this, *painter, 0, 0, 1, 0);
    // For a host that is no slide shape the work ends with the layout. Past this point m_host
    // cannot be null, since the shape host was found on it.
    if (!GetShapeHost()) return 1;
    const PointF offset = surface.GetOffset();
    const Qel::Shape::SizeF scale = surface.GetScale();
    const POINT deviceOffset{LONG(offset.x * scale.width), LONG(offset.y * scale.height)};
    const LONG zoomX = LONG(scale.width * 100.0f), zoomY = LONG(scale.height * 100.0f);
    const RECT& layout = m_drawAttribute.layoutRect;
    const RECT bounds{layout.left * zoomX / 100 + deviceOffset.x, layout.top * zoomY / 100 + deviceOffset.y,
                      layout.right * zoomX / 100 + deviceOffset.x,
                      layout.bottom * zoomY / 100 + deviceOffset.y};
    painter->SetBounds(&bounds);
    Qel::Shape::Transformation world;
    m_host->GetWorldTransform(world);
    const RECT& frame = m_drawAttribute.pixelFrame;
    // True for a shape without rotation. Its container is then given in device pixels, while a
    // rotated shape passes its frame as it stands; the last argument of BeginTextBlock tells the
    // painter which of the two it gets.
    const bool moved = float(world.rotation) == 0.0f;
    // The pieces are recorded upright and the show turns the whole text
    // about its frame's centre: by the text's own rotation (half round more
    // in a shape flipped upside down) and the shape's.
    int angle = m_document->GetDrawnRotation();
    if (angle != 0 && world.frame.height < 0) angle = (angle + 180) % 360;
    const RECT container =
        moved ? RECT{frame.left * zoomX / 100 + deviceOffset.x, frame.top * zoomY / 100 + deviceOffset.y,
                     frame.right * zoomX / 100 + deviceOffset.x, frame.bottom * zoomY / 100 + deviceOffset.y}
              : frame;
    painter->BeginTextBlock(0, 0, 0, container.left, container.top, container.right, container.bottom,
                            float(world.rotation) + float(angle), moved ? 1 : 0);
    // The painter is told the text's transparency as for drawing.
    painter->SetTransparency(int(255.0f - m_host->GetContentsAlpha(surface.GetTheme()) * 255.0f));
    // The pieces keep the colours the text is drawn in: scheme colours (a
    // link's among them) resolve with the surface's theme and colour map.
    services->DrawLaidOutText(*this, *painter, surface.GetTheme(), surface.GetColorMap(), flags, deviceOffset,
                              0, -1, 0, nullptr);
    return 1;
}

// Formatting by class id and persistence

int CZorTextObject::CollectRangeProperties(int first, int last, CQelParameterSet& holder)
{
    if (!holder.Get()) return 1;
    // The class id of the holder says which properties are wanted. A class outside these four is
    // no error: it returns 1 and the holder stays as it was.
    const DWORD classId = holder->GetSetId();
    if (classId != ZorTextClass::Brush && classId != ZorTextClass::Font &&
        classId != ZorTextClass::ParaData && classId != ZorTextClass::Document)
        return 1;
    IZorTextEditServices* edit = GetTextEditServices();
    return edit ? edit->CollectRange(*this, first, last, holder, classId) : 0;
}

// What is written depends on the class of the set handed in. A text object set receives the
// string, the document and the drawing attributes as nested sets, a set of one of the property
// classes is filled by the edit services, and another class gives 0. The host, the owner and the
// style source are not saved.
int CZorTextObject::Save(CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    const DWORD classId = holder->GetSetId();
    if (classId == ZorTextClass::TextObject) {
        if (!PrepareTextSet(holder, ZorTextClass::TextObject)) return 0;
        SaveTextMember(holder, ZorTextObjectKey::String, ZorTextClass::String, *m_string);
        SaveTextMember(holder, ZorTextObjectKey::Document, ZorTextClass::Document, *m_document);
        SaveTextMember(holder, ZorTextObjectKey::DrawAttribute, ZorTextClass::DrawAttribute, m_drawAttribute);
        return 1;
    }
    if (classId == ZorTextClass::Brush || classId == ZorTextClass::Font ||
        classId == ZorTextClass::ParaData || classId == ZorTextClass::Document ||
        classId == ZorTextClass::TextProperties) {
        IZorTextEditServices* edit = GetTextEditServices();
        return edit ? edit->SaveByClass(*this, holder, classId) : 0;
    }
    return 0;
}

// The counterpart of Save, again led by the class of the set: a text object set replaces the
// text's parts, while a property set is applied to the text by the edit services. A set of another
// class is ignored and returns 1.
int CZorTextObject::Load(const CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    const DWORD classId = holder->GetSetId();
    if (classId == ZorTextClass::TextObject) {
        // The results are joined with &=, which does not stop at the first failure, so each part
        // is still loaded when an earlier one fails.
        int result = LoadTextMember(holder, ZorTextObjectKey::String, *m_string);
        result &= LoadTextMember(holder, ZorTextObjectKey::Document, *m_document);
        result &= LoadTextMember(holder, ZorTextObjectKey::DrawAttribute, m_drawAttribute);
        // Sets also arrive from other processes: the paragraphs, ranges and
        // counts are made to fit the loaded string.
        m_document->RepairAgainstString();
        // The lines laid out earlier no longer belong to the loaded paragraphs, and the next
        // bounds or drawing call clears them.
        m_layoutDirty = 1;
        return result ? 1 : 0;
    }
    if (classId == ZorTextClass::Brush || classId == ZorTextClass::Font ||
        classId == ZorTextClass::ParaData || classId == ZorTextClass::Document) {
        IZorTextEditServices* edit = GetTextEditServices();
        // Without edit services nothing is applied, and the caller gets 0.
        return edit ? edit->ApplyByClass(*this, holder, classId) : 0;
    }
    return 1;
}

/*
 * Copies, completes and compares the run and paragraph property records. A copy constructor
 * duplicates the owned members one by one, MergeFrom fills the gaps of one record from another,
 * and Equals compares member by member with absence counted as a value. All three rest on the
 * small helpers below, which give an empty handle or a null attribute set the same meaning
 * throughout: not stated here, so a merge may supply it. A paragraph record contains a run record
 * for its default run and passes copying, merging and comparing on to it. MergeFrom reports
 * failure as 0, so its result has to be checked.
 */
#include "text/model/doctextprops.h"

#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/effect.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "text/model/texthyperlink.h"

using Qel::Memory::SharePtr;

namespace {

// Makes an independent object through T's copy constructor. An empty source gives an empty handle
// and not a default object, because a default value would later count as stated and block a merge.
template <class T>
SharePtr<T> CopyShared(const SharePtr<T>& source)
{
    return source.Get() ? SharePtr<T>::Adopt(std::make_unique<T>(*source.Get())) : SharePtr<T>();
}

// Colours are duplicated through their own Clone, with the same rule that an absent one stays
// absent.
SharePtr<Qel::Shape::Color> CopyColour(const SharePtr<Qel::Shape::Color>& colour)
{
    return colour.Get() ? SharePtr<Qel::Shape::Color>::Adopt(colour->Clone()) : SharePtr<Qel::Shape::Color>();
}

// A link is reached through its interface, so only its own Clone can produce a copy of the right
// concrete type.
SharePtr<IZorTextLinkRecord> CopyLink(const SharePtr<IZorTextLinkRecord>& link)
{
    return link.Get() ? SharePtr<IZorTextLinkRecord>::Adopt(link->Clone()) : SharePtr<IZorTextLinkRecord>();
}

// A null set gives a null holder; a null result therefore means either that there was no source or
// that cloning failed, and callers have to tell the two apart.
CQelParameterSet CloneSet(const CQelParameterSet& set)
{
    CQelParameterSet copy;
    if (set.Get()) copy.Attach(set->Clone());
    return copy;
}

CQelParameterSet TextPropsNewSet(DWORD setClass)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(setClass));
    return set;
}

// Both absent, the same object or equal values.
template <class T, class Equal>
bool SameShared(const T* a, const T* b, Equal equal)
{
    // Past this test both pointers can be dereferenced; one absent side alone makes the pair
    // unequal.
    if (!a || !b) return !a && !b;
    // Identity is tested first, since members shared by a merge or a copy then need no deep
    // comparison.
    return a == b || equal(*a, *b);
}

template <class T>
bool SameValue(const SharePtr<T>& a, const SharePtr<T>& b)
{
    return SameShared(a.Get(), b.Get(), [](const T& x, const T& y) { return x == y; });
}

bool SameAttributes(const CQelParameterSet& a, const CQelParameterSet& b)
{
    if (!a.Get() || !b.Get()) return !a.Get() && !b.Get();
    return a.Get() == b.Get() || a->IsEqual(b.Get(), nullptr) != FALSE;
}

// own := a clone of other's items overwritten by own's; false when the items
// cannot be merged (own is then already replaced).
bool CombineAttributes(CQelParameterSet& own, const CQelParameterSet& other)
{
    // The own items are set aside because the merge runs backwards: other's clone becomes the base
    // and the own items are laid over it. With own Sz 1800 and other Sz 2400 and B 1, the base
    // holds 2400 and 1, and laying own over it gives Sz 1800 and B 1.
    const CQelParameterSet kept = CloneSet(own);
    own = CloneSet(other);
    // A null base has two causes. Either way the own items come back, but only a source without a
    // set counts as success; a failed clone does not.
    if (!own.Get()) {
        own = kept;
        return other.Get() == nullptr;
    }
    return !kept.Get() || own->Merge(kept.Get()) != FALSE;
}

// Works on whole members: a present one is kept as it is, even where the other record's says more.
// A face without a PANOSE value, for example, does not get one from the other face.
template <class T>
void ShareMissing(SharePtr<T>& own, const SharePtr<T>& other)
{
    if (own.IsEmpty()) own = other;
}

// This UniquePtr can be copied, unlike the standard one, so the assignment leaves the other
// record's pen or brush in place.
template <class T>
void ShareMissing(Qel::Memory::UniquePtr<T>& own, const Qel::Memory::UniquePtr<T>& other)
{
    if (own.IsEmpty()) own = other;
}

} // namespace

// TextFace, TextBullet, TabStopList

bool TextFace::operator==(const TextFace& other) const
{
    return typeface == other.typeface && panose == other.panose && pitchFamily == other.pitchFamily &&
           charset == other.charset;
}

// The setters change the kind and their own member only. What an earlier kind left behind stays,
// so readers must go by kind; operator== compares all the members whatever the kind.
void TextBullet::SetAutoNumber(std::unique_ptr<TextAutoNumber> value)
{
    kind = kAutoNumber;
    numbering = SharePtr<TextAutoNumber>::Adopt(std::move(value));
}

void TextBullet::SetPicture(std::unique_ptr<Qel::Shape::ImageBrush> brush)
{
    kind = kPicture;
    picture = SharePtr<Qel::Shape::ImageBrush>::Adopt(std::move(brush));
}

void TextBullet::SetCharacter(const CQelStringW& text)
{
    kind = kCharacter;
    character = text;
}

bool TextBullet::operator==(const TextBullet& other) const
{
    return kind == other.kind && SameValue(numbering, other.numbering) && character == other.character &&
           SameShared(
               picture.Get(), other.picture.Get(),
               [](const Qel::Shape::ImageBrush& a, const Qel::Shape::ImageBrush& b) { return a.Equals(b); });
}

TabStopList::TabStopList(const TabStopList& other)
{
    // Keeps the default constructor's room of 20 for short lists: 3 stops reserve 20, 25 stops
    // reserve 25.
    m_stops.reserve(std::max<size_t>(20, other.size()));
    for (const auto& stop : other.m_stops)
        m_stops.push_back(CopyShared(stop));
}

TabStopList& TabStopList::operator=(const TabStopList& other)
{
    if (this == &other) return *this;
    // The copy is completed before the swap, so the list keeps its old stops if copying throws;
    // the old ones are released with the temporary.
    TabStopList copy(other);
    m_stops.swap(copy.m_stops);
    return *this;
}

void TabStopList::push_back(const TabStop& stop)
{
    auto handle = SharePtr<TabStop>::Adopt(std::make_unique<TabStop>(stop));
    // An empty handle is not stored, because operator[] dereferences the entry it returns.
    if (handle.Get()) m_stops.push_back(std::move(handle));
}

// Order matters: the same stops in another sequence make a different list.
bool TabStopList::operator==(const TabStopList& other) const
{
    if (m_stops.size() != other.m_stops.size()) return false;
    for (size_t i = 0; i < m_stops.size(); ++i)
        if (!SameValue(m_stops[i], other.m_stops[i])) return false;
    return true;
}

// DocTextRunProperties

DocTextRunProperties::DocTextRunProperties() : m_attributes(TextPropsNewSet(DocRunKey::SetClass)) {}

DocTextRunProperties::DocTextRunProperties(const DocTextRunProperties& other)
    : m_outline(other.m_outline), m_fill(other.m_fill), m_effects(other.m_effects),
      m_highlight(CopyColour(other.m_highlight)), m_underlineLine(other.m_underlineLine),
      m_underlineFill(other.m_underlineFill), m_clickLink(CopyLink(other.m_clickLink)),
      m_hoverLink(CopyLink(other.m_hoverLink)), m_attributes(CloneSet(other.m_attributes)),
      m_kept(other.m_kept)
{
    // Array elements cannot be copied one by one in the initializer list, so the faces, empty
    // until here, are filled in the body.
    for (int i = 0; i < 4; ++i)
        m_faces[i] = CopyShared(other.m_faces[i]);
}

DocTextRunProperties::~DocTextRunProperties() = default;

std::unique_ptr<DocTextRunProperties> DocTextRunProperties::Clone() const
{
    return std::make_unique<DocTextRunProperties>(*this);
}

void DocTextRunProperties::SetOutline(const Qel::Shape::Pen& pen)
{
    // The pen is copied first, so the caller's object stays its own.
    m_outline = Qel::Memory::UniquePtr<Qel::Shape::Pen>::Adopt(std::make_unique<Qel::Shape::Pen>(pen));
}

void DocTextRunProperties::AddEffect(const SharePtr<Qel::Shape::Effect>& effect)
{
    // There is one effect for each type id: a second of the same type replaces the first. A null
    // effect is ignored, as it has no type to file it under.
    if (effect.Get()) m_effects[effect->GetType()] = effect;
}

void DocTextRunProperties::SetEffects(const DocEffectMap& effects)
{
    // Copying before the swap also allows the record's own map to be passed in.
    DocEffectMap copy(effects);
    m_effects.swap(copy);
}

void DocTextRunProperties::SetFace(FaceSlot slot, std::unique_ptr<TextFace> face)
{
    // The slot indexes the array unchecked and must be one of the four FaceSlot values.
    StoreShared(m_faces[slot], std::move(face));
}

void DocTextRunProperties::SetClickLink(std::unique_ptr<IZorTextLinkRecord> link)
{
    StoreShared(m_clickLink, std::move(link));
}

void DocTextRunProperties::SetHoverLink(std::unique_ptr<IZorTextLinkRecord> link)
{
    StoreShared(m_hoverLink, std::move(link));
}

void DocTextRunProperties::SetEmbossed(int flag)
{
    ParamSetInt(m_attributes, DocRunKey::Embossed, flag ? 1 : 0, PARAM_UINT8);
}

CQelStringW DocTextRunProperties::GetAltLanguage() const
{
    const WCHAR* text = m_attributes.Get() ? ParamGetString(m_attributes, DocRunKey::AltLang) : nullptr;
    return text ? CQelStringW(text) : CQelStringW();
}

int DocTextRunProperties::MergeFrom(const DocTextRunProperties* other)
{
    if (!other) return 0;
    // Attributes come first because this is the one step that can fail; on 0 no other member has
    // been touched.
    if (!CombineAttributes(m_attributes, other->m_attributes)) return 0;
    ShareMissing(m_outline, other->m_outline);
    ShareMissing(m_fill, other->m_fill);
    ShareMissing(m_highlight, other->m_highlight);
    ShareMissing(m_underlineLine, other->m_underlineLine);
    ShareMissing(m_underlineFill, other->m_underlineFill);
    for (int i = 0; i < 4; ++i)
        ShareMissing(m_faces[i], other->m_faces[i]);
    ShareMissing(m_clickLink, other->m_clickLink);
    ShareMissing(m_hoverLink, other->m_hoverLink);
    return 1;
}

bool DocTextRunProperties::Equals(const DocTextRunProperties& other) const
{
    using Qel::Memory::UniquePtr;
    if (!UniquePtr<Qel::Shape::Pen>::Equals(m_outline, other.m_outline.Get())) return false;
    if (!UniquePtr<Qel::Shape::Brush>::Equals(m_fill, other.m_fill.Get())) return false;
    // Equal sizes let the loop advance both iterators while testing only one for the end. Maps
    // iterate in key order, so matching effects meet at the same step.
    if (m_effects.size() != other.m_effects.size()) return false;
    for (auto a = m_effects.begin(), b = other.m_effects.begin(); a != m_effects.end(); ++a, ++b)
        if (a->first != b->first ||
            !SameShared(a->second.Get(), b->second.Get(),
                        [](const Qel::Shape::Effect& x, const Qel::Shape::Effect& y) { return x.Equals(y); }))
            return false;
    if (!SameValue(m_highlight, other.m_highlight)) return false;
    if (!UniquePtr<Qel::Shape::Pen>::Equals(m_underlineLine, other.m_underlineLine.Get())) return false;
    if (!UniquePtr<Qel::Shape::Brush>::Equals(m_underlineFill, other.m_underlineFill.Get())) return false;
    for (int i = 0; i < 4; ++i)
        if (!SameValue(m_faces[i], other.m_faces[i])) return false;
    const auto sameLink = [](const IZorTextLinkRecord& a, const IZorTextLinkRecord& b) {
        return a.IsEqual(b);
    };
    if (!SameShared(m_clickLink.Get(), other.m_clickLink.Get(), sameLink)) return false;
    if (!SameShared(m_hoverLink.Get(), other.m_hoverLink.Get(), sameLink)) return false;
    return SameAttributes(m_attributes, other.m_attributes);
}

// DocTextParagraphProperties

DocTextParagraphProperties::DocTextParagraphProperties() : m_attributes(TextPropsNewSet(DocParaKey::SetClass))
{}

// The default run is duplicated as a full record, so changing the copy's does not reach the
// source.
DocTextParagraphProperties::DocTextParagraphProperties(const DocTextParagraphProperties& other)
    : m_lineSpacing(CopyShared(other.m_lineSpacing)), m_spaceBefore(CopyShared(other.m_spaceBefore)),
      m_spaceAfter(CopyShared(other.m_spaceAfter)), m_bulletColour(CopyColour(other.m_bulletColour)),
      m_bulletSize(CopyShared(other.m_bulletSize)), m_bulletFace(CopyShared(other.m_bulletFace)),
      m_bullet(CopyShared(other.m_bullet)), m_tabStops(other.m_tabStops),
      m_defaultRun(CopyShared(other.m_defaultRun)), m_attributes(CloneSet(other.m_attributes)),
      m_kept(other.m_kept)
{}

DocTextParagraphProperties::~DocTextParagraphProperties() = default;

std::unique_ptr<DocTextParagraphProperties> DocTextParagraphProperties::Clone() const
{
    return std::make_unique<DocTextParagraphProperties>(*this);
}

void DocTextParagraphProperties::SetLineSpacing(std::unique_ptr<TextSpacing> spacing)
{
    StoreShared(m_lineSpacing, std::move(spacing));
}

void DocTextParagraphProperties::SetSpaceBefore(std::unique_ptr<TextSpacing> spacing)
{
    StoreShared(m_spaceBefore, std::move(spacing));
}

void DocTextParagraphProperties::SetSpaceAfter(std::unique_ptr<TextSpacing> spacing)
{
    StoreShared(m_spaceAfter, std::move(spacing));
}

void DocTextParagraphProperties::SetBulletSize(std::unique_ptr<TextSpacing> size)
{
    StoreShared(m_bulletSize, std::move(size));
}

void DocTextParagraphProperties::SetBulletFace(std::unique_ptr<TextFace> face)
{
    StoreShared(m_bulletFace, std::move(face));
}

void DocTextParagraphProperties::SetBullet(std::unique_ptr<TextBullet> bullet)
{
    StoreShared(m_bullet, std::move(bullet));
}

void DocTextParagraphProperties::SetDefaultRunProperties(std::unique_ptr<DocTextRunProperties> properties)
{
    StoreShared(m_defaultRun, std::move(properties));
}

int DocTextParagraphProperties::MergeFrom(const DocTextParagraphProperties* other)
{
    if (!other) return 0;
    if (!CombineAttributes(m_attributes, other->m_attributes)) return 0;
    ShareMissing(m_lineSpacing, other->m_lineSpacing);
    ShareMissing(m_spaceBefore, other->m_spaceBefore);
    ShareMissing(m_spaceAfter, other->m_spaceAfter);
    ShareMissing(m_bulletColour, other->m_bulletColour);
    ShareMissing(m_bulletSize, other->m_bulletSize);
    ShareMissing(m_bulletFace, other->m_bulletFace);
    ShareMissing(m_bullet, other->m_bullet);
    // Two default runs are merged item by item; if only one side has one, it is kept or shared
    // whole. One already shared by both needs no merge. A failure here returns 0 after the
    // attributes and the members above have been merged, so 0 does not mean the record is
    // unchanged.
    if (m_defaultRun.Get() && other->m_defaultRun.Get()) {
        if (m_defaultRun.Get() != other->m_defaultRun.Get() &&
            !m_defaultRun->MergeFrom(other->m_defaultRun.Get()))
            return 0;
    } else {
        ShareMissing(m_defaultRun, other->m_defaultRun);
    }
    return 1;
}

// Kept markup is not compared, here or in the run record's Equals.
bool DocTextParagraphProperties::Equals(const DocTextParagraphProperties& other) const
{
    return SameValue(m_lineSpacing, other.m_lineSpacing) && SameValue(m_spaceBefore, other.m_spaceBefore) &&
           SameValue(m_spaceAfter, other.m_spaceAfter) && SameValue(m_bulletColour, other.m_bulletColour) &&
           SameValue(m_bulletSize, other.m_bulletSize) && SameValue(m_bulletFace, other.m_bulletFace) &&
           SameValue(m_bullet, other.m_bullet) && m_tabStops == other.m_tabStops &&
           SameDocRunProperties(m_defaultRun.Get(), other.m_defaultRun.Get()) &&
           SameAttributes(m_attributes, other.m_attributes);
}

bool SameDocRunProperties(const DocTextRunProperties* a, const DocTextRunProperties* b)
{
    return SameShared(
        a, b, [](const DocTextRunProperties& x, const DocTextRunProperties& y) { return x.Equals(y); });
}

bool SameDocParagraphProperties(const DocTextParagraphProperties* a, const DocTextParagraphProperties* b)
{
    return SameShared(a, b, [](const DocTextParagraphProperties& x, const DocTextParagraphProperties& y) {
        return x.Equals(y);
    });
}

// Percentages

namespace {
float RoundTenth(float value)
{
    return value >= 0.0f ? value + 0.05f : value - 0.05f;
}
} // namespace

// The first argument is the base and must not be zero: a 3 and b 2 give 66.667, returned as about
// 66.717.
float RatioToPercent(float a, float b)
{
    return RoundTenth((b / a) * 100.0f);
}

// Here a is again the base and b the percentage: 50 percent of 40 is returned as about 20.05.
float PercentToValue(float a, float b)
{
    return RoundTenth((b / 100.0f) * a);
}

int MergeMissingItems(CQelParameterSet& held, const CQelParameterSet& source)
{
    // With nothing held there is nothing to protect, so the source's clone is the whole result.
    if (!held.Get()) {
        held = CloneSet(source);
        return held.Get() ? 1 : 0;
    }
    if (!source.Get()) return 1;
    // Held items win: a held MarL of 457200 survives a source MarL of 0, while an Algn found only
    // in the source is added.
    return CombineAttributes(held, source) ? 1 : 0;
}

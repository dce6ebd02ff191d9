#include "text/model/docbodyprops.h"

#include "platform/base/nodestructor.h"
#include "shape/core/units.h"
#include "shape/form/shape.h"
#include "shape/render/guide.h"
#include "shape/render/shapegeometry.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textparameterset.h"
#include "text/model/doctextprops.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <mutex>
#include <vector>

using Qel::Memory::SharePtr;

namespace {

constexpr DWORD kSavedDocumentKey = 0x7001;
constexpr int32_t kRectanglePreset = 100;

CQelParameterSet BodyPropsCloneSet(const CQelParameterSet& set)
{
    CQelParameterSet copy;
    if (set.Get()) copy.Attach(set->Clone());
    return copy;
}

template <class T>
bool BodyPropsSameValue(const SharePtr<T>& a, const SharePtr<T>& b)
{
    if (!a.Get() || !b.Get()) return !a.Get() && !b.Get();
    return a.Get() == b.Get() || *a == *b;
}

bool BodyPropsHas(const CQelParameterSet& set, DWORD key)
{
    return set.Get() && set->HasItem(key);
}

// The settings made last, with copies of the properties they were made from.
// The bodies of one file mostly repeat (every shape of a diagram, every cell
// of a table), and making settings builds and saves a whole text object, so
// equal properties share what was made for the first of them. The sets kept
// here are never changed: the properties' caches hold them, and hand out
// clones.
class SharedBodySettings
{
public:
    // The settings kept for equal properties, and the kept copy of those
    // properties' attributes (equal to theirs, and never changed either).
    struct Found
    {
        CQelParameterSet settings;
        CQelParameterSet attributes;
    };
    // The settings made for equal properties, or nulls.
    Found Find(const CZorDocTextBodyProperties& properties)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (!it->properties->Equals(properties)) continue;
            Found found{it->settings, it->properties->GetAttributes()};
            if (it != m_entries.begin()) std::rotate(m_entries.begin(), it, it + 1);
            return found;
        }
        return Found{};
    }
    // Keeps a clone of the settings made for the properties; the clone (null
    // when it could not be made) and the kept copy of their attributes.
    Found Add(const CZorDocTextBodyProperties& properties, const CQelParameterSet& settings)
    {
        CQelParameterSet copy = BodyPropsCloneSet(settings);
        if (!copy.Get()) return Found{};
        Entry entry{std::make_unique<CZorDocTextBodyProperties>(properties), copy};
        entry.properties->SetKeptMarkup({}); // not compared, not needed
        Found added{copy, entry.properties->GetAttributes()};
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_entries.size() >= kEntries) m_entries.pop_back();
        m_entries.insert(m_entries.begin(), std::move(entry));
        return added;
    }

private:
    static constexpr size_t kEntries = 8;
    struct Entry
    {
        std::unique_ptr<CZorDocTextBodyProperties> properties;
        CQelParameterSet settings;
    };
    std::mutex m_lock;
    std::vector<Entry> m_entries;
};

SharedBodySettings& SharedSettings()
{
    static QelNoDestructor<SharedBodySettings> shared;
    return *shared;
}

} // namespace

TextWarp::TextWarp() : guides(std::make_unique<Qel::Shape::GuideValueTable>())
{
    const float inch = Qel::Shape::InchesToUnits(1.0f);
    guides->width = inch;
    guides->height = inch;
}

TextWarp::TextWarp(const TextWarp& other)
    : preset(other.preset), guides(std::make_unique<Qel::Shape::GuideValueTable>(*other.guides))
{}

TextWarp::~TextWarp() = default;

bool TextWarp::operator==(const TextWarp& other) const
{
    return preset == other.preset && guides->width == other.guides->width &&
           guides->height == other.guides->height && *guides == *other.guides;
}

bool TextAutofit::operator==(const TextAutofit& other) const
{
    return kind == other.kind && BodyPropsSameValue(values, other.values);
}

CZorDocTextBodyProperties::CZorDocTextBodyProperties()
{
    m_attributes.Attach(CreateParameterSet(DocBodyKey::SetClass));
}

CZorDocTextBodyProperties::CZorDocTextBodyProperties(const CZorDocTextBodyProperties& other)
    : IZorTextBodyProperties(other), m_attributes(BodyPropsCloneSet(other.m_attributes)), m_kept(other.m_kept)
{
    if (other.m_warp.Get()) m_warp = SharePtr<TextWarp>::Adopt(std::make_unique<TextWarp>(*other.m_warp));
    if (other.m_autofit.Get())
        m_autofit = SharePtr<TextAutofit>::Adopt(std::make_unique<TextAutofit>(*other.m_autofit));
    if (other.m_depth.Get()) m_depth = SharePtr<int32_t>::Adopt(std::make_unique<int32_t>(*other.m_depth));
}

CZorDocTextBodyProperties::~CZorDocTextBodyProperties() = default;

std::unique_ptr<IZorTextBodyProperties> CZorDocTextBodyProperties::Clone() const
{
    return std::make_unique<CZorDocTextBodyProperties>(*this);
}

int CZorDocTextBodyProperties::SetVert(int value)
{
    Invalidate();
    return ParamSetInt(m_attributes, DocBodyKey::Vert, value, PARAM_UINT16) ? 1 : 0;
}

int CZorDocTextBodyProperties::SetRotation(int degrees)
{
    Invalidate();
    return ParamSetInt(m_attributes, DocBodyKey::Rot, degrees, PARAM_LONG) ? 1 : 0;
}

int CZorDocTextBodyProperties::SetWrap(int value)
{
    Invalidate();
    return ParamSetInt(m_attributes, DocBodyKey::Wrap, value, PARAM_UINT16) ? 1 : 0;
}

int CZorDocTextBodyProperties::SetAnchor(int value)
{
    Invalidate();
    return ParamSetInt(m_attributes, DocBodyKey::Anchor, value, PARAM_UINT16) ? 1 : 0;
}

void CZorDocTextBodyProperties::SetTextWarp(std::unique_ptr<TextWarp> warp)
{
    if (StoreShared(m_warp, std::move(warp))) Invalidate();
}

void CZorDocTextBodyProperties::SetAutofit(std::unique_ptr<TextAutofit> autofit)
{
    if (StoreShared(m_autofit, std::move(autofit))) Invalidate();
}

void CZorDocTextBodyProperties::SetFlatTextDepth(std::unique_ptr<int32_t> depth)
{
    // The depth reaches the document settings too.
    if (StoreShared(m_depth, std::move(depth))) Invalidate();
}

bool CZorDocTextBodyProperties::Equals(const CZorDocTextBodyProperties& other) const
{
    if (!BodyPropsSameValue(m_warp, other.m_warp) || !BodyPropsSameValue(m_autofit, other.m_autofit) ||
        !BodyPropsSameValue(m_depth, other.m_depth))
        return false;
    if (!m_attributes.Get() || !other.m_attributes.Get())
        return !m_attributes.Get() && !other.m_attributes.Get();
    return m_attributes->IsEqual(other.m_attributes.Get(), nullptr) != FALSE;
}

bool CZorDocTextBodyProperties::CacheFresh() const
{
    // Attributes written directly (by the import or an editor) change the
    // settings as much as the setters do.
    if (!m_cacheValid || !m_cached.Get()) return false;
    return m_attributes.Get() && m_cachedAttributes.Get()
               ? m_attributes->IsEqual(m_cachedAttributes.Get(), nullptr) != FALSE
               : !m_attributes.Get() && !m_cachedAttributes.Get();
}

int CZorDocTextBodyProperties::GetDocumentSettings(CQelParameterSet& out)
{
    if (CacheFresh()) {
        out = BodyPropsCloneSet(m_cached);
        return 1;
    }
    return MakeSettings(out, false);
}

int CZorDocTextBodyProperties::ReadDocumentSettings(CQelParameterSet& out)
{
    if (CacheFresh()) {
        out = m_cached;
        return 1;
    }
    return MakeSettings(out, true);
}

int CZorDocTextBodyProperties::MakeSettings(CQelParameterSet& out, bool toRead)
{
    int result = 0;
    SharedBodySettings::Found kept = SharedSettings().Find(*this);
    const CQelParameterSet& made = kept.settings;
    if (made.Get()) {
        out = toRead ? made : BodyPropsCloneSet(made);
        result = out.Get() ? 1 : 0;
    } else if (auto text = CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), nullptr,
                                                  nullptr, 1, FaceTableKey{})) {
        ApplyBodyPropertiesToDocument(*text, *this);
        CQelParameterSet saved;
        saved.Attach(CreateParameterSet(ZorTextClass::TextObject));
        if (saved.Get() && text->Save(saved)) {
            if (IQelParameterSet* document = saved->GetSubSet(kSavedDocumentKey)) {
                out = document;
                result = 1;
                kept = SharedSettings().Add(*this, out);
            }
        }
    }
    // A failed conversion with nothing passed in leaves nothing to cache.
    m_cached = made.Get() ? made : BodyPropsCloneSet(out);
    // The kept copy of equal attributes serves as this cache's own: neither
    // is ever changed.
    m_cachedAttributes =
        made.Get() && kept.attributes.Get() ? kept.attributes : BodyPropsCloneSet(m_attributes);
    m_cacheValid = m_cached.Get() != nullptr;
    return result;
}

void CZorDocTextBodyProperties::ReleaseCache()
{
    m_cacheValid = false;
    m_cached = CQelParameterSet();
    m_cachedAttributes = CQelParameterSet();
}

int StackedLettersOfVert(int vert)
{
    if (vert == kVertWordArt) return ZorStackedRightward;
    if (vert == kVertWordArtRtl) return ZorStackedLeftward;
    return ZorStackedNone;
}

bool ApplyBodyPropertiesToDocument(CZorTextObject& text, const CZorDocTextBodyProperties& properties)
{
    CZorTextDocument* document = text.GetDocument();
    if (!document) return false;
    CQelParameterSet& target = document->BaseSet();
    if (!target.Get()) return false;
    const CQelParameterSet& source = properties.GetAttributes();
    const auto value = [&](DWORD key) { return ParamGetInt(source, key); };

    // Every vertical kind lays its lines out top to bottom; text turned a
    // quarter to the left (vert270) is that layout turned half round on top
    // of the text's own rotation, which a body without rot leaves to what it
    // inherits.
    const bool vertical = BodyPropsHas(source, DocBodyKey::Vert) && value(DocBodyKey::Vert) != 0;
    if (BodyPropsHas(source, DocBodyKey::Rot))
        ParamSetInt(target, ZorBodyKey::Rotation, LONG(SHORT(value(DocBodyKey::Rot))), PARAM_INT16);
    const DWORD insets[4][2] = {{DocBodyKey::LIns, ZorBodyKey::LeftInset},
                                {DocBodyKey::TIns, ZorBodyKey::TopInset},
                                {DocBodyKey::RIns, ZorBodyKey::RightInset},
                                {DocBodyKey::BIns, ZorBodyKey::BottomInset}};
    for (const auto& inset : insets)
        if (BodyPropsHas(source, inset[0]))
            ParamSetFloat(target, inset[1], Qel::Shape::EmuToUnits(float(value(inset[0]))));
    if (const TextAutofit* autofit = properties.GetAutofit().Get()) {
        if (autofit->kind == ZorAutofitNone || autofit->kind == ZorAutofitShape) {
            ParamSetInt(target, ZorBodyKey::AutofitKind, autofit->kind, PARAM_ULONG);
        } else if (autofit->kind == ZorAutofitShrink) {
            ParamSetInt(target, ZorBodyKey::AutofitKind, ZorAutofitShrink, PARAM_ULONG);
            if (const TextAutofitValues* values = autofit->values.Get()) {
                ParamSetInt(target, ZorBodyKey::FontScale, LONG(DWORD(values->fontScale) / 10u), PARAM_LONG);
                document->lineSpacingReduction = values->lnSpcReduction;
                document->storedScalePending = 1;
            }
        }
    }
    if (const TextWarp* warp = properties.GetTextWarp().Get()) document->warpPreset = warp->preset;
    if (BodyPropsHas(source, DocBodyKey::Wrap)) {
        ParamSetInt(target, ZorBodyKey::WordWrap, value(DocBodyKey::Wrap) == 1 ? 1 : 0, PARAM_LONG);
    } else if (auto* shape = dynamic_cast<Qel::Shape::Shape*>(text.GetHost())) {
        if (shape->GetEffectiveGeometry().presetType == kRectanglePreset)
            ParamSetInt(target, ZorBodyKey::WordWrap, 1, PARAM_LONG);
    }
    if (BodyPropsHas(source, DocBodyKey::Vert)) {
        ParamSetInt(target, ZorBodyKey::Vertical, vertical ? 1 : 0, PARAM_LONG);
        // Word art's vertical kinds stack upright letters, their lines
        // following rightwards (wordArtVert) or leftwards (wordArtVertRtl).
        const int stacked = StackedLettersOfVert(int(value(DocBodyKey::Vert)));
        if (stacked != ZorStackedNone) ParamSetInt(target, ZorBodyKey::StackedLetters, stacked, PARAM_LONG);
        if (value(DocBodyKey::Vert) == 2) ParamSetInt(target, ZorBodyKey::TurnedLeft, 1, PARAM_LONG);
    }
    if (BodyPropsHas(source, DocBodyKey::AnchorCtr))
        ParamSetInt(target, ZorBodyKey::AnchorCentred, value(DocBodyKey::AnchorCtr) ? 1 : 0, PARAM_LONG);
    if (BodyPropsHas(source, DocBodyKey::Anchor)) {
        const LONG anchors[] = {8, 32, 16};
        const LONG anchor = value(DocBodyKey::Anchor);
        if (anchor >= 0 && anchor < 3) ParamSetInt(target, ZorBodyKey::Anchor, anchors[anchor], PARAM_LONG);
    }
    if (const int32_t* depth = properties.GetFlatTextDepth().Get()) {
        ParamSetInt(target, ZorBodyKey::HasTextSpacing, 1, PARAM_LONG);
        ParamSetInt(target, ZorBodyKey::FlatTextDepth, *depth, PARAM_INT32);
    }
    return true;
}

bool CZorDocTextBodyProperties::Equals(const IZorTextBodyProperties& other) const
{
    const auto* same = dynamic_cast<const CZorDocTextBodyProperties*>(&other);
    return same && Equals(*same);
}

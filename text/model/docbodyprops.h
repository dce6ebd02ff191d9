// The document-side record of a text body's a:bodyPr: the element's
// attributes in a parameter set of their own (class 520), the preset text
// warp, the autofit and the flat-text depth; and their conversion into the
// body settings of a text-model document (class 0x30D5), which is cached
// until the record changes.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/params/qelparameterset.h"
#include "shape/core/keptmarkup.h"
#include "text/model/autofitkind.h"

#include <memory>

namespace Qel::Shape {
class GuideValueTable;
}
class CZorTextObject;

// Attribute keys of body properties (set class 520).
namespace DocBodyKey {
constexpr DWORD SetClass = 520;
constexpr DWORD Rot = 0x4000; // degrees
constexpr DWORD SpcFirstLastPara = 0x4001;
constexpr DWORD VertOverflow = 0x4002;
constexpr DWORD HorzOverflow = 0x4003;
constexpr DWORD Vert = 0x4004; // the ST_TextVerticalType code: 4 is eaVert
constexpr DWORD Wrap = 0x4005; // 0 none, 1 square
constexpr DWORD LIns = 0x4006;
constexpr DWORD TIns = 0x4007;
constexpr DWORD RIns = 0x4008;
constexpr DWORD BIns = 0x4009;
constexpr DWORD NumCol = 0x400A;
constexpr DWORD SpcCol = 0x400B;
constexpr DWORD RtlCol = 0x400C;
constexpr DWORD FromWordArt = 0x400D;
constexpr DWORD Anchor = 0x400E; // 0 t, 1 ctr, 2 b, 3 just, 4 dist
constexpr DWORD AnchorCtr = 0x400F;
constexpr DWORD ForceAA = 0x4010;
constexpr DWORD Upright = 0x4011;
constexpr DWORD CompatLnSpc = 0x4012;
// The rotation as the file gave it (60000ths of a degree): written back while
// Rot still holds its whole degrees.
constexpr DWORD RotAsRead = 0x4013;
} // namespace DocBodyKey

// a:prstTxWarp: the preset as the OOXML layer numbers it and its adjust
// guides.
struct TextWarp
{
    TextWarp();
    TextWarp(const TextWarp& other);
    TextWarp& operator=(const TextWarp&) = delete;
    ~TextWarp();
    bool operator==(const TextWarp& other) const;

    int32_t preset = 0;
    std::unique_ptr<Qel::Shape::GuideValueTable> guides;
};

// a:normAutofit's values, in 1/1000 percent.
struct TextAutofitValues
{
    int32_t fontScale = 100000;
    int32_t lnSpcReduction = 0;
    bool operator==(const TextAutofitValues&) const = default;
};

// Kind (ZorAutofitKind) ZorAutofitNone a:noAutofit, ZorAutofitShrink
// a:normAutofit (with values), ZorAutofitShape a:spAutoFit.
struct TextAutofit
{
    int32_t kind = ZorAutofitNone;
    Qel::Memory::SharePtr<TextAutofitValues> values;
    bool operator==(const TextAutofit& other) const;
};

class IZorTextBodyProperties
{
public:
    virtual ~IZorTextBodyProperties() = default;
    // The text-document body settings (class 0x30D5) of these properties
    // into out; non-zero on success.
    virtual int GetDocumentSettings(CQelParameterSet& out) = 0;
    // The same settings for a caller that only reads them: they may be the
    // set the properties keep, which nobody may change.
    virtual int ReadDocumentSettings(CQelParameterSet& out) { return GetDocumentSettings(out); }
    [[nodiscard]] virtual std::unique_ptr<IZorTextBodyProperties> Clone() const = 0;
    // Same kind and equal values.
    virtual bool Equals(const IZorTextBodyProperties& other) const = 0;
    // Lets go of what was kept to answer GetDocumentSettings quickly (made
    // again on the next request); the properties themselves stay.
    virtual void ReleaseCache() {}
};

class CZorDocTextBodyProperties final : public IZorTextBodyProperties
{
public:
    CZorDocTextBodyProperties();
    // The warp, autofit and depth copied (the autofit values shared), the
    // attributes cloned; nothing cached.
    CZorDocTextBodyProperties(const CZorDocTextBodyProperties& other);
    CZorDocTextBodyProperties& operator=(const CZorDocTextBodyProperties&) = delete;
    ~CZorDocTextBodyProperties() override;

    // Made once and handed out as clones while nothing changed: neither the
    // structured members nor the attributes.
    int GetDocumentSettings(CQelParameterSet& out) override;
    int ReadDocumentSettings(CQelParameterSet& out) override;
    [[nodiscard]] std::unique_ptr<IZorTextBodyProperties> Clone() const override;
    void ReleaseCache() override;
    // Whether settings are cached.
    bool HoldsCache() const { return m_cached.Get() != nullptr || m_cachedAttributes.Get() != nullptr; }

    // The attributes (keys DocBodyKey); null only when memory ran out.
    const CQelParameterSet& GetAttributes() const { return m_attributes; }
    int SetVert(int value);
    int SetWrap(int value);
    int SetAnchor(int value);
    // The text's own turn within its shape (degrees).
    int SetRotation(int degrees);
    void SetTextWarp(std::unique_ptr<TextWarp> warp);
    void SetAutofit(std::unique_ptr<TextAutofit> autofit);
    void SetFlatTextDepth(std::unique_ptr<int32_t> depth);
    const Qel::Memory::SharePtr<TextWarp>& GetTextWarp() const { return m_warp; }
    const Qel::Memory::SharePtr<TextAutofit>& GetAutofit() const { return m_autofit; }
    const Qel::Memory::SharePtr<int32_t>& GetFlatTextDepth() const { return m_depth; }

    // Equal warps, autofits, depths and attributes.
    bool Equals(const CZorDocTextBodyProperties& other) const;
    bool Equals(const IZorTextBodyProperties& other) const override;

    // Children of the element that no member holds (3-D settings of the
    // text, extensions), written back with it.
    const Qel::Shape::KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(Qel::Shape::KeptMarkupPtr kept) { m_kept = std::move(kept); }

private:
    void Invalidate() { m_cacheValid = false; }
    bool CacheFresh() const;
    // Makes the settings and caches them; out is a set of its own, or with
    // toRead possibly the cached one.
    int MakeSettings(CQelParameterSet& out, bool toRead);

    Qel::Memory::SharePtr<TextWarp> m_warp;
    Qel::Memory::SharePtr<TextAutofit> m_autofit;
    Qel::Memory::SharePtr<int32_t> m_depth;
    CQelParameterSet m_attributes;
    Qel::Shape::KeptMarkupPtr m_kept;
    bool m_cacheValid = false;
    CQelParameterSet m_cached;
    // The attributes the cache was made from.
    CQelParameterSet m_cachedAttributes;
};

// The word art codes of the vertical kinds (DocBodyKey::Vert).
constexpr int kVertWordArt = 3;
constexpr int kVertWordArtRtl = 6;

// The document's stacked letters (ZorStacked...) of a vertical kind code.
int StackedLettersOfVert(int vert);

// Writes the body properties into the text object's document settings;
// false without a document.
bool ApplyBodyPropertiesToDocument(CZorTextObject& text, const CZorDocTextBodyProperties& properties);

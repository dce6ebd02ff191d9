/*
 * Builds, copies, binds and lists slide masters, and answers the requests that inheritance ends
 * on: background, theme, text styles and presentation services. The GUID set at construction keys
 * the master's theme fonts and face entry in the text services until the destructor takes both
 * out, and the text styles are bound to that same GUID. Text sites, layout invalidation and
 * placeholder changes run downwards from the master to its listed layouts. A copied master needs
 * Bind to link its shapes and placeholders, and AttachToPresentation before the default style,
 * thumbnails and kinsoku data can be reached.
 */
#include "document/pages/slidemaster.h"

#include "document/model/textservices.h"
#include "document/pages/notesmaster.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/shapes/placeholder.h"
#include "platform/base/guid.h"
#include "shape/core/colormap.h"
#include "shape/render/surface.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"

using namespace Qel::Shape;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// The scheme colour bg1.
constexpr int32_t kSchemeBackground1 = 12;
// The theme's first background fill style.
constexpr int32_t kFirstBackgroundFillStyle = 1001;

// A copied master draws its own GUID too. If it kept the source's, destroying either master would
// unregister the fonts of the other.
GUID SlideMasterNewMasterGuid()
{
    GUID guid{};
    // Without the random source the master keeps the zero GUID.
    (void)CoCreateGuid(&guid);
    return guid;
}

// An empty slot stays empty. A filled one is cloned, because the copy gets bound to another
// master's GUID while the source stays with its own.
SharePtr<IZorTextStyles> CopyStyle(const SharePtr<IZorTextStyles>& style)
{
    return style.Get() ? SharePtr<IZorTextStyles>::Adopt(style->Clone()) : SharePtr<IZorTextStyles>();
}

} // namespace

std::unique_ptr<SlideBackground> NewMasterBackground()
{
    return SlideBackground::FromStyleRef(kFirstBackgroundFillStyle, Color::FromScheme(kSchemeBackground1));
}

MasterTextStyles::MasterTextStyles() = default;

// Inside the parentheses other is the parameter, which hides the member of that name, so
// other.other reads the source's third style.
MasterTextStyles::MasterTextStyles(const MasterTextStyles& other)
    : title(CopyStyle(other.title)), body(CopyStyle(other.body)), other(CopyStyle(other.other))
{}

MasterTextStyles::~MasterTextStyles() = default;

CZorSlideMaster::CZorSlideMaster() : CZorSlideMaster(SharePtr<Theme>::Adopt(Theme::CreateDefault(true))) {}

// The theme object is shared with the caller, not copied. A master that must change independently
// needs a copy passed in, as CreateMasterLike does.
CZorSlideMaster::CZorSlideMaster(const SharePtr<Theme>& theme)
    : CZorActiveSlide(NewMasterBackground(), ColorMap::Create()), m_theme(theme),
      m_guid(SlideMasterNewMasterGuid())
{
    // Registration reads m_theme and m_guid, so it waits until both are initialised.
    RegisterFonts();
    if (ZorTextServices* text = GetTextServices()) text->AddFaceEntry(m_guid);
}

// Copies the layouts in whatever loading state they are in. Clone is the way in that loads them
// first and binds the result afterwards.
CZorSlideMaster::CZorSlideMaster(const CZorSlideMaster& other)
    : CZorActiveSlide(other), preserve(other.preserve), m_guid(SlideMasterNewMasterGuid())
{
    if (other.m_theme.Get()) m_theme = SharePtr<Theme>::Adopt(Theme::Create(*other.m_theme));
    if (other.m_textStyles.Get())
        m_textStyles =
            SharePtr<MasterTextStyles>::Adopt(std::make_unique<MasterTextStyles>(*other.m_textStyles));
    for (const SharePtr<CZorSlideLayout>& layout : other.m_layouts.GetItems()) {
        // Empty entries are left out, so positions can shift: a source list of A, empty, B gives a
        // copy with two layouts, and B moves from index 2 to 1.
        if (!layout.Get()) continue;
        auto copy = std::make_unique<CZorSlideLayout>(*layout);
        // The copy is pushed straight into the list, past the ownership test in InsertLayout, so
        // its master has to be set here.
        CZorSlideLayout::SetMaster(*copy, this);
        m_layouts.GetItems().push_back(SharePtr<CZorSlideLayout>::Adopt(std::move(copy)));
    }
    // Comes after the theme copy, so that the new GUID is registered with this master's own theme
    // object.
    RegisterFonts();
    if (ZorTextServices* text = GetTextServices()) text->CopyFaceEntry(m_guid, other.m_guid);
}

CZorSlideMaster::~CZorSlideMaster()
{
    if (ZorTextServices* text = GetTextServices()) {
        // Both entries are keyed by m_guid, so they have to go while the master still knows it.
        text->UnregisterThemeFonts(m_guid);
        text->RemoveFaceEntry(m_guid);
    }
    for (const SharePtr<CZorSlideLayout>& layout : m_layouts.GetItems()) {
        if (!layout.Get()) continue;
        // Clears the loader before the detach, so that a layout which outlives the master has no
        // deferred load left to run without one.
        layout->SetPendingLoader(0, nullptr);
        // A layout kept alive elsewhere (an undo step) no longer refers to us.
        layout->DetachMaster(this);
    }
}

void CZorSlideMaster::RegisterFonts()
{
    if (ZorTextServices* text = GetTextServices()) text->RegisterThemeFonts(m_theme.Get(), m_guid);
}

std::unique_ptr<SlideBackground> CZorSlideMaster::GetBackground()
{
    // The copy's fill is the master's own, resolved here with the master's
    // theme: a page that inherits it draws it so, whatever theme (or theme
    // override) the page itself has.
    std::unique_ptr<SlideBackground> copy = CloneBackground();
    if (!copy) copy = std::make_unique<SlideBackground>();
    UniquePtr<Brush> brush = copy->ResolveBrush(m_theme.Get());
    if (!brush.Get() || brush->GetType() == Brush::kEmpty)
        brush = UniquePtr<Brush>::Adopt(SolidBrush::Create(Color::FromRgb(255, 255, 255)));
    // The resolved brush goes into the copy alone. The master keeps its style reference, so after
    // a theme change the next call resolves it afresh.
    auto fill = std::make_unique<BackgroundFill>();
    fill->brush = brush;
    copy->fill = SharePtr<BackgroundFill>::Adopt(std::move(fill));
    return copy;
}

CQelStringW CZorSlideMaster::GetName()
{
    return m_theme.Get() ? m_theme->GetName() : CQelStringW();
}

void CZorSlideMaster::SetName(const CQelStringW& name)
{
    // Renames the theme object itself, so masters built on the same shared theme change their name
    // together. Without a theme the new name is dropped.
    if (m_theme.Get()) m_theme->SetName(name);
}

IZorTextStyles* CZorSlideMaster::GetTextStyle(int kind)
{
    // The default style belongs to the presentation, so it is answered before m_textStyles is
    // looked at and is found even when the master has no styles of its own.
    if (kind == kTextStyleDefault) return m_presentation ? m_presentation->GetDefaultTextStyle() : nullptr;
    const MasterTextStyles* styles = m_textStyles.Get();
    if (!styles) return nullptr;
    switch (kind) {
    case kTextStyleTitle:
        return styles->title.Get();
    case kTextStyleBody:
        return styles->body.Get();
    case kTextStyleOther:
        return styles->other.Get();
    default:
        return nullptr;
    }
}

ThumbnailStore* CZorSlideMaster::GetThumbnailStore()
{
    return m_presentation ? m_presentation->GetThumbnailStore() : nullptr;
}

SharePtr<KinsokuHolder> CZorSlideMaster::GetKinsoku()
{
    return m_presentation ? m_presentation->GetKinsokuHolder() : SharePtr<KinsokuHolder>();
}

void CZorSlideMaster::AttachTextSites(IZorTextStyles* defaultStyle, IZorTextStyles* otherStyle)
{
    CZorBaseSlide::AttachTextSites(defaultStyle, otherStyle);
    for (const SharePtr<CZorSlideLayout>& layout : m_layouts.GetItems())
        if (layout.Get()) layout->AttachTextSites(defaultStyle, otherStyle);
}

void CZorSlideMaster::InvalidateTextLayout(int reason)
{
    CZorBaseSlide::InvalidateTextLayout(reason);
    for (const SharePtr<CZorSlideLayout>& layout : m_layouts.GetItems())
        if (layout.Get()) layout->InvalidateTextLayout(reason);
}

void CZorSlideMaster::RelinkPlaceholders()
{
    RelinkMasterPlaceholders(*this);
}

void CZorSlideMaster::PropagatePlaceholderChange(uint32_t& flags, CZorPlaceholder* placeholder)
{
    // Decided once, before the loop. With both flags set each layout is laid out again as a whole
    // and the placeholder is not looked at; with one or neither, ApplyPlaceholderChange handles
    // the single change.
    const bool relayout = (flags & kPhChangeRelayoutLayouts) && (flags & kPhChangeResetText);
    for (const SharePtr<CZorSlideLayout>& layout : m_layouts.GetItems()) {
        if (!layout.Get()) continue;
        if (relayout)
            layout->InvalidateTextLayout(0);
        else
            ApplyPlaceholderChange(flags, *layout, placeholder);
    }
}

std::unique_ptr<CZorSlideMaster> CZorSlideMaster::Clone(CZorSlideMaster& source)
{
    // Has to precede the copy, because the copy constructor loads nothing itself.
    for (const SharePtr<CZorSlideLayout>& layout : source.m_layouts.GetItems())
        if (layout.Get()) layout->EnsureLoaded();
    auto copy = std::make_unique<CZorSlideMaster>(source);
    copy->Bind();
    return copy;
}

std::unique_ptr<CZorSlideMaster> CZorSlideMaster::CreateMasterLike(CZorSlideMaster& source)
{
    SharePtr<Theme> theme;
    // The constructor would share the theme it is given, and renaming the new master would then
    // rename the source as well.
    if (source.m_theme.Get()) theme = SharePtr<Theme>::Adopt(Theme::Create(*source.m_theme));
    auto master = std::make_unique<CZorSlideMaster>(theme);
    CopyAnimationFrom(*master, source);
    // SetTextStyles also binds the copied styles to the new master's GUID.
    if (source.m_textStyles.Get())
        master->SetTextStyles(std::make_unique<MasterTextStyles>(*source.m_textStyles));
    if (ZorTextServices* text = GetTextServices()) text->CopyFaceEntry(master->m_guid, source.m_guid);
    master->Bind();
    return master;
}

void CZorSlideMaster::Bind()
{
    // The layouts are given their master before the placeholders are relinked, so that the
    // relinking finds the chain from layout to master complete.
    NotifyShapesOfMaster(*this);
    for (const SharePtr<CZorSlideLayout>& layout : m_layouts.GetItems())
        if (layout.Get()) CZorSlideLayout::SetMaster(*layout, this);
    RelinkPlaceholders();
    UpdateForms();
}

void CZorSlideMaster::AttachToPresentation(PresentationModel* presentation)
{
    // Stored first, because GetTextStyle, GetThumbnailStore and GetKinsoku all go through this
    // pointer. A null presentation stops right after this, and the text sites are not attached
    // again.
    m_presentation = presentation;
    if (!presentation) return;
    AttachTextSites(presentation->GetDefaultTextStyle(), GetTextStyle(kTextStyleOther));
    // A named variable is needed because the flags are passed by reference. The null placeholder
    // ties the change to no single one.
    uint32_t flags = kPhChangeRebindStyles;
    PropagatePlaceholderChange(flags, nullptr);
}

int CZorSlideMaster::AddLayout(const SharePtr<CZorSlideLayout>& layout)
{
    return InsertLayout(layout, m_layouts.GetCount());
}

int CZorSlideMaster::InsertLayout(const SharePtr<CZorSlideLayout>& layout, UINT index)
{
    // The caller must have set this master on the layout beforehand. A null layout is refused like
    // the others, and the list stays unchanged.
    if (!layout.Get() || layout->GetMaster() != this ||
        SharePtrListOps::IndexOf(m_layouts, layout.Get()) >= 0)
        return 0;
    SharePtrListOps::InsertAt(m_layouts, index, layout);
    // A pending layout is skipped here and loaded by LoadPendingLayouts just below.
    if (!layout->IsPending())
        layout->AttachTextSites(GetTextStyle(kTextStyleDefault), GetTextStyle(kTextStyleOther));
    LoadPendingLayouts();
    return 1;
}

void CZorSlideMaster::RemoveLayout(const CZorSlideLayout* layout)
{
    const int index = SharePtrListOps::IndexOf(m_layouts, layout);
    if (index >= 0) RemoveLayoutAt(static_cast<UINT>(index));
    // Runs even when the layout was not found, so a call that removes nothing still loads the
    // pending layouts.
    LoadPendingLayouts();
}

void CZorSlideMaster::RemoveLayoutAt(UINT index)
{
    if (index >= m_layouts.GetCount()) return;
    // The list's reference moves into removed and is given up before the remaining layouts are
    // loaded.
    SharePtr<CZorSlideLayout> removed = SharePtrListOps::RemoveAt(m_layouts, index);
    removed.Release();
    LoadPendingLayouts();
}

void CZorSlideMaster::LoadPendingLayouts()
{
    for (const SharePtr<CZorSlideLayout>& layout : m_layouts.GetItems()) {
        if (!layout.Get()) continue;
        if (layout->IsPending()) layout->EnsureLoaded();
        // Applies to layouts that were already loaded too, and follows EnsureLoaded so that the
        // loader is still there for the reading.
        layout->DropPartLoader();
    }
}

void CZorSlideMaster::SetTextStyles(std::unique_ptr<MasterTextStyles> styles)
{
    // Replaces all three styles at once; a null argument leaves the master without any, and
    // GetTextStyle then answers null for title, body and other.
    m_textStyles = SharePtr<MasterTextStyles>::Adopt(std::move(styles));
    TellStylesMaster();
}

void CZorSlideMaster::SetTextStyle(int kind, std::unique_ptr<IZorTextStyles> style)
{
    if (kind != kTextStyleTitle && kind != kTextStyleBody && kind != kTextStyleOther) return;
    // The holder is made on demand, even for a null style, so GetTextStyles is not null after an
    // accepted kind.
    if (!m_textStyles.Get())
        m_textStyles = SharePtr<MasterTextStyles>::Adopt(std::make_unique<MasterTextStyles>());
    SharePtr<IZorTextStyles>& slot = kind == kTextStyleTitle  ? m_textStyles->title
                                     : kind == kTextStyleBody ? m_textStyles->body
                                                              : m_textStyles->other;
    // A null style empties this slot. The other two slots keep their styles and their binding.
    slot = SharePtr<IZorTextStyles>::Adopt(std::move(style));
    if (slot.Get()) slot->BindToMaster(m_guid);
}

void CZorSlideMaster::TellStylesMaster()
{
    MasterTextStyles* styles = m_textStyles.Get();
    if (!styles) return;
    for (IZorTextStyles* style : {styles->title.Get(), styles->body.Get(), styles->other.Get()})
        if (style) style->BindToMaster(m_guid);
}

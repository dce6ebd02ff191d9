/*
 * Builds, copies and destroys the notes master and the handout master, and answers the queries
 * their pages inherit. Each master draws a new GUID when constructed and uses it as its key in the
 * text services, from font registration to removal. Default text style, line-breaking data,
 * thumbnails and the slide picture come from the presentation, so these answers stay null or empty
 * until SetPresentation is called. The notes master also holds plain pointers to its notes slides,
 * sends layout, page and placeholder changes down to them, and detaches them when it is destroyed.
 * A copy must have its placeholders relinked before use, which Clone does.
 */
#include "document/pages/notesmaster.h"

#include "document/model/textservices.h"
#include "document/pages/notesslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/sizeupdater.h"
#include "document/pages/slideimagesource.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/shapes/placeholder.h"
#include "platform/base/guid.h"
#include "shape/core/colormap.h"
#include "shape/render/surface.h"
#include "shape/style/theme.h"

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

namespace {

GUID NewMasterGuid()
{
    GUID guid{};
    // Without the random source the master keeps the zero GUID.
    (void)CoCreateGuid(&guid);
    return guid;
}

} // namespace

void RelinkMasterPlaceholders(CZorBaseSlide& master)
{
    // Load first, so that the loop also reaches placeholders of a page whose content was still
    // pending.
    master.EnsureLoaded();
    for (CZorPlaceholder* placeholder : master.OwnPlaceholders())
        placeholder->AttachToPage(&master);
}

// ---- CZorNotesMaster ----

CZorNotesMaster::CZorNotesMaster(const SharePtr<Theme>& theme)
    : CZorBaseSlide(NewMasterBackground(), ColorMap::Create()), m_theme(theme), m_guid(NewMasterGuid())
{
    // The text services may be absent, and then no fonts are registered. The destructor must use
    // this same GUID to undo the registration.
    if (ZorTextServices* text = GetTextServices()) text->RegisterThemeFonts(m_theme.Get(), m_guid);
    ShowSlideNumbers();
}

CZorNotesMaster::CZorNotesMaster(const CZorNotesMaster& other)
    : CZorBaseSlide(other), m_theme(other.m_theme), m_notesStyle(other.m_notesStyle), m_guid(NewMasterGuid())
{
    if (ZorTextServices* text = GetTextServices()) {
        text->RegisterThemeFonts(m_theme.Get(), m_guid);
        // The face entry is filed under a master's GUID, so the copy needs one under its new GUID.
        text->CopyFaceEntry(m_guid, other.m_guid);
    }
    ShowSlideNumbers();
}

CZorNotesMaster::~CZorNotesMaster()
{
    if (ZorTextServices* text = GetTextServices()) {
        text->UnregisterThemeFonts(m_guid);
        text->RemoveFaceEntry(m_guid);
    }
    // Notes slides kept alive elsewhere no longer refer to this master.
    const std::vector<CZorNotesSlide*> notes = m_notesSlides;
    // Without the detach, the destructor of a surviving notes slide would call RemoveNotesSlide on
    // a destroyed master.
    for (CZorNotesSlide* slide : notes)
        slide->DetachNotesMaster(this);
    // DetachNotesMaster clears only the slide's side of the link, so the list is emptied here.
    m_notesSlides.clear();
}

void CZorNotesMaster::ShowSlideNumbers()
{
    // The header and footer settings must exist before the slide number flag can be set in them.
    EnsureHeaderFooter();
    SetRuzuSlideNumber(1);
}

// Notes slides forward their own queries here, so this choice also decides the text styles of
// their shapes.
IZorTextStyles* CZorNotesMaster::GetTextStyle(int kind)
{
    if (kind == kTextStyleDefault) return m_presentation ? m_presentation->GetDefaultTextStyle() : nullptr;
    if (kind == kTextStyleBody) return m_notesStyle.Get();
    return nullptr;
}

ThumbnailStore* CZorNotesMaster::GetThumbnailStore()
{
    return m_presentation ? m_presentation->GetThumbnailStore() : nullptr;
}

SharePtr<KinsokuHolder> CZorNotesMaster::GetKinsoku()
{
    return m_presentation ? m_presentation->GetKinsokuHolder() : SharePtr<KinsokuHolder>();
}

// The height is ignored. With no slide page to show, a notes master pictures the first slide
// master, and the result is empty when there is no presentation or no slide master.
SharePtr<Render::Image> CZorNotesMaster::RenderSlideImage(float width, float, int colorMode)
{
    CZorSlideMaster* master = m_presentation ? m_presentation->FirstMaster() : nullptr;
    if (!master) return {};
    // The presentation needs no second test, because a master was found through it.
    const SlideSizeRecord& size = m_presentation->SlideSize();
    return RenderSlideImageOf(*master, SizeF{float(size.cx), float(size.cy)}, width, colorMode);
}

void CZorNotesMaster::InvalidateTextLayout(int reason)
{
    CZorBaseSlide::InvalidateTextLayout(reason);
    // The list is walked directly, so no notes slide may join or leave this master during the
    // loop.
    for (CZorNotesSlide* notes : m_notesSlides)
        notes->InvalidateTextLayout(reason);
}

void CZorNotesMaster::RelinkPlaceholders()
{
    RelinkMasterPlaceholders(*this);
}

void CZorNotesMaster::PageNotification(int argument)
{
    CZorBaseSlide::PageNotification(argument);
    PropagatePageNotification(m_notesSlides, argument);
}

void CZorNotesMaster::PropagatePlaceholderChange(uint32_t& flags, CZorPlaceholder* placeholder)
{
    // Working on a copy of the list lets a slide join or leave while it handles the change. The
    // flags go to ApplyPlaceholderChange by value, so each slide starts from the same bits.
    const std::vector<CZorNotesSlide*> notes = m_notesSlides;
    for (CZorNotesSlide* slide : notes)
        ApplyPlaceholderChange(flags, *slide, placeholder);
}

std::unique_ptr<CZorNotesMaster> CZorNotesMaster::Clone(CZorNotesMaster& source)
{
    // The copy constructor does not attach the placeholders to the new page, so relinking has to
    // follow it.
    auto copy = std::make_unique<CZorNotesMaster>(source);
    copy->RelinkPlaceholders();
    return copy;
}

void CZorNotesMaster::SetNotesStyle(std::unique_ptr<IZorTextStyles> style)
{
    // The caller may hand back the very style already held. The shared pointer owns it then, so
    // the unique pointer must let go without deleting it.
    if (style.get() != m_notesStyle.Get())
        m_notesStyle = SharePtr<IZorTextStyles>::Adopt(std::move(style));
    else
        style.release();
    // Binding runs in both cases, and a null style simply leaves the master without one.
    if (m_notesStyle.Get()) m_notesStyle->BindToMaster(m_guid);
}

void CZorNotesMaster::RemoveNotesSlide(CZorNotesSlide* notes)
{
    RemovePageFromList(notes, m_notesSlides);
}

// ---- CZorHandoutMaster ----

CZorHandoutMaster::CZorHandoutMaster(const SharePtr<Theme>& theme)
    : CZorBaseSlide(NewMasterBackground(), ColorMap::Create()), m_theme(theme), m_guid(NewMasterGuid())
{
    if (ZorTextServices* text = GetTextServices()) text->RegisterThemeFonts(m_theme.Get(), m_guid);
}

CZorHandoutMaster::CZorHandoutMaster(const CZorHandoutMaster& other)
    : CZorBaseSlide(other), m_theme(other.m_theme), m_guid(NewMasterGuid())
{
    if (ZorTextServices* text = GetTextServices()) {
        text->RegisterThemeFonts(m_theme.Get(), m_guid);
        text->CopyFaceEntry(m_guid, other.m_guid);
    }
}

CZorHandoutMaster::~CZorHandoutMaster()
{
    if (ZorTextServices* text = GetTextServices()) text->UnregisterThemeFonts(m_guid);
}

// The kind is ignored, so a handout has no body style of its own, and the result is null without a
// presentation.
IZorTextStyles* CZorHandoutMaster::GetTextStyle(int)
{
    return m_presentation ? m_presentation->GetDefaultTextStyle() : nullptr;
}

SharePtr<KinsokuHolder> CZorHandoutMaster::GetKinsoku()
{
    return m_presentation ? m_presentation->GetKinsokuHolder() : SharePtr<KinsokuHolder>();
}

void CZorHandoutMaster::RelinkPlaceholders()
{
    RelinkMasterPlaceholders(*this);
}

std::unique_ptr<CZorHandoutMaster> CZorHandoutMaster::Clone(CZorHandoutMaster& source)
{
    // As with the notes master, the copied placeholders must be attached to the copy before it is
    // handed out.
    auto copy = std::make_unique<CZorHandoutMaster>(source);
    copy->RelinkPlaceholders();
    return copy;
}

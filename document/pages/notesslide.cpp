/*
 * Ties a notes page to its notes master and to the slide page it describes. Background, colour map
 * and theme are taken from the page itself when it has its own, otherwise from the master, while
 * text styles, master id, thumbnails and line-breaking data are asked of the master directly. The
 * master pointer, the parent link and the master's list of notes slides describe one relation and
 * must change together, which SetNotesMaster takes care of. The slide page is set separately
 * through SetPage and supplies the slide number and the picture.
 */
#include "document/pages/notesslide.h"

#include "document/pages/notesmaster.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slideimagesource.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/userextension.h"
#include "shape/render/surface.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

// Starts with no background and no colour map, so both are inherited from the notes master.
CZorNotesSlide::CZorNotesSlide(CZorNotesMaster* notesMaster)
    : CZorBaseSlide(nullptr, nullptr), m_notesMaster(notesMaster), m_parentLink(NewParentLink(notesMaster))
{
    // Joining the list is done here because SetNotesMaster finds the pointer already equal and
    // skips its list update. That call is still needed for the parent link and the placeholders.
    if (notesMaster) notesMaster->AddNotesSlide(this);
    SetNotesMaster(*this, notesMaster);
}

// The extensions are cloned because each slide owns its list alone. The slide page is not copied,
// so number and picture stay empty until SetPage.
CZorNotesSlide::CZorNotesSlide(const CZorNotesSlide& other)
    : CZorBaseSlide(other), ruzuMasterAnimations(other.ruzuMasterAnimations),
      ruzuMasterShapes(other.ruzuMasterShapes), m_notesMaster(other.m_notesMaster),
      m_parentLink(NewParentLink(other.m_notesMaster)),
      m_extensions(other.m_extensions ? other.m_extensions->Clone() : nullptr)
{
    SetThemeOverride(other.GetOwnThemeOverride());
    if (m_notesMaster) m_notesMaster->AddNotesSlide(this);
    SetNotesMaster(*this, m_notesMaster);
}

CZorNotesSlide::CZorNotesSlide(CZorNotesMaster* notesMaster, const CZorNotesSlide& other)
    : CZorBaseSlide(other), ruzuMasterAnimations(other.ruzuMasterAnimations),
      ruzuMasterShapes(other.ruzuMasterShapes), m_notesMaster(notesMaster),
      m_parentLink(NewParentLink(notesMaster)),
      m_extensions(other.m_extensions ? other.m_extensions->Clone() : nullptr)
{
    // The theme is stored as an override, so GetTheme returns it before asking the master, even
    // after a later change of master.
    if (notesMaster) m_themeOverride = notesMaster->GetTheme();
    if (m_notesMaster) m_notesMaster->AddNotesSlide(this);
    SetNotesMaster(*this, m_notesMaster);
}

void CZorNotesSlide::SetExtensionList(std::unique_ptr<CZOR_UserExtensionLst> list)
{
    m_extensions = std::move(list);
}

void CZorNotesSlide::ClearContent()
{
    CZorBaseSlide::ClearContent();
    m_extensions.reset();
}

CZorNotesSlide::~CZorNotesSlide()
{
    // The pointer is null once the master has detached this slide, so a destroyed master is not
    // called.
    if (m_notesMaster) m_notesMaster->RemoveNotesSlide(this);
}

// The caller owns the result in both cases: a clone of the page's own fill, or what the master
// returns.
std::unique_ptr<SlideBackground> CZorNotesSlide::GetBackground()
{
    if (GetContent().HasFill()) return CloneBackground();
    return m_notesMaster ? m_notesMaster->GetBackground() : nullptr;
}

const ColorMap* CZorNotesSlide::GetColorMap()
{
    if (const ColorMap* own = GetOwnColorMap()) return own;
    return m_notesMaster ? m_notesMaster->GetOwnColorMap() : nullptr;
}

CZorBaseSlide* CZorNotesSlide::GetParent()
{
    return m_notesMaster;
}

std::unique_ptr<Qel::Shape::Forms> CZorNotesSlide::GetDrawForms()
{
    std::unique_ptr<Qel::Shape::Forms> forms = CZorBaseSlide::GetDrawForms();
    // The number passed on is 0 while no slide page is set.
    return WithSlideNumber(*forms, GetContent().GetForms(), GetSlideNumber());
}

bool CZorNotesSlide::ShowsMasterShapes()
{
    // The flag may still be waiting in the pending part, so load before reading it.
    EnsureLoaded();
    return ruzuMasterShapes != 0;
}

CZorPlaceholder* CZorNotesSlide::FindPlaceholder(const CZorPlaceholder& key)
{
    // The parent is taken from the parent link, which holds no page after the master has gone.
    return FindPlaceholderByIndex(*this, m_parentLink.Get() ? m_parentLink->page : nullptr, key);
}

int CZorNotesSlide::HasPlaceholder(const CZorPlaceholder& key, const CZorPlaceholder* except)
{
    return HasPlaceholderByIndex(*this, m_parentLink.Get() ? m_parentLink->page : nullptr, key, except);
}

const SharePtr<Theme>& CZorNotesSlide::GetTheme()
{
    // A reference is returned, so the last fallback below is a lasting empty theme and not a
    // temporary, which would dangle.
    if (m_themeOverride.Get()) return m_themeOverride;
    return m_notesMaster ? m_notesMaster->GetTheme() : NoTheme();
}

GUID CZorNotesSlide::GetMasterId()
{
    return m_notesMaster ? m_notesMaster->GetMasterId() : GUID{};
}

IZorTextStyles* CZorNotesSlide::GetTextStyle(int kind)
{
    return m_notesMaster ? m_notesMaster->GetTextStyle(kind) : nullptr;
}

ThumbnailStore* CZorNotesSlide::GetThumbnailStore()
{
    return m_notesMaster ? m_notesMaster->GetThumbnailStore() : nullptr;
}

SharePtr<KinsokuHolder> CZorNotesSlide::GetKinsoku()
{
    return m_notesMaster ? m_notesMaster->GetKinsoku() : SharePtr<KinsokuHolder>();
}

// Needs both the slide page, which is drawn, and the presentation, which gives the slide size. The
// height is ignored.
SharePtr<Render::Image> CZorNotesSlide::RenderSlideImage(float width, float, int colorMode)
{
    PresentationModel* presentation = m_notesMaster ? m_notesMaster->GetPresentation() : nullptr;
    if (!m_page || !presentation) return {};
    const SlideSizeRecord& size = presentation->SlideSize();
    return RenderSlideImageOf(*m_page, SizeF{float(size.cx), float(size.cy)}, width, colorMode);
}

// Matches by type, unlike FindPlaceholder, which goes by index. At most one is returned: with two
// body placeholders on the page, a change to the master's body reaches only the first.
std::vector<CZorPlaceholder*> CZorNotesSlide::FindDependentPlaceholders(const CZorPlaceholder& parent)
{
    EnsureLoaded();
    for (CZorPlaceholder* placeholder : OwnPlaceholders())
        if (placeholder->GetType() == parent.GetType()) return {placeholder};
    return {};
}

std::unique_ptr<CZorNotesSlide> CZorNotesSlide::Clone(CZorNotesSlide& source)
{
    // The copy constructor takes what is in memory, so a pending source must be loaded first. No
    // relink is needed afterwards, since the constructor does it through SetNotesMaster.
    source.EnsureLoaded();
    return std::make_unique<CZorNotesSlide>(source);
}

void CZorNotesSlide::SetNotesMaster(CZorNotesSlide& notes, CZorNotesMaster* notesMaster)
{
    // The lists change only when the master does, otherwise the slide would be entered twice.
    if (notes.m_notesMaster != notesMaster) {
        if (notes.m_notesMaster) notes.m_notesMaster->RemoveNotesSlide(&notes);
        if (notesMaster) notesMaster->AddNotesSlide(&notes);
    }
    // The new link must be in place before the relink below, which attaches the placeholders
    // according to the page's current parent.
    notes.m_parentLink = NewParentLink(notesMaster);
    notes.m_notesMaster = notesMaster;
    notes.RelinkPlaceholders();
}

void CZorNotesSlide::SetSlideNumber(CZorNotesSlide& notes, int number)
{
    SetFormsSlideNumber(notes, number);
}

int CZorNotesSlide::GetSlideNumber()
{
    return m_page ? m_page->GetSlideNumber() : 0;
}

void CZorNotesSlide::DetachNotesMaster(CZorNotesMaster* notesMaster)
{
    // A slide that has already moved to another master keeps that one.
    if (m_notesMaster != notesMaster) return;
    // With the pointer cleared, later queries return their empty values and the destructor leaves
    // the old master alone.
    m_notesMaster = nullptr;
    m_parentLink = NewParentLink(nullptr);
}

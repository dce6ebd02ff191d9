/*
 * Implements the middle step between a slide master and the pages that use one of its layouts.
 * Questions travel upwards: the layout answers from its own data where it has any, else asks the
 * master, and without a master gives null, zero or an empty value. Changes travel downwards
 * through m_pages. Neither the master nor the pages are owned, so both sides have to be detached
 * when one goes away. m_master and m_parentLink describe the same master and must be changed
 * together, as SetMaster and DetachMaster do.
 */
#include "document/pages/slidelayout.h"

#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/sizeupdater.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "shape/render/surface.h"
#include "shape/style/colorscheme.h"
#include "shape/style/fontscheme.h"
#include "shape/style/formatscheme.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

CZorSlideLayout::CZorSlideLayout(CZorSlideMaster* master)
    : CZorActiveSlide(nullptr, nullptr), m_master(master), m_parentLink(NewParentLink(master))
{}

CZorSlideLayout::CZorSlideLayout(const CZorSlideLayout& other)
    : CZorActiveSlide(other), preserve(other.preserve), matchingName(other.matchingName),
      layoutType(other.layoutType), userDrawn(other.userDrawn),
      ruzuMasterAnimations(other.ruzuMasterAnimations), ruzuMasterShapes(other.ruzuMasterShapes),
      m_master(other.m_master), m_parentLink(NewParentLink(other.m_master))
{}

// The loop walks m_pages itself, so DetachFromLayout must not remove entries from this list.
CZorSlideLayout::~CZorSlideLayout()
{
    // The pages are not told: they die with the presentation's lists.
    for (CZorSlidePage* page : m_pages)
        page->DetachFromLayout(this);
}

std::unique_ptr<SlideBackground> CZorSlideLayout::GetBackground()
{
    // Loading comes first because the fill of a pending layout is not known until its part has
    // been read.
    EnsureLoaded();
    if (GetContent().HasFill()) return CloneBackground();
    return m_master ? m_master->GetBackground() : nullptr;
}

const ColorMap* CZorSlideLayout::GetColorMap()
{
    EnsureLoaded();
    if (const ColorMap* own = GetOwnColorMap()) return own;
    return m_master ? m_master->GetOwnColorMap() : nullptr;
}

CZorBaseSlide* CZorSlideLayout::GetParent()
{
    return m_master;
}

ParentLinkRef CZorSlideLayout::GetParentLink()
{
    EnsureLoaded();
    return m_parentLink;
}

bool CZorSlideLayout::HasHeaderFooter()
{
    return GetOwnHeaderFooter() || (m_master && m_master->HasHeaderFooter());
}

std::unique_ptr<HeaderFooterSettings> CZorSlideLayout::GetHeaderFooter()
{
    // The caller gets a copy, so changing it does not alter the layout's settings.
    if (const HeaderFooterSettings* own = GetOwnHeaderFooter())
        return std::make_unique<HeaderFooterSettings>(*own);
    return m_master ? m_master->GetHeaderFooter() : nullptr;
}

int32_t CZorSlideLayout::GetRuzuDate()
{
    // Own settings count as a whole and are not merged with the master's: a date of 0 here hides a
    // 1 on the master. Footer, header and slide number follow the same rule.
    if (const HeaderFooterSettings* own = GetOwnHeaderFooter()) return own->date;
    return m_master ? m_master->GetRuzuDate() : 0;
}

int32_t CZorSlideLayout::GetRuzuFooter()
{
    if (const HeaderFooterSettings* own = GetOwnHeaderFooter()) return own->footer;
    return m_master ? m_master->GetRuzuFooter() : 0;
}

int32_t CZorSlideLayout::GetRuzuHeader()
{
    if (const HeaderFooterSettings* own = GetOwnHeaderFooter()) return own->header;
    return m_master ? m_master->GetRuzuHeader() : 0;
}

int32_t CZorSlideLayout::GetRuzuSlideNumber()
{
    if (const HeaderFooterSettings* own = GetOwnHeaderFooter()) return own->slideNumber;
    return m_master ? m_master->GetRuzuSlideNumber() : 0;
}

CQelStringW CZorSlideLayout::GetName()
{
    EnsureLoaded();
    return matchingName.IsEmpty() ? GetContent().GetName() : matchingName;
}

// Writes to the field GetName reads from, so that a rename shows. With a matching name set, an
// empty new name clears it, and GetName then falls back to the content name.
void CZorSlideLayout::SetName(const CQelStringW& name)
{
    EnsureLoaded();
    if (matchingName.IsEmpty())
        GetContent().SetName(name);
    else
        matchingName = name;
}

bool CZorSlideLayout::ShowsMasterShapes()
{
    EnsureLoaded();
    return ruzuMasterShapes != 0;
}

CZorPlaceholder* CZorSlideLayout::FindPlaceholder(const CZorPlaceholder& key)
{
    return FindPlaceholderByIndex(*this, m_parentLink.Get() ? m_parentLink->page : nullptr, key);
}

int CZorSlideLayout::HasPlaceholder(const CZorPlaceholder& key, const CZorPlaceholder* except)
{
    return HasPlaceholderByIndex(*this, m_parentLink.Get() ? m_parentLink->page : nullptr, key, except);
}

// The result is a reference, so the case without a master needs the lasting object of NoTheme
// rather than a temporary.
const SharePtr<Theme>& CZorSlideLayout::GetTheme()
{
    if (m_themeOverride.Get()) return m_themeOverride;
    return m_master ? m_master->GetTheme() : NoTheme();
}

GUID CZorSlideLayout::GetMasterId()
{
    return m_master ? m_master->GetMasterId() : GUID{};
}

IZorTextStyles* CZorSlideLayout::GetTextStyle(int kind)
{
    return m_master ? m_master->GetTextStyle(kind) : nullptr;
}

ThumbnailStore* CZorSlideLayout::GetThumbnailStore()
{
    return m_master ? m_master->GetThumbnailStore() : nullptr;
}

SharePtr<KinsokuHolder> CZorSlideLayout::GetKinsoku()
{
    return m_master ? m_master->GetKinsoku() : SharePtr<KinsokuHolder>();
}

void CZorSlideLayout::InvalidateTextLayout(int reason)
{
    CZorBaseSlide::InvalidateTextLayout(reason);
    for (CZorSlidePage* page : m_pages)
        page->InvalidateTextLayout(reason);
}

void CZorSlideLayout::PageNotification(int argument)
{
    CZorActiveSlide::PageNotification(argument);
    PropagatePageNotification(m_pages, argument);
}

void CZorSlideLayout::PropagatePlaceholderChange(uint32_t& flags, CZorPlaceholder* placeholder)
{
    // Works on a copy because applying the change may alter m_pages; the copy holds plain
    // pointers, so the pages themselves must stay alive throughout.
    const std::vector<CZorSlidePage*> pages = m_pages;
    for (CZorSlidePage* page : pages)
        ApplyPlaceholderChange(flags, *page, placeholder);
}

// Finds which of the layout's placeholders follow the given parent. A title matches by title
// class, so a centred title counts too. A body gathers every match: with kPhBody, kPhPicture and
// kPhTitle on the layout, the first two are returned. Other types give at most one, the first of
// exactly the same type.
std::vector<CZorPlaceholder*> CZorSlideLayout::FindDependentPlaceholders(const CZorPlaceholder& parent)
{
    std::vector<CZorPlaceholder*> result;
    const int32_t type = parent.GetType();
    if (type == kPhTitle) {
        if (CZorPlaceholder* title = TitlePlaceholder(*this)) result.push_back(title);
        return result;
    }
    for (CZorPlaceholder* placeholder : OwnPlaceholders()) {
        const int32_t own = placeholder->GetType();
        if (type == kPhBody) {
            if (own == kPhBody || own == kPhSubTitle || own == kPhObject || own == kPhTable ||
                own == kPhClipArt || own == kPhMedia || own == kPhPicture)
                result.push_back(placeholder);
        } else if (own == type) {
            result.push_back(placeholder);
            break;
        }
    }
    return result;
}

std::unique_ptr<CZorSlideLayout> CZorSlideLayout::Clone(CZorSlideLayout& source)
{
    // The copy constructor does not load, so a pending source has to be read before it is copied.
    source.EnsureLoaded();
    auto copy = std::make_unique<CZorSlideLayout>(source);
    copy->Refresh();
    return copy;
}

// Unlike Clone, which stays on the source's master and drops the theme override, this builds on
// the given master and takes the override along. Attributes are assigned one by one, so a new
// field must be added here as well as in the copy constructor.
std::unique_ptr<CZorSlideLayout> CZorSlideLayout::CopyFrom(CZorSlideMaster* master, CZorSlideLayout& source)
{
    source.EnsureLoaded();
    auto layout = std::make_unique<CZorSlideLayout>(master);
    CopyAnimationFrom(*layout, source);
    layout->preserve = source.preserve;
    layout->matchingName = source.matchingName;
    layout->layoutType = source.layoutType;
    layout->userDrawn = source.userDrawn;
    layout->m_themeOverride = source.m_themeOverride;
    layout->ruzuMasterShapes = source.ruzuMasterShapes;
    layout->Refresh();
    return layout;
}

void CZorSlideLayout::Refresh()
{
    NotifyShapesOfMaster(*this);
    RelinkPlaceholders();
    UpdateForms();
}

// The link and m_master are set before anything is rebound: the GetTextStyle calls below read
// m_master and would otherwise attach the text to the old master's styles. A null master is
// possible and gives null styles. The page lists of the masters are not touched here.
void CZorSlideLayout::SetMaster(CZorSlideLayout& layout, CZorSlideMaster* master)
{
    layout.EnsureLoaded();
    layout.m_parentLink = NewParentLink(master);
    layout.m_master = master;
    layout.RelinkPlaceholders();
    NotifyShapesOfMaster(layout);
    layout.AttachTextSites(layout.GetTextStyle(kTextStyleDefault), layout.GetTextStyle(kTextStyleOther));
    layout.UpdateForms();
}

void CZorSlideLayout::DetachMaster(CZorSlideMaster* master)
{
    // A call from a master the layout has already left is ignored: after a move from A to B,
    // detaching A keeps B.
    if (m_master != master) return;
    m_master = nullptr;
    // Placeholder lookups go through the link, not m_master, so an old link would still lead to
    // the departing master.
    m_parentLink = NewParentLink(nullptr);
}

// Duplicates are not filtered: a page added twice is notified twice, while one RemovePage call
// drops both entries.
void CZorSlideLayout::AddPage(CZorSlidePage* page)
{
    if (page) m_pages.push_back(page);
}

void CZorSlideLayout::RemovePage(CZorSlidePage* page)
{
    RemovePageFromList(page, m_pages);
}

// With several title placeholders, the first in the order of OwnPlaceholders wins.
CZorPlaceholder* TitlePlaceholder(CZorSlideLayout& layout)
{
    layout.EnsureLoaded();
    for (CZorPlaceholder* placeholder : layout.OwnPlaceholders())
        if (IsTitleClass(placeholder->GetType())) return placeholder;
    return nullptr;
}

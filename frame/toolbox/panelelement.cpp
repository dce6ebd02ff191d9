/*
 * Turns rows of a panel layout table into objects that measure, draw and handle input for one
 * piece of a command panel. CreatePanelElement picks the class from the row's kind; the host bar,
 * panel and group kind must be set before Init, which copies the row and builds the content from
 * it. After that CalcSize gives the wanted size, SetRect fixes the place, and drawing and mouse
 * messages use that place. The item and gallery elements mostly pass calls on to an object they
 * own, while the base class supplies do-nothing answers for the rest. Captions pass through two
 * shared helpers that load and shorten them.
 */
#include "frame/toolbox/panelelement.h"

#include "foundation/string/qelstring.h"
#include "frame/controls/commandinfo.h"
#include "frame/controls/ctrlitem.h"
#include "frame/core/framebarsite.h"
#include "frame/core/stores/imageset.h"
#include "frame/menus/ctrlitemfactory.h"
#include "frame/pickers/imagetilegallery.h"
#include "frame/toolbox/commandpanel.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"

#include <algorithm>
#include <vector>

namespace QelPanelElementImpl {

// The right and bottom edges are outside, so neighbours that share an edge never both claim a
// point: with left 0 and right 10, x = 9 is inside and x = 10 is not. An empty rectangle contains
// no point.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A descriptor made on the spot for the picker rows (kinds 9 and 10).
QelCtrlItemDesc PickerRowDesc(int id, int type)
{
    QelCtrlItemDesc desc{};
    // Only id and type are filled in; the other fields keep the zeros of the value initialisation.
    desc.id = id;
    desc.type = uint16_t(type);
    return desc;
}

} // namespace QelPanelElementImpl

// Loads from the resource module that the command registry names, then expands the escapes into a
// separate buffer. Ids of 0 or less count as "no text" and skip the lookup, so callers can pass a
// row's stringId unchecked.
std::u16string QelLoadPanelString(int id)
{
    if (id <= 0) return {};
    CQelStringW text;
    text.LoadString(GetCommandInfoRegistry()->GetResourceModule(), UINT(id));
    if (text.IsEmpty()) return {};
    // The extra element leaves room for the terminating zero. The result is built from a plain
    // pointer, so it ends at the first zero in the buffer.
    std::vector<WCHAR> expanded(size_t(text.GetLength()) + 1, 0);
    ExpandUnicodeEscapes(expanded.data(), text.GetString(), int(expanded.size()));
    return std::u16string(expanded.data());
}

// Finds the earliest of the three markers, keeps what stands before it and then drops trailing
// spaces. "Paste(&V)..." is cut at index 5 and gives "Paste"; "Options ..." is cut at index 8 and
// gives "Options". Text without a marker loses only its trailing spaces.
std::u16string QelCutPanelCaption(const std::u16string& text)
{
    size_t cut = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        // The test i + 3 < size guarantees that all four characters of "(&X)" exist before they
        // are read.
        const bool mnemonic =
            text[i] == u'(' && i + 3 < text.size() && text[i + 1] == u'&' && text[i + 3] == u')';
        const bool ampersand = text[i] == u'&';
        // Near the end of the text compare looks at fewer than three characters and simply finds
        // them unequal, so no bounds test is needed here.
        const bool ellipsis = text.compare(i, 3, u"...") == 0;
        if (mnemonic || ampersand || ellipsis) {
            cut = i;
            break;
        }
    }
    std::u16string out = text.substr(0, cut);
    while (!out.empty() && out.back() == u' ')
        out.pop_back();
    return out;
}

// ---------------------------------------------------------------------------
// The empty element

CQelPanelElement::~CQelPanelElement() = default;

void CQelPanelElement::Draw(CHDrawCtx& ctx)
{
    (void)ctx;
}

void CQelPanelElement::Init(const QelPanelLayoutRecord& record)
{
    // Overriding Init methods call this first, because later calls read the row back from
    // m_record; the spacer's size, for example, comes straight from it.
    m_record = record;
}

SIZE CQelPanelElement::CalcSize()
{
    return SIZE{0, 0};
}

void CQelPanelElement::VisitItems(int code, IQelItemVisitor* visitor)
{
    (void)code, (void)visitor;
}

bool CQelPanelElement::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    (void)msg;
    return false;
}

void CQelPanelElement::CollectItemsById(int id, std::vector<CQelFrameCtrlItem*>& out)
{
    (void)id, (void)out;
}

void CQelPanelElement::SetParentItem(CQelFrameCtrlItem* item)
{
    (void)item;
}

void CQelPanelElement::OnValueChanged(void* source, int value)
{
    (void)source, (void)value;
}

void CQelPanelElement::ResetState(bool reset)
{
    (void)reset;
}

// ---------------------------------------------------------------------------
// Spacer, label, separator

SIZE CQelPanelSpacer::CalcSize()
{
    // The row's id serves as the width and its stringId as the height, not as identifiers.
    // Negative values become 0, so a row with 8 and -1 measures 8 by 0.
    return SIZE{std::max(m_record.id, 0), std::max(m_record.stringId, 0)};
}

void CQelPanelLabel::Init(const QelPanelLayoutRecord& record)
{
    CQelPanelElement::Init(record);
    m_imageId = record.id;
    m_text = QelLoadPanelString(record.stringId);
    // The cut comes after the escapes are expanded, so a line feed written as an escape would end
    // the text too. Drawing and measuring both use a single line.
    const size_t lineEnd = m_text.find(u'\n');
    if (lineEnd != std::u16string::npos) m_text.resize(lineEnd);
    // Bit 1 turns the text on and bit 2 the image. With neither set the label is zero pixels wide
    // and draws nothing.
    m_ruzuText = (record.setStyle & 1) != 0;
    m_ruzuImage = (record.setStyle & 2) != 0;
}

SIZE CQelPanelLabel::CalcSize()
{
    // Adds up image cell, gap and text, with the gap counted only when both parts are shown. With
    // a cell of 16, a gap of 4 and a text 30 wide, the width is 16 + 4 + 30 + 5 = 55. The height
    // comes from the skin even when the label is empty.
    int width = m_ruzuImage ? QelSkinMetric(0x10006) : 0;
    if (m_ruzuText && !m_text.empty()) {
        if (m_ruzuImage) width += QelSkinMetric(0x1001E);
        width +=
            int(QelMeasureUiText(m_text.c_str(), QEL_FONT_LABEL, QEL_DT_SINGLELINE | QEL_DT_NOPREFIX).cx) + 5;
    }
    return SIZE{width, QelSkinMetric(0x10009)};
}

// Asks the current image set for the command's picture. If there is no current set yet, one is
// requested for the skin and the registry is asked a second time. On failure image stays
// untouched, so the caller must test the result before using it.
bool CQelPanelLabel::GetImage(QelStripImage& image) const
{
    IQelTBImageSet* set = GetImageSetRegistry().GetCurrentImageSet();
    if (!set) {
        EnsureImageSetForSkin();
        set = GetImageSetRegistry().GetCurrentImageSet();
    }
    QelImageRecord record;
    if (!set || !set->GetButtonImage(UINT(m_imageId), 0, nullptr, record, 0) || !record.bitmap) return false;
    image.bitmap = record.bitmap;
    image.index = record.index;
    image.width = record.width;
    image.height = record.height;
    return true;
}

void CQelPanelLabel::Draw(CHDrawCtx& ctx)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    RECT r = m_rect;
    // The picture of the label's command (the current toolbar pictures,
    // state 0) through the skin's button drawing, the text beside it.
    QelStripImage image;
    // If the picture cannot be found, r is not narrowed and the text is centred across the whole
    // rectangle.
    if (m_ruzuImage && GetImage(image)) {
        const int cell = QelSkinMetric(0x10006);
        skin.DrawButton(ctx, RECT{r.left, r.top, LONG(r.left + cell), r.bottom}, 0, &image, cell, nullptr);
        r.left += cell + 3;
    }
    if (!m_ruzuText || m_text.empty()) return;
    ctx.DrawText(m_text.c_str(), r, QEL_FONT_LABEL,
                 QEL_DT_SINGLELINE | QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_NOPREFIX,
                 skin.GetColor(kSkinText));
}

SIZE CQelPanelSeparator::CalcSize()
{
    return SIZE{12, 94};
}

// Walks from the host bar to its manager and on to the frame site and tab controller. Each link
// may be null, and any gap in the chain gives 0, as does a current page of 0 or less. The page id
// is used directly as the command id.
int CQelPanelSeparator::GetCommandState() const
{
    // The state the frame gives the command its host shows now (the page
    // the tab controller has current).
    IQelFrameBarManager* manager = m_hostBar ? m_hostBar->GetBarManager() : nullptr;
    IQelFrameSite* site = manager ? manager->GetFrameSite() : nullptr;
    IQelTabController* tabs = manager ? manager->GetTabController() : nullptr;
    const int command = tabs ? tabs->GetCurrentPage() : -1;
    return site && command > 0 ? site->QueryCommandState(UINT(command)) : 0;
}

void CQelPanelSeparator::Draw(CHDrawCtx& ctx)
{
    // The state is asked for at each drawing and not stored, so the line follows a page change at
    // the next repaint. States other than 2 and 3 draw without a flag.
    const int state = GetCommandState();
    QelGetSkinManager().DrawSeparator(ctx, m_rect, state == 2 ? 0x20000000u : state == 3 ? 0x10000000u : 0u);
}

// ---------------------------------------------------------------------------
// Item element

CQelPanelItemElement::CQelPanelItemElement() = default;
// Defined here and not in the header, which only forward-declares CQelFrameCtrlItem; the
// unique_ptr needs the full type to delete it.
CQelPanelItemElement::~CQelPanelItemElement() = default;

// Makes the control item, then adjusts it in a fixed order: owner bar, style bits, group size,
// caption, and last the row's config object, which therefore sees the finished item and has the
// final word. If no item can be made, m_item stays null and the other methods treat the element as
// empty.
void CQelPanelItemElement::Init(const QelPanelLayoutRecord& record)
{
    CQelPanelElement::Init(record);
    CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
    // These three kinds carry or imply their own descriptor; the other kinds are made by the
    // factory from the command id alone.
    if (record.kind == QEL_PANEL_FROM_DESC || record.kind == QEL_PANEL_PICKER_CAPTION ||
        record.kind == QEL_PANEL_PICKER_BUTTONS) {
        QelCtrlItemDesc desc{};
        if (record.kind == QEL_PANEL_FROM_DESC) {
            if (!record.desc) return;
            desc = *record.desc;
        } else {
            desc = QelPanelElementImpl::PickerRowDesc(record.id,
                                                      record.kind == QEL_PANEL_PICKER_CAPTION ? 26 : 27);
        }
        // The detached record (and its descriptor copy) lives only while
        // the item copies what it needs.
        std::unique_ptr<CQelDetachedCommandInfo> info = registry->CreateCommandInfoFromDesc(desc);
        if (info) {
            info->info.id = desc.id;
            info->info.name = registry->LoadCommandName(desc.id);
            m_item = CreateFrameCtrlItem(info->info);
            // A descriptor row may hold a different id from its descriptor, so the stored copy
            // takes the one the item was really made with.
            m_record.id = desc.id;
        }
    } else {
        m_item = CreateFrameCtrlItemForCommand(record.id, 0);
    }
    if (!m_item) return;
    m_item->SetOwnerBar(m_hostBar);
    m_item->SetMenuMode(false);
    // Bits to clear are applied after bits to set, so a bit present in both masks ends up cleared:
    // the text is off, or the image is on.
    if (record.setStyle & QEL_PANEL_STYLE_TEXT) m_item->SetRuzuText(true);
    if (record.setStyle & QEL_PANEL_STYLE_NO_IMAGE) m_item->SetRuzuImage(false);
    if (record.clearStyle & QEL_PANEL_STYLE_TEXT) m_item->SetRuzuText(false);
    if (record.clearStyle & QEL_PANEL_STYLE_NO_IMAGE) m_item->SetRuzuImage(true);
    // This runs after the style bits, so an item in a large group shows its text even if the row
    // cleared it. Small groups use the large form too, but collapsed.
    if (m_groupKind == QEL_PANEL_GROUP_LARGE) {
        m_item->SetLarge(true, false);
        m_item->SetRuzuText(true);
    } else if (m_groupKind == QEL_PANEL_GROUP_SMALL) {
        m_item->SetLarge(true, false);
        m_item->SetLargeCollapsed(true, false);
    }
    if (record.stringId > 0) {
        const std::u16string caption = QelLoadPanelString(record.stringId);
        if (!caption.empty()) m_item->SetText(caption.c_str());
    }
    // The cut also applies to a caption just taken from the row. SetText is called only when the
    // cut changed something.
    if (const WCHAR* shown = m_item->GetText()) {
        const std::u16string cut = QelCutPanelCaption(shown);
        if (cut != shown) m_item->SetText(cut.c_str());
    }
    // The row's owner finishes the control (a workspace item its text).
    if (record.config) record.config->ConfigureControl(m_item.get());
}

SIZE CQelPanelItemElement::CalcSize()
{
    return m_item ? m_item->CalcSize() : SIZE{0, 0};
}

void CQelPanelItemElement::Draw(CHDrawCtx& ctx)
{
    if (m_item) m_item->Draw(ctx);
}

void CQelPanelItemElement::SetRect(const RECT& rect)
{
    // The rectangle is kept in both places: GetRect answers from m_rect, while mouse hits are
    // tested against the item's own rectangle.
    m_rect = rect;
    if (m_item) m_item->SetItemRect(rect);
}

void CQelPanelItemElement::VisitItems(int code, IQelItemVisitor* visitor)
{
    if (!m_item) return;
    const int type = m_item->GetItemType();
    // Items of these types are left out of the visit, so a visitor does not reach them through
    // this element.
    if (type == 2 || type == 7 || type == 40) return;
    m_item->VisitItems(code, visitor);
}

// Rejects points outside the item, updates tooltip and prompt, then lets the item decide whether
// the message is taken. A message without a point skips the hit test and goes on to the item.
bool CQelPanelItemElement::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    if (!m_item) return false;
    if (msg.hasPoint && !QelPanelElementImpl::Inside(m_item->GetItemRect(), POINT{msg.x, msg.y}))
        return false;
    IQelFrameSite* site = msg.host ? msg.host->GetFrameSite() : nullptr;
    IQelMenuTracker* tracker = msg.host ? msg.host->GetMenuTracker() : nullptr;
    // Tooltips are held back while a menu is open. A host without a menu tracker counts as having
    // no open menu, but without a frame site there is no tooltip at all.
    if ((!tracker || !tracker->IsMenuOpen()) && site && site->IsToolTipTracking()) {
        if (msg.message == WM_MOUSELEAVE) {
            if (msg.window) QelSetWindowTooltip(msg.window, nullptr);
        } else {
            m_item->ShowItemTooltip(msg);
        }
    }
    if (site) site->SetPromptCommand(UINT(m_item->GetCommandId()));
    return m_item->OnMouseMessage(msg);
}

void CQelPanelItemElement::ClearHot()
{
    if (m_item) m_item->SetHot(false, true);
}

void CQelPanelItemElement::CollectItemsById(int id, std::vector<CQelFrameCtrlItem*>& out)
{
    // Compares the item's own command id and not the one in the row. The pointer handed out stays
    // owned by this element.
    if (m_item && m_item->GetCommandId() == id) out.push_back(m_item.get());
}

void CQelPanelItemElement::SetParentItem(CQelFrameCtrlItem* item)
{
    if (m_item) m_item->SetParentItem(item);
}

void CQelPanelItemElement::OnValueChanged(void* source, int value)
{
    if (m_item) m_item->OnValueChanged(source, value);
}

void CQelPanelItemElement::ResetState(bool reset)
{
    if (m_item) m_item->ResetState(reset);
}

// ---------------------------------------------------------------------------
// The image-tile gallery

// The panel as the gallery sees it: the bar that shows the panel and its
// window.
class CQelPanelGalleryElement::Host final : public IQelTileGalleryHost
{
public:
    // The gallery's link back to its surroundings. The element owns this object, so the raw
    // pointer lasts as long as it is needed. Bar and panel are looked up through the element at
    // each call, because they are set only after the constructor has made the host.
    explicit Host(CQelPanelGalleryElement* element) : m_element(element) {}
    HWND GetControlHostWindow() override
    {
        IQelFrameBar* bar = m_element->GetHostBar();
        return bar ? bar->GetHostWindow() : nullptr;
    }
    IQelFrameBar* GetCommandBar() override { return m_element->GetHostBar(); }
    // Where the panel shows it: the panel's own rule (the whole panel of a
    // toolbox section, the pop-up that shows an embedding item).
    void InvalidateElement(const RECT& rect) override
    {
        if (CQelCommandPanel* panel = m_element->GetPanel())
            panel->InvalidateElement(rect);
        else if (HWND window = GetControlHostWindow())
            InvalidateRect(window, &rect, FALSE);
    }
    HWND GetPaintWindow() override
    {
        CQelCommandPanel* panel = m_element->GetPanel();
        return panel ? panel->GetPaintWindow() : GetControlHostWindow();
    }
    // The frame's tooltip setting.
    bool ShowsToolTips() override
    {
        IQelFrameBar* bar = m_element->GetHostBar();
        IQelFrameBarManager* manager = bar ? bar->GetBarManager() : nullptr;
        IQelFrameSite* site = manager ? manager->GetFrameSite() : nullptr;
        // Without a frame site to ask, tooltips count as switched on.
        return !site || site->IsToolTipTracking();
    }
    // A modal dialog of the program, or a disabled window, keeps the tiles
    // from taking the pointer.
    bool BlocksInput() override
    {
        // Without a window only an open dialog blocks input.
        HWND window = GetControlHostWindow();
        return QelIsDialogShown() || (window && !QelIsWindowEnabled(window));
    }

private:
    CQelPanelGalleryElement* m_element;
};

// The gallery receives a pointer to the host, so the host must be made first. The member order in
// the class ensures this, and also that the gallery is destroyed before the host.
CQelPanelGalleryElement::CQelPanelGalleryElement()
    : m_host(std::make_unique<Host>(this)), m_gallery(std::make_unique<CQelImageTileGallery>(m_host.get()))
{}

CQelPanelGalleryElement::~CQelPanelGalleryElement() = default;

void CQelPanelGalleryElement::Init(const QelPanelLayoutRecord& record)
{
    CQelPanelElement::Init(record);
    QelTileGalleryRecord gallery;
    gallery.kind = record.kind;
    gallery.id = record.id;
    gallery.stringId = record.stringId;
    // For this kind the two style fields are column limits and not style bits, so they are passed
    // on as plain numbers.
    gallery.setStyle = int(record.setStyle);
    gallery.clearStyle = int(record.clearStyle);
    gallery.extra = record.extra;
    m_gallery->Init(gallery);
}

SIZE CQelPanelGalleryElement::CalcSize()
{
    return m_gallery->CalcSize();
}

void CQelPanelGalleryElement::Draw(CHDrawCtx& ctx)
{
    m_gallery->Draw(ctx);
}

void CQelPanelGalleryElement::SetRect(const RECT& rect)
{
    // The base keeps the rectangle for GetRect; the gallery needs its own copy for the tiles.
    CQelPanelElement::SetRect(rect);
    m_gallery->SetRect(rect);
}

int CQelPanelGalleryElement::FitWidth(int width)
{
    return m_gallery->FitWidth(width);
}

bool CQelPanelGalleryElement::IsAtMaxColumns()
{
    return m_gallery->IsAtMaxColumns();
}

void CQelPanelGalleryElement::VisitItems(int code, IQelItemVisitor* visitor)
{
    // The visitor is handed the gallery's facade item and not the single tiles; without a visitor
    // or facade nothing happens.
    if (visitor && m_gallery->GetFacadeItem()) visitor->VisitItem(code, m_gallery->GetFacadeItem());
}

void CQelPanelGalleryElement::SetParentItem(CQelFrameCtrlItem* item)
{
    if (CQelFrameCtrlItem* source = m_gallery->GetSourceItem()) source->SetParentItem(item);
}

IQelGroupPickItem* CQelPanelGalleryElement::QueryFacade()
{
    return m_gallery->QueryFacade(IID_IQelCtrlItemCommandUI);
}

bool CQelPanelGalleryElement::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    // Only the message and its coordinates go through; hasPoint and the host are dropped, and no
    // hit test is made here, so that is left to the gallery.
    return m_gallery->OnMouseMessage(msg.message, msg.x, msg.y);
}

void CQelPanelGalleryElement::ClearHot()
{
    m_gallery->ClearHot();
}

// ---------------------------------------------------------------------------

std::unique_ptr<CQelPanelElement> CreatePanelElement(int kind)
{
    // Kinds without a case of their own become item elements, including the picker and descriptor
    // rows that CQelPanelItemElement::Init tells apart. The new element is still blank: the caller
    // sets its bar, panel and group kind and then calls Init.
    switch (kind) {
    case QEL_PANEL_EMPTY:
        return std::make_unique<CQelPanelElement>();
    case QEL_PANEL_SPACER:
        return std::make_unique<CQelPanelSpacer>();
    case QEL_PANEL_LABEL:
        return std::make_unique<CQelPanelLabel>();
    case QEL_PANEL_SEPARATOR:
        return std::make_unique<CQelPanelSeparator>();
    case QEL_PANEL_GALLERY:
        return std::make_unique<CQelPanelGalleryElement>();
    default:
        return std::make_unique<CQelPanelItemElement>();
    }
}

/*
 * Builds a panel of command elements from a table of layout rows, measures and places them, and
 * passes mouse, drawing and state calls on to them. Build turns the rows into groups that own
 * their elements; CalcWidth then reports the width wanted, and SetItemRect gives each group its
 * place from left to right. Drawing and hit testing use the rectangles set there, so a rebuilt
 * panel must be laid out again. One hot element is tracked across mouse messages. The same panel
 * serves a toolbox section or, through the embedded element at the end, a single item.
 */
#include "frame/toolbox/commandpanel.h"

#include "frame/controls/commandinfo.h"
#include "frame/controls/ctrlitem.h"
#include "frame/controls/hostedctrlitem.h"
#include "frame/controls/pickeritems.h"
#include "frame/core/framebarsite.h"
#include "frame/toolbox/toolboxsection.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/skin.h"
#include "platform/ui/textcontrol.h"
#include "platform/ui/window.h"
#include "platform/win/message.h"

#include <algorithm>

namespace QelCommandPanelImpl {

// The item type of a combo box.
constexpr int kComboItemType = 6;

// The right and bottom edges are outside, so a point on the edge shared by two neighbours belongs
// to one of them only.
bool Inside(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

bool IsGroupKind(int kind)
{
    // The range test relies on the group kinds having consecutive values from the first to the
    // last named here.
    return (kind >= QEL_PANEL_GROUP_LARGE && kind <= QEL_PANEL_GROUP_SMALL2_BY_COLUMN) ||
           kind == QEL_PANEL_SEPARATOR;
}

// The element at an index of the width calculation: an index past the
// group's last element counts as the last one.
CQelPanelElement* WidthElement(const CQelPanelGroup& group, int index)
{
    if (group.elements.empty()) return nullptr;
    const int last = int(group.elements.size()) - 1;
    return group.elements[size_t(std::min(index, last))].get();
}

// The index of the element in row r, column j of a small-row group.
int SmallIndex(const CQelPanelGroup& group, int r, int j, bool byColumn)
{
    // The kind decides the storage order, and byColumn gives the same index either way. With 2
    // rows and 3 columns, row 1, column 0 is element 1 when the kind stores column after column,
    // and element 3 otherwise. Rows or columns of 0 count as 1.
    const int m = std::max(group.rows, 1);
    const int c = std::max(group.columns, 1);
    const bool kind5 = group.kind == QEL_PANEL_GROUP_SMALL2_BY_COLUMN;
    if (byColumn) return kind5 ? j * m + r : j + r * c;
    return kind5 ? r + j * m : r * c + j;
}

} // namespace QelCommandPanelImpl

CQelCommandPanel::CQelCommandPanel(CQelToolBoxSection* section, IQelFrameBar* hostBar,
                                   const QelToolboxLevel* table)
    : m_section(section), m_hostBar(hostBar)
{
    Build(table);
}

CQelCommandPanel::~CQelCommandPanel() = default;

const CQelPanelGroup* CQelCommandPanel::GetGroup(int index) const
{
    return index >= 0 && index < GetGroupCount() ? m_groups[size_t(index)].get() : nullptr;
}

// The hot element is cleared first because it points into the groups destroyed next. The table's
// address is kept, so the table should outlive its use by the panel. A null or empty table leaves
// the panel without groups.
void CQelCommandPanel::Build(const QelToolboxLevel* table)
{
    m_hotElement = nullptr;
    m_groups.clear();
    m_table = table;
    if (!table || !table->rows || table->rowCount <= 0) return;
    CQelPanelGroup* current = nullptr;
    for (int i = 0; i < table->rowCount; ++i) {
        const QelPanelLayoutRecord& row = table->rows[i];
        if (QelCommandPanelImpl::IsGroupKind(row.kind)) {
            auto group = std::make_unique<CQelPanelGroup>();
            group->kind = row.kind;
            // In a group row these fields have another meaning than in an element row: the low
            // byte of id holds the flags, stringId the rows and setStyle the columns. An id of
            // 0x102 gives flags 0x02.
            group->flags = row.id & 0xFF;
            group->rows = std::max(row.stringId, 1);
            group->columns = std::max(int(row.setStyle), 1);
            group->panel = this;
            current = group.get();
            m_groups.push_back(std::move(group));
            // A separator row goes on to create its own element inside the group it has just
            // opened. LayoutGroup places only the first element of such a group, so elements after
            // a separator need a group row of their own.
            if (row.kind != QEL_PANEL_SEPARATOR) continue;
        }
        if (!current) {
            // Elements before the first group form a group of one row.
            auto group = std::make_unique<CQelPanelGroup>();
            group->kind = QEL_PANEL_GROUP_SMALL2;
            group->panel = this;
            current = group.get();
            m_groups.push_back(std::move(group));
        }
        std::unique_ptr<CQelPanelElement> element = CreatePanelElement(row.kind);
        if (!element) continue;
        // Bar, panel and group kind are set before Init, so that the element has them while it
        // reads its row.
        element->SetHostBar(m_hostBar);
        element->SetPanel(this);
        element->SetGroupKind(current->kind);
        element->Init(row);
        element->SetParentItem(m_ownerItem);
        current->elements.push_back(std::move(element));
    }
}

// Any missing link in the chain from bar to tab controller counts as mode 0.
int CQelCommandPanel::ToolboxMode() const
{
    IQelFrameBarManager* manager = m_hostBar ? m_hostBar->GetBarManager() : nullptr;
    IQelTabController* tabs = manager ? manager->GetTabController() : nullptr;
    return tabs ? tabs->GetToolboxMode() : 0;
}

void CQelCommandPanel::Draw(CHDrawCtx& ctx)
{
    for (const auto& group : m_groups)
        for (const auto& element : group->elements)
            if (ctx.NeedsDrawing(element->GetRect())) element->Draw(ctx);
}

// Finds the element under the point, moves the hot state to it and offers it the message. A
// message without a point finds none, so it clears the hot state and returns false. The result is
// true only if the element handled the message.
bool CQelCommandPanel::OnMouseMessage(const CQelFrameItemMsg& msg)
{
    CQelPanelElement* under = nullptr;
    if (msg.hasPoint)
        for (const auto& group : m_groups) {
            for (const auto& element : group->elements)
                if (QelCommandPanelImpl::Inside(element->GetRect(), POINT{msg.x, msg.y})) {
                    under = element.get();
                    break;
                }
            if (under) break;
        }
    if (under != m_hotElement) {
        if (m_hotElement) m_hotElement->ClearHot();
        if (HWND window = m_hostBar ? m_hostBar->GetHostWindow() : nullptr) {
            // In a toolbox section the whole panel is repainted; elsewhere only the element that
            // loses the hot state and the one that gains it.
            if (m_section) {
                InvalidateRect(window, &m_panelRect, FALSE);
            } else {
                for (CQelPanelElement* e : {m_hotElement, under})
                    if (e) {
                        const RECT r = e->GetRect();
                        InvalidateRect(window, &r, FALSE);
                    }
            }
        }
        m_hotElement = under;
    }
    if (!under) return false;
    if (under->OnMouseMessage(msg)) return true;
    // A right click the element did not take selects its item for customizing, yet still returns
    // false, so the caller can go on with it.
    if (msg.message == WM_RBUTTONUP) {
        IQelFrameBarManager* manager = m_hostBar ? m_hostBar->GetBarManager() : nullptr;
        IQelFrameSite* site = manager ? manager->GetFrameSite() : nullptr;
        if (site && under->GetItem()) {
            QelDropPosition clicked;
            clicked.bar = m_hostBar;
            clicked.target = under->GetItem();
            site->SetCustomizeSelection(&clicked);
        }
    }
    return false;
}

// Nothing is repainted here, unlike a change of hot element in OnMouseMessage.
void CQelCommandPanel::ClearHot()
{
    if (m_hotElement) m_hotElement->ClearHot();
    m_hotElement = nullptr;
}

// Places the elements of one group from x on and returns the width used, which SetItemRect adds to
// reach the next group.
int CQelCommandPanel::LayoutGroup(CQelPanelGroup& group, int x, int top, const RECT& rect)
{
    const int count = int(group.elements.size());
    if (group.kind == QEL_PANEL_SEPARATOR) {
        for (const auto& element : group.elements) {
            // A separator spans the full height of the rectangle and ignores top; the loop returns
            // after its first element.
            const int w = int(element->CalcSize().cx);
            element->SetRect(RECT{x, rect.top, x + w, rect.bottom});
            return w;
        }
        return 0;
    }
    const bool large = group.kind == QEL_PANEL_GROUP_LARGE;
    const int n = std::max(group.rows, 1);
    const int h = large ? QelSkinMetric(0x1002B) + 32
                        : QelSkinMetric(group.kind == QEL_PANEL_GROUP_SMALL ? 0x1002C : 0x10009);
    // The free height is shared as n + 1 equal gaps, and o is half of what the division left over.
    // With bottom 100, top 4 and three rows of 22, 30 are free: g is 7, o is 1, and the rows start
    // at 12, 41 and 70.
    const int g = (int(rect.bottom) - top - n * h) / (n + 1);
    const int o = (int(rect.bottom) - (n + 1) * g - top - n * h + 1) / 2;
    const int y0 = top + g;
    int width = 0;
    if (large) {
        const int c = std::max(group.columns, 1);
        int u = x;
        for (int k = 0; k < count; ++k) {
            const int row = k / c;
            if (k % c == 0) u = x;
            CQelPanelElement* element = group.elements[size_t(k)].get();
            const SIZE s = element->CalcSize();
            RECT r{u, y0 + row * (h + g) + o, u + int(s.cx), 0};
            r.bottom = r.top + h;
            // A shorter element is stretched to the row height, while a taller one keeps its
            // height and is centred on the row: 60 in a row of 54 starts 3 higher.
            if (s.cy > h) {
                r.top += (h - int(s.cy)) / 2;
                r.bottom = r.top + s.cy;
            }
            element->SetRect(r);
            u += int(s.cx);
            width = std::max(width, u - x);
        }
        return width;
    }
    const int c = std::max(group.columns, 1);
    const bool byColumn = (group.flags & QEL_PANEL_FILL_BY_COLUMN) != 0;
    // Filled by rows, each row packs its elements to the left on its own, so columns need not line
    // up. Elements beyond rows times columns get no rectangle.
    if (!byColumn) {
        for (int r = 0; r < n; ++r) {
            int u = x;
            for (int j = 0; j < c; ++j) {
                const int index = QelCommandPanelImpl::SmallIndex(group, r, j, false);
                if (index >= count) continue;
                CQelPanelElement* element = group.elements[size_t(index)].get();
                const SIZE s = element->CalcSize();
                const int y = y0 + r * (h + g) + o;
                element->SetRect(RECT{u, y, u + int(s.cx), y + int(s.cy)});
                u += int(s.cx);
            }
            width = std::max(width, u - x);
        }
        return width;
    }
    // Filled by columns, all elements of a column start at the same x, and the next column starts
    // after the widest: widths of 20 and 50 move it by 50.
    int u = x;
    for (int j = 0; j < c; ++j) {
        int column = 0;
        for (int r = 0; r < n; ++r) {
            const int index = QelCommandPanelImpl::SmallIndex(group, r, j, true);
            if (index >= count) continue;
            CQelPanelElement* element = group.elements[size_t(index)].get();
            const SIZE s = element->CalcSize();
            const int y = y0 + r * (h + g) + o;
            element->SetRect(RECT{u, y, u + int(s.cx), y + int(s.cy)});
            column = std::max(column, int(s.cx));
        }
        u += column;
    }
    return u - x;
}

// Remembers the rectangle for later repainting and lays the groups out side by side. The left
// margin and extra must be computed as in CalcWidth, or the content would not fit the width
// reported there.
void CQelCommandPanel::SetItemRect(const RECT& rect)
{
    m_panelRect = rect;
    const RECT margins = QelGetWindowMetricsMargins(30);
    const int extra = ToolboxMode() == 1 ? QelSkinMetric(0x10054) : 0;
    int x = int(rect.left + margins.left) + extra;
    int previous = 0;
    for (const auto& group : m_groups) {
        // Elements are prepared before LayoutGroup asks for their sizes.
        for (const auto& element : group->elements)
            if (!element->IsPrepared()) element->SetPrepared();
        x += previous;
        int top = int(rect.top);
        if (!(group->flags & QEL_PANEL_NO_TOP_OFFSET) && extra == 0) top += QelSkinMetric(0x1002F);
        previous = LayoutGroup(*group, x, top, rect);
    }
}

// Measures a group without placing it. Cells past the last element count with that element's
// width, so the result can exceed what LayoutGroup uses: in 2 rows of 2 with widths 10, 10 and 40,
// the second row counts 80 here but takes up 40.
int CQelCommandPanel::GroupWidth(const CQelPanelGroup& group)
{
    if (group.elements.empty()) return 0;
    if (group.kind == QEL_PANEL_SEPARATOR) return int(group.elements.front()->CalcSize().cx);
    const int rows = std::max(group.rows, 1);
    const int columns = std::max(group.columns, 1);
    if (group.flags & QEL_PANEL_FILL_BY_COLUMN) {
        int width = 0;
        for (int j = 0; j < columns; ++j) {
            int column = 0;
            for (int r = 0; r < rows; ++r)
                if (CQelPanelElement* e = QelCommandPanelImpl::WidthElement(
                        group, QelCommandPanelImpl::SmallIndex(group, r, j, true)))
                    column = std::max(column, int(e->CalcSize().cx));
            width += column;
        }
        return width;
    }
    int width = 0;
    for (int r = 0; r < rows; ++r) {
        int row = 0;
        for (int j = 0; j < columns; ++j)
            if (CQelPanelElement* e = QelCommandPanelImpl::WidthElement(
                    group, QelCommandPanelImpl::SmallIndex(group, r, j, false)))
                row += int(e->CalcSize().cx);
        width = std::max(width, row);
    }
    return width;
}

int CQelCommandPanel::CalcWidth()
{
    int width = 0;
    for (const auto& group : m_groups)
        width += GroupWidth(*group);
    const int extra = ToolboxMode() == 1 ? QelSkinMetric(0x10054) : 0;
    // The caption sets a minimum for the groups alone, before margins are added. Groups of 120
    // under a caption of 150 with margins of 4 and 4 give 150 + 8 + 3 = 161.
    if (extra == 0 && m_section) width = std::max(width, m_section->GetCaptionWidth());
    const RECT margins = QelGetWindowMetricsMargins(30);
    return width + int(margins.left + margins.right) + extra + 3;
}

// Offers spare width to the large groups in order and returns what no element took. A group
// flagged for splitting sees only half on a bar with the split style: of 101, 50 are held back and
// 51 offered; if 40 are used, 11 + 50 = 61 go on to the next group.
int CQelCommandPanel::DistributeExtraWidth(int extra)
{
    const bool split = m_hostBar && (m_hostBar->GetBarStyle() & 0x40000000);
    for (const auto& group : m_groups) {
        if (group->kind != QEL_PANEL_GROUP_LARGE) continue;
        int held = 0;
        if (split && (group->flags & QEL_PANEL_SPLIT_EXTRA)) {
            held = extra / 2;
            extra -= held;
        }
        // Each element takes what it can use (a gallery widens by whole
        // columns) and passes the rest on.
        for (const auto& element : group->elements)
            extra = element->FitWidth(extra);
        extra += held;
    }
    return extra;
}

// Only large groups are asked, so a panel without any counts as ready.
bool CQelCommandPanel::AreAllElementsReady()
{
    for (const auto& group : m_groups)
        if (group->kind == QEL_PANEL_GROUP_LARGE)
            for (const auto& element : group->elements)
                if (!element->IsReady()) return false;
    return true;
}

void CQelCommandPanel::ForwardToElements(int a, int b)
{
    for (const auto& group : m_groups)
        for (const auto& element : group->elements)
            element->QueryElement(a, b);
}

// Moves the text controls of hosted items to the given window and returns how many were moved.
// Elements made from a descriptor qualify whatever their item type, others only as combo boxes. An
// element without an item fails the cast and is skipped.
int CQelCommandPanel::AttachControls(HWND window)
{
    int moved = 0;
    if (!window) return moved;
    for (const auto& group : m_groups)
        for (const auto& element : group->elements) {
            const int kind = element->GetRecord().kind;
            auto* hosted = dynamic_cast<CQelHostedCtrlItem*>(element->GetItem());
            if (!hosted ||
                (kind != QEL_PANEL_FROM_DESC && hosted->GetItemType() != QelCommandPanelImpl::kComboItemType))
                continue;
            // The item's commands keep going to the item itself.
            hosted->TextControl().SetHost(window);
            ++moved;
        }
    return moved;
}

void CQelCommandPanel::NotifyElements(void* source, int value)
{
    for (const auto& group : m_groups)
        for (const auto& element : group->elements)
            element->OnValueChanged(source, value);
}

void CQelCommandPanel::VisitItems(int code, IQelItemVisitor* visitor)
{
    for (const auto& group : m_groups)
        for (const auto& element : group->elements)
            element->VisitItems(code, visitor);
}

// The vector is not cleared here, so matches can be gathered over several panels.
void CQelCommandPanel::CollectItems(int id, std::vector<CQelFrameCtrlItem*>& out)
{
    for (const auto& group : m_groups)
        for (const auto& element : group->elements)
            element->CollectItemsById(id, out);
}

void CQelCommandPanel::ResetState(bool reset)
{
    for (const auto& group : m_groups)
        for (const auto& element : group->elements)
            element->ResetState(reset);
}

// A panel outside a section prefers the window of its owner item and falls back to the bar's host
// window; a section's panel uses the bar directly.
HWND CQelCommandPanel::GetPaintWindow() const
{
    if (!m_section && m_ownerItem)
        if (HWND window = m_ownerItem->GetOwnerWindow()) return window;
    return m_hostBar ? m_hostBar->GetHostWindow() : nullptr;
}

void CQelCommandPanel::InvalidateElement(const RECT& rect)
{
    // A section is repainted as a whole, as in OnMouseMessage, whatever rectangle the element
    // passes.
    if (HWND window = GetPaintWindow()) InvalidateRect(window, m_section ? &m_panelRect : &rect, FALSE);
}

// The item is stored as well as passed on, because Build gives it to elements created later.
void CQelCommandPanel::SetOwnerItem(CQelFrameCtrlItem* item)
{
    m_ownerItem = item;
    for (const auto& group : m_groups)
        for (const auto& element : group->elements)
            element->SetParentItem(item);
}

// ---------------------------------------------------------------------------
// The panel of an embedded-element item

namespace QelCommandPanelImpl {

// Lets a single item show a command panel. It owns the converted rows, the level that points at
// them and the panel that keeps the level's address, so the three must be renewed together. Calls
// made before Build find no panel and do nothing or return 0 or false.
class EmbeddedPanel final : public IQelEmbeddedElement
{
public:
    // Only stored here; the panel receives it in Build, so the owner must be set first.
    void SetOwnerItem(CQelFrameCtrlItem* item) override { m_item = item; }
    void Build(const std::vector<QelEmbeddedRecord>& records) override
    {
        m_rows.clear();
        CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
        for (const QelEmbeddedRecord& record : records) {
            QelPanelLayoutRecord row{record.type,
                                     record.flags,
                                     record.data[0],
                                     uint32_t(record.data[1]),
                                     uint32_t(record.data[2]),
                                     nullptr,
                                     record.data[4]};
            // data[3] is not copied into the row: it is the id by which the descriptor is looked
            // up, and only for this kind.
            if (row.kind == QEL_PANEL_FROM_DESC && registry) row.desc = registry->FindDesc(record.data[3]);
            m_rows.push_back(row);
        }
        // Set after the loop, since adding rows can move the vector's storage and leave an earlier
        // pointer dangling.
        m_level = QelToolboxLevel{0, 0, int(m_rows.size()), m_rows.data()};
        // The item's bar is the panel's host (its parent's bar in a menu).
        m_panel =
            std::make_unique<CQelCommandPanel>(nullptr, m_item ? m_item->GetOwnerBar() : nullptr, nullptr);
        // The panel was made without a table so that its owner is known before Build creates the
        // elements.
        m_panel->SetOwnerItem(m_item);
        m_panel->Build(&m_level);
        // New elements have no place yet, so a rectangle received earlier is applied again. A
        // width of zero means none has been set.
        if (m_rect.right > m_rect.left) m_panel->SetItemRect(m_rect);
    }
    void Draw(CHDrawCtx& ctx) override
    {
        if (m_panel) m_panel->Draw(ctx);
    }
    void SetItemRect(const RECT& rect) override
    {
        // Kept even without a panel, for Build to apply and Refresh to repaint.
        m_rect = rect;
        if (m_panel) m_panel->SetItemRect(rect);
    }
    bool OnMouseMessage(const CQelFrameItemMsg& msg) override
    {
        return m_panel && m_panel->OnMouseMessage(msg);
    }
    int CalcWidth() override { return m_panel ? m_panel->CalcWidth() : 0; }
    void Refresh() override
    {
        // The panel is painted again where it stands.
        if (m_item)
            if (HWND window = m_item->GetOwnerWindow()) InvalidateRect(window, &m_rect, FALSE);
    }
    void VisitItems(int code, IQelItemVisitor* visitor) override
    {
        if (m_panel) m_panel->VisitItems(code, visitor);
    }

private:
    CQelFrameCtrlItem* m_item = nullptr;
    std::vector<QelPanelLayoutRecord> m_rows;
    QelToolboxLevel m_level{};
    // Declared after the rows and the level, so it is destroyed before the data it points to.
    std::unique_ptr<CQelCommandPanel> m_panel;
    RECT m_rect{};
};

} // namespace QelCommandPanelImpl

std::unique_ptr<IQelEmbeddedElement> QelCreateEmbeddedPanelElement()
{
    return std::make_unique<QelCommandPanelImpl::EmbeddedPanel>();
}

void QelRegisterEmbeddedPanelElement()
{
    // The function itself is handed over, so each call of the factory makes a new element owned by
    // its caller.
    QelSetEmbeddedElementFactory(QelCreateEmbeddedPanelElement);
}

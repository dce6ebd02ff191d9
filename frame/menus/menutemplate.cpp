/*
 * Keeps a process-wide map of menu row arrays and turns such a flat array into a tree of menu
 * entries. Registration stores just the pointer and the count; loading copies that pair under the
 * lock and parses the rows after releasing it. Parsing walks the rows once with a stack of open
 * menus: a pop-up row pushes a submenu, an end row pops it. The position getters then read one
 * level of the tree.
 */
#include "frame/menus/menutemplate.h"

#include <map>
#include <mutex>
#include <utility>

namespace QelMenuTableImpl {

struct Table
{
    const QelMenuRow* rows = nullptr;
    size_t count = 0;
};

// Guards the map, not the rows it points to. Those are read after the lock is released, so they
// must stay valid and unchanged even once their registration is removed.
std::mutex g_lock;
std::map<std::pair<HMODULE, int>, Table> g_tables;

} // namespace QelMenuTableImpl

void QelRegisterMenuTable(HMODULE module, int menuId, const QelMenuRow* rows, size_t count)
{
    using namespace QelMenuTableImpl;
    std::lock_guard<std::mutex> g(g_lock);
    if (!rows)
        g_tables.erase({module, menuId});
    else
        g_tables[{module, menuId}] = Table{rows, count};
}

bool CQelMenu::LoadMenu(HMODULE module, int menuId)
{
    using namespace QelMenuTableImpl;
    Table table;
    {
        std::lock_guard<std::mutex> g(g_lock);
        const auto it = g_tables.find({module, menuId});
        if (it == g_tables.end()) return false;
        table = it->second;
    }
    return LoadFromRows(table.rows, table.count);
}

bool CQelMenu::LoadFromRows(const QelMenuRow* rows, size_t count)
{
    m_entries.clear();
    if (!rows) return false;
    // The innermost open menu is at the back, this menu at the bottom. The raw pointers survive
    // later appends, because each submenu is a heap object of its own and a growing m_entries
    // moves just the unique_ptr.
    std::vector<CQelMenu*> open{this};
    for (size_t i = 0; i < count; ++i) {
        const QelMenuRow& row = rows[i];
        CQelMenu* menu = open.back();
        const std::u16string text = row.text ? row.text : u"";
        switch (row.kind) {
        case kMenuRowItem:
            menu->AppendItem(row.id, text, row.state);
            break;
        case kMenuRowSeparator:
            menu->AppendSeparator();
            break;
        case kMenuRowPopup:
            open.push_back(menu->AppendSubMenu(text));
            break;
        case kMenuRowEnd:
            // With only the root left, an end row has nothing to close. The rows popup, item, end,
            // end fail at the fourth: the third already took the stack from 2 back to 1.
            if (open.size() < 2) {
                m_entries.clear();
                return false;
            }
            open.pop_back();
            break;
        default:
            m_entries.clear();
            return false;
        }
    }
    if (open.size() != 1) {
        m_entries.clear();
        return false;
    }
    return true;
}

int CQelMenu::GetMenuItemID(int position) const
{
    if (position < 0 || position >= GetMenuItemCount()) return 0;
    const Entry& e = m_entries[size_t(position)];
    return e.sub ? -1 : e.id;
}

std::u16string CQelMenu::GetMenuString(int position) const
{
    if (position < 0 || position >= GetMenuItemCount()) return {};
    return m_entries[size_t(position)].text;
}

UINT CQelMenu::GetMenuState(int position) const
{
    if (position < 0 || position >= GetMenuItemCount()) return 0;
    return m_entries[size_t(position)].state;
}

const CQelMenu* CQelMenu::GetSubMenu(int position) const
{
    if (position < 0 || position >= GetMenuItemCount()) return nullptr;
    return m_entries[size_t(position)].sub.get();
}

void CQelMenu::AppendItem(int id, const std::u16string& text, UINT state)
{
    Entry e;
    e.id = id;
    e.text = text;
    e.state = state;
    m_entries.push_back(std::move(e));
}

void CQelMenu::AppendSeparator()
{
    Entry e;
    e.state = QEL_MF_SEPARATOR;
    m_entries.push_back(std::move(e));
}

CQelMenu* CQelMenu::AppendSubMenu(const std::u16string& text)
{
    Entry e;
    e.id = -1;
    e.text = text;
    e.sub = std::make_unique<CQelMenu>();
    // Taken before the move, which leaves e.sub null; the submenu object itself keeps its address.
    CQelMenu* sub = e.sub.get();
    m_entries.push_back(std::move(e));
    return sub;
}

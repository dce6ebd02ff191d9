/*
 * Shows help topics, reads texts from the program's string table and drives dialogs and tabbed
 * sheets. A help topic goes to the installed handler, or else to a page file below the data
 * folder. In a sheet, tab clicks and keys lead to SetActivePage, SheetOK or SheetCancel, which ask
 * the pages concerned and stop at the first refusal. A sheet's state is its page list and
 * m_current; tab positions must match the list, so AddPage, RemovePage and OnInitDialog keep the
 * two in step. A page gets its window only at its first visit.
 */
#include "frame/core/dialogtemplates.h"

#include "frame/core/registeredmessages.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/ui/gesture.h"
#include "platform/ui/launcher.h"
#include "platform/ui/ui.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"

#include <algorithm>
#include <sys/stat.h>

namespace QelDialogTemplatesImpl {

constexpr UINT kVkTab = 0x09;
constexpr UINT kVkF3 = 0x72;
constexpr UINT kVkF4 = 0x73;

// A function-local static is built at the first call, so a handler may be set even while other
// static objects are still being initialised.
QelHelpTopicHandler& HelpHandler()
{
    static QelHelpTopicHandler handler;
    return handler;
}

} // namespace QelDialogTemplatesImpl

using namespace QelDialogTemplatesImpl;

// An empty function switches back to the page files, because the callers test the handler before
// they use it.
void QelSetHelpTopicHandler(QelHelpTopicHandler handler)
{
    HelpHandler() = std::move(handler);
}

namespace QelDialogTemplatesImpl {

// The installed page of a help topic, or empty: the help pages are files
// below the data folder's "help"; the topic is a path relative to it and
// must not climb out of it.
std::string HelpTopicFile(const std::u16string& topic)
{
    const std::string relative = QelUtf16ToUtf8(topic);
    // Two dots in a row refuse the topic wherever they stand, so a file name such as "a..b" is
    // refused too.
    if (relative.empty() || relative.find("..") != std::string::npos) return {};
    // "guide/a" and "/guide/a" give the same path, since the slash is added only when the topic
    // lacks it.
    const std::string path = QelProgramDataFolder() + "/help" + (relative[0] == '/' ? "" : "/") + relative;
    struct stat info
    {};
    // A folder of that name does not count as a page; only a regular file does.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : std::string();
}

} // namespace QelDialogTemplatesImpl

bool QelHasHelpTopic(const std::u16string& topic)
{
    // With a handler set the answer is true for every topic, even an empty one; the handler itself
    // is not asked.
    return HelpHandler() || !HelpTopicFile(topic).empty();
}

void QelShowHelpTopic(const std::u16string& topic)
{
    // The handler returns nothing, so once it is called there is no falling back to the page file
    // or the message.
    if (HelpHandler()) {
        HelpHandler()(topic);
        return;
    }
    const std::string path = HelpTopicFile(topic);
    if (!path.empty()) {
        const std::u16string file = QelUtf8ToUtf16(path);
        const int opened = QelOpenLinkTarget(nullptr, QelLinkKind::File, file.c_str(), nullptr, nullptr);
        // As with ShellExecute, a value above 32 means success. A declined opening also ends here,
        // without the message below, which would wrongly say that the page is not installed.
        if (opened > 32 || opened == QEL_LINK_DECLINED) return;
    }
    const std::u16string text = u"No help is installed for this topic:\n" + topic;
    QelMessageBox(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
}

// Id 35 lies in block 35 / 16 + 1 = 3 as entry 35 % 16 = 3. The text is written only after every
// check has passed.
int LoadResourceStdString(UINT stringId, HMODULE module, std::u16string& text)
{
    HRSRC block = FindResourceW(module, MAKEINTRESOURCEW(stringId / 16 + 1), RT_STRING);
    if (!block) return 0;
    const DWORD size = SizeofResource(module, block);
    const auto* data = static_cast<const uint16_t*>(LockResource(LoadResource(module, block)));
    if (!data) return 0;
    // The resource size is in bytes, the entries are counted in 16-bit units.
    const size_t units = size / 2;
    size_t pos = 0;
    // An entry is a length unit followed by that many characters, with no terminator, so the
    // entries before the wanted one must be walked. With lengths 2, 0 and 5 the entries start at
    // units 0, 3 and 4, and the fourth at 10.
    for (UINT entry = 0; entry < stringId % 16; ++entry) {
        if (pos >= units) return 0;
        pos += 1 + data[pos];
    }
    if (pos >= units) return 0;
    const size_t length = data[pos];
    // An unused id is stored as length 0 and counts as missing. The second test keeps a text that
    // claims to run past the block from being read.
    if (length == 0 || pos + 1 + length > units) return 0;
    text.assign(reinterpret_cast<const char16_t*>(data + pos + 1), length);
    return int(length);
}

std::u16string QelLoadText(UINT stringId)
{
    // The table has to be loaded before the lookup. The lookup's result can be ignored, as a
    // failure leaves the text empty.
    QelLoadProgramStringTable();
    std::u16string text;
    LoadResourceStdString(stringId, QelGetProgramInstance(), text);
    return text;
}

std::u16string QelDialogText(UINT stringId)
{
    return QelExpandEscapes(QelLoadText(stringId));
}

// Works from left to right and consumes both characters of an escape, so an escaped backslash
// followed by n gives a backslash and an n, not a line break. A backslash at the end or before
// another character stays as it is.
std::u16string QelExpandEscapes(const std::u16string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            const char16_t next = text[i + 1];
            if (next == u'n' || next == u't' || next == u'\\') {
                out += next == u'n' ? u'\n' : next == u't' ? u'\t' : u'\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// TZorDialogEx

int TZorDialogEx::FindHelpId(int controlId) const
{
    // Only a pair with both ids 0 ends the walk, so a map without it would be read past its end.
    // The first matching pair wins.
    if (const QelHelpIdPair* map = GetHelpIdMap())
        for (; map->controlId != 0 || map->helpId != 0; ++map)
            if (map->controlId == controlId) return map->helpId;
    return 0;
}

// The result is written only for gestures, the help button and context help; for other messages
// the caller's value stays.
bool TZorDialogEx::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // A dialog has no window of the layer: the engine leaves its gestures
    // to the dialog's own widgets.
    if (message == WM_GESTURENOTIFY || message == WM_GESTURE) {
        const bool handled = message == WM_GESTURENOTIFY
                                 ? GetGestureEngine().OnGestureNotify(nullptr, wParam, lParam)
                                 : GetGestureEngine().OnGesture(nullptr, wParam, lParam);
        result = handled ? 1 : 0;
        return handled;
    }
    if (message == WM_DESTROY) {
        GetGestureEngine().OnDestroy(nullptr);
        return false;
    }
    // The high word is the notification code, and 0 is a plain click; the button's other
    // notifications are left alone.
    if (message == WM_COMMAND && LOWORD(wParam) == kQelHelpButtonId && HIWORD(wParam) == 0) {
        OnHelpButton();
        result = 0;
        return true;
    }
    const UINT contextHelp = GetRegisteredMessage(ZorRegisteredMessage::ContextHelp);
    // A registered message gets its number at run time. Number 0 has to be excluded, or WM_NULL
    // would be taken for a help request.
    if (contextHelp != 0 && message == contextHelp) {
        const bool handled = OnContextHelp(int(lParam));
        result = handled ? 1 : 0;
        return handled;
    }
    return false;
}

bool TZorDialogEx::OnGestureMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    return ProcessWindowMessage(message, wParam, lParam, result);
}

// Goes through the virtual ProcessWindowMessage, so that a derived dialog's override sees the
// destruction as well.
void TZorDialogEx::OnDestroyWindow()
{
    LRESULT result = 0;
    ProcessWindowMessage(WM_DESTROY, 0, 0, result);
}

// Packs the click back into the WM_COMMAND form that ProcessWindowMessage expects. Other commands
// end here without effect, so a derived dialog handles its own before calling this.
void TZorDialogEx::OnCommand(int id, int code)
{
    LRESULT result = 0;
    if (id == kQelHelpButtonId && code == QEL_BN_CLICKED)
        ProcessWindowMessage(WM_COMMAND, MAKEWPARAM(WORD(id), WORD(code)), 0, result);
}

void TZorDialogEx::OnHelpButton()
{
    const std::u16string topic = GetHelpTopicPath();
    if (!topic.empty()) QelShowHelpTopic(topic);
}

// The help id only decides whether help is offered; what opens is the topic of OnHelpButton, the
// same for every mapped control. True is returned even if that topic is empty.
bool TZorDialogEx::OnContextHelp(int controlId)
{
    const int helpId = FindHelpId(controlId);
    if (helpId == 0) return false;
    OnHelpButton();
    return true;
}

// ---------------------------------------------------------------------------
// THDPropertyPage

std::u16string THDPropertyPage::GetTitle() const
{
    return GetTemplate() && GetTemplate()->caption ? GetTemplate()->caption : u"";
}

bool THDPropertyPage::OnSetActive()
{
    // The first activation comes right after the page is created and keeps the controls as
    // creation left them. Later ones refill them from the page's data.
    if (m_activated) DoDataExchange(false);
    m_activated = true;
    return true;
}

void THDPropertyPage::OnOK()
{
    if (m_sheet) m_sheet->SheetOK();
}

void THDPropertyPage::OnCancel()
{
    if (m_sheet) m_sheet->SheetCancel();
}

bool THDPropertyPage::PreTranslateKey(UINT virtualKey, UINT modifiers)
{
    if (!m_sheet) return false;
    // Alt+F4 typed in a page has to close the whole sheet, not the page alone.
    if (virtualKey == 0x73 && (modifiers & QEL_KEY_ALT) && !(modifiers & QEL_KEY_CTRL)) {
        m_sheet->SheetCancel();
        return true;
    }
    if ((virtualKey == 0x0D || virtualKey == 0x2B) && !(modifiers & (QEL_KEY_CTRL | QEL_KEY_ALT))) {
        // The key counts as taken even if a page refuses, so that it does not also reach the
        // focused control. Shift is not tested, so Shift+Enter works like Enter.
        m_sheet->SheetOK();
        return true;
    }
    if ((virtualKey == 0x1B || virtualKey == 0x03) && !(modifiers & (QEL_KEY_CTRL | QEL_KEY_ALT))) {
        m_sheet->SheetCancel();
        return true;
    }
    return m_sheet->SheetKey(virtualKey, modifiers);
}

// ---------------------------------------------------------------------------
// THDPropertySheet

int THDPropertySheet::GetTabControlId() const
{
    if (const QelDlgTemplate* t = GetTemplate())
        for (size_t i = 0; i < t->count; ++i)
            if (t->items[i].kind == QelDlgCtl::Tabs) return t->items[i].id;
    return 0;
}

// The list keeps the bare pointer, so the page must live as long as it is listed. Before the sheet
// has a window only the list grows; OnInitDialog adds the tabs later.
void THDPropertySheet::AddPage(THDPropertyPage* page)
{
    if (!page) return;
    m_pages.push_back(page);
    page->SetSheet(this);
    if (HasWindow()) AddTab(GetTabControlId(), page->GetTitle());
}

void THDPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= int(m_pages.size())) return;
    // Fetched before the erase, after which the index means the next page.
    THDPropertyPage* page = m_pages[size_t(index)];
    if (HasWindow()) RemoveTab(GetTabControlId(), index);
    m_pages.erase(m_pages.begin() + index);
    if (index == m_current) {
        if (page->HasWindow()) {
            page->ShowWindow(false);
            // The answer is ignored: a page cannot refuse its removal.
            page->OnKillActivePage();
        }
        // Must precede SetActivePage. With pages A, B, C and B removed, index 1 would now name C,
        // and C would be asked to let go of a place it never had.
        m_current = -1;
        if (!m_pages.empty()) SetActivePage(0);
    } else if (index < m_current) {
        // The same page stays current: with page 2 current, removing page 0 makes it page 1.
        --m_current;
        if (HasWindow()) SelectTab(GetTabControlId(), m_current);
    }
}

// Accepts -1 and returns null for it, which GetActivePage needs while no page is current.
THDPropertyPage* THDPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

int THDPropertySheet::GetPageIndex(const THDPropertyPage* page) const
{
    if (!page) return -1;
    const auto found = std::find(m_pages.begin(), m_pages.end(), page);
    return found == m_pages.end() ? -1 : int(found - m_pages.begin());
}

THDPropertyPage* THDPropertySheet::GetActivePage() const
{
    return GetPage(m_current);
}

int THDPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= int(m_pages.size())) return 0;
    // Only the choice is stored; OnInitDialog passes it in again once the window exists.
    if (!HasWindow()) {
        m_current = index;
        return 1;
    }
    const int tabs = GetTabControlId();
    THDPropertyPage* current = GetActivePage();
    // Only a page that is on screen and really being left is asked, so choosing the current page
    // again does not apply it.
    if (current && m_current != index && current->HasWindow() && current->IsWindowVisible()) {
        if (!current->OnKillActivePage()) {
            // A click has already moved the tab by the time the page refuses, so the tab and the
            // focus are put back.
            SelectTab(tabs, m_current);
            current->SetFocusItem(current->GetFocusItem());
            return 0;
        }
        // Noted before the page is hidden, while the focus is still in it.
        current->RememberFocus(current->GetFocusItem());
        current->ShowWindow(false);
    }
    m_current = index;
    SelectTab(tabs, index);
    THDPropertyPage* page = m_pages[size_t(index)];
    // A page that is never visited gets no window, which is why SheetOK tests for one.
    if (!page->HasWindow()) {
        page->CreatePage(*this, tabs, index);
        const std::vector<int> stops = page->GetTabStopItems();
        if (!stops.empty()) page->SetFocusItem(stops.front());
        page->OnSetActive();
    } else if (!page->IsWindowVisible()) {
        page->ShowWindow(true);
        page->OnSetActive();
    }
    // Comes last so that it overrides the first tab stop. It is 0 until the page has been left
    // once.
    if (page->GetRememberedFocus() != 0) page->SetFocusItem(page->GetRememberedFocus());
    return 1;
}

BOOL THDPropertySheet::OnInitDialog()
{
    const int tabs = GetTabControlId();
    for (THDPropertyPage* page : m_pages)
        AddTab(tabs, page->GetTitle());
    // A page chosen before the window existed is kept; otherwise the first one opens. Without
    // pages the call fails on its range check and changes nothing.
    SetActivePage(m_current < 0 ? 0 : m_current);
    return TRUE;
}

void THDPropertySheet::OnCommand(int id, int code)
{
    if (id == GetTabControlId() && code == QEL_TCN_SELCHANGE) {
        SetActivePage(GetSelectedTab(id));
        return;
    }
    TZorDialogEx::OnCommand(id, code);
}

std::u16string THDPropertySheet::GetSheetHelpTopic() const
{
    std::u16string topic = GetHelpTopicPath();
    if (topic.empty())
        if (const THDPropertyPage* page = GetActivePage()) topic = page->GetHelpTopicPath();
    return topic;
}

// Context help lands here too, since OnContextHelp calls this virtual method.
void THDPropertySheet::OnHelpButton()
{
    const std::u16string topic = GetSheetHelpTopic();
    if (!topic.empty()) QelShowHelpTopic(topic);
}

bool THDPropertySheet::SheetOK()
{
    // An unvisited page has no controls to read. If page 1 of three refuses, page 0 has already
    // applied its values, page 2 is not asked and the sheet stays open.
    for (THDPropertyPage* page : m_pages)
        if (page->HasWindow() && !page->OnApply()) return false;
    if (!DoDataExchange(true)) return false;
    CloseSheet(IDOK);
    return true;
}

bool THDPropertySheet::SheetCancel()
{
    // Unlike SheetOK this also asks pages without a window, so OnQueryCancel must not count on
    // controls.
    for (THDPropertyPage* page : m_pages)
        if (!page->OnQueryCancel()) return false;
    CloseSheet(IDCANCEL);
    return true;
}

void THDPropertySheet::CloseSheet(int result)
{
    EndDialog(result);
}

bool THDPropertySheet::SheetKey(UINT virtualKey, UINT modifiers)
{
    const int count = int(m_pages.size());
    const bool ctrl = (modifiers & QEL_KEY_CTRL) != 0;
    const bool shift = (modifiers & QEL_KEY_SHIFT) != 0;
    if (ctrl && virtualKey == kVkTab) {
        if (count < 1) return true;
        const int from = m_current < 0 ? 0 : m_current;
        // Adding count before the modulo avoids a negative result: with three pages, back from 0
        // is (0 + 3 - 1) % 3 = 2, and forward from 2 is 0. The key is taken even if the page
        // refuses to be left.
        SetActivePage(shift ? (from + count - 1) % count : (from + 1) % count);
        return true;
    }
    if (ctrl && !shift && virtualKey >= '1' && virtualKey <= '9') {
        const int index = int(virtualKey - '1');
        // Ctrl+7 in a sheet of three pages does nothing but is still taken.
        if (index < count) SetActivePage(index);
        return true;
    }
    // F3 and F4 (without Alt, which makes Alt+F4) are the current page's.
    if ((virtualKey == kVkF3 || virtualKey == kVkF4) && !(modifiers & QEL_KEY_ALT)) {
        THDPropertyPage* page = GetActivePage();
        LRESULT result = 0;
        // The base ProcessWindowMessage does not handle WM_KEYDOWN, so the key counts as taken
        // only if the page overrides it.
        return page && page->ProcessWindowMessage(WM_KEYDOWN, WPARAM(virtualKey), 0, result);
    }
    return false;
}

/*
 * Presents a running show to screen readers as two accessible nodes, one for the current page and
 * its texts, one for the toolbar and its buttons. In both, child 0 is the node itself and child n
 * is the entry at index n - 1 of a list. The page node keeps no list: its queries rebuild the
 * texts from the page in the view's frame buffers, so an id holds only while the page and its
 * shown shapes stay the same. Places are worked out in window coordinates and moved to the screen
 * at the end; hit tests go the other way. Pressing a button is not done here but posted to the
 * view's window.
 */
#include "ruzu/view/ruzuviewaccessible.h"

#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "foundation/string/qelstring.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/window.h"
#include "platform/win/resource.h"
#include "ruzu/navigation/ruzumarker.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/ruzuhittest.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "ruzu/view/ruzutoolbar.h"
#include "ruzu/view/ruzuview.h"
#include "text/model/docbodyprops.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"

namespace Stsa {

namespace RuzuViewAccessibleImpl {

// The end page's own text.
constexpr UINT kEndPageText = 15010;

// The body's paragraphs as one text: a paragraph a line, a line break a
// space; empty when it holds no letter.
std::u16string BodyText(const DocTextBody& body)
{
    std::u16string text;
    for (const DocTextBody::ParagraphPtr& paragraph : body.GetParagraphs()) {
        if (!paragraph.Get()) continue;
        std::u16string line;
        // Runs of any other kind add nothing to the line.
        for (const Qel::Memory::SharePtr<IZorDocTextRun>& run : paragraph->GetRuns()) {
            if (!run.Get()) continue;
            if (run->GetKind() == IZorDocTextRun::kLineBreak) {
                line.push_back(u' ');
            } else if (run->GetKind() == IZorDocTextRun::kRegular) {
                const CQelStringW& t = static_cast<const CZorDocRegularTextRun&>(*run).GetText();
                line.append(t.GetString(), size_t(t.GetLength()));
            } else if (run->GetKind() == IZorDocTextRun::kField) {
                const CQelStringW& t = static_cast<const CZorDocTextField&>(*run).GetText();
                line.append(t.GetString(), size_t(t.GetLength()));
            }
        }
        // A paragraph of blanks alone is dropped before the separator is added, so "A", " ", "B"
        // gives "A\nB" without an empty line between.
        if (line.find_first_not_of(u" \t\v\r\n") == std::u16string::npos) continue;
        if (!text.empty()) text.push_back(u'\n');
        text += line;
    }
    return text;
}

// A null shape is no title, since the cast of a null pointer gives null.
bool IsTitle(IZorShape* shape)
{
    const auto* placeholder = dynamic_cast<const CZorPlaceholder*>(shape);
    return placeholder && IsTitleClass(placeholder->GetType());
}

// A client rectangle of the window on the screen.
bool ToScreen(HWND window, const RECT& client, RECT* screen)
{
    // The rectangle's top-left corner is the whole offset: with the window at (100, 50), the
    // client rectangle (10, 20, 30, 40) becomes (110, 70, 130, 90). On failure the output stays
    // untouched.
    RECT origin{};
    if (!screen || !window || !QelGetWindowScreenRect(window, &origin)) return false;
    *screen = RECT{client.left + origin.left, client.top + origin.top, client.right + origin.left,
                   client.bottom + origin.top};
    return true;
}

// The right and bottom edges lie outside, so two rectangles that touch never both hold a point and
// an empty one holds none.
bool Holds(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// The reverse of ToScreen for a point. The output pointer is not checked, so callers must pass a
// valid one.
bool ToClient(HWND window, POINT screen, POINT* client)
{
    RECT origin{};
    if (!window || !QelGetWindowScreenRect(window, &origin)) return false;
    *client = POINT{screen.x - origin.left, screen.y - origin.top};
    return true;
}

CZorSlideRuzuToolbar* ToolbarOf(CZorRuzuRunRuzuView* view)
{
    CZorRuzuToolbarHost* host = view ? view->GetToolbar() : nullptr;
    return host ? &host->GetToolbar() : nullptr;
}

} // namespace RuzuViewAccessibleImpl

using namespace RuzuViewAccessibleImpl;

// ---------------------------------------------------------------------------
// The page

CZorRuzuPageAccessible::~CZorRuzuPageAccessible() = default;

// Collects the shown shapes that have text, each with its window rectangle. Callers use the
// position in this list as the child id less one, so a change of order or filter here renumbers
// the children for names, places and hit tests alike.
std::vector<CZorRuzuPageAccessible::Text> CZorRuzuPageAccessible::GetTexts() const
{
    std::vector<Text> titles, others;
    CZorRuzuPage* page = m_view ? m_view->GetFrameBuffers().GetPage() : nullptr;
    CZorRuzuShapeContainer* shapes = page ? page->GetRuzuShapes() : nullptr;
    // A page without a slide, such as the end page, has no text children; AccName gives its text
    // as the name of the page itself.
    if (!shapes || !page->GetSlide()) return {};
    for (const std::unique_ptr<CZorRuzuShape>& shape : shapes->GetShapes()) {
        // What the audience sees: a shape that has not entered yet is not
        // read either.
        if (!shape || !IsRuzuShapeShown(*page, *shape)) continue;
        IZorShape* face = shape->GetForm() ? AsZorShape(shape->GetForm()) : nullptr;
        const DocTextBody* body = face ? face->GetTextBody(true) : nullptr;
        if (!body) continue;
        Text text{BodyText(*body), m_view->PageRectToWindowRect(shape->GetStartBounds())};
        if (text.text.empty()) continue;
        (IsTitle(face) ? titles : others).push_back(std::move(text));
    }
    // Titles are read first wherever they stand among the shapes; within each group the
    // container's order is kept.
    titles.insert(titles.end(), others.begin(), others.end());
    return titles;
}

int CZorRuzuPageAccessible::AccChildCount()
{
    return int(GetTexts().size());
}

// False means there is no such child or no place for the name; true with an empty name means the
// node exists but has nothing to say, as when no page is shown.
bool CZorRuzuPageAccessible::AccName(int child, std::u16string* name)
{
    if (!name) return false;
    name->clear();
    if (child > 0) {
        const std::vector<Text> texts = GetTexts();
        if (child > int(texts.size())) return false;
        *name = texts[size_t(child - 1)].text;
        return true;
    }
    CZorRuzuPage* page = m_view ? m_view->GetFrameBuffers().GetPage() : nullptr;
    if (!page) return true;
    const CZorSlidePage* slide = page->GetSlide();
    if (!slide) {
        CQelStringW text;
        text.LoadShortString(QelGetProgramInstance(), kEndPageText);
        *name = text.GetString();
        return true;
    }
    // The slide's number in its deck, as the window's status bar says it.
    const CZorRuzuMarker* marker = m_view->GetMarker();
    if (!marker) return true;
    for (const auto& document : marker->GetDocuments()) {
        const auto& pages = document->GetPages();
        // The slide is found by identity and counted within its own document, so in a list of
        // decks the third of twelve pages reads "Slide 3 of 12" whatever decks come before.
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->GetSlidePage() == slide) {
                CQelStringW text;
                text.Format(u"Slide %d of %d", int(i) + 1, int(pages.size()));
                *name = text.GetString();
                return true;
            }
    }
    return true;
}

int CZorRuzuPageAccessible::AccRole(int child)
{
    return child == 0 ? QEL_ROLE_DOCUMENT : QEL_ROLE_STATICTEXT;
}

bool CZorRuzuPageAccessible::AccLocation(int child, RECT* screen)
{
    if (!screen || !m_view) return false;
    RECT place = m_view->GetPageRect();
    if (child > 0) {
        const std::vector<Text> texts = GetTexts();
        if (child > int(texts.size())) return false;
        place = texts[size_t(child - 1)].place;
    }
    // An empty rectangle, which GetPageRect also gives without a page, counts as no location.
    if (place.right <= place.left || place.bottom <= place.top) return false;
    return ToScreen(AccWindow(), place, screen);
}

HWND CZorRuzuPageAccessible::AccWindow()
{
    return m_view ? m_view->GetWindow() : nullptr;
}

bool CZorRuzuPageAccessible::AccHitTest(POINT screen, IQelAccessibleNode** node, int* child)
{
    if (!node || !child || !m_view) return false;
    POINT client{};
    if (!ToClient(AccWindow(), screen, &client) || !Holds(m_view->GetPageRect(), client)) return false;
    *node = this;
    *child = 0;
    // The topmost text under the point, else the page.
    const std::vector<Text> texts = GetTexts();
    // Walks from the end, so the other texts are tried before the titles, which stand first in the
    // list. The counter is already the child id: 3 tests texts[2].
    for (int i = int(texts.size()); i > 0; --i)
        if (Holds(texts[size_t(i - 1)].place, client)) {
            *child = i;
            break;
        }
    return true;
}

CQelAccessibleProxy* CZorRuzuPageAccessible::AccProxy()
{
    // Made at the first request and kept, so later calls return the same proxy; this node owns it.
    if (!m_proxy) m_proxy = std::make_unique<CQelAccessibleProxy>(this);
    return m_proxy.get();
}

// ---------------------------------------------------------------------------
// The toolbar

CZorRuzuToolbarAccessible::~CZorRuzuToolbarAccessible() = default;

// Separators count as children too, which keeps child ids in step with the toolbar's button
// indices.
int CZorRuzuToolbarAccessible::AccChildCount()
{
    CZorSlideRuzuToolbar* toolbar = ToolbarOf(m_view);
    return toolbar ? toolbar->GetButtonCount() : 0;
}

bool CZorRuzuToolbarAccessible::AccName(int child, std::u16string* name)
{
    if (!name) return false;
    name->clear();
    if (child == 0) {
        *name = u"Slide Show Toolbar";
        return true;
    }
    CZorSlideRuzuToolbar* toolbar = ToolbarOf(m_view);
    if (!toolbar || child > toolbar->GetButtonCount()) return false;
    const CZorSlideRuzuToolbar::Button& button = toolbar->GetButtons()[size_t(child - 1)];
    // A separator is a valid child with an empty name.
    if (button.separator) return true;
    if (const char16_t* tip = RuzuToolbarTooltip(button.code)) *name = tip;
    return true;
}

int CZorRuzuToolbarAccessible::AccRole(int child)
{
    if (child == 0) return QEL_ROLE_TOOLBAR;
    CZorSlideRuzuToolbar* toolbar = ToolbarOf(m_view);
    // The 0 for a missing toolbar or an id past the end also serves the action methods, which go
    // on only for a push button.
    if (!toolbar || child > toolbar->GetButtonCount()) return 0;
    return toolbar->GetButtons()[size_t(child - 1)].separator ? QEL_ROLE_SEPARATOR : QEL_ROLE_PUSHBUTTON;
}

DWORD CZorRuzuToolbarAccessible::AccState(int child)
{
    CZorSlideRuzuToolbar* toolbar = ToolbarOf(m_view);
    // The toolbar hides when the pointer rests, and so do its buttons.
    if (!toolbar || !toolbar->IsInSight()) return QEL_STATE_INVISIBLE | QEL_STATE_OFFSCREEN;
    // Only buttons can be unavailable; the toolbar itself, child 0, skips this test.
    if (child > 0 && !toolbar->IsButtonEnabled(child - 1)) return QEL_STATE_UNAVAILABLE;
    return 0;
}

bool CZorRuzuToolbarAccessible::AccDefaultAction(int child, std::u16string* action)
{
    if (!action || child == 0 || AccRole(child) != QEL_ROLE_PUSHBUTTON) return false;
    *action = u"Press";
    return true;
}

bool CZorRuzuToolbarAccessible::AccDoDefaultAction(int child)
{
    CZorSlideRuzuToolbar* toolbar = ToolbarOf(m_view);
    // The role test comes first: it turns away the toolbar itself, separators and ids past the
    // end, so the index child - 1 names a real button when its enabled state is asked.
    if (!toolbar || AccRole(child) != QEL_ROLE_PUSHBUTTON || !toolbar->IsButtonEnabled(child - 1))
        return false;
    // Posting returns before the press is handled, so the caller does not wait for whatever the
    // button starts. True says only that the message was queued. It carries the zero-based index:
    // child 3 sends 2.
    return PostMessageW(AccWindow(), kRuzuAccessiblePressMessage, WPARAM(child - 1), 0) != FALSE;
}

bool CZorRuzuToolbarAccessible::AccLocation(int child, RECT* screen)
{
    CZorSlideRuzuToolbar* toolbar = ToolbarOf(m_view);
    if (!screen || !toolbar || child > toolbar->GetButtonCount()) return false;
    RECT place{};
    if (child == 0)
        toolbar->GetRect(&place);
    else
        place = toolbar->GetButtonRect(child - 1);
    if (place.right <= place.left || place.bottom <= place.top) return false;
    return ToScreen(AccWindow(), place, screen);
}

HWND CZorRuzuToolbarAccessible::AccWindow()
{
    return m_view ? m_view->GetWindow() : nullptr;
}

bool CZorRuzuToolbarAccessible::AccHitTest(POINT screen, IQelAccessibleNode** node, int* child)
{
    CZorSlideRuzuToolbar* toolbar = ToolbarOf(m_view);
    // Unlike AccLocation, which still gives a place, a hidden toolbar is never hit.
    if (!node || !child || !toolbar || !toolbar->IsInSight()) return false;
    POINT client{};
    if (!ToClient(AccWindow(), screen, &client)) return false;
    RECT strip{};
    toolbar->GetRect(&strip);
    // Inside the strip the toolbar's own index is raised by one: button 0 becomes child 1, and an
    // index of -1 would become child 0, the toolbar itself.
    if (!Holds(strip, client)) return false;
    *node = this;
    *child = toolbar->HitTest(client) + 1;
    return true;
}

CQelAccessibleProxy* CZorRuzuToolbarAccessible::AccProxy()
{
    if (!m_proxy) m_proxy = std::make_unique<CQelAccessibleProxy>(this);
    return m_proxy.get();
}

} // namespace Stsa

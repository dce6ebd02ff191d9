// What screen readers see of a show's window, under its drawing area: the
// page on screen as a presentation document named as the window's status bar
// names a slide ("Slide 2 of 6"; the end page by its own text), whose
// children are the texts of its shown shapes in reading order (the title
// first, then the other shapes as they are drawn, each at its place), and
// the on-screen toolbar with its buttons, each named by its tooltip, grey
// where it cannot run, shown only while the toolbar is, and pressed by its
// action as by the pointer.
#pragma once

#include "platform/ui/accessible.h"

#include <memory>
#include <string>
#include <vector>

namespace Stsa {

class CZorRuzuRunRuzuView;

// The page on screen.
class CZorRuzuPageAccessible final : public IQelAccessibleNode
{
public:
    explicit CZorRuzuPageAccessible(CZorRuzuRunRuzuView* view) : m_view(view) {}
    ~CZorRuzuPageAccessible();
    CZorRuzuPageAccessible(const CZorRuzuPageAccessible&) = delete;
    CZorRuzuPageAccessible& operator=(const CZorRuzuPageAccessible&) = delete;

    // The texts of the page as a screen reader reads them, in order, each
    // with its place in the window (client pixels).
    struct Text
    {
        std::u16string text;
        RECT place{};
    };
    std::vector<Text> GetTexts() const;

    int AccChildCount() override;
    IQelAccessibleNode* AccChild(int) override { return nullptr; }
    bool AccName(int child, std::u16string* name) override;
    int AccRole(int child) override;
    DWORD AccState(int) override { return 0; }
    bool AccDefaultAction(int, std::u16string*) override { return false; }
    bool AccDoDefaultAction(int) override { return false; }
    bool AccLocation(int child, RECT* screen) override;
    HWND AccWindow() override;
    bool AccHitTest(POINT screen, IQelAccessibleNode** node, int* child) override;
    bool AccGrabFocus(int) override { return false; }
    bool AccKeys(int, QelAccKeys*) override { return false; }
    CQelAccessibleProxy* AccProxy() override;

private:
    CZorRuzuRunRuzuView* m_view;
    std::unique_ptr<CQelAccessibleProxy> m_proxy;
};

// The on-screen toolbar.
class CZorRuzuToolbarAccessible final : public IQelAccessibleNode
{
public:
    explicit CZorRuzuToolbarAccessible(CZorRuzuRunRuzuView* view) : m_view(view) {}
    ~CZorRuzuToolbarAccessible();
    CZorRuzuToolbarAccessible(const CZorRuzuToolbarAccessible&) = delete;
    CZorRuzuToolbarAccessible& operator=(const CZorRuzuToolbarAccessible&) = delete;

    int AccChildCount() override;
    IQelAccessibleNode* AccChild(int) override { return nullptr; }
    bool AccName(int child, std::u16string* name) override;
    int AccRole(int child) override;
    DWORD AccState(int child) override;
    bool AccDefaultAction(int child, std::u16string* action) override;
    // Presses the button: its command runs once the window's messages come
    // round (it may end the show, and this object with it).
    bool AccDoDefaultAction(int child) override;
    bool AccLocation(int child, RECT* screen) override;
    HWND AccWindow() override;
    bool AccHitTest(POINT screen, IQelAccessibleNode** node, int* child) override;
    bool AccGrabFocus(int) override { return false; }
    bool AccKeys(int, QelAccKeys*) override { return false; }
    CQelAccessibleProxy* AccProxy() override;

private:
    CZorRuzuRunRuzuView* m_view;
    std::unique_ptr<CQelAccessibleProxy> m_proxy;
};

// The message a toolbar button's action posts to the show's window: wParam
// the button's index.
constexpr UINT kRuzuAccessiblePressMessage = 0x0400 + 0x171;

} // namespace Stsa

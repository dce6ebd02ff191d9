// The interaction modes of a show view: the holder passes everything to the
// current editor, falls back to the default one, answers without an editor,
// and a mode's Escape mirrored to the other views of the show ends the mode
// there too.
#include "platform/win/message.h"
#include "ruzu/view/stateeditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RuzuStateEditorTest {

using namespace Stsa;

class FakeView final : public IZorRuzuStateEditorView
{
public:
    void RequestNotification(int code) override { notifications.push_back(code); }
    void MirrorPointer(int kind, POINT point, int extra) override
    {
        for (CZorRuzuStateEditorHolder* other : others)
            other->OnMirroredPointer(kind, point, extra);
    }
    void MirrorKey(int kind, int key, int repeat, int flags) override
    {
        for (CZorRuzuStateEditorHolder* other : others)
            other->OnMirroredKey(kind, key, repeat, flags);
    }
    std::vector<int> notifications;
    std::vector<CZorRuzuStateEditorHolder*> others;
};

// A temporary mode (as ink or the break screen are): Escape leaves it in
// this view and, mirrored, in the others.
class TempEditor final : public IZorRuzuModeEditor
{
public:
    TempEditor(CZorRuzuStateEditorHolder& holder, IZorRuzuStateEditorView& view, std::string& log)
        : m_holder(holder), m_view(view), m_log(log)
    {}
    ~TempEditor() override { m_log += "gone;"; }
    int GetMode() override { return kRuzuModeInk; }
    UINT GetCommandId() override { return 34470; }
    int OnLButtonDown(HDC, POINT p) override
    {
        m_log += "down" + std::to_string(p.x) + ";";
        m_view.MirrorPointer(kRuzuMirrorPress, p, 0);
        return 1;
    }
    int OnLButtonUp(HDC, POINT) override { return 1; }
    int OnMouseMove(HDC, POINT) override { return 1; }
    int OnMouseWheel(HDC, POINT, int, int) override { return 1; }
    int OnKeyDown(int key, int repeat, int flags) override
    {
        if (key != VK_ESCAPE) return 0;
        m_view.MirrorKey(kRuzuMirrorPress, key, repeat, flags);
        m_holder.RestoreDefaultEditor();
        return 1;
    }
    void OnTimer(UINT_PTR) override {}
    void SetCursorObject(std::unique_ptr<CZorRuzuCursor>) override {}
    HCURSOR GetCursor() override { return reinterpret_cast<HCURSOR>(uintptr_t(7)); }
    void OnZoomChanged() override {}
    void OnMirroredPointer(int kind, POINT p, int) override
    {
        m_log += "mirrored" + std::to_string(kind) + "@" + std::to_string(p.x) + ";";
    }
    void OnMirroredKey(int, int key, int, int) override
    {
        if (key == VK_ESCAPE) m_holder.RestoreDefaultEditor();
    }
    void Draw(HDC, const RECT&) override {}
    void Reset() override { m_log += "reset;"; }
    void Exit() override {}

private:
    CZorRuzuStateEditorHolder& m_holder;
    IZorRuzuStateEditorView& m_view;
    std::string& m_log;
};

class Input final : public IZorRuzuDefaultInput
{
public:
    void OnPresenterClick(POINT p) override { log += "click" + std::to_string(p.x) + ";"; }
    void OnPresenterWheel(int delta) override { log += "wheel" + std::to_string(delta) + ";"; }
    void OnPresenterKey(int key) override { log += "key" + std::to_string(key) + ";"; }
    std::string log;
};

TEST(RuzuStateEditor, HolderWithoutEditorAnswersAsTheArrow)
{
    FakeView view;
    CZorRuzuStateEditorHolder holder(&view);
    EXPECT_EQ(holder.GetMode(), 0);
    EXPECT_EQ(holder.GetCommandId(), 0u);
    EXPECT_EQ(holder.OnLButtonUp(nullptr, POINT{1, 1}), 0);
    EXPECT_EQ(holder.OnKeyDown(VK_RETURN, 1, 0), 0);
    EXPECT_EQ(holder.GetCursor(), RuzuArrowCursor());
    EXPECT_EQ(holder.GetCurrentEditor(), nullptr);
    // A cursor object handed to it is deleted (the sanitizer checks).
    holder.SetCursorObject(std::make_unique<CZorRuzuCursor>());
    holder.RestoreDefaultEditor();
    EXPECT_EQ(view.notifications, std::vector<int>{6});
}

TEST(RuzuStateEditor, DefaultEditorTakesThePresentersSteps)
{
    FakeView view;
    Input input;
    CZorRuzuStateEditorHolder holder(&view);
    holder.SetEditor(CreateDefaultStateEditor(&input, nullptr), true);
    EXPECT_EQ(holder.GetMode(), kRuzuModeDefault);
    EXPECT_EQ(holder.GetCursor(), RuzuArrowCursor());
    holder.OnLButtonUp(nullptr, POINT{12, 3});
    holder.OnMouseWheel(nullptr, POINT{0, 0}, 0, -120);
    holder.OnKeyDown('3', 1, 0);
    EXPECT_EQ(input.log, "click12;wheel-120;key51;");
    holder.SetCursorObject(std::make_unique<CZorRuzuCursor>(reinterpret_cast<HCURSOR>(uintptr_t(9))));
    EXPECT_EQ(holder.GetCursor(), reinterpret_cast<HCURSOR>(uintptr_t(9)));
    EXPECT_EQ(CreateDefaultStateEditor(nullptr, nullptr), nullptr);
}

TEST(RuzuStateEditor, TemporaryModeFallsBackToTheLastChosenDefault)
{
    FakeView view;
    Input input;
    std::string log;
    CZorRuzuStateEditorHolder holder(&view);
    auto pointer = CreateDefaultStateEditor(&input, nullptr);
    holder.SetEditor(pointer, true);
    holder.SetEditor(std::make_shared<TempEditor>(holder, view, log), false);
    EXPECT_EQ(holder.GetMode(), kRuzuModeInk);
    EXPECT_EQ(holder.GetCommandId(), 34470u);
    EXPECT_EQ(holder.GetDefaultEditor(), pointer.get());
    // Escape: the ink editor goes, the default pointer is back.
    holder.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(holder.GetEditor(), pointer.get());
    EXPECT_EQ(log, "gone;");
    // Falling back while the default is current only resets it and
    // refreshes the cursor.
    view.notifications.clear();
    holder.RestoreDefaultEditor();
    EXPECT_EQ(holder.GetEditor(), pointer.get());
    EXPECT_EQ(view.notifications, std::vector<int>{6});
}

TEST(RuzuStateEditor, EscapeAndPressesAreMirroredToTheOtherViews)
{
    FakeView first, second;
    Input input;
    std::string log1, log2;
    CZorRuzuStateEditorHolder one(&first), two(&second);
    first.others = {&two};
    second.others = {&one};
    one.SetEditor(CreateDefaultStateEditor(&input, nullptr), true);
    two.SetEditor(CreateDefaultStateEditor(&input, nullptr), true);
    one.SetEditor(std::make_shared<TempEditor>(one, first, log1), false);
    two.SetEditor(std::make_shared<TempEditor>(two, second, log2), false);

    one.OnLButtonDown(nullptr, POINT{40, 2});
    EXPECT_EQ(log1, "down40;");
    EXPECT_EQ(log2, "mirrored0@40;");
    one.OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(one.GetMode(), kRuzuModeDefault);
    EXPECT_EQ(two.GetMode(), kRuzuModeDefault);
}

} // namespace RuzuStateEditorTest

// The workspace's orientation: its stored value, the dock sides it leaves,
// the switch between the orientations' stored layouts, and the two layouts
// of the workspace bar.
#include "../barframefixtures.h"
#include "../framefakes.h"
#include "frame/bars/toolbar.h"
#include "frame/manager/bars/barmanager.h"
#include "frame/manager/workspace/workspacetype.h"
#include "platform/registry/registry.h"
#include "platform/ui/skin.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace workspace_test {

// Every registry access here goes through this key under HKEY_CURRENT_USER: the fake owner and the
// frame hand it to the code under test, and ReadStored and Store use it directly. Both sides must
// name the same key, or the stored value checks would look in the wrong place.
constexpr const char16_t* kRoot = u"Software\\Pellimore\\Test\\Workspace";

// The settings store in a folder of the test's own.
struct Settings final : QelFrameFakes::SettingsFolder
{
    // Tests declare this before the objects that use the store, so it is destroyed after them.
    Settings() : SettingsFolder("qelworkspace") {}
};

// Records what a change of orientation asks, with the orientation's name
// at each step.
struct Owner final : IQelWorkspaceOwner
{
    // Set by hand after construction, because the type's constructor already needs the owner. It
    // must be set before any recorded call, since Record uses it unchecked.
    CQelWorkspaceType* type = nullptr;
    std::vector<std::u16string> calls;
    std::u16string GetWorkspaceRegistryName() override { return kRoot; }
    bool SaveWorkspaceDockLayout() override { return Record(u"save"); }
    void DestroyWorkspaceBars() override { Record(u"destroy"); }
    bool LoadWorkspaceDockLayout() override { return Record(u"load"); }
    bool RelayoutWorkspace() override { return Record(u"layout"); }
    // Asks for the name at the moment of the call, so each entry shows whether the orientation had
    // already switched, as in "save:HORIZON" and then "load:VERTICAL". It returns true throughout,
    // so no step reports a failure that could cut the sequence short.
    bool Record(const std::u16string& what)
    {
        calls.push_back(what + u":" + type->GetOrientationName());
        return true;
    }
};

// False means that no value could be read. Callers preset their variable to 99, which is no
// orientation, so an untouched variable cannot pass for 0 or 1.
bool ReadStored(DWORD* value)
{
    CQelRegistry registry(kRoot, HKEY_CURRENT_USER);
    return registry.GetDwordValue(nullptr, CQelWorkspaceType::kValueName, value) != FALSE;
}

// Returns void because ASSERT_TRUE needs that. A failed write ends only this helper, and the
// calling test runs on with the failure recorded.
void Store(DWORD value)
{
    CQelRegistry registry(kRoot, HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.WriteDwordValue(nullptr, CQelWorkspaceType::kValueName, value));
}

TEST(WorkspaceOrientation, StoredValueIsReadOnceAndUnknownValuesReadAsHorizontal)
{
    struct Case
    {
        int stored; // -1: none
        int orientation;
        const char16_t* name;
    };
    const Case cases[] = {
        {-1, 0, u"HORIZON"},
        {0, 0, u"HORIZON"},
        {1, 1, u"VERTICAL"},
        {7, 0, u"HORIZON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Settings settings;
        // For -1 the write is skipped, so that the value is really absent. Cast to DWORD it would
        // be stored as 0xFFFFFFFF, which tests an unknown value instead of a missing one.
        if (c.stored >= 0) Store(DWORD(c.stored));
        Owner owner;
        CQelWorkspaceType type(&owner);
        owner.type = &type;
        // The first question comes after Store, so this answer must reflect the stored value. The
        // later check repeats it after the store has been changed to the opposite.
        EXPECT_EQ(type.GetOrientation(), c.orientation);
        EXPECT_EQ(type.GetOrientationName(), c.name);
        EXPECT_EQ(type.IsVertical(), c.orientation == 1);
        EXPECT_EQ(type.IsHorizontalLayout(), c.orientation != 1);
        // A change made outside the program is not seen any more.
        Store(c.orientation == 1 ? 0 : 1);
        EXPECT_EQ(type.GetOrientation(), c.orientation);
        // The frame's creation writes the orientation back.
        EXPECT_TRUE(type.SetOrientation(type.GetOrientation()));
        // The store holds the opposite value by now, so this proves that setting an unchanged
        // orientation still writes. With 7 stored at first, the value goes from 7 to 1 by the
        // outside change and then to 0 by SetOrientation.
        DWORD value = 99;
        ASSERT_TRUE(ReadStored(&value));
        EXPECT_EQ(value, DWORD(c.orientation));
    }
}

TEST(WorkspaceOrientation, NamesCaptionsAndDockSides)
{
    Settings settings;
    Owner owner;
    CQelWorkspaceType type(&owner);
    owner.type = &type;
    EXPECT_EQ(CQelWorkspaceType::GetOrientationCount(), 2);
    // The caption ids run against the orientation numbers: 0 has the higher id. An index past the
    // end gives -1, while the name lookup falls back to "Default" and not to HORIZON, the name an
    // unknown stored value gets.
    EXPECT_EQ(CQelWorkspaceType::GetOrientationCaptionId(0), 22221);
    EXPECT_EQ(CQelWorkspaceType::GetOrientationCaptionId(1), 22220);
    EXPECT_EQ(CQelWorkspaceType::GetOrientationCaptionId(2), -1);
    EXPECT_EQ(CQelWorkspaceType::GetOrientationName(5), u"Default");
    for (int side = 0; side < 4; ++side)
        EXPECT_TRUE(type.AcceptsDockSide(side)) << side;
    ASSERT_TRUE(type.SetOrientation(1));
    // Indexed by dock side: vertical accepts sides 0 and 2 and refuses 1 and 3, whereas horizontal
    // accepted all four above.
    const bool accepted[] = {true, false, true, false};
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(type.AcceptsDockSide(side), accepted[side]) << side;
    // An unknown orientation changes nothing and stores nothing.
    EXPECT_FALSE(type.SetOrientation(2));
    EXPECT_FALSE(type.ChangeOrientation(-1));
    // Covers two things: the refused change stopped before saving or destroying bars, and the
    // successful SetOrientation(1) did not involve the owner either. Only ChangeOrientation runs
    // the steps.
    EXPECT_TRUE(owner.calls.empty());
    DWORD value = 99;
    ASSERT_TRUE(ReadStored(&value));
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(type.GetOrientation(), 1);
}

TEST(WorkspaceOrientation, ChangeSavesUnderTheOldNameAndLoadsUnderTheNew)
{
    Settings settings;
    Owner owner;
    CQelWorkspaceType type(&owner);
    owner.type = &type;
    EXPECT_TRUE(type.ChangeOrientation(1));
    // The name has to switch between destroy and load. It is part of the key that layouts are
    // stored under, so a save after the switch would put the horizontal layout in the vertical
    // one's place.
    const std::vector<std::u16string> toVertical = {u"save:HORIZON", u"destroy:HORIZON", u"load:VERTICAL",
                                                    u"layout:VERTICAL"};
    EXPECT_EQ(owner.calls, toVertical);
    // The same orientation again still goes through every step.
    owner.calls.clear();
    EXPECT_TRUE(type.ChangeOrientation(1));
    const std::vector<std::u16string> again = {u"save:VERTICAL", u"destroy:VERTICAL", u"load:VERTICAL",
                                               u"layout:VERTICAL"};
    EXPECT_EQ(owner.calls, again);
    DWORD value = 99;
    ASSERT_TRUE(ReadStored(&value));
    EXPECT_EQ(value, 1u);
}

const int kItems[] = {0x7300, 0x7301, 0};
// Both bars differ only in their id and have the visible style, so a bar that is not docked later
// in the test owes that to a stored layout and not to this table.
const QelBarDescriptor kTable[] = {
    {100, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {101, 0, kItems, 0, 1, 0, 1, 0, QEL_BAR_STYLE_VISIBLE},
    {-1, 0, nullptr, 0, 0, 0, 0, 0, 0},
};

// A frame with a window of its own (a record without a display).
struct Frame final : QelFrameFakes::BarFrame
{
    Frame() : BarFrame(kRoot) {}
};

// False covers a missing bar as well as one that is not docked; true needs both the bar and its
// docked state.
bool Docked(CQelFrameBarManager& manager, int id)
{
    CQelToolBar* bar = manager.GetBars().FindBar(id);
    return bar && bar->IsDocked();
}

TEST(WorkspaceOrientation, EachOrientationKeepsItsOwnDockLayout)
{
    Settings settings;
    Frame frame;
    // Held by pointer so that it can be destroyed in mid-test while the frame and the settings
    // live on.
    auto manager = std::make_unique<CQelFrameBarManager>(&frame);
    manager->RegisterToolbarSet(u"Set", kTable, nullptr, 0);
    manager->SelectToolbarSet(u"Set");
    manager->RecalcLayout(RECT{0, 0, 800, 600});
    EXPECT_FALSE(manager->LoadDockLayout()); // nothing stored yet
    EXPECT_EQ(manager->GetDockLayoutKey(), std::u16string(kRoot) + u"\\Set\\HORIZON");
    // This hidden state is what the change to vertical must save under HORIZON, and what the
    // return to horizontal must bring back.
    ASSERT_TRUE(manager->RuzuBar(101, false));
    EXPECT_FALSE(Docked(*manager, 101));

    // Vertical has no layout of its own yet: the set's default.
    EXPECT_TRUE(manager->ChangeWorkspaceOrientation(1));
    EXPECT_EQ(manager->GetDockLayoutKey(), std::u16string(kRoot) + u"\\Set\\VERTICAL");
    EXPECT_TRUE(Docked(*manager, 100));
    EXPECT_TRUE(Docked(*manager, 101));

    // Back to horizontal: the hidden bar stays hidden.
    EXPECT_TRUE(manager->ChangeWorkspaceOrientation(0));
    EXPECT_TRUE(Docked(*manager, 100));
    EXPECT_FALSE(Docked(*manager, 101));

    // A new start finds the orientation and its layout.
    manager.reset();
    // Nothing is handed over from the first manager, so the hidden bar can only come from the
    // store. The set is selected before loading because its name is part of the layout key.
    auto again = std::make_unique<CQelFrameBarManager>(&frame);
    again->RegisterToolbarSet(u"Set", kTable, nullptr, 0);
    again->SelectToolbarSet(u"Set");
    EXPECT_TRUE(again->LoadDockLayout());
    EXPECT_EQ(again->GetWorkspaceOrientation(), 0);
    EXPECT_FALSE(Docked(*again, 101));
}

// Records what a layout does to the window. MoveTo leaves the current flag alone, so a test has to
// set it itself to stand for a window that is already laid out.
struct FakeWindow final : IQelWorkspaceBarWindow
{
    RECT rect{};
    RECT client{};
    bool current = false;
    int placement = 0;
    int refreshes = 0;
    int quietRefreshes = 0;
    SIZE preferred{120, 80};
    RECT GetRect() override { return rect; }
    void MoveTo(const RECT& r) override { rect = r; }
    void SetClientRect(const RECT& r) override { client = r; }
    bool IsLayoutCurrent() override { return current; }
    // Painting and quiet refreshes are counted apart, so a test can tell which kind a layout asked
    // for.
    void Refresh(bool paint) override { ++(paint ? refreshes : quietRefreshes); }
    int GetPlacement(const RECT&) override { return placement; }
    SIZE GetPreferredSize() override { return preferred; }
};

// Stands in for the bar and keeps what a layout sets. Its own rect comes from SetRect and is
// separate from the window's rect, which MoveTo changes.
struct FakeFace final : IQelWorkspaceBarFace
{
    FakeWindow window;
    bool shown = true;
    int state = 2;
    SIZE stored{0, 0};
    // Four different values, so that a mixed-up side shows in the expected rectangles.
    RECT insets{2, 3, 4, 5};
    bool floating = false;
    int side = 0;
    RECT rect{};
    // Starts at -1, so a placement of 0 passed on by a layout differs from no call at all.
    int placement = -1;
    RECT slider{};
    bool paneOpen = false;
    bool IsBarShown() override { return shown; }
    int GetState() override { return state; }
    SIZE GetStoredSize() override { return stored; }
    void SetSize(SIZE s) override { stored = s; }
    RECT GetInsets() override { return insets; }
    IQelWorkspaceBarWindow* GetBarWindow() override { return &window; }
    bool IsFloatingState() override { return floating; }
    int GetDockSide() override { return side; }
    void SetRect(const RECT& r) override { rect = r; }
    void SetPlacement(int p) override { placement = p; }
    void PlaceSlider(const RECT& r) override { slider = r; }
    bool IsSlidingPaneOpen() override { return paneOpen; }
    void CloseSlidingPane() override { paneOpen = false; }
};

// RECT is a plain struct without a comparison. The tests use this inside EXPECT_TRUE, so a
// mismatch is reported without the coordinates.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WorkspaceLayout, Measure)
{
    // The order is margin, height, width. The sliding size follows from them: 4 + 22 + 8 = 34 wide
    // and 96 + 8 = 104 high.
    const QelWorkspaceSlideMetrics metrics{4, 96, 22};
    struct Case
    {
        bool vertical;
        int state;
        bool shown;
        bool current;
        bool floating;
        SIZE stored;
        SIZE expected;
    };
    // The second and fourth rows store the same {0, 60} and differ only in the current flag: a
    // laid out window keeps even a half-empty size, otherwise one zero side is enough to use the
    // preferred size. In the last row, state 5 is unknown to the vertical layout and measures as
    // nothing.
    const Case cases[] = {
        {false, 2, false, true, false, {50, 60}, {0, 0}},   // hidden
        {false, 2, true, true, false, {0, 60}, {0, 60}},    // laid out: the stored size
        {false, 2, true, false, false, {50, 60}, {50, 60}}, // a whole stored size
        {false, 2, true, false, false, {0, 60}, {120, 80}}, // none: the preferred size
        {true, 0, true, false, false, {50, 60}, {24, 60}},  // folded: the slider's width
        {true, 0, false, false, false, {50, 60}, {0, 0}},
        {true, 1, true, false, false, {50, 60}, {34, 104}}, // sliding out
        {true, 1, false, false, false, {50, 60}, {0, 0}},
        {true, 2, true, false, true, {50, 60}, {34, 104}}, // open but floating
        {true, 2, true, false, false, {0, 0}, {120, 80}},  // open: as horizontal
        {true, 5, true, false, false, {50, 60}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vertical << " state " << c.state << " shown " << c.shown);
        FakeFace face;
        face.state = c.state;
        face.shown = c.shown;
        face.window.current = c.current;
        face.floating = c.floating;
        face.stored = c.stored;
        CQelHorizonLayout horizon;
        CQelVerticalLayout vertical(metrics);
        // The cast gives both branches the interface type, so the reference binds to one of the
        // two objects above without a copy.
        IQelWorkspaceLayout& layout = c.vertical ? static_cast<IQelWorkspaceLayout&>(vertical) : horizon;
        const SIZE size = layout.Measure(face);
        EXPECT_EQ(size.cx, c.expected.cx);
        EXPECT_EQ(size.cy, c.expected.cy);
    }
}

// The orientation's own vertical layout takes its sizes from the skin in
// force (metrics 65571 margin, 65572 height, 65574 width of category 1).
TEST(WorkspaceLayout, TheVerticalLayoutsSizesComeFromTheSkin)
{
    // Read before anything changes, both to compare with and to restore at the end.
    const int before[] = {QelSkinPartMetric(65571, 1), QelSkinPartMetric(65572, 1),
                          QelSkinPartMetric(65574, 1)};
    const QelWorkspaceSlideMetrics skin = QelSkinWorkspaceSlideMetrics();
    EXPECT_EQ(skin.margin, before[0]);
    EXPECT_EQ(skin.height, before[1]);
    EXPECT_EQ(skin.width, before[2]);
    // Built without metrics, unlike in the other tests. It has to ask the skin on each call,
    // because the same object is measured again after the metrics change.
    CQelVerticalLayout layout;
    FakeFace face;
    face.state = 1;
    face.shown = true;
    SIZE size = layout.Measure(face);
    EXPECT_EQ(size.cx, before[0] + before[2] + 8);
    EXPECT_EQ(size.cy, before[1] + 8);
    // Another skin's sizes apply at once.
    QelSetSkinMetric(65571, 7);
    QelSetSkinMetric(65572, 70);
    // Only margin and height were changed, so the width part stays at before[2] and the height
    // becomes 70 + 8 = 78.
    size = layout.Measure(face);
    EXPECT_EQ(size.cx, 7 + before[2] + 8);
    EXPECT_EQ(size.cy, 78);
    face.side = 0;
    layout.PlaceInsetForSlider(face, RECT{0, 0, 100, 200});
    EXPECT_EQ(face.rect.left, 7);
    // The metrics are set outside the layout object and would outlast this test. The checks above
    // are EXPECTs, which do not return, so this runs even after a mismatch.
    QelSetSkinMetric(65571, before[0]);
    QelSetSkinMetric(65572, before[1]);
}

TEST(WorkspaceLayout, PlaceInsetsTheClientAndKeepsTheSize)
{
    const RECT r{10, 20, 210, 320};
    FakeFace face;
    face.window.placement = 7;
    CQelHorizonLayout horizon;
    horizon.Place(face, r);
    EXPECT_TRUE(face.window.rect == r);
    // The insets {2, 3, 4, 5} applied to r: 10 + 2, 20 + 3, 210 - 4 and 320 - 5. The stored size
    // below is that of the whole rectangle, 200 by 300, without the insets.
    EXPECT_TRUE((face.window.client == RECT{12, 23, 206, 315}));
    EXPECT_EQ(face.placement, 7);
    EXPECT_EQ(face.stored.cx, 200);
    EXPECT_EQ(face.stored.cy, 300);
    EXPECT_EQ(face.window.refreshes, 1);
    // Laid out already at that rectangle: nothing again.
    face.window.current = true;
    horizon.Place(face, r);
    EXPECT_EQ(face.window.refreshes, 1);
    // An inverted rectangle stores no negative size.
    face.window.current = false;
    // The differences are 40 - 50 = -10 and 30 - 50 = -20, and both must be stored as 0.
    horizon.Place(face, RECT{50, 50, 40, 30});
    EXPECT_EQ(face.stored.cx, 0);
    EXPECT_EQ(face.stored.cy, 0);
}

TEST(WorkspaceLayout, VerticalPlacesByState)
{
    const QelWorkspaceSlideMetrics metrics{4, 96, 22};
    CQelVerticalLayout layout(metrics);
    const RECT r{0, 0, 100, 200};
    {
        SCOPED_TRACE("folded: window and slider take the rectangle");
        FakeFace face;
        face.state = 0;
        layout.Place(face, r);
        EXPECT_TRUE(face.window.rect == r);
        EXPECT_TRUE(face.window.client == r);
        EXPECT_TRUE(face.slider == r);
    }
    // Placement 0 insets the left edge by 2 and keeps the right one; any other value insets the
    // right by 4 and keeps the left. Top and bottom are inset either way. The stored size must
    // stay untouched, or the sliding size would replace the one kept for the open state.
    for (const int placement : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "sliding out, placement " << placement);
        FakeFace face;
        face.state = 1;
        face.window.placement = placement;
        layout.Place(face, r);
        // Only the edge away from the frame's side is inset; no size kept.
        const RECT expected = placement ? RECT{0, 3, 96, 195} : RECT{2, 3, 100, 195};
        EXPECT_TRUE(face.window.client == expected);
        EXPECT_EQ(face.stored.cx, 0);
    }
    {
        SCOPED_TRACE("open: a sliding pane closes first");
        FakeFace face;
        face.state = 2;
        face.paneOpen = true;
        layout.Place(face, r);
        EXPECT_FALSE(face.paneOpen);
        // The quiet kind is expected here, a Refresh without painting.
        EXPECT_EQ(face.window.quietRefreshes, 1);
        EXPECT_EQ(face.stored.cx, 100);
    }
    const int sides[] = {0, 1, 2};
    // The margin of 4 comes off the edge at the dock side: side 0 moves left from 10 to 14, side 2
    // moves right from 100 to 96, and side 1 leaves the rectangle as it is.
    const RECT insets[] = {{14, 0, 100, 200}, {10, 0, 100, 200}, {10, 0, 96, 200}};
    for (int i = 0; i < 3; ++i) {
        FakeFace face;
        face.side = sides[i];
        layout.PlaceInsetForSlider(face, RECT{10, 0, 100, 200});
        EXPECT_TRUE(face.rect == insets[i]) << sides[i];
    }
}

} // namespace workspace_test

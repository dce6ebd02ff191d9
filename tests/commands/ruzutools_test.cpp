// The show's tool commands through the action manager, on a show of two
// views whose holders record the tools they are given: which tool each view
// gets, what the break screen, the pen colour and the pointer mode do to
// the show, and the stamps' pictures and sizes.
#include "commands/action.h"
#include "commands/actionmanager.h"
#include "commands/actionmodule.h"
#include "commands/ruzuhost.h"
#include "commands/ruzuhyperlinkset.h"
#include "commands/ruzutools.h"
#include "commands/viewercommands.h"
#include "document/shapes/hyperlinkactions.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/gdiplus/image.h"
#include "shape/editor/brushconverter.h"
#include "shape/style/color.h"
#include "tests/formats/testmarker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace RuzuToolsTest {

struct Editor final : IZorRuzuStateEditor
{
    Editor(int mode, UINT command) : mode(mode), command(command) {}
    int GetMode() override { return mode; }
    UINT GetCommandId() override { return command; }
    int mode;
    UINT command;
};

// Keeps the current and default tool as mode and command, and a log of the
// calls.
struct Holder final : IZorRuzuToolHolder
{
    IZorRuzuStateEditor* GetCurrentEditor() override { return &current; }
    void RestoreDefaultTool() override
    {
        log.push_back("default");
        current = fallback;
    }
    void ExitCurrentTool() override
    {
        log.push_back("exit");
        current = fallback;
    }
    int SetArrowTool(UINT command, const ZorRuzuCursorImage* image, int pointerMode, int visible) override
    {
        log.push_back("arrow " + std::to_string(command) + (image ? " " + Name(image) : "") + " mode " +
                      std::to_string(pointerMode) + " " + std::to_string(visible));
        current = fallback = Editor(2, command);
        return 1;
    }
    int SetPointerTool(UINT command, const ZorRuzuCursorImage* image) override
    {
        log.push_back("pointer " + std::to_string(command) + " " + Name(image) + " at " +
                      std::to_string(image->hotX) + "," + std::to_string(image->hotY) +
                      (image->animated ? " animated" : ""));
        current = fallback = Editor(1, command);
        return 1;
    }
    int SetInkTool(UINT command, int preset) override
    {
        log.push_back("ink " + std::to_string(command) + " pen " + std::to_string(preset));
        current = Editor(3, command);
        return 1;
    }
    int SetBreakTool(UINT command, int pointerMode, COLORREF fill) override
    {
        log.push_back("break " + std::to_string(command) + " mode " + std::to_string(pointerMode) + " fill " +
                      std::to_string(fill));
        current = Editor(4, command);
        return 1;
    }
    int SetSpotlightTool(UINT command) override
    {
        log.push_back("spotlight " + std::to_string(command));
        current = Editor(5, command);
        return 1;
    }
    int SetStampTool(UINT command, const char16_t* path, SIZE size) override
    {
        log.push_back("stamp " + std::to_string(command) + " " + std::to_string(size.cx) + "x" +
                      std::to_string(size.cy) + (path && path[0] ? "" : " no path"));
        current = Editor(6, command);
        return 1;
    }
    // The picture's file name.
    static std::string Name(const ZorRuzuCursorImage* image)
    {
        const std::string path = QelUtf16ToUtf8(image->path);
        return path.substr(path.find_last_of('/') + 1);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    Editor current{1, 0};
    Editor fallback{1, 0};
    std::vector<std::string> log;
};

struct Page final : IZorRuzuPage
{
    CZorSlidePage* GetSlide() override { return reinterpret_cast<CZorSlidePage*>(uintptr_t(0x2000)); }
};

struct Marker final : IZorRuzuMarker
{
    int GetCurrentPageIndex() override { return 0; }
    int GetCurrentDocumentIndex() override { return 0; }
    int CanGoToNextPage() override { return 1; }
    int CanGoToPreviousPage() override { return 0; }
    int CanGoToFirstPage() override { return 0; }
    int CanGoToLastPage() override { return 1; }
    int CanGoToFollowingPage() override { return 0; }
    IZorRuzuPage* GetCurrentPage() override { return page; }
    int GetMode() override { return 0; }
    int HasInkOrStamps(int) override { return 0; }
    int HasInkOnPage(int) override { return 0; }
    int HasStampsOnPage() override { return 0; }
    int IsInkVisible() override { return inkVisible; }
    int GetArrowMode() override { return arrowMode; }
    ZorRuzuRunSettings* GetRuzuSettings() override { return &settings; }
    int CanAdvanceAutomatically() override { return 0; }
    int IsAutoAdvanceEnabled() override { return 1; }
    int IsPaused() override { return paused; }
    void SetPaused(int value) override { paused = value; }
    void SetArrowMode(int mode) override { arrowMode = mode; }
    void SetInkVisible(int visible) override { inkVisible = visible; }
    void EraseInk() override { ++inkErased; }
    void EraseStamps() override { ++stampsErased; }
    // The presentation has one custom show (id 0).
    int StartCustomRuzu(int id) override { return id == 0 ? 1 : 0; }

    int arrowMode = 0, paused = 0, inkVisible = 1, inkErased = 0, stampsErased = 0;
    IZorRuzuPage* page = nullptr;
    ZorRuzuRunSettings settings;
};

struct View final : IZorRuzuView
{
    IZorRuzuMarker* GetRuzuMarker() override { return marker; }
    IZorRuzuStateEditorHolder* GetStateEditorHolder() override { return holder; }
    IZorViewComment* GetCommentManager() override { return nullptr; }
    void Notify(int code, IQelParameterSet*) override { codes.push_back(code); }
    IZorRuzuMarker* marker = nullptr;
    IZorRuzuStateEditorHolder* holder = nullptr;
    std::vector<int> codes;
};

struct Container final : IZorRuzuViewContainer
{
    void GetViewsOf(std::vector<IZorRuzuView*>& out, IZorRuzuMarker* marker) override
    {
        for (View* view : views)
            if (marker && view->marker == marker) out.push_back(view);
    }
    std::vector<View*> views;
};

struct Host final : IZorFrameRuzuManager
{
    IZorRuzuMarker* GetRuzuMarker() override { return running ? &marker : nullptr; }
    IZorRuzuView* GetActiveView() override { return running ? &first : nullptr; }
    IZorRuzuViewContainer* GetViewContainer() override { return running ? &container : nullptr; }
    COLORREF GetPenColor(int, BYTE*) override { return 0; }

    bool running = true;
    Marker marker;
    Holder firstHolder, secondHolder;
    View first, second, bare; // the bare view has no holder
    Container container;
};

// The document the commands run for: a marker that answers nothing (no
// presentation) and names the show in the lookup.
FormatsTest::TestMarker g_document;
IZorMarker* const kDocument = &g_document;
Host* g_host = nullptr;

IZorFrameRuzuManager* LookUp(IZorMarker* marker)
{
    return marker == kDocument ? g_host : nullptr;
}

// A show of three views (one without a tool holder) and an action manager
// with the show's commands.
struct Show
{
    Show()
    {
        for (View* view : {&host.first, &host.second, &host.bare}) {
            view->marker = &host.marker;
            host.container.views.push_back(view);
        }
        host.first.holder = &host.firstHolder;
        host.second.holder = &host.secondHolder;
        IQelActionModule* module = CreateActionRuzuModule().release();
        manager.AddModule(module);
        module->Release();
        g_host = &host;
        SetRuzuHostLookup(&LookUp);
        SetCurrentInkPenIndex(0);
    }
    ~Show()
    {
        SetRuzuHostLookup(nullptr);
        g_host = nullptr;
        SetCurrentInkPenIndex(0);
    }
    // Runs the command as the show's keys do: no enabled check.
    int Run(UINT id, IQelParameterSet* set = nullptr)
    {
        const QelCommandRecord record{id, kDocument};
        IQelAction* action = manager.GetAction(&record);
        if (!action) return -1;
        const int result = action->Execute(set);
        manager.ReleaseAction(action);
        return result;
    }
    // The tools both holders were given (they must agree).
    std::vector<std::string> Tools()
    {
        std::vector<std::string> first = host.firstHolder.Take();
        EXPECT_EQ(first, host.secondHolder.Take());
        return first;
    }

    Host host;
    CQelActionManager manager;
};

using Log = std::vector<std::string>;

TEST(RuzuTools, EachToolGoesToEveryViewWithAHolder)
{
    Show show;
    struct Case
    {
        UINT id;
        Log tools;
    } cases[] = {
        {34476, {"arrow 34476 mode 0 1"}},
        {34477, {"pointer 34477 finger.png at 20,10"}},
        {34479, {"arrow 34479 arrow.png mode 0 1"}},
        {34485, {"pointer 34485 baton.png at 10,7"}},
        {34487, {"pointer 34487 spotlaser.ani at 0,0 animated"}},
        {34488, {"pointer 34488 underlinelaser.ani at 0,0 animated"}},
        {34486, {"spotlight 34486"}},
        {34472, {"ink 34472 pen 2"}},
    };
    for (const Case& c : cases) {
        show.host.first.codes.clear();
        EXPECT_EQ(show.Run(c.id), 1) << c.id;
        EXPECT_EQ(show.Tools(), c.tools) << c.id;
        EXPECT_EQ(show.host.first.codes, (std::vector<int>{4})) << c.id; // one repaint
    }
    EXPECT_EQ(GetCurrentInkPenIndex(), 2);
    // A navigation step puts every holder's default tool back.
    EXPECT_EQ(show.Run(34501), 1);
    EXPECT_EQ(show.Tools(), (Log{}));
    EXPECT_EQ(show.Run(34507), 0); // the fake show has no current page
}

// A link to a custom show gives every view a new default plain arrow, with
// the show's arrow mode, whatever pointer was chosen before.
TEST(RuzuTools, ACustomShowFromALinkStartsWithThePlainArrow)
{
    Show show;
    ASSERT_EQ(show.Run(34487), 1); // a laser pointer
    show.Tools();
    show.host.marker.arrowMode = 2;
    // The link to custom show 0, as the show sends it.
    CQelParameterSet command, link, custom;
    command.Attach(CreateParameterSet(ZorHyperlinkSetId::Command));
    ASSERT_TRUE(command);
    ASSERT_TRUE(ParamCreateSubSet(command, ZorHyperlinkCommandKey::Link, ZorHyperlinkSetId::Link, link));
    ParamSetInt(link, ZorHyperlinkSetKey::ActionKind, kHyperlinkActionCustomRuzu, PARAM_UINT32);
    ASSERT_TRUE(
        ParamCreateSubSet(link, ZorHyperlinkSetKey::CustomRuzuSet, ZorHyperlinkSetId::CustomRuzu, custom));
    ParamSetInt(custom, ZorHyperlinkActionKey::Value, 0, PARAM_UINT32);
    EXPECT_EQ(show.Run(kRuzuActionShapeHyperlink, command.Get()), 1);
    EXPECT_EQ(show.Tools(), (Log{"arrow 34476 mode 2 1"}));
}

TEST(RuzuTools, WithoutAShowOnlyThePenColourActs)
{
    Show show;
    show.host.running = false;
    for (UINT id : {34476u, 34477u, 34487u, 34486u, 34470u, 34492u, 34465u, 34467u, 34474u, 34494u, 34489u,
                    34518u, 34495u})
        EXPECT_EQ(show.Run(id), 0) << id;
    // The pen is remembered before the views are looked at.
    EXPECT_EQ(GetCurrentInkPenIndex(), 0);
    EXPECT_EQ(show.Run(34471), 0);
    EXPECT_EQ(GetCurrentInkPenIndex(), 1);
    EXPECT_EQ(show.Run(34475), 1);
    EXPECT_EQ(show.Tools(), (Log{}));
}

TEST(RuzuTools, BreakScreenPausesTheShowAndTheSameCommandTakesItDown)
{
    Show show;
    Marker& marker = show.host.marker;
    EXPECT_EQ(show.Run(34465), 1);
    EXPECT_EQ(marker.paused, 1);
    EXPECT_EQ(show.Tools(), (Log{"break 34465 mode 0 fill 0"}));
    // White replaces black.
    EXPECT_EQ(show.Run(34466), 1);
    EXPECT_EQ(show.Tools(), (Log{"break 34466 mode 0 fill 16777215"}));
    EXPECT_EQ(marker.paused, 1);
    // Again: the show resumes first, then the pointer comes back.
    EXPECT_EQ(show.Run(34466), 1);
    EXPECT_EQ(marker.paused, 0);
    EXPECT_EQ(show.Tools(), (Log{"default"}));
    // A step while the break screen is up ends it first.
    EXPECT_EQ(show.Run(34465), 1);
    show.Tools();
    show.host.first.codes.clear();
    EXPECT_EQ(show.Run(34502), 1);
    EXPECT_EQ(show.host.firstHolder.Take(), (Log{"exit"}));
    show.host.secondHolder.Take();
    EXPECT_EQ(show.host.first.codes, (std::vector<int>{8, 10})); // resumed, then the step
}

TEST(RuzuTools, PenColourGoesToTheLastPenChosenKeepingItsTransparency)
{
    Show show;
    // A slide is shown: the pens are enabled.
    Page page;
    show.host.marker.page = &page;
    const ZorInkPenPreset before = GetInkPenPreset(2);
    ASSERT_EQ(show.Run(34472), 1);
    ASSERT_EQ(show.Run(34476), 1); // the arrow again
    show.Tools();
    CQelParameterSet set;
    set.Attach(CreateParameterSet(0x3456));
    ASSERT_TRUE(Qel::Shape::ColorToParameterSet(Qel::Shape::Color::FromRgb(0x12, 0x34, 0x56), set));
    EXPECT_EQ(show.Run(34475, set.Get()), 1);
    const ZorInkPenPreset after = GetInkPenPreset(2);
    EXPECT_EQ(after.color, RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(after.alpha, before.alpha);
    EXPECT_EQ(after.width, before.width);
    // Not drawing: the first pen is taken up.
    EXPECT_EQ(show.Tools(), (Log{"ink 34470 pen 0"}));
    EXPECT_EQ(GetCurrentInkPenIndex(), 0);
    // Drawing: the pen stays.
    EXPECT_EQ(show.Run(34475, set.Get()), 1);
    EXPECT_EQ(show.Tools(), (Log{}));
    SetInkPenColor(2, before.color);
}

TEST(RuzuTools, PointerModeChoosesThePointerAgain)
{
    Show show;
    Marker& marker = show.host.marker;
    ASSERT_EQ(show.Run(34479), 1);
    show.Tools();
    EXPECT_EQ(show.Run(34491), 1);
    EXPECT_EQ(marker.arrowMode, 2);
    EXPECT_EQ(show.Tools(), (Log{"arrow 34479 arrow.png mode 2 1"}));
    ASSERT_EQ(show.Run(34477), 1);
    show.Tools();
    EXPECT_EQ(show.Run(34489), 1);
    EXPECT_EQ(show.Tools(), (Log{"arrow 34476 mode 0 1"}));
    // Hide toggles: automatic and shown become hidden, hidden becomes shown.
    EXPECT_EQ(show.Run(34518), 1);
    EXPECT_EQ(marker.arrowMode, 2);
    EXPECT_EQ(show.Run(34518), 1);
    EXPECT_EQ(marker.arrowMode, 1);
    EXPECT_EQ(show.Run(34518), 1);
    EXPECT_EQ(marker.arrowMode, 2);
}

TEST(RuzuTools, InkStampAndEmphasisSwitchesChangeTheShow)
{
    Show show;
    Marker& marker = show.host.marker;
    EXPECT_EQ(show.Run(34467), 1);
    EXPECT_EQ(marker.inkVisible, 0);
    EXPECT_EQ(show.Run(34467), 1);
    EXPECT_EQ(marker.inkVisible, 1);
    EXPECT_EQ(show.Run(34474), 1);
    EXPECT_EQ(show.Run(34494), 1);
    EXPECT_EQ(marker.inkErased, 1);
    EXPECT_EQ(marker.stampsErased, 1);
    EXPECT_EQ(show.Run(34496), 1);
    EXPECT_EQ(marker.settings.emphasis, 0);
    EXPECT_EQ(show.Run(34495), 1);
    EXPECT_EQ(marker.settings.emphasis, 1);
    // Without an engine the stamp has its defaults: the first picture at its
    // own size.
    EXPECT_EQ(show.Run(34493), 1);
    EXPECT_EQ(show.Tools(), (Log{"stamp 34493 96x96"}));
}

TEST(RuzuTools, StampPicturesFollowKindAndLanguage)
{
    WCHAR folder[260] = {};
    ASSERT_TRUE(QelPathToAbsolute(u"${SharedData}", folder, 260));
    const std::u16string stamps = std::u16string(folder) + u"/RuzuTemplate/Stamp";
    struct Case
    {
        int kind;
        const char16_t* language;
        std::u16string path;
    } cases[] = {
        {0, u"", stamps + u"/yes.png"},
        {7, u"Kor", stamps + u"/down_s.png"},
        {8, u"Jpn", stamps + u"/ganbari.png"},
        {8, u"Kor", stamps + u"/good.png"},
        {8, u"Enu", stamps + u"/good_enu.png"},
        {9, u"kor", stamps + u"/good_s_enu.png"}, // the language code is exact
        {9, u"Jpn", stamps + u"/yokudeki.png"},
        {10, u"Jpn", u"/home/me/own.png"},
        {11, u"", folder},
        {-1, u"", folder},
    };
    for (const Case& c : cases) {
        ZorStampSetting setting;
        setting.kind = c.kind;
        setting.path = u"/home/me/own.png";
        EXPECT_EQ(RuzuStampPicturePath(setting, CQelStringW(c.language)), c.path) << c.kind;
    }
}

// Every picture a stamp kind names ships with the program and reads at its
// own size: large stamps 96 pixels square, the small ones 48.
TEST(RuzuTools, EveryNamedStampPictureShipsAndReads)
{
    for (const char16_t* language : {u"", u"Kor", u"Jpn", u"Enu"}) {
        for (int kind = 0; kind <= 9; ++kind) {
            ZorStampSetting setting;
            setting.kind = kind;
            const std::u16string path = RuzuStampPicturePath(setting, CQelStringW(language));
            const SIZE size = RuzuStampSize(setting, path);
            const LONG side = kind % 2 == 0 ? 96 : 48;
            EXPECT_EQ(size.cx, side) << QelUtf16ToUtf8(path);
            EXPECT_EQ(size.cy, side) << QelUtf16ToUtf8(path);
        }
    }
}

TEST(RuzuTools, StampSizeOfAPictureStaysWithin32And320)
{
    char dir[] = "/tmp/stampXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/wide.png";
    {
        Qel::Gdiplus::Bitmap picture(400, 20);
        CLSID png{};
        ASSERT_TRUE(Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &png));
        ASSERT_EQ(picture.Save(file.c_str(), &png), Qel::Gdiplus::Status::Ok);
    }
    const std::u16string path = QelUtf8ToUtf16(file);
    auto size = [&](int width, int height, const std::u16string& at) {
        ZorStampSetting setting;
        setting.width = width;
        setting.height = height;
        const SIZE s = RuzuStampSize(setting, at);
        return std::to_string(s.cx) + "x" + std::to_string(s.cy);
    };
    EXPECT_EQ(size(-1, 100, path), "320x32");
    EXPECT_EQ(size(50, -1, path), "320x32");
    EXPECT_EQ(size(50, 60, path), "50x60"); // both stored: the picture is not read
    EXPECT_EQ(size(-1, 100, path + u".missing"), "-1x100");
    EXPECT_EQ(size(-1, -1, QelUtf8ToUtf16(dir)), "-1x-1"); // a folder names no picture
    std::remove(file.c_str());
    rmdir(dir);
}

} // namespace RuzuToolsTest

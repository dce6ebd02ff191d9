// The command dialog base (its live preview), the show's help dialog and the
// viewer's web and page-preview commands.
#include "commands/action.h"
#include "commands/actionmanager.h"
#include "commands/actionmodule.h"
#include "commands/dialogex.h"
#include "commands/ruzuhost.h"
#include "commands/viewerhost.h"
#include "document/pages/document.h"
#include "editing/marker/marker.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/launcher.h"
#include "platform/ui/ui.h"
#include "platform/win/message.h"
#include "platform/win/resource.h"
#include "tests/editing/editingtesthelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace DialogExTest {

std::vector<std::string> g_opened;

int Opened(const std::string& uri)
{
    g_opened.push_back(uri);
    return QEL_LINK_OPENED;
}

class CountingManager final : public CZorActionManager
{
public:
    IQelAction* GetAction(const QelCommandRecord* record) override
    {
        ++asked;
        return CZorActionManager::GetAction(record);
    }
    int asked = 0;
};

class Engine final : public IZorCommandEngine
{
public:
    int CheckCommandConditions(void*, const DWORD*) override { return 1; }
    IQelActionManager* GetActionManager() override { return manager; }
    int GetPagePreviewViewState() override { return state; }
    void SetPagePreviewViewState(int value) override { state = value; }
    IQelActionManager* manager = nullptr;
    int state = 0;
};

// The show host of the frame that shows the command's document: it hears
// of the page-preview state.
class PreviewHost final : public IZorFrameRuzuManager
{
public:
    IZorRuzuMarker* GetRuzuMarker() override { return nullptr; }
    IZorRuzuView* GetActiveView() override { return nullptr; }
    IZorRuzuViewContainer* GetViewContainer() override { return nullptr; }
    COLORREF GetPenColor(int, BYTE*) override { return 0; }
    void SetPagePreviewViewState(int state) override { states.push_back(state); }
    std::vector<int> states;
} g_previewHost;

IZorFrameRuzuManager* LookUpPreviewHost(IZorMarker*)
{
    return &g_previewHost;
}

// A dialog with one edit box that goes to an item of the set.
constexpr DWORD kEditTextItem = 0x7000;
constexpr QelDlgItem kEditItems[] = {
    {1000, QelDlgCtl::Edit, u"typed", 10, 10, 200, 24, 0},
    {1001, QelDlgCtl::Static, u"A label", 10, 40, 200, 20, 0},
    {IDOK, QelDlgCtl::Button, u"OK", 10, 70, 80, 30, QEL_DLG_DEFAULT},
};
constexpr QelDlgTemplate kEditTemplate = {0, u"Test", 220, 110, kEditItems, std::size(kEditItems)};

class Dialog final : public CZorCommandDialog
{
public:
    Dialog() : CZorCommandDialog(&kEditTemplate, nullptr) {}

protected:
    void DoDataExchange(bool save) override { DDX_Text(save, 1000, GetParameterSet(), kEditTextItem); }
};

// Acts as the user while a dialog runs (the framework's run hook).
struct RunAs
{
    explicit RunAs(std::function<int(CQelParamDialogEx&)> run) { QelSetDialogRunHook(std::move(run)); }
    ~RunAs() { QelSetDialogRunHook(nullptr); }
};

class CommandDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        QelUiSetHeadless(true);
        QelLoadProgramStringTable();
        IQelActionModule* module = CreateActionRuzuModule().release();
        manager.AddModule(module);
        module->Release();
        engine.manager = &manager;
        SetCommandEngine(&engine);
        g_opened.clear();
        QelSetUriOpener(&Opened);
    }
    void TearDown() override
    {
        QelSetUriOpener(nullptr);
        SetCommandEngine(nullptr);
    }
    int Run(UINT id)
    {
        const QelCommandRecord record{id, nullptr};
        IQelAction* action = manager.GetAction(&record);
        if (!action) return -1;
        const int result = action->Execute(nullptr);
        manager.ReleaseAction(action);
        return result;
    }

    CountingManager manager;
    Engine engine;
};

TEST_F(CommandDialogs, PreviewRunsOnChangesAndIsHandedBack)
{
    const QelCommandRecord record{kCmdBuyProduct, nullptr};
    IQelAction* owner = manager.GetAction(&record);
    ASSERT_NE(owner, nullptr);
    CQelParameterSet set;
    set.Attach(CreateParameterSet(0));
    {
        Dialog dialog;
        // Headless without a run hook the dialog answers Cancel without
        // showing anything.
        EXPECT_EQ(dialog.DoModalForAction(dynamic_cast<CQelAction*>(owner), set.Get()), IDCANCEL);
        dialog.SetPreview(0, 0); // nothing held: nothing happens
        const int before = manager.asked;
        dialog.SetPreview(1, kCmdHomepageViewer);
        dialog.SetPreview(1, kCmdHomepageViewer);
        EXPECT_EQ(manager.asked, before + 1);
        ASSERT_NE(dialog.GetPreviewAction(), nullptr);
        EXPECT_EQ(dialog.GetPreviewCommand(), UINT(kCmdHomepageViewer));

        std::vector<std::string> openedWhileOpen;
        const RunAs user([&](CQelParamDialogEx& shown) {
            // A click on a label changes nothing: no preview.
            shown.UserClick(1001);
            openedWhileOpen = g_opened;
            // A typed text: the preview command runs with the dialog's set,
            // which holds the control's text.
            shown.UserSetText(1000, u"changed");
            return IDOK;
        });
        EXPECT_EQ(dialog.DoModalForAction(dynamic_cast<CQelAction*>(owner), set.Get()), IDOK);
        EXPECT_TRUE(openedWhileOpen.empty());
        ASSERT_EQ(g_opened.size(), 1u);
        EXPECT_EQ(g_opened[0], "https://example.org/pellimore-viewer/");
        EXPECT_EQ(ParamGetString(set, kEditTextItem), std::u16string(u"changed"));
        // The dialog's end ended the preview and handed the action back.
        EXPECT_FALSE(QelGetActionPreviewManager().IsPreviewing());
        EXPECT_EQ(dialog.GetPreviewAction(), nullptr);
        EXPECT_EQ(dialog.GetPreviewCommand(), 0u);
    }
    manager.ReleaseAction(owner);
}

// A view of the document that notes when a command dialog begins and ends.
struct DialogView final : IZorView
{
    int GetViewKind() override { return kind; }
    void Update(int, const Qel::Shape::OptRectF*) override {}
    void OnDialogBegins() override { heard.push_back("begins"); }
    void OnDialogEnds() override { heard.push_back("ends"); }
    int kind = 1;
    std::vector<std::string> heard;
};

class DialogViews final : public EditingTest::SiteBase<DialogView>
{
public:
    IZorShapeScan* GetSelection() override { return nullptr; }
    void GetSelectionBounds(Qel::Shape::OptRectF& out) override { out = {}; }
    void SiteCommand(int, int) override {}
    void StepForward() override {}
};

// Every view of the action's document hears that the dialog begins before
// the user meets it and that it ends once it is answered; a dialog run
// without an action tells the views nothing.
TEST_F(CommandDialogs, TheDocumentsViewsHearTheDialogBeginAndEnd)
{
    CZorDocumentPtr document = CreateDocument();
    QelRefHolder<CZorMarker> marker = CZorMarker::Create(document.get());
    DialogViews site;
    for (const int kind : {1, 2, 9}) {
        site.views.push_back(std::make_unique<DialogView>());
        site.views.back()->kind = kind;
    }
    marker->SetSite(&site);
    const QelCommandRecord record{kCmdBuyProduct, marker.get()};
    IQelAction* owner = manager.GetAction(&record);
    ASSERT_NE(owner, nullptr);
    CQelParameterSet set;
    set.Attach(CreateParameterSet(0));
    std::vector<std::vector<std::string>> whileOpen;
    for (const int answer : {IDOK, IDCANCEL}) {
        for (auto& view : site.views)
            view->heard.clear();
        whileOpen.clear();
        Dialog dialog;
        const RunAs user([&](CQelParamDialogEx&) {
            for (auto& view : site.views)
                whileOpen.push_back(view->heard);
            return answer;
        });
        EXPECT_EQ(dialog.DoModalForAction(dynamic_cast<CQelAction*>(owner), set.Get()), answer);
        for (size_t i = 0; i < site.views.size(); ++i) {
            EXPECT_EQ(whileOpen[i], std::vector<std::string>{"begins"}) << "view " << i;
            EXPECT_EQ(site.views[i]->heard, (std::vector<std::string>{"begins", "ends"})) << "view " << i;
        }
    }
    // Without an action (the show's help is run so) the views hear nothing.
    for (auto& view : site.views)
        view->heard.clear();
    {
        const RunAs user([](CQelParamDialogEx&) { return IDOK; });
        Dialog dialog;
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    for (auto& view : site.views)
        EXPECT_TRUE(view->heard.empty());
    manager.ReleaseAction(owner);
    marker->SetSite(nullptr);
}

TEST_F(CommandDialogs, PreviewManagerRunsOneDocumentAtATime)
{
    CQelActionPreviewManager previews;
    auto* first = reinterpret_cast<IZorMarker*>(&previews);
    auto* second = reinterpret_cast<IZorMarker*>(&engine);
    EXPECT_EQ(previews.StartPreview(first, 1, 0), 1);
    EXPECT_EQ(previews.StartPreview(first, 2, 0), 1);
    EXPECT_EQ(previews.StartPreview(second, 1, 0), 0);
    previews.EndPreview(second);
    EXPECT_TRUE(previews.IsPreviewing());
    previews.EndPreview(first);
    EXPECT_FALSE(previews.IsPreviewing());
    EXPECT_EQ(previews.StartPreview(second, 1, 0), 1);
}

TEST_F(CommandDialogs, WebCommandsOpenTheirAddressesAndPagePreviewToggles)
{
    EXPECT_EQ(Run(kCmdHomepageViewer), 1);
    EXPECT_EQ(Run(kCmdBuyProduct), 1);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"https://example.org/pellimore-viewer/",
                                                  "https://example.org/pellimore-viewer/full-program/"}));
    // A failing launch says so, naming the address (the message box answers
    // by itself without a display and writes what it showed).
    QelSetUriOpener([](const std::string&) { return QEL_LINK_NO_HANDLER; });
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(kCmdHomepageViewer), 1);
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(shown.find("No program on this desktop opens https://example.org/pellimore-viewer/"),
              std::string::npos)
        << shown;

    EXPECT_EQ(Run(kCmdPagePreviewViewStateViewer), 1);
    EXPECT_EQ(engine.state, 2);
    EXPECT_EQ(Run(kCmdPagePreviewViewStateViewer), 1);
    EXPECT_EQ(engine.state, 0);
    engine.state = 5;
    Run(kCmdPagePreviewViewStateViewer);
    EXPECT_EQ(engine.state, 2);
    // The show host of the command's document hears of each toggle.
    EXPECT_TRUE(g_previewHost.states.empty());
    static int cell;
    const QelCommandRecord onDocument{kCmdPagePreviewViewStateViewer, reinterpret_cast<IZorMarker*>(&cell)};
    SetRuzuHostLookup(&LookUpPreviewHost);
    for (int i = 0; i < 2; ++i) {
        IQelAction* action = manager.GetAction(&onDocument);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->Execute(nullptr), 1);
        manager.ReleaseAction(action);
    }
    SetRuzuHostLookup(nullptr);
    EXPECT_EQ(g_previewHost.states, (std::vector<int>{0, 2}));
    EXPECT_EQ(engine.state, 2);
}

TEST_F(CommandDialogs, HelpDialogHoldsTheVersionAndTheKeysAndClosesBothWays)
{
    CZorSlideRuzuHelpDlg dialog(nullptr);
    EXPECT_EQ(dialog.GetWindowText(), u"Slide Show Help");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL); // headless: nothing shown
    std::u16string version, keys;
    bool pictureShown = false;
    DWORD pictured = 0;
    for (const UINT key : {UINT(VK_RETURN), UINT(VK_ESCAPE)}) {
        const RunAs user([&](CQelParamDialogEx& shown) {
            version = shown.GetItemText(CZorSlideRuzuHelpDlg::kVersionText);
            keys = shown.GetItemText(CZorSlideRuzuHelpDlg::kKeysText);
            pictureShown = shown.IsItemVisible(CZorSlideRuzuHelpDlg::kPicture);
            // The picture's place draws the program's picture: an orange bar
            // of its chart where the picture has it.
            CHImageSurface surface(64, 64);
            shown.DrawItemFor(CZorSlideRuzuHelpDlg::kPicture, surface.GetContext(), RECT{0, 0, 64, 64});
            pictured = surface.GetPixel(20, 32);
            EXPECT_TRUE(shown.UserKey(key, 0));
            return 0;
        });
        EXPECT_EQ(dialog.DoModal(), key == VK_RETURN ? IDOK : IDCANCEL);
    }
    EXPECT_EQ(version, u"Pellimore Viewer, version 8.11.2.1132");
    EXPECT_NE(keys.find(u"Escape"), std::u16string::npos);
    // The break screens and the pen are among the keys.
    for (const char16_t* named : {u"B or W", u"Ctrl+P", u"Ctrl+A"})
        EXPECT_NE(keys.find(named), std::u16string::npos) << std::string(named, named + 6);
    EXPECT_TRUE(pictureShown);
    EXPECT_NE(dialog.GetPicture(), nullptr);
    const int red = int(pictured >> 16 & 0xFF), green = int(pictured >> 8 & 0xFF),
              blue = int(pictured & 0xFF);
    EXPECT_EQ(pictured >> 24, 0xFFu);
    EXPECT_NEAR(red, 224, 8);
    EXPECT_NEAR(green, 112, 8);
    EXPECT_NEAR(blue, 32, 8);
    EXPECT_EQ(CZorSlideRuzuHelpDlg::GetClassId().Data1, 0xBFEBC1D6u);
}

} // namespace DialogExTest

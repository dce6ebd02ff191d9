// The paste options button: layout, hit tests, clicks and what it keeps.
#include "apptestsupport.h"

#include "app/program/engine.h"
#include "app/window/smarttag.h"
#include "foundation/memory/shareptrlist.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "editing/clipboard/clipboarddata.h"
#include "editing/clipboard/textdata.h"
#include "editing/marker/marker.h"
#include "editing/undo/undoitem.h"
#include "editing/undo/undomanager.h"
#include "platform/win/resource.h"
#include "shape/form/forms.h"
#include "shape/render/surface.h"
#include "shape/style/theme.h"
#include "text/edit/textchanger.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/textformats.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

namespace SmartTagTest {

class FakeData final : public CZorClipboardData
{
public:
    FakeData(int kind, bool* deleted = nullptr) : m_kind(kind), m_deleted(deleted) {}
    ~FakeData() override
    {
        if (m_deleted) *m_deleted = true;
    }
    CZorClipboardData* Capture(IZorMarker*) override { return this; }
    int Paste(IZorMarker*) override
    {
        ++pastes;
        return 1;
    }
    int GetKind() override { return m_kind; }
    int pastes = 0;

private:
    int m_kind;
    bool* m_deleted;
};

// A text payload as a copy makes it: a text box holding the characters on
// the first slide of its private document; bold from a character on, the
// text is formatted.
std::unique_ptr<CZorClipboardTextData> MakeTextPayload(int boldFrom)
{
    using Qel::Memory::SharePtr;
    CZorDocumentPtr document = CreateDocument();
    auto model = std::make_unique<PresentationModel>();
    PresentationModel* presentation = model.get();
    document->SetPresentation(std::move(model));
    auto theme = SharePtr<Qel::Shape::Theme>::Adopt(Qel::Shape::Theme::CreateDefault(true));
    auto master = SharePtr<CZorSlideMaster>::Adopt(std::make_unique<CZorSlideMaster>(theme));
    presentation->AddMaster(master);
    auto layout = SharePtr<CZorSlideLayout>::Adopt(std::make_unique<CZorSlideLayout>(master.Get()));
    master->AddLayout(layout);
    auto slide = SharePtr<CZorSlidePage>::Adopt(std::make_unique<CZorSlidePage>(layout.Get()));
    presentation->AddSlide(slide);

    CZorTextFontManager* fonts = TextFontManagerObject();
    std::unique_ptr<CZorTextObject> text = CZorTextObject::Create(
        fonts ? &fonts->GetFaceNameTable() : nullptr, nullptr, nullptr, 1, FaceTableKey());
    CZorTextInsertChanger insert{CQelStringW(u"Plain words")};
    insert.ApplyAtOffset(text.get(), 0);
    CZorTextString* string = text->GetString();
    if (boldFrom >= 0) {
        CZorTextFont bold = string->At(0).GetRunFormat().GetFont();
        bold.SetBold(true);
        for (int i = boldFrom; i < string->Length(true); ++i)
            string->At(i).SetRunFormat(bold, string->At(i).GetRunFormat().GetBrush());
    }
    std::unique_ptr<CZorShape> box = CreateTextBox(theme.Get());
    box->SetContents(std::move(text));
    slide->GetContent().GetForms().Append(Qel::Shape::IdPolicy::Keep,
                                          Qel::Shape::Forms::FormPtr::Adopt(std::move(box)));
    auto payload = std::make_unique<CZorClipboardTextData>();
    payload->SetDocument(std::move(document));
    return payload;
}

class FakeTooltip final : public IZorSmartTagTooltip
{
public:
    void Track(HWND, int, int, const RECT& rect, const WCHAR* text) override
    {
        lastRect = rect;
        lastText = text ? text : u"";
    }
    RECT lastRect{};
    std::u16string lastText;
};

class SmartTag : public SettingsFiles
{
protected:
    void SetUp() override
    {
        SettingsFiles::SetUp();
        QelLoadProgramStringTable();
        engine = CreateEngine().release();
        ASSERT_EQ(engine->InitializeEx(914400.0f, nullptr, nullptr), 1);
        tag.SetCommandRunner([this](UINT command) { commands.push_back(command); });
    }
    void TearDown() override
    {
        tag.SetBusy(0);
        tag.Reset();
        engine->Shutdown();
        engine->Release();
        SettingsFiles::TearDown();
    }
    // Draws the button at (10, 20) of a small surface.
    void Draw()
    {
        Qel::Shape::Render::Surface surface(Qel::Shape::Render::SizeI{200, 100});
        tag.Draw(surface, 10, 20, nullptr);
    }

    CZorEngine* engine = nullptr;
    CZorSmartTagManager tag;
    std::vector<UINT> commands;
};

TEST_F(SmartTag, LayoutAndHitTests)
{
    FakeData shapes(kZorClipSlideShapes);
    // Nothing is hit before the button is drawn, and its area is a valid
    // rectangle of zeros.
    tag.SetTarget(&shapes, 0, 1);
    EXPECT_EQ(tag.HitTest(20, 30), CZorSmartTagManager::kHitNone);
    ZorSmartTagAreaF area;
    tag.GetButtonArea(area);
    EXPECT_EQ(area.valid, 1);
    EXPECT_EQ(area.width, 0.0f);

    Draw();
    const ZorSmartTagRect& source = tag.GetSourceButton();
    const ZorSmartTagRect& target = tag.GetTargetButton();
    EXPECT_EQ(source.x, 16);
    EXPECT_EQ(source.y, 29);
    EXPECT_EQ(target.x, source.x + source.width);
    int width = 0, height = 0;
    tag.GetButtonSize(width, height);
    const struct
    {
        int x, y, hit;
    } points[] = {
        {source.x, source.y, CZorSmartTagManager::kHitSource},
        {source.x + source.width - 1, source.y, CZorSmartTagManager::kHitSource},
        {source.x + source.width, source.y, CZorSmartTagManager::kHitTarget}, // the edge is outside
        {target.x + target.width, target.y, CZorSmartTagManager::kHitArea},   // no text-only button
        {10, 20, CZorSmartTagManager::kHitArea},
        {10 + width, 20, CZorSmartTagManager::kHitNone},
        {9, 20, CZorSmartTagManager::kHitNone},
    };
    for (const auto& p : points)
        EXPECT_EQ(tag.HitTest(p.x, p.y), p.hit) << p.x << "," << p.y;
    EXPECT_FALSE(tag.GetTextOnlyButton().valid);
    // The area in document units (914400 per inch).
    tag.GetButtonArea(area);
    EXPECT_FLOAT_EQ(area.x, 10.0f * 9525.0f);
    EXPECT_FLOAT_EQ(area.width, float(width) * 9525.0f);

    // Formatted text gets the third button right after the target button;
    // plain text, which would paste the same, does not.
    std::unique_ptr<CZorClipboardTextData> plain = MakeTextPayload(-1);
    ASSERT_EQ(plain->ClassifyTextForPasteOptions(), 1);
    tag.SetTarget(plain.get(), 0, 1);
    Draw();
    EXPECT_EQ(tag.IsThreeButtonMode(), 0);
    EXPECT_FALSE(tag.GetTextOnlyButton().valid);
    std::unique_ptr<CZorClipboardTextData> text = MakeTextPayload(6);
    ASSERT_EQ(text->ClassifyTextForPasteOptions(), 2);
    tag.SetTarget(text.get(), 0, 1);
    Draw();
    EXPECT_EQ(tag.IsThreeButtonMode(), 1);
    const ZorSmartTagRect& textOnly = tag.GetTextOnlyButton();
    EXPECT_EQ(textOnly.x, tag.GetTargetButton().x + tag.GetTargetButton().width);
    EXPECT_EQ(tag.HitTest(textOnly.x, textOnly.y), CZorSmartTagManager::kHitTextOnly);
}

TEST_F(SmartTag, ClicksRunTheCommandOfAnotherMode)
{
    std::unique_ptr<CZorClipboardTextData> formatted = MakeTextPayload(0);
    formatted->pasteMode = PASTE_KEEP_SOURCE;
    tag.SetTarget(formatted.get(), 0, 1);
    Draw();
    const ZorSmartTagRect source = tag.GetSourceButton();
    const ZorSmartTagRect target = tag.GetTargetButton();
    const ZorSmartTagRect textOnly = tag.GetTextOnlyButton();
    EXPECT_EQ(tag.OnClick(source.x, source.y, 1), 1); // already the mode: nothing runs
    EXPECT_EQ(tag.OnClick(target.x, target.y, 0), 1); // a test only
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(tag.OnClick(target.x, target.y, 1), 1);
    EXPECT_EQ(tag.OnClick(textOnly.x, textOnly.y, 1), 1);
    EXPECT_EQ(tag.OnClick(10, 20, 1), 1); // the bare area
    EXPECT_EQ(tag.OnClick(0, 0, 1), 0);
    EXPECT_EQ(commands, (std::vector<UINT>{CZorSmartTagManager::kCommandTarget,
                                           CZorSmartTagManager::kCommandTextOnly}));
    // The re-paste itself: the data takes the mode and pastes.
    FakeData text(kZorClipText);
    tag.SetTarget(&text, 0, 1);
    EXPECT_EQ(tag.RepasteAs(nullptr, PASTE_TEXT_ONLY), 1);
    EXPECT_EQ(text.pasteMode, PASTE_TEXT_ONLY);
    EXPECT_EQ(text.pastes, 1);

    // Tooltips: none without the control; with one, the hit button's text.
    tag.SetTooltip(nullptr);
    EXPECT_EQ(tag.OnMouseMove(nullptr, source.x, source.y), 0);
    FakeTooltip tooltip;
    tag.SetTooltip(&tooltip);
    EXPECT_EQ(tag.OnMouseMove(nullptr, source.x, source.y), CZorSmartTagManager::kHitSource);
    EXPECT_EQ(tooltip.lastText, u"Keep the source formatting");
    EXPECT_EQ(tooltip.lastRect.left, source.x);
    EXPECT_EQ(tag.GetHover(), CZorSmartTagManager::kHitSource);
    tag.SetTooltip(nullptr);
}

// In a window, the pointer over the button is the arrow (to move over it,
// to click, and when the window asks), and the manager's own tooltip
// control gives the window the tip of the button under the pointer.
TEST_F(SmartTag, OverTheButtonThePointerIsTheArrowAndTheButtonsNameThemselves)
{
    QelWindowCreate create;
    create.rect = {0, 0, 300, 200};
    HWND window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    std::unique_ptr<CZorClipboardTextData> formatted = MakeTextPayload(0);
    formatted->pasteMode = PASTE_KEEP_SOURCE;
    tag.SetTarget(formatted.get(), 0, 1);
    Qel::Shape::Render::Surface surface(Qel::Shape::Render::SizeI{200, 100});
    tag.Draw(surface, 10, 20, window);
    const ZorSmartTagRect target = tag.GetTargetButton();
    const HCURSOR arrow = QelStandardCursor(QEL_IDC_ARROW);
    const HCURSOR hand = QelStandardCursor(QEL_IDC_HAND);
    const auto arrowAfter = [&](const std::function<int()>& step) {
        EXPECT_TRUE(QelSetWindowCursor(window, hand));
        EXPECT_NE(step(), 0);
        return QelGetWindowCursor(window) == arrow;
    };
    EXPECT_TRUE(arrowAfter([&] { return tag.OnMouseMove(window, target.x, target.y); }));
    std::u16string tip;
    RECT area{};
    ASSERT_TRUE(QelGetWindowItemTooltip(window, &tip, &area));
    EXPECT_EQ(tip, u"Use the formatting of the destination");
    EXPECT_EQ(area.left, target.x);
    EXPECT_EQ(area.right, target.x + target.width);
    EXPECT_TRUE(arrowAfter([&] { return tag.OnSetCursor(target.x, target.y); }));
    EXPECT_TRUE(arrowAfter([&] { return tag.OnClick(target.x, target.y, 1); }));
    // Off the button the window keeps its pointer.
    EXPECT_TRUE(QelSetWindowCursor(window, hand));
    EXPECT_EQ(tag.OnSetCursor(0, 0), 0);
    EXPECT_EQ(QelGetWindowCursor(window), hand);
    tag.Reset();
    EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(SmartTag, TargetsIndexesAndOwnership)
{
    // The slide index is kept only for slide pastes; the shape only for
    // shape pastes of an enabled button.
    FakeData slides(kZorClipSlidePages);
    tag.SetTarget(&slides, 0, 1);
    tag.SetIndex(3);
    EXPECT_EQ(tag.GetIndex(), 3);
    FakeData shapes(kZorClipSlideShapes);
    tag.SetTarget(&shapes, 0, 1);
    tag.SetIndex(3);
    EXPECT_EQ(tag.GetIndex(), -1);
    tag.SetTarget(&slides, 0, 0);
    EXPECT_EQ(tag.IsSlidePaste(), 0);
    EXPECT_EQ(tag.GetIndex(), -1);

    // An owned target goes with Reset, never while a command runs.
    bool deleted = false;
    tag.SetTarget(new FakeData(kZorClipText, &deleted), 1, 1);
    tag.SetBusy(1);
    tag.Reset();
    EXPECT_EQ(tag.HasTarget(), 1);
    tag.SetTarget(nullptr, 0, 0);
    EXPECT_EQ(tag.HasTarget(), 1);
    tag.SetBusy(0);
    tag.Reset();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(tag.HasTarget(), 0);
    EXPECT_EQ(tag.GetPasteMode(), -1);
    EXPECT_EQ(tag.OnClick(20, 30, 1), 0);

    // The pictures by language.
    EXPECT_TRUE(CZorSmartTagManager::ImageNames(u"Kor")[1].IsEqual(u"Common/source.png"));
    EXPECT_TRUE(CZorSmartTagManager::ImageNames(u"Jpn")[9].IsEqual(u"Common/instant_option_PM.png"));
    EXPECT_TRUE(CZorSmartTagManager::ImageNames(u"Enu")[10].IsEqual(u"Common/instant_option3_enu.png"));
    EXPECT_NE(engine->GetSmartTag(), nullptr);
}

// A paste that leaves one copy of its content in the document per undo
// step: undoing takes the copy away again.
class CopyItem final : public CZorUndoItem
{
public:
    explicit CopyItem(int& copies) : m_copies(copies) {}
    int GetCode() override { return 1; }
    int GetDescription(WCHAR* buffer, int capacity) override
    {
        return CopyDescription(CQelStringW(u"Paste"), buffer, capacity);
    }
    int Apply(IZorMarker*, int undo) override
    {
        m_copies += undo ? -1 : 1;
        return 1;
    }

private:
    int& m_copies;
};

class UndoablePaste final : public CZorClipboardData
{
public:
    explicit UndoablePaste(int& copies) : m_copies(copies) {}
    CZorClipboardData* Capture(IZorMarker*) override { return this; }
    int Paste(IZorMarker* marker) override
    {
        ++m_copies;
        modes.push_back(pasteMode);
        auto* undo = dynamic_cast<CZorUndoManager*>(marker->GetUndoManager());
        undo->Add(QelMakeCounted<CopyItem>(m_copies), marker);
        RegisterPasteOptions(marker);
        return 1;
    }
    int GetKind() override { return kZorClipSlideShapes; }
    std::vector<int> modes;

private:
    int& m_copies;
};

TEST_F(SmartTag, RepasteReplacesTheLastPasteAsOneUndoStep)
{
    const QelRefHolder<CZorMarker> marker = CZorMarker::Create(nullptr);
    CZorUndoManager* undo = dynamic_cast<CZorUndoManager*>(marker->GetUndoManager());
    ASSERT_NE(undo, nullptr);
    int copies = 0;
    UndoablePaste data(copies);
    IZorPasteOptions* before = GetZorPasteOptions();
    SetZorPasteOptions(&tag);
    data.pasteMode = PASTE_USE_DESTINATION;
    ASSERT_EQ(data.Paste(marker.get()), 1);
    tag.OnPasted(marker.get());
    ASSERT_EQ(undo->CountUndoGroups(), 1);

    // The paste in the source's formatting takes the place of the first.
    EXPECT_EQ(tag.RepasteAs(marker.get(), PASTE_KEEP_SOURCE), 1);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(undo->CountUndoGroups(), 1);
    EXPECT_EQ(tag.RepasteAs(marker.get(), PASTE_USE_DESTINATION), 1);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(data.modes,
              (std::vector<int>{PASTE_USE_DESTINATION, PASTE_KEEP_SOURCE, PASTE_USE_DESTINATION}));
    // One undo takes the pasted content away altogether.
    EXPECT_EQ(undo->Undo(marker.get(), 1), 1);
    EXPECT_EQ(copies, 0);

    // After another edit, a re-paste never takes that edit back.
    ASSERT_EQ(data.Paste(marker.get()), 1);
    tag.OnPasted(marker.get());
    int other = 0;
    undo->Add(QelMakeCounted<CopyItem>(other), marker.get());
    EXPECT_EQ(tag.RepasteAs(marker.get(), PASTE_KEEP_SOURCE), 1);
    EXPECT_EQ(copies, 2);
    EXPECT_EQ(other, 0);
    SetZorPasteOptions(before);
}

// An engine that ends the button's offer on every new undo step, as the
// program's does.
class DroppingEngine final : public IZorEngine
{
public:
    explicit DroppingEngine(CZorSmartTagManager& tag) : m_tag(tag), m_before(GetZorEngine())
    {
        SetZorEngine(this);
    }
    ~DroppingEngine() { SetZorEngine(m_before); }
    IZorGlobal* GetGlobal() override { return nullptr; }
    IZorEngineSite* GetSite() override { return nullptr; }
    int IsActionPreviewRunning() override { return 0; }
    int ConfirmCommand(int, IZorMarker*, IQelParameterSet*) override { return 0; }
    void DropSmartTag() override { m_tag.Reset(); }

private:
    CZorSmartTagManager& m_tag;
    IZorEngine* m_before;
};

TEST_F(SmartTag, ANewUndoStepEndsTheOfferButTheTargetsOwnRepasteDoesNot)
{
    const QelRefHolder<CZorMarker> marker = CZorMarker::Create(nullptr);
    CZorUndoManager* undo = dynamic_cast<CZorUndoManager*>(marker->GetUndoManager());
    ASSERT_NE(undo, nullptr);
    int copies = 0;
    // The button owns the payload it offers: it goes with the offer.
    auto payload = std::make_unique<UndoablePaste>(copies);
    payload->ownedByPasteOptions = 1;
    UndoablePaste& data = *payload.release();
    IZorPasteOptions* before = GetZorPasteOptions();
    SetZorPasteOptions(&tag);
    DroppingEngine engine(tag);
    // The paste's own step comes before the paste offers its options.
    ASSERT_EQ(data.Paste(marker.get()), 1);
    tag.OnPasted(marker.get());
    EXPECT_EQ(tag.HasTarget(), 1);
    // Pasting again in another mode records steps of its own: the offer
    // stays with the same paste.
    EXPECT_EQ(tag.RepasteAs(marker.get(), PASTE_KEEP_SOURCE), 1);
    EXPECT_EQ(tag.HasTarget(), 1);
    EXPECT_EQ(undo->CountUndoGroups(), 1);
    // Any other edit ends it.
    int other = 0;
    undo->Add(QelMakeCounted<CopyItem>(other), marker.get());
    EXPECT_EQ(tag.HasTarget(), 0);
    EXPECT_EQ(tag.RepasteAs(marker.get(), PASTE_USE_DESTINATION), 0);
    SetZorPasteOptions(before);
}

} // namespace SmartTagTest

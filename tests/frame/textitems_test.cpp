// The items that hold a text control: edit, combo box and combo-spin items
// and their controls, without a display (the platform control keeps the
// same state and takes the same input entry points as on screen). Unit
// conversion, typed values, spin steps, commit and revert, the font-face
// list, the default unit and the width drag.
#include "frame/controls/comboitem.h"
#include "frame/controls/combospinctrl.h"
#include "frame/controls/combospinitem.h"
#include "frame/controls/edititem.h"
#include "frame/controls/imagelist.h"
#include "frame/menus/chevronitems.h"
#include "frame/menus/ctrlitemfactory.h"
#include "framefakes.h"
#include "platform/base/tempfile.h"
#include "platform/ui/drawctx.h"
#include "platform/ui/messageloop.h"
#include "platform/ui/skin.h"
#include "platform/ui/textcontrol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>

namespace TextItemsTest {

using QelFrameFakes::Host;

// An item of the type with its own descriptor, shown on the host's bar.
struct Shown
{
    QelCtrlItemDesc desc{};
    std::unique_ptr<CQelFrameCtrlItem> item;
    Shown(Host& host, int type, int id, int cx = 120, uint32_t param3 = 0, uint32_t param4 = 0)
    {
        desc.id = id;
        desc.cx = cx;
        desc.type = uint16_t(type);
        desc.param[1] = 0x10010002;
        desc.param[3] = param3;
        desc.param[4] = param4;
        CQelCommandInfo info;
        info.id = id;
        info.desc = &desc;
        item = CreateFrameCtrlItem(info);
        item->SetOwnerBar(&host.bar);
        item->SetItemRect(RECT{10, 2, 10 + cx, 26});
    }
    template <class T>
    T* Get(REFIID iid)
    {
        void* out = nullptr;
        if (FAILED(item->QueryInterface(iid, &out))) return nullptr;
        item->Release();
        return static_cast<T*>(out);
    }
};

CQelTextControl& ControlOf(CQelFrameCtrlItem* item)
{
    return dynamic_cast<CQelHostedCtrlItem&>(*item).TextControl();
}

std::u16string Str(const WCHAR* text)
{
    return text ? std::u16string(text) : std::u16string(u"(null)");
}

TEST(TextItems, FactoryBuildsTheTextKinds)
{
    Host host;
    const struct
    {
        int type;
        const std::type_info& kind;
    } cases[] = {{6, typeid(CQelComboItem)}, {11, typeid(CQelEditItem)}, {31, typeid(CQelComboSpinItem)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Shown shown(host, c.type, 4100 + c.type);
        const auto& built = *shown.item;
        EXPECT_EQ(typeid(built), c.kind);
    }
}

TEST(TextItems, UnitConversionTable)
{
    const struct
    {
        double position;
        int unit;
        double dpi;
        double value;
    } rows[] = {
        {96, QEL_UNIT_PT, 96, 72},      {96, QEL_UNIT_IN, 96, 1},  {96, QEL_UNIT_CM, 96, 2.54},
        {96, QEL_UNIT_MM, 96, 25.4},    {96, QEL_UNIT_PI, 96, 6},  {96, QEL_UNIT_PX, 96, 96},
        {144, QEL_UNIT_PT, 144, 72},    {72, QEL_UNIT_PT, 72, 72}, {-48, QEL_UNIT_IN, 96, -0.5},
        {50, QEL_UNIT_PERCENT, 96, 50}, {0, QEL_UNIT_CM, 120, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.position << " unit " << r.unit << " at " << r.dpi);
        double value = 0, back = 0;
        ASSERT_TRUE(QelPositionToUnit(r.position, r.unit, r.dpi, &value));
        EXPECT_NEAR(value, r.value, 1e-9);
        ASSERT_TRUE(QelUnitToPosition(r.value, r.unit, r.dpi, &back));
        EXPECT_NEAR(back, r.position, 1e-9);
    }
    // A resolution of 0 (or below, or not a number) is refused, never
    // divided by.
    double value = 7;
    EXPECT_FALSE(QelPositionToUnit(96, QEL_UNIT_PT, 0, &value));
    EXPECT_FALSE(QelUnitToPosition(1, QEL_UNIT_PT, -96, &value));
    EXPECT_FALSE(QelUnitToPosition(1, QEL_UNIT_PT, NAN, &value));
    EXPECT_EQ(value, 7);

    const struct
    {
        int unit;
        const char16_t* mark;
    } marks[] = {{1, u"pt"}, {2, u"mm"}, {3, u"cm"}, {4, u"in"}, {5, u"pi"}, {6, u"px"},
                 {7, u"gp"}, {8, u"%"},  {9, u"ch"}, {0, u""},   {10, u""},  {-1, u""}};
    for (const auto& m : marks)
        EXPECT_EQ(std::u16string(QelUnitMark(m.unit)), m.mark) << m.unit;
}

TEST(TextItems, TypedValuesAndTheirFormat)
{
    const struct
    {
        const char16_t* text;
        bool ok;
        double value;
        int unit;
    } rows[] = {
        {u"12", true, 12, 0},        {u" 2.5 cm ", true, 2.5, 3},   {u"1,5in", true, 1.5, 4},
        {u"-0", true, 0, 0},         {u"10 PT", true, 10, 1},       {u"3\"", true, 3, 4},
        {u".5", true, 0.5, 0},       {u"abc", false, 0, 0},         {u"", false, 0, 0},
        {u"12 apples", false, 0, 0}, {u"1.2.3", false, 0, 0},       {u"-", false, 0, 0},
        {u"1e400", false, 0, 0},     {u"99999999999", false, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.text, r.text + std::char_traits<char16_t>::length(r.text)));
        double value = -1;
        int unit = -1;
        EXPECT_EQ(QelParseUnitValue(r.text, &value, &unit), r.ok);
        if (r.ok) {
            EXPECT_DOUBLE_EQ(value, r.value);
            EXPECT_EQ(unit, r.unit);
        }
    }
    EXPECT_EQ(QelFormatUnitValue(2.54, QEL_UNIT_CM), u"2.54 cm");
    EXPECT_EQ(QelFormatUnitValue(2.5, QEL_UNIT_CM), u"2.5 cm");
    EXPECT_EQ(QelFormatUnitValue(12, QEL_UNIT_PT), u"12 pt");
    EXPECT_EQ(QelFormatUnitValue(11.26, QEL_UNIT_PT), u"11.3 pt");
    EXPECT_EQ(QelFormatUnitValue(-0.001, QEL_UNIT_IN), u"0 in");
    EXPECT_EQ(QelFormatUnitValue(7, QEL_UNIT_NONE), u"7");
}

TEST(TextItems, ComboSpinPositionTextInPoints)
{
    Host host;
    Shown shown(host, 31, 4201);
    auto* item = dynamic_cast<CQelComboSpinItem*>(shown.item.get());
    CQelFrameComboSpinCtrl& spin = *item->GetControl();
    IQelFrameComboSpinCtrl* face = shown.Get<IQelFrameComboSpinCtrl>(IID_IQelFrameComboSpinCtrl);
    ASSERT_NE(face, nullptr);

    // No position yet: no text.
    EXPECT_EQ(face->GetText(), nullptr);
    const struct
    {
        double dpi;
        double position;
        const char16_t* text;
    } reads[] = {{96, 192, u"144"}, {72, 192, u"192"}, {96, 15, u"11"}, {96, -15, u"-11"}, {96, -1, u"0"}};
    for (const auto& r : reads) {
        ASSERT_EQ(face->SetDPI(r.dpi), S_OK);
        ASSERT_EQ(face->SetPos(r.position), S_OK);
        EXPECT_EQ(Str(face->GetText()), r.text) << r.position << " at " << r.dpi;
    }

    ASSERT_EQ(face->SetDPI(96), S_OK);
    EXPECT_EQ(face->SetText(u"12"), S_OK);
    double pos = 0;
    ASSERT_EQ(face->GetPos(&pos), S_OK);
    EXPECT_DOUBLE_EQ(pos, 16);
    // The same text again sets nothing: the shown text stays as it is.
    spin.Control().ReplaceText(u"typed");
    EXPECT_EQ(face->SetText(u"12"), S_OK);
    EXPECT_EQ(spin.Control().GetText(), u"typed");

    // A zero resolution is refused and the old one kept.
    EXPECT_EQ(face->SetDPI(0), E_INVALIDARG);
    EXPECT_EQ(face->GetDPI(), 96);
    EXPECT_EQ(Str(face->GetText()), u"12");

    // A text that is not a number is refused, not read as 0.
    EXPECT_EQ(face->SetText(u"big"), E_INVALIDARG);
    ASSERT_EQ(face->GetPos(&pos), S_OK);
    EXPECT_DOUBLE_EQ(pos, 16);

    // An empty text: mixed values, an empty box; a second one changes
    // nothing more.
    spin.Control().SetText(u"16 px");
    EXPECT_EQ(face->SetText(u""), S_OK);
    EXPECT_TRUE(spin.IsDontcare());
    EXPECT_EQ(spin.Control().GetText(), u"");
    EXPECT_EQ(face->GetText(), nullptr);
    EXPECT_EQ(face->GetPos(&pos), E_FAIL);
    spin.Control().ReplaceText(u"x");
    EXPECT_EQ(face->SetText(u""), S_OK);
    EXPECT_EQ(spin.Control().GetText(), u"x");
}

TEST(TextItems, ComboSpinRefusesAValueItCannotKeep)
{
    Host host;
    Shown shown(host, 31, 4203, 90, QEL_COMBOSPIN_FIXED_UNIT, QEL_UNIT_PT);
    CQelFrameComboSpinCtrl& spin = *dynamic_cast<CQelComboSpinItem*>(shown.item.get())->GetControl();
    IQelFrameComboSpinCtrl* face = spin.GetSpinInterface();
    CQelTextControl& box = spin.Control();
    // At this resolution the largest number a box reads is no finite
    // position.
    ASSERT_EQ(face->SetDPI(1e300), S_OK);
    ASSERT_EQ(face->SetPos(1e300), S_OK);
    double kept = 0, position = 0;
    ASSERT_EQ(face->GetPos(&kept), S_OK);
    const std::u16string text = box.GetText();

    EXPECT_EQ(face->SetText(u"999999999"), E_INVALIDARG);
    ASSERT_EQ(face->GetPos(&position), S_OK);
    EXPECT_EQ(position, kept);

    // Typed and committed: refused like a text that is no number.
    box.Type(u"999999999");
    box.Key(VK_RETURN);
    EXPECT_TRUE(face->IsError());
    EXPECT_EQ(box.GetText(), text);
    ASSERT_EQ(face->GetPos(&position), S_OK);
    EXPECT_EQ(position, kept);
    EXPECT_TRUE(host.window.Commands().empty());
}

TEST(TextItems, ComboSpinEntriesCarryTheUnitMark)
{
    Host host;
    // A fixed unit, so the default unit does not change the marks.
    Shown shown(host, 31, 4202, 90, QEL_COMBOSPIN_FIXED_UNIT);
    CQelFrameComboSpinCtrl& spin = *dynamic_cast<CQelComboSpinItem*>(shown.item.get())->GetControl();
    IQelFrameComboSpinCtrl* face = spin.GetSpinInterface();
    face->ComboSpinInit(QEL_UNIT_CM, FALSE, FALSE);
    EXPECT_EQ(face->InsertItem(-1, u"10", 0, -1), 0);
    face->ComboSpinInit(QEL_UNIT_NONE, FALSE, FALSE);
    EXPECT_EQ(face->AddString(u"10"), 1);
    spin.SetUnitOverride(QEL_UNIT_PT);
    face->ComboSpinInit(QEL_UNIT_CM, FALSE, FALSE);
    EXPECT_EQ(face->AddString(u"8"), 2);
    WCHAR buffer[16];
    ASSERT_EQ(face->GetLBText(0, buffer, 16), 5);
    EXPECT_EQ(std::u16string(buffer), u"10 cm");
    face->GetLBText(1, buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"10 ");
    face->GetLBText(2, buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"8 pt");
    // A short buffer gets the text cut and ended; bad indices answer -1.
    EXPECT_EQ(face->GetLBText(0, buffer, 3), 2);
    EXPECT_EQ(std::u16string(buffer), u"10");
    EXPECT_EQ(face->GetLBText(3, buffer, 16), -1);
    EXPECT_EQ(face->SelectStringExact(-1, u"10 cm", TRUE), -1);

    // The box shows its value in its unit; the list entry chosen is read
    // with its mark.
    ASSERT_EQ(face->SetDPI(72), S_OK);
    ASSERT_EQ(face->SetPos(72), S_OK);
    EXPECT_EQ(spin.Control().GetText(), u"72 pt");
    spin.SetUnitOverride(0);
    face->ComboSpinInit(QEL_UNIT_CM, TRUE, TRUE);
    EXPECT_EQ(spin.Control().GetText(), u"2.54 cm");
    spin.Control().ChooseEntry(0);
    double pos = 0;
    ASSERT_EQ(face->GetPos(&pos), S_OK);
    EXPECT_NEAR(pos, 10 / 2.54 * 72, 1e-9);
    EXPECT_EQ(host.window.Commands().size(), 1u);
}

TEST(TextItems, SpinStepsInTheShownUnit)
{
    Host host;
    Shown shown(host, 31, 4203, 90, QEL_COMBOSPIN_FIXED_UNIT, QEL_UNIT_PT);
    CQelFrameComboSpinCtrl& spin = *dynamic_cast<CQelComboSpinItem*>(shown.item.get())->GetControl();
    IQelFrameComboSpinCtrl* face = spin.GetSpinInterface();
    CQelTextControl& box = spin.Control();
    ASSERT_EQ(face->SetDPI(72), S_OK);

    const struct
    {
        int unit;
        double from; // in the unit
        int key;
        double to;
    } steps[] = {
        {QEL_UNIT_PT, 11, VK_UP, 12},    {QEL_UNIT_PT, 11.3, VK_UP, 12},   {QEL_UNIT_PT, 11.3, VK_DOWN, 11},
        {QEL_UNIT_PT, 12, VK_DOWN, 11},  {QEL_UNIT_PT, 12, VK_PRIOR, 22},  {QEL_UNIT_PT, 12, VK_NEXT, 2},
        {QEL_UNIT_CM, 2.54, VK_UP, 2.6}, {QEL_UNIT_CM, 2.5, VK_DOWN, 2.4}, {QEL_UNIT_IN, 1, VK_UP, 1.1},
        {QEL_UNIT_IN, 0, VK_DOWN, -0.1}, {QEL_UNIT_MM, 3.5, VK_UP, 4},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << s.from << " unit " << s.unit << " key " << s.key);
        face->ComboSpinInit(s.unit, FALSE, FALSE);
        double position = 0, value = 0;
        ASSERT_TRUE(QelUnitToPosition(s.from, s.unit, 72, &position));
        ASSERT_EQ(face->SetPos(position), S_OK);
        EXPECT_TRUE(box.Key(s.key));
        ASSERT_EQ(face->GetPos(&position), S_OK);
        ASSERT_TRUE(QelPositionToUnit(position, s.unit, 72, &value));
        EXPECT_NEAR(value, s.to, 1e-9);
    }
    // Each step ran the command.
    EXPECT_EQ(host.window.Commands().size(), std::size(steps));

    // Steps stay within the range and go by the accelerator.
    face->ComboSpinInit(QEL_UNIT_PT, FALSE, FALSE);
    face->SetRange(0, 20);
    ASSERT_EQ(face->SetPos(19), S_OK);
    box.Key(VK_UP);
    box.Key(VK_UP);
    double position = 0;
    ASSERT_EQ(face->GetPos(&position), S_OK);
    EXPECT_EQ(position, 20);
    face->SetAccel(3);
    box.Key(VK_DOWN);
    ASSERT_EQ(face->GetPos(&position), S_OK);
    EXPECT_EQ(position, 17);
    // A value typed but not committed is the one stepped from.
    box.Type(u"5");
    box.Key(VK_UP);
    ASSERT_EQ(face->GetPos(&position), S_OK);
    EXPECT_EQ(position, 8);
}

TEST(TextItems, EditCommitRunsTheCommandAndEscapeReverts)
{
    Host host;
    Shown shown(host, 11, 4204);
    IQelFrameEditCtrl* edit = shown.Get<IQelFrameEditCtrl>(IID_IQelFrameEditCtrl);
    ASSERT_NE(edit, nullptr);
    CQelTextControl& box = ControlOf(shown.item.get());
    EXPECT_EQ(box.GetHost(), host.window.hwnd);

    EXPECT_EQ(edit->SetText(u"start"), S_OK);
    box.Type(u"hello");
    EXPECT_TRUE(box.Key(VK_RETURN));
    auto commands = host.window.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 4204);
    EXPECT_EQ(Str(edit->GetText()), u"hello");
    EXPECT_EQ(host.manager.site.focusReturns, 1);

    box.Type(u"hello world");
    EXPECT_TRUE(box.Key(VK_ESCAPE));
    EXPECT_EQ(Str(edit->GetText()), u"hello");
    EXPECT_EQ(host.window.Commands().size(), 1u);
    // A text set by the command layer is what Escape goes back to.
    EXPECT_EQ(edit->SetText(u"set"), S_OK);
    box.Type(u"typed");
    box.Key(VK_ESCAPE);
    EXPECT_EQ(Str(edit->GetText()), u"set");

    // A click into the unfocused box focuses it and selects all.
    EXPECT_EQ(edit->HasFocus(), 0);
    CQelFrameItemMsg click = host.Message(WM_LBUTTONDOWN, 20, 10);
    EXPECT_TRUE(shown.item->OnMouseMessage(click));
    EXPECT_EQ(edit->HasFocus(), 1);
    int start = -1, end = -1;
    box.GetSel(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 3);
    // Enter gives the focus back.
    box.Key(VK_RETURN);
    EXPECT_EQ(edit->HasFocus(), 0);

    // The item's disabled state reaches the box.
    shown.item->ResetState(true);
    EXPECT_FALSE(edit->IsEnabled());
    shown.item->ResetState(false);
    EXPECT_TRUE(edit->IsEnabled());
    // So does the command's: the command-UI pass disables and enables it.
    IQelCtrlItemCommandUI* ui = shown.item->GetCommandUI();
    EXPECT_EQ(ui->Enable(FALSE), S_OK);
    EXPECT_TRUE(shown.item->IsDisabled());
    EXPECT_FALSE(edit->IsEnabled());
    EXPECT_EQ(ui->Enable(TRUE), S_OK);
    EXPECT_TRUE(edit->IsEnabled());
}

// A combo box the chevron held goes back among the controls of the bar's
// window when the chevron gives its items back, or lets them go.
TEST(TextItems, AComboLeavingTheChevronGoesBackToTheBarsWindow)
{
    Host host;
    QelFrameFakes::RecordingWindow other;
    Shown combo(host, 6, 4207);
    QelCtrlItemDesc desc{};
    desc.id = 24193;
    desc.type = 15;
    CQelCommandInfo info;
    info.id = 24193;
    info.desc = &desc;
    auto chevron = std::make_unique<CQelChevronItem>(info);
    IQelChevronList* list = nullptr;
    ASSERT_TRUE(chevron->QueryItem(15, reinterpret_cast<void**>(&list)));
    for (const bool release : {false, true}) {
        list->Add(combo.item.get());
        ControlOf(combo.item.get()).SetHost(other.hwnd);
        if (release)
            list->ReleaseAll(&host.bar);
        else
            list->MoveAllTo(&host.bar);
        EXPECT_TRUE(chevron->GetOverflow().empty());
        EXPECT_EQ(ControlOf(combo.item.get()).GetHost(), host.window.hwnd) << release;
        // Given back, it leaves menu mode; let go, it keeps it.
        EXPECT_EQ(combo.item->IsMenuMode(), release);
        combo.item->SetMenuMode(false);
        combo.item->SetParentItem(nullptr);
    }
}

TEST(TextItems, EditItemSizeQueriesAndMessage)
{
    Host host;
    Shown zero(host, 11, 4205, 0);
    EXPECT_EQ(zero.item->CalcSize().cx, QEL_EDIT_DEFAULT_WIDTH);
    Shown wide(host, 11, 4206, 140);
    EXPECT_EQ(wide.item->CalcSize().cx, 140);
    // On a vertical bar the item is a button of the base size.
    host.bar.horizontal = false;
    wide.item->InvalidateSize();
    const SIZE button = wide.item->CalcSize();
    EXPECT_EQ(button.cx, GetImageCellHeight(wide.item.get()));
    EXPECT_EQ(button.cy, 140);
    host.bar.horizontal = true;

    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(wide.item->QueryItem(QEL_QUERY_ACCESSIBLE, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(wide.item->QueryItem(QEL_ITEM_EDIT, &out));
    EXPECT_NE(out, nullptr);

    auto* ctrl = static_cast<CQelFrameEditCtrl*>(wide.item->GetDlgItem());
    LRESULT result = 5;
    EXPECT_FALSE(ctrl->HandleMessage(GetFrameEditCtrlMessage(), 0, 0, &result));
    EXPECT_EQ(result, 0);
    IQelFrameEditCtrl* face = nullptr;
    EXPECT_TRUE(ctrl->HandleMessage(GetFrameEditCtrlMessage(), 0, LPARAM(&face), &result));
    ASSERT_EQ(face, ctrl->GetInterface());
    face->Release();
    // The box sits in the item, the skin's field height centred (or the
    // whole item when the skin gives none).
    const RECT r = dynamic_cast<CQelEditItem*>(wide.item.get())->GetEditRect();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 150);
    EXPECT_LE(r.top - 2, 26 - r.bottom + 1);
}

// A combo box with an image list (the bitmap resource in the low half of
// param[0], images as wide as the low half of param[2]): the edit part shows
// the image of the high half of param[2]; owner-drawn entries (param[3] bit
// 5) show the images they are given, others none. With param[3] bit 6 the
// box tells its window when its list drops down.
TEST(TextItems, ComboImagesAndTheDropListNotice)
{
    const std::string folder = QelCreateTempFolder("comboimages");
    CHImageSurface strip(48, 16);
    const std::string path = folder + "/strip.png";
    ASSERT_TRUE(strip.WritePng(path.c_str()));
    QelRegisterBitmapResource(9921, std::u16string(path.begin(), path.end()));
    struct Case
    {
        uint32_t param3;
        int shownImage; // what an entry given image 2 shows
        bool notices;
    };
    const Case cases[] = {{0x20, 2, false}, {0x0, -1, false}, {0x60, 2, true}};
    for (const Case& c : cases) {
        Host host;
        QelCtrlItemDesc desc{};
        desc.id = 4300;
        desc.cx = 150;
        desc.type = 6;
        desc.param[0] = 9921;
        desc.param[1] = 0x10010002;
        desc.param[2] = (1u << 16) | 16;
        desc.param[3] = c.param3;
        CQelCommandInfo info;
        info.id = desc.id;
        info.desc = &desc;
        std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItem(info);
        item->SetOwnerBar(&host.bar);
        auto* combo = static_cast<CQelFrameCombo*>(item->GetDlgItem());
        ASSERT_NE(combo->GetImageList(), nullptr);
        EXPECT_EQ(combo->GetImageList()->GetCount(), 3);
        CQelTextControl& box = combo->Control();
        EXPECT_NE(box.GetImageStrip(), nullptr);
        EXPECT_EQ(box.GetImageWidth(), 16);
        EXPECT_EQ(box.GetEditImage(), 1);
        EXPECT_EQ(combo->GetInterface()->InsertItem(-1, u"Shape", 0, 2), 0);
        EXPECT_EQ(box.GetEntryImage(0), c.shownImage) << c.param3;
        box.DropDown(true);
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        const auto commands = host.window.Commands();
        if (c.notices) {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(4300, CQelFrameCombo::kDropFocusNotice));
        } else {
            EXPECT_TRUE(commands.empty());
        }
    }
    // No image list for -1 or a zero width.
    Host host;
    Shown plain(host, 6, 4301, 100);
    EXPECT_EQ(static_cast<CQelFrameCombo*>(plain.item->GetDlgItem())->GetImageList(), nullptr);
    QelUnregisterBitmapResource(9921);
    std::filesystem::remove_all(folder);
}

// A combo-spin box's image list is also its entries' default image: an
// owner-drawn entry given no image shows it; param[3] bit 7 asks for the
// second look and bit 6 for the drop-list notices.
TEST(TextItems, ComboSpinDefaultEntryImageAndStyle)
{
    const std::string folder = QelCreateTempFolder("spinimages");
    CHImageSurface strip(32, 16);
    const std::string path = folder + "/strip.png";
    ASSERT_TRUE(strip.WritePng(path.c_str()));
    QelRegisterBitmapResource(9931, std::u16string(path.begin(), path.end()));
    struct Case
    {
        uint32_t param3;
        int defaultShown; // what an entry given no image shows
        int style;
        bool notices;
    };
    const Case cases[] = {{0x20, 1, 1, false}, {0x0, -1, 1, false}, {0xE0 | 0x200, 1, 2, true}};
    for (const Case& c : cases) {
        Host host;
        QelCtrlItemDesc desc{};
        desc.id = 4310;
        desc.cx = 80;
        desc.type = 31;
        desc.param[0] = 9931;
        desc.param[1] = 0x10010002;
        desc.param[2] = (1u << 16) | 16;
        desc.param[3] = c.param3;
        CQelCommandInfo info;
        info.id = desc.id;
        info.desc = &desc;
        std::unique_ptr<CQelFrameCtrlItem> item = CreateFrameCtrlItem(info);
        auto* spin = dynamic_cast<CQelComboSpinItem*>(item.get())->GetControl();
        ASSERT_NE(spin->GetDefaultEntryImageList(), nullptr);
        EXPECT_EQ(spin->GetDefaultEntryImage(), 1);
        EXPECT_EQ(spin->Control().GetEditImage(), 1);
        IQelFrameComboSpinCtrl* face = spin->GetSpinInterface();
        EXPECT_EQ(face->InsertItem(-1, u"10", 0, -1), 0);
        EXPECT_EQ(face->InsertItem(-1, u"12", 0, 0), 1);
        EXPECT_EQ(spin->Control().GetEntryImage(0), c.defaultShown) << c.param3;
        EXPECT_EQ(spin->Control().GetEntryImage(1), c.defaultShown < 0 ? -1 : 0);
        EXPECT_EQ(spin->GetComboSpinStyle(), c.style);
        EXPECT_EQ(spin->GetNotifyDropListFocusChange(), c.notices);
    }
    QelUnregisterBitmapResource(9931);
    std::filesystem::remove_all(folder);
}

TEST(TextItems, ComboCommitRevertAndList)
{
    Host host;
    Shown shown(host, 6, 4207, 200);
    IQelFrameComboBox* combo = shown.Get<IQelFrameComboBox>(IID_IQelFrameComboBox);
    ASSERT_NE(combo, nullptr);
    // An icon combo answers no font-face interface.
    EXPECT_EQ(shown.Get<IQelFrameFontComboBox>(IID_IQelFrameFontComboBox), nullptr);
    CQelTextControl& box = ControlOf(shown.item.get());
    EXPECT_FALSE(box.IsReadOnly());

    EXPECT_EQ(combo->AddString(u"Alpha"), 0);
    EXPECT_EQ(combo->AddString(u"Beta"), 1);
    EXPECT_EQ(combo->InsertItem(0, u"Zero", 42, -1), 0);
    EXPECT_EQ(combo->GetItemData(0), 42);
    EXPECT_EQ(combo->GetItemData(1), 0);
    EXPECT_EQ(combo->SetCurSel(2), 2);
    EXPECT_EQ(Str(combo->GetText()), u"Beta");
    EXPECT_EQ(combo->SetCurSel(7), -1);
    EXPECT_EQ(combo->SelectStringExact(-1, u"alpha", TRUE), 1);
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->DeleteString(0), 2);
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->DeleteString(5), -1);

    box.Type(u"Gamma");
    EXPECT_EQ(combo->GetCurSel(), -1);
    box.Key(VK_RETURN);
    ASSERT_EQ(host.window.Commands().size(), 1u);
    EXPECT_EQ(Str(combo->GetText()), u"Gamma");
    box.Type(u"Gam");
    box.Key(VK_ESCAPE);
    EXPECT_EQ(Str(combo->GetText()), u"Gamma");
    // Choosing from the list commits at once.
    box.ChooseEntry(1);
    EXPECT_EQ(Str(combo->GetText()), u"Beta");
    EXPECT_EQ(host.window.Commands().size(), 2u);

    // The registered message answers the same interface; without a
    // pointer it answers 0 and nothing else.
    auto* object = static_cast<CQelFrameCombo*>(shown.item->GetDlgItem());
    LRESULT result = 3;
    EXPECT_FALSE(object->HandleMessage(GetFrameComboBoxMessage(), 0, 0, &result));
    EXPECT_EQ(result, 0);
    IQelFrameComboBox* answered = nullptr;
    EXPECT_TRUE(object->HandleMessage(GetFrameComboBoxMessage(), 0, LPARAM(&answered), &result));
    EXPECT_EQ(answered, combo);
    answered->Release();

    // The dropped list is as wide as its widest entry + 20 when the box is
    // narrower.
    box.SetRect(RECT{0, 0, 30, 20});
    combo->AddString(u"A rather long entry of the list");
    const int width = combo->UpdateDroppedWidth();
    const SIZE widest = QelMeasureUiText(u"A rather long entry of the list", 0, 0x20 | 0x800);
    EXPECT_EQ(width, widest.cx + 20);
    combo->ResetContent();
    EXPECT_EQ(combo->UpdateDroppedWidth(), -1);
}

// A font-face box of a bar: the item, its font interface and its combo.
struct FontBox
{
    Host host;
    Shown shown;
    IQelFrameFontComboBox* fonts;
    CQelFrameCombo* object;
    explicit FontBox(int id)
        : shown(host, 6, id, 160, 0x1), fonts(shown.Get<IQelFrameFontComboBox>(IID_IQelFrameFontComboBox)),
          object(static_cast<CQelFrameCombo*>(shown.item->GetDlgItem()))
    {}
    CQelTextControl& Control() { return ControlOf(shown.item.get()); }
};

TEST(TextItems, FontFaceComboFilling)
{
    FontBox box(4208);
    IQelFrameFontComboBox* fonts = box.fonts;
    ASSERT_NE(fonts, nullptr);
    CQelFrameCombo* object = box.object;
    fonts->SetMRU(u"Gamma\nMissing\n\nBeta");
    fonts->SetOldFontFace(u"Beta");
    object->FillFontList({u"alpha", u"Beta", u"Gamma", u"beta", u"Delta"});
    // The recent faces that exist first, then every family once.
    const char16_t* expected[] = {u"Gamma", u"Beta", u"alpha", u"Delta"};
    ASSERT_EQ(fonts->GetCount(), int(std::size(expected)));
    for (int i = 0; i < fonts->GetCount(); ++i) {
        WCHAR buffer[32];
        fonts->GetLBText(i, buffer, 32);
        EXPECT_EQ(std::u16string(buffer), expected[i]);
    }
    EXPECT_EQ(fonts->FindStringExact(-1, u"delta"), 3);
    EXPECT_EQ(fonts->FindStringExact(3, u"delta"), -1);
    // Filling keeps the face shown; a committed face goes to the front of
    // the recent ones.
    EXPECT_EQ(Str(fonts->GetText()), u"Beta");
    box.Control().Type(u"Delta");
    box.Control().Key(VK_RETURN);
    object->FillFontList({u"alpha", u"Beta", u"Gamma", u"Delta"});
    WCHAR first[32];
    fonts->GetLBText(0, first, 32);
    EXPECT_EQ(std::u16string(first), u"Delta");

    // The system's families come sorted, each once.
    const std::vector<std::u16string> system = QelListFontFamilies();
    for (size_t i = 1; i < system.size(); ++i)
        EXPECT_NE(system[i - 1], system[i]);
}

// The font-face box's typed search, category view and font-list
// information: typing a name that is not the committed face searches, and
// the dropped list shows the faces that hold it; committing ends it. Without
// the category view the recent faces do not lead; faces for vertical text
// are listed only when the information asks; it also gives the theme's
// language and how many recent faces are kept.
TEST(TextItems, FontFaceSearchCategoryViewAndListInformation)
{
    FontBox face(4209);
    IQelFrameFontComboBox* fonts = face.fonts;
    ASSERT_NE(fonts, nullptr);
    CQelFrameCombo* object = face.object;
    CQelTextControl& box = face.Control();
    const auto listed = [&] {
        std::vector<std::u16string> names;
        for (int i = 0; i < fonts->GetCount(); ++i) {
            WCHAR buffer[64];
            fonts->GetLBText(i, buffer, 64);
            names.push_back(buffer);
        }
        return names;
    };
    const std::vector<std::u16string> families = {u"Alpha", u"@Alpha", u"Beta", u"Gamma"};
    fonts->SetMRU(u"Gamma");
    object->FillFontList(families);
    EXPECT_EQ(listed(), (std::vector<std::u16string>{u"Gamma", u"Alpha", u"Beta"}));
    fonts->SetCategoryView(FALSE);
    object->FillFontList(families);
    EXPECT_EQ(listed(), (std::vector<std::u16string>{u"Alpha", u"Beta", u"Gamma"}));
    fonts->SetFontListInfo(CQelFrameCombo::kListVerticalFaces | (3u << 24) | 1u);
    object->FillFontList(families);
    EXPECT_EQ(listed(), (std::vector<std::u16string>{u"Alpha", u"@Alpha", u"Beta", u"Gamma"}));
    EXPECT_EQ(fonts->GetThemeLang(), 3);
    object->FillFontList(families, u"alp");
    EXPECT_EQ(listed(), (std::vector<std::u16string>{u"Alpha", u"@Alpha"}));

    // Typing searches; the dropped list shows the system's faces that hold
    // the text.
    EXPECT_FALSE(fonts->IsFindTextWorking());
    const std::vector<std::u16string> system = QelListFontFamilies();
    ASSERT_FALSE(system.empty());
    const std::u16string part = system.front().substr(0, 2);
    box.Type(part);
    EXPECT_TRUE(fonts->IsFindTextWorking());
    box.DropDown(true);
    ASSERT_GT(fonts->GetCount(), 0);
    for (const std::u16string& name : listed()) {
        std::u16string lower = name, wanted = part;
        for (char16_t* text : {lower.data(), wanted.data()})
            for (; *text; ++text)
                if (*text >= u'A' && *text <= u'Z') *text = char16_t(*text - u'A' + u'a');
        EXPECT_NE(lower.find(wanted), std::u16string::npos) << std::string(name.begin(), name.end());
    }
    box.DropDown(false);
    // Committed: the search ends, the list is whole again, and one recent
    // face is kept (the information's count).
    box.Type(system.front());
    box.Key(VK_RETURN);
    EXPECT_FALSE(fonts->IsFindTextWorking());
    EXPECT_EQ(fonts->GetCount(), int(system.size()));
    fonts->SetCategoryView(TRUE);
    WCHAR first[64];
    fonts->GetLBText(0, first, 64);
    EXPECT_EQ(std::u16string(first), system.front());
}

// The spin arrows step the value as Up and Down do and run the command; the
// unit button shows the unit and moves through the length units, the value
// kept; a box without a length unit keeps its unit, a disabled one takes no
// click.
TEST(TextItems, SpinArrowsAndUnitButton)
{
    Host host;
    Shown shown(host, 31, 4203, 90, QEL_COMBOSPIN_FIXED_UNIT, QEL_UNIT_PT);
    CQelFrameComboSpinCtrl& spin = *dynamic_cast<CQelComboSpinItem*>(shown.item.get())->GetControl();
    IQelFrameComboSpinCtrl* face = spin.GetSpinInterface();
    CQelTextControl& box = spin.Control();
    ASSERT_EQ(face->SetDPI(72), S_OK);
    EXPECT_TRUE(box.HasSpinButtons());
    EXPECT_EQ(box.GetUnitLabel(), u"pt");

    ASSERT_EQ(face->SetPos(12), S_OK);
    const size_t commands = host.window.Commands().size();
    EXPECT_TRUE(box.PressSpin(1));
    EXPECT_TRUE(box.PressSpin(1));
    EXPECT_TRUE(box.PressSpin(-1));
    double position = 0;
    ASSERT_EQ(face->GetPos(&position), S_OK);
    EXPECT_EQ(position, 13);
    EXPECT_EQ(host.window.Commands().size(), commands + 3);

    // 72 points are an inch: the same length in each unit in turn.
    ASSERT_EQ(face->SetPos(72), S_OK);
    const std::pair<const char16_t*, const char16_t*> units[] = {
        {u"mm", u"25.4 mm"}, {u"cm", u"2.54 cm"}, {u"in", u"1 in"}, {u"pi", u"6 pi"}, {u"pt", u"72 pt"}};
    for (const auto& [label, text] : units) {
        EXPECT_TRUE(box.PressUnitButton());
        EXPECT_EQ(box.GetUnitLabel(), label);
        EXPECT_EQ(box.GetText(), text);
        ASSERT_EQ(face->GetPos(&position), S_OK);
        EXPECT_NEAR(position, 72, 1e-9);
    }
    // Percent is no length: the button shows it and leaves it.
    face->ComboSpinInit(QEL_UNIT_PERCENT, FALSE, FALSE);
    EXPECT_EQ(box.GetUnitLabel(), u"%");
    box.PressUnitButton();
    EXPECT_EQ(face->GetUnit(), QEL_UNIT_PERCENT);
    // No unit, no unit button; a disabled box takes no click.
    face->ComboSpinInit(QEL_UNIT_NONE, FALSE, FALSE);
    EXPECT_FALSE(box.PressUnitButton());
    box.Enable(false);
    EXPECT_FALSE(box.PressSpin(1));
}

TEST(TextItems, ComboSpinFollowsTheDefaultUnitUnlessFixed)
{
    Host host;
    CQelDefaultUnitManager& units = GetDefaultUnitManager();
    const int before = units.GetUnit();
    ASSERT_TRUE(units.SetUnit(QEL_UNIT_CM));
    Shown following(host, 31, 4209);
    Shown fixed(host, 31, 4210, 90, QEL_COMBOSPIN_FIXED_UNIT, QEL_UNIT_PT);
    auto spinOf = [](Shown& s) { return dynamic_cast<CQelComboSpinItem*>(s.item.get())->GetControl(); };
    EXPECT_EQ(spinOf(following)->GetUnit(), QEL_UNIT_CM);
    EXPECT_EQ(spinOf(fixed)->GetUnit(), QEL_UNIT_PT);
    ASSERT_EQ(spinOf(following)->SetDPI(96), S_OK);
    ASSERT_EQ(spinOf(following)->SetPos(96), S_OK);
    EXPECT_EQ(spinOf(following)->Control().GetText(), u"2.54 cm");

    ASSERT_TRUE(units.SetUnit(QEL_UNIT_IN));
    EXPECT_EQ(spinOf(following)->GetUnit(), QEL_UNIT_IN);
    EXPECT_EQ(spinOf(following)->Control().GetText(), u"1 in");
    EXPECT_EQ(spinOf(fixed)->GetUnit(), QEL_UNIT_PT);
    EXPECT_FALSE(units.SetUnit(QEL_UNIT_PERCENT));
    EXPECT_EQ(units.GetUnit(), QEL_UNIT_IN);

    // A typed length in another unit is read with its mark; the command
    // reads whole points.
    CQelTextControl& box = spinOf(following)->Control();
    box.Type(u"2 cm");
    box.Key(VK_RETURN);
    EXPECT_EQ(Str(spinOf(following)->GetSpinInterface()->GetText()), u"56");
    EXPECT_EQ(box.GetText(), u"0.79 in");
    EXPECT_EQ(host.window.Commands().size(), 1u);
    // A typed text that is no number runs nothing and shows the value
    // again.
    box.Type(u"wide");
    box.Key(VK_RETURN);
    EXPECT_TRUE(spinOf(following)->IsError());
    EXPECT_EQ(box.GetText(), u"0.79 in");
    EXPECT_EQ(host.window.Commands().size(), 1u);
    // "-0" left becomes "0".
    box.SetFocus();
    box.Type(u"-0");
    box.KillFocus();
    EXPECT_EQ(box.GetText(), u"0");

    // An item that goes stops listening.
    following.item.reset();
    EXPECT_TRUE(units.SetUnit(QEL_UNIT_PT));
    EXPECT_TRUE(units.SetUnit(before));
}

TEST(TextItems, CreationSizesOfComboSpin)
{
    Host host;
    QelCtrlItemDesc desc{4211, 90, 0, 31, 0, 0, {}};
    CQelCommandInfo info;
    info.id = 4211;
    info.desc = &desc;
    CQelComboSpinItem low(info);
    EXPECT_EQ(low.GetCreateHeight(), 50);
    desc.cy = 120;
    CQelComboSpinItem tall(info);
    EXPECT_EQ(tall.GetCreateHeight(), 120);
    void* out = nullptr;
    EXPECT_TRUE(tall.QueryItem(QEL_ITEM_COMBOSPIN, &out));
    EXPECT_TRUE(tall.QueryItem(QEL_QUERY_SELF, &out));
    EXPECT_FALSE(tall.QueryItem(6, &out));
}

TEST(TextItems, WidthDragWhileCustomising)
{
    Host host;
    Shown shown(host, 6, 4212, 120);
    auto& item = dynamic_cast<CQelHostedCtrlItem&>(*shown.item);
    const RECT start = item.GetItemRect(); // 10 .. 130
    // The grip: the 8 pixels left of the right edge, only while customising.
    CQelFrameItemMsg press = host.Message(WM_LBUTTONDOWN, 125, 10);
    host.manager.site.customizing = false;
    EXPECT_TRUE(shown.item->OnMouseMessage(press)); // left to the control
    EXPECT_FALSE(item.IsDraggingWidth());
    host.manager.site.customizing = true;
    EXPECT_FALSE(item.IsInWidthGrip(POINT{121, 10}));
    EXPECT_TRUE(item.IsInWidthGrip(POINT{122, 10}));
    EXPECT_FALSE(item.IsInWidthGrip(POINT{130, 10}));

    // 40 pixels to the right widen the item by 40; while the drag runs a
    // bar on the screen shows where the edge goes, and it goes with the drag.
    EXPECT_TRUE(shown.item->OnMouseMessage(press));
    EXPECT_TRUE(item.IsDraggingWidth());
    RECT origin{};
    ASSERT_TRUE(QelGetWindowScreenRect(host.window.hwnd, &origin));
    const auto barRect = [&]() {
        RECT r{};
        const CQelResizeBar* bar = item.GetWidthDragBar();
        if (!bar || !bar->GetWindow() || !IsWindowVisible(bar->GetWindow()) ||
            !QelGetWindowScreenRect(bar->GetWindow(), &r))
            return std::vector<LONG>{};
        return std::vector<LONG>{r.left - origin.left, r.top - origin.top, r.right - origin.left,
                                 r.bottom - origin.top};
    };
    EXPECT_EQ(barRect(), (std::vector<LONG>{start.right - 1, start.top, start.right + 1, start.bottom}));
    shown.item->OnMouseMessage(host.Message(WM_MOUSEMOVE, 165, 12));
    EXPECT_EQ(barRect(), (std::vector<LONG>{start.right + 39, start.top, start.right + 41, start.bottom}));
    const HWND barWindow = item.GetWidthDragBar()->GetWindow();
    // The pointer over the bar still drives the drag: the bar hands its
    // messages to the window that holds the capture, in its coordinates.
    ASSERT_EQ(GetCapture(), host.window.hwnd);
    host.window.messages.clear();
    SendMessageW(barWindow, WM_MOUSEMOVE, 0, MAKELPARAM(1, 4));
    ASSERT_EQ(host.window.messages.size(), 1u);
    EXPECT_EQ(host.window.messages[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(host.window.messages[0].lParam, MAKELPARAM(WORD(start.right + 40), WORD(start.top + 4)));
    shown.item->OnMouseMessage(host.Message(WM_LBUTTONUP, 165, 12));
    EXPECT_EQ(item.GetWidthDragBar(), nullptr);
    EXPECT_FALSE(IsWindow(barWindow));
    EXPECT_EQ(item.GetItemRect().right, start.right + 40);
    EXPECT_EQ(item.GetDefaultSize().cx, 160);

    // Released without moving: nothing; a right click cancels; the edge
    // stays within the limits.
    item.BeginWidthDrag(165);
    EXPECT_FALSE(item.EndWidthDrag(true));
    item.BeginWidthDrag(165);
    item.TrackWidthDrag(200);
    shown.item->OnMouseMessage(host.Message(WM_RBUTTONDOWN, 200, 12));
    EXPECT_FALSE(item.IsDraggingWidth());
    EXPECT_EQ(item.GetWidthDragBar(), nullptr);
    EXPECT_EQ(item.GetItemRect().right, start.right + 40);
    int low = 0, high = 0;
    item.GetWidthDragLimits(&low, &high);
    EXPECT_EQ(low, 10 + QelSkinMetric(0x10008));
    EXPECT_EQ(high, 10 + QEL_WIDTH_DRAG_MAX);
    item.BeginWidthDrag(165);
    item.TrackWidthDrag(2000);
    EXPECT_TRUE(item.EndWidthDrag(true));
    EXPECT_EQ(item.GetItemRect().right, high);
}

TEST(TextItems, VerticalBarShowsComboKindsAsButtons)
{
    Host host;
    host.bar.horizontal = false;
    Shown combo(host, 6, 4213, 150);
    Shown spin(host, 31, 4214, 150);
    for (Shown* s : {&combo, &spin}) {
        s->item->InvalidateSize();
        EXPECT_EQ(s->item->CalcSize().cx < 150, true);
        // Clicks go through the button handling: a press and release run the
        // command.
        s->item->OnMouseMessage(host.Message(WM_LBUTTONDOWN, 15, 10));
        s->item->OnMouseMessage(host.Message(WM_LBUTTONUP, 15, 10));
    }
    EXPECT_EQ(host.window.Commands().size(), 2u);
}

} // namespace TextItemsTest

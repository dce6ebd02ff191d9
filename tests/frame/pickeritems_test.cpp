// The label, button, fixed-menu and embedded-element items: the label's
// size, the pin of a fixed-menu item (its toggling, saving and the
// notification some commands send), and the record tables an embedded
// element is built from (checked and bounded).
#include "frame/controls/imagelist.h"
#include "frame/controls/pickeritems.h"
#include "frame/menus/ctrlitemfactory.h"
#include "framefakes.h"
#include "platform/registry/registry.h"
#include "platform/ui/drawctx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>

namespace PickerItemsTest {

using QelFrameFakes::Host;

// Drives label, button, fixed-menu and embedded-element items built from descriptors, and checks
// what they leave in the registry, in the fake window's commands and in the element they host.
// Settings points the registry at a temporary folder, so a test creates it before the items that
// load or save a pin state. Build passes a descriptor through the factory, and Host supplies the
// bar and the mouse messages. FakeElement counts in static members that a test resets itself.
// Registered bitmaps and the element factory are global as well and are put back at a test's end.
struct Settings
{
    std::string folder;
    Settings()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array;
        // afterwards pattern holds the folder's path. On failure folder stays empty.
        char pattern[] = "/tmp/qel-pickeritems-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
        QelRegistrySetFiles(folder + "/registry", "");
        CQelFixMenuStore::SetRegistryRoot(u"Software\\QelTest\\Frame");
    }
    ~Settings()
    {
        CQelFixMenuStore::SetRegistryRoot(u"");
        // The registry lets go of its file before the folder that holds it is removed. The
        // error_code form of remove_all reports a failure without throwing, which would end the
        // program in a destructor.
        QelRegistrySetFiles("", "");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    static bool Stored(int id, DWORD* value)
    {
        CQelRegistry registry(u"Software\\QelTest\\Frame\\FixMenu", HKEY_CURRENT_USER);
        const std::string name = std::to_string(id);
        return registry.GetDwordValue(nullptr, std::u16string(name.begin(), name.end()).c_str(), value) !=
               FALSE;
    }
    // ASSERT_TRUE needs a function returning void. A failure here leaves Store but not the test
    // that called it.
    static void Store(int id, DWORD value)
    {
        CQelRegistry registry(u"Software\\QelTest\\Frame\\FixMenu", HKEY_CURRENT_USER);
        const std::string name = std::to_string(id);
        ASSERT_TRUE(
            registry.WriteDwordValue(nullptr, std::u16string(name.begin(), name.end()).c_str(), value));
    }
};

std::unique_ptr<CQelFrameCtrlItem> Build(QelCtrlItemDesc& desc, const char16_t* name = u"")
{
    CQelCommandInfo info;
    info.id = desc.id;
    info.name = name;
    // The info holds just the address of the caller's descriptor. The tests declare the descriptor
    // ahead of the item, so that it outlives the item.
    info.desc = &desc;
    return CreateFrameCtrlItem(info);
}

struct PaddingProbe : CQelPickerLabelItem
{
    using CQelPickerLabelItem::CQelPickerLabelItem;
    // Reads the padding from the item itself, so the expected sizes hold no fixed number for it.
    RECT Padding() { return GetItemPadding(); }
};

TEST(PickerItems, FactoryKinds)
{
    const struct
    {
        int type;
        const std::type_info& kind;
    } cases[] = {{26, typeid(CQelPickerLabelItem)},
                 {27, typeid(CQelPickerButtonItem)},
                 {36, typeid(CQelBitmapItem)},
                 {41, typeid(CQelEmbeddedCtrlItem)}};
    for (const auto& c : cases) {
        QelCtrlItemDesc desc{4300 + c.type, 0, 0, uint16_t(c.type), 0, 0, {}};
        auto item = Build(desc);
        ASSERT_NE(item, nullptr);
        // typeid on a reference to a polymorphic object gives the class really built. The match is
        // exact: a class derived from the expected one fails here, where a dynamic_cast would
        // accept it.
        const auto& built = *item;
        EXPECT_EQ(typeid(built), c.kind) << c.type;
    }
}

TEST(PickerItems, LabelSize)
{
    QelCtrlItemDesc desc{4310, 0, 0, 26, 0, 0, {}};
    CQelCommandInfo info;
    info.id = 4310;
    info.desc = &desc;
    PaddingProbe bare(info);
    const RECT padding = bare.Padding();
    const SIZE size = bare.CalcSize();
    // Without text the label is a 24 by 24 square, with the padding added to its width but not to
    // its height.
    EXPECT_EQ(size.cx, 24 + padding.left + padding.right);
    EXPECT_EQ(size.cy, 24);

    info.name = u"Label text";
    PaddingProbe named(info);
    // The text has to be measured with the same font number and flags as the label uses, or the
    // widths differ.
    const SIZE text = QelMeasureUiText(u"Label text", 2, QEL_DT_SINGLELINE);
    const SIZE withText = named.CalcSize();
    EXPECT_EQ(withText.cx, 24 + text.cx + padding.left + padding.right);
    EXPECT_EQ(withText.cy, std::max<LONG>(24, text.cy));

    // Both draw without failing into a picture (a label has no face).
    CHImageSurface picture(200, 30);
    named.SetItemRect(RECT{0, 0, withText.cx, 24});
    named.Draw(picture.GetContext());
}

TEST(PickerItems, ButtonRunsItsCommand)
{
    Host host;
    QelCtrlItemDesc desc{4311, 0, 0, 27, 0, 0, {}};
    auto item = Build(desc, u"Go");
    item->SetOwnerBar(&host.bar);
    item->SetItemRect(RECT{0, 0, 60, 24});
    // The press and the release both lie inside the item's 60 by 24 rectangle and together must
    // send one command, not one each.
    item->OnMouseMessage(host.Message(WM_LBUTTONDOWN, 10, 10));
    item->OnMouseMessage(host.Message(WM_LBUTTONUP, 10, 10));
    ASSERT_EQ(host.window.Commands().size(), 1u);
    EXPECT_EQ(LOWORD(host.window.Commands()[0].wParam), 4311);
}

TEST(PickerItems, PinTogglesSavesAndNotifies)
{
    Settings settings;
    Host host;
    // Both ids toggle and save alike; they differ in whether the window is told. One host serves
    // both cases, so its messages are cleared at the start of each.
    const struct
    {
        int id;
        bool notifies;
    } cases[] = {{23940, true}, {23000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        host.window.messages.clear();
        // The 1 before the parameters makes the state fixable. With 0 there, as for item 4322 in
        // the next test, nothing is written.
        QelCtrlItemDesc desc{c.id, 0, 0, 36, 0, 1, {}};
        auto item = Build(desc, u"Menu");
        auto* bitmap = dynamic_cast<CQelBitmapItem*>(item.get());
        item->SetOwnerBar(&host.bar);
        item->SetItemRect(RECT{0, 0, 120, 24});
        EXPECT_FALSE(bitmap->IsFixed());
        // 7 is a value the item doesn't store, so reading 0 shows that building the item alone
        // already saved its state.
        DWORD value = 7;
        ASSERT_TRUE(Settings::Stored(c.id, &value));
        EXPECT_EQ(value, 0u);

        const RECT pin = bitmap->GetPinButtonRect();
        EXPECT_EQ(pin.left, 90);
        // The pin button takes the last 30 of the item's 120 pixels. x = 100 lies on it, while x =
        // 20, used further down, lies on the body.
        CQelFrameItemMsg click = host.Message(WM_LBUTTONUP, 100, 12);
        EXPECT_TRUE(item->Execute(click));
        EXPECT_TRUE(bitmap->IsFixed());
        ASSERT_TRUE(Settings::Stored(c.id, &value));
        EXPECT_EQ(value, 1u);
        // The same message again releases the pin: Execute switches the state over and doesn't set
        // it.
        EXPECT_TRUE(item->Execute(click));
        EXPECT_FALSE(bitmap->IsFixed());
        ASSERT_TRUE(Settings::Stored(c.id, &value));
        EXPECT_EQ(value, 0u);

        const auto commands = host.window.Commands();
        if (c.notifies) {
            ASSERT_EQ(commands.size(), 2u);
            // The low word carries the item's id and the high word which change took place, in the
            // order of the two clicks.
            EXPECT_EQ(commands[0].wParam, MAKEWPARAM(WORD(c.id), WORD(QEL_FIXMENU_FIXED)));
            EXPECT_EQ(commands[1].wParam, MAKEWPARAM(WORD(c.id), WORD(QEL_FIXMENU_RELEASED)));
        } else {
            EXPECT_TRUE(commands.empty());
        }
        // A click on the body runs the command as usual.
        EXPECT_TRUE(item->Execute(host.Message(WM_LBUTTONUP, 20, 12)));
        EXPECT_EQ(LOWORD(host.window.Commands().back().wParam), c.id);
        // A click on the body has 1 in the high word, not one of the pin's notifications.
        EXPECT_EQ(HIWORD(host.window.Commands().back().wParam), 1);
    }
}

TEST(PickerItems, StoredFixedStatesLoad)
{
    Settings settings;
    // The low word is the fixed state and the high word the second state, so 0x00010001 sets both
    // to 1 and the plain 0 stored for 4321 clears both.
    Settings::Store(4320, 0x00010001);
    Settings::Store(4321, 0);
    QelCtrlItemDesc first{4320, 0, 0, 36, 0, 1, {}};
    QelCtrlItemDesc second{4321, 0, 0, 36, 0, 1, {1}};
    auto fixed = Build(first);
    auto loose = Build(second);
    // The store exists as long as fixed-menu items do, so this pointer must not be used after the
    // resets at the end of the test.
    CQelFixMenuStore* store = CQelFixMenuStore::Current();
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(dynamic_cast<CQelBitmapItem*>(fixed.get())->IsFixed());
    EXPECT_EQ(store->GetSecondState(4320), 1);
    // The stored value wins over the descriptor's fixed flag.
    EXPECT_FALSE(dynamic_cast<CQelBitmapItem*>(loose.get())->IsFixed());
    EXPECT_EQ(store->GetSecondState(4321), 0);
    // An id without a record counts as having second state 1, so its right clicks aren't held
    // back.
    EXPECT_EQ(store->GetSecondState(9999), 1);

    // A right click is swallowed while the second state is 0.
    Host host;
    loose->SetOwnerBar(&host.bar);
    EXPECT_TRUE(loose->OnMouseMessage(host.Message(WM_RBUTTONDOWN, 5, 5)));
    EXPECT_FALSE(fixed->OnMouseMessage(host.Message(WM_RBUTTONDOWN, 5, 5)));

    // A record that is not fixable is never written; a new one saves as not
    // fixed with second state 1.
    QelCtrlItemDesc unfixable{4322, 0, 0, 36, 0, 0, {1}};
    auto plain = Build(unfixable);
    DWORD value = 0;
    EXPECT_FALSE(Settings::Stored(4322, &value));
    EXPECT_FALSE(store->SaveState(4322));
    // No item was built for 4323; SaveState itself makes the record, whereas 4322 has one that
    // refuses to be saved.
    EXPECT_TRUE(store->SaveState(4323));
    ASSERT_TRUE(Settings::Stored(4323, &value));
    EXPECT_EQ(value, 0x00010000u);

    // The list goes with the last item.
    fixed.reset();
    loose.reset();
    plain.reset();
    EXPECT_EQ(CQelFixMenuStore::Current(), nullptr);
}

// The pin shows the picture of bitmap 22223 while the menu is fixed and
// 22224 otherwise, centred in the pin button at the item's right end (not
// in the body left of it).
TEST(PickerItems, PinShowsThePictureOfItsState)
{
    Settings settings;
    // The pictures lie inside the settings folder and go away with it.
    const std::string folder = settings.folder + "/pictures";
    std::filesystem::create_directories(folder);
    const struct
    {
        int id;
        COLORREF color;
    } pictures[] = {{QEL_PIN_FIXED_BITMAP, RGB(0, 0xC0, 0)}, {QEL_PIN_RELEASED_BITMAP, RGB(0xC0, 0, 0)}};
    for (const auto& p : pictures) {
        CHImageSurface picture(12, 12);
        picture.GetContext().FillRect(RECT{0, 0, 12, 12}, p.color);
        const std::string path = folder + "/" + std::to_string(p.id) + ".png";
        ASSERT_TRUE(picture.WritePng(path.c_str()));
        QelRegisterBitmapResource(p.id, std::u16string(path.begin(), path.end()));
    }
    {
        // The block ends the item's life before its two bitmaps are unregistered.
        QelCtrlItemDesc desc{23001, 0, 0, 36, 0, 1, {}};
        auto item = Build(desc, u"Menu");
        auto* bitmap = dynamic_cast<CQelBitmapItem*>(item.get());
        ASSERT_NE(bitmap, nullptr);
        item->SetItemRect(RECT{0, 0, 120, 24});
        const RECT image = bitmap->GetPinImageRect();
        EXPECT_EQ(image.right - image.left, 12);
        // The pin button is 30 wide and the picture 12, which leaves (30 - 12) / 2 = 9 pixels on
        // either side: 90 + 9 = 99.
        EXPECT_EQ(image.left, 90 + 9);
        // Released (red), then fixed (green); the surface reads 0xRRGGBB.
        for (const uint32_t expected : {0xC00000u, 0x00C000u}) {
            CHImageSurface surface(120, 24);
            item->Draw(surface.GetContext());
            // The point (105, 12) is the middle of the picture, which spans 99 to 111 across and 6
            // to 18 down. The mask drops the top byte, which isn't part of the colour.
            EXPECT_EQ(surface.GetPixel(105, 12) & 0xFFFFFF, expected);
            Host host;
            // This click on the pin prepares the next pass: the first pass draws the released
            // state and leaves the menu fixed.
            EXPECT_TRUE(item->Execute(host.Message(WM_LBUTTONUP, 100, 12)));
        }
    }
    for (const auto& p : pictures)
        QelUnregisterBitmapResource(p.id);
}

// An element that records what the item hands it.
struct FakeElement : IQelEmbeddedElement
{
    // The element is made by the factory and held by the item, so the counters are static and can
    // be read without reaching for the object. They carry over from item to item until a test sets
    // them back.
    static inline int builds = 0;
    static inline size_t lastCount = 0;
    static inline RECT lastRect{};
    CQelFrameCtrlItem* owner = nullptr;
    void SetOwnerItem(CQelFrameCtrlItem* item) override { owner = item; }
    void Build(const std::vector<QelEmbeddedRecord>& records) override
    {
        ++builds;
        lastCount = records.size();
    }
    void Draw(CHDrawCtx&) override {}
    void SetItemRect(const RECT& rect) override { lastRect = rect; }
    bool OnMouseMessage(const CQelFrameItemMsg&) override { return true; }
    int CalcWidth() override { return 77; }
    void Refresh() override {}
    void VisitItems(int, IQelItemVisitor*) override {}
};

std::unique_ptr<IQelEmbeddedElement> MakeFake()
{
    return std::make_unique<FakeElement>();
}

TEST(PickerItems, EmbeddedElementRecordsAreCheckedAndBounded)
{
    // The factory must be set before the item is built, because the item already has its element
    // before it gets a parent.
    QelSetEmbeddedElementFactory(MakeFake);
    static const QelEmbeddedRecord table[] = {
        {2, 0, {}}, {7, 1, {}}, {3, 4, {}}, {8, 0, {}}, {-1, 0, {}},
    };
    const uint32_t number = QelRegisterEmbeddedTable(table);
    ASSERT_NE(number, 0u);
    // Registering the same table again gives back its first number and makes no second entry.
    EXPECT_EQ(QelRegisterEmbeddedTable(table), number);

    Host host;
    QelCtrlItemDesc desc{4330, 0, 0, 41, 0, 0, {number}};
    auto item = Build(desc);
    auto* embedded = dynamic_cast<CQelEmbeddedCtrlItem*>(item.get());
    ASSERT_NE(embedded->GetElement(), nullptr);
    FakeElement::builds = 0;
    item->SetParentItem(nullptr);
    // The record of type -1 ends the table and isn't copied, so five rows give four records.
    ASSERT_EQ(embedded->GetRecords().size(), 4u);
    EXPECT_EQ(embedded->GetRecords()[0].flags, 0x2);
    EXPECT_EQ(embedded->GetRecords()[1].flags, 0x1);
    // Types 2 and 3 gain the flag 0x2 on top of their own: 4 becomes 6 here. Types 7 and 8 keep
    // their flags as given.
    EXPECT_EQ(embedded->GetRecords()[2].flags, 0x6);
    EXPECT_EQ(embedded->GetRecords()[3].flags, 0x0);
    EXPECT_EQ(FakeElement::builds, 1);
    EXPECT_EQ(static_cast<FakeElement*>(embedded->GetElement())->owner, item.get());
    // A second call changes nothing.
    item->SetParentItem(item.get());
    EXPECT_EQ(FakeElement::builds, 1);
    // The first call counts even though its parent was null; the later parent is ignored.
    EXPECT_EQ(item->GetParentItem(), nullptr);

    // Its control face answers for the item's commands.
    void* face = nullptr;
    ASSERT_EQ(item->QueryInterface(IID_IQelEmbeddedCtrl, &face), S_OK);
    auto* control = static_cast<IQelCtrlItemCommandUI*>(face);
    EXPECT_EQ(control->GetImageId(), 4330);
    EXPECT_EQ(control->Enable(FALSE), S_OK);
    EXPECT_TRUE(item->IsDisabled());
    // QueryInterface handed out a reference, which is given back here.
    control->Release();

    // Sizes come from the element; the rectangle goes to it.
    EXPECT_EQ(item->CalcSize().cx, 77);
    item->SetItemRect(RECT{10, 0, 87, 40});
    EXPECT_EQ(FakeElement::lastRect.right, 87);

    // Descriptors that name no table, an unknown number, or a table without
    // its end record within the bound build nothing.
    static QelEmbeddedRecord endless[QEL_EMBEDDED_MAX_RECORDS + 4] = {};
    // The table is all zeros and has no -1. Its four records beyond the bound keep a reader that
    // stops at the bound inside the array.
    const uint32_t endlessNumber = QelRegisterEmbeddedTable(endless);
    for (uint32_t bad : {0u, 0xFFFFFFu, endlessNumber}) {
        SCOPED_TRACE(bad);
        QelCtrlItemDesc badDesc{4331, 0, 0, 41, 0, 0, {bad}};
        auto other = Build(badDesc);
        FakeElement::builds = 0;
        other->SetParentItem(nullptr);
        EXPECT_TRUE(dynamic_cast<CQelEmbeddedCtrlItem*>(other.get())->GetRecords().empty());
        EXPECT_EQ(FakeElement::builds, 0);
    }
    std::vector<QelEmbeddedRecord> copied;
    EXPECT_FALSE(QelCopyEmbeddedRecords(nullptr, copied));
    // A table whose end is the last record the bound allows is read.
    static QelEmbeddedRecord full[QEL_EMBEDDED_MAX_RECORDS] = {};
    full[QEL_EMBEDDED_MAX_RECORDS - 1].type = -1;
    EXPECT_TRUE(QelCopyEmbeddedRecords(full, copied));
    // The end record takes up the last of the allowed places, so one record fewer than the bound
    // is copied.
    EXPECT_EQ(copied.size(), size_t(QEL_EMBEDDED_MAX_RECORDS - 1));

    QelSetEmbeddedElementFactory(nullptr);
    // Without a factory the item hosts nothing and measures no width.
    auto bare = Build(desc);
    bare->SetParentItem(nullptr);
    EXPECT_EQ(dynamic_cast<CQelEmbeddedCtrlItem*>(bare.get())->GetElement(), nullptr);
    EXPECT_EQ(bare->CalcSize().cx, 0);
}

} // namespace PickerItemsTest

/*
 * Drives CZorFrameUIManager through a fake road and a fake combo box and checks what reaches them.
 * A pick enters the manager with a control id, an index and a data value; the manager turns it
 * into a command id with a parameter set and hands both to the road, whose records the test reads
 * afterwards. A road starts with no document and no provided command, so a test sets both before
 * it expects a run. The last two tests build real combo boxes through the item factory and find or
 * prepare them through the manager, which acts as the frame control registry while it lives.
 */
#include "commands/frameuimanager.h"

#include "foundation/params/qelparameterset.h"
#include "frame/controls/comboitem.h"
#include "frame/controls/commandinfo.h"
#include "frame/menus/ctrlitemfactory.h"
#include "platform/win/resource.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// One command the road accepted. The set is flattened into plain numbers during the call, so
// nothing here depends on how long the set lives. The value fields are read by key whatever kind
// of set came in, so a test should look just at those that belong to the set id it expects.
struct RunRecord
{
    UINT id = 0;
    bool hadSet = false;
    DWORD setId = 0;
    LONG first = 0;
    LONG data = 0;
    float value = 0;
};

// A road with a fake document marker and a chosen set of provided ids.
class FakeRoad final : public IZorFrameUIRoad
{
public:
    IZorMarker* CurrentMarker() override { return marker; }
    // Refuses any id but the provided one and records nothing for it. Empty runs therefore mean
    // either that the manager sent nothing or that the road turned the command down; a test that
    // must tell them apart has to set provided first.
    bool RunCommandWithSet(IZorMarker* m, UINT id, IQelParameterSet* set) override
    {
        EXPECT_EQ(m, marker);
        if (id != provided) return false;
        RunRecord r;
        r.id = id;
        r.hadSet = set != nullptr;
        if (set) {
            CQelParameterSet held(set);
            r.setId = set->GetSetId();
            r.first = ParamGetInt(held, FrameKey(FramePairKey::First));
            r.data = ParamGetInt(held, FrameKey(FramePairKey::Data));
            r.value = ParamGetFloat(held, FrameKey(FrameValueKey::Value));
        }
        runs.push_back(r);
        return true;
    }
    // Takes any id and also a null marker, and keeps the two as a pair so that a test can check
    // which document went with which command.
    int ExecuteCommand(IZorMarker* m, UINT id) override
    {
        executed.push_back({id, m});
        return 1;
    }
    // Stores a copy of the six items, so the texts can be checked after the manager's own array is
    // gone.
    bool TrackPopupMenu(HWND window, POINT screen, const std::array<ZorFramePopupItem, 6>& items) override
    {
        popups.push_back({window, screen, items});
        return true;
    }

    IZorMarker* marker = nullptr;
    UINT provided = 0;
    std::vector<RunRecord> runs;
    std::vector<std::pair<UINT, IZorMarker*>> executed;
    struct Popup
    {
        HWND window;
        POINT screen;
        std::array<ZorFramePopupItem, 6> items;
    };
    std::vector<Popup> popups;
};

// The address of a static gives a non-null pointer that is the same on each call, which is what
// the marker comparisons need. There is no real marker behind it, so nothing may be called on it.
IZorMarker* FakeMarker()
{
    static int cell;
    return reinterpret_cast<IZorMarker*>(&cell);
}

// One command can serve several picks, and the index does not always travel. With index 7, pick
// 34049 runs 34050 with First 7, while 45542 runs 45440 with First 0. The data value 1234 must
// arrive unchanged in both cases.
TEST(FrameUIManager, ItemPicksRunTheirPairCommandWithIndexOrZero)
{
    struct Case
    {
        UINT id;
        UINT command;
        LONG first; // for index 7
    };
    const Case cases[] = {
        {33133, 33133, 0}, {33134, 33153, 7}, {33135, 33153, 7}, {34049, 34050, 7}, {34144, 34145, 7},
        {34151, 34151, 7}, {34153, 34153, 7}, {34154, 34155, 7}, {45542, 45440, 0}, {45543, 45440, 0},
        {45547, 45446, 0}, {45585, 45518, 0}, {45586, 45518, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh road and manager for each row keep the count of runs at one and stop a row from
        // passing on the record of the row before.
        FakeRoad road;
        road.marker = FakeMarker();
        road.provided = c.command;
        CZorFrameUIManager manager(road);
        EXPECT_EQ(manager.OnItemPicked(c.id, 7, 1234), 1);
        // This has to be an ASSERT: the lines below index runs[0], which is undefined on an empty
        // vector.
        ASSERT_EQ(road.runs.size(), 1u);
        EXPECT_EQ(road.runs[0].id, c.command);
        EXPECT_EQ(road.runs[0].setId, kZorFrameUIPairSetId);
        EXPECT_EQ(road.runs[0].first, c.first);
        EXPECT_EQ(road.runs[0].data, 1234);
    }
}

// OnItemPicked answers 1 even when no command ran, so its result says that the pick was taken, not
// that the document changed. RunCommandWithFloat does report the refusal, with false.
TEST(FrameUIManager, CommandsNoModuleProvidesAndMissingDocumentsDoNothing)
{
    FakeRoad road;
    road.marker = FakeMarker();
    road.provided = 0; // no module provides any id
    CZorFrameUIManager manager(road);
    EXPECT_EQ(manager.OnItemPicked(34049, 2, 5), 1);
    EXPECT_FALSE(manager.RunCommandWithFloat(33809, 12.5f));
    EXPECT_TRUE(road.runs.empty());

    // The command is provided from here on, so the missing document is the one thing left that can
    // stop the run.
    road.provided = 34050;
    road.marker = nullptr;
    EXPECT_EQ(manager.OnItemPicked(34049, 2, 5), 1);
    EXPECT_TRUE(road.runs.empty());

    // Data wider than the set's 32-bit items is not sent cut short.
    road.marker = FakeMarker();
    // Cut to 32 bits, 1 << 40 would become 0 and look like an ordinary first entry, so the pick
    // must be dropped as a whole.
    EXPECT_EQ(manager.OnItemPicked(34049, 2, std::intptr_t(1) << 40), 1);
    EXPECT_TRUE(road.runs.empty());
}

// The float road sends the id it was given, 53325, without mapping it to another, and uses a
// different set id from the pair commands.
TEST(FrameUIManager, FloatRoadCarriesTheValue)
{
    FakeRoad road;
    road.marker = FakeMarker();
    road.provided = 53325;
    CZorFrameUIManager manager(road);
    EXPECT_TRUE(manager.RunCommandWithFloat(53325, 1.5f));
    ASSERT_EQ(road.runs.size(), 1u);
    EXPECT_EQ(road.runs[0].setId, kZorFrameUIFloatSetId);
    EXPECT_FLOAT_EQ(road.runs[0].value, 1.5f);
}

// Unlike the item picks, plain execution does not need a document: the road's marker starts as
// null and 33000 still gets through with it. The marker is asked for anew on each call, so 33001
// carries the one set in between.
TEST(FrameUIManager, ExecuteByIdPassesANullMarkerOn)
{
    FakeRoad road;
    CZorFrameUIManager manager(road);
    EXPECT_EQ(manager.ExecuteById(33000), 1);
    road.marker = FakeMarker();
    EXPECT_EQ(manager.ExecuteById(33001), 1);
    ASSERT_EQ(road.executed.size(), 2u);
    // The cast is needed because make_pair with a bare nullptr would give a pair of another type,
    // which does not compare with the recorded one.
    EXPECT_EQ(road.executed[0], std::make_pair(UINT(33000), static_cast<IZorMarker*>(nullptr)));
    EXPECT_EQ(road.executed[1], std::make_pair(UINT(33001), FakeMarker()));
}

// The results differ by kind of pick. A colour pick gives 0 for an unknown id or a null colour,
// while index, pair and item picks give 1 for an unknown id. Colour pick 33125 gives 1 although
// this road provides no command, which is why runs is still empty at the end.
TEST(FrameUIManager, ResultsForUnknownIdsAndNullColours)
{
    FakeRoad road;
    road.marker = FakeMarker();
    CZorFrameUIManager manager(road);
    const CQelColor red(Qel::Shape::Color::FromRgb(255, 0, 0));
    EXPECT_EQ(manager.OnColorPicked(1, &red), 0);
    EXPECT_EQ(manager.OnColorPicked(33125, nullptr), 0);
    EXPECT_EQ(manager.OnColorPicked(33125, &red), 1);
    EXPECT_EQ(manager.OnIndexPicked(1, 0), 1);
    EXPECT_EQ(manager.OnPairPicked(1, 0, 0), 1);
    EXPECT_EQ(manager.OnItemPicked(1, 0, 0), 1);
    EXPECT_EQ(ZorRouteItemPicked(1).kind, ZorItemPickKind::Ignored);
    EXPECT_EQ(ZorRouteItemPicked(45560).kind, ZorItemPickKind::Handler);
    EXPECT_FALSE(ZorFrameUIHandlesCommit(1));
    EXPECT_TRUE(ZorFrameUIHandlesCommit(33140));
    EXPECT_TRUE(ZorFrameUIHandlesUpdate(33809));
    EXPECT_TRUE(ZorFrameUIHandlesIndex(33132));
    EXPECT_TRUE(road.runs.empty());
}

class FakeCombo final : public IZorFrameUICombo
{
public:
    int GetCount() override { return int(items.size()); }
    void RemoveAll() override { items.clear(); }
    // The index must lie between 0 and the current count, as insert does no check of its own.
    void InsertItem(int index, const std::u16string& text, DWORD data, int image) override
    {
        items.insert(items.begin() + index, {text, data, image});
    }
    void AddString(const std::u16string& text) override { items.push_back({text, 0, -1}); }
    void RemoveItem(int index) override { items.erase(items.begin() + index); }
    std::u16string GetItemText(int index) override { return items[size_t(index)].text; }
    std::u16string GetCurrentText() override { return u""; }
    int GetCurSel() override { return selected; }
    void SelectItem(int index) override { selected = index; }
    LONG GetItemData(int index) override { return LONG(items[size_t(index)].data); }

    struct Item
    {
        std::u16string text;
        DWORD data;
        int image;
    };
    // Two old entries are there from the start, so a test can tell a box that was emptied from one
    // that was left alone.
    std::vector<Item> items{{u"old", 1, 0}, {u"older", 2, 0}};
    int selected = -1;
};

// Three outcomes are told apart: 33281 is cleared and gets one selected empty entry, 33808 is just
// cleared, and an unknown id keeps its two old entries. The road has no marker here, so preparing
// a box must work with no document open.
TEST(FrameUIManager, InitControlPreparesTheFaceCombos)
{
    FakeRoad road;
    CZorFrameUIManager manager(road);
    FakeCombo wordArt;
    EXPECT_EQ(manager.InitControl(33281, wordArt), 1);
    ASSERT_EQ(wordArt.items.size(), 1u);
    EXPECT_EQ(wordArt.items[0].text, u"");
    EXPECT_EQ(wordArt.items[0].data, 0xFFFF0001u);
    EXPECT_EQ(wordArt.items[0].image, 6);
    EXPECT_EQ(wordArt.selected, 0);

    FakeCombo face;
    manager.InitControl(33808, face);
    EXPECT_TRUE(face.items.empty());

    FakeCombo other;
    manager.InitControl(1, other);
    EXPECT_EQ(other.items.size(), 2u);
}

// An empty part becomes a separator and missing parts are filled up with separators. Separators
// take up a command number too: in "One;;Three" the third part keeps 4096 + 2 = 4098, so a command
// tells the position in the text.
TEST(FrameUIManager, PopupItemsSplitIntoSixWithSeparators)
{
    const auto items = ZorSplitFramePopupItems(u"One;;Three");
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].command, UINT(4096 + i));
    EXPECT_EQ(items[0].text, u"One");
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].text, u"Three");
    EXPECT_FALSE(items[2].separator);
    for (std::size_t i = 3; i < items.size(); ++i)
        EXPECT_TRUE(items[i].separator);

    // Seven parts go in and six slots exist, so f lands in the last one and g is dropped.
    const auto full = ZorSplitFramePopupItems(u"a;b;c;d;e;f;g");
    EXPECT_EQ(full[5].text, u"f");
    EXPECT_TRUE(ZorSplitFramePopupItems(u"")[0].separator);
}

TEST(FrameUIManager, PopupMenuTakesTheTextOfItsKind)
{
    // The menus' texts come from the program's string table.
    QelLoadProgramStringTable();
    FakeRoad road;
    CZorFrameUIManager manager(road);
    // A window without a place on the screen keeps the point as given.
    EXPECT_EQ(manager.RuzuPopupMenu(1, 0, nullptr, 12, 34), 1);
    // The second argument chooses the menu text: 0 gives the list that starts with Undo, 2 the one
    // that starts with Copy.
    EXPECT_EQ(manager.RuzuPopupMenu(1, 2, nullptr, 5, 6), 1);
    ASSERT_EQ(road.popups.size(), 2u);
    EXPECT_EQ(road.popups[0].screen.x, 12);
    EXPECT_EQ(road.popups[0].screen.y, 34);
    const auto& edit = road.popups[0].items;
    EXPECT_EQ(edit[0].text, u"Undo");
    EXPECT_TRUE(edit[1].separator);
    EXPECT_EQ(edit[5].text, u"Delete");
    EXPECT_EQ(edit[5].command, 4101u);
    const auto& other = road.popups[1].items;
    EXPECT_EQ(other[0].text, u"Copy");
    EXPECT_EQ(other[2].text, u"Select All");
    EXPECT_EQ(other[2].command, 4098u);
    EXPECT_TRUE(other[5].separator);
}

TEST(FrameUIManager, ContextFillsEachSetOnceAndServesTheSameSet)
{
    int fills = 0;
    CZorFrameUIContext context([&fills](IQelParameterSet* set) {
        ++fills;
        CQelParameterSet held(set);
        return ParamSetInt(held, 1, 42, PARAM_ULONG);
    });
    CQelParameterSet first;
    CQelParameterSet second;
    ASSERT_EQ(context.GetParameterSet(500, &first), 1);
    ASSERT_EQ(context.GetParameterSet(500, &second), 1);
    // Pointer equality shows that the second caller shares the first caller's set rather than
    // getting a copy, so a change through one holder is seen through the other.
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(ParamGetInt(first, 1), 42);
    EXPECT_EQ(fills, 1);
    // Asking again into a holder that has a set releases the old one.
    ASSERT_EQ(context.GetParameterSet(501, &first), 1);
    // The second holder still has the set for 500, so it can serve as the old set to compare with.
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(context.GetParameterSet(502, nullptr), 0);
}

} // namespace

// A bar's combo box announces itself to the frame UI manager under its
// command id when it is built, so that handlers find it by the command, and
// leaves when it goes; a second manager leaves the first one the registry.
TEST(FrameUIManager, ComboBoxesRegisterUnderTheirCommand)
{
    FakeRoad road;
    CZorFrameUIManager manager(road);
    ASSERT_EQ(QelGetFrameControlRegistry(), &manager);
    {
        // Both the making and the end of the second manager must leave the registry alone. The
        // check after this block would catch a destructor that cleared the registry without
        // looking whose it was.
        CZorFrameUIManager second(road);
        EXPECT_EQ(QelGetFrameControlRegistry(), &manager);
    }
    EXPECT_EQ(QelGetFrameControlRegistry(), &manager);
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    {
        // The inner block ends the combo's life before the last lookup, which must then find
        // nothing under 0xDB60.
        std::unique_ptr<CQelFrameCtrlItem> combo = CreateFrameCtrlItemForCommand(0xDB60, QEL_ITEM_COMBO);
        ASSERT_NE(combo, nullptr);
        IUnknown* found = manager.FindControl(0xDB60);
        ASSERT_NE(found, nullptr);
        void* box = nullptr;
        ASSERT_EQ(found->QueryInterface(IID_IQelFrameComboBox, &box), S_OK);
        static_cast<IQelFrameComboBox*>(box)->Release();
        EXPECT_EQ(static_cast<IQelFrameComboBox*>(box)->AddString(u"First"), 0);
        void* face = nullptr;
        ASSERT_TRUE(combo->QueryItem(QEL_ITEM_COMBO, &face));
        // The text was added through the object the manager found and is read back through the
        // item itself, which proves that both lead to the same box.
        EXPECT_EQ(static_cast<IQelComboItemFace*>(face)->GetCombo()->Control().GetString(0), u"First");
        EXPECT_EQ(manager.FindControl(0xDB61), nullptr);
    }
    EXPECT_EQ(manager.FindControl(0xDB60), nullptr);
}

// A bar's combo box is prepared by the frame UI manager as soon as it is
// made: the word-art face box starts with one empty entry, selected, and
// a box of a command the manager does not prepare stays empty.
TEST(FrameUIManager, ComboBoxesAreInitialisedWhenMade)
{
    FakeRoad road;
    // The manager must exist before the box is made, since the box is prepared at that moment and
    // nothing below calls InitControl.
    CZorFrameUIManager manager(road);
    ASSERT_EQ(QelGetFrameControlRegistry(), &manager);
    GetCommandInfoRegistry()->LoadCtrlItemDescs();
    // Gives null when the item has no combo face. The checks stay with the callers because ASSERT
    // macros return without a value and cannot be used in a lambda that returns a pointer.
    auto comboOf = [](CQelFrameCtrlItem& item) -> CQelFrameCombo* {
        void* face = nullptr;
        return item.QueryItem(QEL_ITEM_COMBO, &face) ? static_cast<IQelComboItemFace*>(face)->GetCombo()
                                                     : nullptr;
    };
    std::unique_ptr<CQelFrameCtrlItem> face =
        CreateFrameCtrlItemForCommand(kFrameActionWordArtFace, QEL_ITEM_COMBO);
    ASSERT_NE(face, nullptr);
    CQelFrameCombo* combo = comboOf(*face);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetInterface()->GetCount(), 1);
    EXPECT_EQ(combo->GetInterface()->GetCurSel(), 0);
    EXPECT_EQ(combo->GetInterface()->GetItemData(0), LPARAM(0xFFFF0001u));
    std::unique_ptr<CQelFrameCtrlItem> other = CreateFrameCtrlItemForCommand(0xDB60, QEL_ITEM_COMBO);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(comboOf(*other), nullptr);
    EXPECT_EQ(comboOf(*other)->GetInterface()->GetCount(), 0);
}

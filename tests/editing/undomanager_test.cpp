// The undo history: steps, nesting, the step limit from the options, undo
// and redo with failing items, trimming, joining and the menu iterators.
#include "editing/undo/undoitem.h"
#include "editing/undo/undomanager.h"
#include "formats/engine/optionkeys.h"
#include "formats/marker/markerrecords.h"
#include "tests/editing/editingtesthelpers.h"
#include "tests/formats/testengine.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using EditingTest::MarkerPtr;

// An item that writes "u<name>" or "r<name>" to a log when applied, and
// "~<name>" when it is destroyed.
class UndoLogItem final : public CZorUndoItem
{
public:
    // Items can only be made here, since the constructor is private, and they come wrapped in a
    // holder. The destructor is private too, so an item goes when its last reference is given up,
    // and its "~name" entry shows when the history let go of it.
    static QelRefHolder<UndoLogItem> Make(std::vector<std::string>& log, const std::string& name,
                                          bool fails = false)
    {
        QelRefHolder<UndoLogItem> item(new UndoLogItem(log, name));
        item->fails = fails;
        return item;
    }
    int GetCode() override { return code; }
    // The name is widened character by character, and the fixture's Description() narrows it back
    // the same way, so item names have to stay plain ASCII.
    int GetDescription(WCHAR* buffer, int capacity) override
    {
        return CopyDescription(CQelStringW(std::u16string(name.begin(), name.end()).c_str()), buffer,
                               capacity);
    }
    // The entry is written before the result is decided, so a failing item still shows in the log
    // as having been tried.
    int Apply(IZorMarker*, int undo) override
    {
        log.push_back((undo ? "u" : "r") + name);
        return fails ? 0 : 1;
    }

    int code = 1;
    // Public so that a test can let an item undo well and make it fail afterwards, for the redo.
    bool fails = false;

private:
    UndoLogItem(std::vector<std::string>& log, const std::string& name) : log(log), name(name) {}
    ~UndoLogItem() override { log.push_back("~" + name); }
    // A reference: the log must outlive the item, whose destructor still writes to it.
    std::vector<std::string>& log;
    std::string name;
};

// The tests drive `undo`, a history of the fixture's own. It is not the one that
// marker->GetUndoManager() gives; the marker is there to be passed to the calls.
class UndoManagerTest : public ::testing::Test
{
protected:
    // No engine: no limit for the tests that do not set one.
    void SetUp() override { undo.ApplyLimitFromOptions(); }
    // Members are destroyed in reverse order, so `log` goes before `undo`. Items still in the
    // history at that point would write "~name" to a dead log, which is why the history is emptied
    // here.
    void TearDown() override
    {
        undo.Clear(-1);
        undo.ApplyLimitFromOptions();
    }

    // At depth 0 every name becomes a step of its own; between EnterNested and LeaveNested they
    // all join one step. A failing ASSERT leaves this helper only, not the test that called it.
    void AddSteps(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            ASSERT_EQ(undo.Add(UndoLogItem::Make(log, name), marker.get()), 1);
    }
    // A null item gives an empty text, because the buffer starts zeroed.
    std::string Description(IZorUndoItem* item)
    {
        WCHAR buffer[32] = {};
        if (item) item->GetDescription(buffer, 32);
        std::u16string text(buffer);
        return std::string(text.begin(), text.end());
    }
    // Swapping empties the log, so a check sees just the entries made since the last call.
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    MarkerPtr marker{CZorMarker::Create(nullptr)};
    CZorUndoManager undo{nullptr};
    std::vector<std::string> log;
};

TEST_F(UndoManagerTest, SingleItemsAreStepsAndANewEditCutsTheRedoRange)
{
    // The two directions answer an empty history differently: undo says 1, redo says 0.
    EXPECT_EQ(undo.Undo(marker.get(), 1), 1); // nothing to undo
    EXPECT_EQ(undo.Redo(marker.get(), 1), 0); // nothing to redo
    EXPECT_EQ(undo.Add(nullptr, marker.get()), 0);

    AddSteps({"a"});
    EXPECT_EQ(undo.CountUndoGroups(), 1);
    // Positions count from 1, which leaves 0 free to say that there is no such step, as the next
    // check shows for redo.
    EXPECT_EQ(undo.LastGroupStart(), 1);
    EXPECT_EQ(undo.NextRedoPosition(), 0);

    AddSteps({"b", "c"});
    // Of a, b and c the last two are undone, newest first, and both wait for redo. Redoing one
    // step brings back b, the older of them, and leaves c.
    EXPECT_EQ(undo.Undo(marker.get(), 2), 1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"uc", "ub"}));
    EXPECT_EQ(undo.CountRedoGroups(), 2);
    EXPECT_EQ(undo.Redo(marker.get(), 1), 1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"rb"}));

    AddSteps({"d"}); // c can no longer be redone
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"~c"}));
    EXPECT_EQ(undo.CountRedoGroups(), 0);
    // a, b and d. Cutting the redo range destroyed c alone.
    EXPECT_EQ(undo.CountUndoGroups(), 3);
}

TEST_F(UndoManagerTest, NestedRecordingIsOneStepUndoneLastFirst)
{
    AddSteps({"before"});
    EXPECT_EQ(marker->GetUndoManager(), marker->GetUndoManager());
    undo.EnterNested();
    AddSteps({"a", "b", "c"});
    undo.LeaveNested();
    AddSteps({"after"});
    EXPECT_EQ(undo.CountUndoGroups(), 3);
    // Three items recorded as one need two links to hold them together. Five items with two links
    // make the three steps counted above.
    EXPECT_EQ(undo.GetLinkAt(1), 0);
    EXPECT_EQ(undo.GetLinkAt(2), 1);
    EXPECT_EQ(undo.GetLinkAt(3), 1);
    EXPECT_EQ(undo.GetLinkAt(4), 0);

    // Two steps but four items: "after" is a step alone, then the nested one is undone whole.
    // "before" stays applied.
    EXPECT_EQ(undo.Undo(marker.get(), 2), 1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"uafter", "uc", "ub", "ua"}));
    // One redo step replays the whole group, now in the order it was recorded.
    EXPECT_EQ(undo.Redo(marker.get(), 1), 1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"ra", "rb", "rc"}));

    // Entering and leaving without an item changes nothing.
    undo.EnterNested();
    undo.LeaveNested();
    EXPECT_EQ(undo.GetDepth(), 0);
    EXPECT_EQ(undo.GetPending(), 0);
}

TEST_F(UndoManagerTest, TheMarkersUndoGroupRecordsOneStep)
{
    // This is the marker's own history, not the fixture's `undo`.
    CZorUndoManager* history = marker->GetUndoManager();
    marker->BeginUndoGroup();
    for (const char* name : {"x", "y"})
        history->Add(UndoLogItem::Make(log, name), marker.get());
    marker->EndUndoGroup();
    EXPECT_EQ(history->CountUndoGroups(), 1);
    EXPECT_EQ(history->Undo(marker.get(), 1), 1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"uy", "ux"}));
    // TearDown does not empty this history. The marker is declared before `log` and so outlives
    // it; items left here would log their destruction to a string list that is gone.
    history->Clear(-1);
}

TEST_F(UndoManagerTest, TheStepLimitComesFromTheEditOption)
{
    // `present` says whether the engine knows the option at all, `added` how many steps are
    // recorded and `kept` how many of them must be left.
    struct Case
    {
        bool present;
        LONG option;
        int added;
        int kept;
    };
    // Out of range (above 256 as unsigned, negatives too) keeps every step;
    // an option that cannot be read keeps every step as well.
    const Case cases[] = {{true, 3, 5, 3},     {true, 1, 4, 1},    {true, 0, 4, 0},
                          {true, 300, 30, 30}, {true, -5, 30, 30}, {false, 0, 30, 30}};
    for (const Case& c : cases) {
        FormatsTest::TestEngine engine;
        if (c.present) engine.options.push_back({kOptionGroupEdit, ZorEditOption::UndoCount, c.option});
        // The last case's steps go first, so that they cannot count towards this one; then the
        // limit is read while this case's engine is alive.
        undo.Clear(-1);
        undo.ApplyLimitFromOptions();
        int stored = 0;
        for (int i = 0; i < c.added; ++i)
            stored += undo.Add(UndoLogItem::Make(log, "s" + std::to_string(i)), marker.get());
        EXPECT_EQ(stored, c.added) << c.option; // dropped items still answer 1
        // With a limit of 3, adding s0 to s4 leaves s2, s3 and s4. With 0 nothing is left, though
        // all four calls answered 1.
        EXPECT_EQ(undo.CountUndoGroups(), c.kept) << c.option;
        if (c.kept > 0) {
            // The newest steps are the ones kept.
            int pos = undo.LastGroupStart();
            EXPECT_EQ(Description(undo.GetUndoItem(&pos)), "s" + std::to_string(c.added - 1));
        }
    }
    undo.Clear(-1);
}

TEST_F(UndoManagerTest, ASuspendedHistoryRecordsNothing)
{
    // Every item offered ends the last paste's options, recorded or not;
    // taking steps back and forth does not.
    FormatsTest::TestEngine engine;
    undo.AdjustCounter(1);
    // The answer is 1 although nothing is kept: the item is taken over and destroyed at once, so a
    // caller cannot tell from the result that recording was suspended.
    EXPECT_EQ(undo.Add(UndoLogItem::Make(log, "a"), marker.get()), 1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"~a"}));
    EXPECT_EQ(undo.CountUndoGroups(), 0);
    EXPECT_EQ(engine.smartTagDrops, 1);
    undo.AdjustCounter(0);
    AddSteps({"b"});
    EXPECT_EQ(undo.CountUndoGroups(), 1);
    EXPECT_EQ(engine.smartTagDrops, 2);
    // An empty holder is no item, so it is refused with 0 and does not end the paste options: the
    // count stays at the 2 that a and b caused.
    EXPECT_EQ(undo.Add(QelRefHolder<IZorUndoItem>(), marker.get()), 0);
    EXPECT_EQ(undo.Undo(marker.get(), 1), 1);
    EXPECT_EQ(undo.Redo(marker.get(), 1), 1);
    EXPECT_EQ(engine.smartTagDrops, 2);
}

TEST_F(UndoManagerTest, AFailingUndoClearsTheHistoryAndAFailingRedoStopsAtTheItem)
{
    AddSteps({"a"});
    ASSERT_EQ(undo.Add(UndoLogItem::Make(log, "bad", true), marker.get()), 1);
    AddSteps({"c"});
    // Takes c back, so that "bad" is the next item to be undone.
    EXPECT_EQ(undo.Undo(marker.get(), 1), 1);
    TakeLog();
    EXPECT_EQ(undo.Undo(marker.get(), 1), 0);
    // The failure drops everything, the still applied a and the already undone c included.
    EXPECT_EQ(undo.GetElementCount(), 0);
    EXPECT_EQ(undo.CountUndoGroups() + undo.CountRedoGroups(), 0);
    TakeLog();

    AddSteps({"x"});
    auto failingHolder = UndoLogItem::Make(log, "r-fails");
    // The history owns the item once the holder is moved in; this pointer stays good for as long
    // as the item remains there.
    UndoLogItem* failing = failingHolder.get();
    ASSERT_EQ(undo.Add(std::move(failingHolder), marker.get()), 1);
    AddSteps({"z"});
    ASSERT_EQ(undo.Undo(marker.get(), 3), 1);
    failing->fails = true;
    TakeLog();
    // Three steps are asked for. x is redone, the second item is tried and fails, and z is never
    // reached. The entry "rr-fails" is the redo mark "r" before the name "r-fails".
    EXPECT_EQ(undo.Redo(marker.get(), 3), 0);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"rx", "rr-fails"}));
    EXPECT_EQ(undo.GetPosition(), 1); // stays at the failed item
    // The failed item and z. Unlike a failing undo, a failing redo leaves the history standing.
    EXPECT_EQ(undo.CountRedoGroups(), 2);
}

TEST_F(UndoManagerTest, TrimmingJoiningAndTheMenuIterators)
{
    AddSteps({"a", "b", "c"});
    // A positive count drops that many of the oldest steps, here a and b, and the position moves
    // down with them from 3 to 1. The -1 used elsewhere drops everything.
    undo.Clear(2);
    EXPECT_EQ(undo.CountUndoGroups(), 1);
    EXPECT_EQ(undo.GetPosition(), 1);
    int pos = undo.LastGroupStart();
    EXPECT_EQ(Description(undo.GetUndoItem(&pos)), "c");
    // GetUndoItem moves the position on to the next older step, and to 0 after the oldest.
    EXPECT_EQ(pos, 0);

    AddSteps({"d", "e"});
    // While the batch counter is set, JoinLast does nothing: c, d and e stay three steps until it
    // is back at 0.
    undo.AdjustBatch(1);
    undo.JoinLast(1);
    EXPECT_EQ(undo.CountUndoGroups(), 3);
    undo.AdjustBatch(0);
    undo.JoinLast(5); // only e and d can join c
    EXPECT_EQ(undo.CountUndoGroups(), 1);
    undo.Clear(-1);
    TakeLog();

    AddSteps({"f", "g", "h"});
    undo.JoinLast(1); // h joins g
    EXPECT_EQ(undo.CountUndoGroups(), 2);
    pos = undo.LastGroupStart();
    // The newest step now begins at g, in second place. Its first item, not h, gives the
    // description a menu would show.
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(Description(undo.GetUndoItem(&pos)), "g");
    EXPECT_EQ(Description(undo.GetUndoItem(&pos)), "f");
    EXPECT_EQ(pos, 0);

    ASSERT_EQ(undo.Undo(marker.get(), 2), 1);
    pos = undo.NextRedoPosition();
    EXPECT_EQ(Description(undo.GetRedoItem(&pos)), "f");
    EXPECT_EQ(Description(undo.GetRedoItem(&pos)), "g");
    EXPECT_EQ(pos, 0);
    ASSERT_EQ(undo.Redo(marker.get(), 2), 1);
    TakeLog();

    // Dropped items go newest first (a later item may hold a page that
    // lives on a page an earlier one holds).
    undo.DropLast(1);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"~h", "~g"}));
    EXPECT_EQ(undo.CountUndoGroups(), 1);
    // The dropped step was removed, not undone, so there is nothing to redo.
    EXPECT_EQ(undo.NextRedoPosition(), 0);
}

TEST_F(UndoManagerTest, TheCurrentItemIsTheFirstOfTheStepBeingRecordedOrReplayed)
{
    EXPECT_EQ(undo.GetCurrentItem(), nullptr);
    AddSteps({"a"});
    EXPECT_EQ(undo.GetCurrentItem(), nullptr); // idle at depth 0
    undo.EnterNested();
    // The raw pointer is taken before the holder is moved into the history, to compare with later.
    auto firstHolder = UndoLogItem::Make(log, "first");
    UndoLogItem* first = firstHolder.get();
    undo.Add(std::move(firstHolder), marker.get());
    AddSteps({"second"});
    // Still the first item, though "second" was recorded after it in the same step.
    EXPECT_EQ(undo.GetCurrentItem(), first);
    undo.LeaveNested();
    EXPECT_EQ(undo.GetCurrentItem(), nullptr);
}

TEST(UndoItemTest, InterfaceQueriesDescriptionsAndTheNullItem)
{
    auto item = CZorUndoItemNull::Create(7, CQelStringW(u"Label"));
    void* face = nullptr;
    // A successful query hands out a reference of its own, which is why `face` is released below.
    // A failed one sets the pointer to null.
    EXPECT_EQ(item->QueryInterface(IID_IZorUndoItem, &face), S_OK);
    EXPECT_EQ(face, static_cast<IZorUndoItem*>(item.get()));
    static_cast<IZorUndoItem*>(face)->Release();
    EXPECT_EQ(item->QueryInterface(IID_IZorMarker, &face), E_NOINTERFACE);
    EXPECT_EQ(face, nullptr);

    // The leading x makes it visible whether a call has written to the buffer.
    WCHAR buffer[8] = {u'x'};
    EXPECT_EQ(item->GetDescription(buffer, 8), 0); // the null item fills but answers 0
    EXPECT_EQ(std::u16string(buffer), u"Label");
    buffer[0] = u'x';
    // "Label" takes five characters and a terminator, so a capacity of 5 is one short.
    item->GetDescription(buffer, 5); // too small: an empty text
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(item->Merge(nullptr, item.get()), 0);

    // Only the program's own marker can replay an item.
    MarkerPtr marker(CZorMarker::Create(nullptr));
    EXPECT_EQ(item->Undo(nullptr), 0);
    EXPECT_EQ(item->Undo(marker.get()), 1);
    EXPECT_EQ(item->Redo(marker.get()), 1);
    // Only code 114 marks the page state for gathering again, both ways.
    ZorMarkerThemeList& state = *marker->GetThemeList();
    state.refresh = 0;
    item->Undo(marker.get());
    EXPECT_EQ(state.refresh, 0);
    auto looks = CZorUndoItemNull::Create(114, CQelStringW(u"Looks"));
    for (int undo : {1, 0}) {
        state.refresh = 0;
        EXPECT_EQ(undo ? looks->Undo(marker.get()) : looks->Redo(marker.get()), 1);
        EXPECT_EQ(state.refresh, 1) << undo;
    }

    // The commands run against the codes: 1 gives the higher number and 4 the lower. 0 and 7 have
    // no command and answer 0.
    EXPECT_EQ(CZorUndoItem::ViewCommandOf(1), 53315);
    EXPECT_EQ(CZorUndoItem::ViewCommandOf(4), 53312);
    EXPECT_EQ(CZorUndoItem::ViewCommandOf(0), 0);
    EXPECT_EQ(CZorUndoItem::ViewCommandOf(7), 0);
}

} // namespace

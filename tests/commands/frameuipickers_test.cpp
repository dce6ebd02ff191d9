/*
 * Checks what each picker and bar control does with a user's choice. The manager asks the road for
 * the current marker and then takes one or more of three ways: it runs a command with a parameter
 * set, calls the document directly, or stores the choice in the memory for the next use. The three
 * fakes log these ways apart, so a test can also show that one of them was not taken. Tests steer
 * the manager by changing the road's marker, its previewing and provides flags, and the document's
 * answers. The find history tests also go through registry files in a temporary folder.
 */
#include "commands/frameuimanager.h"

#include "commands/ruzuactionids.h"
#include "foundation/params/qelparameterset.h"
#include "platform/registry/registry.h"
#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"
#include "text/model/textparadata.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The pointer just has to be non-null and stable; this road ignores the marker it is given and
// serves its document even for a null one. When a test clears the marker and nothing happens, the
// manager is what stopped.
IZorMarker* Marker()
{
    static int cell;
    return reinterpret_cast<IZorMarker*>(&cell);
}

// Holds on to the set itself, so a test can read any key after the call. The dialog flag tells
// which of the road's two command entries was used.
struct PickRun
{
    UINT id = 0;
    CQelParameterSet set; // empty when the command ran with no set
    bool dialog = false;
};

// Stores what the manager wants remembered. Fill, line and pen are lists so that a test can count
// the stores, not just see the last one. The single values start at something no test sends, such
// as -1 or "unset", so an untouched value can be told from a stored one.
class Memory final : public IZorFrameUIMemory
{
public:
    void SetFillColor(const CQelColor& color) override { fill.push_back(color.GetState()); }
    void SetLineColor(const CQelColor& color) override { line.push_back(color.GetState()); }
    void SetTablePenColor(const CQelColor& color) override { pen.push_back(color.GetState()); }
    void SetRuzuColor(COLORREF color) override { ruzuColor = color; }
    void SetFontColorBrush(const CZorTextBrush& brush) override { fontBrush = brush.IsSet(); }
    void SetFontSize(float size) override { fontSize = size; }
    void SetLastSymbol(const std::u16string& text) override { symbol = text; }
    void SetRuzuMonitorIndex(int index) override { monitor = index; }
    // The array keeps the order stamp, kind, width, height, which the expected values in the stamp
    // test follow.
    void SetStamp(int stamp, int kind, int width, int height) override
    {
        stamps.push_back({stamp, kind, width, height});
    }
    bool GetDrawResize() override { return drawResize; }
    ZorFontComboOptions GetFontComboOptions() override { return fontOptions; }

    std::vector<int> fill, line, pen;
    // In order: preview off, recent on, nine recent faces, category on. The font combo test
    // expects exactly these back, so a change here must be made there too.
    ZorFontComboOptions fontOptions{false, true, 9, true};
    COLORREF ruzuColor = 0;
    bool fontBrush = false;
    float fontSize = -1;
    std::u16string symbol = u"unset";
    int monitor = -1;
    std::vector<std::array<int, 4>> stamps;
    bool drawResize = true;
};

// A document that records what the pickers ask of it.
class Document final : public IZorFrameUIDocument
{
public:
    std::optional<double> GetSelectionFrameWidth() override { return width; }
    std::vector<std::u16string> GetFontFaces() override { return faces; }
    std::u16string GetCurrentFontFace() override { return currentFace; }
    bool TableSizeAllowed(bool, double) override { return tableAllows; }
    // push_back returns nothing, so the comma expression logs the call and then yields true as the
    // result. The one-line methods below work the same way.
    bool SetTablePenColor(const CQelColor&) override { return calls.push_back("pen colour"), true; }
    bool SetTablePenWidth(float points) override { return calls.push_back("pen width " + Num(points)), true; }
    bool SetTablePenStyle(int style) override { return calls.push_back("pen style " + Num(style)), true; }
    // The set is created anew for each call, and the log line shows which entry was asked for. The
    // manager is expected to nest it in the command's set.
    IQelParameterSet* GradientEntry(int entry, bool first) override
    {
        calls.push_back("gradient " + Num(entry) + (first ? " first" : " second"));
        return CreateParameterSet(0xA004);
    }
    IQelParameterSet* EffectEntry(int kind, int entry) override
    {
        calls.push_back("effect " + Num(kind) + " " + Num(entry));
        return CreateParameterSet(32788);
    }
    IQelParameterSet* RecolorPreset(int preset) override
    {
        calls.push_back("recolour " + Num(preset));
        return CreateParameterSet(1);
    }
    // Fills in the tool even when there is no editor; the result alone tells the caller whether
    // the tool counts.
    bool GetCurrentTool(ZorFrameUITool& out) override { return out = tool, hasEditor; }
    bool StartLine(int kind, bool arrow, bool curved, bool resize) override
    {
        return calls.push_back("line " + Num(kind) + Num(arrow) + Num(curved) + Num(resize)), true;
    }
    bool StartPresetShape(int code, bool) override { return calls.push_back("preset " + Num(code)), true; }
    bool ApplyChartSetting(int op, int kind, int text, LONG value) override
    {
        return calls.push_back("chart " + Num(op) + " " + Num(kind) + " " + Num(text) + " " + Num(value)),
               true;
    }
    ZorFrameUIPageType GetCurrentPageType() override { return pageType; }
    int GetSelectedSlideCount() override { return selectedSlides; }
    bool ApplyTransition(const ZorFrameUITransition& t, bool preview) override
    {
        transitions.push_back(t);
        previews.push_back(preview);
        return true;
    }
    bool SetThemeRuzu(int type) override { return calls.push_back("theme " + Num(type)), true; }
    LONG GetBulletFontMapping(char16_t) override { return 3; }

    // Gives numbers one short spelling for the log. 1.5 becomes "1.500000" and then "1.5"; 10
    // becomes "10.000000", then "10." and at last "10". The decimal point stops the trimming, so
    // zeros of the whole part survive.
    static std::string Num(double v)
    {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }

    // One log for all kinds of calls, so comparing it as a whole checks the order of calls and
    // that no others were made.
    std::vector<std::string> calls;
    std::optional<double> width;
    bool tableAllows = true;
    ZorFrameUITool tool;
    bool hasEditor = true;
    ZorFrameUIPageType pageType = ZorFrameUIPageType::Slide;
    int selectedSlides = 1;
    // Runs side by side with previews: the same index in both belongs to one ApplyTransition call.
    std::vector<ZorFrameUITransition> transitions;
    std::vector<bool> previews;
    std::vector<std::u16string> faces;
    std::u16string currentFace;
};

class Road final : public IZorFrameUIRoad
{
public:
    IZorMarker* CurrentMarker() override { return marker; }
    // Records the command before it answers, so a refused command shows up in runs as well. Tests
    // of refusal must look at what was remembered or saved, not at runs.
    bool RunCommandWithSet(IZorMarker*, UINT id, IQelParameterSet* set) override
    {
        runs.push_back({id, CQelParameterSet(set), false});
        return provides;
    }
    bool RunCommandWithDialog(IZorMarker*, UINT id, IQelParameterSet* set) override
    {
        runs.push_back({id, CQelParameterSet(set), true});
        return provides;
    }
    int ExecuteCommand(IZorMarker*, UINT id) override
    {
        executed.push_back(id);
        return 1;
    }
    bool IsPreviewing() override { return previewing; }
    IZorFrameUIMemory* Memory() override { return &memory; }
    IZorFrameUIDocument* Document(IZorMarker*) override { return &document; }
    // A fixed list, so that the machine's fonts do not matter.
    std::vector<std::u16string> InstalledFontFaces() override { return installed; }

    IZorMarker* marker = Marker();
    bool provides = true;
    bool previewing = false;
    std::vector<PickRun> runs;
    std::vector<UINT> executed;
    ::Memory memory;
    ::Document document;
    // Calibri is in the list on purpose: the face test has the document use "calibri" and expects
    // the two to be taken as one face.
    std::vector<std::u16string> installed{u"Noto Sans", u"Calibri", u"DejaVu Serif"};
};

CQelColor Red()
{
    return CQelColor(Qel::Shape::Color::FromRgb(255, 0, 0));
}

// Picking "none" usually runs another command than picking a colour, and without a set: 33125
// gives 45442 for none and 45443 with a set for red. 45551 is the exception among these rows, as
// it runs 45450 with a set even for none. The last column says which memory must get the choice,
// and an empty one that neither may.
TEST(FramePickers, ColourPicksRunTheirCommandsAndRememberFillAndLine)
{
    struct Case
    {
        UINT id;
        bool none;
        UINT command;
        bool withSet;
        const char* remembered; // "fill", "line" or ""
    };
    const Case cases[] = {
        {33125, true, 45442, false, "fill"}, {33125, false, 45443, true, "fill"},
        {45544, false, 45443, true, "fill"}, {45612, true, 45449, false, "line"},
        {45612, false, 45450, true, "line"}, {45551, true, 45450, true, "line"},
        {33126, true, 33127, false, ""},     {33126, false, 33128, true, ""},
        {34475, false, 34475, true, ""},     {45568, false, 45456, true, ""},
        {45569, false, 45459, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.none ? " none" : " red"));
        Road road;
        CZorFrameUIManager manager(road);
        const CQelColor color = c.none ? CQelColor() : Red();
        EXPECT_EQ(manager.OnColorPicked(c.id, &color), 1);
        ASSERT_EQ(road.runs.size(), 1u);
        EXPECT_EQ(road.runs[0].id, c.command);
        EXPECT_EQ(bool(road.runs[0].set), c.withSet);
        if (c.withSet) {
            EXPECT_EQ(road.runs[0].set->GetSetId(), 32780u);
        }
        // For a row that remembers nothing this ends up as the line list, which does no harm
        // because the branch below then checks both lists instead.
        const std::vector<int>& list =
            std::string(c.remembered) == "fill" ? road.memory.fill : road.memory.line;
        if (*c.remembered) {
            ASSERT_EQ(list.size(), 1u);
            // Memory keeps the state alone, so this shows that "none" is remembered as a choice of
            // its own and not skipped.
            EXPECT_EQ(list[0], c.none ? CQelColor::kStateNone : CQelColor::kStateColor);
        } else {
            EXPECT_TRUE(road.memory.fill.empty() && road.memory.line.empty());
        }
    }
}

TEST(FramePickers, PreviewsAndMissingDocumentsRememberNothing)
{
    Road road;
    CZorFrameUIManager manager(road);
    const CQelColor red = Red();
    // During a preview the commands must run, or the user would see no change, but a colour merely
    // hovered over must not become the remembered one.
    road.previewing = true;
    manager.OnColorPicked(33125, &red);
    manager.OnColorPicked(45551, &red);
    EXPECT_EQ(road.runs.size(), 2u); // the document still changes
    EXPECT_TRUE(road.memory.fill.empty());
    EXPECT_TRUE(road.memory.line.empty());
    // The table pen colour is kept even during a preview.
    manager.OnColorPicked(33130, &red);
    EXPECT_EQ(road.memory.pen.size(), 1u);
    EXPECT_EQ(road.document.calls.back(), "pen colour");

    road.previewing = false;
    road.marker = nullptr;
    // The two preview runs are dropped here so that the check for no run at all means something.
    road.runs.clear();
    manager.OnColorPicked(33125, &red);
    EXPECT_TRUE(road.runs.empty());
    EXPECT_TRUE(road.memory.fill.empty());
    // The show's pen colour needs no document; no colour stores nothing.
    manager.OnColorPicked(34334, &red);
    // A COLORREF holds red in its lowest byte, so pure red is 0x0000FF and not 0xFF0000.
    EXPECT_EQ(road.memory.ruzuColor, 0x0000FFu);
    EXPECT_EQ(manager.OnColorPicked(34334, nullptr), 0);
}

// For text colour "none" is no choice at all: no command runs, where the fill picker would run one
// that removes the fill. Red runs 33820 under its own id and leaves a brush that is set in the
// memory.
TEST(FramePickers, TextColourRunsWithABrushSetAndRemembersIt)
{
    Road road;
    CZorFrameUIManager manager(road);
    const CQelColor none;
    manager.OnColorPicked(33820, &none);
    EXPECT_TRUE(road.runs.empty());
    const CQelColor red = Red();
    manager.OnColorPicked(33820, &red);
    ASSERT_EQ(road.runs.size(), 1u);
    EXPECT_EQ(road.runs[0].id, 33820u);
    EXPECT_TRUE(road.runs[0].set);
    EXPECT_TRUE(road.memory.fontBrush);
}

// Values outside a list are treated differently by each picker. A width index of 9 or -1 and an
// arrow index of 11 send nothing, while a dash index of 9 still sends style 0. Seven picks
// therefore give four runs: one width, two dashes and one arrow.
TEST(FramePickers, LinePicksSendWidthsDashesAndArrows)
{
    Road road;
    CZorFrameUIManager manager(road);
    manager.OnIndexPicked(45554, 3); // 1 point
    manager.OnIndexPicked(45554, 9); // past the list
    manager.OnIndexPicked(45554, -1);
    manager.OnIndexPicked(45555, 1); // dash style 0
    manager.OnIndexPicked(45555, 9); // outside the styles: 0
    manager.OnIndexPicked(45556, 3);
    manager.OnIndexPicked(45556, 11);
    ASSERT_EQ(road.runs.size(), 4u);
    EXPECT_EQ(road.runs[0].id, 45451u);
    // The width goes out in units of 12700 to the point.
    EXPECT_FLOAT_EQ(ParamGetFloat(road.runs[0].set, FrameKey(FrameValueKey::Value)), 12700.0f);
    EXPECT_EQ(road.runs[1].id, 45452u);
    // The dash style is one less than the index, because entry 0 of the list is taken by "no
    // line".
    EXPECT_EQ(ParamGetInt(road.runs[1].set, FrameKey(FrameValueKey::Value)), 0);
    EXPECT_EQ(ParamGetInt(road.runs[2].set, FrameKey(FrameValueKey::Value)), 0);
    EXPECT_EQ(road.runs[3].id, 45453u);
    EXPECT_EQ(road.runs[3].set->GetSetId(), 12398u);
    EXPECT_EQ(ParamGetInt(road.runs[3].set, FrameKey(FrameArrowKey::BeginType)), 2);
    EXPECT_EQ(ParamGetInt(road.runs[3].set, FrameKey(FrameArrowKey::EndType)), 2);
    EXPECT_EQ(ParamGetInt(road.runs[3].set, FrameKey(FrameArrowKey::BeginSize)), 4);
    EXPECT_EQ(ParamGetInt(road.runs[3].set, FrameKey(FrameArrowKey::EndSize)), 4);

    // The first dash entry is "no line".
    road.runs.clear();
    // Entry 0 takes the same way as "none" in the line colour picker 45612: command 45449 without
    // a set, and the line remembered as none.
    manager.OnIndexPicked(45555, 0);
    ASSERT_EQ(road.runs.size(), 1u);
    EXPECT_EQ(road.runs[0].id, 45449u);
    EXPECT_FALSE(road.runs[0].set);
    EXPECT_EQ(road.memory.line, std::vector<int>{CQelColor::kStateNone});
}

// The table pen is set on the document directly, so no command may reach the road. Width index 4
// gives 1.5 points, and index 20, which is past the list, still gives a width of 2. Styles are one
// less than the index, so 0 gives -1 and 3 gives 2.
TEST(FramePickers, TablePenWidthStyleAndEraser)
{
    Road road;
    CZorFrameUIManager manager(road);
    manager.OnIndexPicked(33131, 4);
    manager.OnIndexPicked(33131, 20);
    manager.OnIndexPicked(33132, 0);
    manager.OnIndexPicked(33132, 3);
    EXPECT_EQ(road.document.calls,
              (std::vector<std::string>{"pen width 1.5", "pen width 2", "pen style -1", "pen style 2"}));
    EXPECT_TRUE(road.runs.empty());
}

// Goes through the galleries in two batches. The first batch gets its values from index and data
// alone; the second asks the document for a ready set and passes it on. Entries that a gallery
// does not have are either dropped or replaced by a default, depending on the gallery.
TEST(FramePickers, GalleryPicksBuildTheirSets)
{
    Road road;
    CZorFrameUIManager manager(road);
    manager.OnItemPicked(45597, 0, 11);
    // Data and mode are not the same number from here on: entry 11 sends mode 11, but entry 12
    // sends 13.
    manager.OnItemPicked(45597, 0, 12);
    manager.OnItemPicked(45589, 1, 2);
    manager.OnItemPicked(45590, 0, 7);
    manager.OnItemPicked(45537, 2, 5);
    manager.OnItemPicked(45587, 9, 5);
    manager.OnItemPicked(45588, 0, 1);
    manager.OnItemPicked(45588, 0, 3); // no such colour mode
    // Eight picks, seven runs: the one with colour mode 3 is dropped, and the unknown group 9 of
    // pick 45587 is not, as it runs with the value 0.
    ASSERT_EQ(road.runs.size(), 7u);
    EXPECT_EQ(ParamGetInt(road.runs[0].set, FrameKey(FramePictureAdjustKey::Mode)), 11);
    EXPECT_EQ(ParamGetInt(road.runs[1].set, FrameKey(FramePictureAdjustKey::Mode)), 13);
    EXPECT_EQ(road.runs[2].id, 45524u);
    EXPECT_FLOAT_EQ(ParamGetFloat(road.runs[2].set, FrameKey(FramePictureAdjustKey::Brightness)), -0.2f);
    EXPECT_FLOAT_EQ(ParamGetFloat(road.runs[3].set, FrameKey(FramePictureAdjustKey::Contrast)), 0.0f);
    EXPECT_EQ(road.runs[4].id, 45437u);
    // Group and entry are packed into one number: group 2 with entry 5 gives 405.
    EXPECT_EQ(ParamGetInt(road.runs[4].set, FrameKey(FrameValueKey::Value)), 405);
    EXPECT_EQ(ParamGetInt(road.runs[5].set, FrameKey(FrameValueKey::Value)), 0);
    EXPECT_EQ(road.runs[6].id, 45522u);

    road.runs.clear();
    manager.OnItemPicked(45545, 0, 4);
    // Gradient entry 18 and, below, effect entry 9 must be turned away before the document is
    // asked, so neither appears in the log.
    manager.OnItemPicked(45545, 0, 18);
    manager.OnItemPicked(45559, 0, 3);
    manager.OnItemPicked(45559, 0, 9);
    manager.OnItemPicked(45608, 0, 2);
    manager.OnItemPicked(45588, 1, 40); // an unknown preset is the first
    // The log was not cleared between the batches, so this also shows that the first batch asked
    // nothing of the document.
    EXPECT_EQ(road.document.calls,
              (std::vector<std::string>{"gradient 4 first", "effect 0 12", "effect 2 2", "recolour 0"}));
    ASSERT_EQ(road.runs.size(), 4u);
    EXPECT_EQ(road.runs[0].id, 45444u);
    EXPECT_EQ(road.runs[0].set->GetSetId(), 32772u);
    EXPECT_EQ(ParamGetInt(road.runs[0].set, 0xA002), 2);
    CQelParameterSet gradient;
    // The document's gradient set must arrive as a subset under 0xA004, not as the command's set
    // itself, which is 32772.
    EXPECT_TRUE(ParamGetSubSet(road.runs[0].set, 0xA004, gradient));
    EXPECT_EQ(road.runs[1].id, 45455u);
    EXPECT_EQ(road.runs[2].id, 45458u);
    EXPECT_EQ(road.runs[3].id, 45523u);
}

// One button means a different command for each type of page, and on slides the counts matter as
// well: 33954 gives 33956 for one selected slide and 33957 for three. The result 0 means that the
// page type has no such command.
TEST(FramePickers, PageCommandsFollowThePageType)
{
    using T = ZorFrameUIPageType;
    struct Case
    {
        UINT id;
        T type;
        int slides, pages;
        UINT command;
    };
    const Case cases[] = {
        {33954, T::NotesMaster, 1, 1, 33961},
        {33954, T::Slide, 1, 1, 33956},
        {33954, T::Slide, 3, 1, 33957},
        {33955, T::Layout, 1, 1, 33966},
        {33985, T::HandoutMaster, 1, 1, 33997},
        {34071, T::Slide, 2, 1, 34078},
        {34089, T::NotesSlide, 1, 1, 34233},
        {33974, T::Slide, 1, 2, 33980},
        {33974, T::Slide, 2, 1, 33978},
        {33975, T::Slide, 1, 1, 33979},
        {33974, T::SlideMaster, 1, 1, 33976},
        {33974, T::NotesSlide, 1, 1, 0},
        {33954, T::None, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZorFrameUIPageCommand(c.id, c.type, c.slides, c.pages), c.command) << c.id;

    // The table above tests the mapping by itself. This part makes sure that the manager feeds it
    // the document's page type, and that index and data still travel as a pair to the mapped
    // command.
    Road road;
    road.document.pageType = T::NotesMaster;
    CZorFrameUIManager manager(road);
    manager.OnItemPicked(33954, 2, 7);
    ASSERT_EQ(road.runs.size(), 1u);
    EXPECT_EQ(road.runs[0].id, 33961u);
    EXPECT_EQ(ParamGetInt(road.runs[0].set, FrameKey(FramePairKey::First)), 2);
    EXPECT_EQ(ParamGetInt(road.runs[0].set, FrameKey(FramePairKey::Data)), 7);
}

// The lookup takes a group and a position and gives type 0 for anything it does not have. Position
// 21 is the last one of group 2, group 3 does not exist, and a negative position must not be used
// as an index.
TEST(FramePickers, TransitionsGoToSlidesOnly)
{
    EXPECT_EQ(ZorFrameUITransitionEntry(0, 14).type, 0x1014);
    EXPECT_EQ(ZorFrameUITransitionEntry(0, 14).option, 0xFF0000);
    EXPECT_EQ(ZorFrameUITransitionEntry(1, 26).type, 0x1025);
    EXPECT_EQ(ZorFrameUITransitionEntry(2, 21).type, 0x2006);
    EXPECT_EQ(ZorFrameUITransitionEntry(2, 22).type, 0);
    EXPECT_EQ(ZorFrameUITransitionEntry(3, 0).type, 0);
    EXPECT_EQ(ZorFrameUITransitionEntry(0, -1).type, 0);

    Road road;
    CZorFrameUIManager manager(road);
    manager.OnItemPicked(34309, 0, 0, 0);
    manager.OnItemPicked(34310, 1, 2, 1);
    ASSERT_EQ(road.document.transitions.size(), 2u);
    // The first pick removes the transition and is applied with a preview. The second sets type 3
    // with option 1 and is applied without one.
    EXPECT_TRUE(road.document.transitions[0].remove);
    EXPECT_TRUE(road.document.previews[0]);
    EXPECT_FALSE(road.document.transitions[1].remove);
    EXPECT_EQ(road.document.transitions[1].type, 3);
    EXPECT_EQ(road.document.transitions[1].option, 1);
    EXPECT_FALSE(road.document.previews[1]);

    // The count stays at two, so on a layout page the manager must stop before ApplyTransition;
    // the document here would accept anything.
    road.document.pageType = ZorFrameUIPageType::Layout;
    manager.OnItemPicked(34309, 0, 3, 0);
    EXPECT_EQ(road.document.transitions.size(), 2u);
}

TEST(FramePickers, ThemeShowAndStamps)
{
    Road road;
    CZorFrameUIManager manager(road);
    manager.OnItemPicked(53447, 1, 2);
    manager.OnItemPicked(53447, 3, 2);
    // Group 1 entry 2 gives theme type 6, and the unknown group 3 falls back to 0. Both also
    // execute the picked id itself.
    EXPECT_EQ(road.document.calls, (std::vector<std::string>{"theme 6", "theme 0"}));
    EXPECT_EQ(road.executed, (std::vector<UINT>{53447, 53447}));

    // Stamps need no document.
    road.marker = nullptr;
    manager.OnItemPicked(53449, 0, 7);
    manager.OnItemPicked(53450, 0, 2);
    manager.OnItemPicked(53450, 0, 10);
    manager.OnItemPicked(53450, 0, -1);
    // Of the four picks two are stored; positions 10 and -1 of gallery 53450 lie outside it and
    // leave the memory as it was.
    ASSERT_EQ(road.memory.stamps.size(), 2u);
    EXPECT_EQ(road.memory.stamps[0], (std::array<int, 4>{1, 5, 46, 46}));
    EXPECT_EQ(road.memory.stamps[1], (std::array<int, 4>{2, 4, 130, 130}));
}

// One object plays a plain combo, a numeric box and a font combo. The numeric and font flags
// decide whether the manager gets the extra interface or null, which is how it learns what kind of
// box it has. Text, selection and value are set freely by the test and do not follow one another,
// so a test must set each one that its control reads.
class Combo final : public IZorFrameUICombo, public IZorFrameUINumeric, public IZorFrameUIFontCombo
{
public:
    IZorFrameUIFontCombo* GetFontCombo() override { return font ? this : nullptr; }
    void Bind(const std::vector<std::u16string>& faces, const ZorFontComboOptions& options) override
    {
        boundFaces = faces;
        bound = options;
        ++binds;
    }
    int GetCount() override { return int(items.size()); }
    void RemoveAll() override { items.clear(); }
    void InsertItem(int index, const std::u16string& text, DWORD data, int) override
    {
        // items and datas run in parallel and are changed at the same index. A test that fills
        // items by hand must fill datas to the same length, or a later insert or erase could go
        // past its end.
        items.insert(items.begin() + index, text);
        datas.insert(datas.begin() + index, LONG(data));
    }
    void AddString(const std::u16string& text) override
    {
        items.push_back(text);
        datas.push_back(0);
    }
    void RemoveItem(int index) override
    {
        items.erase(items.begin() + index);
        datas.erase(datas.begin() + index);
    }
    std::u16string GetItemText(int index) override { return items[size_t(index)]; }
    std::u16string GetCurrentText() override { return text; }
    int GetCurSel() override { return selected; }
    void SelectItem(int index) override { selected = index; }
    LONG GetItemData(int index) override { return datas[size_t(index)]; }
    IZorFrameUINumeric* GetNumeric() override { return numeric ? this : nullptr; }
    bool GetValue(double& out) override { return out = value, true; }
    // Written to shown and not to value, so what the manager displays can be told from what the
    // user typed.
    void SetValue(double v) override { shown = v; }

    std::vector<std::u16string> items;
    std::vector<LONG> datas;
    std::u16string text;
    int selected = -1;
    bool numeric = false;
    double value = 0;
    std::optional<double> shown;
    bool font = false;
    std::vector<std::u16string> boundFaces;
    ZorFontComboOptions bound;
    int binds = 0;
};

TEST(FrameControls, FaceCombosListTheDocumentsFacesFirstAndSelectTheCurrentFace)
{
    Road road;
    CZorFrameUIManager manager(road);
    // Two traps are built in: an empty name, which must not be listed, and "calibri" in lower
    // case, which must keep the installed "Calibri" out. The current face is in capitals and must
    // still be found, at index 2.
    road.document.faces = {u"Calibri Light", u"calibri", u"", u"Georgia"};
    road.document.currentFace = u"GEORGIA";

    Combo face;
    face.items = {u"stale"};
    face.datas = {0};
    EXPECT_EQ(manager.UpdateControl(33808, face), 1);
    const std::vector<std::u16string> listed{u"Calibri Light", u"calibri", u"Georgia", u"Noto Sans",
                                             u"DejaVu Serif"};
    EXPECT_EQ(face.items, listed);
    EXPECT_EQ(face.selected, 2);

    // The selection follows the text; a face the list lacks selects none.
    road.document.currentFace = u"Missing Face";
    manager.UpdateControl(33808, face);
    EXPECT_EQ(face.items, listed);
    // The box had item 2 selected before this update, so the old selection must be taken away and
    // not left standing.
    EXPECT_EQ(face.selected, -1);

    // Committing a listed face applies it to the text.
    face.selected = 3;
    manager.CommitControl(33808, face);
    ASSERT_FALSE(road.runs.empty());
    EXPECT_EQ(road.runs.back().id, 33808u);

    // The word-art combo keeps its empty first item and its chosen face.
    Combo wordArt;
    // InitControl has to come first, as it puts in the empty first item that UpdateControl then
    // keeps. That makes six items: the five listed faces and the empty one.
    manager.InitControl(33281, wordArt);
    manager.UpdateControl(33281, wordArt);
    ASSERT_EQ(wordArt.items.size(), listed.size() + 1);
    EXPECT_EQ(wordArt.items[0], u"");
    EXPECT_EQ(wordArt.items[1], u"Calibri Light");
    // Item 4 is "Noto Sans" at this point. After the document's faces shrink to Georgia the same
    // name sits at index 2, so the selection must be carried over by text and not by number. The
    // installed "Calibri" comes back, as the document no longer lists its own spelling.
    wordArt.selected = 4;
    road.document.faces = {u"Georgia"};
    manager.UpdateControl(33281, wordArt);
    EXPECT_EQ(wordArt.items,
              (std::vector<std::u16string>{u"", u"Georgia", u"Noto Sans", u"Calibri", u"DejaVu Serif"}));
    EXPECT_EQ(wordArt.items[size_t(wordArt.selected)], u"Noto Sans");

    // Without a document only the installed families are listed.
    road.marker = nullptr;
    manager.UpdateControl(33808, face);
    EXPECT_EQ(face.items, road.installed);
    EXPECT_EQ(face.selected, -1);

    // A font combo is bound to the document's faces with the font options
    // of the settings before it is filled.
    road.marker = Marker();
    Combo fonts;
    fonts.font = true;
    manager.UpdateControl(33808, fonts);
    EXPECT_EQ(fonts.binds, 1);
    EXPECT_EQ(fonts.boundFaces, road.document.faces);
    EXPECT_FALSE(fonts.bound.preview);
    EXPECT_TRUE(fonts.bound.recent);
    EXPECT_EQ(fonts.bound.recentCount, 9);
    EXPECT_TRUE(fonts.bound.category);
}

// Sizes are held between 1 and 3000, so 0 is sent as 1 and 5000 as 3000. The blank and the unit in
// " 12.5 pt" are passed over. The memory must get the size after it was limited, not the number
// typed.
TEST(FrameControls, FontSizesAreClampedAndRemembered)
{
    struct Case
    {
        const char16_t* text;
        float sent;
    };
    const Case cases[] = {{u"0", 1.0f}, {u"5000", 3000.0f}, {u" 12.5 pt", 12.5f}};
    for (const Case& c : cases) {
        Road road;
        CZorFrameUIManager manager(road);
        Combo combo;
        combo.text = c.text;
        EXPECT_EQ(manager.CommitControl(33809, combo), 1);
        ASSERT_EQ(road.runs.size(), 1u);
        EXPECT_EQ(road.runs[0].set->GetSetId(), 12493u);
        EXPECT_FLOAT_EQ(ParamGetFloat(road.runs[0].set, ZorFontKey::Size), c.sent);
        EXPECT_FLOAT_EQ(road.memory.fontSize, c.sent);
    }
    Road road;
    road.previewing = true;
    CZorFrameUIManager manager(road);
    Combo combo;
    combo.text = u"none";
    // A text without a number sends no command. With "20" after it there is one run in all, and
    // since this is a preview the remembered size stays at -1.
    manager.CommitControl(33809, combo);
    combo.text = u"20";
    manager.CommitControl(33809, combo);
    EXPECT_EQ(road.runs.size(), 1u);
    EXPECT_FLOAT_EQ(road.memory.fontSize, -1);
    // Stepping runs commands of its own, 33811 for up and 33810 for down, and sends no size. An
    // unknown control gives 0.
    EXPECT_EQ(manager.StepControl(33809, 1), 1);
    EXPECT_EQ(manager.StepControl(33809, -1), 1);
    EXPECT_EQ(manager.StepControl(1, 1), 0);
    EXPECT_EQ(road.executed, (std::vector<UINT>{33811, 33810}));
}

TEST(FrameControls, MultiplierSymbolAndZoom)
{
    Road road;
    CZorFrameUIManager manager(road);
    Combo multiplier;
    multiplier.text = u"1.5";
    manager.CommitControl(33854, multiplier);
    ASSERT_EQ(road.runs.size(), 1u);
    // 1.5 goes out as 50, which is the part above 1 in hundredths.
    EXPECT_EQ(ParamGetInt(road.runs[0].set, FrameKey(FrameValueKey::Value)), 50);

    EXPECT_EQ(manager.OnTextPicked(33150, u"x"), 1);
    EXPECT_EQ(road.memory.symbol, u"x");
    // The whole text goes to the document, but the memory keeps its last character alone. U+1F600
    // takes two UTF-16 units, and both must be kept; taking one unit would leave half a surrogate
    // pair.
    EXPECT_EQ(manager.OnTextPicked(33150, u"ab\U0001F600"), 1);
    EXPECT_EQ(road.memory.symbol, u"\U0001F600");
    EXPECT_EQ(manager.OnTextPicked(33150, u"abc"), 1);
    EXPECT_EQ(road.memory.symbol, u"c");
    EXPECT_EQ(ParamGetString(road.runs.back().set, FrameKey(FrameValueKey::Value)), std::u16string(u"abc"));
    road.marker = nullptr;
    // Without a document a text pick gives 0, unlike the item picks, which report 1.
    EXPECT_EQ(manager.OnTextPicked(33150, u"z"), 0);
    road.marker = Marker();

    road.runs.clear();
    Combo zoom;
    zoom.items = {u"Fit", u"Custom", u"100%"};
    // The data decides what an entry means: 0 is fit, -1 opens the dialog, and other values are
    // the percentage. With nothing selected the typed text is read instead, so "150" is sent as
    // the value 150 with fit off.
    zoom.datas = {0, -1, 100};
    zoom.selected = 1;
    manager.CommitControl(53683, zoom);
    zoom.selected = 0;
    manager.CommitControl(53325, zoom);
    zoom.selected = -1;
    zoom.text = u"150";
    manager.CommitControl(53325, zoom);
    ASSERT_EQ(road.runs.size(), 3u);
    EXPECT_TRUE(road.runs[0].dialog);
    EXPECT_EQ(ParamGetInt(road.runs[0].set, FrameKey(FrameZoomKey::Dialog)), 1);
    EXPECT_FALSE(road.runs[1].dialog);
    EXPECT_EQ(ParamGetInt(road.runs[1].set, FrameKey(FrameZoomKey::Fit)), 1);
    EXPECT_EQ(ParamGetInt(road.runs[2].set, FrameKey(FrameZoomKey::Fit)), 0);
    EXPECT_EQ(ParamGetInt(road.runs[2].set, FrameKey(FrameZoomKey::Value)), 150);
    // Both zoom controls end in the same command, so 53683 must not be sent under its own id.
    for (const PickRun& run : road.runs)
        EXPECT_EQ(run.id, 53325u);
}

// After a refused entry the box has to go back to the selection's size, or it would keep showing a
// number the document does not have. Here -5 is refused and the width of -3 is shown as 0.
TEST(FrameControls, SizeBoxesShowTheSelectionsSize)
{
    Road road;
    road.document.width = -3.0;
    CZorFrameUIManager manager(road);
    Combo box;
    box.numeric = true;
    box.value = -5;
    manager.CommitControl(33633, box);
    EXPECT_TRUE(road.runs.empty());
    EXPECT_EQ(box.shown, 0.0); // a negative size shows as 0

    // The table rule refuses a smaller width: no command, the width again.
    road.document.width = 400.0;
    road.document.tableAllows = false;
    box.value = 300;
    // Clears the 0 from the first part, so that the 400 below can come from this commit alone.
    box.shown.reset();
    manager.CommitControl(33632, box);
    EXPECT_TRUE(road.runs.empty());
    EXPECT_EQ(box.shown, 400.0);
    // With the same box and the same 300, just the table's answer differs, so the run that follows
    // is owed to that answer.
    road.document.tableAllows = true;
    manager.CommitControl(33632, box);
    ASSERT_EQ(road.runs.size(), 1u);
    EXPECT_EQ(road.runs[0].id, 45480u);
    EXPECT_FLOAT_EQ(ParamGetFloat(road.runs[0].set, 0x4000), 300.0f);
    EXPECT_EQ(manager.CommitControl(1, box), 0);
}

// Checks the mapping both ways and then the picks that use it. Drawing tools 1 and 12 sit in group
// 0 at the tool number less one, and tool 15 is placed by its shape code: 300 is at position 2 of
// group 2 and 348 is 48 further on, at 50.
TEST(FrameControls, ShapeDrawingGallery)
{
    struct MapCase
    {
        int tool, code, group, position;
    };
    const MapCase maps[] = {{1, 0, 0, 0},    {12, 0, 0, 11},   {14, 0, 2, 1},    {15, 208, 1, 8},
                            {15, 300, 2, 2}, {15, 348, 2, 50}, {15, 911, 8, 11}, {15, 505, 4, 5}};
    for (const MapCase& m : maps) {
        // Starting from -1 makes sure that a function which returns true without filling in its
        // results fails the comparison.
        int group = -1, position = -1;
        EXPECT_TRUE(ZorShapeToolToGalleryPos({m.tool, m.code}, group, position)) << m.code;
        EXPECT_EQ(std::make_pair(group, position), std::make_pair(m.group, m.position)) << m.code;
        // The way back yields a shape code, and just tool 15 has one; the other tools in the table
        // carry code 0, so they are left out.
        if (m.tool == 15) {
            EXPECT_EQ(ZorGalleryPosToShapeCode(m.group, m.position), m.code);
        }
    }
    int g = 0, p = 0;
    // Code 208 is the last of group 1. The next code has no place, and in the other direction
    // position 9 of that group gives 0.
    EXPECT_FALSE(ZorShapeToolToGalleryPos({15, 209}, g, p));
    EXPECT_FALSE(ZorShapeToolToGalleryPos({16, 0}, g, p));
    EXPECT_EQ(ZorGalleryPosToShapeCode(9, 0), 0);
    EXPECT_EQ(ZorGalleryPosToShapeCode(1, 9), 0);

    Road road;
    road.document.tool = {15, 300};
    CZorFrameUIManager manager(road);
    manager.OnItemPicked(45533, 2, 2); // the active tool
    manager.OnItemPicked(45534, 2, 1);
    manager.OnItemPicked(45533, 0, 5);
    manager.OnItemPicked(45533, 0, 12);
    manager.OnItemPicked(33644, 0, 3);
    // Picking the shape that is already active runs 45541 instead of starting it again. The other
    // command comes from tool 14, which sits at position 1 of group 2.
    EXPECT_EQ(road.executed, (std::vector<UINT>{45541, 45435}));
    EXPECT_EQ(road.document.calls, (std::vector<std::string>{"line 1111", "preset 903"}));
    road.document.hasEditor = false;
    manager.OnItemPicked(45533, 0, 5);
    // The same pick that started a line before must do nothing now that GetCurrentTool reports no
    // editor.
    EXPECT_EQ(road.document.calls.size(), 2u);
}

TEST(FrameControls, ChartsBulletsGridAndCommandOffsets)
{
    Road road;
    CZorFrameUIManager manager(road);
    manager.OnItemPicked(33548, 0, 3);
    manager.OnItemPicked(33546, 0, 1);
    // Each chart control has three fixed numbers of its own, and the picked data is passed on
    // unchanged as the last one.
    EXPECT_EQ(road.document.calls, (std::vector<std::string>{"chart 50 156 269 3", "chart 63 158 277 1"}));

    manager.OnItemPicked(33192, 0, 4);
    manager.OnItemPicked(33192, 0, 40000); // past the last command id
    // Entry 4 runs 33192 + 1 + 4 = 33197. Entry 40000 would come to 73193, and nothing is executed
    // for it.
    EXPECT_EQ(road.executed, (std::vector<UINT>{33197}));

    manager.OnItemPicked(33844, 0, 3);
    manager.OnItemPicked(33845, 0, 2);
    manager.OnItemPicked(33845, 0, 9);
    manager.OnPairPicked(33121, 4, 5);
    // Four picks give three runs, as numbering entry 9 does not exist and is dropped.
    ASSERT_EQ(road.runs.size(), 3u);
    CQelParameterSet bullets, numbering;
    // The bullet data sits in a record inside the paragraph's set, so it has to be taken out
    // before its keys can be read. Kind 16 marks a character bullet here and 32 a numbering.
    ASSERT_TRUE(ParamGetSubSet(road.runs[0].set, ZorParaKey::BulletRecord, bullets));
    EXPECT_EQ(road.runs[0].id, 33797u);
    EXPECT_EQ(ParamGetInt(bullets, ZorBulletKey::Kind), 16);
    EXPECT_EQ(ParamGetInt(bullets, ZorBulletKey::Face), 3);
    EXPECT_EQ(ParamGetInt(bullets, ZorBulletKey::Code), 0xA7);
    ASSERT_TRUE(ParamGetSubSet(road.runs[1].set, ZorParaKey::BulletRecord, numbering));
    EXPECT_EQ(ParamGetInt(numbering, ZorBulletKey::Kind), 32);
    EXPECT_EQ(ParamGetInt(numbering, ZorBulletKey::Code), 0x10);
    EXPECT_EQ(road.runs[2].id, 33120u);
    EXPECT_EQ(ParamGetInt(road.runs[2].set, FrameKey(FramePairKey::Data)), 5);
}

// Gives each test a user registry file of its own in a new temporary folder, so that tests neither
// see each other's history nor touch the real one.
class FindHistory : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must be a writable array and not a pointer to a literal, because mkdtemp replaces the
        // six X characters in place.
        char pattern[] = "/tmp/findhistory-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        QelRegistrySetFiles(folder + "/user", "");
    }
    void TearDown() override
    {
        // The registry is turned away from the folder before the folder is deleted, so it does not
        // keep pointing at a file that is gone.
        QelRegistrySetFiles("", "");
        std::filesystem::remove_all(folder);
    }
    std::string folder;
};

// The typed searches run from "sa" to "sq", seventeen in all, and each goes on top. The list holds
// sixteen, so the last one pushes "sa" out and leaves "sq" first and "sb" at the end.
TEST_F(FindHistory, SearchesMoveToTheTopKeepSixteenAndAreSavedWithTheCommand)
{
    Road road;
    CZorFrameUIManager manager(road);
    Combo combo;
    for (int i = 0; i < 17; ++i) {
        combo.selected = -1;
        combo.text = u"s" + std::u16string(1, char16_t(u'a' + i));
        manager.CommitControl(32945, combo);
    }
    ASSERT_EQ(combo.items.size(), 16u);
    EXPECT_EQ(combo.items.front(), u"sq");
    EXPECT_EQ(combo.items.back(), u"sb"); // the oldest dropped out
    // Item 0 again: the order stays.
    combo.selected = 0;
    combo.text = u"sq";
    manager.CommitControl(32945, combo);
    EXPECT_EQ(combo.items.front(), u"sq");
    EXPECT_EQ(combo.items[1], u"sp");
    // A picked older search moves to the top.
    combo.selected = 3;
    combo.text = u"sn";
    manager.CommitControl(32945, combo);
    EXPECT_EQ(combo.items.front(), u"sn");
    EXPECT_EQ(combo.items.size(), 16u);
    EXPECT_EQ(road.runs.back().id, 32931u);
    EXPECT_EQ(ParamGetString(road.runs.back().set, 0x4000), std::u16string(u"sn"));

    Combo reloaded;
    // The stale item shows that loading replaces the list and does not add to it.
    reloaded.items = {u"stale"};
    reloaded.datas = {0};
    EXPECT_EQ(manager.InitControl(32945, reloaded), 1);
    EXPECT_EQ(reloaded.items, combo.items);
    EXPECT_EQ(reloaded.selected, 0);

    // No module provides the find command: the list changes, nothing is saved.
    road.provides = false;
    combo.selected = -1;
    combo.text = u"unsaved";
    manager.CommitControl(32945, combo);
    Combo again;
    manager.InitControl(32945, again);
    // "sn" is the top of the last saved list. Finding "unsaved" here would mean that a search was
    // stored although its command was refused.
    EXPECT_EQ(again.items.front(), u"sn");
}

// Reading the history back must not rely on what the registry holds. The stored count claims over
// four billion entries while three exist, so the loop has to end at the first one that is missing.
TEST_F(FindHistory, DamagedCountsAndEntriesAreBounded)
{
    {
        // The inner block closes the key again before the manager reads the entries.
        CQelRegistry registry(kZorFindHistoryKey, HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.WriteDwordValue(nullptr, u"CountFind", 0xFFFFFFFFu));
        // Eight bytes are three letters and the terminator, at two bytes each. This entry is well
        // formed and serves as the control.
        ASSERT_TRUE(registry.WriteBinaryValue(nullptr, u"Find0", u"one", 8));
        // Not terminated, odd length.
        ASSERT_TRUE(registry.WriteBinaryValue(nullptr, u"Find1", "t\0w\0o", 5));
        const std::u16string longer(3000, u'x');
        ASSERT_TRUE(
            registry.WriteBinaryValue(nullptr, u"Find2", longer.c_str(), DWORD(longer.size() * 2 + 2)));
    }
    Road road;
    CZorFrameUIManager manager(road);
    Combo combo;
    manager.InitControl(32945, combo);
    ASSERT_EQ(combo.items.size(), 3u); // reading stops at the first missing entry
    EXPECT_EQ(combo.items[0], u"one");
    // Five bytes hold two whole UTF-16 units and one byte left over. The odd byte is dropped, and
    // the text ends by its length, as there is no terminator.
    EXPECT_EQ(combo.items[1], u"tw");
    // The long entry takes 6002 bytes with its terminator and must come back whole, not cut to a
    // fixed buffer.
    EXPECT_EQ(combo.items[2].size(), 3000u);
}

} // namespace

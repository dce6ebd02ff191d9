// The shape handler's format, size and point operations on a slide of a real
// deck: each change is one undo step of its kind that undoes and redoes to
// exactly the deck saved before and after; sizes keep mirroring and locked
// aspect ratios, rotations snap, point edits reshape a shape's outline and
// its frame; what the selection or the parameters do not allow changes
// nothing.
#include "document/model/docengine.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/chart.h"
#include "document/shapes/glyphora.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "editing/autosave/autosavemanager.h"
#include "editing/services/markertext.h"
#include "editing/shapes/glyphorapresets.h"
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapestateeditor.h"
#include "editing/undo/undoitem.h"
#include "editing/undo/undomanager.h"
#include "formats/catalog/contentslist.h"
#include "formats/marker/markersite.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/property/propertybag.h"
#include "platform/base/convert.h"
#include "platform/ui/ui.h"
#include "platform/win/message.h"
#include "shape/core/guidtext.h"
#include "shape/core/units.h"
#include "shape/editor/brushconverter.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/orderresult.h"
#include "shape/editor/pointknobs.h"
#include "shape/editor/shapeuiengine.h"
#include "shape/form/contents.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/forms.h"
#include "shape/form/formtree.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/worldtransform.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"
#include "shape/style/brush.h"
#include "shape/style/color.h"
#include "shape/style/effect.h"
#include "shape/style/effectlist.h"
#include "shape/style/gradientstops.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/scene3d.h"
#include "shape/table/cellborders.h"
#include "shape/table/edit/tablecommands.h"
#include "shape/table/style/tablestylelist.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"
#include "tests/editing/editingview.h"
#include "tests/editing/textediting.h"
#include "tests/formats/testengine.h"
#include "tests/support/chartpluginstub.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ShapeFormatOpsTest {

using EditingTest::EditingView;
using EditingTest::MarkerPtr;
using Qel::Memory::SharePtr;
using Qel::Property::PropertyBag;
using Qel::Property::PropertyBagPtr;
using Qel::Shape::Form;
using Qel::Shape::OptRectF;
using Parts = std::map<std::string, std::string>;

// The slide view with its shape editor; the selection's properties are what
// the test puts there.
class FormatView final : public EditingView, public IZorShapeEditorInterface
{
public:
    // While editorOpen is false the view has no shape editor to offer. The word-art test uses that
    // to get answer 6 from an insertion before anything is added.
    IZorShapeEditorInterface* GetEditorInterface() override { return editorOpen ? this : nullptr; }
    IZorShapeScan* GetSelection() override { return this; }
    void GetBounds(ZorEditorBounds&) override {}
    void GetProperties(SharePtr<PropertyBag>&) override {}
    // The bag the test placed in properties is handed out as it stands, empty pointer included.
    // Commands that ask whether the selection takes arrowheads, effects or picture formats are
    // refused until a test fills it.
    void GetSiteProperties(SharePtr<PropertyBag>& out) override { out = properties; }
    void* GetObject() override { return nullptr; }
    // The untyped form argument must point to a SharePtr<Form>, not to a Form: the cast cannot
    // check it, and a plain form pointer would be read as a share pointer. A flag other than 0
    // replaces the selection; 0 adds to it.
    void* SelectForm(int index, void* form, int flag) override
    {
        if (flag) selection.Clear(false, false);
        selection.Add(*static_cast<SharePtr<Form>*>(form), index, false, true);
        return nullptr;
    }

    // Counted rather than just noted, so a test can tell one notification from several.
    void OnShapeGeometryChanged() override { ++geometryChanges; }

    bool editorOpen = true;
    PropertyBagPtr properties;
    int geometryChanges = 0;
};

// Position first, then size, in the order the frame stores them. A negative width or height
// describes a mirrored frame; the size cases pass -2000 and -1000 for that.
OptRectF Rect(float x, float y, float w, float h)
{
    return OptRectF{1, x, y, w, h};
}

// Puts a form at a known place directly, past the shape handler, so the preparation leaves no undo
// step: the lists of step codes the tests compare hold just the handler's own steps. The rest of
// the transformation is copied from the form and stays. The guard has to live until SetTransform
// has returned, so both stand in the same scope.
void Place(Form& form, const OptRectF& frame, float rotation = 0)
{
    Qel::Shape::Transformation t = form.GetTransform();
    t.frame = frame;
    t.rotation = Qel::Util::Degree(rotation);
    Qel::Shape::LockGuard unlocked(form);
    form.SetTransform(t);
}

// A top-level set needs a parameter set attached before values can go in. Sub-sets are declared
// empty instead and get theirs from ParamCreateSubSet; what is written to them afterwards belongs
// to the outer set too.
CQelParameterSet NewSet()
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(1));
    return set;
}

// Picture files: a 1 x 1 and a 2 x 1 PNG, a PNG header declaring 7072 x
// 7072 pixels, and a text file.
void WritePictureFiles(const std::filesystem::path& folder)
{
    // Exists and can be read but holds no image, so loading it tells a bad format (answer 5) from
    // a missing file.
    std::ofstream(folder / "notes.txt") << "no picture";
    // The length is given because the header holds zero bytes, at the first of which a plain C
    // string would end: 8 bytes of signature, 4 of chunk length and 4 of chunk name make 16.
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores its numbers with the high byte first, hence the shifts from 24 down to 0: 7072 is
    // 0x1BA0 and goes out as 00 00 1B A0, once for the width and once for the height. Together
    // they declare 50,013,184 pixels.
    for (uint32_t v : {7072u, 7072u})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char((v >> shift) & 0xFF);
    // The file ends after these header fields, without image data. The size it declares is all a
    // loader can learn from it, and the tests expect answer 14 for it rather than the 5 of a file
    // that is no picture.
    header += std::string("\x08\x06\0\0\0", 5);
    std::ofstream(folder / "huge.png", std::ios::binary) << header;
    // Exactly 70 bytes, zero bytes included. The media test compares the size the binary cache
    // reports with this number, so another image here means another number there.
    std::ofstream(folder / "dot.png", std::ios::binary) << std::string(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
        "\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\x64\x60"
        "\xf8\x5f\x0f\x00\x02\x87\x01\x80\xeb\x47\xba\x92\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
        "\x82",
        70);
    // Twice as wide as high, so that a changed picture can be recognised by its proportions: its
    // image width must be two times its height, and a frame fitted to it likewise.
    std::ofstream(folder / "wide.png", std::ios::binary) << std::string(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
        "\x01\x08\x06\x00\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0e\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
        "\xc0\xf0\x1f\x84\x01\x11\xf7\x03\xfd\xe3\xc5\xf5\xef\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42"
        "\x60\x82",
        71);
}

// Goes from the file system's UTF-8 to the 16-bit text the program's calls take. The cast relies
// on WCHAR being as wide as char16_t. The converted text is a temporary that lasts until the
// return expression is finished, which is long enough for the constructor to read it.
CQelStringW PathText(const std::filesystem::path& path)
{
    return CQelStringW(reinterpret_cast<const WCHAR*>(QelUtf8ToUtf16(path.string()).c_str()));
}

// Opens a real deck with a marker and a view for each test, selects its fourth slide and offers
// the checks the tests share. UndoCodes tells which steps were made, and ExpectExactUndoRedo
// compares whole saved decks, so a step that restores too little shows up even in parts no test
// names. Forms are addressed by their index on the slide.
class ShapeFormatOpsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before the deck is opened and before any command runs, since a test has nobody to
        // answer a window.
        QelUiSetHeadless(true);
        marker->GetUndoManager()->ApplyLimitFromOptions();
        // The marker needs its view before the deck is opened and before commands look for a
        // selection. TearDown takes it away again.
        marker->SetSite(&view);
        // The process number and the test's name keep the files of tests that run at the same time
        // apart.
        folder = std::filesystem::temp_directory_path() /
                 ("shapeformatops-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        // A failed assertion here ends SetUp, and the test framework then skips the test's body
        // but still runs TearDown. TearDown therefore must not rely on slide, which is still null
        // in that case.
        ASSERT_TRUE(EditingTest::OpenDeck(
            *marker, std::string(QEL_TEST_DATA_DIR) + "/../../samples/text.pptx", format));
        // Slide 4: a title and four text boxes.
        marker->GetPages(kZorPagesSlides)->Select(3, TRUE);
        // Index 3 is the fourth slide, the one selected just above. The pointer is plain: the
        // document owns the slide.
        slide = document->GetPresentation()->GetSlides().GetAt(3).Get();
        // The slide's content has to be loaded before forms() and form() are used on it.
        slide->EnsureLoaded();
        // Each test starts with nothing selected, whatever selecting the page has left behind.
        view.selection.Clear(true, false);
    }
    void TearDown() override
    {
        // The steps go first, while the document, the marker and the view they may refer to are
        // all still there.
        marker->GetUndoManager()->Clear(-1);
        // The view is declared after the marker and so is destroyed before it. Without this line
        // the marker would hold a site that no longer exists.
        marker->SetSite(nullptr);
        std::filesystem::remove_all(folder);
        // The key states belong to the process, not to the test. The handle-drag test leaves Shift
        // pressed, and later tests in the same run would inherit it.
        QelSetKeyState(VK_SHIFT, false);
        QelSetKeyState(VK_CONTROL, false);
    }

    CZorShapeHandler& handler() { return *marker->GetShapeHandler(); }
    Qel::Shape::Forms& forms() { return slide->GetContent().GetForms(); }
    Form& form(int index) { return *forms().GetAt(index); }
    // Replaces the selection. The order of the list is the order in which forms are added, which
    // matters where a command or helper looks at the first entry; an empty list leaves nothing
    // selected.
    void Select(std::initializer_list<int> indexes)
    {
        view.selection.Clear(true, false);
        for (int index : indexes)
            view.Select(forms().GetAt(index), index);
    }
    // Saves the deck under a new name each time and gives back its parts by name, so two results
    // can be compared as a whole. The counter keeps one test's files apart: s1.pptx, s2.pptx and
    // so on.
    Parts Save()
    {
        auto parts = EditingTest::SaveDeckParts(
            *marker, (folder / ("s" + std::to_string(++saves) + ".pptx")).string(), format);
        // Fetched and loaded anew after each save, so that form() and forms() work on the slide
        // the document holds then.
        slide = document->GetPresentation()->GetSlides().GetAt(3).Get();
        slide->EnsureLoaded();
        return parts;
    }
    // The codes of the undoable steps, newest first.
    std::vector<int> UndoCodes()
    {
        // Starts at the newest step and lets GetUndoItem move the position on to the one before; a
        // position of 0 or less ends the walk. Positions without an item are passed over. Steps
        // made in the order 11, 12, 41 come out as 41, 12, 11.
        std::vector<int> codes;
        CZorUndoManager* manager = marker->GetUndoManager();
        for (int pos = manager->LastGroupStart(); pos > 0;)
            if (IZorUndoItem* item = manager->GetUndoItem(&pos)) codes.push_back(item->GetCode());
        return codes;
    }
    // The steps made since the deck was saved as before undo to it and redo
    // to what it is now.
    void ExpectExactUndoRedo(const Parts& before, int steps)
    {
        // Saved before anything is undone: this is the state the redo has to reach again.
        const Parts after = Save();
        // Guards the check itself. If the steps had changed nothing, both comparisons below would
        // hold even with an undo that does nothing.
        ASSERT_NE(after, before);
        // Each call takes back one step and must answer 1. Given too few steps, the comparison
        // with the earlier deck fails; given too many, an undo reaches steps made before it was
        // saved or finds none.
        for (int i = 0; i < steps; ++i)
            ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
        EXPECT_EQ(Save(), before);
        // The steps stay redone when the helper returns, so what a test does next builds on the
        // changed deck, not on the original one.
        for (int i = 0; i < steps; ++i)
            ASSERT_EQ(marker->GetUndoManager()->Redo(marker.get(), 1), 1);
        EXPECT_EQ(Save(), after);
    }
    // Worked out anew at each call and returned as a value, so a result kept from before a command
    // can be compared with one taken after it.
    Qel::Shape::Transformation World(int index) { return Qel::Shape::GetWorldTransform(form(index)); }

    // The order of these members is the order of construction: the engine and the filters are
    // there before the document, and the marker is created on the document. Destruction runs the
    // other way round, which is why TearDown detaches the view by hand.
    FormatsTest::TestEngine engine;
    EditingTest::DeckFilters filters;
    CZorDocumentPtr document = CreateDocument();
    MarkerPtr marker{CZorMarker::Create(document.get())};
    FormatView view;
    std::filesystem::path folder;
    std::u16string format;
    CZorSlidePage* slide = nullptr;
    int saves = 0;
};

// Width, height and offset travel in one set, yet each becomes a step of its own, made in the
// order 11, 12, 41 and covering both selected shapes. Undoing them takes three calls.
TEST_F(ShapeFormatOpsTest, EachSizeItemIsOneStepInOrderAndUndoesExactly)
{
    Place(form(1), Rect(100000, 200000, 2000000, 1000000));
    Place(form(2), Rect(300000, 1500000, 1000000, 500000));
    Select({1, 2});
    const Parts before = Save();
    CQelParameterSet set = NewSet();
    ParamSetFloat(set, 0x4000, 3000000);
    ParamSetFloat(set, 0x4001, 700000);
    // Here the same item numbers mean something else: in the outer set 0x4000 and 0x4001 are width
    // and height, inside 0x4002 they are the horizontal and vertical offset.
    CQelParameterSet move;
    EXPECT_TRUE(ParamCreateSubSet(set, 0x4002, 1, move));
    ParamSetFloat(move, 0x4000, 50000);
    ParamSetFloat(move, 0x4001, -25000);
    ASSERT_EQ(handler().ApplyShapeParameters(std::addressof(set), 1), 0);
    EXPECT_EQ(UndoCodes(), (std::vector<int>{41, 12, 11}));
    for (int index : {1, 2}) {
        EXPECT_FLOAT_EQ(World(index).frame.width, 3000000);
        EXPECT_FLOAT_EQ(World(index).frame.height, 700000);
    }
    // The first shape started at 100000, 200000. Adding the offsets 50000 and -25000 gives 150000,
    // 175000, so the two size changes before the move left its top left corner in place.
    EXPECT_FLOAT_EQ(World(1).frame.x, 150000);
    EXPECT_FLOAT_EQ(World(1).frame.y, 175000);
    ExpectExactUndoRedo(before, 3);
}

// The set gives sizes without a sign, and a mirrored form keeps its own: 5000 on a width of -2000
// becomes -5000. With the aspect ratio locked the other side takes the same factor: width 2000 to
// 4000 is a factor of 2, so the height goes from 1000 to 2000; height 1000 to 3000 is a factor of
// 3, so the width goes from 2000 to 6000.
TEST_F(ShapeFormatOpsTest, SizesKeepMirroringAndLockedAspectRatios)
{
    struct Case
    {
        const char* name;
        OptRectF frame;
        bool aspectLocked;
        DWORD item;
        float value;
        float width, height; // expected, signed
    };
    const Case cases[] = {
        {"plain width", Rect(0, 0, 2000, 1000), false, 0x4000, 5000, 5000, 1000},
        {"a mirrored form stays mirrored", Rect(0, 0, -2000, 1000), false, 0x4000, 5000, -5000, 1000},
        {"a locked aspect ratio scales the height", Rect(0, 0, 2000, 1000), true, 0x4000, 4000, 4000, 2000},
        {"and the width", Rect(0, 0, 2000, 1000), true, 0x4001, 3000, 6000, 3000},
        {"a vertically mirrored form stays so", Rect(0, 0, 2000, -1000), false, 0x4001, 400, 2000, -400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place(form(1), c.frame);
        {
            Qel::Shape::LockGuard unlocked(form(1));
        }
        // Set in both directions, because the cases share one shape: an unlocked case after a
        // locked one has to clear the lock.
        form(1).SetLocked(Qel::Shape::LockNoChangeAspect, c.aspectLocked);
        Select({1});
        CQelParameterSet set = NewSet();
        ParamSetFloat(set, c.item, c.value);
        ASSERT_EQ(handler().ApplyShapeParameters(std::addressof(set), 0), 0);
        EXPECT_FLOAT_EQ(World(1).frame.width, c.width);
        EXPECT_FLOAT_EQ(World(1).frame.height, c.height);
    }
}

// The turn is added to the shape's own angle, snapped if asked, and brought into the range from 0
// up to 360. 30 + 20 is 50 and snaps to 45; 350 + 5 is 355, snaps to 360 and becomes 0; 30 + 340
// is 370 and becomes 10; 0 - 20 becomes 340. Without the snap item nothing turns.
TEST_F(ShapeFormatOpsTest, RotationsAddUpAndSnapToFifteenDegrees)
{
    struct Case
    {
        float start, delta;
        int snap; // -1: no snap item
        float expected;
    };
    const Case cases[] = {
        {30, 20, 1, 45}, {30, 340, 0, 10}, {350, 5, 1, 0}, {0, -20, 0, 340}, {30, 20, -1, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.delta << " snap " << c.snap);
        Place(form(1), Rect(0, 0, 2000, 1000), c.start);
        Select({1});
        // Drops the steps of the case before, so the list below shows what this case alone has
        // made.
        marker->GetUndoManager()->Clear(-1);
        CQelParameterSet set = NewSet();
        ParamSetFloat(set, 0x4003, c.delta);
        // Left out for -1, which is different from sending 0: 0 turns without snapping, while a
        // missing item makes the command ignore the turn.
        if (c.snap >= 0) ParamSetInt(set, 0x4004, c.snap, 4);
        ASSERT_EQ(handler().ApplyShapeParameters(std::addressof(set), 1), 0);
        EXPECT_FLOAT_EQ(World(1).rotation.Value(), c.expected);
        // A rotation without its snap item is no step.
        EXPECT_EQ(UndoCodes(), c.snap < 0 ? std::vector<int>{} : std::vector<int>{43});
    }
}

TEST_F(ShapeFormatOpsTest, FlipsAndIncompleteMovesAndRefusals)
{
    Place(form(1), Rect(1000, 2000, 3000, 1000), 30);
    Select({1});
    const Parts before = Save();
    CQelParameterSet flip = NewSet();
    // Value 2 flips vertically. The flip shows as a negative height, and since mirroring reverses
    // the sense of turning, the angle of 30 degrees becomes 360 - 30 = 330.
    ParamSetInt(flip, 0x4005, 2, 4);
    ASSERT_EQ(handler().ApplyShapeParameters(std::addressof(flip), 1), 0);
    EXPECT_EQ(UndoCodes(), std::vector<int>{13}); // vertical
    EXPECT_LT(World(1).frame.height, 0);
    EXPECT_FLOAT_EQ(World(1).rotation.Value(), 330);
    ExpectExactUndoRedo(before, 1);

    // A move set without its vertical offset moves nothing.
    marker->GetUndoManager()->Clear(-1);
    CQelParameterSet set = NewSet();
    CQelParameterSet move;
    EXPECT_TRUE(ParamCreateSubSet(set, 0x4002, 1, move));
    ParamSetFloat(move, 0x4000, 500);
    // Taken before the command as the frame to compare with. The answer is 0 all the same: an
    // incomplete move counts as nothing to do, not as a failure.
    const OptRectF frame = World(1).frame;
    ASSERT_EQ(handler().ApplyShapeParameters(std::addressof(set), 1), 0);
    EXPECT_EQ(World(1).frame, frame);
    EXPECT_TRUE(UndoCodes().empty());

    // A missing set answers 10 while shapes are selected. With a set but nothing selected, the
    // three commands below answer 1.
    EXPECT_EQ(handler().ApplyShapeParameters(nullptr, 1), 10);
    view.selection.Clear(true, false);
    EXPECT_EQ(handler().ApplyShapeParameters(std::addressof(set), 1), 1);
    EXPECT_EQ(handler().FormatShapes(std::addressof(set), 1), 1);
    EXPECT_EQ(handler().EditPoints(std::addressof(set), 12), 1);
}

TEST_F(ShapeFormatOpsTest, FillsAndLinesAreOneStepEachAndUndoExactly)
{
    Select({1, 2});
    const Parts before = Save();
    // A colour set that lacks a value fills with black.
    CQelParameterSet set = NewSet();
    // The colour is written into the sub-set as a complete one first and then loses one of its
    // items, so the set is incomplete in a single place.
    CQelParameterSet color;
    EXPECT_TRUE(ParamCreateSubSet(set, 0x4001, 1, color));
    ASSERT_TRUE(Qel::Shape::ColorToParameterSet(Qel::Shape::Color::FromRgb(200, 10, 10), color));
    // With one item gone the rest of the colour is not used either: the fill turns black rather
    // than a mixture of the values that are still there.
    color->RemoveItem(0xA006);
    ASSERT_EQ(handler().FormatShapes(std::addressof(set), 2), 0);
    for (int index : {1, 2}) {
        Qel::Memory::UniquePtr<Qel::Shape::Brush> fill;
        // Asks for the fill the shape ends up with, from whatever source, instead of only its own
        // setting.
        Qel::Shape::ShapeHolder(form(index)).Get()->GetEffectiveFill(fill, nullptr);
        ASSERT_NE(fill.Get(), nullptr);
        ASSERT_EQ(fill->GetType(), Qel::Shape::Brush::kSolid);
        PropertyBagPtr exported = PropertyBag::CreateShared(true);
        fill->ExportProperties(exported);
        EXPECT_TRUE(exported->GetValue<Qel::Shape::Color>(Qel::Shape::BrushKey::SolidColor) ==
                    Qel::Shape::Color::FromRgb(0, 0, 0));
    }
    CQelParameterSet width = NewSet();
    ParamSetFloat(width, 0x4007, 25400);
    ASSERT_EQ(handler().FormatShapes(std::addressof(width), 7), 0);
    CQelParameterSet dash = NewSet();
    ParamSetInt(dash, 0x4008, 3, 4);
    ASSERT_EQ(handler().FormatShapes(std::addressof(dash), 8), 0);
    // Kind 5 records step 17 though the set holds nothing but a width. It needs no item of its
    // own, and so it is not among the kinds tried with an empty set below.
    ASSERT_EQ(handler().FormatShapes(std::addressof(width), 5), 0);
    // Newest first: the fill of kind 2 made step 16, the width of kind 7 step 19, the dash of kind
    // 8 step 20 and kind 5 step 17.
    EXPECT_EQ(UndoCodes(), (std::vector<int>{17, 20, 19, 16}));
    ExpectExactUndoRedo(before, 4);

    // Kinds outside the table, and kinds missing their item, make no step.
    marker->GetUndoManager()->Clear(-1);
    CQelParameterSet empty = NewSet();
    // 18 and -1 lie outside the known kinds; the others find their item missing. Both answer 0, so
    // a caller can tell that nothing happened only from the absence of a step.
    for (int kind : {18, -1, 2, 3, 4, 6, 7, 8, 14, 15, 16})
        EXPECT_EQ(handler().FormatShapes(std::addressof(empty), kind), 0) << kind;
    EXPECT_TRUE(UndoCodes().empty());
}

// Two levels decide here. The selection's properties decide whether the command runs at all, and a
// refusal answers 1. A lock on a single form just leaves that form out, and the command still
// succeeds and records its step for the others.
TEST_F(ShapeFormatOpsTest, ArrowheadsSkipLockedFormsAndEffectsNeedTheirSelection)
{
    Select({1, 2});
    CQelParameterSet arrows = NewSet();
    for (DWORD item : {0x4009u, 0x400Au, 0x400Bu, 0x400Cu})
        ParamSetInt(arrows, item, 2, 4);
    // Without a selection that takes arrowheads: refused.
    EXPECT_EQ(handler().FormatShapes(std::addressof(arrows), 9), 1);

    // The view's bag needs both a nested bag of locks under key 100, with 301 false, and key 118
    // true before the arrowhead command is let through.
    PropertyBagPtr locks = PropertyBag::CreateShared(false);
    locks->SetValue<bool>(301, false, 1);
    view.properties = PropertyBag::CreateShared(false);
    view.properties->SetValue<PropertyBagPtr>(100, locks, 5);
    view.properties->SetValue<bool>(118, true, 1);
    form(2).SetLocked(Qel::Shape::LockNoChangeArrowheads, true);
    ASSERT_EQ(handler().FormatShapes(std::addressof(arrows), 9), 0);
    EXPECT_EQ(UndoCodes(), std::vector<int>{21});
    // Gives the head style of the line the form really shows, or -1 if it has no line or its line
    // says nothing about a head. The check of HasValue comes first because the style may be read
    // only where it is present.
    auto head = [&](int index) {
        Qel::Memory::UniquePtr<Qel::Shape::Pen> line;
        Qel::Shape::ShapeHolder(form(index)).Get()->GetEffectiveLine(line, nullptr);
        return line.Get() && line->HasValue(Qel::Shape::PenKey::HeadArrow) ? int(line->GetHeadArrowStyle())
                                                                           : -1;
    };
    EXPECT_EQ(head(1), 2);
    // The locked form may have a head of its own or none; what counts is that it did not take the
    // value 2.
    EXPECT_NE(head(2), 2);

    // Effects need a selection whose forms take them (key 114 true).
    CQelParameterSet remove = NewSet();
    ParamSetInt(remove, 0x400D, 4, 4);
    EXPECT_EQ(handler().FormatShapes(std::addressof(remove), 10), 1);
    view.properties->SetValue<bool>(114, true, 1);
    EXPECT_EQ(handler().FormatShapes(std::addressof(remove), 10), 0);
    EXPECT_EQ(UndoCodes().front(), 0); // the fill overlay has no step kind of its own
    // Unlike the kinds that quietly answer 0 when their item is missing, this one answers 1, even
    // though the selection does take effects.
    EXPECT_EQ(handler().FormatShapes(std::addressof(remove), 12), 1); // no colour item
}

// The two lock steps made first stay in the undo list, so the counts in the later picture cases
// start from 2.
TEST_F(ShapeFormatOpsTest, AspectLocksConnectorTypesAndPictureFills)
{
    Select({1, 2});
    CQelParameterSet lock = NewSet();
    // 1 sets the lock on each selected shape; the 2 sent later is not ignored but takes the lock
    // away, and both calls record step 59.
    ParamSetInt(lock, 0x4013, 1, 4);
    ASSERT_EQ(handler().FormatShapes(std::addressof(lock), 16), 0);
    EXPECT_TRUE(form(1).IsLocked(Qel::Shape::LockNoChangeAspect));
    ParamSetInt(lock, 0x4013, 2, 4); // only 1 locks
    ASSERT_EQ(handler().FormatShapes(std::addressof(lock), 16), 0);
    EXPECT_FALSE(form(2).IsLocked(Qel::Shape::LockNoChangeAspect));
    EXPECT_EQ(UndoCodes(), (std::vector<int>{59, 59}));

    // The connector type needs one selected connector.
    CQelParameterSet type = NewSet();
    ParamSetInt(type, 0x4014, 1, 4);
    EXPECT_EQ(handler().FormatShapes(std::addressof(type), 17), 1);

    // A picture fill that cannot be made answers the failure and changes
    // nothing; a picture that loads fills the selection.
    WritePictureFiles(folder);
    const std::filesystem::path text = folder / "notes.txt", huge = folder / "huge.png",
                                dot = folder / "dot.png";
    struct Case
    {
        std::filesystem::path path;
        int result;
        size_t steps;
    };
    // The text file answers 5 and the oversized header 14, and both leave the count at the two
    // lock steps. The small picture loads, answers 0 and adds the third step.
    const Case cases[] = {{text, 5, 2}, {huge, 14, 2}, {dot, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        CQelParameterSet picture = NewSet();
        ParamSetString(picture, 0x4002,
                       reinterpret_cast<const WCHAR*>(QelUtf8ToUtf16(c.path.string()).c_str()));
        ParamSetInt(picture, 0x4003, 1, 4);
        EXPECT_EQ(handler().FormatShapes(std::addressof(picture), 3), c.result);
        EXPECT_EQ(UndoCodes().size(), c.steps);
    }
    Qel::Memory::UniquePtr<Qel::Shape::Brush> fill;
    Qel::Shape::ShapeHolder(form(1)).Get()->GetEffectiveFill(fill, nullptr);
    ASSERT_NE(fill.Get(), nullptr);
    EXPECT_EQ(fill->GetType(), Qel::Shape::Brush::kImage);
}

// The set holds both a texture index and a path to a picture that does not exist. An answer of 0
// with a single step shows that the path was not tried: a file that cannot be loaded would have
// failed the command.
TEST_F(ShapeFormatOpsTest, TextureFillsAreOneStepThatUndoesExactly)
{
    Select({1, 2});
    const Parts before = Save();
    // The texture comes before a picture path in the same set.
    CQelParameterSet set = NewSet();
    ParamSetInt(set, 0x4004, 3, 4);
    ParamSetString(set, 0x4002, u"/nonexistent/picture.png");
    ParamSetInt(set, 0x4003, 1, 4);
    ASSERT_EQ(handler().FormatShapes(std::addressof(set), 3), 0);
    EXPECT_EQ(UndoCodes(), (std::vector<int>{16}));
    // The texture is compared as an object, not by its look: the brushes of both shapes must hold
    // the very image the engine's library gives for index 3.
    const Qel::Shape::Render::ImageSourcePtr texture =
        Qel::Shape::ShapeUIEngine::Instance()->GetTextureImage(3);
    ASSERT_FALSE(texture.IsEmpty());
    for (int index : {1, 2}) {
        Qel::Memory::UniquePtr<Qel::Shape::Brush> fill;
        Qel::Shape::ShapeHolder(form(index)).Get()->GetEffectiveFill(fill, nullptr);
        ASSERT_NE(fill.Get(), nullptr);
        ASSERT_EQ(fill->GetType(), Qel::Shape::Brush::kImage);
        EXPECT_EQ(static_cast<const Qel::Shape::ImageBrush*>(fill.Get())->GetImageSource().Get(),
                  texture.Get());
    }
    ExpectExactUndoRedo(before, 1);

    // An index outside the library ends the kind without a step.
    marker->GetUndoManager()->Clear(-1);
    // Values below and above the library's range are treated alike: the answer is 0 and the fill
    // stays. 12 is already outside, so the last usable index is below it.
    for (int outside : {-1, 12, 1000}) {
        CQelParameterSet none = NewSet();
        ParamSetInt(none, 0x4004, outside, 4);
        EXPECT_EQ(handler().FormatShapes(std::addressof(none), 3), 0) << outside;
    }
    EXPECT_TRUE(UndoCodes().empty());
}

// Point edits of the first text box, its outline a rectangle of the frame's
// size: (0,0) (w,0) (w,h) (0,h) back to (0,0).
class PointEditTest : public ShapeFormatOpsTest
{
protected:
    // The shape gets its place before anything is derived from it, and the point-editing state is
    // attached after the selection is made. The state has no knobs yet; tests that need them call
    // ShowKnobs.
    void SetUp() override
    {
        ShapeFormatOpsTest::SetUp();
        Place(form(1), Rect(1000000, 1000000, 2000000, 1000000));
        Select({1});
        view.selection.SetPointEdit(&points);
    }
    void TearDown() override
    {
        // The state is a member of this class and is destroyed before the view of the base class.
        // The selection must let go of it first.
        view.selection.SetPointEdit(nullptr);
        ShapeFormatOpsTest::TearDown();
    }
    // A point edit of (path 0, point) with a page target.
    int Edit(int kind, int point, float x = 0, float y = 0, bool target = false)
    {
        // The set carries two sub-sets: 0x4000 names the point by path and index, 0x4001 gives the
        // target on the page. The target is added on request only, so a test can send a move that
        // lacks it.
        CQelParameterSet set = NewSet();
        CQelParameterSet named, at;
        EXPECT_TRUE(ParamCreateSubSet(set, 0x4000, 1, named));
        ParamSetInt(named, 0x4000, 0, 4);
        ParamSetInt(named, 0x4001, point, 4);
        if (target) {
            EXPECT_TRUE(ParamCreateSubSet(set, 0x4001, 1, at));
            ParamSetFloat(at, 0x4000, x);
            ParamSetFloat(at, 0x4001, y);
        }
        // The codes and refusals are the caller's to check; the answer is passed on unchanged. An
        // answer of 0 does not prove that a step was made.
        return handler().EditPoints(std::addressof(set), kind);
    }
    // The reference leads into the geometry the shape has at this moment. An edit may give the
    // shape another geometry, so the tests call this again after each edit instead of keeping the
    // reference.
    Qel::Shape::PathCommandList& Path()
    {
        return Qel::Shape::ShapeHolder(form(1)).Get()->GetEffectiveGeometry().pathList->GetAt(0);
    }
    // The knobs the view's point-editing state shows, built from the shape.
    void ShowKnobs()
    {
        // The outline has to be turned into editable paths first; then its points can be copied.
        // The knobs get a clone, so they do not follow later edits of the shape by themselves, but
        // they point at the form's transformation and the form must outlive them.
        Qel::Shape::PrepareEditableGeometry(form(1));
        Qel::Shape::Shape* shape = Qel::Shape::ShapeHolder(form(1)).Get();
        auto paths = shape->GetEffectiveGeometry().pathList->Clone();
        points.SetKnobs(SharePtr<Qel::Shape::Editor::PointKnobs>::Adopt(
            std::make_unique<Qel::Shape::Editor::PointKnobs>(std::move(paths), &form(1).GetTransform())));
    }

    Qel::Shape::Editor::PointEditState points{&view.selection};
};

// The bottom right corner lies at 3000000, 2000000 on the page and moves right by 500000 at the
// same height. The outline then spans 2500000 by 1000000, and the frame is fitted to that with its
// origin where it was.
TEST_F(PointEditTest, MovingAPointReshapesTheOutlineAndItsFrameAndUndoesExactly)
{
    const Parts before = Save();
    // Point 2, the bottom right corner, goes 500000 right of the frame.
    ASSERT_EQ(Edit(MovePoint, 2, 3500000, 2000000, true), 0);
    EXPECT_EQ(UndoCodes(), std::vector<int>{185});
    EXPECT_NEAR(World(1).frame.x, 1000000, 1);
    EXPECT_NEAR(World(1).frame.width, 2500000, 1);
    EXPECT_NEAR(World(1).frame.height, 1000000, 1);
    Qel::Shape::Shape* shape = Qel::Shape::ShapeHolder(form(1)).Get();
    // With a point moved the outline is no longer one of the preset shapes, so the preset number
    // has to be gone as well. Left in place, it would describe a rectangle the shape no longer is.
    EXPECT_EQ(shape->GetEffectiveGeometry().presetType, 0);
    SharePtr<Qel::Shape::Contents> contents;
    shape->GetContents(contents);
    EXPECT_NE(contents.Get(), nullptr); // the text stays with the shape
    ExpectExactUndoRedo(before, 1);

    // Curving a segment records the curve step under kind 11; the point-type
    // edits keep the frame.
    ASSERT_EQ(Edit(CurvedSegment, 1), 0);
    // Command 1 is the segment that ends in point 1. Changing its kind replaces the line in place,
    // so the numbers of the points after it stay valid.
    EXPECT_EQ(Path().GetCommand(1).type, Qel::Shape::PathCommandType::CubicBezTo);
    const OptRectF frame = World(1).frame;
    ASSERT_EQ(Edit(SmoothPoint, 3), 0);
    EXPECT_EQ(UndoCodes()[0], 180);
    EXPECT_EQ(UndoCodes()[1], 11);
    EXPECT_EQ(World(1).frame, frame);
}

// An edit of the selected shape through the marker is one step that
// undoes exactly; a point edit under way follows the new outline, keeping
// its point only where the outline still has it.
TEST_F(PointEditTest, EditingTheSelectedShapesIsOneStepThePointEditFollows)
{
    // Works on a clone and then gives the shape a new geometry, instead of altering the paths the
    // shape holds. The outline has five commands, 0 to 4; removing number 3, the bottom left
    // corner, leaves a triangle.
    const auto dropLastCorner = [](Form& form) {
        Qel::Shape::PrepareEditableGeometry(form);
        Qel::Shape::Shape* shape = Qel::Shape::ShapeHolder(form).Get();
        auto paths = shape->GetEffectiveGeometry().pathList->Clone();
        paths->GetAt(0).RemoveAt(3);
        shape->SetGeometry(Qel::Shape::ShapeGeometry(std::move(paths)));
    };
    // Not in the slide view, or with nothing selected: nothing is edited.
    view.viewMode = 3;
    // The answer is 1 and the function passed in must not have run: the empty list of steps below
    // covers this call and the one with nothing selected.
    EXPECT_EQ(marker->EditSelectedShapes(dropLastCorner), 1);
    view.viewMode = 1;
    Select({});
    EXPECT_EQ(marker->EditSelectedShapes(dropLastCorner), 1);
    EXPECT_TRUE(UndoCodes().empty());

    Select({1});
    view.selection.SetPointEdit(&points);
    ShowKnobs();
    points.SetPoint(0, 4); // the knob that closes the outline
    const Parts before = Save();
    // Five commands before the edit and four after it. Point 4, on which the point editing stands,
    // is therefore beyond the end, and both of its indexes go back to -1 instead of naming a point
    // that does not exist.
    const size_t corners = Path().GetCount();
    ASSERT_EQ(marker->EditSelectedShapes(dropLastCorner), 0);
    EXPECT_EQ(Path().GetCount(), corners - 1);
    EXPECT_EQ(UndoCodes(), std::vector<int>{41});
    EXPECT_EQ(points.GetPathIndex(), -1); // one knob fewer
    EXPECT_EQ(points.GetPointIndex(), -1);
    ExpectExactUndoRedo(before, 1);

    points.SetPoint(0, 1);
    // This edit changes the frame from 2000000 to 4000000 in width and leaves the number of points
    // alone, so the point editing stays on point 1.
    ASSERT_EQ(marker->EditSelectedShapes([](Form& shape) {
        Qel::Shape::Transformation t = Qel::Shape::GetWorldTransform(shape);
        t.frame.width *= 2;
        Qel::Shape::SetWorldTransform(t, shape);
    }),
              0);
    EXPECT_NEAR(World(1).frame.width, 4000000, 1);
    EXPECT_EQ(points.GetPointIndex(), 1);
}

// The command answers 0 when an edit does not apply to the state the points are in, and 1 when the
// selection itself is wrong. The undo list tells the first case from success.
TEST_F(PointEditTest, ChecksOnThePointEditingStateComeFirst)
{
    // Without the state's knobs a delete is no step.
    ASSERT_EQ(Edit(DeletePoint, 1), 0);
    EXPECT_TRUE(UndoCodes().empty());
    ShowKnobs();
    // Closing needs an open figure; the rectangle is closed.
    ASSERT_EQ(Edit(ClosePath, 1), 0);
    EXPECT_TRUE(UndoCodes().empty());
    ASSERT_EQ(Edit(DeletePoint, 1), 0);
    EXPECT_EQ(UndoCodes(), std::vector<int>{179});
    // The closing point counts too: five points, one of them deleted, leave four.
    EXPECT_EQ(Path().GetCount(), 4u);
    // Missing the target, a move is no step.
    ASSERT_EQ(Edit(MovePoint, 1), 0);
    EXPECT_EQ(UndoCodes().size(), 1u);
    // A group or two shapes are refused.
    Select({1, 2});
    EXPECT_EQ(Edit(MovePoint, 1, 0, 0, true), 1);
}

TEST_F(PointEditTest, AHandleDragMovesTheOtherByTheModifiersAndThePointType)
{
    // Both segments at the top right corner become curves.
    ASSERT_EQ(Edit(SymmetricPoint, 1), 0);
    // Making the point symmetric turns the segments on both sides into curves with handles; making
    // it a corner afterwards frees the handles from each other but keeps the curves. That is the
    // starting point of the drags below.
    ASSERT_EQ(Edit(CornerPoint, 1), 0);
    struct Case
    {
        const char* name;
        bool shift, control;
        int expect; // 0 the outgoing handle stays, 1 mirrors, 2 turns keeping its length
    };
    // The four combinations of the two keys. The cases run one after another on the same shape, so
    // the values before each drag are read anew and the results are measured against them.
    const Case cases[] = {
        {"a corner without keys", false, false, 0},
        {"Shift mirrors", true, false, 1},
        {"Ctrl turns the other handle", false, true, 2},
        {"Ctrl wins over Shift", true, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelSetKeyState(VK_SHIFT, c.shift);
        QelSetKeyState(VK_CONTROL, c.control);
        // The handles of point 1 lie in two commands: the incoming one is p3 of command 1, whose
        // end is the point itself, and the outgoing one is p2 of command 2.
        const Qel::Shape::PointF anchor = Path().GetCommand(1).EndPoint(nullptr);
        const Qel::Shape::PointF outBefore = Path().GetCommand(2).p2.Evaluate(nullptr);
        const float outLength = std::hypot(outBefore.x - anchor.x, outBefore.y - anchor.y);
        // The incoming handle 300000 left of the corner (page = frame origin + path).
        const Qel::Shape::OptRectF frame = World(1).frame;
        // The target is given on the page while the path counts from the frame's corner, so the
        // frame's origin is added to the path's coordinates. The incoming handle ends up 300000 to
        // the left of its point at the same height.
        ASSERT_EQ(Edit(MoveIncomingHandle, 1, frame.x + anchor.x - 300000, frame.y + anchor.y, true), 0);
        // The frame follows the outline, which moves the path's points along:
        // compare with the anchor where it is now.
        const Qel::Shape::PointF moved = Path().GetCommand(1).EndPoint(nullptr);
        // How far the whole outline has been shifted inside its frame. It has to be taken off
        // before a point is compared with its old place; otherwise a handle that did not move
        // would seem to have moved.
        const Qel::Shape::PointF shift{moved.x - anchor.x, moved.y - anchor.y};
        const Qel::Shape::PointF in = Path().GetCommand(1).p3.Evaluate(nullptr);
        const Qel::Shape::PointF out = Path().GetCommand(2).p2.Evaluate(nullptr);
        EXPECT_NEAR(in.x - moved.x, -300000, 2);
        EXPECT_NEAR(in.y - moved.y, 0, 2);
        switch (c.expect) {
        case 0:
            // The outgoing handle stays where it was on the page, so its path coordinates differ
            // by the shift and nothing else.
            EXPECT_NEAR(out.x - shift.x, outBefore.x, 2);
            EXPECT_NEAR(out.y - shift.y, outBefore.y, 2);
            break;
        case 1:
            // The dragged handle is 300000 to the left, so its mirror image is 300000 to the
            // right, whatever length the other handle had.
            EXPECT_NEAR(out.x - moved.x, 300000, 2);
            EXPECT_NEAR(out.y - moved.y, 0, 2);
            break;
        default:
            // The outgoing handle turns to the side opposite the dragged one but keeps the length
            // it had before the drag. With the incoming handle level, it lies level as well.
            EXPECT_NEAR(out.x - moved.x, outLength, 2);
            EXPECT_NEAR(out.y - moved.y, 0, 2);
            break;
        }
        EXPECT_EQ(UndoCodes().front(), 183);
    }

    // Beside a line the other handle is the line's own, a third along it:
    // with Shift it mirrors the dragged one and the line becomes a curve.
    QelSetKeyState(VK_SHIFT, true);
    QelSetKeyState(VK_CONTROL, false);
    ASSERT_EQ(Path().GetCommand(4).type, Qel::Shape::PathCommandType::LineTo);
    const Qel::Shape::PointF corner = Path().GetCommand(3).EndPoint(nullptr);
    const Qel::Shape::OptRectF frame = World(1).frame;
    // The incoming handle of the bottom left corner goes 200000 right and 100000 up from its
    // point, so its mirror image must lie 200000 to the left and 100000 down. A line cannot hold
    // such a handle, hence the change to a curve.
    ASSERT_EQ(Edit(MoveIncomingHandle, 3, frame.x + corner.x + 200000, frame.y + corner.y - 100000, true), 0);
    ASSERT_EQ(Path().GetCommand(4).type, Qel::Shape::PathCommandType::CubicBezTo);
    const Qel::Shape::PointF at = Path().GetCommand(3).EndPoint(nullptr);
    const Qel::Shape::PointF in = Path().GetCommand(3).p3.Evaluate(nullptr);
    const Qel::Shape::PointF out = Path().GetCommand(4).p2.Evaluate(nullptr);
    EXPECT_NEAR(out.x - at.x, at.x - in.x, 2);
    EXPECT_NEAR(out.y - at.y, at.y - in.y, 2);
}

// A picture of the 1 x 1 image on the slide, selected; the view says the
// selection shows a picture fill.
class PictureFormatTest : public ShapeFormatOpsTest
{
protected:
    // The image files have to exist before the picture is made from one of them. The picture is
    // then handed to the slide, placed, selected and described to the handler through the view's
    // properties.
    void SetUp() override
    {
        ShapeFormatOpsTest::SetUp();
        WritePictureFiles(folder);
        std::unique_ptr<Qel::Shape::Picture> made =
            Qel::Shape::Picture::CreatePictureFromPath(PathText(folder / "dot.png"), true, false);
        ASSERT_NE(made, nullptr);
        // Taken before the ownership moves on: after the append the slide holds the picture, and
        // this plain pointer is how the tests still reach it.
        picture = made.get();
        forms().Append(Qel::Shape::IdPolicy::AssignTree, SharePtr<Form>::Adopt(std::move(made)));
        Place(*picture, Rect(500000, 500000, 1000000, 1000000));
        pictureIndex = forms().GetCount() - 1;
        // The text box is selected along with the picture on purpose: picture commands must work
        // on such a mixed selection.
        Select({pictureIndex, 1});
        view.properties = PropertyBag::CreateShared(false);
        // The handler asks the view, not the forms, whether the selection shows a picture fill.
        // Without this value the picture commands answer 1.
        view.properties->SetValue<bool>(Qel::Shape::FormBagKey::ImageFill, true, 1);
    }
    int Run(int kind, const CQelParameterSet& set)
    {
        // The handler takes a set it could write to, while tests pass constants and temporaries,
        // hence the cast. std::addressof gives the address of the wrapper itself, whatever the
        // wrapper does for the & operator.
        return handler().FormatPictures(std::addressof(const_cast<CQelParameterSet&>(set)), kind);
    }
    bool Has(int32_t type)
    {
        // A picture without an effect list gives a null pointer here, which counts as not having
        // the effect.
        const Qel::Shape::Effects* effects = picture->GetImageEffects();
        return effects && effects->Contains(type);
    }

    Qel::Shape::Picture* picture = nullptr;
    int pictureIndex = 0;
};

// The colour modes exclude one another: choosing one takes away the effect of the one before.
// Grayscale gives way to a luminance effect, that to a two-level one, and the automatic mode
// leaves neither grayscale nor two-level. Each choice is a step, 32, 33, 34 and 31 in the order
// made.
TEST_F(PictureFormatTest, ColourModesReplaceOneAnotherAndUndoExactly)
{
    const Parts before = Save();
    const CQelParameterSet none = NewSet();
    ASSERT_EQ(Run(Greyscale, none), 0);
    EXPECT_TRUE(Has(Qel::Shape::EffectType::Grayscale));
    ASSERT_EQ(Run(Washout, none), 0);
    EXPECT_FALSE(Has(Qel::Shape::EffectType::Grayscale));
    EXPECT_TRUE(Has(Qel::Shape::EffectType::Luminance));
    ASSERT_EQ(Run(BlackAndWhite, none), 0);
    EXPECT_TRUE(Has(Qel::Shape::EffectType::BiLevel));
    ASSERT_EQ(Run(AutomaticColor, none), 0);
    EXPECT_FALSE(Has(Qel::Shape::EffectType::BiLevel));
    EXPECT_FALSE(Has(Qel::Shape::EffectType::Grayscale));
    EXPECT_EQ(UndoCodes(), (std::vector<int>{31, 34, 33, 32}));
    ExpectExactUndoRedo(before, 4);

    // Kinds outside the table change nothing; a selection without a
    // picture fill is refused.
    marker->GetUndoManager()->Clear(-1);
    EXPECT_EQ(Run(12, none), 0);
    EXPECT_EQ(Run(-1, none), 0);
    EXPECT_TRUE(UndoCodes().empty());
    // A fresh bag without the picture-fill value is enough to change the answer from 0 to 1,
    // although the same picture is still selected.
    view.properties = PropertyBag::CreateShared(false);
    EXPECT_EQ(Run(Greyscale, none), 1);
}

TEST_F(PictureFormatTest, BrightnessAndContrastAreOneStepThatTakesBothBack)
{
    const Parts before = Save();
    CQelParameterSet set = NewSet();
    ParamSetFloat(set, 0x4002, 0.3f);
    ParamSetFloat(set, 0x4003, -0.2f);
    // Both values go into one luminance effect and so make one step, 36; a single undo takes back
    // brightness and contrast together.
    ASSERT_EQ(Run(BrightnessContrast, set), 0);
    EXPECT_EQ(UndoCodes(), std::vector<int>{36});
    ASSERT_TRUE(Has(Qel::Shape::EffectType::Luminance));
    PropertyBagPtr exported = PropertyBag::CreateShared(true);
    // The effect's values sit one level deeper than the exported bag: the luminance slot holds a
    // bag of its own, in which brightness and contrast are found.
    picture->GetImageEffects()->Find(Qel::Shape::EffectType::Luminance)->ExportProperties(exported);
    const PropertyBagPtr luminance = exported->GetValue<PropertyBagPtr>(Qel::Shape::EffectKey::LuminanceSlot);
    EXPECT_FLOAT_EQ(luminance->GetValue<float>(Qel::Shape::EffectKey::Brightness), 0.3f);
    EXPECT_FLOAT_EQ(luminance->GetValue<float>(Qel::Shape::EffectKey::Contrast), -0.2f);
    ExpectExactUndoRedo(before, 1);
}

TEST_F(PictureFormatTest, ANewImageReplacesTheOldOneOrIsRefusedBeforeAnyChange)
{
    // Sends the path, a fixed value for 0x4006 and the frame mode under 0x4007. The converted path
    // is a temporary that lasts until the call it is passed to has returned.
    auto change = [&](const std::filesystem::path& path, int mode) {
        CQelParameterSet set = NewSet();
        ParamSetString(set, 0x4005, PathText(path).GetString());
        ParamSetInt(set, 0x4006, 1, 4);
        ParamSetInt(set, 0x4007, mode, 4);
        return Run(ChangePicture, set);
    };
    // Three refusals with different answers: 10 for a set without a path, 5 for a file that is no
    // picture and 14 for one whose declared size is too large. The empty step list afterwards
    // shows that the file is examined before anything is recorded.
    EXPECT_EQ(Run(ChangePicture, NewSet()), 10);
    EXPECT_EQ(change(folder / "notes.txt", 2), 5);
    EXPECT_EQ(change(folder / "huge.png", 2), 14);
    EXPECT_TRUE(UndoCodes().empty());

    // Frame mode 2 keeps the frame; the text box beside the picture is left
    // alone. (The saved slide names the image by relationship only: the
    // image itself is compared.)
    const OptRectF frame = World(pictureIndex).frame;
    // Image sources are compared by address. Undo has to bring back this very object, which it can
    // do only if the step keeps the old image alive while the new one is shown.
    const Qel::Shape::Render::ImageSource* dot = picture->GetImageBrush()->GetImageSource().Get();
    ASSERT_EQ(change(folder / "wide.png", 2), 0);
    EXPECT_EQ(UndoCodes(), std::vector<int>{50});
    EXPECT_EQ(World(pictureIndex).frame, frame);
    EXPECT_FLOAT_EQ(picture->GetImageSize().width, 2 * picture->GetImageSize().height);
    const Qel::Shape::Render::ImageSource* wide = picture->GetImageBrush()->GetImageSource().Get();
    ASSERT_NE(wide, dot);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_EQ(picture->GetImageBrush()->GetImageSource().Get(), dot);
    ASSERT_EQ(marker->GetUndoManager()->Redo(marker.get(), 1), 1);
    EXPECT_EQ(picture->GetImageBrush()->GetImageSource().Get(), wide);
    // Frame mode 0 gives the frame the image's proportions inside the old one.
    ASSERT_EQ(change(folder / "wide.png", 0), 0);
    // The frame was a square of 1000000; an image of 2 to 1 makes its width twice its height.
    EXPECT_NEAR(World(pictureIndex).frame.width, 2 * World(pictureIndex).frame.height, 1);
}

// The deck is saved after the grayscale has been set, so undoing the reset has to bring that
// effect back and not just an untouched picture.
TEST_F(PictureFormatTest, ResettingDropsAdjustmentsAndTheOwnLook)
{
    ASSERT_EQ(Run(Greyscale, NewSet()), 0);
    const Parts before = Save();
    ASSERT_EQ(Run(ResetPicture, NewSet()), 0);
    EXPECT_FALSE(Has(Qel::Shape::EffectType::Grayscale));
    EXPECT_EQ(UndoCodes().front(), 51);
    ExpectExactUndoRedo(before, 1);
}

TEST_F(PictureFormatTest, AStyleGivesItsOutlineFrameAndEffectsAndRemovingTakesThemAway)
{
    Qel::Shape::PictureStyleGallery& gallery = Qel::Shape::ShapeUIEngine::Instance()->GetPictureStyles();
    // Twelve styles, so the valid indexes run from 0 to 11 and asking for 12 gives null.
    ASSERT_EQ(gallery.GetCount(), 12u);
    Qel::Shape::Shape* oval = gallery.GetStyle(6);
    ASSERT_NE(oval, nullptr);
    EXPECT_EQ(gallery.GetStyle(12), nullptr);
    auto apply = [&](int index) {
        CQelParameterSet set = NewSet();
        ParamSetInt(set, 0x4004, index, 4);
        return Run(ApplyPictureStyle, set);
    };
    // Outline, frame and effects come from the style; 3-D and the image stay.
    const Parts before = Save();
    ASSERT_EQ(apply(6), 0);
    EXPECT_EQ(UndoCodes(), std::vector<int>{49});
    // The view hears that the picture's outline changed.
    EXPECT_EQ(view.geometryChanges, 1);
    // The outline is compared by value, while line and effects below are compared by address: the
    // picture shares those two objects with the style.
    EXPECT_TRUE(picture->GetEffectiveGeometry() == oval->GetEffectiveGeometry());
    ASSERT_NE(picture->GetShapeProperties().line.Get(), nullptr);
    EXPECT_EQ(picture->GetShapeProperties().line.Get(), oval->GetShapeProperties().line.Get());
    ASSERT_NE(picture->GetShapeProperties().effects.Get(), nullptr);
    EXPECT_EQ(picture->GetShapeProperties().effects.Get(), oval->GetShapeProperties().effects.Get());
    ExpectExactUndoRedo(before, 1);

    // Removing the style leaves a plain picture without frame or effects.
    ASSERT_EQ(Run(RemovePictureStyle, NewSet()), 0);
    // A copy of the outline after removal, kept to show further down that a locked picture still
    // has it after the style is applied again.
    const Qel::Shape::ShapeGeometry plain = picture->GetEffectiveGeometry();
    EXPECT_FALSE(plain == oval->GetEffectiveGeometry());
    EXPECT_EQ(picture->GetShapeProperties().line.Get(), nullptr);
    EXPECT_EQ(picture->GetShapeProperties().effects.Get(), nullptr);

    // A picture whose outline is locked keeps it but takes the frame.
    picture->SetLocked(Qel::Shape::LockNoChangeShapeType, true);
    ASSERT_EQ(apply(6), 0);
    EXPECT_TRUE(picture->GetEffectiveGeometry() == plain);
    EXPECT_EQ(picture->GetShapeProperties().line.Get(), oval->GetShapeProperties().line.Get());

    // An index outside the gallery is a step that changes nothing; without
    // the index there is no step.
    marker->GetUndoManager()->Clear(-1);
    const Parts styled = Save();
    // The two bad indexes answer 0 and each leave a step 49, because the index is there and the
    // change is recorded before it turns out to be empty. The saved deck at the end proves that
    // nothing else happened.
    ASSERT_EQ(apply(12), 0);
    ASSERT_EQ(apply(-1), 0);
    EXPECT_EQ(UndoCodes(), (std::vector<int>{49, 49}));
    ASSERT_EQ(Run(ApplyPictureStyle, NewSet()), 0);
    EXPECT_EQ(UndoCodes().size(), 2u);
    EXPECT_EQ(Save(), styled);
}

TEST_F(PictureFormatTest, AStyleReachesPicturesInsideASelectedGroupAndUndoesThere)
{
    Select({1, pictureIndex});
    ASSERT_EQ(marker->GroupSelection(), 0);
    int groupIndex = -1;
    // Grouping changes the slide's list of forms, so the group is searched for instead of being
    // assumed at an index. If there were several, the last would be taken.
    for (int i = 0; i < forms().GetCount(); ++i)
        if (Qel::Shape::GroupHolder(forms().GetAt(i).Get()).Get()) groupIndex = i;
    ASSERT_GE(groupIndex, 0);
    std::vector<Qel::Shape::Picture*> inside;
    // Finds the pictures below a form, here the one that went into the group together with the
    // text box.
    Qel::Shape::CollectPictures(inside, form(groupIndex));
    ASSERT_EQ(inside.size(), 1u);
    Qel::Shape::Picture* nested = inside.front();
    Select({groupIndex});
    // Set again for the new selection, which is now the group: the handler still needs to be told
    // that it shows a picture fill.
    view.properties = PropertyBag::CreateShared(false);
    view.properties->SetValue<bool>(Qel::Shape::FormBagKey::ImageFill, true, 1);

    Qel::Shape::Shape* oval = Qel::Shape::ShapeUIEngine::Instance()->GetPictureStyles().GetStyle(6);
    ASSERT_NE(oval, nullptr);
    // Saved after the grouping, so the one undo has to reach the picture inside the group and
    // leave the group itself standing.
    const Parts before = Save();
    CQelParameterSet set = NewSet();
    ParamSetInt(set, 0x4004, 6, 4);
    ASSERT_EQ(Run(ApplyPictureStyle, set), 0);
    EXPECT_TRUE(nested->GetEffectiveGeometry() == oval->GetEffectiveGeometry());
    EXPECT_EQ(nested->GetShapeProperties().line.Get(), oval->GetShapeProperties().line.Get());
    ExpectExactUndoRedo(before, 1);

    ASSERT_EQ(Run(RemovePictureStyle, NewSet()), 0);
    EXPECT_EQ(nested->GetShapeProperties().line.Get(), nullptr);
    EXPECT_EQ(nested->GetShapeProperties().effects.Get(), nullptr);
}

TEST_F(ShapeFormatOpsTest, ThreeDEditsImportIntoTheSelectionAsOneStepEach)
{
    Select({1, 2});
    const Parts before = Save();
    // Gives the size of the form's top bevel, or -1, -1 if it has no 3-D properties or they hold
    // no top bevel. The pair is never a real size then, so removal can be told from a bevel of
    // size zero.
    auto bevelOf = [&](int index) {
        Qel::Memory::UniquePtr<Qel::Shape::Sp3D> sp3D;
        Qel::Shape::ShapeHolder(form(index)).Get()->GetEffectiveSp3D(sp3D, nullptr);
        PropertyBagPtr bag = sp3D.Get() ? sp3D->GetProperties() : PropertyBagPtr();
        if (bag.IsEmpty() || !bag->HasValue(Qel::Shape::Key3D::BevelTop))
            return std::pair<float, float>{-1, -1};
        const auto& bevel =
            bag->GetValue<Qel::Memory::UniquePtr<Qel::Shape::Bevel>>(Qel::Shape::Key3D::BevelTop);
        return std::pair<float, float>{bevel->GetWidth(), bevel->GetHeight()};
    };
    struct Case
    {
        int type;
        float width, height;
    };
    // Applied in a row to the same shapes: type 11 gives 50800 by 152400, and the 12 and -1 after
    // it give 76200 by 76200. Each call is a step 187, even the last, which leaves the size as it
    // was.
    for (const Case& c : {Case{11, 50800, 152400}, Case{12, 76200, 76200}, Case{-1, 76200, 76200}}) {
        ASSERT_EQ(handler().ApplyBevelPreset(c.type), 0);
        EXPECT_EQ(bevelOf(2), (std::pair<float, float>{c.width, c.height})) << c.type;
    }
    ASSERT_EQ(handler().RemoveTopBevel(), 0);
    EXPECT_EQ(bevelOf(1).first, -1);
    EXPECT_EQ(UndoCodes(), (std::vector<int>{189, 187, 187, 187}));
    ExpectExactUndoRedo(before, 4);

    // An empty scene is refused; without a selection nothing is done.
    EXPECT_EQ(handler().ApplyScene3D(nullptr), 4);
    const Qel::Memory::UniquePtr<Qel::Shape::Scene3D> none;
    EXPECT_EQ(handler().ApplyScene3D(&none), 4);
    view.selection.Clear(true, false);
    EXPECT_EQ(handler().ResetScene3D(), 10);
}

// A bevel preset changes the preset of a form's own top bevel: a bevel still
// at its preset's size follows the new preset's size, one with a size of its
// own keeps it.
TEST_F(ShapeFormatOpsTest, ABevelPresetKeepsTheSizeABevelWasGiven)
{
    using Qel::Shape::Bevel;
    using Qel::Shape::Render::BevelStyle;
    // Gives a form 3-D properties with a circle bevel of the size asked for, directly and without
    // an undo step, so the preset below is the one step to undo.
    auto giveBevel = [&](int index, float width, float height) {
        std::unique_ptr<Qel::Shape::Sp3D> sp3D = Qel::Shape::Sp3D::Create(0, 0, 0);
        ASSERT_TRUE(sp3D);
        sp3D->SetBevelTop(Qel::Memory::UniquePtr<Bevel>::Adopt(
            Bevel::Create(width, height, Qel::Shape::Render::BevelCircle)));
        Qel::Shape::ShapeHolder(form(index))
            .Get()
            ->SetSp3D(Qel::Memory::UniquePtr<Qel::Shape::Sp3D>::Adopt(std::move(sp3D)));
    };
    giveBevel(1, 76200, 76200);   // the circle preset's own size
    giveBevel(2, 100000, 100000); // a size of its own
    Select({1, 2});
    const Parts before = Save();
    ASSERT_EQ(handler().ApplyBevelPreset(Qel::Shape::Render::BevelCoolSlant), 0);

    struct Want
    {
        int index;
        float width, height;
    };
    // The first bevel had exactly the size of its old preset and takes the new preset's 76200 by
    // 165100. The second had 100000 by 100000, which no longer matched its preset, and keeps it.
    // The new style arrives on both.
    for (const Want& w : {Want{1, 76200, 165100}, Want{2, 100000, 100000}}) {
        Qel::Memory::UniquePtr<Qel::Shape::Sp3D> sp3D;
        Qel::Shape::ShapeHolder(form(w.index)).Get()->GetEffectiveSp3D(sp3D, nullptr);
        ASSERT_TRUE(sp3D.Get()) << w.index;
        const Qel::Memory::UniquePtr<Bevel> top = sp3D->GetBevelTop();
        ASSERT_FALSE(top.IsEmpty()) << w.index;
        EXPECT_EQ(top->GetStyle(), BevelStyle(Qel::Shape::Render::BevelCoolSlant)) << w.index;
        EXPECT_EQ(top->GetWidth(), w.width) << w.index;
        EXPECT_EQ(top->GetHeight(), w.height) << w.index;
    }
    ExpectExactUndoRedo(before, 1);
}

TEST_F(ShapeFormatOpsTest, ACameraOfDefaultsTurnsTheSelectionBackAndAResetDropsAFlatScene)
{
    // A shape seen through a turned perspective camera.
    auto turned = Qel::Shape::Scene3D::Create();
    turned->SetCameraStyle(Qel::Shape::Render::CameraStyle(53));
    turned->SetCameraFov(Qel::Util::Degree(45));
    turned->SetCameraRotation(Qel::Util::Degree(10), Qel::Util::Degree(20), Qel::Util::Degree(30));
    const auto turnedScene = Qel::Memory::UniquePtr<Qel::Shape::Scene3D>::Adopt(std::move(turned));
    Qel::Shape::Shape* shape = Qel::Shape::ShapeHolder(&form(1)).Get();
    ASSERT_NE(shape, nullptr);
    // Style and field of view of the camera the shape really shows, read anew at each call; -1 for
    // both means that the shape has no scene at all.
    auto camera = [&] {
        Qel::Memory::UniquePtr<Qel::Shape::Scene3D> scene;
        shape->GetEffectiveScene3D(scene, nullptr);
        return scene.Get()
                   ? std::pair<int, float>{int(scene->GetCameraStyle()), scene->GetCameraFov().Value()}
                   : std::pair<int, float>{-1, -1};
    };
    shape->SetScene3D(turnedScene);
    Select({1});

    // The camera of a new scene, whose angles are defaults, is applied.
    const auto plain = Qel::Memory::UniquePtr<Qel::Shape::Scene3D>::Adopt(Qel::Shape::Scene3D::Create());
    // A new scene with nothing set is not the same as an empty holder: it is applied and replaces
    // style 53 and 45 degrees by 46 and 0.
    ASSERT_EQ(handler().ApplyScene3D(&plain), 0);
    EXPECT_EQ(camera(), (std::pair<int, float>{46, 0.0f}));

    // Resetting a shape turned again, without 3-D shape properties, leaves
    // it flat: the scene goes.
    shape->SetScene3D(turnedScene);
    ASSERT_EQ(handler().ResetScene3D(), 0);
    EXPECT_EQ(camera(), (std::pair<int, float>{-1, -1.0f}));
}
// A chart plug-in that answers its texts.
class TextPlugin final : public TestSupport::ChartPluginStub
{
public:
    // The answers are worked out from the arguments, so a test sees both that the call arrived and
    // that its answer came back: 21 gives 42, and the query 3, 4 gives 34.
    int Command(int value) override
    {
        commands.push_back(value);
        return value * 2;
    }
    int Query(int a, int b) override { return a * 10 + b; }
    CQelStringW QueryText(int a, int b) override { return CQelStringW(a == 1 && b == 2 ? u"Sales" : u"?"); }
    CQelStringW QueryShortText(int, int, int) override { return value; }

    CQelStringW value;
    std::vector<int> commands;
};

TEST_F(ShapeFormatOpsTest, ChartTextsComeFromTheFirstSelectedChartsPlugin)
{
    TextPlugin plugin;
    auto made = std::make_unique<CZorChart>();
    CZorChart* chart = made.get();
    // The chart keeps a plain pointer to the plug-in, which lives in this test. The last line of
    // the test takes it away, since the chart stays in the document after the plug-in is gone.
    chart->GetRecord().plugin = &plugin;
    forms().Append(Qel::Shape::IdPolicy::AssignTree, SharePtr<Form>::Adopt(std::move(made)));
    CQelStringW text(u"unchanged");
    // With just a text box selected the text passed in stays as it was, commands and queries
    // answer 0 and the plug-in hears nothing.
    Select({1});
    handler().GetChartValueText(0, 0, 0, text);
    EXPECT_TRUE(text == CQelStringW(u"unchanged")); // no chart selected
    EXPECT_EQ(handler().ChartCommand(21), 0);
    EXPECT_EQ(handler().ChartQuery(3, 4), 0);
    EXPECT_TRUE(plugin.commands.empty());

    // The chart comes second in the selection, after the text box, so the handler has to search
    // for it.
    Select({1, forms().GetCount() - 1});
    handler().GetChartText(1, 2, text);
    EXPECT_TRUE(text == CQelStringW(u"Sales"));
    // Commands and queries reach the chart wherever it stands in the
    // selection, and its answers come back.
    EXPECT_EQ(handler().ChartCommand(21), 42);
    EXPECT_EQ(plugin.commands, std::vector<int>{21});
    EXPECT_EQ(handler().ChartQuery(3, 4), 34);
    // The text is cut at its first decimal point: 12.50 gives 12 and 1.2.3 gives 1. A point at the
    // very start is left alone, as cutting there would leave nothing, so .5 stays .5.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"12.50", u"12"}, {u".5", u".5"}, {u"7", u"7"}, {u"1.2.3", u"1"}};
    for (const auto& [given, kept] : cases) {
        plugin.value = CQelStringW(given);
        handler().GetChartValueText(0, 0, 0, text);
        EXPECT_TRUE(text == CQelStringW(kept));
    }
    EXPECT_EQ(handler().SetTableCellSelection(nullptr, Qel::Shape::Table::CellSelection()), 1);
    chart->GetRecord().plugin = nullptr;
}

// The document keeps its own list of table styles beside the engine's. Registering brings a style
// from the engine's list into it, and a second call with the same id must not add it again.
TEST_F(ShapeFormatOpsTest, ATableStyleIsRegisteredOnce)
{
    Qel::Shape::Table::TableStyleListPtr engineStyles =
        Qel::Shape::Table::TableEngine::Instance()->GetStyleList();
    ASSERT_FALSE(engineStyles.IsEmpty());
    engineStyles->FindStyle(Qel::Shape::Table::DefaultTableStyleId());
    if (engineStyles->styles.empty()) GTEST_SKIP() << "no table styles in this build";
    const GUID id = engineStyles->styles.begin()->first;
    const auto& own = document->GetTableStyles();
    const size_t before = own->styles.size();
    // The deck may already bring the style along. Then the count must not grow at all, otherwise
    // by exactly one, although the style is registered twice.
    const bool had = !own->FindOwnStyle(id).IsEmpty();
    handler().RegisterTableStyle(id);
    handler().RegisterTableStyle(id);
    EXPECT_EQ(own->styles.size(), before + (had ? 0 : 1));
    EXPECT_FALSE(own->FindOwnStyle(id).IsEmpty());
    // An id no table style has registers nothing.
    const GUID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
    handler().RegisterTableStyle(unknown);
    EXPECT_TRUE(own->FindOwnStyle(unknown).IsEmpty());
}
TEST(GlyphoraPresets, ColoursStopListsAndLooks)
{
    using Qel::Shape::Color;
    // Values of 0 mean no change to the scheme colour, and then there is no modifier list at all,
    // not an empty one. The 0.5 in the second call is the shade and makes a list of one entry.
    const Color plain = ZorGlyphoraPresets::MakeSchemeColor(Color::kAccent1, 0, 0, 0, 0);
    EXPECT_EQ(plain.GetKind(), Color::kScheme);
    EXPECT_EQ(plain.GetModifiers(), nullptr);
    const Color shaded = ZorGlyphoraPresets::MakeSchemeColor(Color::kAccent1, 0.5f, 0, 0, 0);
    ASSERT_NE(shaded.GetModifiers(), nullptr);
    EXPECT_EQ(*shaded.GetModifiers(), (Qel::Shape::ColorModifierList{{Qel::Shape::ColorMod::Shade, 0.5f}}));

    // Numbers without a gradient answer null, inside the range of presets as well as outside it,
    // so a caller has to check before using the stops.
    for (int none : {0, 7, 11, 25})
        EXPECT_EQ(ZorGlyphoraPresets::MakePresetGradientStops(none), nullptr) << none;
    const auto ten = ZorGlyphoraPresets::MakePresetGradientStops(10);
    ASSERT_NE(ten, nullptr);
    ASSERT_EQ(ten->GetCount(), 4u);
    EXPECT_FLOAT_EQ(ten->GetStop(0)->position, 0.25f);

    auto effectTypes = [](CZorGlyphora& art) {
        std::vector<int32_t> types;
        if (const Qel::Shape::Effects* effects = art.GetShapeProperties().effects.Get())
            for (const auto& [type, effect] : effects->GetEffects())
                types.push_back(type);
        return types;
    };
    using Qel::Shape::EffectType::Glow;
    using Qel::Shape::EffectType::InnerShadow;
    using Qel::Shape::EffectType::OuterShadow;
    using Qel::Shape::EffectType::Reflection;
    const std::pair<int, std::vector<int32_t>> looks[] = {{10, {OuterShadow, Reflection}},
                                                          {18, {InnerShadow, Glow}},
                                                          {21, {InnerShadow, Reflection}},
                                                          {0, {OuterShadow}}};
    for (const auto& [preset, types] : looks) {
        // A new word art for each preset, so effects left over from the one before cannot count.
        std::unique_ptr<CZorGlyphora> art = CZorGlyphora::CreateGlyphora();
        ZorGlyphoraPresets::ApplyPresetStyle(*art, preset);
        std::vector<int32_t> expected = types;
        // Both lists are sorted because the order in which the effects are kept is not what is
        // being checked.
        std::sort(expected.begin(), expected.end());
        std::vector<int32_t> got = effectTypes(*art);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, expected) << preset;
    }

    // A line without a fill still has its width; an sRGB shadow colour is
    // made with the constructor that gives it a modifier list.
    std::unique_ptr<CZorGlyphora> art = CZorGlyphora::CreateGlyphora();
    ZorGlyphoraPresets::ApplyPresetStyle(*art, 4);
    const Qel::Shape::Pen* line = art->GetShapeProperties().line.Get();
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(line->GetWidth(), Qel::Shape::PointsToUnits(2));
    // The line object is there with its width of 2 points although its brush draws nothing, so a
    // null check on the line does not tell whether a line is visible.
    EXPECT_EQ(line->GetBrush()->GetType(), Qel::Shape::Brush::kEmpty);
    ZorGlyphoraPresets::ApplyPresetStyle(*art, 1);
    PropertyBagPtr shadow = PropertyBag::CreateShared(true);
    art->GetShapeProperties().effects->Find(OuterShadow)->ExportProperties(shadow);
    const PropertyBagPtr slot = shadow->GetValue<PropertyBagPtr>(Qel::Shape::EffectKey::ShadowSlot);
    // A reference into the slot's bag, which has to stay alive while the colour is looked at.
    const Color& black = slot->GetValue<Color>(Qel::Shape::EffectKey::ShadowColor);
    EXPECT_NE(black.GetModifiers(), nullptr);

    // Outside the presets: the effects go, fill and line stay.
    const auto fill = art->GetShapeProperties().fill;
    ZorGlyphoraPresets::ApplyPresetStyle(*art, 25);
    EXPECT_EQ(art->GetShapeProperties().effects.Get(), nullptr);
    EXPECT_EQ(art->GetShapeProperties().fill.Get(), fill.Get());
    ZorGlyphoraPresets::ApplyPresetStyle(*art, -1);
    EXPECT_EQ(art->GetShapeProperties().fill.Get(), fill.Get());
}

TEST_F(ShapeFormatOpsTest, WordArtIsInsertedAndItsSettingsChangeAsOneStep)
{
    view.editorOpen = false;
    // Without an open shape editor the insertion is refused with 6, and the count taken afterwards
    // is the one the real insertion is measured against.
    EXPECT_EQ(handler().InsertGlyphora(3, 0, CQelStringW(u"Hi"), CQelStringW(u"Sans"), 24, false, false), 6);
    view.editorOpen = true;
    const int count = forms().GetCount();
    // The last two arguments are italic and bold, in this order; the first word art is italic and
    // the second below is bold, which gives the toggles two different starting points.
    ASSERT_EQ(handler().InsertGlyphora(3, 0, CQelStringW(u"Hi"), CQelStringW(u"Sans"), 24, true, false), 0);
    ASSERT_EQ(forms().GetCount(), count + 1);
    EXPECT_EQ(UndoCodes(), std::vector<int>{107});
    CZorGlyphora* first = AsGlyphora(forms().GetAt(count).Get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSettings().templateIndex, 3);
    // The new word art becomes the whole selection, so a command that follows works on it.
    ASSERT_EQ(view.SelectedForms(), std::vector<Form*>{forms().GetAt(count).Get()});

    // A second word art, then both and a text box selected.
    ASSERT_EQ(handler().InsertGlyphora(5, 0, CQelStringW(u"Yo"), CQelStringW(u"Sans"), 24, false, true), 0);
    CZorGlyphora* second = AsGlyphora(forms().GetAt(count + 1).Get());
    Select({1, count, count + 1});
    marker->GetUndoManager()->Clear(-1);
    CQelParameterSet toggles = NewSet();
    ParamSetInt(toggles, 0x4002, 1, 4);
    ParamSetInt(toggles, 0x4003, 1, 4);
    // Kind 2 turns each value over from what that word art has: the first goes from italic to bold
    // and the second from bold to italic. A common value for both would have made them equal. It
    // is one step for both, and the text box in the selection is passed over.
    ASSERT_EQ(handler().ChangeGlyphoras(std::addressof(toggles), 2), 0);
    EXPECT_EQ(UndoCodes(), std::vector<int>{108});
    EXPECT_EQ(first->GetSettings().italic, 0);
    EXPECT_EQ(first->GetSettings().bold, 1);
    EXPECT_EQ(second->GetSettings().italic, 1);
    EXPECT_EQ(second->GetSettings().bold, 0);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_EQ(first->GetSettings().italic, 1);
    EXPECT_EQ(second->GetSettings().bold, 1);

    // Kind 4 sets (does not toggle) and ignores the preset item.
    marker->GetUndoManager()->Clear(-1);
    CQelParameterSet only = NewSet();
    ParamSetInt(only, 0x4000, 7, 4);
    // The set holds just the preset number, which this kind does not read, so there is nothing to
    // change and no step.
    ASSERT_EQ(handler().ChangeGlyphoras(std::addressof(only), 4), 0);
    EXPECT_TRUE(UndoCodes().empty());
    // A 0 here means italic off. A toggle would leave a value alone or turn it over; this kind
    // writes what it is given, and the template index stays 3 although 7 is still in the set.
    ParamSetInt(only, 0x4002, 0, 4);
    ASSERT_EQ(handler().ChangeGlyphoras(std::addressof(only), 4), 0);
    EXPECT_EQ(first->GetSettings().italic, 0);
    EXPECT_EQ(first->GetSettings().templateIndex, 3);
    CQelParameterSet preset = NewSet();
    ParamSetInt(preset, 0x4000, 11, 4);
    ASSERT_EQ(handler().ChangeGlyphoras(std::addressof(preset), 0), 0);
    EXPECT_EQ(second->GetSettings().templateIndex, 11);
    EXPECT_EQ(UndoCodes().front(), 110);

    Select({1});
    // With no word art in the selection the command answers 1, while word art beside other shapes
    // was enough above.
    EXPECT_EQ(handler().ChangeGlyphoras(std::addressof(preset), 0), 1);
}
// The shape, picture, table and word-art commands start the idle autosave
// countdown again whether they changed anything or not (a command without
// its items records no step); a new preset geometry tells the view that the
// outline changed.
TEST_F(ShapeFormatOpsTest, CommandsRestartTheIdleAutosaveAndAPresetGeometryTellsTheView)
{
    ASSERT_EQ(handler().InsertTable(2, 2, 0), 0);
    // Taken right after the insertion, when the new form is the last one on the slide; the word
    // art gets its index in the same way.
    const int table = forms().GetCount() - 1;
    ASSERT_EQ(handler().InsertGlyphora(3, 0, CQelStringW(u"Hi"), CQelStringW(u"Sans"), 24, false, false), 0);
    const int wordArt = forms().GetCount() - 1;
    marker->GetUndoManager()->Clear(-1);
    auto* autosave = static_cast<CZorAutoSaveManager*>(marker->GetAutoSaveManager());
    // The countdown has to be running before its due time can be compared; the loop below asserts
    // that it is.
    autosave->CreateTimerWindow();
    CQelParameterSet empty = NewSet();
    struct Case
    {
        const char* what;
        int selected;
        std::function<int()> run;
    };
    const Case cases[] = {
        {"a fill without its colour", 1, [&] { return handler().FormatShapes(std::addressof(empty), 2); }},
        {"a shape format of no kind", 1, [&] { return handler().FormatShapes(std::addressof(empty), 18); }},
        {"a picture format of no kind", 1,
         [&] { return handler().FormatPictures(std::addressof(empty), 12); }},
        {"a table edit of no kind", table, [&] { return handler().EditTable(std::addressof(empty), 15); }},
        {"a word-art change without its items", wordArt,
         [&] { return handler().ChangeGlyphoras(std::addressof(empty), 1); }},
        {"a picture shape made from a file", 1,
         [&] { return handler().CreatePictureShapeFromFile(PathText(folder / "dot.png"), 1) ? 0 : 1; }},
    };
    // The picture file is needed when the last case runs, not when the cases are listed, so
    // writing it here is early enough.
    WritePictureFiles(folder);
    view.properties = PropertyBag::CreateShared(false);
    view.properties->SetValue<bool>(Qel::Shape::FormBagKey::ImageFill, true, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select({c.selected});
        // The countdown started last before this moment; once the clock has
        // passed it, a countdown started again falls due later.
        const int64_t due = autosave->GetTimerDueTime(CZorAutoSaveManager::kIdleTimer);
        ASSERT_NE(due, 0);
        // Waits until the clock has really moved on. Without that, a countdown started again
        // within the same microsecond could fall due at the same time, and the comparison below
        // would fail by chance.
        const int64_t mark = g_get_monotonic_time();
        while (g_get_monotonic_time() <= mark) {}
        EXPECT_EQ(c.run(), 0);
        EXPECT_GT(autosave->GetTimerDueTime(CZorAutoSaveManager::kIdleTimer), due);
        // Each of these commands answers 0 and restarts the countdown without leaving a step, the
        // creation of a picture shape included, as it only makes the shape.
        EXPECT_TRUE(UndoCodes().empty());
    }
    // Nothing done, the countdown runs on.
    const int64_t due = autosave->GetTimerDueTime(CZorAutoSaveManager::kIdleTimer);
    // The counter-check: the same wait without a command leaves the due time as it is, so the
    // later times above come from the commands and not from the clock.
    const int64_t mark = g_get_monotonic_time();
    while (g_get_monotonic_time() <= mark) {}
    EXPECT_EQ(autosave->GetTimerDueTime(CZorAutoSaveManager::kIdleTimer), due);

    Select({1});
    CQelParameterSet preset = NewSet();
    ParamSetInt(preset, 0x4012, 5, 4); // an ellipse
    const int changes = view.geometryChanges;
    ASSERT_EQ(handler().FormatShapes(std::addressof(preset), 15), 0);
    EXPECT_EQ(UndoCodes(), std::vector<int>{47});
    // Compared with the count before the call, because the commands run earlier in this test may
    // have notified the view too.
    EXPECT_EQ(view.geometryChanges, changes + 1);
}

TEST_F(ShapeFormatOpsTest, TableEditsRecordTheTableAndRefuseWhatDoesNotFit)
{
    ASSERT_EQ(handler().InsertTable(2, 2, 0), 0);
    const int index = forms().GetCount() - 1;
    Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(forms().GetAt(index).Get());
    ASSERT_NE(table, nullptr);
    Select({index});
    marker->GetUndoManager()->Clear(-1);
    // Takes constant sets and temporaries for a command that wants a set it may write to, and
    // keeps the order kind first, set second for the calls below.
    auto edit = [&](int kind, const CQelParameterSet& set) {
        return handler().EditTable(std::addressof(const_cast<CQelParameterSet&>(set)), kind);
    };

    // A style id that is no braced GUID gives the table a new id, each time
    // another; a GUID is taken as it is. Both keep the options.
    const uint64_t flags = table->GetStyleSettings().GetFlags();
    CQelParameterSet style = NewSet();
    ParamSetString(style, 0x400A, u"medium style 2");
    ParamSetInt(style, 0x400B, 0, 4);
    std::vector<GUID> made;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(edit(11, style), 0);
        EXPECT_EQ(UndoCodes().front(), 90);
        ASSERT_NE(table->GetStyleSettings().GetStyleId(), nullptr);
        made.push_back(*table->GetStyleSettings().GetStyleId());
        EXPECT_EQ(table->GetStyleSettings().GetFlags(), flags);
    }
    // The text is no id, so each call makes up a new one; two calls with the same text must not
    // end in the same id.
    EXPECT_FALSE(Qel::Util::GuidEquals(made[0], made[1]));
    ParamSetString(style, 0x400A, u"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}");
    ASSERT_EQ(edit(11, style), 0);
    GUID wanted{};
    ASSERT_TRUE(Qel::Util::ParseGuidText(CQelStringW(u"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}"), wanted));
    ASSERT_NE(table->GetStyleSettings().GetStyleId(), nullptr);
    EXPECT_TRUE(Qel::Util::GuidEquals(*table->GetStyleSettings().GetStyleId(), wanted));
    EXPECT_EQ(table->GetStyleSettings().GetFlags(), flags);

    // Option bits: the step names the option; an unknown bit counts as the
    // first option's step but still toggles its own bit.
    for (const auto& [bit, code] : {std::pair<int, int>{7, 92}, {11, 91}}) {
        CQelParameterSet option = NewSet();
        ParamSetInt(option, 0x400C, bit, 4);
        // Read before the edit, since the option toggles: the check is that the bit changed,
        // whichever value it had.
        const bool was = table->GetStyleSettings().GetFlag(unsigned(bit));
        ASSERT_EQ(edit(13, option), 0);
        EXPECT_EQ(UndoCodes().front(), code);
        EXPECT_NE(table->GetStyleSettings().GetFlag(unsigned(bit)), was);
    }

    // Splitting without a cell selection splits every cell; 0 rows count as 1
    // (a new table starts with its first cell selected for typing).
    table->SetCellSelection(Qel::Shape::Table::CellSelection{});
    // Counts for rows and columns sit in a sub-set. Two rows split into 1 stay 2, and two columns
    // split into 3 become 6.
    CQelParameterSet split = NewSet();
    CQelParameterSet counts;
    EXPECT_TRUE(ParamCreateSubSet(split, 0x4004, 1, counts));
    ParamSetInt(counts, 0x4000, 0, 4);
    ParamSetInt(counts, 0x4001, 3, 4);
    ASSERT_EQ(edit(4, split), 0);
    EXPECT_EQ(table->GetRowCount(), 2u);
    EXPECT_EQ(table->GetColumnCount(), 6u);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    // Looked up again after the undo, which may have put another table object in the form's place;
    // the old pointer is not used any more.
    table = Qel::Shape::Table::TableFromForm(forms().GetAt(index).Get());
    EXPECT_EQ(table->GetColumnCount(), 2u);

    // The refusals differ: 10 when a kind lacks the item it needs, 1 for kind 14 with an empty
    // set, and 1 when the table is not the only selected shape.
    EXPECT_EQ(edit(7, NewSet()), 10);
    EXPECT_EQ(edit(14, NewSet()), 1);
    Select({index, 1});
    EXPECT_EQ(edit(0, NewSet()), 1);
}
TEST_F(ShapeFormatOpsTest, TableBorderPresetsToggleAndTableCommandsUndoExactly)
{
    ASSERT_EQ(handler().InsertTable(2, 2, 0), 0);
    const int index = forms().GetCount() - 1;
    // A function rather than a pointer, so each use gets the table the form holds at that moment,
    // also after an undo.
    auto table = [&] { return Qel::Shape::Table::TableFromForm(forms().GetAt(index).Get()); };
    ASSERT_NE(table(), nullptr);
    Select({index});
    table()->SetCellSelection(Qel::Shape::Table::CellSelection{});
    marker->GetUndoManager()->Clear(-1);
    auto edit = [&](int kind, const CQelParameterSet& set) {
        return handler().EditTable(std::addressof(const_cast<CQelParameterSet&>(set)), kind);
    };
    // Border presets are drawn with the engine's current pen, so this is the pen to look for in
    // the cells.
    const Qel::Memory::UniquePtr<Qel::Shape::Pen> drawPen =
        Qel::Shape::Table::TableEngine::Instance()->GetDrawPen();
    ASSERT_NE(drawPen.Get(), nullptr);
    // What the commands change: style options, each cell's fill kind and
    // which of its pens are the draw pen (D), a no-line pen (N) or none (.).
    auto look = [&] {
        const Qel::Shape::Table::Table& t = *table();
        std::string out = std::to_string(t.GetStyleSettings().GetFlags());
        for (uint32_t r = 0; r < t.GetRowCount(); ++r)
            for (uint32_t c = 0; c < t.GetColumnCount(); ++c) {
                const Qel::Shape::Table::Cell& cell = t.CellAt(r, c);
                out += " " + std::to_string(cell.GetFill().Get() ? int(cell.GetFill()->GetType()) : -1) + ":";
                // Six pens for each cell. A cell with neither fill nor pens reads as -1:...... in
                // the text, after the table's option flags at its start.
                for (int i = 0; i < 6; ++i) {
                    const Qel::Shape::Pen* pen = cell.GetBorderPen(i).Get();
                    out += !pen                                                            ? '.'
                           : Qel::Memory::UniquePtr<Qel::Shape::Pen>::Equals(drawPen, pen) ? 'D'
                                                                                           : 'N';
                }
            }
        return out;
    };
    const std::string original = look();

    // The outside preset goes on, then the same command takes it off again.
    CQelParameterSet outside = NewSet();
    ParamSetInt(outside, 0x4003, Qel::Shape::Table::kBorderPresetOutside, 4);
    ASSERT_EQ(edit(3, outside), 0);
    EXPECT_TRUE(Qel::Memory::UniquePtr<Qel::Shape::Pen>::Equals(table()->CellAt(0, 0).GetBorderPen(0),
                                                                drawPen.Get()));
    EXPECT_TRUE(Qel::Shape::Table::IsBorderPresetApplied(Qel::Shape::Table::kBorderPresetOutside, drawPen,
                                                         *table(), nullptr));
    const std::string applied = look();
    EXPECT_NE(applied, original);
    // The same command again takes the preset off. It does so by writing pens with an empty brush,
    // not by removing the pens, so the table now looks unlike the original; just undo brings the
    // missing pens back.
    ASSERT_EQ(edit(3, outside), 0);
    const Qel::Shape::Pen* off = table()->CellAt(1, 1).GetBorderPen(3).Get();
    ASSERT_NE(off, nullptr);
    ASSERT_NE(off->GetBrush().Get(), nullptr);
    EXPECT_EQ(off->GetBrush()->GetType(), Qel::Shape::Brush::kEmpty);
    EXPECT_FALSE(Qel::Shape::Table::IsBorderPresetApplied(Qel::Shape::Table::kBorderPresetOutside, drawPen,
                                                          *table(), nullptr));
    EXPECT_EQ(UndoCodes(), (std::vector<int>{65, 65}));

    // The style options and a cleared fill, then every step undone in turn.
    CQelParameterSet option = NewSet();
    // Two more steps on top of the two border steps: a style option and kind 0, which puts an
    // empty brush into the cells.
    ParamSetInt(option, 0x400C, 5, 4);
    ASSERT_EQ(edit(13, option), 0);
    ASSERT_EQ(edit(0, NewSet()), 0);
    EXPECT_EQ(table()->CellAt(1, 0).GetFill()->GetType(), Qel::Shape::Brush::kEmpty);
    const std::string filled = look();
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_NE(look(), filled);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    // The third undo takes back the removal of the borders, so the preset shows again; the fourth
    // takes back the preset itself.
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_EQ(look(), applied);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_EQ(look(), original);
}
TEST_F(ShapeFormatOpsTest, ActionButtonsAndMediaGetTheirClickActions)
{
    // The hyperlink functions work on the program's own shape interface, which not each form has,
    // hence the check of the cast.
    auto* shape = dynamic_cast<IZorShape*>(forms().GetAt(1).Get());
    ASSERT_NE(shape, nullptr);
    // 905 and 912 (the last number the insertion hands on, which no preset
    // picture has): a highlight on click and no action.
    for (const int preset : {905, 912}) {
        ASSERT_EQ(handler().SetActionButtonHyperlink(shape, preset), 0);
        ASSERT_NE(shape->GetHyperlink(), nullptr);
        EXPECT_EQ(shape->GetHyperlink()->GetAction(), nullptr);
        EXPECT_EQ(shape->GetHyperlink()->GetSound(), nullptr);
        EXPECT_EQ(shape->GetHyperlink()->highlightClick, 1);
    }
    // This call replaces the hyperlink the loop above has left on the shape; the links are not
    // added up.
    ASSERT_EQ(handler().SetActionButtonHyperlink(shape, 900), 0);
    auto* jump = dynamic_cast<CZorHyperlinkRuzuJumpAction*>(shape->GetHyperlink()->GetAction());
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->jumpType, kRuzuJumpPreviousSlide);
    // The sound button has no action: its sound is the gallery's first, by
    // its full path and its file name, and a show finds that sound's file
    // again.
    ASSERT_EQ(handler().SetActionButtonHyperlink(shape, 909), 0);
    ASSERT_NE(shape->GetHyperlink(), nullptr);
    EXPECT_EQ(shape->GetHyperlink()->GetAction(), nullptr);
    const HyperlinkSound* sound = shape->GetHyperlink()->GetSound();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->kind, 0);
    EXPECT_EQ(sound->builtIn, 1u);
    EXPECT_EQ(std::u16string(sound->name.GetString()), u"Chime.wav");
    EXPECT_EQ(std::filesystem::path(QelUtf16ToUtf8(std::u16string_view(sound->path.GetString()))).filename(),
              "Chime.wav");
    EXPECT_TRUE(
        std::filesystem::path(QelUtf16ToUtf8(std::u16string_view(sound->path.GetString()))).is_absolute());
    // The way a show goes: from the stored name to the gallery's entry and from there to the file.
    // It has to end at the same path that the button was given.
    const CQelStringW played = GetGallerySoundPath(FindGallerySound(sound->name));
    EXPECT_EQ(std::u16string(played.GetString()), std::u16string(sound->path.GetString()));
    EXPECT_TRUE(std::filesystem::is_regular_file(QelUtf16ToUtf8(std::u16string_view(played.GetString()))));
    EXPECT_EQ(std::filesystem::path(QelUtf16ToUtf8(std::u16string_view(played.GetString()))).filename(),
              "Chime.wav");
    // Saved, the button carries the sound's bytes and names it a gallery sound.
    const std::string slideXml = Save()["/ppt/slides/slide4.xml"];
    EXPECT_NE(slideXml.find("name=\"Chime.wav\" builtIn=\"1\""), std::string::npos);

    // Linked media name their file; embedded media live in the binary cache,
    // and a file that cannot be kept there gives no hyperlink at all.
    WritePictureFiles(folder);
    // A picture file serves as the movie here. The link takes the path as given, and the embedded
    // form stores the bytes whatever they are.
    const CQelStringW movie = PathText(folder / "dot.png");
    std::unique_ptr<HyperlinkInfo> linked = MakeVideoHyperlink(movie, 1, 4);
    ASSERT_NE(linked, nullptr);
    auto* file = dynamic_cast<CZorHyperlinkVideoFileAction*>(linked->GetAction());
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->path == movie);
    EXPECT_EQ(file->GetMediaKind(), 4);
    // With 0 as the second argument the file is to be embedded, so it has to be readable now; a
    // missing one gives null instead of a link that leads nowhere.
    EXPECT_EQ(MakeAudioHyperlink(PathText(folder / "missing.wav"), 0), nullptr);
    std::unique_ptr<HyperlinkInfo> embedded = MakeAudioHyperlink(movie, 0);
    // Without a binary cache there is no place for embedded media, and the same call then has to
    // give no hyperlink.
    if (GetBinaryCache()) {
        ASSERT_NE(embedded, nullptr);
        auto* audio = dynamic_cast<CZorHyperlinkAudioFileAction*>(embedded->GetAction());
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->stored, 1);
        EXPECT_TRUE(audio->path.IsEmpty());
        // 70 is the length of dot.png as written above, so the cache holds the whole file. The
        // action names it by the cache's id and leaves its path empty.
        EXPECT_EQ(GetBinaryCache()->GetSize(audio->cacheId), 70u);
        // A file larger than a document keeps is not read at all (this one
        // is sparse), and a pipe is never opened for a read that waits.
        const std::filesystem::path huge = folder / "huge.mp4", pipe = folder / "pipe.mp4";
        std::ofstream(huge).close();
        // 3 shifted by 30 is 3221225472 bytes, more than a 32-bit int holds, hence the wide type.
        // The file takes hardly any space on a disk that supports holes.
        std::filesystem::resize_file(huge, std::uintmax_t(3) << 30);
        // Opening a pipe for reading waits until somebody writes to it, and nobody does here: a
        // call that opened it would hang the test instead of failing it.
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        EXPECT_EQ(MakeVideoHyperlink(PathText(huge), 0, 4), nullptr);
        EXPECT_EQ(MakeVideoHyperlink(PathText(pipe), 0, 4), nullptr);
    } else {
        EXPECT_EQ(embedded, nullptr);
    }
}

// A view whose point editing stands on the first selected shape's outline,
// with knobs built from only the first two points of it.
struct PointEditing
{
    // Needs a selection with at least one form, whose first entry is used unchecked. The selection
    // keeps a pointer to the state inside this object, so it must be detached before the object
    // goes.
    explicit PointEditing(Qel::Shape::Editor::EditorSelection& selection) : state(&selection)
    {
        Form* form = selection.FirstEntry()->GetForm();
        auto* shape = Qel::Shape::ShapeHolder(form).Get();
        SharePtr<Qel::Shape::PathList> outline;
        shape->GetGeometryPath(outline);
        fullPoints = outline->GetAt(0).GetCount();
        // Cut on a clone, so the shape keeps its full outline and just the knobs are short. Knobs
        // that later have all points again must have been rebuilt from the shape.
        std::unique_ptr<Qel::Shape::PathList> cut = outline->Clone();
        while (cut->GetAt(0).GetCount() > 2)
            cut->GetAt(0).RemoveAt(cut->GetAt(0).GetCount() - 1);
        state.SetKnobs(SharePtr<Qel::Shape::Editor::PointKnobs>::Adopt(
            std::make_unique<Qel::Shape::Editor::PointKnobs>(std::move(cut), &shape->GetTransform())));
        state.SetPoint(0, 1);
        selection.SetPointEdit(&state);
    }
    size_t KnobPoints() const { return state.GetKnobs()->GetPaths().GetAt(0).GetCount(); }

    Qel::Shape::Editor::PointEditState state;
    size_t fullPoints = 0;
};

// A change of size made while points are edited rebuilds the point knobs
// from the new outline, and undoing it (or a deletion made while points are
// edited) takes the view back to editing those points.
TEST_F(ShapeFormatOpsTest, ChangesMadeWhilePointsAreEditedReturnToPointEditingOnUndo)
{
    Place(form(1), Rect(100000, 200000, 2000000, 1000000));
    Select({1});
    PointEditing points(view.selection);
    // Makes sure the outline has more points than the two left in the knobs; otherwise the rebuilt
    // knobs could not be told from the old ones.
    ASSERT_GT(points.fullPoints, 2u);
    ASSERT_EQ(points.KnobPoints(), 2u);
    CQelParameterSet set = NewSet();
    ParamSetFloat(set, 0x4000, 3000000);
    ASSERT_EQ(handler().ApplyShapeParameters(std::addressof(set), 1), 0);
    // At least as many points as the outline had: the resize has replaced the cut knobs, and the
    // selected point 1 is kept through it.
    EXPECT_GE(points.KnobPoints(), points.fullPoints);
    EXPECT_EQ(points.state.GetPointIndex(), 1);

    CZorShapeStateEditor& states = *marker->GetShapeStateEditor();
    // Leaves the point-editing state and empties the selection, so that what is found after the
    // undo was put there by the undo and is not left over.
    ASSERT_EQ(states.ResetState(), 0);
    view.selection.Clear(true, false);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_EQ(states.GetState().state, 21);
    EXPECT_EQ(view.selection.GetPointEdit(), &points.state);
    EXPECT_FLOAT_EQ(World(1).frame.width, 2000000);

    // A deletion of the shape whose points are edited.
    ASSERT_EQ(marker->GetUndoManager()->Redo(marker.get(), 1), 1);
    Select({1});
    view.selection.SetPointEdit(&points.state);
    // Kept to compare addresses: undoing the deletion has to put the same form object back at its
    // old index, not a copy.
    const Form* deleted = &form(1);
    ASSERT_EQ(handler().DeleteSelection(slide), 0);
    ASSERT_EQ(states.ResetState(), 0);
    ASSERT_EQ(marker->GetUndoManager()->Undo(marker.get(), 1), 1);
    EXPECT_EQ(&form(1), deleted);
    EXPECT_EQ(states.GetState().state, 21);
    EXPECT_EQ(view.selection.GetPointEdit(), &points.state);
    // The point editing is a local object of this test and ends before TearDown runs, so the
    // selection must not keep its address.
    view.selection.SetPointEdit(nullptr);
}

// Merging the selected cells opens text editing in the merged cell.
TEST_F(ShapeFormatOpsTest, MergedCellsOpenTheirTextForEditing)
{
    ASSERT_EQ(handler().InsertTable(2, 2, 0), 0);
    const int index = forms().GetCount() - 1;
    Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(forms().GetAt(index).Get());
    ASSERT_NE(table, nullptr);
    Select({index});
    EditingTest::InPlaceTextEditing typing;
    view.textEdit = &typing;
    // The two cells of the first row. After the merge the text belongs to cell 0, 0, and that is
    // the text the editing must have opened.
    table->SetCellSelection(Qel::Shape::Table::CellSelection::Between(0, 0, 0, 1));
    CQelParameterSet none = NewSet();
    ASSERT_EQ(handler().EditTable(std::addressof(none), 5), 0);
    ASSERT_EQ(typing.IsEditing(), 1);
    EXPECT_EQ(typing.editor.GetTextObject(), ZorMarkerText::TextOfSite(table->GetCell(0, 0).Get()));
    // The editing object is local to this test while the view lasts longer, so the view lets go of
    // it here.
    view.textEdit = nullptr;
}

// The marker's selection edits run in the slide view only: elsewhere, or
// with nothing selected, deleting answers 7 and the others 1; in the slide
// view the shape handler groups, orders and deletes.
TEST_F(ShapeFormatOpsTest, TheMarkersSelectionEditsNeedTheSlideView)
{
    // The missing slide is noticed before the empty selection: 10 here, 7 in the next call with a
    // slide but nothing selected.
    EXPECT_EQ(marker->DeleteSelection(nullptr), 10);
    EXPECT_EQ(marker->DeleteSelection(slide), 7);
    EXPECT_EQ(marker->ReorderSelection(0, 1), 1);
    Select({1, 2});
    view.viewMode = 3;
    EXPECT_EQ(marker->DeleteSelection(slide), 7);
    EXPECT_EQ(marker->GroupSelection(), 1);
    view.viewMode = 1;
    EXPECT_EQ(marker->UngroupSelection(), 1); // no group selected
    const uint32_t count = forms().GetCount();
    ASSERT_EQ(marker->GroupSelection(), 0);
    // Two forms become one group, so the slide has one form fewer. The group is left selected,
    // which lets the ungrouping that follows work without a new selection.
    EXPECT_EQ(forms().GetCount(), count - 1);
    ASSERT_EQ(marker->UngroupSelection(), 0);
    EXPECT_EQ(forms().GetCount(), count);
    Select({1});
    ASSERT_EQ(marker->DeleteSelection(slide), 0);
    EXPECT_EQ(forms().GetCount(), count - 1);
}

} // namespace ShapeFormatOpsTest

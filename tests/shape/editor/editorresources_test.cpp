/*
 * Checks how pointers and handle pictures are found by index, first on resource objects and then
 * through the editor engine. The resource tests build the object on no folder, on the shipped
 * folder and on a temporary folder with bad entries, so a lookup either falls back to a standard
 * shape, loads a picture or stays empty. The engine tests share the process-wide editor and shape
 * engines, so they note whether these ran, stop them to reach a known start, and put the running
 * state back at the end. Ownership runs through all of it: picture pointers are counted and
 * destroyed with their last handle, standard ones are not.
 */
#include "shape/editor/editorengine.h"
#include "shape/editor/editorresources.h"

#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/ui/window.h"
#include "shape/form/shapeengine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using Qel::Memory::SharedCursor;
using Qel::Shape::EditorEngine;
using Qel::Shape::EditorResources;

// The pointer numbers the editor shows a standard shape for, by index.
struct StandardEntry
{
    int index;
    UINT id;
};
// Indices without a row here are expected to be owned pictures by the shipped-folder test, so a
// new standard shape needs its row or that test fails.
constexpr StandardEntry kStandard[] = {{0, QEL_IDC_ARROW},    {1, QEL_IDC_SIZENWSE}, {2, QEL_IDC_SIZENS},
                                       {3, QEL_IDC_SIZENESW}, {4, QEL_IDC_SIZEWE},   {5, QEL_IDC_SIZEALL},
                                       {8, QEL_IDC_CROSS},    {21, QEL_IDC_IBEAM},   {23, QEL_IDC_NO},
                                       {28, QEL_IDC_HAND},    {30, QEL_IDC_WAIT}};

bool IsStandardIndex(int index)
{
    for (const StandardEntry& s : kStandard)
        if (s.index == index) return true;
    return false;
}

TEST(EditorResources, TheStandardCursorsAnswerWithoutTheResourceFolder)
{
    const EditorResources resources{CQelStringW()};
    for (const StandardEntry& s : kStandard) {
        SCOPED_TRACE(s.index);
        const SharedCursor cursor = resources.GetCursorAt(s.index);
        EXPECT_EQ(cursor.Get(), QelStandardCursor(s.id));
        // The last handle of an owned cursor destroys it, so a handle to a shared standard shape
        // must not own it.
        EXPECT_FALSE(cursor.IsOwned());
    }
    // The editor's own pictures are missing here; past the list nothing.
    for (int index : {6, 7, 24, 25, 29, 31, -1})
        EXPECT_TRUE(resources.GetCursorAt(index).IsEmpty()) << index;
    // Handle pictures have no standard shape to fall back on: without a folder the image is empty
    // and its width 0.
    EXPECT_TRUE(resources.GetHandleImage(true, 0).IsEmpty());
    EXPECT_EQ(resources.GetHandleImageWidth(0), 0);
}

// The program's own resource folder fills every entry: picture pointers
// are owned and their hot spots lie inside their pictures.
TEST(EditorResources, TheShippedFolderFillsEveryCursorAndHandleImage)
{
    const EditorResources resources{CQelStringW(u"${Common}")};
    for (int index = 0; index < EditorResources::kCursorCount; ++index) {
        SCOPED_TRACE(index);
        const SharedCursor cursor = resources.GetCursorAt(index);
        ASSERT_FALSE(cursor.IsEmpty());
        EXPECT_EQ(cursor.IsOwned(), !IsStandardIndex(index));
        SIZE size{};
        POINT hot{};
        // The query fails for standard shapes and leaves size and hot spot at zero. The loop
        // therefore moves on before the size checks, which would fail on 0 > 0.
        EXPECT_EQ(QelGetCursorInfo(cursor.Get(), &size, &hot) != FALSE, !IsStandardIndex(index));
        if (!cursor.IsOwned()) continue;
        EXPECT_GT(size.cx, 0);
        EXPECT_GE(hot.x, 0);
        EXPECT_GE(hot.y, 0);
        // The bound is strict because columns run from 0 to cx - 1; a hot spot equal to the width
        // already lies outside.
        EXPECT_LT(hot.x, size.cx);
        EXPECT_LT(hot.y, size.cy);
    }
    for (int kind = 0; kind < EditorResources::kHandleImageKinds; ++kind)
        EXPECT_EQ(resources.GetHandleImageWidth(kind), 9) << kind;
    // Two entries never share one picture.
    EXPECT_NE(resources.GetCursorAt(24).Get(), resources.GetCursorAt(25).Get());
}

// The kind of picture each knob shows: active, inactive and in crop mode.
TEST(EditorResources, KnobsShowTheirHandleImageKinds)
{
    struct Case
    {
        int knob, active, inactive, crop;
    };
    // Row {1, 2, 6, 10} reads: knob 1 shows kind 2 when active, 6 when inactive and 10 while
    // cropping. Knob 8 goes back to its active kind in crop mode, and knobs 9 to 13 keep one kind
    // throughout.
    const Case cases[] = {{0, 0, 4, 11}, {6, 0, 4, 11}, {1, 2, 6, 10}, {7, 2, 6, 10}, {8, 1, 5, 1},
                          {9, 3, 3, 3},  {10, 7, 7, 7}, {11, 8, 8, 8}, {12, 9, 9, 9}, {13, 0, 0, 0}};
    const EditorResources resources{CQelStringW(u"${Common}")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.knob);
        // Addresses are compared, so both lookups must hand out the same picture object and not an
        // equal copy.
        EXPECT_EQ(resources.GetHandleImage(true, c.knob).Get(),
                  resources.GetHandleImageOfKind(c.active).Get());
        EXPECT_EQ(resources.GetHandleImage(false, c.knob).Get(),
                  resources.GetHandleImageOfKind(c.inactive).Get());
        EXPECT_EQ(resources.GetCropHandleImage(c.knob).Get(), resources.GetHandleImageOfKind(c.crop).Get());
        // Two empty handles would also compare equal; this makes sure that the active comparison
        // was between real pictures.
        EXPECT_FALSE(resources.GetHandleImage(true, c.knob).IsEmpty());
    }
    // Each kind has a picture of its own.
    EXPECT_NE(resources.GetHandleImageOfKind(0).Get(), resources.GetHandleImageOfKind(4).Get());
}

// A folder of our own: pictures that are missing, cannot be read, have their
// hot spot outside or name a file outside the folder leave their entry
// empty; the others load, and indices 24 and 25 show pointers 220 and 219.
class EditorResourcesFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Leftovers of an aborted run do no harm, as the files are overwritten.
        root = std::filesystem::temp_directory_path() / ("editorres-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "ShapeEditorRes");
        const std::filesystem::path shipped =
            std::filesystem::path(QelProgramDataFolder()) / "ShapeEditorRes";
        for (const char* name : {"cursor-219.png", "cursor-220.png", "cursor-202.png", "handle-101.png"})
            std::filesystem::copy_file(shipped / name, root / "ShapeEditorRes" / name,
                                       std::filesystem::copy_options::overwrite_existing);
        std::ofstream(root / "ShapeEditorRes" / "broken.png") << "not a picture";
        std::ofstream(root / "ShapeEditorRes" / "handle-112.png") << "not a picture";
        // Rows 221, 222, 224, 201 and 202 each break one rule and belong to indices 26, 27, 29, 6
        // and 7. Row 201 names a picture that does exist, so only the way its path leaves the
        // folder can empty it. Row 209 uses the same picture with a good hot spot, which shows
        // that the picture itself can be read.
        std::ofstream(root / "ShapeEditorRes" / "cursors.txt") << "# number file x y\n"
                                                                  "219 cursor-219.png 1 2\n"
                                                                  "220 cursor-220.png 3 4\n"
                                                                  "221 missing.png 0 0\n"
                                                                  "222 broken.png 0 0\n"
                                                                  "224 cursor-202.png 40 4\n"
                                                                  "201 ../ShapeEditorRes/cursor-202.png 1 1\n"
                                                                  "202 cursor-202.png\n"
                                                                  "209 cursor-202.png 5 6\n";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    static POINT HotSpot(const SharedCursor& cursor)
    {
        // Starts at -1, -1, which no row uses, so a failed query cannot pass for a real hot spot.
        // ASSERT macros need a void function, hence the EXPECT below.
        POINT hot{-1, -1};
        EXPECT_TRUE(QelGetCursorInfo(cursor.Get(), nullptr, &hot));
        return hot;
    }

    std::filesystem::path root;
};

TEST_F(EditorResourcesFolderTest, BadEntriesStayEmptyAndTheOthersLoad)
{
    const std::u16string folder = QelUtf8ToUtf16(root.string());
    EditorResources resources{CQelStringW(folder.c_str())};
    const SharedCursor grabbing = resources.GetCursorAt(24);
    const SharedCursor grab = resources.GetCursorAt(25);
    ASSERT_TRUE(grabbing.IsOwned());
    ASSERT_TRUE(grab.IsOwned());
    // Each row has its own coordinates, so a mix-up of the pair shows: index 24 must give 3, 4
    // from row 220, where plain numeric order would give 1, 2 from row 219.
    EXPECT_EQ(HotSpot(grabbing).x, 3);
    EXPECT_EQ(HotSpot(grabbing).y, 4);
    EXPECT_EQ(HotSpot(grab).x, 1);
    EXPECT_EQ(HotSpot(grab).y, 2);
    // This is the last row of the list, so the bad rows before it must not end the reading.
    EXPECT_EQ(HotSpot(resources.GetCursorAt(14)).x, 5); // pointer 209
    // missing, broken, hot spot outside, outside the folder, no hot spot
    for (int index : {26, 27, 29, 6, 7})
        EXPECT_TRUE(resources.GetCursorAt(index).IsEmpty()) << index;
    EXPECT_EQ(resources.GetCursorAt(0).Get(), QelStandardCursor(QEL_IDC_ARROW));
    // The corner picture loads; the crop corner's cannot be read.
    EXPECT_EQ(resources.GetHandleImageWidth(0), 9);
    // One knob, three outcomes: the active picture has a readable file, the crop picture's file
    // holds plain text, and for the inactive one no file was put into the folder.
    EXPECT_FALSE(resources.GetHandleImage(true, 2).IsEmpty());
    EXPECT_TRUE(resources.GetCropHandleImage(2).IsEmpty());
    EXPECT_TRUE(resources.GetHandleImage(false, 2).IsEmpty());
    // A kind is added once: a second time is refused with the loader's text.
    try {
        // The constructor has already filled kind 0 from the folder, so the key alone is refused,
        // whatever picture comes with it.
        resources.AddHandleImage(0, {});
        ADD_FAILURE() << "a kind added twice";
    } catch (const std::invalid_argument& refused) {
        EXPECT_STREQ(refused.what(), "이미 등록된 키");
    }
}

TEST_F(EditorResourcesFolderTest, TheLastHandleOfAnOwnedCursorDestroysItAfterTheResources)
{
    const std::u16string folder = QelUtf8ToUtf16(root.string());
    // Declared outside the block so that it outlives the resources object.
    SharedCursor kept;
    {
        const EditorResources resources{CQelStringW(folder.c_str())};
        kept = resources.GetCursorAt(24);
        // One reference belongs to the resources' own entry, the other to this handle.
        EXPECT_EQ(kept.GetCount(), 2);
    }
    // The holder is gone; the handle still shows the picture.
    EXPECT_TRUE(QelGetCursorInfo(kept.Get(), nullptr, nullptr));
    // Read before the release, since the handle gives up its cursor there. Afterwards the raw
    // value serves only to ask whether the cursor still exists.
    const HCURSOR raw = kept.Get();
    kept.Release();
    EXPECT_FALSE(QelGetCursorInfo(raw, nullptr, nullptr));
}

TEST(EditorEngine, AnswersCursorsAndHandleSidesOnlyWhileInitialised)
{
    EditorEngine* engine = EditorEngine::Instance();
    const bool was = engine->IsInitialized();
    // Runs whether or not the engine was started, so stopping a stopped engine has to be harmless.
    engine->Terminate();
    EXPECT_TRUE(engine->GetCursor(0).IsEmpty());
    EXPECT_EQ(engine->GetHandleImageWidth(0), 0);
    engine->Initialize(914400.0f, CQelStringW(u"${Common}"));
    // Index 31 stands for the arrow.
    EXPECT_EQ(engine->GetCursor(31).Get(), QelStandardCursor(QEL_IDC_ARROW));
    EXPECT_EQ(engine->GetCursor(2).Get(), QelStandardCursor(QEL_IDC_SIZENS));
    EXPECT_TRUE(engine->GetCursor(24).IsOwned());
    EXPECT_TRUE(engine->GetCursor(32).IsEmpty());
    // The width is 9 only while the engine holds its pictures; after Terminate the same call
    // answers 0.
    EXPECT_EQ(engine->GetHandleImageWidth(11), 9);
    engine->Terminate();
    EXPECT_EQ(engine->GetHandleImageWidth(11), 0);
    if (was) engine->Initialize();
}

// Counts its living instances, so that a test can see when the engine drops its last reference.
// The cursor it answers is always empty, as only its lifetime matters.
class CountingCursors final : public Qel::Shape::Editor::ContentsCursorManager
{
public:
    explicit CountingCursors(int& alive) : m_alive(alive) { ++m_alive; }
    ~CountingCursors() override { --m_alive; }
    SharedCursor GetCursor(const Qel::Shape::Contents*) override { return SharedCursor(); }

private:
    // Refers to the test's own counter, which must outlive every instance.
    int& m_alive;
};

// The engine starts the shape engine only when nothing started it, stops
// only what it started, and keeps the two shared objects until Terminate.
TEST(EditorEngine, StartsTheShapeEngineOnceAndKeepsTheSharedObjects)
{
    EditorEngine* engine = EditorEngine::Instance();
    Qel::Shape::ShapeEngine* shapes = Qel::Shape::ShapeEngine::Instance();
    const bool was = engine->IsInitialized();
    const bool shapesWere = shapes->initialised;
    engine->Terminate();
    // Stopped directly, because the editor engine leaves a shape engine alone that it did not
    // start.
    shapes->Uninitialize();

    int alive = 0;
    Qel::Memory::SharePtr<Qel::Shape::Editor::ContentsCursorManager> cursors =
        Qel::Memory::SharePtr<Qel::Shape::Editor::ContentsCursorManager>::Adopt(
            std::make_unique<CountingCursors>(alive));
    auto factory = Qel::Memory::SharePtr<Qel::Shape::FormFactory>::Adopt(Qel::Shape::FormFactory::Create());
    Qel::Shape::FormFactory* given = factory.Get();
    engine->Initialize(12700.0f, CQelStringW(), {}, factory, cursors);
    // With the test's own references gone, the engine's are the only ones left, so a count of 1
    // below proves that it keeps the object.
    cursors.Release();
    factory.Release();
    EXPECT_TRUE(shapes->initialised);
    EXPECT_FLOAT_EQ(shapes->unitsPerInch, 12700.0f);
    EXPECT_EQ(&engine->GetFormFactory(), given);
    EXPECT_EQ(alive, 1);
    engine->Terminate();
    EXPECT_FALSE(shapes->initialised);
    EXPECT_EQ(alive, 0);

    // A shape engine started by the program stays as it is.
    shapes->Initialize({}, 914400.0f, CQelStringW(), nullptr);
    engine->Initialize(12700.0f);
    // The editor engine asked for 12700, but the shape engine was already running and keeps its
    // 914400.
    EXPECT_FLOAT_EQ(shapes->unitsPerInch, 914400.0f);
    engine->Terminate();
    EXPECT_TRUE(shapes->initialised);

    // Comes before the editor engine's restart; in the other order it could stop the shape engine
    // that the editor engine has just started.
    if (!shapesWere) shapes->Uninitialize();
    if (was) engine->Initialize();
}

} // namespace

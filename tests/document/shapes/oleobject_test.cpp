/*
 * Exercises embedded objects without a real object server: placement, locks, cached bytes,
 * preview, properties and the editor. A fake client item, installed through the client item
 * factory, supplies a small picture as preview and notes renderings and verbs in one shared log.
 * The fixture resets that log and removes the factory before each test, so an object has no client
 * item until the test installs the factory. For the preview checks the object is drawn into an
 * image and single pixels are read back.
 */
#include "document/model/docengine.h"
#include "document/shapes/oleclientitem.h"
#include "document/shapes/oleobject.h"
#include "document/shapes/oleobjecteditor.h"
#include "document/shapes/pagetextcontext.h"
#include "foundation/property/propertybag.h"
#include "platform/base/convert.h"
#include "shape/editor/editorengine.h"
#include "shape/form/formbag.h"
#include "shape/form/picture.h"
#include "shape/form/propertybagops.h"
#include "shape/form/worldtransform.h"
#include "shape/render/imagesource.h"
#include "shape/style/imagebrush.h"
#include "shape/style/shapesurface.h"
#include "tests/document/formdrawing.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

namespace {

// Placement units per inch. At 96 pixels per inch, one pixel is 9525 units.
constexpr float kOleInch = 914400.0f;

// A stand-in client item: counts the preview renderings and activations.
struct FakeItemLog
{
    int renders = 0;
    int verbs = 0;
    int lastVerb = 0;
    bool verbSucceeds = true;
    DWORD colour = 0xFF3060C0;
};
// Shared by the fake items, because the factory gives each item away and the test keeps no pointer
// to it. SetUp assigns a fresh log, so counts do not leak from one test into the next.
FakeItemLog g_log;

class FakeClientItem : public IZorOleClientItem
{
public:
    void SetOwner(CZorOleObject*) override {}
    IZorOleService* GetService() override { return nullptr; }
    int GetLinkUpdateOptions() override { return 3; }
    void SetLinkUpdateOptions(int) override {}
    bool LoadFromBytes(const BYTE*, size_t) override { return true; }
    bool SaveToStorage() override { return true; }
    Render::ImageSourcePtr RenderPreview() override
    {
        ++g_log.renders;
        // The picture is 16 by 12 pixels in a single colour. The preview test relies on both: the
        // width gives the expected imgW, and the colour the expected pixel.
        return Render::ImageSourceRegistry::Acquire(
            CQelStringW(u"object-preview.png"),
            ShapeTest::Bytes(ShapeTest::EncodedPicture(16, 12, g_log.colour)), true);
    }
    bool DoVerbWithOwner(int verb) override
    {
        ++g_log.verbs;
        g_log.lastVerb = verb;
        return g_log.verbSucceeds;
    }
    void SetExtent(const SizeF&) override {}
    void* GetOleObject() override { return nullptr; }
};

std::unique_ptr<IZorOleClientItem> MakeFakeItem(IUnknown*)
{
    return std::make_unique<FakeClientItem>();
}

// Yields a non-null site pointer with no IUnknown behind it, so it can be passed and stored but
// not called.
IUnknown* FakeSite()
{
    static int site;
    return reinterpret_cast<IUnknown*>(&site);
}

class OleObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DocEngine::Initialize(*DocEngineObject());
        StartPageTextServices();
        g_log = FakeItemLog();
        SetOleClientItemFactory(nullptr);
    }
    void TearDown() override { SetOleClientItemFactory(nullptr); }
};

// Converts the page size from units to inches and then to pixels at 96 per inch times the scale. A
// page of 6 by 4 inches at scale 0.5 becomes 288 by 192 pixels. Only the width and height of the
// page are used, not its position.
Render::ImagePtr DrawToImage(Form& form, const OptRectF& page, float scale)
{
    return DocDraw::DrawForm(form, int(page.width / kOleInch * 96 * scale),
                             int(page.height / kOleInch * 96 * scale), scale);
}

using DocDraw::Keep;
using DocDraw::PixelRgb;

} // namespace

TEST_F(OleObjectTest, PlacementDropsRotationAndFlipsAndHitTestIsHalfOpen)
{
    CZorOleObject object(FakeSite());
    EXPECT_EQ(object.GetTransform().frame, (OptRectF{1, 0, 0, 4 * kOleInch, 3 * kOleInch}));
    // Negative sizes are turned into a normal frame: x = 5 with width -2 inches becomes left edge
    // 3 and width 2, and y = 4 with height -1 becomes top 3 and height 1. The 30 degrees are
    // dropped.
    object.SetTransform(Transformation(OptRectF{1, 5 * kOleInch, 4 * kOleInch, -2 * kOleInch, -kOleInch},
                                       Qel::Util::Degree(30)));
    const Transformation& t = object.GetTransform();
    EXPECT_EQ(float(t.rotation), 0.0f);
    EXPECT_EQ(t.frame, (OptRectF{1, 3 * kOleInch, 3 * kOleInch, 2 * kOleInch, kOleInch}));

    Surface surface(Render::SizeI{2, 2}, PointF{0, 0}, nullptr, nullptr);
    struct Case
    {
        float x, y;
        bool hit;
    } cases[] = {{3 * kOleInch, 3 * kOleInch, true},
                 {5 * kOleInch - 1, 4 * kOleInch - 1, true},
                 {5 * kOleInch, 3.5f * kOleInch, false},
                 {4 * kOleInch, 4 * kOleInch, false},
                 {3 * kOleInch - 1, 3 * kOleInch, false}};
    // The object covers 3 to 5 inches across and 3 to 4 inches down. Its left and top edges belong
    // to it, its right and bottom edges do not. The coordinates stay well below the range where a
    // float loses whole units, so one unit less than 5 inches is still a distinct point and hits.
    for (const Case& c : cases)
        EXPECT_EQ(object.HitTest(surface, PointF{c.x, c.y}, true), c.hit) << c.x << "," << c.y;

    // The rectangle operation itself, with negative sizes.
    const OptRectF flipped{1, 10, 10, -10, -10};
    // Starting at 10 with size -10, the rectangle covers 0 up to, but not including, 10 in both
    // directions.
    EXPECT_TRUE(flipped.Contains(0, 0));
    EXPECT_FALSE(flipped.Contains(10, 5));
    EXPECT_FALSE(flipped.Contains(5, 10));
    // With 0 as its first field the rectangle contains nothing, though 1,1 lies within its 10 by
    // 10 size.
    EXPECT_FALSE((OptRectF{0, 0, 0, 10, 10}).Contains(1, 1));
}

TEST_F(OleObjectTest, FixedLocksReadSetAndIgnoreWrites)
{
    CZorOleObject object(FakeSite());
    // Each of these locks is cleared first and must still read as set, so the write is ignored.
    // The two locks checked after the loop read as unset, which shows that IsLocked does not
    // simply answer true.
    for (unsigned lock : {0u, 1u, 5u, 6u, 7u, 10u, 11u, 12u}) {
        object.SetLocked(lock, false);
        EXPECT_TRUE(object.IsLocked(lock)) << lock;
    }
    EXPECT_FALSE(object.IsLocked(LockNoDrilldown));
    EXPECT_FALSE(object.IsLocked(14));
    object.SetLocked(LockNoMove, true);
    EXPECT_TRUE(object.IsLocked(LockNoMove));
    EXPECT_TRUE(object.GetPreviewPicture()->IsLocked(LockNoMove)); // the picture's
}

TEST_F(OleObjectTest, CloneOwnsItsCacheEntryAndBytesStayUnchanged)
{
    CZorBinCacheManager* cache = GetBinaryCache();
    ASSERT_NE(cache, nullptr);
    const BYTE original[] = {0xD0, 0xCF, 0x11, 0xE0, 1, 2, 3};
    auto object = std::make_unique<CZorOleObject>(FakeSite());
    object->StoreBytes(original, sizeof original);
    object->SetName(u"Object 3");
    // Storing bytes gives the object a cache entry, with an id of 0 or more. The comparison of ids
    // below says something about separate entries only if the original has one.
    ASSERT_GE(object->GetData().cacheId, 0);

    std::unique_ptr<Form> copy = object->Clone();
    auto& clone = static_cast<CZorOleObject&>(*copy);
    EXPECT_NE(clone.GetData().cacheId, object->GetData().cacheId);
    EXPECT_NE(clone.GetPreviewPicture().Get(), object->GetPreviewPicture().Get());
    EXPECT_EQ(clone.GetName(), CQelStringW(u"Object 3"));
    size_t size = 0;
    const BYTE* bytes = clone.GetStoredBytes(&size);
    ASSERT_EQ(size, sizeof original);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size),
              std::vector<BYTE>(original, original + sizeof original));

    // Changing one copy's bytes leaves the other's as they are; dropping the
    // original leaves the clone's.
    const BYTE changed[] = {9, 9};
    clone.StoreBytes(changed, sizeof changed);
    // The pointer and size are fetched again after each change, because a pointer obtained before
    // StoreBytes or before the original's destruction should not be relied on.
    bytes = object->GetStoredBytes(&size);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size),
              std::vector<BYTE>(original, original + sizeof original));
    object.reset();
    bytes = clone.GetStoredBytes(&size);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), std::vector<BYTE>(changed, changed + sizeof changed));

    // A package part handed to a server goes through a private file of the
    // cache, never a fixed name.
    const CQelStringW path = cache->GetFilePath(clone.GetData().cacheId, u"xlsx");
    const std::string file = QelUtf16ToUtf8(path.GetString());
    EXPECT_EQ(file.substr(file.size() - 5), ".xlsx");
    // A second entry with the same two bytes gets another path, so the path belongs to the entry
    // and not to its content.
    EXPECT_NE(cache->GetFilePath(cache->Add(changed, 2), u"xlsx"), path);
    std::ifstream in(file, std::ios::binary);
    // Both changed bytes are 9, so the file must hold exactly two tab characters: the clone's
    // current content, not the bytes it was cloned with.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("\x09\x09"));
    EXPECT_TRUE(cache->GetFilePath(clone.GetData().cacheId, u"").IsEmpty());
}

TEST_F(OleObjectTest, PreviewIsRenderedOnlyWhenMissingAndDrawn)
{
    const OptRectF page{1, 0, 0, 6 * kOleInch, 4 * kOleInch};
    // Without an object server there is no client item: the object draws
    // its preview as it is (here: none yet) and cannot be opened.
    CZorOleObject lonely(FakeSite());
    EXPECT_EQ(lonely.GetClientItem(), nullptr);
    // Nothing is checked on the image; the point is that drawing works with neither a client item
    // nor a preview.
    DrawToImage(lonely, page, 0.5f);
    EXPECT_FALSE(lonely.Activate());

    SetOleClientItemFactory(&MakeFakeItem);
    CZorOleObject object(FakeSite());
    object.GetData().embedded = 1;
    object.SetTransform(
        Transformation(OptRectF{1, kOleInch, kOleInch, 4 * kOleInch, 2 * kOleInch}, Qel::Util::Degree(0)));
    const Render::ImagePtr first = DrawToImage(object, page, 0.5f);
    Keep(first, "ole-preview");
    EXPECT_EQ(g_log.renders, 1);
    // At scale 0.5 an inch is 48 pixels, so the object spans 48 to 240 across and 48 to 144 down.
    // Its centre is 144,96, while 20,20 lies above and to the left of it.
    EXPECT_EQ(PixelRgb(first, 144, 96), 0x3060C0u);    // inside the object
    EXPECT_EQ(PixelRgb(first, 20, 20) & 0xFFFFFF, 0u); // outside: nothing drawn
    // The preview's 16 pixels at 96 per inch are a sixth of an inch, or 152400 units.
    EXPECT_FLOAT_EQ(object.GetData().imgW, 16 / 96.0f * kOleInch);
    DrawToImage(object, page, 0.5f);
    EXPECT_EQ(g_log.renders, 1); // kept
    // Dropping the preview makes it missing again, so the next drawing asks the client item once
    // more and the count goes from 1 to 2.
    object.InvalidatePreview();
    DrawToImage(object, page, 0.5f);
    EXPECT_EQ(g_log.renders, 2);

    // Activation: in place for embedded content, open for icons and links.
    EXPECT_TRUE(object.Activate());
    EXPECT_EQ(g_log.lastVerb, -1);
    // Aspect 4 is the icon case. The object is still embedded, yet the verb changes from -1 to -2,
    // so the aspect outweighs the embedded flag.
    object.SetDrawAspect(4);
    EXPECT_TRUE(object.Activate());
    EXPECT_EQ(g_log.lastVerb, -2);
    // Activate passes on the item's answer, so a verb that fails makes the activation fail too.
    g_log.verbSucceeds = false;
    EXPECT_FALSE(object.Activate());

    // An icon is rendered once and reused, even after the fill is dropped.
    CZorOleObject icon(FakeSite(), 1, GUID{}, u"/nowhere/file.bin", 4, {}, 2540, 2540);
    // The extent of 2540 becomes one inch, so it is given in hundredths of a millimetre: 2540
    // times 360 units is 914400.
    EXPECT_EQ(icon.GetTransform().frame.width, kOleInch);
    EXPECT_EQ(icon.GetData().ruzuAsIcon, 1);
    // The count still holds the two renderings of the other object, so it is cleared before the
    // icon is drawn.
    g_log.renders = 0;
    DrawToImage(icon, page, 0.5f);
    icon.InvalidatePreview();
    DrawToImage(icon, page, 0.5f);
    EXPECT_EQ(g_log.renders, 1);
}

TEST_F(OleObjectTest, PropertiesAndSwap)
{
    CZorOleObject object(FakeSite());
    std::unique_ptr<Qel::Property::PropertyBag> owned = Qel::Property::CreateBag(false);
    Qel::Property::PropertyBag& bag = *owned;
    object.ExportProperties(bag, nullptr);
    EXPECT_TRUE(bag.IsMerged());
    EXPECT_TRUE(bag.HasValue(FormBagKey::Locks));
    EXPECT_TRUE(bag.HasValue(FormBagKey::Placement));

    CZorOleObject other(FakeSite());
    other.GetData().progId = u"Sheet.12";
    // This pointer refers to no client item and must not be called. It only has to be non-null, so
    // that the null found in object after the swap shows that the item pointer does not travel
    // with progId.
    other.GetData().clientItemFace = reinterpret_cast<IZorOleClientItem*>(&other);
    object.SwapData(other);
    EXPECT_EQ(object.GetData().progId, CQelStringW(u"Sheet.12"));
    EXPECT_EQ(object.GetData().clientItemFace, nullptr);
    EXPECT_TRUE(other.GetData().progId.IsEmpty());
}

// The editor of a selected object: nothing of it is hit, the pointer is the
// editor engine's "object that moves", a double click activates the object
// (and fails where no program runs it), and no other input is taken.
TEST_F(OleObjectTest, TheObjectEditorOnlyActivatesTheObject)
{
    Qel::Shape::EditorEngine& engine = *Qel::Shape::EditorEngine::Instance();
    // The editor engine is shared by the process. The test starts it only if it is not running and
    // terminates it only in that case, leaving it as it was found.
    const bool started = !engine.IsInitialized();
    if (started) engine.Initialize();
    CZorOleObject lonely(FakeSite());
    std::unique_ptr<CZorOleObjectEditor> editor = lonely.CreateEditor(3);
    ASSERT_TRUE(editor);
    EXPECT_EQ(&editor->GetGraphic(), &lonely);
    EXPECT_EQ(editor->GetValue(), 3);
    // The point 10,10 lies inside the default frame of 4 by 3 inches, so the empty result comes
    // from the editor and not from a miss.
    const ZorOleEditorHit hit = editor->HitTest(Qel::Shape::PointF{10, 10});
    EXPECT_EQ(hit.code, 0);
    EXPECT_EQ(hit.object, nullptr);
    EXPECT_EQ(editor->GetCursor().Get(), engine.GetCursor(6).Get());
    EXPECT_FALSE(editor->OnLButtonDblClk()); // no object server: it says so
    EXPECT_FALSE(editor->OnLButtonUp());
    EXPECT_FALSE(editor->OnRButtonDblClk());
    EXPECT_FALSE(editor->OnKeyDown(13));
    EXPECT_FALSE(editor->IsTracking());
    EXPECT_FALSE(editor->IsTextHit());

    SetOleClientItemFactory(&MakeFakeItem);
    CZorOleObject object(FakeSite());
    object.GetData().embedded = 1;
    g_log.verbSucceeds = true;
    // The double click goes through the object to its client item, which receives verb -1 for
    // embedded content and reports success. The temporary editor lives until the end of this
    // statement, long enough for the call.
    EXPECT_TRUE(object.CreateEditor(0)->OnLButtonDblClk());
    EXPECT_EQ(g_log.lastVerb, -1);
    if (started) engine.Terminate();
}

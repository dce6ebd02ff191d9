// A slide's OLE object takes its picture from its legacy twin and writes the
// twin back; the slide readers and writers reach the legacy drawing through
// the registered reader and writer.
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/oleobject.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/vml/vmlimport.h"
#include "formats/ooxml/vml/vmloleobject.h"
#include "formats/ooxml/vml/vmlsetup.h"
#include "ooxml/ooxmlids.h"
#include "shape/form/picture.h"
#include "shape/style/color.h"
#include "shape/style/imagebrush.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/ooxml/vml/vmlfixture.h"

#include <gtest/gtest.h>

using namespace FormatsTest;
using namespace Qel::Shape;

TEST(VmlOleObject, SlideObjectsTakeAndGiveTheirTwin)
{
    DeckFixture deck(WithLegacyDrawing(
        Drawing("<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
                "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t75\" filled=\"f\" stroked=\"f\">"
                "<v:imagedata r:id=\"rId1\" chromakey=\"#ff00ff\"/></v:shape>"),
        true));
    ElementPtr oleObj = Parse(OOXML::El::p_oleObj, "<p:oleObj spid=\"_x0000_s1025\" showAsIcon=\"1\"/>");
    CZorOleObject ole(nullptr);
    ole.GetData().ruzuAsIcon = 1;
    EXPECT_EQ(ImportOleObjectLegacyPicture(oleObj.get(), deck.Reading(1), ole), 1);
    ASSERT_TRUE(ole.GetPreviewPicture().Get());
    EXPECT_TRUE(ole.GetData().iconImage.Get());
    ASSERT_TRUE(ole.GetTransparentColor().Get());
    EXPECT_EQ(*ole.GetTransparentColor(), Color::FromRgb(255, 0, 255));
    // A part without a drawing leaves the object as it is.
    CZorOleObject plain(nullptr);
    const Picture* before = plain.GetPreviewPicture().Get();
    EXPECT_EQ(ImportOleObjectLegacyPicture(oleObj.get(), deck.Reading(2), plain), 1);
    EXPECT_EQ(plain.GetPreviewPicture().Get(), before);

    MediaExportContext media;
    CSlidePart& slide3 = deck.Reading(3);
    slide3.mediaContext = &media;
    EXPECT_EQ(ExportOleObjectLegacyDrawing(slide3, *deck.Page(3), ole), 1);
    EXPECT_EQ(QelUtf16ToUtf8(ole.GetData().spid.GetString()), "_x0000_s1026");
    CZorOleObject back(nullptr);
    ElementPtr written = Parse(OOXML::El::p_oleObj, "<p:oleObj spid=\"_x0000_s1026\"/>");
    EXPECT_EQ(ImportOleObjectLegacyPicture(written.get(), slide3, back), 1);
    ASSERT_TRUE(back.GetPreviewPicture().Get());
    ASSERT_NE(back.GetPreviewPicture()->GetImageBrush(), nullptr);
    EXPECT_TRUE(back.GetPreviewPicture()->GetImageBrush()->GetImageSource().Get());
    EXPECT_FALSE(back.GetData().iconImage.Get());
}

TEST(VmlOleObject, SlideReadersReachTheLegacyDrawing)
{
    const VmlRegistration registration;
    ASSERT_TRUE(GetPartElementReaders().legacyDrawing);
    ASSERT_TRUE(GetPartElementWriters().legacyDrawing);
    DeckFixture deck(WithLegacyDrawing(Drawing("<v:polyline points=\"0,0 9pt,9pt 18pt,0\"/>")));
    CSlidePart& slide = deck.Reading(1);
    EXPECT_EQ(GetPartElementReaders().legacyDrawing(FindLegacyDrawingRoot(slide.GetPackagePart()), slide), 1);
    ASSERT_EQ(deck.Page(1)->GetInk().GetCount(), 1);
    deck.Page(2)->GetInk().Append(Qel::Shape::IdPolicy::Keep, deck.Page(1)->GetInk().GetAt(0));
    CSlidePart& other = deck.Reading(2);
    EXPECT_EQ(GetPartElementWriters().legacyDrawing(other, *deck.Page(2)), 1);
    EXPECT_NE(FindLegacyDrawingRoot(other.GetPackagePart()), nullptr);
}

// A save keeps the spid an object was read with ("_x0000_s1025", which lies
// in the block of the drawing it makes); saved again, the object's twin is
// still written as it was read (its picture named by o:relid, its title) and
// under the same spid.
TEST(VmlOleObject, ATwinSavedAgainKeepsHowItWasRead)
{
    DeckFixture deck(WithLegacyDrawing(
        Drawing("<o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" data=\"1\"/></o:shapelayout>"
                "<v:shape id=\"_x0000_s1025\" type=\"#_x0000_t75\">"
                "<v:imagedata o:relid=\"rId1\" o:title=\"Logo\"/></v:shape>"),
        true));
    ElementPtr oleObj = Parse(OOXML::El::p_oleObj, "<p:oleObj spid=\"_x0000_s1025\"/>");
    CZorOleObject ole(nullptr);
    ole.GetData().spid = CQelStringW(u"_x0000_s1025"); // as the object's reader gives it
    ASSERT_EQ(ImportOleObjectLegacyPicture(oleObj.get(), deck.Reading(1), ole), 1);

    MediaExportContext media;
    for (int save : {2, 3}) {
        SCOPED_TRACE(save);
        // Each save numbers its drawings and their shapes afresh.
        deck.document->GetPresentation()->legacyDrawingCounter = 0;
        deck.Page(1)->LegacyShapeCounter() = 0;
        CSlidePart& target = deck.Reading(save);
        target.mediaContext = &media;
        ASSERT_EQ(ExportOleObjectLegacyDrawing(target, *deck.Page(1), ole), 1);
        EXPECT_EQ(QelUtf16ToUtf8(ole.GetData().spid.GetString()), "_x0000_s1025");
        OOXML::CSDObject* root = FindLegacyDrawingRoot(target.GetPackagePart());
        ASSERT_NE(root, nullptr);
        const OOXML::CSDObject* shape = root->GetFirstChild(OOXML::El::v_shape);
        ASSERT_NE(shape, nullptr);
        const OOXML::CSDObject* image = shape->GetFirstChild(OOXML::El::v_imagedata);
        ASSERT_NE(image, nullptr);
        EXPECT_NE(image->GetAttributeText(OOXML::At::o_relid), nullptr);
        EXPECT_EQ(image->GetAttributeText(OOXML::At::r_id), nullptr);
        const char* title = image->GetAttributeText(OOXML::At::o_title);
        EXPECT_STREQ(title ? title : "", "Logo");
    }
}

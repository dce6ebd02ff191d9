/*
 * Reads picture fills from p:blipFill markup into ImageBrush objects and writes them back,
 * comparing values, markup and files on disk. The fixture gives each test a slide part with one
 * embedded PNG; Fill makes the given markup the slide's root element, and Read imports it from
 * there, so relationship ids in the markup resolve through that slide. Tests inspect the brush and
 * then hand it to DrawingBlipFillExport, with a PictureExportContext where pictures or links must
 * reach a package, or with a null one where only attributes matter. The linked picture fetcher is
 * registered outside the fixture, so the test that sets it also has to clear it.
 */
#include "formats/ooxml/drawingml/shape/drawingblipfill.h"
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "foundation/memory/uniqueptr.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "platform/base/tempfile.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/imagesource.h"
#include "shape/render/renderengine.h"
#include "shape/style/art.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectlist.h"
#include "shape/style/filloverlay.h"
#include "shape/style/imagebrush.h"
#include "tests/shape/render/rendertesthelpers.h"
#include "tests/shape/style/themetesthelpers.h"

#include "../../../testelements.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace OOXML;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using FormatsTest::Attr;
using FormatsTest::ChildNames;
using FormatsTest::Parse;

namespace {

// Keeps only the low byte of each character, so the result is right for ASCII alone. That is
// enough for the relationship ids, part names and addresses compared here.
std::string BlipFillUtf8(const CQelStringW& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(s[i]);
    return out;
}

// A slide part holding a p:pic parsed from the given blipFill, in a package
// with an image part (a 4 x 2 red PNG, or the given bytes) related as rIdImg
// and whatever links the test adds.
class PictureTest : public Testing::EngineTest
{
protected:
    // The image part gets its bytes and its relationship here, before a test reads a fill, because
    // the import looks the picture up by the id kept in m_embedId.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_slide = m_package.CreatePartUtf8("/ppt/slides/slide1.xml",
                                           OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE));
        m_image = m_package.CreatePartUtf8("/ppt/media/image1.png",
                                           OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_PNG));
        const std::vector<BYTE> png = RenderTest::EncodedPicture(4, 2, 0xFFFF0000);
        // The string is built from an iterator range, so zero bytes inside the PNG are kept;
        // building it from a plain char pointer would stop at the first one.
        EXPECT_TRUE(SUCCEEDED(m_image->SetData(std::string(png.begin(), png.end()))));
        m_embedId = m_slide->AddRelationship(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_IMAGE), m_image);
    }

    // Adds an external relationship and returns its id, which a test puts into r:link. The target
    // is taken as given, escapes included; a missing file or a web address that is not fetched
    // shows only when the fill is read.
    CQelStringW Link(const std::u16string& target)
    {
        return m_slide->AddExternalRelationship(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_IMAGE),
                                                target.c_str());
    }

    // The p:blipFill of a picture whose blip carries the attributes and children given.
    const CSDObject* Fill(const std::string& fill)
    {
        // The picture has to hang in the slide before it is imported: DrawingFillImport gets only
        // the element, so the slide and its relationships can be reached only through the tree.
        // The returned pointer belongs to the slide, and the next call sets a new root, so it must
        // not be kept across calls.
        std::string xml = "<p:pic>" + fill + "</p:pic>";
        for (auto [key, id] : {std::pair<std::string, CQelStringW>{"EMBED", m_embedId}}) {
            // The search starts from the beginning after each replacement, so markup may name
            // EMBED several times, as the artistic effect test does. It ends because a
            // relationship id does not itself contain EMBED.
            for (size_t at; (at = xml.find(key)) != std::string::npos;)
                xml.replace(at, key.size(), BlipFillUtf8(id));
        }
        FormatsTest::ElementPtr pic = Parse(El::p_pic, xml);
        if (!m_slide->SetRootElement(std::move(pic))) return nullptr;
        return m_slide->GetRootElement()->GetFirstChild(El::p_blipFill);
    }

    // Returns null both when nothing was imported and when the fill became another kind of brush,
    // so callers assert the result before use. The type check is what makes the downcast valid,
    // and release passes ownership on without a second owner.
    std::unique_ptr<ImageBrush> Read(const std::string& fill)
    {
        std::unique_ptr<Brush> brush = DrawingFillImport(Fill(fill));
        if (!brush || brush->GetType() != Brush::kImage) return nullptr;
        return std::unique_ptr<ImageBrush>(static_cast<ImageBrush*>(brush.release()));
    }

    COOXMLPackage m_package;
    // Both part pointers are borrowed from m_package and are not deleted here.
    COOXMLPart* m_slide = nullptr;
    // Kept so that a test can replace the embedded bytes before it reads a fill.
    COOXMLPart* m_image = nullptr;
    // Fill puts this id in place of EMBED. Assigning another id, as the metafile test does, points
    // later fills at a different image part.
    CQelStringW m_embedId;
};

} // namespace

TEST_F(PictureTest, EmbeddedPictureWithCropAndStretch)
{
    std::unique_ptr<ImageBrush> brush = Read(
        "<p:blipFill dpi=\"150\" rotWithShape=\"0\"><a:blip r:embed=\"EMBED\"/>"
        "<a:srcRect l=\"10000\" t=\"20000\" r=\"-5000\"/><a:stretch><a:fillRect b=\"25000\"/></a:stretch>"
        "</p:blipFill>");
    ASSERT_TRUE(brush);
    const Render::ImageSourcePtr source = brush->GetImageSource();
    ASSERT_FALSE(source.IsEmpty());
    EXPECT_TRUE(source->IsEmbedded());
    EXPECT_EQ(BlipFillUtf8(source->GetPath()), "/ppt/media/image1.png");
    // The width is the 4 of the PNG made in SetUp; the fill's dpi of 150 does not scale it.
    EXPECT_NEAR(source->GetSize().width, 4.0f, 0.01f);
    EXPECT_EQ(brush->GetDpi(), 150u);
    EXPECT_FALSE(brush->GetRotateWithShape());
    // Markup counts in thousandths of a percent, so l 10000 becomes 0.1. The negative r -5000
    // stays -0.05 and is not limited to zero.
    EXPECT_EQ(brush->GetSourceRect().left, 0.1f);
    EXPECT_EQ(brush->GetSourceRect().right, -0.05f);
    // A stretched fill is told from a tiled one by its tile style; the fill rectangle then holds
    // the insets, here b 25000 as 0.25.
    EXPECT_EQ(brush->GetTileStyle(), Render::TileNone);
    EXPECT_EQ(brush->GetFillRect().bottom, 0.25f);

    // Written into another slide: the picture is exported as a file of a
    // private folder and related as a new image part; the file goes with the
    // context.
    COOXMLPackage out;
    COOXMLPart* slide =
        out.CreatePartUtf8("/ppt/slides/slide1.xml", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE));
    CSDObject* pic = slide->CreateRootElement(El::p_pic);
    CSDObject* fill = pic->SetChild(El::p_blipFill);
    std::string written;
    {
        // The context lives in a block of its own so that its destructor has run by the time the
        // check after the block looks for the file.
        PictureExportContext context;
        DrawingBlipFillExport(*brush, fill, &context);
        ASSERT_EQ(context.GetWrittenFiles().size(), 1u);
        written = BlipFillUtf8(context.GetWrittenFiles()[0]);
        EXPECT_NE(written.find("image1.png"), std::string::npos);
        struct stat st
        {};
        ASSERT_EQ(stat(context.GetFolder().c_str(), &st), 0);
        // The mask drops the file type bits that stat also reports, leaving the permissions: the
        // folder, and the file below, are open to their owner only.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_EQ(stat(written.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // The same picture again is the same file.
        EXPECT_EQ(BlipFillUtf8(ExportPictureFile(context, false, source.Get(), nullptr).path), written);
        // The count stays at one, which shows that the second export reused the file instead of
        // writing a copy under the same name.
        EXPECT_EQ(context.GetWrittenFiles().size(), 1u);
        const CSDObject* blip = fill->GetFirstChild(El::a_blip);
        ASSERT_TRUE(blip);
        // The id must belong to the new slide. An id carried over from the source slide would not
        // lead to a part in this package.
        EXPECT_NE(slide->GetPartByID(blip->GetString(At::r_embed)), nullptr);
    }
    // access returns 0 for a path that exists, so a non-zero result means the file is gone. The
    // markup checked next is still there because the slide owns it, not the context.
    EXPECT_NE(access(written.c_str(), F_OK), 0);
    EXPECT_EQ(ChildNames(fill), "blip srcRect stretch");
    EXPECT_EQ(Attr(fill, At::dpi), "150");
    EXPECT_EQ(Attr(fill, At::rotWithShape), "0");
    EXPECT_EQ(Attr(fill->GetFirstChild(El::a_srcRect), At::t), "20000");
    EXPECT_EQ(Attr(fill->GetFirstChild(El::a_stretch)->GetFirstChild(El::a_fillRect), At::b), "25000");

    // A fill without rotWithShape writes it all the same (a new brush holds it as its own).
    std::unique_ptr<ImageBrush> plain = Read("<p:blipFill><a:blip r:embed=\"EMBED\"/></p:blipFill>");
    // This element stands alone, outside a package, and the context is null, so no picture can be
    // stored; the attributes are written even so.
    auto again = FormatsTest::Make(El::p_blipFill);
    DrawingBlipFillExport(*plain, again.get(), nullptr);
    EXPECT_EQ(Attr(again.get(), At::rotWithShape), "1");
}

TEST_F(PictureTest, TileValues)
{
    std::unique_ptr<ImageBrush> brush =
        Read("<p:blipFill><a:blip r:embed=\"EMBED\"/><a:tile tx=\"12700\" ty=\"-25400\" sx=\"50000\" "
             "sy=\"75000\" flip=\"y\" algn=\"ctr\"/></p:blipFill>");
    ASSERT_TRUE(brush);
    // Offsets keep the numbers of the markup, while the scales below become fractions: sx 50000 is
    // 0.5 and sy 75000 is 0.75.
    EXPECT_EQ(brush->GetTileOffsetX(), 12700.0f);
    EXPECT_EQ(brush->GetTileOffsetY(), -25400.0f);
    EXPECT_EQ(brush->GetTileScaleX(), 0.5f);
    EXPECT_EQ(brush->GetTileScaleY(), 0.75f);
    EXPECT_EQ(brush->GetTileStyle(), Render::TileFlipY);
    EXPECT_EQ(brush->GetTileAlignment(), Render::kRectAlignCenter);
    auto out = FormatsTest::Make(El::p_blipFill);
    DrawingBlipFillExport(*brush, out.get(), nullptr);
    const CSDObject* tile = out->GetFirstChild(El::a_tile);
    ASSERT_TRUE(tile);
    // The expected text is taken from the markup itself, parsed again without an import, so units
    // lost or rounded on the way through the brush would show. That fill needs no blip, since only
    // its tile element is read. The attribute id is printed on failure because one line checks all
    // six.
    for (DWORD a : {At::tx, At::ty, At::sx, At::sy, At::flip, At::algn})
        EXPECT_EQ(Attr(tile, a),
                  Attr(Fill("<p:blipFill><a:tile tx=\"12700\" ty=\"-25400\" sx=\"50000\" sy=\"75000\" "
                            "flip=\"y\" algn=\"ctr\"/></p:blipFill>")
                           ->GetFirstChild(El::a_tile),
                       a))
            << a;
}

TEST_F(PictureTest, LinksAreReadFromLocalFilesAndKeptWhenNotFetched)
{
    // A picture on the web not fetched (no fetcher here): the picture keeps
    // its link and draws as the placeholder.
    const CQelStringW web = Link(u"http://example.invalid/picture%20one.png");
    std::unique_ptr<ImageBrush> brush =
        Read("<p:blipFill><a:blip r:link=\"" + BlipFillUtf8(web) + "\"/></p:blipFill>");
    ASSERT_TRUE(brush);
    Render::ImageSourcePtr source = brush->GetImageSource();
    ASSERT_FALSE(source.IsEmpty());
    EXPECT_FALSE(source->IsEmbedded());
    // The path holds the address with its escape decoded, %20 as a space. The export has to escape
    // it again, which the check of the relationship target below relies on.
    EXPECT_EQ(BlipFillUtf8(source->GetPath()), "http://example.invalid/picture one.png");
    // The source exists although it has no bytes, so callers can't take a non-empty source as
    // proof that a picture was loaded.
    EXPECT_TRUE(IsEmpty(source->GetBytes()));
    // Written back as the same link.
    COOXMLPackage out;
    COOXMLPart* slide =
        out.CreatePartUtf8("/ppt/slides/slide1.xml", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE));
    CSDObject* fill = slide->CreateRootElement(El::p_pic)->SetChild(El::p_blipFill);
    PictureExportContext context;
    DrawingBlipFillExport(*brush, fill, &context);
    COOXMLRelationship rel;
    ASSERT_TRUE(slide->GetRelationshipByID(fill->GetFirstChild(El::a_blip)->GetString(At::r_link), &rel));
    EXPECT_EQ(BlipFillUtf8(rel.target), "http://example.invalid/picture%20one.png");
    // A link goes out as a relationship alone, so no file is written for it.
    EXPECT_TRUE(context.GetWrittenFiles().empty());

    // A local file: URI is read; a link to a missing file falls back to the
    // embedded picture.
    const std::string file = QelCreateTempFile("linked", "png");
    // The linked picture is 3 wide and the embedded one 4, so the width alone tells which of them
    // was used.
    const std::vector<BYTE> blue = RenderTest::EncodedPicture(3, 3, 0xFF0000FF);
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the import opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(blue.data()), blue.size());
    // An absolute path brings its own leading slash, so the address has three slashes after the
    // scheme, like the missing one below.
    const CQelStringW local = Link(u"file://" + std::u16string(file.begin(), file.end()));
    brush = Read("<p:blipFill><a:blip r:link=\"" + BlipFillUtf8(local) + "\"/></p:blipFill>");
    ASSERT_TRUE(brush);
    EXPECT_NEAR(brush->GetImageSource()->GetSize().width, 3.0f, 0.01f);
    const CQelStringW missing = Link(u"file:///nonexistent/picture.png");
    brush =
        Read("<p:blipFill><a:blip r:embed=\"EMBED\" r:link=\"" + BlipFillUtf8(missing) + "\"/></p:blipFill>");
    ASSERT_TRUE(brush);
    EXPECT_TRUE(brush->GetImageSource()->IsEmbedded());
    EXPECT_NEAR(brush->GetImageSource()->GetSize().width, 4.0f, 0.01f);
    unlink(file.c_str());
}

// A link to the web is fetched by the registered fetcher and wins over the
// embedded picture; a refused or failed fetch, no fetcher, or a link of
// another scheme keeps the embedded one.
TEST_F(PictureTest, WebLinksAreFetchedByTheRegisteredFetcherOrGiveWayToTheEmbeddedPicture)
{
    // At 5 x 5 the fetched picture differs in width from the embedded one, which is 4 wide.
    const std::vector<BYTE> green = RenderTest::EncodedPicture(5, 5, 0xFF00FF00);
    std::vector<std::string> asked;
    bool succeed = true;
    // The fetcher refers to local variables of this test, so it must be unregistered before they
    // go out of scope; the null set near the end does that and also sets up the case without a
    // fetcher.
    SetLinkedPictureFetcher([&](const std::string& url, std::string& bytes) {
        // The address is recorded before the outcome is decided, so refused fetches count as well.
        asked.push_back(url);
        if (succeed) bytes.assign(green.begin(), green.end());
        return succeed;
    });
    // Each call adds a new link and reads a fill that has both an embedded and a linked picture,
    // so the result shows which of the two won.
    const auto read = [&](const std::u16string& target) {
        const CQelStringW link = Link(target);
        return Read("<p:blipFill><a:blip r:embed=\"EMBED\" r:link=\"" + BlipFillUtf8(link) +
                    "\"/></p:blipFill>");
    };
    std::unique_ptr<ImageBrush> brush = read(u"https://pictures.example/a.png");
    ASSERT_TRUE(brush);
    EXPECT_FALSE(brush->GetImageSource()->IsEmbedded());
    EXPECT_NEAR(brush->GetImageSource()->GetSize().width, 5.0f, 0.01f);
    EXPECT_EQ(brush->GetImageSource()->GetPath(), CQelStringW(u"https://pictures.example/a.png"));
    // The scheme is recognised in upper case too, and the fetcher receives the address as it was
    // written, not in lower case.
    brush = read(u"HTTP://pictures.example/b.png");
    EXPECT_FALSE(brush->GetImageSource()->IsEmbedded());
    // Two reads made two requests, although the first brush was asked for its source several
    // times; using a source does not fetch again.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "HTTP://pictures.example/b.png");

    succeed = false;
    brush = read(u"http://pictures.example/c.png");
    EXPECT_TRUE(brush->GetImageSource()->IsEmbedded());
    EXPECT_NEAR(brush->GetImageSource()->GetSize().width, 4.0f, 0.01f);
    // Emptied first, so that finding it empty after the ftp link proves the fetcher was never
    // asked, not merely that it failed.
    asked.clear();
    brush = read(u"ftp://pictures.example/d.png");
    EXPECT_TRUE(brush->GetImageSource()->IsEmbedded());
    EXPECT_TRUE(asked.empty());

    SetLinkedPictureFetcher(nullptr);
    brush = read(u"http://pictures.example/e.png");
    EXPECT_TRUE(brush->GetImageSource()->IsEmbedded());
}

TEST_F(PictureTest, PictureThatCannotBeDecodedKeepsItsBytes)
{
    // The bytes must be replaced before Read, since the source is made from the part's content at
    // import.
    EXPECT_TRUE(SUCCEEDED(m_image->SetData("not a picture")));
    std::unique_ptr<ImageBrush> brush = Read("<p:blipFill><a:blip r:embed=\"EMBED\"/></p:blipFill>");
    ASSERT_TRUE(brush);
    Render::ImageSourcePtr source = brush->GetImageSource();
    ASSERT_FALSE(source.IsEmpty());
    EXPECT_FALSE(IsEmpty(source->GetBytes()));
    // A failed decode shows as an empty image, while the source and its bytes stay usable.
    EXPECT_TRUE(source->GetImage(SizeF{}).IsEmpty());
    // The bytes are written back as they were.
    PictureExportContext context;
    const PictureFile file = ExportPictureFile(context, false, source.Get(), nullptr);
    // The export succeeds without a decodable picture, so it can't depend on encoding the image
    // anew.
    ASSERT_TRUE(file.done);
    std::ifstream in(BlipFillUtf8(file.path), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a picture");
}

TEST_F(PictureTest, AMetafilePictureIsWrittenAsAnEnhancedMetafile)
{
    // An enhanced metafile made from a 6 x 3 PNG, stored as the embedded picture.
    std::unique_ptr<Render::ImageImplBase> png(
        Render::GetRenderEngine()->GetImplFactory()->CreateImageImplFromData(
            u"p.png", RenderTest::Bytes(RenderTest::EncodedPicture(6, 3, 0xFF00FF00)), SizeF{}));
    ASSERT_TRUE(png);
    Render::StreamDataPtr emf = png->SaveToStream(kImageEmf);
    ASSERT_FALSE(IsEmpty(emf));
    ULONG size = 0;
    // The pointer leads into the stream's own buffer, so emf has to stay alive until the bytes are
    // copied into the string below.
    const BYTE* bytes = emf->GetBytes(&size);
    COOXMLPart* part =
        m_package.CreatePartUtf8("/ppt/media/image2.emf", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_EMF));
    EXPECT_TRUE(SUCCEEDED(part->SetData(std::string(reinterpret_cast<const char*>(bytes), size))));
    // From here EMBED stands for the metafile; the PNG part from SetUp stays in the package but
    // the fill no longer refers to it.
    m_embedId = m_slide->AddRelationship(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_IMAGE), part);
    std::unique_ptr<ImageBrush> brush = Read("<p:blipFill><a:blip r:embed=\"EMBED\"/></p:blipFill>");
    ASSERT_TRUE(brush);
    PictureExportContext context;
    const PictureFile file = ExportPictureFile(context, false, brush->GetImageSource().Get(), nullptr);
    ASSERT_TRUE(file.done);
    const std::string path = BlipFillUtf8(file.path);
    // Checked first because a shorter path would make size() - 8 wrap round and substr throw.
    ASSERT_GE(path.size(), 8u);
    // The part's full name image2.emf stays, and the extension of the written format is added
    // after it.
    EXPECT_EQ(path.substr(path.size() - 8), ".emf.Emf");
    std::ifstream in(path, std::ios::binary);
    const std::string written(std::istreambuf_iterator<char>(in), {});
    ASSERT_GE(written.size(), 108u);
    // An enhanced metafile carries the signature " EMF" at byte 40 of its header, so this tells a
    // real metafile from a PNG that only has the extension. The length check above keeps substr in
    // range.
    EXPECT_EQ(written.substr(40, 4), " EMF");
    std::unique_ptr<Render::ImageImplBase> back(
        Render::GetRenderEngine()->GetImplFactory()->CreateImageImplFromData(
            u"back.emf", RenderTest::Bytes(std::vector<BYTE>(written.begin(), written.end())), SizeF{}));
    ASSERT_TRUE(back && back->IsMetafile());
    // Reading the file back gives the 6 of the original PNG. The tolerance is ten times wider than
    // for the PNGs, because a metafile gives its size in physical units, not pixels.
    EXPECT_NEAR(back->GetSize().width, 6, 0.1);
}

TEST_F(PictureTest, PictureEffectsAndTheArtisticExtension)
{
    const std::string effects =
        "<a:alphaModFix amt=\"60000\"/><a:biLevel thresh=\"25000\"/>"
        "<a:clrChange useA=\"0\"><a:clrFrom><a:srgbClr val=\"FFFFFF\"/></a:clrFrom></a:clrChange>"
        "<a:duotone><a:prstClr val=\"black\"/><a:srgbClr val=\"00FF00\"/></a:duotone><a:grayscl/>"
        "<a:lum bright=\"20000\" contrast=\"-10000\"/><a:blur rad=\"12700\"/><a:hsl hue=\"600000\" "
        "sat=\"10000\"/>"
        "<a:fillOverlay blend=\"screen\"><a:solidFill><a:srgbClr "
        "val=\"0000FF\"/></a:solidFill></a:fillOverlay>"
        "<a:extLst><a:ext uri=\"783A4284-B454-46f5-B8C8-42B5039CE256\"><zp:qelPhoto>"
        "<zp:imgLayer r:embed=\"EMBED\"><zp:imgEffect><zp:artEffectMotionalMoment trans=\"30000\" size=\"7\" "
        "angle=\"-5400000\"/></zp:imgEffect></zp:imgLayer></zp:qelPhoto></a:ext></a:extLst>";
    std::unique_ptr<ImageBrush> brush =
        Read("<p:blipFill><a:blip r:embed=\"EMBED\">" + effects + "</a:blip></p:blipFill>");
    ASSERT_TRUE(brush);
    // list, change and art all refer to objects inside the brush, so none of them may be used once
    // brush is assigned again near the end.
    const Effects& list = *brush->GetEffects();
    // Seven of the nine effects in the markup are held, and the artistic one from the extension
    // makes eight. blur and hsl are not counted; they are kept only as markup for the export.
    EXPECT_EQ(list.GetCount(), 8u);
    EXPECT_EQ(static_cast<const AlphaModFix&>(*list.Find(EffectType::AlphaModFix)).GetAmount(), 0.6f);
    EXPECT_EQ(static_cast<const BiLevel&>(*list.Find(EffectType::BiLevel)).GetThreshold(), 0.25f);
    // clrChange with only clrFrom changes black to black.
    const auto& change = *list.Find(EffectType::ColorChange);
    EXPECT_EQ(change.GetBag()->GetValue<Color>(EffectKey::ColorFrom), Color());
    EXPECT_FALSE(change.GetBag()->GetValue<bool>(EffectKey::UseAlpha));
    EXPECT_EQ(list.Find(EffectType::Duotone)->GetBag()->GetValue<Color>(EffectKey::DuotoneColor2),
              Color::FromRgb(0, 255, 0));
    EXPECT_EQ(static_cast<const Luminance&>(*list.Find(EffectType::Luminance)).GetContrast(), -0.1f);
    EXPECT_EQ(static_cast<const FillOverlay&>(*list.Find(EffectType::FillOverlay)).GetBlendMode(),
              Render::Blend::kScreen);
    const auto& art = static_cast<const Art&>(*list.Find(EffectType::Art));
    EXPECT_EQ(art.GetStyle(), Art::kMotionalMoment);
    EXPECT_EQ(art.GetTransparency(), 0.3f);
    // The size attribute is reached as parameter 959 and the angle as 960.
    EXPECT_EQ(art.GetParameter(959), 7u);
    // Angles count in 60000ths of a degree: -5400000 is -90, which is brought into the circle as
    // 270.
    EXPECT_EQ(art.GetAngle(960).Value(), 270.0f);

    // Written back: the DrawingML effects in their order, the effects the
    // model does not hold as they came, then the extension, whose layer holds
    // the unprocessed picture; the blip's own picture is the rendered one.
    COOXMLPackage out;
    COOXMLPart* slide =
        out.CreatePartUtf8("/ppt/slides/slide1.xml", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE));
    CSDObject* fill = slide->CreateRootElement(El::p_pic)->SetChild(El::p_blipFill);
    PictureExportContext context;
    DrawingBlipFillExport(*brush, fill, &context);
    const CSDObject* blip = fill->GetFirstChild(El::a_blip);
    ASSERT_TRUE(blip);
    // The input had blur and hsl before fillOverlay. They come after it here, because effects held
    // as markup are written behind those the brush holds.
    EXPECT_EQ(ChildNames(blip),
              "alphaModFix biLevel clrChange duotone grayscl lum fillOverlay blur hsl extLst");
    EXPECT_EQ(Attr(blip->GetFirstChild(El::a_lum), At::contrast), "-10000");
    EXPECT_EQ(Attr(blip->GetFirstChild(El::a_blur), At::rad), "12700");
    EXPECT_EQ(Attr(blip->GetFirstChild(El::a_hsl), At::hue), "600000");
    EXPECT_EQ(ChildNames(blip->GetFirstChild(El::a_duotone)), "prstClr srgbClr");
    const CSDObject* layer = blip->GetFirstChild(El::a_extLst)
                                 ->GetFirstChild(El::a_ext)
                                 ->GetFirstChild(El::zp_qelPhoto)
                                 ->GetFirstChild(El::zp_imgLayer);
    ASSERT_TRUE(layer);
    const CSDObject* effect = layer->GetFirstChild(El::zp_imgEffect)->GetChildAt(0);
    // 270 degrees times 60000 is 16200000, so the angle comes back in its positive form, not as
    // the -5400000 that was read.
    EXPECT_EQ(Attr(effect, At::angle), "16200000");
    EXPECT_EQ(Attr(effect, At::size), "7");
    // One file is the rendered picture and one the unprocessed picture, so the two r:embed ids
    // checked below must both lead to parts.
    EXPECT_EQ(context.GetWrittenFiles().size(), 2u);
    EXPECT_NE(slide->GetPartByID(layer->GetString(At::r_embed)), nullptr);
    EXPECT_NE(slide->GetPartByID(blip->GetString(At::r_embed)), nullptr);

    // An extension that is not the first one, or one without an effect,
    // leaves the plain route: no artistic effect.
    brush = Read(
        "<p:blipFill><a:blip r:embed=\"EMBED\"><a:extLst><a:ext uri=\"{other}\"/>"
        "<a:ext uri=\"783A4284-B454-46f5-B8C8-42B5039CE256\"><zp:qelPhoto><zp:imgLayer r:embed=\"EMBED\">"
        "<zp:imgEffect><zp:artEffectBlur radius=\"3\"/></zp:imgEffect></zp:imgLayer></zp:qelPhoto>"
        "</a:ext></a:extLst></a:blip></p:blipFill>");
    ASSERT_TRUE(brush);
    // The artistic markup here is complete but sits in the second extension, so it is its place
    // that keeps it from becoming an effect.
    EXPECT_FALSE(brush->GetEffects()->Contains(EffectType::Art));
}

TEST_F(PictureTest, PicturesOfOneImageKeepTheirOwnUnreadMarkupWhenInterned)
{
    // The same picture twice, once with an effect the model does not hold:
    // interning must not hand either fill the other's markup.
    std::unique_ptr<ImageBrush> plain = Read("<p:blipFill><a:blip r:embed=\"EMBED\"/></p:blipFill>");
    std::unique_ptr<ImageBrush> blurred =
        Read("<p:blipFill><a:blip r:embed=\"EMBED\"><a:blur rad=\"12700\"/></a:blip></p:blipFill>");
    ASSERT_TRUE(plain && blurred);
    using Interned = Qel::Memory::UniquePtr<Brush>;
    // The blurred fill is interned first on purpose: if interning compared only the image and the
    // held values, the plain fill would get this brush back and be written with a blur.
    const Interned first = Interned::Adopt(std::unique_ptr<Brush>(std::move(blurred)));
    const Interned second = Interned::Adopt(std::unique_ptr<Brush>(std::move(plain)));
    // Same markup as the first fill, interned after the plain one. Whether it shares the first
    // brush is left open; what counts is that its blur is still written.
    const Interned third =
        Interned::Adopt(DrawingFillImport(Fill("<p:blipFill><a:blip r:embed=\"EMBED\"><a:blur "
                                               "rad=\"12700\"/></a:blip></p:blipFill>")));
    ASSERT_TRUE(first.Get() && second.Get() && third.Get());
    EXPECT_NE(first.Get(), second.Get());

    COOXMLPackage out;
    COOXMLPart* slide =
        out.CreatePartUtf8("/ppt/slides/slide1.xml", OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE));
    PictureExportContext context;
    // The pairs hold addresses, so the interned handles themselves are not copied into the list.
    for (auto [brush, children] :
         {std::pair{&first, "blur"}, std::pair{&second, ""}, std::pair{&third, "blur"}}) {
        // Each pass gives the slide a new root, while the package and the context are shared by
        // all three exports.
        CSDObject* fill = slide->CreateRootElement(El::p_pic)->SetChild(El::p_blipFill);
        DrawingBlipFillExport(static_cast<const ImageBrush&>(*brush->Get()), fill, &context);
        ASSERT_TRUE(fill->GetFirstChild(El::a_blip));
        EXPECT_EQ(ChildNames(fill->GetFirstChild(El::a_blip)), children);
    }
}

// The program's media services: a shape's hyperlink with a sound stored in
// the package opens into the document's sound list and binary cache, saves
// back as the same sound and opens again the same.
#include "app/startup/engines.h"
#include "document/model/soundlist.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/shapefactory.h"
#include "formats/filter/filtermanager.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "formats/ooxml/presentationml/mediaservices.h"
#include "platform/base/convert.h"
#include "shape/form/forms.h"
#include "tests/formats/ooxml/presentationml/fulldeck.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"
#include "tests/support/textpatterns.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace FormatsTest;

namespace {

// A small WAV file whose bytes include a zero and high bytes.
const std::string kChime(
    "RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0\xff\xfe",
    46);

// Yields an empty pointer when the import fails or leaves no presentation, so callers assert the
// result before they dereference it.
CZorDocumentPtr MediaOpen(const std::string& path)
{
    CZorDocumentPtr document = CreateDocument();
    CZorFilterManager manager;
    TestMarker marker(document.get());
    if (!manager.ImportEx(&marker, QelUtf8ToUtf16(path).c_str(), u"PPTX", nullptr, 0) ||
        !document->GetPresentation())
        return CZorDocumentPtr(nullptr, nullptr);
    return document;
}

// The sound of the hyperlink of the picture on the second slide: its name
// and the bytes of the file the document gives for it ("" when none).
std::pair<std::string, std::string> PictureSound(CZorDocument& document)
{
    // Slide positions count from zero: index 1 is the second slide. Its content is read only after
    // EnsureLoaded.
    CZorSlidePage& slide = *document.GetSlideAt(1);
    slide.EnsureLoaded();
    const Qel::Shape::Forms& forms = slide.GetContent().GetForms();
    for (int i = 0; i < forms.GetCount(); ++i) {
        IZorShape* shape = AsZorShape(forms.GetAt(i).Get());
        // A form need not be a program shape, a shape need not have a hyperlink and a hyperlink
        // need not have a sound, so each step is guarded. The first sound found is the one
        // returned.
        const HyperlinkInfo* link = shape ? shape->GetHyperlink() : nullptr;
        const HyperlinkSound* sound = link ? link->GetSound() : nullptr;
        if (!sound) continue;
        const CQelStringW path = document.GetSoundList()->GetSoundFilePath(sound->name);
        // Binary mode and the iterator pair keep the zero and high bytes of the chime; building
        // the string from a C string would stop at the first zero.
        std::ifstream in(QelUtf16ToUtf8(path.GetString()), std::ios::binary);
        return {QelUtf16ToUtf8(sound->name.GetString()),
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())};
    }
    return {"", ""};
}

TEST(MediaServices, AHyperlinkSoundStoredInThePackageSurvivesOpenAndSave)
{
    // Copies of the registered readers and writers, put back at the end so that this test leaves
    // the shared tables as it found them.
    const PartElementReaders readers = GetPartElementReaders();
    const PartElementWriters writers = GetPartElementWriters();
    StartDeckEngines();
    TestEngine engine;
    TempDir dir;

    std::vector<Entry> deck = FullDeck();
    std::string slide = EntryData(deck, "ppt/slides/slide2.xml");
    const std::string picture = "descr=\"Green square\"/>";
    // Without this check a changed deck would pass npos to replace, which throws instead of giving
    // a readable failure.
    ASSERT_NE(slide.find(picture), std::string::npos);
    // The self-closing tag is opened to take the hyperlink as a child and is closed again by the
    // added end tag. The link leads nowhere; only its sound matters here.
    slide.replace(
        slide.find(picture), picture.size(),
        "descr=\"Green square\"><a:hlinkClick r:id=\"\" action=\"ppaction://noaction\" "
        "highlightClick=\"1\"><a:snd r:embed=\"rId9\" name=\"chime.wav\"/></a:hlinkClick></p:cNvPr>");
    AddPart(deck, "ppt/slides/slide2.xml",
            "application/vnd.openxmlformats-officedocument.presentationml.slide+xml", slide);
    AddPart(deck, "ppt/media/audio1.wav", "audio/wav", kChime);
    // The id must equal the r:embed value put into the slide. The target is relative to ppt/slides
    // and so names ppt/media/audio1.wav. The part name differs from chime.wav, so the expected
    // name can only come from the name attribute.
    AddRelationship(deck, "ppt/slides/slide2.xml", "rId9",
                    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/audio",
                    "../media/audio1.wav");
    const std::string source = dir.File("sound.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(source, deck));

    CZorDocumentPtr first = MediaOpen(source);
    ASSERT_TRUE(first);
    EXPECT_EQ(PictureSound(*first), std::make_pair(std::string("chime.wav"), kChime));

    const std::string saved = dir.File("saved.pptx");
    {
        CZorFilterManager manager;
        TestMarker marker(first.get());
        ASSERT_EQ(manager.Export(&marker, QelUtf8ToUtf16(saved).c_str(), u"PPTX", nullptr), 1);
    }
    // The saved slide names the sound and stores its bytes in a part of its own.
    std::vector<Entry> written;
    ASSERT_TRUE(OOXMLTest::ReadZip(saved, written));
    const std::string savedSlide = EntryData(written, "ppt/slides/slide2.xml");
    // The writer is free to choose the relationship id and part name, so the id is captured here
    // and followed through the slide's relationships.
    const QelTest::PatternMatch sound =
        QelTest::FindFirstMatch(savedSlide, "<a:snd r:embed=\"([^\"]+)\" name=\"chime.wav\"");
    ASSERT_FALSE(sound.empty()) << savedSlide;
    const std::string rels = EntryData(written, "ppt/slides/_rels/slide2.xml.rels");
    // The [^>]* keeps Id and Target within one element. From a target such as ../media/a.wav the
    // group captures media/a.wav, which gets ppt/ in front for the lookup below.
    const QelTest::PatternMatch target =
        QelTest::FindFirstMatch(rels, "Id=\"" + sound[1] + "\"[^>]*Target=\"\\.\\./([^\"]+)\"");
    ASSERT_FALSE(target.empty()) << rels;
    EXPECT_EQ(EntryData(written, "ppt/" + target[1]), kChime);

    CZorDocumentPtr second = MediaOpen(saved);
    ASSERT_TRUE(second);
    EXPECT_EQ(PictureSound(*second), std::make_pair(std::string("chime.wav"), kChime));

    GetPartElementReaders() = readers;
    GetPartElementWriters() = writers;
}

} // namespace

/*
 * Supplies what the VML tests share: the registered element readers and writers, the text of a
 * drawing, and a deck that holds it. A drawing's body is wrapped in a root with its namespaces,
 * then added to a three-slide package as a part related to slide 1.
 */
#include "tests/formats/ooxml/vml/vmlfixture.h"

#include "formats/ooxml/vml/vmlsetup.h"
#include "ooxml/ooxmlutil.h"
#include "tests/shape/testsupport.h"

namespace FormatsTest {

// Keeps the tables as they were before registering, since they are shared by the whole process.
VmlRegistration::VmlRegistration() : m_readers(GetPartElementReaders()), m_writers(GetPartElementWriters())
{
    RegisterVmlReaders(GetPartElementReaders());
    RegisterVmlWriters(GetPartElementWriters());
}

// Puts the saved tables back, so later tests do not see the VML entries.
VmlRegistration::~VmlRegistration()
{
    GetPartElementReaders() = m_readers;
    GetPartElementWriters() = m_writers;
}

std::string Drawing(const std::string& body)
{
    return "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
           "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
           "xmlns:p=\"urn:schemas-microsoft-com:office:powerpoint\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           body + "</xml>";
}

// Slides 2 and 3 get no drawing.
std::vector<Entry> WithLegacyDrawing(const std::string& drawing, bool picture)
{
    std::vector<Entry> entries = PresentationOfKind(kPresentationMain, 3);
    AddPart(entries, "ppt/drawings/vmlDrawing1.vml",
            OOXMLUtil::GetContentTypeUtf8(OOXML::OOX_CONTENTTYPE_VMLDRAWING), drawing);
    AddRelationship(entries, "ppt/slides/slide1.xml", "rId90",
                    OOXMLUtil::GetRelationshipTypeUtf8(OOXML::OOX_RELATIONSHIP_VMLDRAWING),
                    "../drawings/vmlDrawing1.vml");
    // The picture hangs on the drawing part, not the slide, so the drawing's own rId1 finds it.
    if (picture) {
        const std::vector<BYTE> png = ShapeTest::EncodedPicture(4, 4, 0xFF00FF00);
        AddPart(entries, "ppt/media/image9.png", "image/png", std::string(png.begin(), png.end()));
        AddRelationship(entries, "ppt/drawings/vmlDrawing1.vml", "rId1",
                        OOXMLUtil::GetRelationshipTypeUtf8(OOXML::OOX_RELATIONSHIP_IMAGE),
                        "../media/image9.png");
    }
    return entries;
}

} // namespace FormatsTest

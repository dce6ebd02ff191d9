// Files the format tests make: OOXML packages of each main-part kind (built
// on the OOXML tests' presentation fixture), an OpenDocument presentation, an
// encrypted package's compound file and plain junk.
#pragma once

#include "tests/support/fixturedecks.h"

#include <string>
#include <vector>

namespace FormatsTest {

using OOXMLTest::Entry;
using OOXMLTest::TempDir;

// The content types of presentation main parts.
extern const char* const kPresentationMain;
extern const char* const kTemplateMain;
extern const char* const kShowMain;

// The fixture presentation with its main part given another content type.
std::vector<Entry> PresentationOfKind(const char* mainContentType, int slides = 1);
// A theme package: a theme as the main part.
std::vector<Entry> ThemePackage();
// A theme package the theme import reads: a theme manager main part that
// relates the fixture's presentation (one master with its layout and theme,
// no slides) unless relatesPresentation is false.
std::vector<Entry> ThemeManagerPackage(bool relatesPresentation = true);
// An OpenDocument presentation (its mimetype entry first).
std::vector<Entry> OpenDocumentPresentation();
// Adds a part (with its content type) to fixture entries, or replaces the
// data of one that is there.
void AddPart(std::vector<Entry>& entries, const std::string& name, const std::string& contentType,
             const std::string& data);
// Adds a relationship to the relationships entry of a part (made when missing),
// external when said so.
void AddRelationship(std::vector<Entry>& entries, const std::string& partName, const std::string& id,
                     const std::string& type, const std::string& target, bool external = false);
// The data of an entry ("" when there is none).
std::string EntryData(const std::vector<Entry>& entries, const std::string& name);
// The XML declaration and the namespaces of PresentationML roots.
extern const char* const kXmlDecl;
extern const char* const kPmlNamespaces;

// A clipboard drawing package: an a:graphic whose graphic data holds the
// XML (the shapes of a locked canvas by default), and the fixture
// presentation's theme with accent 1 set to accent1 related to it (none when
// accent1 is null). Its picture (one red pixel) is media/image1.png, related as rId2.
std::vector<Entry> ClipboardDrawingPackage(const std::string& graphicData, const char* accent1 = "12AB34");
// Locked canvas graphic data around the shapes.
std::string LockedCanvas(const std::string& shapes);
// Shapes of a locked canvas: a rectangle filled with accent 1, a picture of
// rId2 and a group of two rectangles.
extern const char* const kCanvasShapeRectangle;
extern const char* const kCanvasShapePicture;
extern const char* const kCanvasShapeGroup;

// Writes a compound file with the streams (name, bytes); false on failure.
bool WriteCompoundFile(const std::string& path, const std::vector<Entry>& streams);

} // namespace FormatsTest

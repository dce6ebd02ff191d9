// Files the format tests make: OOXML packages of each main-part kind (built
// on the OOXML tests' presentation fixture), an OpenDocument presentation, an
// encrypted package's compound file and plain junk.
#pragma once

#include "tests/ooxml/fixtures.h"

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
// An OpenDocument presentation (its mimetype entry first).
std::vector<Entry> OpenDocumentPresentation();
// Writes a compound file with the streams (name, bytes); false on failure.
bool WriteCompoundFile(const std::string& path, const std::vector<Entry>& streams);

} // namespace FormatsTest

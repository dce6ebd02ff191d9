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
// Adds a part (with its content type) to fixture entries, or replaces the
// data of one that is there.
void AddPart(std::vector<Entry>& entries, const std::string& name, const std::string& contentType,
             const std::string& data);
// Adds a relationship to the relationships entry of a part (made when missing).
void AddRelationship(std::vector<Entry>& entries, const std::string& partName, const std::string& id,
                     const std::string& type, const std::string& target);
// The data of an entry ("" when there is none).
std::string EntryData(const std::vector<Entry>& entries, const std::string& name);
// The XML declaration and the namespaces of PresentationML roots.
extern const char* const kXmlDecl;
extern const char* const kPmlNamespaces;

// Writes a compound file with the streams (name, bytes); false on failure.
bool WriteCompoundFile(const std::string& path, const std::vector<Entry>& streams);

} // namespace FormatsTest

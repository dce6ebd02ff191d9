// Part names and relationship targets (Open Packaging Conventions), and the
// folder and extension of a part name or file path for the package layer and
// the file formats. Part names are kept percent-decoded, in UTF-8, starting
// with "/"; they compare without regard to ASCII case.
#pragma once

#include <string>
#include <string_view>

namespace OOXML::PartName {

// The part name of a zip entry name; empty when the name is not acceptable
// (absolute, drive letters, "." or ".." segments, empty segments, control
// characters, directories).
std::string FromZipName(std::string_view entry);
// The zip entry name of a part name.
std::string ToZipName(std::string_view partName);
// Whether a text is a valid part name.
bool IsValid(std::string_view partName);
// The name lower-cased in ASCII (the key of the part index).
std::string Key(std::string_view partName);
// The part name a relationship target leads to from a source part ("/" for
// the package relationships); empty when it leaves the package.
std::string Resolve(std::string_view sourcePart, std::string_view target);
// The target to write for a relationship from a source part to a part.
std::string MakeRelative(std::string_view sourcePart, std::string_view targetPart);
// The relationships part of a part: "/ppt/_rels/presentation.xml.rels",
// "/_rels/.rels" for the root part "/".
std::string RelationshipsPartOf(std::string_view partName);
// The part a relationships part belongs to ("/" for "/_rels/.rels"); empty
// when the name is not that of a relationships part.
std::string SourceOfRelationshipsPart(std::string_view relsName);
// The extension of a part name (or a file path), lower-cased, without the
// dot ("" when none).
std::string Extension(std::string_view partName);
// The folder of a part name with its final '/' ("/ppt/charts/" of
// "/ppt/charts/chart1.xml"); "/" for a name without one.
std::string Folder(std::string_view partName);
std::string PercentDecode(std::string_view text);
std::string PercentEncode(std::string_view text);

} // namespace OOXML::PartName

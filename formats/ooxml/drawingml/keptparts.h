// Package parts kept as the file had them (a chart's part while no chart
// program holds it, a diagram's parts) are written back with the parts they
// relate: pictures, workbooks, colours and styles, and external links.
#pragma once

#include "document/shapes/chart.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OOXML {
class COOXMLPart;
}

// The relationships of a part with the parts they lead to (their bytes and
// content types); relationships to parts that cannot be read are left out.
std::vector<ChartRelatedPart> KeepRelatedParts(OOXML::COOXMLPart* part);

// Ids that changed when kept relationships were written again: {old, new}.
using RelationshipRenames = std::vector<std::pair<std::string, std::string>>;
// Parts already written back in one save, by their name in the file read:
// a part related by several kept parts is written once.
using WrittenKeptParts = std::map<std::u16string, OOXML::COOXMLPart*>;

// Relates each kept part from the part again, under its old id where that is
// free: internal ones as new parts beside the others of their folder
// ("media", "embeddings" ...; the part's own folder for a target without
// one), external ones to their target. Answers the ids that changed.
RelationshipRenames WriteRelatedParts(OOXML::COOXMLPart* part, const std::vector<ChartRelatedPart>& related,
                                      WrittenKeptParts* written = nullptr);

// Renames relationship ids in the attribute values of a part's XML text
// (each value at most once; an attribute whose name is skipName is left).
void RenameRelationshipIds(std::string& xml, const RelationshipRenames& renames,
                           const char* skipName = nullptr);
// Renames the ids only in attributes of that name.
void RenameRelationshipIdsIn(std::string& xml, const RelationshipRenames& renames, const char* name);

// The folder of the main part's content ("/ppt/") of a part of the package.
std::string ContentFolderOf(const OOXML::COOXMLPart* part);
// A new part of the package named from base and extension in folder
// (numbered to be unique), holding the bytes; null when it cannot be made.
OOXML::COOXMLPart* CreateKeptPart(OOXML::COOXMLPart* from, const std::string& folder, const std::string& base,
                                  const std::string& extension, const std::string& contentType,
                                  std::string bytes);
// The file name of a part name or target without folder, trailing digits and
// extension ("../media/image12.png" gives "image"; "part" when nothing is left).
std::string KeptPartBase(const std::u16string& name);

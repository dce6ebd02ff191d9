// Package parts kept as the file had them (a chart's part while no chart
// program holds it, a diagram's parts) are written back with the parts they
// relate: pictures, workbooks, colours and styles, and external links.
#pragma once

#include "document/shapes/chart.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace OOXML {
class COOXMLPart;
struct COOXMLRelationship;
} // namespace OOXML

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

// Renames relationship ids in a part's XML text: the values of attributes in
// the namespace of relationship ids (under any prefix the text binds to it),
// each at most once. Other attributes keep their values, even one that
// looks like an id.
void RenameRelationshipIds(std::string& xml, const RelationshipRenames& renames);
// Renames the ids only in attributes of that name.
void RenameRelationshipIdsIn(std::string& xml, const RelationshipRenames& renames, const char* name);

// A relationship of a part kept with what it leads to: an external target,
// or a part's name, content type and bytes with its own relationships kept
// the same way. Parts that cannot be read are left out with their
// relationship. The bytes never change once kept: relations that keep equal
// bytes (one picture related by many slides) share one copy.
struct KeptRelation
{
    std::string id;
    std::string type;
    std::string target; // an external relationship's target
    bool external = false;
    std::string partName; // the part's name in the file read
    std::string contentType;
    std::shared_ptr<const std::string> bytes; // never null for a part
    std::vector<KeptRelation> related;
};

// The bytes as kept bytes: a copy already kept with equal bytes when there
// is one, else a new copy.
std::shared_ptr<const std::string> ShareKeptBytes(std::string bytes);

// The relationships of a part that wanted answers true for, with their parts
// (followed to a depth of 8).
std::vector<KeptRelation> KeepRelations(OOXML::COOXMLPart* part,
                                        const std::function<bool(const OOXML::COOXMLRelationship&)>& wanted);
// Relates the kept parts from the part again, under their old ids where those
// are free: each part under its old name where that is free, else the part
// of that name when it holds the same bytes and content type and neither has
// relationships of its own (several pages relating one picture), else a new
// name in its folder; written once per save through written. Answers the ids
// that changed.
RelationshipRenames WriteRelations(OOXML::COOXMLPart* part, const std::vector<KeptRelation>& kept,
                                   WrittenKeptParts* written = nullptr);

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

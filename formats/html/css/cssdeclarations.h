// CSS declaration lists into name-to-value maps, the keyword tables that
// translate between CSS and Office keywords and the model's codes, the
// default property sets of drawing nodes, the tab-stop array of the tab
// table, and the gzip copies of picture files.
#pragma once

#include "formats/html/htmlnode.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}

// Name to value; a later declaration of a name replaces the earlier one.
using CssDeclarationMap = std::map<std::u16string, std::u16string>;

// Adds the declarations of a declaration list: line feeds and tabs with the
// white space around them vanish, the list is split at ";", each piece at its
// first ":" (pieces without one are ignored); names and values are trimmed
// and the value loses its surrounding double quotes.
void ReadDeclarations(std::u16string_view text, CssDeclarationMap& map);
// Every attribute of the element (trimmed), with its "style" attribute (any
// case) read as a declaration list; 0 when the element has no attributes.
int ReadElementDeclarations(const pugi::xml_node& element, CssDeclarationMap& map);

// Keyword tables (names compared ignoring ASCII case).
int UnderlineKindByName(std::u16string_view name); // 0 when unknown
// The pattern code; the coarse stripes give their thin forms; -1 unknown.
int PatternByName(std::u16string_view name);
// The name of the first row with the code, or null.
const char16_t* PatternName(int code);
const char16_t* BorderStyleName(int code);
// The border style code of a name; -1 when unknown.
int BorderStyleByName(std::u16string_view name);
const char16_t* ListNumberFormatName(int code);
const char16_t* TabAlignmentName(int code);
const char16_t* TabLeaderName(int code);
// The point width of a border width code (codes 0 to 15; others give 0).
double BorderWidthPoints(int code);

// The default items of a drawing's layout (712), fill (620) and line (714)
// child; elementId is the drawing's kind.
void SetDrawingLayoutDefaults(HtmlNodeHolder& holder);
void SetDrawingFillDefaults(HtmlNodeHolder& holder, int elementId);
void SetDrawingLineDefaults(HtmlNodeHolder& holder, int elementId);

struct HtmlTabStop
{
    int32_t position = 0; // hundredths of a point
    int32_t leader = 0;
    int32_t alignment = 0;
};
// The stops as the node's integer array HtmlTabKey::Stops (three values a stop); false
// for an empty list or when the array could not be stored whole.
bool WriteTabStops(const std::vector<HtmlTabStop>& stops, const CZorHtmlNode& node);
// Appends the node's stops; the number of array elements read (0 when
// missing, empty or unreadable).
size_t ReadTabStops(std::vector<HtmlTabStop>& stops, const CZorHtmlNode& node);

// Copies between a gzip file and a plain file in blocks; 1 on success, 0 when
// a file cannot be opened or the data cannot be read or written whole.
// Unpacking takes gzip data only (other bytes are not copied through) and
// stops with 0 past maxBytes of unpacked data; the output is then
// incomplete and the caller drops it.
int GunzipFile(const std::u16string& gzipPath, const std::u16string& outputPath,
               size_t maxBytes = size_t(64) << 20);
int GzipFile(const std::u16string& gzipPath, const std::u16string& inputPath);

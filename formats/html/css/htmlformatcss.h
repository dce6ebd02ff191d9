// The CSS declarations the HTML writer gives the model's property records:
// paragraph formats, character formats (inline and as list-level number
// formats), list definitions, shadings, borders, table placement and table
// cell padding, in the dialect of the office programs ("mso-" properties).
// The declarations of a record follow the order in which its parameter set
// walks its items.
#pragma once

#include "formats/html/htmlnode.h"

#include <cstdint>
#include <string>
#include <string_view>

// printf into a std::string.
std::string HtmlCssFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A colour stored 0x00BBGGRR as "#rrggbb" (without the "#" when hash is
// false).
std::string HtmlCssColor(LONG color, bool hash = true);

// A local file's path as a file URL: "file://" before an absolute path
// (so that it keeps its single leading slash), "file:///" before others.
std::string HtmlFileUrl(std::u16string_view path);

// The declaration of one paragraph format item ("" for keys that write
// nothing here).
std::string ParagraphFormatDeclaration(HtmlContext& context, DWORD key, const ParameterItem& item);
// Every declaration of a paragraph format entry; largestFontSize (1/100 pt)
// serves the proportional line height. True when the output is not empty.
bool ParagraphFormatCss(HtmlContext& context, const CZorHtmlNode& format, std::string& out,
                        int32_t largestFontSize = 1000);

// The inline declarations of a character format; latin chooses which face
// slots become "font-family", faces whether faces are written at all. By
// number: -1 or an unknown number empties the output and answers false.
bool CharacterFormatCss(HtmlContext& context, const CZorHtmlNode& format, std::string& out, bool latin,
                        bool faces);
bool CharacterFormatCss(HtmlContext& context, int number, std::string& out, bool latin, bool faces);

// The level declarations of a list definition entry, each ended by a line
// feed.
bool ListDefinitionCss(HtmlContext& context, const CZorHtmlNode& list, std::string& out);
// The list-level form of a character format's declarations.
bool ListCharacterFormatCss(HtmlContext& context, int number, std::string& out);

// The underline kind's name ("" for an unknown kind).
const char* UnderlineKindName(LONG kind);

// Table and cell borders: the four sides (top, left, bottom, right) and for
// a cell (elementKind 644) the diagonal text; elementKind -1 for a style.
bool BorderCss(std::string& out, const CZorHtmlNode& border, int elementKind);
// The shading of a table (642) or a cell (644).
bool ShadingCss(const CZorHtmlNode& shading, std::string& out, int elementKind);
// A table's placement; removes the items that placement overrides from the
// node (whose set the model shares).
bool TablePlacementCss(const CZorHtmlNode& placement, std::string& out);
// The border name of a table line kind with its trailing blank; "" for 0.
const char* TableBorderStyleWord(LONG kind);

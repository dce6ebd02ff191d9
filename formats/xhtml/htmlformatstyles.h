// Styles of the HTML formatter: the small part of CSS it understands
// (style-sheet rules whose selector is a class name or "TD", the STYLE and
// class attributes of SPAN and FONT, eight properties among them the "mso-"
// font properties word processors write), the splitting of attribute texts,
// and the lengths and colours the table and picture code use too. Colours
// are 0x00BBGGRR; lengths are tenths of a point or document units.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CTextStyleObj;
struct HtmlBuildContext;

// Adds the rules of a STYLE element's text to the style sheet. A rule keeps
// its whole selector text; comments are not recognised.
void ParseStyleSheet(HtmlBuildContext& context, std::string_view text);
// The first rule whose selector equals the name (case ignored); null when
// none does.
const CTextStyleObj* FindStyleRule(const HtmlBuildContext& context, std::string_view name);
// The STYLE and class attributes of a SPAN or FONT tag, in the order
// written, applied to the current style.
void ApplyStyleAttributes(HtmlBuildContext& context, std::string_view attributes);
// "name: value" declarations separated by ";" applied to the style.
void ApplyStyleDeclarations(CTextStyleObj& style, std::string_view text);
// Cuts a declaration list into (name, value) pairs, both unquoted and
// trimmed (what ApplyStyleDeclarations and the cell borders read).
std::vector<std::pair<std::string, std::string>> SplitDeclarations(std::string_view text);
// Splits an attribute text into "name<separator>value" items (quotes of a
// quoted value removed); returns the number of items in the list.
int SplitAttributes(std::vector<std::string>& list, std::string_view text, char separator);
// Cuts an item at its first separator into name and value (no separator:
// the whole item is the name).
void CutAttribute(const std::string& item, char separator, std::string& name, std::string& value);
// Removes the quotes round a text that starts (after blanks) with a quote;
// true when it did (no closing quote leaves the text empty).
bool Unquote(std::u16string& text);
// A length in tenths of a point: "pt", "%" of base, a bare number in points,
// any other unit 750/96 per unit; unreadable text gives 0.
float ParseLength(std::string_view text, float base);
// A length (a bare number in points) in document units.
float ParseLengthToUnits(std::string_view text);
// "#rrggbb" (a value that cannot be read gives 0xCCCCCC) or a colour name
// (an unknown name gives black).
uint32_t ParseColor(std::string_view text);
// The colour of a name of the formatter's colour table (case ignored); 0
// when the name is not in it.
uint32_t FindNamedColor(std::string_view name);
// Spaces, tabs, carriage returns and line feeds trimmed from both ends.
std::string TrimWhite(std::string_view text);

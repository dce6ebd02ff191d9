// Applying CSS declarations to the HTML model: the target the property
// handlers write into (prototype nodes of each kind of format and a few plain
// values, which the HTML reader then interns into the document), the table of
// the CSS property names the reader knows with their handlers, the
// process-wide map built from it, and the dispatcher.
#pragma once

#include "formats/html/htmlnode.h"

#include <cstdint>
#include <string>
#include <string_view>

struct CssDeclarationTarget
{
    CssDeclarationTarget() = default;
    CssDeclarationTarget(const CssDeclarationTarget&) = delete;
    CssDeclarationTarget& operator=(const CssDeclarationTarget&) = delete;

    CZorHtmlNode style{kHtmlStyle};          // its text is the rule's selector name
    CZorHtmlNode paragraph{kHtmlParaFormat}; // paragraph format
    CZorHtmlNode character{kHtmlCharFormat}; // character format
    HtmlNodeHolder box{kHtmlLayout};         // position and size (floating tables, cell metrics)
    HtmlNodeHolder stroke{kHtmlStroke};      // line format
    HtmlNodeHolder fill{kHtmlShading};       // shading
    CZorHtmlNode border{kHtmlBorder};
    CZorHtmlNode tabs{kHtmlTab};
    HtmlNodeHolder list{kHtmlList}; // list level format
    CZorHtmlNode fontFace{kHtmlFontFace};

    int32_t listLevel = 0;       // 1 to 9 inside a list-level rule
    int32_t cellWidth = 0;       // width of a table cell
    int32_t cellHeight = 0;      // height of a table cell (the row height)
    int32_t inCell = 0;          // the declarations belong to a table cell
    int32_t styleFirst = 0;      // border shorthands give the style first
    int32_t listTextIgnored = 0; // set by "mso-list: ignore"
    int32_t tabCount = 0;        // set by "mso-tab-count"
    int32_t rule = 0;            // the declarations are a style-sheet rule's body
    int32_t fontFaceRule = 0;    // the rule is a font face rule
    int32_t selectorGiven = 0;   // the rule's selector named the element
    int32_t fontSize = 1000;     // hundredths of a point
    int32_t span = 0;            // the declarations are a span's inline style
    int32_t english = 0;         // the span's language is US English
    int32_t tabRun = 0;          // the span stands for a tab character
    int32_t skipNextText = 0;    // the span's text is a marker to leave out
    int32_t rowHeight = 0;       // height of a table row
};
using CssStyleTarget = CssDeclarationTarget;

// A property's handler: (name, value, target); every handler answers 1.
using CssPropertyHandler = int (*)(const char16_t* name, const char16_t* value, CssDeclarationTarget& target);

// The handler of properties that are accepted and change nothing.
int CssIgnoreProperty(const char16_t* name, const char16_t* value, CssDeclarationTarget& target);
// The diagonal borders of a cell (border format 619): the colour
// (DiagonalColour) or the style (DiagonalKind) of the down (DiagonalDown := 1)
// or up (DiagonalUp := 1) diagonal.
int CssDiagonalDownColor(const char16_t* name, const char16_t* value, CssDeclarationTarget& target);
int CssDiagonalDownStyle(const char16_t* name, const char16_t* value, CssDeclarationTarget& target);
int CssDiagonalUpColor(const char16_t* name, const char16_t* value, CssDeclarationTarget& target);
int CssDiagonalUpStyle(const char16_t* name, const char16_t* value, CssDeclarationTarget& target);

struct CssPropertyRow
{
    const char16_t* name;
    CssPropertyHandler handler;
};
// The 521 property names with their handlers, ended by a row with neither.
extern const CssPropertyRow CssPropertyTable[];
constexpr size_t kCssPropertyCount = 521;

// Fills the process-wide property map from the table when it is empty.
void EnsureCssPropertyMap();
// The handler of a property name (exact, case-sensitive), or null.
CssPropertyHandler FindCssPropertyHandler(std::u16string_view name);
// The number of names in the map.
size_t CssPropertyMapSize();

// Applies a declaration list: split as ReadDeclarations does (the last
// value of a name wins), "top" and "letter-spacing" turned into percentages
// of the font size (from "font-size" when given, else the target's), then
// each known property's handler called in ascending order of name. Unknown
// names and unreadable values are skipped. Returns 1.
int ApplyCssStyle(std::u16string_view text, CssDeclarationTarget& target);
inline int ApplyCssDeclarations(std::u16string_view text, CssDeclarationTarget& target)
{
    return ApplyCssStyle(text, target);
}

// A length as a whole percentage of the font size (hundredths of a point,
// below 1 taken as 1), limited to -limit .. limit, as decimal text: how "top"
// (limit 100) and "letter-spacing" (limit 50) reach their handlers.
std::u16string CssPercentOfFontSize(std::u16string_view length, int32_t fontSize, int32_t limit);

// Kinds of ParseCssMeasure.
enum CssMeasureKind : int
{
    kCssMeasureLength = 0,  // hundredths of a point
    kCssMeasurePixels = 3,  // hundredths of a pixel
    kCssMeasurePercent = 4, // whole percent
    kCssMeasureNone = 6,    // no number with a known unit; value 0
};
// A number with a unit (pt, pc, in, cm, mm, px, %); a text that begins with
// "." reads as "0.". A bare number or an unknown unit gives kCssMeasureNone.
void ParseCssMeasure(std::u16string_view text, int& kind, int32_t& value);

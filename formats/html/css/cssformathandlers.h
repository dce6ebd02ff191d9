// The CSS property handlers that write formatting into a declaration target:
// character and paragraph properties, borders, shading, text columns, the
// position of a floating table, table cell metrics, lists, list levels and
// tab stops. Each has the CssPropertyHandler signature and answers 1.
#pragma once

#include "formats/html/css/cssproperties.h"

#include <string_view>

#define QEL_CSS_HANDLER(name)                                                                                \
    int name(const char16_t* property, const char16_t* value, CssDeclarationTarget& target)

// Character formatting.
QEL_CSS_HANDLER(CssColor);
QEL_CSS_HANDLER(CssBackground);
QEL_CSS_HANDLER(CssFontFamily);
QEL_CSS_HANDLER(CssAsciiFontFamily);
QEL_CSS_HANDLER(CssFarEastFontFamily);
QEL_CSS_HANDLER(CssHAnsiFontFamily);
QEL_CSS_HANDLER(CssFontSize);
QEL_CSS_HANDLER(CssFontStyle);
QEL_CSS_HANDLER(CssFontWeight);
QEL_CSS_HANDLER(CssFontEmphasize);
QEL_CSS_HANDLER(CssLetterSpacing);
QEL_CSS_HANDLER(CssTop);
QEL_CSS_HANDLER(CssFontWidth);
QEL_CSS_HANDLER(CssFontKerning);
QEL_CSS_HANDLER(CssTextDecoration);
QEL_CSS_HANDLER(CssTextEffect);
QEL_CSS_HANDLER(CssTextShadow);
QEL_CSS_HANDLER(CssTextUnderline);
QEL_CSS_HANDLER(CssVerticalAlign);

// Paragraph formatting.
QEL_CSS_HANDLER(CssMarginLeft);
QEL_CSS_HANDLER(CssMarginRight);
QEL_CSS_HANDLER(CssMarginTop);
QEL_CSS_HANDLER(CssMarginBottom);
QEL_CSS_HANDLER(CssMarginTopAlt);
QEL_CSS_HANDLER(CssMarginBottomAlt);
QEL_CSS_HANDLER(CssTextIndent);
QEL_CSS_HANDLER(CssLineHeight);
QEL_CSS_HANDLER(CssLineHeightAlt);
QEL_CSS_HANDLER(CssLineHeightRule);
QEL_CSS_HANDLER(CssTextAlign);
QEL_CSS_HANDLER(CssTextJustify);
QEL_CSS_HANDLER(CssWordBreak);
QEL_CSS_HANDLER(CssLayoutGridMode);
QEL_CSS_HANDLER(CssTextAutospace);
QEL_CSS_HANDLER(CssPagination);
QEL_CSS_HANDLER(CssPageBreakAfter);
QEL_CSS_HANDLER(CssPageBreakBefore);
QEL_CSS_HANDLER(CssMirrorIndents);
QEL_CSS_HANDLER(CssTabInterval);
QEL_CSS_HANDLER(CssOutlineLevel);
QEL_CSS_HANDLER(CssPaddingAlt);

// Style nodes.
QEL_CSS_HANDLER(CssStyleName);
QEL_CSS_HANDLER(CssStyleParent);
QEL_CSS_HANDLER(CssTabCount);

// Borders (all sides, one side, and their style, width and colour parts).
QEL_CSS_HANDLER(CssBorder);
QEL_CSS_HANDLER(CssBorderAlt);
QEL_CSS_HANDLER(CssBorderSide);
QEL_CSS_HANDLER(CssBorderSideAlt);
QEL_CSS_HANDLER(CssBorderStyle);
QEL_CSS_HANDLER(CssBorderWidth);
QEL_CSS_HANDLER(CssBorderColor);
QEL_CSS_HANDLER(CssBorderSidePart);
QEL_CSS_HANDLER(CssDiagonalDown);
QEL_CSS_HANDLER(CssDiagonalUp);
QEL_CSS_HANDLER(CssDiagonalDownWidth);
QEL_CSS_HANDLER(CssDiagonalUpWidth);

// Shading and columns.
QEL_CSS_HANDLER(CssShading);
QEL_CSS_HANDLER(CssPattern);
QEL_CSS_HANDLER(CssColumns);
QEL_CSS_HANDLER(CssColumnSeparator);

// The position of a floating table.
QEL_CSS_HANDLER(CssTableAnchorHorizontal);
QEL_CSS_HANDLER(CssTableAnchorVertical);
QEL_CSS_HANDLER(CssTableLeft);
QEL_CSS_HANDLER(CssTableTop);
QEL_CSS_HANDLER(CssTableOverlap);
QEL_CSS_HANDLER(CssElementWrap);

// Table cells.
QEL_CSS_HANDLER(CssCellWidth);
QEL_CSS_HANDLER(CssCellHeight);
QEL_CSS_HANDLER(CssPadding);
QEL_CSS_HANDLER(CssIgnore);
QEL_CSS_HANDLER(CssRowSpan);

// Lists, list levels and tab stops.
QEL_CSS_HANDLER(CssList);
QEL_CSS_HANDLER(CssListId);
QEL_CSS_HANDLER(CssListType);
QEL_CSS_HANDLER(CssLevelText);
QEL_CSS_HANDLER(CssLevelNumberFormat);
QEL_CSS_HANDLER(CssLevelStartAt);
QEL_CSS_HANDLER(CssLevelNumberPosition);
QEL_CSS_HANDLER(CssLevelSuffix);
QEL_CSS_HANDLER(CssListStyleImage);
QEL_CSS_HANDLER(CssTabStops);

#undef QEL_CSS_HANDLER

// Word to border line kind.
int ParseCssBorderStyle(std::u16string_view word);
// Keyword to list numbering format (1 for words not in the table).
int ParseCssNumberFormat(std::u16string_view word);

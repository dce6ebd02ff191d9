/*
 * Applies CSS declarations, such as those of a style attribute, to a CssDeclarationTarget by
 * looking up a handler for each property name. The names and handlers live in CssPropertyTable;
 * EnsureCssPropertyMap copies them once into a shared map, and FindCssPropertyHandler reads only
 * that map, so the filling has to come before any lookup. ApplyCssStyle does this itself, then
 * parses the text, rewrites two values that depend on the font size, and calls the handlers one
 * after another. The diagonal border handlers defined here write into the target's border
 * settings. ParseCssMeasure stands apart from that path and splits a single measure into a kind
 * and a scaled integer.
 */
#include "formats/html/css/cssproperties.h"

#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssformathandlers.h"
#include "formats/html/css/cssvalues.h"
#include "formats/html/htmltext.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

// Stands in the table for properties that are recognised but change nothing: it reads none of its
// arguments and leaves the target as it was. FindCssPropertyHandler therefore returns a non-null
// handler for such a name, while a name absent from the table gives nullptr. It is a different
// function from CssIgnore, which is the handler of the mso-ignore property.
int CssIgnoreProperty(const char16_t*, const char16_t*, CssDeclarationTarget&)
{
    return 1;
}

namespace CssPropertiesImpl {

// Holds the one map that EnsureCssPropertyMap fills and that the lookup and size functions read.
// It is returned by non-const reference so that the filling can happen outside, and it starts out
// empty.
std::map<std::u16string, CssPropertyHandler, std::less<>>& PropertyMap()
{
    // A function-local static is built on the first call, so the map exists even when a caller
    // runs during the start-up of other static objects. The transparent comparator std::less<>
    // lets find take a u16string_view directly, without building a temporary string for each
    // lookup.
    static std::map<std::u16string, CssPropertyHandler, std::less<>> map;
    return map;
}

// Shared by the four diagonal colour and style handlers. It makes two writes into target.border: a
// flag saying that this diagonal is present, and the value itself under valueKey. The callers pass
// the same DiagonalColour or DiagonalKind key for both directions, so only flagKey differs between
// a down and an up diagonal.
void SetDiagonal(CssDeclarationTarget& target, HtmlBorderKey flagKey, HtmlBorderKey valueKey, LONG value,
                 WORD type)
{
    // Setting a colour or a style alone is enough to switch the diagonal on; the flag does not
    // depend on what the value turned out to be.
    HtmlSetInt(target.border, flagKey, 1);
    // The type tag travels with the number because colours and line kinds are stored differently:
    // callers pass PARAM_ULONG for a colour and PARAM_INT32 for a kind.
    HtmlSetInt(target.border, valueKey, value, type);
}

int32_t ClampToInt(double v)
{
    // NaN has to be caught first: its comparisons are all false, so std::clamp would hand it back
    // unchanged to the cast below.
    if (std::isnan(v)) return 0;
    // Both limits are exactly representable as doubles, so the clamped value fits the cast at
    // either end.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

} // namespace CssPropertiesImpl

// Marks the downward diagonal as present and stores its colour. The value must be null-terminated
// text, as it is when ApplyCssStyle passes c_str().
int CssDiagonalDownColor(const char16_t*, const char16_t* value, CssDeclarationTarget& target)
{
    // The cast only fits the colour into the LONG parameter; PARAM_ULONG tells the border settings
    // to take it as an unsigned number.
    CssPropertiesImpl::SetDiagonal(target, HtmlBorderKey::DiagonalDown, HtmlBorderKey::DiagonalColour,
                                   static_cast<LONG>(ParseCssColor(value)), PARAM_ULONG);
    return 1;
}

// Counterpart of CssDiagonalDownColor for the upward diagonal: it raises the DiagonalUp flag but
// writes the colour under the same DiagonalColour key, so the two directions have no separate
// colours here.
int CssDiagonalUpColor(const char16_t*, const char16_t* value, CssDeclarationTarget& target)
{
    CssPropertiesImpl::SetDiagonal(target, HtmlBorderKey::DiagonalUp, HtmlBorderKey::DiagonalColour,
                                   static_cast<LONG>(ParseCssColor(value)), PARAM_ULONG);
    return 1;
}

// Marks the downward diagonal as present and stores its line kind, found by name after surrounding
// space is trimmed.
int CssDiagonalDownStyle(const char16_t*, const char16_t* value, CssDeclarationTarget& target)
{
    // std::max turns a negative result of BorderStyleByName into 0, so a negative number never
    // reaches the border settings as a line kind. The DiagonalDown flag is set in that case too.
    CssPropertiesImpl::SetDiagonal(target, HtmlBorderKey::DiagonalDown, HtmlBorderKey::DiagonalKind,
                                   std::max(BorderStyleByName(TrimHtmlSpace(value)), 0), PARAM_INT32);
    return 1;
}

// Works like CssDiagonalDownStyle with the DiagonalUp flag. The line kind again goes under the
// shared DiagonalKind key, with negative lookup results raised to 0.
int CssDiagonalUpStyle(const char16_t*, const char16_t* value, CssDeclarationTarget& target)
{
    CssPropertiesImpl::SetDiagonal(target, HtmlBorderKey::DiagonalUp, HtmlBorderKey::DiagonalKind,
                                   std::max(BorderStyleByName(TrimHtmlSpace(value)), 0), PARAM_INT32);
    return 1;
}

// Pairs each known property name with its handler. The order of the rows does not matter for
// lookups, which go through the map, but the last row must keep its null handler, because the
// filling loop stops there; a null handler placed earlier would cut off every row after it. Names
// are written in lower case and matched exactly. A handler may serve several rows, as
// CssBorderSidePart does, since it is also given the property name. Related names are independent
// rows: margin maps to CssIgnoreProperty while margin-left has a working handler, and for padding
// it is the other way round.
const CssPropertyRow CssPropertyTable[] = {
    {u"background", CssBackground},
    {u"background-attachment", CssIgnoreProperty},
    {u"background-color", CssIgnoreProperty},
    {u"background-image", CssIgnoreProperty},
    {u"background-position", CssIgnoreProperty},
    {u"background-position-x", CssIgnoreProperty},
    {u"background-position-y", CssIgnoreProperty},
    {u"background-repeat", CssIgnoreProperty},
    {u"border", CssBorder},
    {u"border-bottom", CssBorderSide},
    {u"border-bottom-color", CssBorderSidePart},
    {u"border-bottom-style", CssBorderSidePart},
    {u"border-bottom-width", CssBorderSidePart},
    {u"border-collapse", CssIgnoreProperty},
    {u"border-color", CssBorderColor},
    {u"border-left", CssBorderSide},
    {u"border-left-color", CssBorderSidePart},
    {u"border-left-style", CssBorderSidePart},
    {u"border-left-width", CssBorderSidePart},
    {u"border-right", CssBorderSide},
    {u"border-right-color", CssBorderSidePart},
    {u"border-right-style", CssBorderSidePart},
    {u"border-right-width", CssBorderSidePart},
    {u"border-style", CssBorderStyle},
    {u"border-top", CssBorderSide},
    {u"border-top-color", CssBorderSidePart},
    {u"border-top-style", CssBorderSidePart},
    {u"border-top-width", CssBorderSidePart},
    {u"border-width", CssBorderWidth},
    {u"clear", CssIgnoreProperty},
    {u"clip", CssIgnoreProperty},
    {u"color", CssColor},
    {u"column-span", CssIgnoreProperty},
    {u"cursor", CssIgnoreProperty},
    {u"direction", CssIgnoreProperty},
    {u"display", CssIgnoreProperty},
    {u"filter", CssIgnoreProperty},
    {u"float", CssIgnoreProperty},
    {u"font", CssIgnoreProperty},
    {u"font-color", CssIgnoreProperty},
    {u"font-emphasize", CssFontEmphasize},
    {u"font-emphasize-position", CssIgnoreProperty},
    {u"font-emphasize-style", CssIgnoreProperty},
    {u"font-family", CssFontFamily},
    {u"font-size", CssFontSize},
    {u"font-style", CssFontStyle},
    {u"font-variant", CssIgnoreProperty},
    {u"font-weight", CssFontWeight},
    {u"height", CssCellHeight},
    {u"horiz-align", CssIgnoreProperty},
    {u"language", CssIgnoreProperty},
    {u"layout-flow", CssIgnoreProperty},
    {u"layout-grid", CssIgnoreProperty},
    {u"layout-grid-char", CssIgnoreProperty},
    {u"layout-grid-line", CssIgnoreProperty},
    {u"layout-grid-mode", CssLayoutGridMode},
    {u"layout-grid-type", CssIgnoreProperty},
    {u"left", CssIgnoreProperty},
    {u"letter-spacing", CssLetterSpacing},
    {u"line-break", CssIgnoreProperty},
    {u"line-height", CssLineHeight},
    {u"list-image-1", CssIgnoreProperty},
    {u"list-image-2", CssIgnoreProperty},
    {u"list-image-3", CssIgnoreProperty},
    {u"list-style", CssIgnoreProperty},
    {u"list-style-image", CssListStyleImage},
    {u"list-style-position", CssIgnoreProperty},
    {u"list-style-type", CssIgnoreProperty},
    {u"margin", CssIgnoreProperty},
    {u"mso-mirror-indents", CssMirrorIndents},
    {u"margin-bottom", CssMarginBottom},
    {u"margin-left", CssMarginLeft},
    {u"margin-right", CssMarginRight},
    {u"margin-top", CssMarginTop},
    {u"mso-ansi-font-size", CssFontSize},
    {u"mso-ansi-font-style", CssFontStyle},
    {u"mso-ansi-font-weight", CssFontWeight},
    {u"mso-ansi-language", CssIgnoreProperty},
    {u"mso-ascii-font-family", CssAsciiFontFamily},
    {u"mso-background", CssIgnoreProperty},
    {u"mso-background-source", CssIgnoreProperty},
    {u"mso-baseline-position", CssIgnoreProperty},
    {u"mso-bidi-flag", CssIgnoreProperty},
    {u"mso-bidi-font-family", CssIgnoreProperty},
    {u"mso-bidi-font-size", CssIgnoreProperty},
    {u"mso-bidi-font-style", CssIgnoreProperty},
    {u"mso-bidi-font-weight", CssIgnoreProperty},
    {u"mso-bidi-language", CssIgnoreProperty},
    {u"mso-bookmark", CssIgnoreProperty},
    {u"mso-border-alt", CssBorderAlt},
    {u"mso-border-between", CssIgnoreProperty},
    {u"mso-border-between-color", CssIgnoreProperty},
    {u"mso-border-between-style", CssIgnoreProperty},
    {u"mso-border-between-width", CssIgnoreProperty},
    {u"mso-border-bottom-alt", CssBorderSideAlt},
    {u"mso-border-bottom-color-alt", CssBorderSidePart},
    {u"mso-border-bottom-source", CssIgnoreProperty},
    {u"mso-border-bottom-style-alt", CssBorderSidePart},
    {u"mso-border-bottom-width-alt", CssBorderSidePart},
    {u"mso-border-color-alt", CssBorderColor},
    {u"mso-border-effect", CssIgnoreProperty},
    {u"mso-border-left-alt", CssBorderSideAlt},
    {u"mso-border-left-color-alt", CssBorderSidePart},
    {u"mso-border-left-source", CssIgnoreProperty},
    {u"mso-border-left-style-alt", CssBorderSidePart},
    {u"mso-border-left-width-alt", CssBorderSidePart},
    {u"mso-border-right-alt", CssBorderSideAlt},
    {u"mso-border-right-color-alt", CssBorderSidePart},
    {u"mso-border-right-source", CssIgnoreProperty},
    {u"mso-border-right-style-alt", CssBorderSidePart},
    {u"mso-border-right-width-alt", CssBorderSidePart},
    {u"mso-border-shadow", CssIgnoreProperty},
    {u"mso-border-source", CssIgnoreProperty},
    {u"mso-border-style-alt", CssBorderStyle},
    {u"mso-border-top-alt", CssBorderSideAlt},
    {u"mso-border-top-color-alt", CssBorderSidePart},
    {u"mso-border-top-source", CssIgnoreProperty},
    {u"mso-border-top-style-alt", CssBorderSidePart},
    {u"mso-border-top-width-alt", CssBorderSidePart},
    {u"mso-border-width-alt", CssBorderWidth},
    {u"mso-break-type", CssIgnoreProperty},
    {u"mso-build", CssIgnoreProperty},
    {u"mso-build-after-action", CssIgnoreProperty},
    {u"mso-build-after-color", CssIgnoreProperty},
    {u"mso-build-auto-secs", CssIgnoreProperty},
    {u"mso-build-avi", CssIgnoreProperty},
    {u"mso-build-dual-id", CssIgnoreProperty},
    {u"mso-build-order", CssIgnoreProperty},
    {u"mso-build-sound-name", CssIgnoreProperty},
    {u"mso-bullet-image", CssIgnoreProperty},
    {u"mso-cellspacing", CssIgnoreProperty},
    {u"mso-cell-special", CssIgnoreProperty},
    {u"mso-char-indent", CssIgnoreProperty},
    {u"mso-char-indent-count", CssIgnoreProperty},
    {u"mso-char-indent-size", CssIgnoreProperty},
    {u"mso-char-type", CssIgnoreProperty},
    {u"mso-char-wrap", CssIgnoreProperty},
    {u"mso-color-alt", CssColor},
    {u"mso-color-index", CssIgnoreProperty},
    {u"mso-color-source", CssIgnoreProperty},
    {u"mso-column-break-before", CssIgnoreProperty},
    {u"mso-columns", CssColumns},
    {u"mso-column-separator", CssColumnSeparator},
    {u"mso-comment-author", CssIgnoreProperty},
    {u"mso-comment-continuation", CssIgnoreProperty},
    {u"mso-comment-id", CssIgnoreProperty},
    {u"mso-comment-reference", CssIgnoreProperty},
    {u"mso-data-placement", CssIgnoreProperty},
    {u"mso-default-height", CssIgnoreProperty},
    {u"mso-default-width", CssIgnoreProperty},
    {u"mso-diagonal-down", CssDiagonalDown},
    {u"mso-diagonal-down-color", CssDiagonalDownColor},
    {u"mso-diagonal-down-source", CssIgnoreProperty},
    {u"mso-diagonal-down-style", CssDiagonalDownStyle},
    {u"mso-diagonal-down-width", CssDiagonalDownWidth},
    {u"mso-diagonal-up", CssDiagonalUp},
    {u"mso-diagonal-up-color", CssDiagonalUpColor},
    {u"mso-diagonal-up-source", CssIgnoreProperty},
    {u"mso-diagonal-up-style", CssDiagonalUpStyle},
    {u"mso-diagonal-up-width", CssDiagonalUpWidth},
    {u"mso-displayed-decimal-separator", CssIgnoreProperty},
    {u"mso-displayed-thousand-separator", CssIgnoreProperty},
    {u"mso-element", CssIgnoreProperty},
    {u"mso-element-anchor-horizontal", CssIgnoreProperty},
    {u"mso-element-anchor-lock", CssIgnoreProperty},
    {u"mso-element-anchor-vertical", CssIgnoreProperty},
    {u"mso-element-frame-height", CssIgnoreProperty},
    {u"mso-element-frame-hspace", CssIgnoreProperty},
    {u"mso-element-frame-vspace", CssIgnoreProperty},
    {u"mso-element-frame-width", CssIgnoreProperty},
    {u"mso-element-left", CssIgnoreProperty},
    {u"mso-element-linespan", CssIgnoreProperty},
    {u"mso-element-top", CssIgnoreProperty},
    {u"mso-element-wrap", CssElementWrap},
    {u"mso-endnote-continuation-notice", CssIgnoreProperty},
    {u"mso-endnote-continuation-notice-id", CssIgnoreProperty},
    {u"mso-endnote-continuation-notice-src", CssIgnoreProperty},
    {u"mso-endnote-continuation-separator", CssIgnoreProperty},
    {u"mso-endnote-continuation-separator-id", CssIgnoreProperty},
    {u"mso-endnote-continuation-separator-src", CssIgnoreProperty},
    {u"mso-endnote-display", CssIgnoreProperty},
    {u"mso-endnote-id", CssIgnoreProperty},
    {u"mso-endnote-numbering", CssIgnoreProperty},
    {u"mso-endnote-numbering-restart", CssIgnoreProperty},
    {u"mso-endnote-numbering-start", CssIgnoreProperty},
    {u"mso-endnote-numbering-style", CssIgnoreProperty},
    {u"mso-endnote-position", CssIgnoreProperty},
    {u"mso-endnote-separator", CssIgnoreProperty},
    {u"mso-endnote-separator-id", CssIgnoreProperty},
    {u"mso-endnote-separator-src", CssIgnoreProperty},
    {u"mso-even-footer", CssIgnoreProperty},
    {u"mso-even-footer-id", CssIgnoreProperty},
    {u"mso-even-footer-src", CssIgnoreProperty},
    {u"mso-even-header", CssIgnoreProperty},
    {u"mso-even-header-id", CssIgnoreProperty},
    {u"mso-even-header-src", CssIgnoreProperty},
    {u"mso-facing-pages", CssIgnoreProperty},
    {u"mso-fareast-font-family", CssFarEastFontFamily},
    {u"mso-fareast-hint", CssIgnoreProperty},
    {u"mso-fareast-language", CssIgnoreProperty},
    {u"mso-field-change", CssIgnoreProperty},
    {u"mso-field-change-author", CssIgnoreProperty},
    {u"mso-field-change-time", CssIgnoreProperty},
    {u"mso-field-change-value", CssIgnoreProperty},
    {u"mso-field-code", CssIgnoreProperty},
    {u"mso-field-lock", CssIgnoreProperty},
    {u"mso-fills-color", CssIgnoreProperty},
    {u"mso-first-footer", CssIgnoreProperty},
    {u"mso-first-footer-id", CssIgnoreProperty},
    {u"mso-first-footer-src", CssIgnoreProperty},
    {u"mso-first-header", CssIgnoreProperty},
    {u"mso-first-header-id", CssIgnoreProperty},
    {u"mso-first-header-src", CssIgnoreProperty},
    {u"mso-font-alt", CssIgnoreProperty},
    {u"mso-font-charset", CssIgnoreProperty},
    {u"mso-font-format", CssIgnoreProperty},
    {u"mso-font-info", CssIgnoreProperty},
    {u"mso-font-info-charset", CssIgnoreProperty},
    {u"mso-font-info-type", CssIgnoreProperty},
    {u"mso-font-kerning", CssFontKerning},
    {u"mso-font-pitch", CssIgnoreProperty},
    {u"mso-font-signature", CssIgnoreProperty},
    {u"mso-font-signature-csb-one", CssIgnoreProperty},
    {u"mso-font-signature-csb-two", CssIgnoreProperty},
    {u"mso-font-signature-usb-four", CssIgnoreProperty},
    {u"mso-font-signature-usb-one", CssIgnoreProperty},
    {u"mso-font-signature-usb-three", CssIgnoreProperty},
    {u"mso-font-signature-usb-two", CssIgnoreProperty},
    {u"mso-font-src", CssIgnoreProperty},
    {u"mso-font-width", CssFontWidth},
    {u"mso-footer", CssIgnoreProperty},
    {u"mso-footer-data", CssIgnoreProperty},
    {u"mso-footer-id", CssIgnoreProperty},
    {u"mso-footer-margin", CssIgnoreProperty},
    {u"mso-footer-src", CssIgnoreProperty},
    {u"mso-footnote-continuation-notice", CssIgnoreProperty},
    {u"mso-footnote-continuation-notice-id", CssIgnoreProperty},
    {u"mso-footnote-continuation-notice-src", CssIgnoreProperty},
    {u"mso-footnote-continuation-separator", CssIgnoreProperty},
    {u"mso-footnote-continuation-separator-id", CssIgnoreProperty},
    {u"mso-footnote-continuation-separator-src", CssIgnoreProperty},
    {u"mso-footnote-id", CssIgnoreProperty},
    {u"mso-footnote-numbering", CssIgnoreProperty},
    {u"mso-footnote-numbering-restart", CssIgnoreProperty},
    {u"mso-footnote-numbering-start", CssIgnoreProperty},
    {u"mso-footnote-numbering-style", CssIgnoreProperty},
    {u"mso-footnote-position", CssIgnoreProperty},
    {u"mso-footnote-separator", CssIgnoreProperty},
    {u"mso-footnote-separator-id", CssIgnoreProperty},
    {u"mso-footnote-separator-src", CssIgnoreProperty},
    {u"mso-foreground", CssIgnoreProperty},
    {u"mso-forms-protection", CssIgnoreProperty},
    {u"mso-generic-font-family", CssIgnoreProperty},
    {u"mso-grid-bottom", CssIgnoreProperty},
    {u"mso-grid-bottom-count", CssIgnoreProperty},
    {u"mso-grid-left", CssIgnoreProperty},
    {u"mso-grid-left-count", CssIgnoreProperty},
    {u"mso-grid-right", CssIgnoreProperty},
    {u"mso-grid-right-count", CssIgnoreProperty},
    {u"mso-grid-top", CssIgnoreProperty},
    {u"mso-grid-top-count", CssIgnoreProperty},
    {u"mso-gutter-direction", CssIgnoreProperty},
    {u"mso-gutter-margin", CssIgnoreProperty},
    {u"mso-gutter-position", CssIgnoreProperty},
    {u"mso-hansi-font-family", CssHAnsiFontFamily},
    {u"mso-header", CssIgnoreProperty},
    {u"mso-header-data", CssIgnoreProperty},
    {u"mso-header-id", CssIgnoreProperty},
    {u"mso-header-margin", CssIgnoreProperty},
    {u"mso-header-src", CssIgnoreProperty},
    {u"mso-height-alt", CssIgnoreProperty},
    {u"mso-height-rule", CssIgnoreProperty},
    {u"mso-height-source", CssIgnoreProperty},
    {u"mso-hide", CssIgnoreProperty},
    {u"mso-highlight", CssIgnoreProperty},
    {u"mso-horizontal-page-align", CssIgnoreProperty},
    {u"mso-hyphenate", CssIgnoreProperty},
    {u"mso-ignore", CssIgnore},
    {u"mso-kinsoku-overflow", CssIgnoreProperty},
    {u"mso-layout-grid-align", CssIgnoreProperty},
    {u"mso-layout-grid-char-alt", CssIgnoreProperty},
    {u"mso-layout-grid-origin", CssIgnoreProperty},
    {u"mso-level-inherit", CssIgnoreProperty},
    {u"mso-level-legacy", CssIgnoreProperty},
    {u"mso-level-legacy-indent", CssIgnoreProperty},
    {u"mso-level-legacy-space", CssIgnoreProperty},
    {u"mso-level-legal-format", CssIgnoreProperty},
    {u"mso-level-number-format", CssLevelNumberFormat},
    {u"mso-level-numbering", CssIgnoreProperty},
    {u"mso-level-number-position", CssLevelNumberPosition},
    {u"mso-level-reset-level", CssIgnoreProperty},
    {u"mso-level-start-at", CssLevelStartAt},
    {u"mso-level-style-link", CssIgnoreProperty},
    {u"mso-level-suffix", CssLevelSuffix},
    {u"mso-level-tab-stop", CssIgnoreProperty},
    {u"mso-level-text", CssLevelText},
    {u"mso-line-break-override", CssIgnoreProperty},
    {u"mso-line-grid", CssIgnoreProperty},
    {u"mso-line-height-alt", CssLineHeightAlt},
    {u"mso-line-height-rule", CssLineHeightRule},
    {u"mso-line-numbers-count-by", CssIgnoreProperty},
    {u"mso-line-numbers-distance", CssIgnoreProperty},
    {u"mso-line-numbers-restart", CssIgnoreProperty},
    {u"mso-line-numbers-start", CssIgnoreProperty},
    {u"mso-line-spacing", CssIgnoreProperty},
    {u"mso-linked-frame", CssIgnoreProperty},
    {u"mso-list", CssList},
    {u"mso-list-change", CssIgnoreProperty},
    {u"mso-list-change-author", CssIgnoreProperty},
    {u"mso-list-change-time", CssIgnoreProperty},
    {u"mso-list-change-values", CssIgnoreProperty},
    {u"mso-list-id", CssListId},
    {u"mso-list-ins", CssIgnoreProperty},
    {u"mso-list-ins-author", CssIgnoreProperty},
    {u"mso-list-ins-time", CssIgnoreProperty},
    {u"mso-list-name", CssIgnoreProperty},
    {u"mso-list-template-ids", CssIgnoreProperty},
    {u"mso-list-type", CssListType},
    {u"mso-margin-bottom-alt", CssMarginBottomAlt},
    {u"mso-margin-left-alt", CssIgnoreProperty},
    {u"mso-margin-top-alt", CssMarginTopAlt},
    {u"mso-mirror-margins", CssIgnoreProperty},
    {u"mso-negative-indent-tab", CssIgnoreProperty},
    {u"mso-number-format", CssIgnoreProperty},
    {u"mso-outline-level", CssOutlineLevel},
    {u"mso-outline-parent", CssIgnoreProperty},
    {u"mso-outline-parent-col", CssIgnoreProperty},
    {u"mso-outline-parent-row", CssIgnoreProperty},
    {u"mso-outline-parent-visibility", CssIgnoreProperty},
    {u"mso-outline-style", CssIgnoreProperty},
    {u"mso-padding-alt", CssPaddingAlt},
    {u"mso-padding-between", CssIgnoreProperty},
    {u"mso-padding-bottom-alt", CssIgnoreProperty},
    {u"mso-padding-left-alt", CssIgnoreProperty},
    {u"mso-padding-right-alt", CssIgnoreProperty},
    {u"mso-padding-top-alt", CssIgnoreProperty},
    {u"mso-page-border-aligned", CssIgnoreProperty},
    {u"mso-page-border-art", CssIgnoreProperty},
    {u"mso-page-border-bottom-art", CssIgnoreProperty},
    {u"mso-page-border-display", CssIgnoreProperty},
    {u"mso-page-border-left-art", CssIgnoreProperty},
    {u"mso-page-border-offset-from", CssIgnoreProperty},
    {u"mso-page-border-right-art", CssIgnoreProperty},
    {u"mso-page-border-surround-footer", CssIgnoreProperty},
    {u"mso-page-border-surround-header", CssIgnoreProperty},
    {u"mso-page-border-top-art", CssIgnoreProperty},
    {u"mso-page-border-z-order", CssIgnoreProperty},
    {u"mso-page-numbers", CssIgnoreProperty},
    {u"mso-page-numbers-chapter-separator", CssIgnoreProperty},
    {u"mso-page-numbers-chapter-style", CssIgnoreProperty},
    {u"mso-page-numbers-start", CssIgnoreProperty},
    {u"mso-page-numbers-style", CssIgnoreProperty},
    {u"mso-page-orientation", CssIgnoreProperty},
    {u"mso-page-scale", CssIgnoreProperty},
    {u"mso-pagination", CssPagination},
    {u"mso-panose-arm-style", CssIgnoreProperty},
    {u"mso-panose-contrast", CssIgnoreProperty},
    {u"mso-panose-family-type", CssIgnoreProperty},
    {u"mso-panose-letterform", CssIgnoreProperty},
    {u"mso-panose-midline", CssIgnoreProperty},
    {u"mso-panose-proportion", CssIgnoreProperty},
    {u"mso-panose-serif-style", CssIgnoreProperty},
    {u"mso-panose-stroke-variation", CssIgnoreProperty},
    {u"mso-panose-weight", CssIgnoreProperty},
    {u"mso-panose-x-height", CssIgnoreProperty},
    {u"mso-paper-source", CssIgnoreProperty},
    {u"mso-paper-source-first-page", CssIgnoreProperty},
    {u"mso-paper-source-other-pages", CssIgnoreProperty},
    {u"mso-pattern", CssPattern},
    {u"mso-pattern-color", CssIgnoreProperty},
    {u"mso-pattern-style", CssIgnoreProperty},
    {u"mso-print-area", CssIgnoreProperty},
    {u"mso-print-color", CssIgnoreProperty},
    {u"mso-print-gridlines", CssIgnoreProperty},
    {u"mso-print-headings", CssIgnoreProperty},
    {u"mso-print-resolution", CssIgnoreProperty},
    {u"mso-print-sheet-order", CssIgnoreProperty},
    {u"mso-print-title-column", CssIgnoreProperty},
    {u"mso-print-title-row", CssIgnoreProperty},
    {u"mso-prop-change", CssIgnoreProperty},
    {u"mso-prop-change-author", CssIgnoreProperty},
    {u"mso-prop-change-time", CssIgnoreProperty},
    {u"mso-protection", CssIgnoreProperty},
    {u"mso-rotate", CssIgnoreProperty},
    {u"mso-row-margin-left", CssIgnoreProperty},
    {u"mso-row-margin-right", CssIgnoreProperty},
    {u"mso-ruby-merge", CssIgnoreProperty},
    {u"mso-ruby-visibility", CssIgnoreProperty},
    {u"mso-scheme-fill-color", CssIgnoreProperty},
    {u"mso-scheme-shadow-color", CssIgnoreProperty},
    {u"mso-shading", CssShading},
    {u"mso-shadow-color", CssIgnoreProperty},
    {u"mso-space-above", CssIgnoreProperty},
    {u"mso-space-below", CssIgnoreProperty},
    {u"mso-spacerun", CssIgnoreProperty},
    {u"mso-special-character", CssIgnoreProperty},
    {u"mso-special-format", CssIgnoreProperty},
    {u"mso-style-id", CssIgnoreProperty},
    {u"mso-style-name", CssStyleName},
    {u"mso-style-next", CssIgnoreProperty},
    {u"mso-style-parent", CssStyleParent},
    {u"mso-style-type", CssIgnoreProperty},
    {u"mso-style-update", CssIgnoreProperty},
    {u"mso-subdocument", CssIgnoreProperty},
    {u"mso-symbol-font-family", CssIgnoreProperty},
    {u"mso-tab-count", CssTabCount},
    {u"mso-table-anchor-horizontal", CssTableAnchorHorizontal},
    {u"mso-table-anchor-vertical", CssTableAnchorVertical},
    {u"mso-table-bspace", CssIgnoreProperty},
    {u"mso-table-del-author", CssIgnoreProperty},
    {u"mso-table-deleted", CssIgnoreProperty},
    {u"mso-table-del-time", CssIgnoreProperty},
    {u"mso-table-dir", CssIgnoreProperty},
    {u"mso-table-ins-author", CssIgnoreProperty},
    {u"mso-table-inserted", CssIgnoreProperty},
    {u"mso-table-ins-time", CssIgnoreProperty},
    {u"mso-table-layout-alt", CssIgnoreProperty},
    {u"mso-table-left", CssTableLeft},
    {u"mso-table-lspace", CssIgnoreProperty},
    {u"mso-table-overlap", CssTableOverlap},
    {u"mso-table-prop-author", CssIgnoreProperty},
    {u"mso-table-prop-change", CssIgnoreProperty},
    {u"mso-table-prop-time", CssIgnoreProperty},
    {u"mso-table-rspace", CssIgnoreProperty},
    {u"mso-table-top", CssTableTop},
    {u"mso-table-tspace", CssIgnoreProperty},
    {u"mso-table-wrap", CssIgnoreProperty},
    {u"mso-text-animation", CssIgnoreProperty},
    {u"mso-text-combine-brackets", CssIgnoreProperty},
    {u"mso-text-combine-id", CssIgnoreProperty},
    {u"mso-text-control", CssIgnoreProperty},
    {u"mso-text-fit-id", CssIgnoreProperty},
    {u"mso-text-indent-alt", CssIgnoreProperty},
    {u"mso-text-orientation", CssIgnoreProperty},
    {u"mso-text-raise", CssIgnoreProperty},
    {u"mso-title-page", CssIgnoreProperty},
    {u"mso-tny-compress", CssIgnoreProperty},
    {u"mso-unsynced", CssIgnoreProperty},
    {u"mso-vertical-align-alt", CssIgnoreProperty},
    {u"mso-vertical-align-special", CssIgnoreProperty},
    {u"mso-vertical-page-align", CssIgnoreProperty},
    {u"mso-width-alt", CssIgnoreProperty},
    {u"mso-width-source", CssIgnoreProperty},
    {u"mso-word-wrap", CssIgnoreProperty},
    {u"mso-xlrowspan", CssRowSpan},
    {u"mso-zero-height", CssIgnoreProperty},
    {u"nav-banner-image", CssIgnoreProperty},
    {u"navbutton_background_color", CssIgnoreProperty},
    {u"navbutton_home_hovered", CssIgnoreProperty},
    {u"navbutton_home_normal", CssIgnoreProperty},
    {u"navbutton_home_pushed", CssIgnoreProperty},
    {u"navbutton_horiz_hovered", CssIgnoreProperty},
    {u"navbutton_horiz_normal", CssIgnoreProperty},
    {u"navbutton_horiz_pushed", CssIgnoreProperty},
    {u"navbutton_next_hovered", CssIgnoreProperty},
    {u"navbutton_next_normal", CssIgnoreProperty},
    {u"navbutton_next_pushed", CssIgnoreProperty},
    {u"navbutton_prev_hovered", CssIgnoreProperty},
    {u"navbutton_prev_normal", CssIgnoreProperty},
    {u"navbutton_prev_pushed", CssIgnoreProperty},
    {u"navbutton_up_hovered", CssIgnoreProperty},
    {u"navbutton_up_normal", CssIgnoreProperty},
    {u"navbutton_up_pushed", CssIgnoreProperty},
    {u"navbutton_vert_hovered", CssIgnoreProperty},
    {u"navbutton_vert_normal", CssIgnoreProperty},
    {u"navbutton_vert_pushed", CssIgnoreProperty},
    {u"overflow", CssIgnoreProperty},
    {u"padding", CssPadding},
    {u"padding-bottom", CssIgnoreProperty},
    {u"padding-left", CssIgnoreProperty},
    {u"padding-right", CssIgnoreProperty},
    {u"padding-top", CssIgnoreProperty},
    {u"page", CssIgnoreProperty},
    {u"page-break-after", CssPageBreakAfter},
    {u"page-break-before", CssPageBreakBefore},
    {u"panose-1", CssIgnoreProperty},
    {u"position", CssIgnoreProperty},
    {u"punctuation-trim", CssIgnoreProperty},
    {u"punctuation-wrap", CssIgnoreProperty},
    {u"right", CssIgnoreProperty},
    {u"row-span", CssIgnoreProperty},
    {u"ruby-align", CssIgnoreProperty},
    {u"ruby-overhang", CssIgnoreProperty},
    {u"ruby-position", CssIgnoreProperty},
    {u"separator-image", CssIgnoreProperty},
    {u"size", CssIgnoreProperty},
    {u"src", CssIgnoreProperty},
    {u"tab-interval", CssTabInterval},
    {u"table-border-color-dark", CssIgnoreProperty},
    {u"table-border-color-light", CssIgnoreProperty},
    {u"table-layout", CssIgnoreProperty},
    {u"tab-stops", CssTabStops},
    {u"text-align", CssTextAlign},
    {u"text-autospace", CssTextAutospace},
    {u"text-combine", CssIgnoreProperty},
    {u"text-decoration", CssTextDecoration},
    {u"text-effect", CssTextEffect},
    {u"text-fit", CssIgnoreProperty},
    {u"text-indent", CssTextIndent},
    {u"text-justify", CssTextJustify},
    {u"text-justify-trim", CssIgnoreProperty},
    {u"text-kashida", CssIgnoreProperty},
    {u"text-line-through", CssIgnoreProperty},
    {u"text-shadow", CssTextShadow},
    {u"text-transform", CssIgnoreProperty},
    {u"text-underline", CssTextUnderline},
    {u"text-underline-color", CssIgnoreProperty},
    {u"text-underline-style", CssIgnoreProperty},
    {u"top", CssTop},
    {u"top-bar-button", CssIgnoreProperty},
    {u"unicode-bidi", CssIgnoreProperty},
    {u"version", CssIgnoreProperty},
    {u"vert-align", CssIgnoreProperty},
    {u"vertical-align", CssVerticalAlign},
    {u"visibility", CssIgnoreProperty},
    {u"vnd.ms-excel.numberformat", CssIgnoreProperty},
    {u"white-space", CssIgnoreProperty},
    {u"width", CssCellWidth},
    {u"word-break", CssWordBreak},
    {u"word-spacing", CssIgnoreProperty},
    {u"z-index", CssIgnoreProperty},
    {u"", nullptr},
};

// Copies CssPropertyTable into the map the first time it is called; later calls return at once. It
// must have run before FindCssPropertyHandler or CssPropertyMapSize can give useful answers, and
// ApplyCssStyle calls it on every use for that reason.
void EnsureCssPropertyMap()
{
    auto& map = CssPropertiesImpl::PropertyMap();
    // A non-empty map is the only sign that the filling has been done; there is no separate flag.
    // Adding an entry by another route before this call would therefore keep the whole table out.
    if (!map.empty()) return;
    // The loop ends on the null handler, not on the empty name, so the closing row itself is never
    // inserted. As emplace leaves an existing key alone, the first row wins if a name occurs twice
    // in the table.
    for (const CssPropertyRow* row = CssPropertyTable; row->handler; ++row)
        map.emplace(row->name, row->handler);
}

// Returns the handler for a property name, or nullptr when the name is unknown. The comparison is
// exact: "font-size" is found, "Font-Size" or a name with spaces around it is not. Before
// EnsureCssPropertyMap has run the map is empty and every name gives nullptr, because this
// function does not fill it. The name may be a slice of a longer text, as no terminator is needed.
CssPropertyHandler FindCssPropertyHandler(std::u16string_view name)
{
    const auto& map = CssPropertiesImpl::PropertyMap();
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second;
}

// Gives the number of distinct names in the map, ignored properties included and the closing table
// row excluded. The answer is 0 until EnsureCssPropertyMap has run.
size_t CssPropertyMapSize()
{
    return CssPropertiesImpl::PropertyMap().size();
}

// Expresses a length as a whole percentage of the font size and returns it as plain decimal digits
// without a percent sign. The length goes through ParseCssLength, so fontSize must be in the unit
// that function returns. If the length parses to 300 and fontSize is 1200, the result is "25"; a
// parsed -100 gives -8, as the division cuts towards zero. The result is held between -limit and
// limit, which requires that limit is not negative.
std::u16string CssPercentOfFontSize(std::u16string_view length, int32_t fontSize, int32_t limit)
{
    // Holding the value as int64_t matters for the next step: a 32-bit value times 100 can exceed
    // the 32-bit range. A length that parses to NaN becomes 0 here and ends up as "0".
    const int64_t v = CssPropertiesImpl::ClampToInt(ParseCssLength(length));
    // Raising the divisor to at least 1 prevents a division by zero and keeps a negative font size
    // from flipping the sign.
    int64_t p = v * 100 / std::max(fontSize, 1);
    // The template argument is spelled out because p is 64-bit while the limits are 32-bit, and
    // std::clamp needs one common type. With limit 50, a computed 150 becomes 50 and -80 becomes
    // -50.
    p = std::clamp<int64_t>(p, -limit, limit);
    const std::string digits = std::to_string(p);
    // Widening character by character is enough because std::to_string yields only ASCII digits
    // and perhaps a minus sign here.
    return std::u16string(digits.begin(), digits.end());
}

// Applies the declarations in text to target and returns 1 whatever they contain. Properties
// without a handler are skipped, and the return values of the handlers are not looked at. Only top
// and letter-spacing are changed on the way: their handlers receive a percentage of the font size
// as digits instead of the length that was written.
int ApplyCssStyle(std::u16string_view text, CssDeclarationTarget& target)
{
    EnsureCssPropertyMap();
    // The declarations are collected in a map owned by this call, so rewriting values below does
    // not touch the caller's text.
    CssDeclarationMap local;
    ReadDeclarations(text, local);
    // Both lookups are made before any handler runs, because these two values have to be converted
    // first. The iterators stay usable below since only the mapped values are replaced, and
    // nothing is inserted or erased.
    const auto top = local.find(u"top");
    const auto spacing = local.find(u"letter-spacing");
    if (top != local.end() || spacing != local.end()) {
        // Taking font-size from the parsed map makes its place in the text irrelevant: it counts
        // even when it is written after top or letter-spacing. Without it the size already held by
        // the target is used, read here before any handler of this call could change it.
        const auto size = local.find(u"font-size");
        int32_t font = size != local.end() ? CssPropertiesImpl::ClampToInt(ParseCssLength(size->second))
                                           : target.fontSize;
        // A font size that parses to 0, a negative number or NaN counts as 1. The percentages then
        // become very large and are normally cut to the limits: a parsed length of 300 gives 30000
        // and so "100" for top.
        font = std::max(font, 1);
        // The bound is 100 percent of the font size in either direction. With a font size of 1000,
        // a parsed top of 1500 gives 150 and is stored as "100", while -250 is stored as "-25".
        if (top != local.end()) top->second = CssPercentOfFontSize(top->second, font, 100);
        // Letter spacing has the tighter bound of 50 percent, so with a font size of 1000 a parsed
        // 200 becomes "20" and a parsed 700 becomes "50".
        if (spacing != local.end()) spacing->second = CssPercentOfFontSize(spacing->second, font, 50);
    }
    // Handlers run in the iteration order of the declaration map, so none of them should count on
    // the order in the style text. The pointers they receive belong to the local map and die with
    // it when this function returns; a handler that needs the text later has to copy it.
    for (const auto& [name, value] : local)
        if (CssPropertyHandler handler = FindCssPropertyHandler(name))
            handler(name.c_str(), value.c_str(), target);
    return 1;
}

// Splits a measure such as "1.5in" into a kind and an integer value. Absolute lengths come out in
// hundredths of a point, pixels in hundredths of a pixel under a kind of their own, and
// percentages as whole percents. So "1.5in" gives 10800, "12.5px" gives 1250 and "33.9%" gives 33.
// Text without a number, a bare number, or a unit not handled here, such as em, gives
// kCssMeasureNone and 0.
void ParseCssMeasure(std::u16string_view text, int& kind, int32_t& value)
{
    // Both outputs are set up front, so each way out without a match leaves a defined result
    // instead of the caller's old values.
    kind = kCssMeasureNone;
    value = 0;
    const std::u16string_view t = TrimHtmlSpace(text);
    size_t pos = 0;
    // ReadCssNumber reports failure as NaN, and pos afterwards marks where the unit begins. It
    // must not pass the end of t, or substr below would throw.
    const double number = ReadCssNumber(t, pos);
    if (std::isnan(number)) return;
    // Trimming again allows space between number and unit, as in "12 pt". The whole remainder has
    // to be the unit, so "12pt solid" matches nothing.
    const std::u16string_view unit = TrimHtmlSpace(t.substr(pos));
    struct Unit
    {
        const char16_t* name;
        int kind;
        double factor; // of the number into the value
    };
    // The length factors follow from 72 points to the inch and 100 steps to the point: an inch is
    // 7200, a pica of 12 points is 1200, a centimetre is 7200 / 2.54 and a millimetre a tenth of
    // that. Pixels are not converted to points; their factor only keeps two decimals.
    static constexpr Unit kUnits[] = {
        {u"pt", kCssMeasureLength, 100.0},        {u"pc", kCssMeasureLength, 1200.0},
        {u"in", kCssMeasureLength, 7200.0},       {u"cm", kCssMeasureLength, 7200.0 / 2.54},
        {u"mm", kCssMeasureLength, 720.0 / 2.54}, {u"px", kCssMeasurePixels, 100.0},
    };
    // Unit names match in any ASCII case, so "12PT" and "12pt" both give 1200.
    for (const Unit& u : kUnits)
        if (EqualsAsciiNoCase(unit, u.name)) {
            kind = u.kind;
            // Rounding comes before the conversion because ClampToInt cuts fractions off: 1cm is
            // about 2834.65 and becomes 2835 rather than 2834. It also absorbs small binary errors
            // in the metric factors. Values too large for 32 bits end at the integer limits.
            value = CssPropertiesImpl::ClampToInt(std::round(number * u.factor));
            return;
        }
    // Percent is handled outside the table because its value is neither scaled nor rounded. An
    // empty unit fails this test as well, which is how a plain "12" keeps kCssMeasureNone.
    if (unit == u"%") {
        kind = kCssMeasurePercent;
        // The fraction is dropped towards zero, so "99.9%" gives 99 and "-0.5%" gives 0.
        value = CssPropertiesImpl::ClampToInt(std::trunc(number));
    }
}

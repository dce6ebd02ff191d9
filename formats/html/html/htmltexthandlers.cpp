// The handlers of the text elements of Office HTML: paragraphs and headings,
// spans and font elements, the inline formatting elements, anchors,
// divisions (the text of VML shapes and comment boxes) and line breaks.
#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssproperties.h"
#include "formats/html/css/cssvalues.h"
#include "formats/html/html/htmlreader.h"
#include "formats/html/htmltext.h"
#include "foundation/params/qelparameterset.h"

#include <pugixml.hpp>

namespace HtmlTextHandlersImpl {

// The length is tested first, so a text shorter than the prefix is false and not compared in part.
bool StartsNoCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && EqualsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

// The paragraph the container is, or a new one made from it.
bool EnsureParagraph(CZorHtmlReader& reader, HtmlNodePosition& container)
{
    // The container is the caller's own and is moved to the new paragraph, so siblings that follow
    // go on in it. On failure it is left as it was.
    if (IsHtmlParagraph(container)) return true;
    const HtmlNodePosition made = reader.MakeParagraph(-1, -1, container);
    if (made.AtEnd()) return false;
    container = made;
    return true;
}

// Takes the paragraph that got the anchor's start, not the container, which walking the children
// may have moved to another paragraph.
void AppendAnchorEnd(CZorHtmlReader& reader, HtmlNodePosition paragraph)
{
    reader.AppendAndPosition(CZorHtmlNode(kHtmlAnchorEnd), paragraph);
}

} // namespace HtmlTextHandlersImpl

// The node's own attributes win and outer fills in those it lacks; the node itself is changed by
// this. An outer of -1 means there is nothing to inherit. An outer index without an entry gives
// -1, and the node's own attributes are then not stored either.
int DeriveCharacterFormat(HtmlContext& context, int outer, CZorHtmlNode& node)
{
    if (outer == -1) return context.InternEntry(HtmlTable::CharacterFormat, node);
    const CZorHtmlNode* entry = context.FindEntry(HtmlTable::CharacterFormat, outer);
    if (!entry) return -1;
    CZorHtmlNode::MergeMissingAttributes(node, *entry);
    return context.InternEntry(HtmlTable::CharacterFormat, node);
}

HtmlWalkResult HandleParagraph(CZorHtmlReader& reader, const pugi::xml_node& element,
                               HtmlNodePosition& container)
{
    const std::u16string cls = HtmlAttributeText(element, "class");
    // -1 stands for no style, here and in the MakeParagraph calls of the other handlers.
    const int style = cls.empty() ? -1 : reader.Context().FindStyleIndexByName(cls);
    HtmlNodePosition paragraph = reader.MakeParagraph(style, -1, container);
    if (paragraph.AtEnd()) return HtmlWalkResult::Skipped;
    // The container is moved before the walk so that the children's text lands in the new
    // paragraph, and it stays there for what follows the element.
    container = paragraph;
    ApplyParagraphStyle(reader, element, paragraph);
    // The -1 starts the children without an outer character format.
    return reader.WalkChildren(element, container, -1);
}

HtmlWalkResult HandleListItem(CZorHtmlReader& reader, const pugi::xml_node& element,
                              HtmlNodePosition& container, int charFormat)
{
    HtmlNodePosition paragraph = reader.MakeParagraph(-1, -1, container);
    if (paragraph.AtEnd()) return HtmlWalkResult::Skipped;
    container = paragraph;
    // Office lists carry their own bullet text (an "Ignore" span); a plain
    // list item gets a bullet, or its place in an ordered list.
    std::u16string mark = u"\u2022\t";
    // Any parent other than OL leaves the bullet in place.
    const pugi::xml_node list = element.parent();
    if (HtmlElementName(list) == u"OL") {
        mark.clear();
        int number = 0;
        // Counts back from this item, itself included, so the first LI gets 1. Text nodes and
        // other elements between the items do not count.
        for (pugi::xml_node item = element; item; item = item.previous_sibling())
            if (item.type() == pugi::node_element && HtmlElementName(item) == u"LI") ++number;
        // The first number from the list's "start", 1 when it gives none.
        int first = 0;
        bool given = false;
        for (char16_t c : HtmlAttributeText(list, "start")) {
            // Reads leading digits: "5abc" gives 5, while "-3" stops at once and falls back to 1.
            // "0" counts as given, so that list begins with 0. Stopping once the value is above
            // 100000 keeps it at 1000009 or less, far from overflowing int.
            if (c < u'0' || c > u'9' || first > 100000) break;
            first = first * 10 + (c - u'0');
            given = true;
        }
        if (!given) first = 1;
        // With a start of 5 the third item gets 5 + 3 - 1 = 7, so the mark is "7." and a tab.
        for (char c : std::to_string(first + number - 1))
            mark.push_back(char16_t(c));
        mark += u".\t";
    }
    CZorHtmlNode run(kHtmlRun);
    run.text = mark;
    HtmlSetInt(run, HtmlRunKey::CharacterFormat, charFormat);
    // Appended before the children are walked, so that the mark stands in front of the item's
    // text.
    reader.AppendAndPosition(run, paragraph);
    return reader.WalkChildren(element, container, charFormat);
}

HtmlWalkResult HandleHeading(CZorHtmlReader& reader, const pugi::xml_node& element,
                             HtmlNodePosition& container, int level)
{
    HtmlNodePosition paragraph = reader.MakeParagraph(-1, -1, container);
    if (paragraph.AtEnd()) return HtmlWalkResult::Skipped;
    container = paragraph;
    // Level 2 gives "h2". The level must be a single digit, because one character is made from it;
    // the closing 0 ends the string.
    const char16_t name[3] = {u'h', static_cast<char16_t>(u'0' + level), 0};
    // Set before the walk because HandleSpan reads the paragraph's style for its starting font
    // size. A class on the heading is not looked up here, unlike in HandleParagraph.
    HtmlSetInt(paragraph.node->value, HtmlParagraphKey::Style, reader.Context().FindStyleIndexByName(name));
    paragraph.node->value.entryNumber = 1;
    ApplyParagraphStyle(reader, element, paragraph);
    return reader.WalkChildren(element, container, -1);
}

HtmlWalkResult HandleSpan(CZorHtmlReader& reader, const pugi::xml_node& element, HtmlNodePosition& container,
                          int charFormat)
{
    if (!HtmlTextHandlersImpl::EnsureParagraph(reader, container)) return HtmlWalkResult::Skipped;
    HtmlContext& context = reader.Context();
    std::u16string style;
    CollectSpanStyle(element, style);
    // Remains -1 when the span has no style text, meaning that it adds nothing of its own.
    int own = -1;
    if (!style.empty()) {
        CssDeclarationTarget block;
        if (EqualsAsciiNoCase(HtmlAttributeText(element, "lang"), u"EN-US")) block.english = 1;
        block.fontSize = 1000;
        // The font size handed to ApplyCssStyle is that of the paragraph's style. It stays 1000
        // when the style has no character format or that format has no size.
        const LONG paragraphStyle = HtmlGetInt(container.node->value, HtmlParagraphKey::Style, -1);
        if (const CZorHtmlNode* format = context.FindStyleCharacterFormat(paragraphStyle))
            block.fontSize = HtmlGetInt(*format, HtmlCharKey::Size, 1000);
        block.span = 1;
        ApplyCssStyle(style, block);
        // These flags are for the text read next, so they are set before the children are walked.
        // They are overwritten, not combined: a nested span with a style resets them, one without
        // leaves them alone. Ignored list text sets both skipNextText and listMarkNext.
        reader.tabRun = block.tabCount != 0 || block.tabRun != 0;
        reader.skipNextText = block.listTextIgnored != 0 || block.skipNextText != 0;
        reader.listMarkNext = block.listTextIgnored != 0;
        // Shading and border are interned before the character format, since the format stores
        // their indexes. A negative index means there is none to store.
        const int shading = context.InternEntry(HtmlTable::Shading, block.fill);
        if (shading >= 0) HtmlSetInt(block.character, HtmlCharKey::Shading, shading);
        const int border = context.InternEntry(HtmlTable::Border, block.border);
        // In spreadsheet sources a span's border is left out of its format.
        if (border >= 0 && reader.SourceKind() != kHtmlSourceSpreadsheet)
            HtmlSetInt(block.character, HtmlCharKey::Border, border);
        own = context.InternEntry(HtmlTable::CharacterFormat, block.character);
    }
    int format = own;
    // With one side missing, the other is used as it is and nothing new is interned; with both
    // missing the format stays -1.
    if (charFormat == -1) {
        format = own;
    } else if (own == -1) {
        format = charFormat;
    } else {
        // Works on copies, because an interned entry may be in use elsewhere. If the outer format
        // has bold and size 20 and the span sets size 24, overlay starts with 24, takes bold from
        // merged and keeps its 24.
        CZorHtmlNode merged(kHtmlCharFormat);
        if (const CZorHtmlNode* outer = context.FindEntry(HtmlTable::CharacterFormat, charFormat))
            CZorHtmlNode::MergeMissingAttributes(merged, *outer);
        // The span's own items replace the outer ones.
        if (const CZorHtmlNode* mine = context.FindEntry(HtmlTable::CharacterFormat, own)) {
            CZorHtmlNode overlay(kHtmlCharFormat);
            CZorHtmlNode::MergeMissingAttributes(overlay, *mine);
            CZorHtmlNode::MergeMissingAttributes(overlay, merged);
            merged = overlay;
        }
        format = context.InternEntry(HtmlTable::CharacterFormat, merged);
    }
    return reader.WalkChildren(element, container, format);
}

// Takes no outer character format, so the children get the format of the class's style or, when
// the class is missing or unknown, -1. No paragraph is made here either; the container is passed
// on as it came.
HtmlWalkResult HandleFont(CZorHtmlReader& reader, const pugi::xml_node& element, HtmlNodePosition& container)
{
    int format = -1;
    const std::u16string cls = HtmlAttributeText(element, "class");
    if (!cls.empty()) {
        const int style = reader.Context().FindStyleIndexByName(cls);
        if (const CZorHtmlNode* entry = reader.Context().FindEntry(HtmlTable::Style, style))
            format = HtmlGetInt(*entry, HtmlStyleKey::CharacterFormat, -1);
    }
    return reader.WalkChildren(element, container, format);
}

// Formats of nested elements add up through charFormat: for an italic element inside a bold one,
// the node holds italic, DeriveCharacterFormat adds the bold of the outer entry, and the children
// get the index of both.
HtmlWalkResult HandleInlineFlag(CZorHtmlReader& reader, const pugi::xml_node& element,
                                HtmlNodePosition& container, int charFormat, HtmlCharKey key)
{
    CZorHtmlNode node(kHtmlCharFormat);
    HtmlSetInt(node, key, 1, PARAM_UINT8);
    const int format = DeriveCharacterFormat(reader.Context(), charFormat, node);
    return reader.WalkChildren(element, container, format);
}

HtmlWalkResult HandleUnderline(CZorHtmlReader& reader, const pugi::xml_node& element,
                               HtmlNodePosition& container, int charFormat)
{
    CssDeclarationMap map;
    ReadDeclarations(HtmlAttributeText(element, "style"), map);
    // These values stand when the element has no underline declarations.
    LONG kind = 0;
    COLORREF colour = 0;
    const auto underline = map.find(u"text-underline");
    if (underline != map.end() && !underline->second.empty()) {
        // A non-empty text-underline means kind 1 unless one of its words names another.
        kind = 1;
        const std::u16string& v = underline->second;
        const size_t space = v.find(u' ');
        const std::u16string_view first = std::u16string_view(v).substr(0, space);
        // A "#" value is kept apart because "#000000" also parses to 0 and would otherwise be
        // looked up as the name of a kind.
        if (first.starts_with(u'#')) {
            colour = ParseCssColor(first);
        } else {
            // The first word may be a colour or a kind. "red" sets the colour and leaves the kind
            // at 1. A result of 0 is taken as no colour, so the word is read as a kind, except
            // "black", whose colour really is 0.
            colour = ParseCssColor(first);
            if (colour == 0 && !EqualsAsciiNoCase(first, u"black")) kind = UnderlineKindByName(first);
        }
        if (space != std::u16string::npos) {
            // A second word names the kind, as in "red double", and replaces what the first one
            // set. Trailing white space alone changes nothing.
            const std::u16string_view second = TrimHtmlSpace(std::u16string_view(v).substr(space + 1));
            if (!second.empty()) kind = UnderlineKindByName(second.substr(0, second.find(u' ')));
        }
    }
    // The separate colour and style properties are read last and so override text-underline,
    // whatever their order in the attribute.
    const auto colourItem = map.find(u"text-underline-color");
    if (colourItem != map.end() && !colourItem->second.empty()) colour = ParseCssColor(colourItem->second);
    const auto styleItem = map.find(u"text-underline-style");
    if (styleItem != map.end() && !styleItem->second.empty()) kind = UnderlineKindByName(styleItem->second);
    CZorHtmlNode node(kHtmlCharFormat);
    // Set even when the kind is 0, since the element itself asks for the underline. All three
    // attributes are written each time, so nothing of an outer underline is inherited.
    HtmlSetInt(node, HtmlCharKey::Underline, 1, PARAM_UINT8);
    HtmlSetInt(node, HtmlCharKey::UnderlineKind, kind, PARAM_UINT8);
    HtmlSetInt(node, HtmlCharKey::UnderlineColour, static_cast<LONG>(colour), PARAM_UINT32);
    const int format = DeriveCharacterFormat(reader.Context(), charFormat, node);
    return reader.WalkChildren(element, container, format);
}

HtmlWalkResult HandleStrike(CZorHtmlReader& reader, const pugi::xml_node& element,
                            HtmlNodePosition& container, int charFormat)
{
    CssDeclarationMap map;
    ReadDeclarations(HtmlAttributeText(element, "style"), map);
    const auto through = map.find(u"text-line-through");
    CZorHtmlNode node(kHtmlCharFormat);
    // It counts just that text-line-through is there with some value; the value itself is not
    // read.
    HtmlSetInt(node, HtmlCharKey::Strike, through != map.end() && !through->second.empty() ? 4 : 3,
               PARAM_UINT8);
    const int format = DeriveCharacterFormat(reader.Context(), charFormat, node);
    return reader.WalkChildren(element, container, format);
}

HtmlWalkResult HandleAnchor(CZorHtmlReader& reader, const pugi::xml_node& element,
                            HtmlNodePosition& container)
{
    using namespace HtmlTextHandlersImpl;
    if (!EnsureParagraph(reader, container)) return HtmlWalkResult::Skipped;
    // A copy, because the walk may move the container while both markers of the anchor belong in
    // this one paragraph.
    const HtmlNodePosition paragraph = container;
    // A styled anchor of Word HTML marks a comment: its reference and date
    // stand in the style.
    if (!element.attribute("style").empty()) {
        const std::u16string style = HtmlAttributeText(element, "style");
        std::u16string reference;
        std::u16string date;
        if (style.find(u"mso-comment-reference:") != std::u16string::npos) {
            // The reference is cut from the first colon to the first semicolon of the whole style,
            // so its declaration has to come first.
            // "mso-comment-reference:AB_1;mso-comment-date:2020" gives "AB_1".
            const size_t colon = style.find(u':');
            const size_t semicolon = style.find(u';');
            if (colon != std::u16string::npos)
                reference = TrimHtmlSpace(std::u16string_view(style).substr(
                    colon + 1, semicolon == std::u16string::npos || semicolon < colon
                                   ? std::u16string::npos
                                   : semicolon - colon - 1));
        }
        const size_t dateAt = style.find(u"mso-comment-date:");
        // 17 is the length of "mso-comment-date:". The date is the whole rest of the style, so it
        // has to be the last declaration.
        if (dateAt != std::u16string::npos)
            date = TrimHtmlSpace(std::u16string_view(style).substr(dateAt + 17));
        // Both parts are needed; with just one, the anchor goes on to the name and href tests.
        if (!reference.empty() && !date.empty()) {
            CZorHtmlNode start(kHtmlAnchorStart);
            HtmlSetInt(start, HtmlAnchorKey::Kind, 3);
            HtmlSetString(start, HtmlAnchorKey::CommentReference, reference);
            HtmlSetString(start, HtmlAnchorKey::CommentDate, date);
            reader.AppendAndPosition(start, paragraph);
            const HtmlWalkResult walk = reader.WalkChildren(element, container, -1);
            // The end marker is written whatever the walk returned, so a start is not left without
            // its end.
            AppendAnchorEnd(reader, paragraph);
            return walk;
        }
        // Any other style (a colour, a footnote mark) is the anchor's look:
        // the anchor is read as one without it, so its text is kept.
    }
    const std::u16string name = HtmlAttributeText(element, "name");
    // The name is tested before href, so an anchor with both becomes a bookmark and no link.
    // name="" still makes a bookmark, with empty text.
    if (!element.attribute("name").empty()) {
        CZorHtmlNode start(kHtmlAnchorStart);
        HtmlSetInt(start, HtmlAnchorKey::Kind, 2);
        HtmlSetString(start, HtmlAnchorKey::Bookmark, name);
        reader.AppendAndPosition(start, paragraph);
        const HtmlWalkResult walk = reader.WalkChildren(element, container, -1);
        AppendAnchorEnd(reader, paragraph);
        return walk;
    }
    // Without a target the anchor's text is still text of the page.
    if (element.attribute("href").empty()) return reader.WalkChildren(element, container, -1);
    const std::u16string href = HtmlAttributeText(element, "href");
    // A target within the page such as "#top" fails all four tests, as does an empty href.
    if (!StartsNoCase(href, u"HTTP://") && !StartsNoCase(href, u"www.") && !StartsNoCase(href, u"mailto:") &&
        !StartsNoCase(href, u"file:///")) {
        // No link is made for another scheme; its text is kept.
        return reader.WalkChildren(element, container, -1);
    }
    CZorHtmlNode start(kHtmlAnchorStart);
    HtmlSetInt(start, HtmlAnchorKey::Kind, 1);
    HtmlSetInt(start, HtmlAnchorKey::Valid, 1);
    HtmlSetString(start, HtmlAnchorKey::Target, href);
    reader.AppendAndPosition(start, paragraph);
    const HtmlWalkResult walk = reader.WalkChildren(element, container, -1);
    AppendAnchorEnd(reader, paragraph);
    return walk;
}

HtmlWalkResult HandleDivision(CZorHtmlReader& reader, const pugi::xml_node& element,
                              HtmlNodePosition& container)
{
    using namespace HtmlTextHandlersImpl;
    // A division that belongs to a drawing is handled first. Its text goes into the shape's own
    // container, held in a local position, so the caller's container does not move and the page's
    // text goes on where it was.
    const HtmlNodePosition drawing = FindDrawingNodeByShapeId(element, "v:shape", container);
    if (!drawing.AtEnd()) {
        HtmlNodePosition text = MakeShapeTextContainer(reader.Context(), drawing);
        if (text.AtEnd()) return HtmlWalkResult::Skipped;
        CssDeclarationMap map;
        ReadElementDeclarations(element, map);
        const auto flow = map.find(u"layout-flow");
        // Without layout-flow the container's flow is left unset.
        if (flow != map.end()) {
            static constexpr HtmlKeyword kFlows[] = {{u"horizontal", 0},
                                                     {u"vertical", 2},
                                                     {u"vertical-ideographic", 1},
                                                     {u"horizontal-ideographic", 4}};
            HtmlSetInt(text.node->value, HtmlContainerKey::Flow, HtmlKeywordCode(kFlows, flow->second, 0));
        }
        return reader.WalkChildren(element, text, -1);
    }
    // The whole style attribute has to match; a further declaration or even a closing semicolon
    // makes it an ordinary division.
    if (EqualsAsciiNoCase(HtmlAttributeText(element, "style"), u"mso-element:comment")) {
        if (!EnsureParagraph(reader, container)) return HtmlWalkResult::Skipped;
        const HtmlNodePosition paragraph = container;
        CZorHtmlNode start(kHtmlAnchorStart);
        HtmlSetInt(start, HtmlAnchorKey::Kind, 4);
        reader.AppendAndPosition(start, paragraph);
        const HtmlWalkResult walk = reader.WalkChildren(element, container, -1);
        AppendAnchorEnd(reader, paragraph);
        return walk;
    }
    // Text written directly in the division is a paragraph of its own, not
    // the end of the paragraph before it.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // Looks at the direct children alone. "<div>Hello</div>" gets a paragraph, "<div>
        // <p>x</p></div>" does not, as its own text is blank.
        if (child.type() != pugi::node_pcdata) continue;
        const std::string_view text = child.value();
        if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) continue;
        const HtmlNodePosition made = reader.MakeParagraph(-1, -1, container);
        // A failure here does not skip the division; its children are walked in the old container.
        // One paragraph is enough, so the loop ends after the first text found.
        if (!made.AtEnd()) container = made;
        break;
    }
    return reader.WalkChildren(element, container, -1);
}

HtmlWalkResult HandleLineBreak(CZorHtmlReader& reader, HtmlNodePosition& container)
{
    // Outside a paragraph a break has nothing to split and is ignored.
    if (!IsHtmlParagraph(container)) return HtmlWalkResult::Done;
    const CZorHtmlNode& old = container.node->value;
    // Made from the paragraph's parent, so that the new paragraph stands beside the old one and
    // not inside it.
    const HtmlNodePosition made = reader.MakeParagraph(-1, -1, HtmlNodePosition{container.node->parent});
    if (made.AtEnd()) return HtmlWalkResult::Skipped;
    // The text after the break has to look like the text before it, so these settings are carried
    // over. A value of -1 means not set and is not written, which leaves the key absent in the new
    // paragraph too.
    for (HtmlParagraphKey key :
         {HtmlParagraphKey::Style, HtmlParagraphKey::ParagraphFormat, HtmlParagraphKey::CharacterFormat}) {
        const LONG v = HtmlGetInt(old, key, -1);
        if (v != -1) HtmlSetInt(made.node->value, key, v);
    }
    container = made;
    return HtmlWalkResult::Done;
}

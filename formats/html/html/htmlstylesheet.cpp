// Style sheets and class styles: the STYLE element's rules read into the
// style table and the format tables of the context, and the services the
// element handlers share (an element's class size, the inherited inline style
// of a span, the margins of an enclosing DIV, a paragraph's own style).
#include "formats/html/css/cssproperties.h"
#include "formats/html/html/htmlreader.h"
#include "formats/html/htmltext.h"

#include <pugixml.hpp>

namespace HtmlStyleSheetImpl {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

bool Contains(std::u16string_view text, std::u16string_view part)
{
    return text.find(part) != std::u16string_view::npos;
}

// The paragraph defaults of a rule's declarations.
void AddParagraphDefaults(std::u16string& body)
{
    if (!Contains(body, u"line-height:")) body += u";line-height:normal;";
    if (!Contains(body, u"text-align:")) body += u";text-align:left;";
    if (!Contains(body, u"word-break:")) body += u";word-break:keep-all;";
    // Without a grid mode the rule gets "both". A given mode is kept when it begins with "line" or
    // "char"; after any other value, such as "both", a "none" declaration is appended.
    if (!Contains(body, u"layout-grid-mode:"))
        body += u";layout-grid-mode:both;";
    else if (!Contains(body, u"layout-grid-mode:line") && !Contains(body, u"layout-grid-mode:char"))
        body += u";layout-grid-mode:none;";
}

// Turns one rule into table entries, working from the inside out: shading, border and tabs are
// interned first because their numbers are stored in the paragraph or character format, and those
// formats are interned next because their numbers are stored in the style. Interning a format
// earlier would leave these numbers out of its entry.
void ReadRule(CZorHtmlReader& reader, const std::u16string& selector, std::u16string body)
{
    HtmlContext& context = reader.Context();
    const bool spanRule = selector.starts_with(u"span");
    if (!spanRule) AddParagraphDefaults(body);
    CssDeclarationTarget block;
    block.rule = 1;
    // The selector goes first, so the name, any attributes taken over from a list's style and the
    // heading bold are in the block before the declarations are applied.
    if (!selector.empty()) ApplySelector(context, block, selector);
    block.fontSize = 1000;
    ApplyCssStyle(body, block);
    if (!spanRule && block.character.attributes.Get())
        block.character.attributes->RemoveItem(HtmlKey(HtmlCharKey::Highlight));
    const int shading = context.InternEntry(HtmlTable::Shading, block.fill);
    if (shading >= 0) {
        if (spanRule)
            HtmlSetInt(block.character, HtmlCharKey::Shading, shading);
        else
            HtmlSetInt(block.paragraph, HtmlParaFormatKey::Shading, shading);
    }
    const int border = context.InternEntry(HtmlTable::Border, block.border);
    // Spreadsheet sources keep the border number on the style itself, even a negative one; a table
    // cell reads it from its class style there and takes -1 as no border.
    if (reader.SourceKind() == kHtmlSourceSpreadsheet)
        HtmlSetInt(block.style, HtmlStyleKey::Border, border);
    else if (border >= 0) {
        if (spanRule)
            HtmlSetInt(block.character, HtmlCharKey::Border, border);
        else
            HtmlSetInt(block.paragraph, HtmlParaFormatKey::Border, border);
    }
    const int tabs = context.InternEntry(HtmlTable::Tab, block.tabs);
    if (!spanRule && tabs >= 0) HtmlSetInt(block.paragraph, HtmlParaFormatKey::TabList, tabs);
    HtmlSetInt(block.paragraph, HtmlParaFormatKey::Carried14, 0);
    const int paragraph = context.InternEntry(HtmlTable::ParagraphFormat, block.paragraph);
    if (paragraph >= 0) HtmlSetInt(block.style, HtmlStyleKey::ParagraphFormat, paragraph);
    const int character = context.InternEntry(HtmlTable::CharacterFormat, block.character);
    if (character >= 0) HtmlSetInt(block.style, HtmlStyleKey::CharacterFormat, character);
    // Levels 1 to 9 each have their own key, counted from NumberFormatEntry: level 3 is stored at
    // offset 2. Level 0 means the selector named no level, and numbers above 9 are ignored.
    if (block.listLevel > 0 && block.listLevel <= 9) {
        const int again = context.InternEntry(HtmlTable::CharacterFormat, block.character);
        HtmlSetInt(block.list.node,
                   HtmlKeyAt(HtmlListKey::NumberFormatEntry, static_cast<DWORD>(block.listLevel) - 1), again);
    }
    // This must come before the style is interned: it looks the name up to tell a known style from
    // a new one, and it may still write the list number into block.style.
    RegisterListRule(context, block);
    context.InternStyleByName(block.style);
    if (block.fontFaceRule) context.AppendToTextBody(block.fontFace);
}

} // namespace HtmlStyleSheetImpl

// Returns how many units to advance, terminator included, which is at least 1 for non-empty text,
// so a caller's loop makes progress. For "p\r\nq" the line is "p" and the result is 3.
size_t NextStyleSheetLine(std::u16string_view text, std::u16string& line)
{
    line.clear();
    size_t i = 0;
    while (i < text.size() && text[i] != u'\n' && text[i] != u'\r')
        ++i;
    // The last line counts even without its terminator.
    if (i >= text.size()) {
        line.assign(text);
        return text.size();
    }
    const size_t length = i;
    size_t used = i + 1;
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++used;
    if (length > 0) line.assign(text.substr(0, length));
    return used;
}

void NameStyleBlock(CssDeclarationTarget& block, std::u16string_view name)
{
    block.style.text.assign(name);
    HtmlSetString(block.style, HtmlStyleKey::DisplayName, name);
    HtmlSetString(block.style, HtmlStyleKey::Selector, name);
}

void ApplySelector(HtmlContext& context, CssDeclarationTarget& block, std::u16string_view selector)
{
    block.selectorGiven = 1;
    if (!selector.starts_with(u'@')) {
        // A selector list is known by its first member, and a class by the part after the first
        // dot: "p.Note, li.Note" gives "Note", while "h1" stays "h1".
        std::u16string_view name = selector.substr(0, selector.find(u','));
        const size_t dot = name.find(u'.');
        if (dot != std::u16string_view::npos) name = name.substr(dot + 1);
        name = TrimHtmlSpace(name);
        NameStyleBlock(block, name);
    } else if (selector == u"@font-face") {
        block.fontFaceRule = 1;
        NameStyleBlock(block, selector);
    } else if (selector.starts_with(u"@page")) {
        NameStyleBlock(block, selector);
    } else if (const size_t colon = selector.find(u':'); colon != std::u16string_view::npos) {
        int level = 0;
        // The digits start six units after the colon, past text of the length of ":level", so
        // "@list l0:level3" gives 3. The loop stops once the value reaches 100, which keeps it at
        // 999 or less however many digits follow.
        for (size_t i = colon + 6;
             i < selector.size() && selector[i] >= u'0' && selector[i] <= u'9' && level < 100; ++i)
            level = level * 10 + (selector[i] - u'0');
        block.listLevel = level;
        const std::u16string_view list = selector.substr(0, colon);
        const int found = list.size() <= 259 ? context.FindStyleIndexByName(list) : -1;
        // A level rule takes the name of its list's style, here "@list l0", and the attributes it
        // lacks. RegisterListRule then finds that style and adds the level to the existing list
        // entry instead of making a new one.
        if (const CZorHtmlNode* entry = context.FindEntry(HtmlTable::Style, found)) {
            block.style.text = entry->text;
            CZorHtmlNode::MergeMissingAttributes(block.style, *entry);
        } else {
            NameStyleBlock(block, selector);
        }
    } else {
        NameStyleBlock(block, selector);
    }
    const std::u16string& name = block.style.text;
    // Only a two-letter name from h1 to h6, in either case, gets the heading bold; "h1.title" has
    // become "title" by now and does not.
    if (name.size() == 2 && (name[0] == u'h' || name[0] == u'H') && name[1] >= u'1' && name[1] <= u'6')
        HtmlSetInt(block.character, HtmlCharKey::Bold, 1, PARAM_UINT8);
}

// A rule whose style name is already known adds its list data to the last list entry, so level
// rules are expected after their own list's rule and before the next list. Otherwise the data
// becomes a new entry, whose number goes into the style.
void RegisterListRule(HtmlContext& context, CssDeclarationTarget& block)
{
    const int found = context.FindStyleIndexByName(block.style.text);
    const std::vector<CZorHtmlNode>& lists = context.Entries(HtmlTable::List);
    if (found >= 0 && !lists.empty()) {
        context.MergeIntoListEntry(block.list, static_cast<int>(lists.size()) - 1);
        return;
    }
    const int number = context.InternEntry(HtmlTable::List, block.list);
    if (number >= 0) HtmlSetInt(block.style, HtmlStyleKey::List, number);
}

// Works line by line: a non-blank line becomes the pending selector, replacing the one before, and
// a body is recognised where "{" is the first non-blank character of a line. After a body or
// comment, scanning resumes right behind its end, so the remainder of that line is read as a line
// of its own.
int ReadStyleSheet(CZorHtmlReader& reader, std::u16string_view text)
{
    using namespace HtmlStyleSheetImpl;
    std::u16string selector;
    std::u16string line;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t used = NextStyleSheetLine(text.substr(pos), line);
        size_t start = 0;
        while (start < line.size() && IsBlank(line[start]))
            ++start;
        const std::u16string_view rest = std::u16string_view(line).substr(start);
        if (rest.starts_with(u'{')) {
            // A rule body, which may run over several lines.
            const size_t braceAt = pos + start;
            const size_t close = text.find(u'}', braceAt);
            // Without a closing brace there is no body to read; stepping over the line keeps the
            // loop moving.
            if (close == std::u16string_view::npos) {
                pos += used;
                continue;
            }
            std::u16string body(text.substr(braceAt + 1, close - braceAt - 1));
            if (!TrimHtmlSpace(body).empty()) ReadRule(reader, selector, std::move(body));
            pos = close + 1;
            continue;
        }
        if (rest.starts_with(u"/*")) {
            const size_t end = text.find(u"*/", pos + start + 2);
            // An unclosed comment ends the style sheet.
            if (end == std::u16string_view::npos) break;
            pos = end + 2;
            continue;
        }
        if (!TrimHtmlSpace(rest).empty()) selector.assign(TrimHtmlSpace(rest));
        pos += used;
    }
    return 1;
}

// Falls back to 1000, the same base ReadRule uses, when the class, its character format or its
// size is missing.
int ClassBaseSize(HtmlContext& context, const pugi::xml_node& element)
{
    const std::u16string cls = HtmlAttributeText(element, "class");
    if (cls.empty()) return 1000;
    const CZorHtmlNode* format = context.FindStyleCharacterFormat(context.FindStyleIndexByName(cls));
    return format ? HtmlGetInt(*format, HtmlCharKey::Size, 1000) : 1000;
}

void CollectSpanStyle(const pugi::xml_node& element, std::u16string& text)
{
    // The outer styles first, each followed by ";", then the element's own;
    // gathered bottom-up without recursion.
    std::u16string outer;
    // The climb stops at the enclosing P, whose own style is left out. Each ancestor is put in
    // front, so inner declarations come later in the text; one without a style adds just a ";".
    for (pugi::xml_node p = element.parent();
         p && p.type() == pugi::node_element && HtmlElementName(p) != u"P"; p = p.parent())
        outer = HtmlAttributeText(p, "style") + u";" + outer;
    text = outer + HtmlAttributeText(element, "style");
}

// Looks at the direct parent only. From "color:red;margin-left:10pt" it yields
// "margin-left:10pt;"; the text stays empty when there is no DIV parent or no such margin.
void CollectDivMargins(const pugi::xml_node& element, std::u16string& text)
{
    text.clear();
    const pugi::xml_node parent = element.parent();
    if (!parent || parent.type() != pugi::node_element || HtmlElementName(parent) != u"DIV") return;
    if (parent.attribute("style").empty()) return;
    // The added ";" guarantees that the search for the end of a margin succeeds, even for the last
    // declaration.
    const std::u16string style = HtmlAttributeText(parent, "style") + u";";
    for (std::u16string_view name :
         {std::u16string_view(u"margin-left:"), std::u16string_view(u"margin-right:")}) {
        const size_t at = style.find(name);
        if (at == std::u16string::npos) continue;
        const size_t end = style.find(u';', at);
        text += style.substr(at, end - at + 1);
    }
}

void ApplyParagraphStyle(CZorHtmlReader& reader, const pugi::xml_node& element, HtmlNodePosition paragraph)
{
    if (paragraph.AtEnd()) return;
    HtmlContext& context = reader.Context();
    std::u16string margins;
    CollectDivMargins(element, margins);
    const std::u16string style = HtmlAttributeText(element, "style");
    // The DIV margins are applied only together with a style of the paragraph's own.
    if (style.empty()) return;
    CssDeclarationTarget block;
    block.fontSize = ClassBaseSize(context, element);
    // The margins go behind the paragraph's own declarations, separated by a ";" in case the style
    // ends without one.
    ApplyCssStyle(margins.empty() ? style : style + u";" + margins, block);
    const int shading = context.InternEntry(HtmlTable::Shading, block.fill);
    if (shading >= 0) HtmlSetInt(block.paragraph, HtmlParaFormatKey::Shading, shading);
    const int border = context.InternEntry(HtmlTable::Border, block.border);
    if (border >= 0) HtmlSetInt(block.paragraph, HtmlParaFormatKey::Border, border);
    const int tabs = context.InternEntry(HtmlTable::Tab, block.tabs);
    if (tabs >= 0) HtmlSetInt(block.paragraph, HtmlParaFormatKey::TabList, tabs);
    // Interned last, once the shading, border and tab numbers are in the block. Character
    // formatting found in the style is not stored here.
    const int format = context.InternEntry(HtmlTable::ParagraphFormat, block.paragraph);
    if (format >= 0) HtmlSetInt(paragraph.node->value, HtmlParagraphKey::ParagraphFormat, format);
}

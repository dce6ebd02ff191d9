#include "formats/xhtml/htmlformatwalk.h"

#include "document/pages/baseslide.h"
#include "document/pages/docpages.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "formats/html/html/htmlsourceloader.h"
#include "formats/html/html/htmltagscanner.h"
#include "formats/html/htmltext.h"
#include "formats/marker/izormarker.h"
#include "formats/xhtml/htmlformatcontext.h"
#include "formats/xhtml/htmlformatpictures.h"
#include "formats/xhtml/htmlformatstyles.h"
#include "formats/xhtml/htmlformattext.h"
#include "formats/xhtml/htmlformattokenizer.h"
#include "formats/xhtml/xhtmlplacement.h"
#include "platform/base/convert.h"
#include "platform/ui/progresspanel.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/table/table.h"
#include "text/model/textparagraph.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool PassedOver(const std::string& tag)
{
    return tag.empty() || IsCommentTag(tag) || tag.front() == '?';
}

bool Is(const std::string& name, std::string_view known)
{
    return HtmlEqualsNoCase(name, known);
}

// H1 to H6 and their end tags.
bool IsHeading(const std::string& name)
{
    const std::string_view bare =
        !name.empty() && name.front() == '/' ? std::string_view(name).substr(1) : name;
    return bare.size() == 2 && (bare[0] == 'h' || bare[0] == 'H') && bare[1] >= '1' && bare[1] <= '6';
}

// Runs of spaces and tabs (line ends of the source became spaces) as one
// space, as a browser shows them.
std::u16string CollapseBlanks(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    bool blank = false;
    for (char16_t c : text) {
        const bool isBlank = c == u' ' || c == u'\t';
        if (isBlank && blank) continue;
        out.push_back(isBlank ? u' ' : c);
        blank = isBlank;
    }
    return out;
}

std::u16string TrimBlanksWide(std::u16string_view text)
{
    size_t first = 0, last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t'))
        ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t'))
        --last;
    return std::u16string(text.substr(first, last - first));
}

void AppendCodePoint(std::u16string& out, char32_t c)
{
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(char16_t(0xD800 + (c >> 10)));
        out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(char16_t(c));
    }
}

// Body text: blanks collapsed, then trimmed (so a no-break space at either
// end stays) and its references decoded. A blank at either end still
// separates this text from its neighbours in the same paragraph, so the
// words on both sides of an inline tag stay apart.
void AddBodyText(HtmlBuildContext& context, std::u16string_view text)
{
    const std::u16string collapsed = CollapseBlanks(text);
    if (collapsed.empty()) return;
    const bool leadingBlank = collapsed.front() == u' ';
    const bool trailingBlank = collapsed.back() == u' ';
    std::u16string decoded = DecodeEntities(TrimBlanksWide(collapsed));
    const CZorTextParagraph* paragraph = context.textObject ? context.paragraph : nullptr;
    const bool midParagraph = paragraph && paragraph->GetLength() > 0 && !context.newParagraph;
    if (decoded.empty()) {
        if (midParagraph) context.pendingBlank = 1;
        return;
    }
    if (midParagraph && (context.pendingBlank || leadingBlank) && decoded.front() != u' ')
        decoded.insert(decoded.begin(), u' ');
    AddText(context, std::move(decoded));
    context.pendingBlank = trailingBlank ? 1 : 0;
}

// How a SPAN's own style takes it out of the line: 1 floated (what follows
// flows beside it, as the list marker an office suite's XHTML writes in
// front of an item's text), 2 a block of its own, 0 inline.
int SpanBoxKind(std::string_view attributes)
{
    std::vector<std::string> items;
    SplitAttributes(items, attributes, '=');
    std::string name, value;
    int kind = 0;
    for (const std::string& item : items) {
        CutAttribute(item, '=', name, value);
        if (!HtmlEqualsNoCase(name, "STYLE")) continue;
        for (const auto& [property, setting] : SplitDeclarations(value)) {
            if (HtmlEqualsNoCase(property, "float") &&
                (HtmlEqualsNoCase(setting, "left") || HtmlEqualsNoCase(setting, "right")))
                return 1;
            if (HtmlEqualsNoCase(property, "display") && HtmlEqualsNoCase(setting, "block")) kind = 2;
        }
    }
    return kind;
}

// A P or DIV begins: its class and style apply until it ends.
void OpenBlock(HtmlBuildContext& context, const std::string& name, const std::string& attributes)
{
    const bool styled = !attributes.empty();
    if (styled) {
        PushStyle(context);
        ApplyStyleAttributes(context, attributes);
    }
    context.blocks.emplace_back(name, styled);
}

// Ends the innermost open block of that name and those inside it; with
// onlyTop, only when it is the innermost block of all.
void CloseBlock(HtmlBuildContext& context, const std::string& name, bool onlyTop)
{
    if (onlyTop && (context.blocks.empty() || !HtmlEqualsNoCase(context.blocks.back().first, name))) return;
    size_t at = context.blocks.size();
    while (at > 0 && !HtmlEqualsNoCase(context.blocks[at - 1].first, name))
        --at;
    if (at == 0) return;
    while (context.blocks.size() >= at) {
        if (context.blocks.back().second) PopStyle(context);
        context.blocks.pop_back();
    }
}

void ParseHead(HtmlBuildContext& context, CHTMLFormatter& formatter)
{
    std::string tag, text;
    while (formatter.ReadTag(tag, nullptr, false)) {
        if (PassedOver(tag)) continue;
        if (IsEndTagOf(tag, "HEAD")) return;
        const std::string name = HtmlTagName(tag);
        if (Is(name, "TITLE")) {
            formatter.ReadElementText("TITLE", text);
        } else if (Is(name, "STYLE")) {
            formatter.ReadElementText("STYLE", text);
            ParseStyleSheet(context, text);
        } else if (Is(name, "SCRIPT")) {
            formatter.ReadElementText("SCRIPT", text);
        } else if (!Is(name, "LINK") && !Is(name, "META") && !Is(name, "LAYER")) {
            formatter.Log(1, name);
        }
    }
}

// The steps of ParseBody: each handles the tags of one kind and says whether
// the tag was one of them.

// Lists and their items: items of a bulleted list count 0; a numbered list
// counts up from its start.
bool ListTag(HtmlBuildContext& context, const std::string& name, const std::string& attributes)
{
    if (Is(name, "UL") || Is(name, "OL")) {
        int start = 1;
        if (Is(name, "OL")) {
            std::vector<std::string> items;
            SplitAttributes(items, attributes, '=');
            std::string key, value;
            for (const std::string& item : items) {
                CutAttribute(item, '=', key, value);
                if (HtmlEqualsNoCase(key, "start")) start = std::clamp(std::atoi(value.c_str()), 0, 1000000);
            }
        }
        context.lists.push_back(Is(name, "OL") ? start : 0);
        context.newParagraph = 1;
    } else if (Is(name, "/UL") || Is(name, "/OL")) {
        if (!context.lists.empty()) context.lists.pop_back();
        context.newParagraph = 1;
    } else if (Is(name, "LI")) {
        // A paragraph of its own that starts with its bullet or number.
        context.newParagraph = 1;
        std::u16string mark = u"\u2022\t";
        if (!context.lists.empty() && context.lists.back() > 0) {
            mark.clear();
            for (char c : std::to_string(context.lists.back()++))
                mark.push_back(char16_t(c));
            mark += u".\t";
        }
        AddText(context, std::move(mark));
        context.pendingBlank = 0;
    } else {
        return false;
    }
    return true;
}

// Tables, their rows and cells.
bool TableTag(HtmlBuildContext& context, const std::string& name, const std::string& attributes)
{
    if (context.nestedTables > 0 && Is(name, "/TABLE")) {
        --context.nestedTables;
        context.newParagraph = 1;
    } else if (context.inTable &&
               (Is(name, "TABLE") ||
                (context.nestedTables > 0 && (Is(name, "TR") || Is(name, "/TR") || Is(name, "TD") ||
                                              Is(name, "/TD") || Is(name, "TH") || Is(name, "/TH"))))) {
        // A table inside a cell: its cells are paragraphs of that cell, so
        // that nothing of either table is lost or laid over the other.
        if (Is(name, "TABLE")) ++context.nestedTables;
        context.newParagraph = 1;
    } else if (Is(name, "TABLE")) {
        EndBlock(context);
        context.inTable = 1;
        context.row = 0;
        context.column = 0;
    } else if (Is(name, "/TABLE")) {
        EndBlock(context);
        BuildTable(context);
        context.inTable = 0;
        context.column = 0;
        context.row = 0;
    } else if (Is(name, "TR")) {
        context.column = 0;
    } else if (Is(name, "/TR")) {
        EndBlock(context);
        ++context.row;
    } else if (Is(name, "TD") || Is(name, "TH")) {
        ReadCellAttributes(context, attributes);
        if (const CTextStyleObj* rule = FindStyleRule(context, "TD")) MergeStyle(context.style, *rule);
    } else if (Is(name, "/TD") || Is(name, "/TH")) {
        EndBlock(context);
        ++context.column;
    } else {
        return false;
    }
    return true;
}

// Character styles: emphasis, headings, spans and fonts, bold, italic and
// underline.
bool StyleTag(HtmlBuildContext& context, const std::string& name, const std::string& attributes)
{
    if (Is(name, "STRONG") || Is(name, "EM")) {
        PushStyle(context);
        (Is(name, "EM") ? context.style.italic : context.style.bold) = 1;
        ApplyStyleAttributes(context, attributes);
    } else if (Is(name, "/STRONG") || Is(name, "/EM")) {
        PopStyle(context);
    } else if (IsHeading(name) && name.front() != '/') {
        // A heading is a bold paragraph of its level's size, with its own
        // style on top.
        static constexpr int32_t kHeadingSizes[] = {240, 180, 140, 120, 100, 80};
        context.newParagraph = 1;
        PushStyle(context);
        context.style.bold = 1;
        context.style.size = kHeadingSizes[name[1] - '1'];
        context.style.flags |= HtmlStyleFlag::Bold | HtmlStyleFlag::Size;
        if (const CTextStyleObj* rule = FindStyleRule(context, name)) MergeStyle(context.style, *rule);
        ApplyStyleAttributes(context, attributes);
    } else if (IsHeading(name)) {
        context.newParagraph = 1;
        PopStyle(context);
    } else if (Is(name, "SPAN") || Is(name, "FONT")) {
        PushStyle(context);
        ApplyStyleAttributes(context, attributes);
        if (Is(name, "SPAN")) {
            context.spanBoxes.push_back(SpanBoxKind(attributes));
            if (context.spanBoxes.back() == 2) context.newParagraph = 1;
        }
    } else if (Is(name, "/SPAN") || Is(name, "/FONT")) {
        PopStyle(context);
        if (Is(name, "/SPAN") && !context.spanBoxes.empty()) {
            // The words of a floated or block span never run into the text
            // after it.
            const int kind = context.spanBoxes.back();
            context.spanBoxes.pop_back();
            if (kind == 1) context.pendingBlank = 1;
            if (kind == 2) context.newParagraph = 1;
        }
    } else if (Is(name, "B")) {
        context.style.bold = 1;
    } else if (Is(name, "/B")) {
        context.style.bold = 0;
    } else if (Is(name, "I")) {
        context.style.italic = 1;
    } else if (Is(name, "/I")) {
        context.style.italic = 0;
    } else if (Is(name, "U")) {
        context.style.underline = 1;
    } else if (Is(name, "/U")) {
        context.style.underline = 0;
    } else {
        return false;
    }
    return true;
}

// Blocks: paragraphs, divisions, line breaks, captions, definition lists and
// pictures.
bool BlockTag(HtmlBuildContext& context, const std::string& name, const std::string& attributes)
{
    if (Is(name, "/CAPTION")) {
        // A table's caption is a paragraph of its own, never joined to the
        // first cell's text.
        context.newParagraph = 1;
    } else if (Is(name, "IMG")) {
        ReadImage(context, attributes);
    } else if (Is(name, "P") || Is(name, "DIV")) {
        // A block's class and style reach its own text: an unclosed P ends
        // at the next one.
        context.newParagraph = 1;
        if (Is(name, "P")) CloseBlock(context, "P", true);
        OpenBlock(context, name, attributes);
    } else if (Is(name, "/P") || Is(name, "/DIV")) {
        context.newParagraph = 1;
        CloseBlock(context, name.substr(1), false);
    } else if (Is(name, "BR")) {
        // A line break starts a new paragraph, so that its words never run
        // into those before it.
        context.newParagraph = 1;
    } else if (Is(name, "DL")) {
        context.inDefinitionList = 1;
    } else if (Is(name, "/DL")) {
        context.inDefinitionList = 0;
    } else if (Is(name, "DT")) {
        if (context.inDefinitionList) context.newParagraph = 1;
    } else if (Is(name, "DD")) {
        if (context.inDefinitionList) {
            context.newParagraph = 1;
            context.indent = 1;
        }
    } else {
        return false;
    }
    return true;
}

// Scripts and style sheets: their text is never shown, whatever the type
// attribute of a style sheet in the body says.
bool HiddenTextTag(const std::string& name, bool& skipText)
{
    if (Is(name, "SCRIPT") || Is(name, "STYLE")) {
        skipText = true;
    } else if (Is(name, "/SCRIPT") || Is(name, "/STYLE")) {
        skipText = false;
    } else {
        return false;
    }
    return true;
}

// The elements that set a look of characters until their end tag.
bool IsCharacterElement(const std::string& name)
{
    for (std::string_view known : {"SPAN", "FONT", "STRONG", "EM", "B", "I", "U"})
        if (Is(name, known)) return true;
    return false;
}

// Tags read without effect: no hyperlinks are made.
bool PassedOverBodyTag(const std::string& name)
{
    return Is(name, "BASE") || Is(name, "TBODY") || Is(name, "/TBODY") || Is(name, "/LI") || Is(name, "A") ||
           Is(name, "/A");
}

void ParseBody(HtmlBuildContext& context, CHTMLFormatter& formatter)
{
    bool skipText = false;
    std::string tag;
    std::u16string text;
    for (;;) {
        text.clear();
        if (!formatter.ReadTagWide(tag, text)) return;
        if (tag.empty()) continue;
        if (!skipText) AddBodyText(context, text);
        if (IsCommentTag(tag) || tag.front() == '?') continue;
        if (IsEndTagOf(tag, "BODY")) {
            EndBlock(context);
            return;
        }
        std::string name = HtmlTagName(tag);
        // "<br/>": the name without the empty element's slash.
        if (name.size() > 1 && name.back() == '/') name.pop_back();
        // An empty character element ("<span/>") holds no text, and no end
        // tag takes its look back: it changes nothing.
        if (tag.back() == '/' && IsCharacterElement(name)) continue;
        const std::string attributes = HtmlTagAttributes(tag);
        if (PassedOverBodyTag(name) || ListTag(context, name, attributes) ||
            StyleTag(context, name, attributes) || TableTag(context, name, attributes) ||
            BlockTag(context, name, attributes) || HiddenTextTag(name, skipText))
            continue;
        formatter.Log(1, name);
    }
}

void ParseHtmlElement(HtmlBuildContext& context, CHTMLFormatter& formatter)
{
    std::string tag;
    while (formatter.ReadTag(tag, nullptr, false)) {
        if (PassedOver(tag)) continue;
        if (IsEndTagOf(tag, "HTML")) return;
        const std::string name = HtmlTagName(tag);
        if (Is(name, "HEAD")) {
            if (!formatter.AtEnd()) ParseHead(context, formatter);
        } else if (Is(name, "BODY")) {
            if (!formatter.AtEnd()) ParseBody(context, formatter);
        } else {
            formatter.Log(1, name);
            if (!formatter.SkipElement(tag, name)) {
                formatter.Log(2, name);
                return;
            }
        }
    }
}

void ParseTopLevel(HtmlBuildContext& context, CHTMLFormatter& formatter)
{
    std::string tag, text;
    while (formatter.ReadTag(tag, &text, false)) {
        if (!text.empty()) context.baseUrl = ReadSourceUrl(context.baseUrl, text);
        if (PassedOver(tag)) continue;
        const std::string name = HtmlTagName(tag);
        if (Is(name, "HTML")) {
            if (!formatter.AtEnd()) ParseHtmlElement(context, formatter);
            return;
        }
        if (Is(name, "!DOCTYPE")) continue;
        formatter.Log(1, name);
        if (!formatter.SkipElement(tag, name)) {
            formatter.Log(2, name);
            return;
        }
    }
}

} // namespace

int ParseHtml(HtmlFormatReader& reader, HtmlBuildContext& context)
{
    CHTMLFormatter formatter(reader);
    ParseTopLevel(context, formatter);
    return 1;
}

std::string ReadSourceUrl(const std::string& current, std::string_view text)
{
    std::string found = current;
    std::vector<std::string> items;
    SplitAttributes(items, text, ':');
    for (const std::string& item : items) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos) continue;
        if (HtmlEqualsNoCase(item.substr(0, colon), "SourceURL")) found = item.substr(colon + 1);
    }
    return found;
}

std::u16string DecodeEntities(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        const size_t amp = text.find(u'&', at);
        if (amp == std::u16string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, amp - at));
        const size_t semi = text.find(u';', amp + 1);
        if (semi != std::u16string_view::npos) {
            const std::u16string_view name = text.substr(amp + 1, semi - amp - 1);
            if (name.size() >= 2 && name[0] == u'#') {
                // Decimal, or hexadecimal behind "x", digits only.
                const bool hex = name[1] == u'x' || name[1] == u'X';
                const std::u16string_view digits = name.substr(hex ? 2 : 1);
                char32_t value = 0;
                bool valid = !digits.empty() && digits.size() <= 8;
                for (char16_t c : digits) {
                    int digit = -1;
                    if (c >= u'0' && c <= u'9') digit = c - u'0';
                    if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
                    if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
                    if (digit < 0) valid = false;
                    if (!valid) break;
                    value = value * (hex ? 16 : 10) + char32_t(digit);
                }
                if (valid) {
                    AppendCodePoint(out, value);
                    at = semi + 1;
                    continue;
                }
            } else if (name == u"nbsp") {
                out.push_back(u' ');
                at = semi + 1;
                continue;
            } else if (!name.empty() && name.size() <= 32) {
                if (const char32_t value = HtmlEntityValue(name)) {
                    AppendCodePoint(out, value);
                    at = semi + 1;
                    continue;
                }
            }
        }
        out.push_back(u'&');
        at = amp + 1;
    }
    return out;
}

void SetHtmlFormatDefaults(HtmlBuildContext& context)
{
    // Gulim, the East Asian default face, in UTF-8 like every style text.
    context.style.family = "\xEA\xB5\xB4\xEB\xA6\xBC";
    context.style.asciiFont = "Arial";
    context.style.size = 180;
}

int PlaceFormattedShapes(CZorBaseSlide& page, HtmlBuildContext& context)
{
    int placed = 0;
    for (const Qel::Shape::Forms::FormPtr& form : context.forms) {
        if (auto* shape = dynamic_cast<IZorShape*>(form.Get()))
            shape->SetTextStyleContext(page.GetMasterId(), page.GetPageType());
        page.GetContent().GetForms().Append(Qel::Shape::IdPolicy::AssignTree, form);
        ++placed;
    }
    return placed;
}

namespace {

// The paste of PasteFormattedHtml; the owned text, when given, is the HTML's
// and is freed once read.
int PasteHtml(IZorMarker* marker, std::string_view html, std::string* owned,
              const HtmlFormatPasteOptions& options)
{
    if (html.size() > kHtmlMaxSourceBytes || !marker) return 0;
    // The slide the view shows when the editing layer gives one, else the
    // current page of the marker.
    CZorBaseSlide* page = ZorHtmlCurrentSlide(marker);
    if (!page) {
        IZorDocPages* pages = marker->GetCurrentPages();
        page = pages ? pages->GetCurrentPage() : nullptr;
    }
    if (!page) return 0;

    HtmlBuildContext context(marker);
    SetHtmlFormatDefaults(context);
    context.pageType = page->GetPageType();
    context.baseFolder = options.baseFolder;
    HtmlPictureDownloads downloads;
    const bool allowed = options.allowDownloads ? *options.allowDownloads : HtmlRemotePicturesAllowed();
    if (allowed) {
        downloads.Fetch(CollectRemotePictures(html), options.limits ? *options.limits : HtmlFetchLimits());
        context.fetched = &downloads;
    }
    // The walk reads UTF-8: a legacy page is decoded by its declared
    // character set, and without one as Windows-1252 (as browsers do). The
    // whole text decides: a legacy page's first bytes (Shift_JIS, say) can
    // look like UTF-8.
    std::string decoded;
    const auto* bytes = reinterpret_cast<const uint8_t*>(html.data());
    if (!IsMostlyUtf8(html)) {
        decoded = QelUtf16ToUtf8(DecodeHtmlBytes(html, DeclaredHtmlCharset(html.size(), bytes)));
        html = decoded;
    }
    {
        HtmlFormatReader reader(html);
        ParseHtml(reader, context);
    }
    // What was read is in the shapes: the text it came from goes before
    // they are placed (placing lays out their text).
    html = {};
    std::string().swap(decoded);
    if (owned) std::string().swap(*owned);
    // Cancelled while reading: nothing of it is placed.
    if (QelLongWorkCancelled()) return 0;
    int placed = 0;
    if (GetZorHtmlPlacementSite() && ZorHtmlCurrentSlide(marker) == page) {
        // Through the editing layer: recorded as one undo step, selected.
        CZorHtmlPasteStep step(marker);
        for (const Qel::Shape::Forms::FormPtr& form : context.forms) {
            if (auto* shape = dynamic_cast<IZorShape*>(form.Get()))
                shape->SetTextStyleContext(page->GetMasterId(), page->GetPageType());
            placed += ZorAddShapeToCurrentSlide(marker, form);
        }
    } else {
        placed = PlaceFormattedShapes(*page, context);
    }
    if (placed > 0) marker->SetModified(1);
    return placed > 0 ? 1 : 0;
}

} // namespace

int PasteFormattedHtml(IZorMarker* marker, std::string_view html, const HtmlFormatPasteOptions& options)
{
    return PasteHtml(marker, html, nullptr, options);
}

int PasteOwnedFormattedHtml(IZorMarker* marker, std::string html, const HtmlFormatPasteOptions& options)
{
    return PasteHtml(marker, html, &html, options);
}

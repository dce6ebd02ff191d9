/*
 * Turns the HTML model's tree into an HTML document for the clipboard, as a string or a file.
 * WriteToString builds a pugixml document in m_document: the head, one style sheet rule per style,
 * then the body, where paragraphs, runs, tables and drawings call each other down the tree.
 * SerializeHtmlNode prints that document as text, which is then patched and wrapped as CF_HTML.
 * Formatting comes from the context's numbered tables, where a missing entry simply adds no
 * declaration. m_openAnchors and m_largestFontSize carry state between the methods, so the content
 * must be written in document order.
 */
#include "formats/html/export/htmlwriter.h"

#include "formats/html/css/htmlformatcss.h"
#include "formats/html/export/vmlshapewriter.h"
#include "formats/html/html/cfhtml.h"
#include "formats/html/vml/vmlimagedata.h"
#include "formats/html/vml/vmlvocabulary.h"
#include "foundation/text/xmlescape.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Names are in lower case and the comparison with them is exact, which works because
// CreateChildElement lowers the names it creates.
constexpr const char* kWriterVoidElements[] = {"meta",  "img", "br",   "hr",  "link",
                                               "input", "col", "area", "base"};

bool WriterIsVoidElement(const char* name)
{
    for (const char* v : kWriterVoidElements)
        if (std::strcmp(v, name) == 0) return true;
    return false;
}

// Walks the tree recursively and adds no white space or line breaks of its own, so the text
// between inline elements stays as the model has it. Node types without a case, such as
// declarations and processing instructions, write nothing.
void WriterSerialize(const pugi::xml_node& node, std::string& out)
{
    switch (node.type()) {
    case pugi::node_document:
        for (const pugi::xml_node& child : node.children())
            WriterSerialize(child, out);
        break;
    case pugi::node_element: {
        out += '<';
        out += node.name();
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            out += ' ';
            out += attribute.name();
            out += "=\"";
            // Quotes are escaped here because the value stands between double quotes; style names
            // and font names in a style attribute may contain them.
            AppendXmlEscaped(out, attribute.value(), kXmlEscapeQuote);
            out += '"';
        }
        // Only an empty void element closes itself, as in "<br/>". An empty TD must become
        // "<td></td>", because an HTML parser ignores the slash and would take "<td/>" for an
        // opening tag.
        if (!node.first_child() && WriterIsVoidElement(node.name())) {
            out += "/>";
            break;
        }
        out += '>';
        for (const pugi::xml_node& child : node.children())
            WriterSerialize(child, out);
        out += "</";
        out += node.name();
        out += '>';
        break;
    }
    // CDATA is written as ordinary escaped text, since HTML content has no CDATA sections.
    case pugi::node_pcdata:
    case pugi::node_cdata:
        AppendXmlEscaped(out, node.value(), kXmlEscapeMarkup);
        break;
    // Comment text goes out unescaped. The style sheet and the conditional blocks depend on this:
    // their markup is already finished text when it is put into a comment node.
    case pugi::node_comment:
        out += "<!--";
        out += node.value();
        out += "-->";
        break;
    default:
        break;
    }
}

std::string WriterUtf8(std::u16string_view text)
{
    return QelUtf16ToUtf8(text);
}

// Folds only A to Z, independent of the locale: "TD" equals "td", but accented letters must match
// exactly.
bool WriterAsciiEqualNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
        if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
        if (x != y) return false;
    }
    return true;
}

// pugixml copies the value, so the temporary UTF-8 string may go away after the call. Escaping is
// left to the serializer; escaping here as well would show "&amp;amp;" for one "&".
void WriterAppendText(pugi::xml_node element, std::u16string_view text)
{
    element.append_child(pugi::node_pcdata).set_value(WriterUtf8(text).c_str());
}

// Letters and digits of the Latin scripts (and the ASCII range) count as
// Latin; everything else as another script.
bool WriterIsLatinCharacter(char16_t c)
{
    // The limits are the end of Latin Extended-B and the Latin Extended Additional block. Blanks,
    // digits and ASCII punctuation therefore count as Latin too, while Greek U+03B1 or a Chinese
    // character does not.
    return c < 0x0250 || (c >= 0x1E00 && c <= 0x1EFF);
}

// Replaces every "%N" of the list declarations by "%" and the list number.
std::string WriterNumberListPlaceholders(const std::string& text, int number)
{
    std::string out;
    const std::string digits = std::to_string(number);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'N') {
            out += '%' + digits;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

// Gives an empty handle for a null name or an empty parent, so callers test the result instead of
// the arguments.
pugi::xml_node CreateChildElement(const char* name, pugi::xml_node parent)
{
    if (!name || !parent) return {};
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return parent.append_child(lower.c_str());
}

std::string SerializeHtmlNode(const pugi::xml_node& node)
{
    std::string out;
    WriterSerialize(node, out);
    return out;
}

// Both are defined here because creating or deleting the object behind a unique_ptr needs its
// complete type.
CZorHtmlWriter::CZorHtmlWriter() : m_packed(std::make_unique<VmlPackedImages>()) {}
CZorHtmlWriter::~CZorHtmlWriter() = default;

// Returns 1 with the wrapped text in out, or 0 on failure. A writer serves one document: once
// m_document is set, even by a run that failed later, another call leaves out empty and returns 0.
int CZorHtmlWriter::WriteToString(HtmlContext& context, std::string& out)
{
    out.clear();
    if (m_document) return 0;
    m_context = &context;
    ClearEmittedPresetIds();
    try {
        m_document = std::make_unique<pugi::xml_document>();
        pugi::xml_node html = CreateChildElement("HTML", *m_document);
        if (!html) return 0;
        html.append_attribute("xmlns:o") = "urn:schemas-microsoft-com:office:office";
        html.append_attribute("xmlns:w") = "urn:schemas-microsoft-com:office:word";
        html.append_attribute("xmlns:v") = "urn:schemas-microsoft-com:vml";
        html.append_attribute("xmlns") = "http://www.w3.org/TR/REC-html40";
        m_html = html;
        if (!WriteHeadAndBody()) return 0;
        std::string text = SerializeHtmlNode(*m_document);
        // Must run before WrapCfHtml: the CF_HTML header stores byte offsets into the text, and a
        // later change of length would shift them.
        FixConditionalComments(text);
        // A document without its fragment markers cannot be placed: that is
        // a failure, not an empty success.
        return WrapCfHtml(text, out) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        // Drops whatever was wrapped so far, so that a caller never sees a partial document beside
        // the result 0.
        out.clear();
        return 0;
    }
}

// Builds the whole text in memory first, so a failure in the model leaves the target path
// untouched. The file itself is written under a temporary path that QelWriteFileAtomicAt supplies.
int CZorHtmlWriter::Write(const std::string& path, HtmlContext& context)
{
    std::string text;
    if (!WriteToString(context, text)) return 0;
    const int error = QelWriteFileAtomicAt(path, [&](const std::string& tempPath) {
        // Binary mode keeps line feeds as they are; translating them would make the byte offsets
        // in the CF_HTML header wrong.
        FILE* file = std::fopen(tempPath.c_str(), "wb");
        if (!file) return false;
        const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        // fclose comes first in the condition so that the file is closed even after a short write.
        // Its result counts as well, because buffered data may only fail to reach the disk at this
        // point.
        return std::fclose(file) == 0 && written;
    });
    return error == 0 ? 1 : 0;
}

int CZorHtmlWriter::WriteHeadAndBody()
{
    if (!m_context || m_context->Tree().Empty()) return 0;
    CZorHtmlNode* root = m_context->Root();
    if (!root || !root->place) return 0;
    HtmlTreeNode* body = root->place->firstChild;
    // A missing or unknown first body is no error here, but the document then has neither head nor
    // fragment markers, so WrapCfHtml decides the result in WriteToString.
    if (!body) return 1;
    const int kind = body->value.elementId;
    if (kind != kHtmlTextBody && kind != kHtmlPresentationBody && kind != kHtmlSpreadsheetBody) return 1;
    pugi::xml_node head = WriteHead(m_html);
    if (!head) return 0;
    WriteStyleSheet(head);
    pugi::xml_node bodyElement = CreateChildElement("BODY", m_html);
    if (!bodyElement) return 0;
    // The start and end markers enclose the content that a paste takes. Both are written even if
    // no paragraph follows, and everything to be pasted must be added between them.
    bodyElement.append_child(pugi::node_comment).set_value("StartFragment");
    // The first body may be of any of the three kinds checked above; after it, only text bodies
    // are followed. WriteParagraphs walks the siblings itself, so each body needs only its first
    // paragraph.
    for (HtmlTreeNode* b = body; b;) {
        HtmlTreeNode* paragraph = b->firstChild;
        while (paragraph && paragraph->value.elementId != kHtmlParagraph)
            paragraph = paragraph->next;
        if (paragraph) WriteParagraphs(paragraph, bodyElement);
        b = b->next;
        while (b && b->value.elementId != kHtmlTextBody)
            b = b->next;
    }
    bodyElement.append_child(pugi::node_comment).set_value("EndFragment");
    return 1;
}

// Returns an empty handle if a required element cannot be created, which makes WriteHeadAndBody
// give up. The file list link is optional and its failure is passed over.
pugi::xml_node CZorHtmlWriter::WriteHead(pugi::xml_node html)
{
    pugi::xml_node head = CreateChildElement("HEAD", html);
    if (!head) return {};
    pugi::xml_node meta = CreateChildElement("META", head);
    if (!meta) return {};
    meta.append_attribute("http-equiv") = "content-type";
    meta.append_attribute("content") = "text/html";
    meta.append_attribute("charset") = "utf-8";
    pugi::xml_node comment = head.append_child(pugi::node_comment);
    if (!comment) return {};
    // The condition hides these behaviour rules from Office, which draws VML by itself; the
    // backslash escapes the colon of the prefixed element names in the CSS selectors.
    comment.set_value("[if !mso]>\n<style>\n"
                      "v\\:* {behavior:url(#default#vml);}\n"
                      "o\\:* {behavior:url(#default#vml);}\n"
                      "w\\:* {behavior:url(#default#vml);}\n"
                      ".shape {behavior:url(#default#vml);}\n"
                      "</style>\n<![endif]\n");
    // The folder of the copy's own files (its pictures), named the way word
    // processors name theirs, so that a paste takes pictures from there.
    if (!m_fileFolder.empty())
        if (pugi::xml_node link = CreateChildElement("LINK", head)) {
            link.append_attribute("rel") = "File-List";
            link.append_attribute("href") = HtmlFileUrl(m_fileFolder + u"/filelist.xml").c_str();
        }
    // Stays empty but is written with its end tag by the serializer; a title left open would
    // swallow the following markup as its text.
    CreateChildElement("TITLE", head);
    return head;
}

// Collects the rules first, so that without any rule no STYLE element appears. The result 0 then
// only means that nothing was written, and the caller ignores it.
int CZorHtmlWriter::WriteStyleSheet(pugi::xml_node head)
{
    std::string text;
    for (const CZorHtmlNode& entry : m_context->Entries(HtmlTable::Style)) {
        if (entry.entryNumber == -1) continue;
        if (const CZorHtmlNode* style = m_context->FindEntry(HtmlTable::Style, entry.entryNumber))
            text += WriteStyleRule(*style);
    }
    if (text.empty()) return 0;
    pugi::xml_node style = CreateChildElement("STYLE", head);
    if (!style) return 0;
    style.append_attribute("type") = "text/css";
    // The comment node keeps the CSS unescaped, so quotes in "mso-style-name" and the like reach
    // the reader as they are.
    style.append_child(pugi::node_comment).set_value(text.c_str());
    return 1;
}

// Builds the selector from the style's name, then adds declarations in the order of the style's
// items. "h1" stays "h1", "td" becomes "p.td,td", a name starting with "@" stays as it is, and
// "Normal" becomes "p.Normal". A style without attributes gives no rule.
std::string CZorHtmlWriter::WriteStyleRule(const CZorHtmlNode& style)
{
    if (style.AttributeCount() < 1) return {};
    const std::u16string& name = style.text;
    const std::string n = WriterUtf8(name);
    std::string text;
    bool heading = false;
    for (char16_t level = u'1'; level <= u'6'; ++level)
        heading = heading || WriterAsciiEqualNoCase(name, std::u16string{u'h', level});
    if (heading)
        text = n;
    else if (WriterAsciiEqualNoCase(name, u"tr") || WriterAsciiEqualNoCase(name, u"td"))
        text = "p." + n + "," + n;
    else if (!name.empty() && name[0] == u'@')
        text = n;
    else
        text = "p." + n;
    text += "\n{";
    // Set before the walk, because the paragraph format item may come before the character format
    // item and its proportional line height needs the size already.
    m_largestFontSize = 1000;
    if (const CZorHtmlNode* characters = m_context->FindStyleCharacterFormat(style.entryNumber))
        m_largestFontSize = HtmlGetInt(*characters, HtmlCharKey::Size, 1000);
    ParamPosition pos = style.attributes->GetStartPosition();
    while (pos != 0) {
        ParameterItem item;
        const DWORD key = style.attributes->GetNextItem(pos, &item);
        const LONG v = item.GetInt();
        switch (key) {
        case HtmlKey(HtmlStyleKey::DisplayName):
            text += "mso-style-name:\"" +
                    (item.type == PARAM_STRING && item.value.bstrVal ? WriterUtf8(item.value.bstrVal)
                                                                     : std::string()) +
                    "\";";
            break;
        case HtmlKey(HtmlStyleKey::Parent):
            // -1 stands for no parent and is written as an empty name; a number without an entry
            // writes no declaration at all.
            if (v == -1)
                text += "mso-style-parent:\"\";";
            else if (const CZorHtmlNode* parent = m_context->FindEntry(HtmlTable::Style, v))
                text += "mso-style-parent:\"" + WriterUtf8(parent->text) + "\";";
            break;
        case HtmlKey(HtmlStyleKey::CharacterFormat): {
            // A separate string is needed: the by-number form empties its output for an unknown
            // number and would wipe the rule built so far.
            std::string declarations;
            if (CharacterFormatCss(*m_context, int(v), declarations, false, false)) text += declarations;
            break;
        }
        case HtmlKey(HtmlStyleKey::ParagraphFormat):
            if (const CZorHtmlNode* format = m_context->FindEntry(HtmlTable::ParagraphFormat, v))
                ParagraphFormatCss(*m_context, *format, text, m_largestFontSize);
            break;
        case HtmlKey(HtmlStyleKey::Border):
            if (const CZorHtmlNode* border = m_context->FindEntry(HtmlTable::Border, v))
                BorderCss(text, *border, -1);
            break;
        case HtmlKey(HtmlStyleKey::List):
            if (const CZorHtmlNode* list = m_context->FindEntry(HtmlTable::List, v)) {
                // The list text is kept apart so that the placeholder replacement touches only
                // these declarations and not, say, a style name containing "%N".
                std::string declarations;
                if (ListDefinitionCss(*m_context, *list, declarations))
                    text += WriterNumberListPlaceholders(declarations, int(v));
            }
            break;
        default:
            break;
        }
    }
    return text + "}\n";
}

// Takes the largest explicit size among the paragraph's direct runs, then the size of its style,
// then 1000, which is 10 pt. Runs of 1200 and 1800 give 1800. The runs are reached through
// paragraph.place, so that must be set before the call; otherwise only the style counts.
int32_t CZorHtmlWriter::LargestFontSize(const CZorHtmlNode& paragraph)
{
    int32_t largest = 0;
    for (HtmlTreeNode* child = paragraph.place ? paragraph.place->firstChild : nullptr; child;
         child = child->next) {
        if (child->value.elementId != kHtmlRun) continue;
        const CZorHtmlNode* format = m_context->FindEntry(
            HtmlTable::CharacterFormat, HtmlGetInt(child->value, HtmlRunKey::CharacterFormat, -1));
        // Runs whose format carries no size are left out, so a default cannot outweigh a size that
        // is really set.
        if (format && format->attributes && format->attributes->HasItem(HtmlKey(HtmlCharKey::Size)))
            largest = std::max<int32_t>(largest, HtmlGetInt(*format, HtmlCharKey::Size, 0));
    }
    if (largest > 0) return largest;
    if (const CZorHtmlNode* style =
            m_context->FindEntry(HtmlTable::Style, HtmlGetInt(paragraph, HtmlParagraphKey::Style, -1)))
        if (const CZorHtmlNode* characters = m_context->FindStyleCharacterFormat(style->entryNumber)) {
            const int32_t size = HtmlGetInt(*characters, HtmlCharKey::Size, 0);
            if (size > 0) return size;
        }
    return 1000;
}

// Writes first and all its following paragraph siblings; other kinds among them are skipped.
// Returns 0, leaving the rest unwritten, as soon as an element cannot be created.
int CZorHtmlWriter::WriteParagraphs(HtmlTreeNode* first, pugi::xml_node parent)
{
    for (HtmlTreeNode* p = first; p; p = p->next) {
        if (p->value.elementId != kHtmlParagraph) continue;
        bool hasTable = false;
        for (HtmlTreeNode* child = p->firstChild; child; child = child->next)
            hasTable = hasTable || child->value.elementId == kHtmlTable;
        // A paragraph holding a table gets no element of its own: HTML does not allow a table
        // inside P, and a parser would close the P before it.
        if (hasTable) {
            WriteInlineContent(parent, p->firstChild);
            continue;
        }
        CZorHtmlNode& paragraph = p->value;
        // LargestFontSize, called below, finds the paragraph's runs through this link.
        paragraph.place = p;
        const CZorHtmlNode* style =
            m_context->FindEntry(HtmlTable::Style, HtmlGetInt(paragraph, HtmlParagraphKey::Style, -1));
        // The style's name becomes the element name only when entryNumber is 1, so a style "h1"
        // gives "<h1 class="h1">". In the other cases the element is a P that refers to the style
        // by its class.
        const std::string name =
            style && paragraph.entryNumber == 1 && !style->text.empty() ? WriterUtf8(style->text) : "P";
        pugi::xml_node element = CreateChildElement(name.c_str(), parent);
        if (!element) return 0;
        if (style && !style->text.empty())
            element.append_attribute("class") = WriterUtf8(style->text).c_str();
        std::string css;
        const LONG paragraphFormat = HtmlGetInt(paragraph, HtmlParagraphKey::ParagraphFormat, -1);
        if (paragraphFormat != -1) {
            // Measured for each paragraph from its own runs, replacing the value that the style
            // sheet or an earlier paragraph left in the member.
            m_largestFontSize = LargestFontSize(paragraph);
            if (const CZorHtmlNode* format =
                    m_context->FindEntry(HtmlTable::ParagraphFormat, paragraphFormat))
                ParagraphFormatCss(*m_context, *format, css, m_largestFontSize);
        }
        const LONG characterFormat = HtmlGetInt(paragraph, HtmlParagraphKey::CharacterFormat, -1);
        if (characterFormat != -1)
            if (const CZorHtmlNode* format =
                    m_context->FindEntry(HtmlTable::CharacterFormat, characterFormat))
                CharacterFormatCss(*m_context, *format, css, false, false);
        if (!css.empty()) element.append_attribute("style") = css.c_str();
        if (p->firstChild) {
            WriteInlineContent(element, p->firstChild);
        } else {
            // Without content a browser would collapse the paragraph to no height; the conditional
            // non-breaking blank keeps the empty line visible.
            element.append_child(pugi::node_comment).set_value("[if !supportEmptyParas]>&nbsp;<![endif]");
            element.append_child("o:p");
        }
    }
    return 1;
}

// Opens an A below current for a bookmark (2), a comment reference (3) or a link (1). An empty
// result means that nothing was opened and the caller goes on in the same element; this is the
// case for other kinds and for a link that is not marked valid or has no target.
pugi::xml_node CZorHtmlWriter::OpenAnchor(pugi::xml_node current, const CZorHtmlNode& anchor)
{
    const auto text = [&](HtmlAnchorKey key) {
        // A missing string is read as empty, since constructing a view from a null pointer is
        // undefined.
        const WCHAR* value = HtmlGetString(anchor, key);
        return value ? WriterUtf8(value) : std::string();
    };
    switch (HtmlGetInt(anchor, HtmlAnchorKey::Kind, 0)) {
    case 2: {
        pugi::xml_node a = CreateChildElement("A", current);
        if (a) a.append_attribute("name") = text(HtmlAnchorKey::Bookmark).c_str();
        return a;
    }
    case 3: {
        pugi::xml_node a = CreateChildElement("A", current);
        if (a)
            a.append_attribute("style") = ("mso-comment-reference:" + text(HtmlAnchorKey::CommentReference) +
                                           ";mso-comment-date:" + text(HtmlAnchorKey::CommentDate))
                                              .c_str();
        return a;
    }
    case 1: {
        const std::string href = text(HtmlAnchorKey::Target);
        if (HtmlGetInt(anchor, HtmlAnchorKey::Valid, 0) == 0 || href.empty()) return {};
        pugi::xml_node a = CreateChildElement("A", current);
        if (a) a.append_attribute("href") = href.c_str();
        return a;
    }
    default:
        return {};
    }
}

// Writes the children in order into current, which is element itself or the A opened last.
// m_openAnchors outlives the call, because an anchor may start in one paragraph and end in a later
// one.
void CZorHtmlWriter::WriteInlineContent(pugi::xml_node element, HtmlTreeNode* firstChild)
{
    pugi::xml_node current = element;
    pugi::xml_node saved;
    // An A cannot span two paragraph elements, so an anchor still open from before is opened again
    // here. A link over two paragraphs thus becomes two A elements with the same target.
    if (!m_openAnchors.empty())
        if (pugi::xml_node a = OpenAnchor(current, m_openAnchors.back()->value)) {
            saved = current;
            current = a;
        }
    for (HtmlTreeNode* child = firstChild; child; child = child->next) {
        child->value.place = child;
        switch (child->value.elementId) {
        case kHtmlRun:
            WriteRun(current, child->value);
            break;
        case kHtmlTable:
            WriteTable(current, child);
            break;
        case kHtmlPicture:
        case kHtmlLine:
        case kHtmlRect:
        case kHtmlOval:
        case kHtmlPolyline:
            // These kinds have no shape types listed in their conditional block; for a picture
            // WriteDrawing sets the list itself.
            WriteDrawing(current, child, false);
            break;
        case kHtmlGroup:
        case kHtmlArc:
        case kHtmlFreeform:
        case kHtmlPresetShape:
            // For these kinds the block also lists the preset ids that were collected while the
            // shape was written.
            WriteDrawing(current, child, true);
            break;
        case kHtmlAnchorStart:
            if (pugi::xml_node a = OpenAnchor(current, child->value)) {
                m_openAnchors.push_back(child);
                saved = current;
                current = a;
            }
            break;
        case kHtmlTab:
            if (pugi::xml_node span = CreateChildElement("SPAN", current)) {
                // Office reads the style as a tab; other programs show the single blank, so the
                // words on both sides stay apart.
                span.append_attribute("style") = "mso-tab-count:1";
                span.append_child(pugi::node_pcdata).set_value(" ");
            }
            break;
        case kHtmlAnchorEnd:
            if (!m_openAnchors.empty()) {
                if (saved) current = saved;
                m_openAnchors.pop_back();
            }
            break;
        default:
            break;
        }
    }
}

// Nests U, then S, then SPAN around the text, leaving out each one that the format does not need.
// The early return for empty text also makes the look at the first character below valid.
void CZorHtmlWriter::WriteRun(pugi::xml_node element, const CZorHtmlNode& run)
{
    if (run.text.empty()) return;
    // A bullet or number is written in an Office list's "ignore" span (the
    // declaration first): shown by every program, and known as the list mark
    // by those that read it.
    const bool listMark = HtmlGetInt(run, HtmlRunKey::ListMark, 0) != 0;
    const CZorHtmlNode* format =
        m_context->FindEntry(HtmlTable::CharacterFormat, HtmlGetInt(run, HtmlRunKey::CharacterFormat, -1));
    if (!format) {
        // Without a format only a list mark needs a SPAN; plain text goes straight into the
        // element.
        pugi::xml_node mark = listMark ? CreateChildElement("SPAN", element) : pugi::xml_node();
        if (mark) mark.append_attribute("style") = "mso-list:Ignore";
        WriterAppendText(mark ? mark : element, run.text);
        return;
    }
    pugi::xml_node current = element;
    if (HtmlGetInt(*format, HtmlCharKey::Underline, 0) != 0) {
        pugi::xml_node u = CreateChildElement("U", current);
        if (u) {
            u.append_attribute("style") =
                ("text-underline:" + HtmlCssColor(HtmlGetInt(*format, HtmlCharKey::UnderlineColour, 0)) +
                 " " + UnderlineKindName(HtmlGetInt(*format, HtmlCharKey::UnderlineKind, 0)))
                    .c_str();
            current = u;
        }
    }
    const LONG strike = HtmlGetInt(*format, HtmlCharKey::Strike, 0);
    if (strike != 0)
        if (pugi::xml_node s = CreateChildElement("S", current)) {
            if (strike == 2 || strike == 4) s.append_attribute("style") = "text-line-through:double";
            current = s;
        }
    // The first character decides for the whole run, so "Año" counts as Latin throughout. The
    // choice selects the font face slots and whether a language is written.
    const bool latin = WriterIsLatinCharacter(run.text[0]);
    std::string css = listMark ? "mso-list:Ignore;" : "";
    CharacterFormatCss(*m_context, *format, css, latin, true);
    // With no declarations the text goes into the innermost element without a SPAN, and then no
    // lang attribute is written either.
    pugi::xml_node span = css.empty() ? pugi::xml_node() : CreateChildElement("SPAN", current);
    if (!span) {
        WriterAppendText(current, run.text);
        return;
    }
    span.append_attribute("style") = css.c_str();
    if (latin) span.append_attribute("lang") = "EN-US";
    WriterAppendText(span, run.text);
}

// Gathers all declarations before setting the style attribute, then writes the rows. Children that
// are neither the layout nor a row are ignored.
int CZorHtmlWriter::WriteTable(pugi::xml_node element, HtmlTreeNode* table)
{
    pugi::xml_node t = CreateChildElement("TABLE", element);
    if (!t) return 0;
    const CZorHtmlNode& node = table->value;
    std::string css = "border-collapse:collapse;";
    if (const CZorHtmlNode* border =
            m_context->FindEntry(HtmlTable::Border, HtmlGetInt(node, HtmlTableKey::Border, -1)))
        BorderCss(css, *border, kHtmlTable);
    if (const CZorHtmlNode* shading =
            m_context->FindEntry(HtmlTable::Shading, HtmlGetInt(node, HtmlTableKey::Shading, -1)))
        ShadingCss(*shading, css, kHtmlTable);
    for (HtmlTreeNode* child = table->firstChild; child; child = child->next)
        if (child->value.elementId == kHtmlLayout) {
            // Only the first layout child counts. The call also removes overridden items from the
            // set shared with the model, so writing a table changes the model.
            TablePlacementCss(child->value, css);
            break;
        }
    t.append_attribute("style") = css.c_str();
    for (HtmlTreeNode* row = table->firstChild; row; row = row->next)
        if (row->value.elementId == kHtmlTableRow) WriteTableRow(t, row);
    return 1;
}

int CZorHtmlWriter::WriteTableRow(pugi::xml_node table, HtmlTreeNode* row)
{
    pugi::xml_node tr = CreateChildElement("TR", table);
    if (!tr) return 0;
    const DWORD span = static_cast<DWORD>(HtmlGetInt(row->value, HtmlRowKey::RowSpan, 0));
    // A row carries a span only above 1; a missing value reads as 0 and writes nothing.
    if (span > 1) tr.append_attribute("style") = HtmlCssFormat("mso-xlrowspan:%d;", int(span)).c_str();
    for (HtmlTreeNode* cell = row->firstChild; cell; cell = cell->next)
        if (cell->value.elementId == kHtmlTableCell) WriteTableCell(tr, cell);
    return 1;
}

int CZorHtmlWriter::WriteTableCell(pugi::xml_node row, HtmlTreeNode* cell)
{
    pugi::xml_node td = CreateChildElement("TD", row);
    if (!td) return 0;
    const CZorHtmlNode& node = cell->value;
    const LONG valign = HtmlGetInt(node, HtmlCellKey::VerticalAlign, 0);
    // 0 gives "top", 2 gives "bottom" and every other value "middle"; a cell without the item is
    // aligned to the top.
    td.append_attribute("valign") = valign == 0 ? "top" : valign == 2 ? "bottom" : "middle";
    const DWORD rowSpan = static_cast<DWORD>(HtmlGetInt(node, HtmlCellKey::RowSpan, 1));
    const DWORD columnSpan = static_cast<DWORD>(HtmlGetInt(node, HtmlCellKey::ColumnSpan, 1));
    if (rowSpan > 1) td.append_attribute("rowspan") = HtmlCssFormat("%d", int(rowSpan)).c_str();
    if (columnSpan > 1) td.append_attribute("colspan") = HtmlCssFormat("%d", int(columnSpan)).c_str();
    std::string css;
    // Sizes are stored in hundredths of a point, so 7200 becomes "width:72.00pt;". Zero, negative
    // or missing sizes are left out, and the reader then sizes the cell itself.
    if (HtmlGetInt(node, HtmlCellKey::Width, 0) > 0)
        css += HtmlCssFormat("width:%.2fpt;", HtmlGetInt(node, HtmlCellKey::Width, 0) / 100.0);
    if (HtmlGetInt(node, HtmlCellKey::Height, 0) > 0)
        css += HtmlCssFormat("height:%.2fpt;", HtmlGetInt(node, HtmlCellKey::Height, 0) / 100.0);
    if (HtmlGetInt(node, HtmlCellKey::IgnoreColumnSpan, 0) != 0) css += "mso-ignore:colspan;";
    css += HtmlCssFormat("padding:%.2fpt %.2fpt %.2fpt %.2fpt;",
                         HtmlGetInt(node, HtmlCellKey::PaddingTop, -1) / 100.0,
                         HtmlGetInt(node, HtmlCellKey::PaddingLeft, -1) / 100.0,
                         HtmlGetInt(node, HtmlCellKey::PaddingBottom, -1) / 100.0,
                         HtmlGetInt(node, HtmlCellKey::PaddingRight, -1) / 100.0);
    if (const CZorHtmlNode* border =
            m_context->FindEntry(HtmlTable::Border, HtmlGetInt(node, HtmlCellKey::Border, -1)))
        BorderCss(css, *border, kHtmlTableCell);
    if (const CZorHtmlNode* shading =
            m_context->FindEntry(HtmlTable::Shading, HtmlGetInt(node, HtmlCellKey::Shading, -1)))
        ShadingCss(*shading, css, kHtmlTableCell);
    if (!css.empty()) td.append_attribute("style") = css.c_str();
    for (HtmlTreeNode* child = cell->firstChild; child; child = child->next) {
        if (child->value.elementId != kHtmlTextContainer) continue;
        HtmlTreeNode* paragraph = child->firstChild;
        while (paragraph && paragraph->value.elementId != kHtmlParagraph)
            paragraph = paragraph->next;
        if (paragraph) WriteParagraphs(paragraph, td);
        // Only the first text container of a cell is written, even if it holds no paragraph.
        break;
    }
    return 1;
}

// Writes a drawing twice: as VML in a conditional comment, and as plain text and picture for
// programs without VML. The VML is built in a document of its own and moved over as text. If it
// yields no markup, nothing is added, not even the plain form, and the result is 0.
int CZorHtmlWriter::WriteDrawing(pugi::xml_node element, HtmlTreeNode* drawing, bool withShapeTypes)
{
    pugi::xml_document block;
    VmlWriteContext context;
    context.document = &block;
    context.writer = this;
    if (context.EnsureRoot()) WriteVmlShape(context, drawing, context.root, false);
    if (!context.root) return 0;
    std::vector<int32_t> types;
    if (drawing->value.elementId == kHtmlPicture)
        types = {75};
    else if (withShapeTypes)
        types = context.presetIds;
    // The VML: every element below the root but the pictures.
    std::string markup;
    pugi::xml_node fallback;
    for (const pugi::xml_node& child : context.root.children()) {
        if (child.type() != pugi::node_element) continue;
        if (WriterAsciiEqualNoCase(QelUtf8ToUtf16(child.name()), u"img")) {
            // Only the first picture is kept as the fallback. The handle points into block, which
            // therefore has to live until the copy below is made.
            if (!fallback) fallback = child;
            continue;
        }
        // Serializing escapes the text once; the comment node then writes it as it is, so "&" ends
        // up as "&amp;" and not escaped twice.
        markup += SerializeHtmlNode(child);
    }
    if (markup.empty()) return 0;
    const std::u16string comment = VmlConditionalBlock(types, QelUtf8ToUtf16(markup));
    pugi::xml_node vml = element.append_child(pugi::node_comment);
    if (!vml) return 0;
    vml.set_value(WriterUtf8(comment).c_str());
    // The same content for programs without VML (browsers, word processors
    // that do not draw it): the shapes' text and the picture, in the block
    // that only they show (its comment form becomes the revealed
    // "<![if !vml]>" form when the document is finished).
    pugi::xml_document plain;
    // The div is only a container to build in: its children are serialized below, not the div
    // itself.
    pugi::xml_node holder = plain.append_child("div");
    WriteDrawingText(holder, drawing);
    if (fallback) holder.append_copy(fallback);
    std::string content;
    for (const pugi::xml_node& child : holder.children())
        content += SerializeHtmlNode(child);
    if (!content.empty())
        element.append_child(pugi::node_comment).set_value(("[if !vml]>" + content + "<![endif]").c_str());
    return 1;
}

// Goes down through nested drawings, so the text of shapes inside a group is found too. Each text
// container with a paragraph gets its own DIV in parent, all on one level and in tree order;
// positions and nesting of the shapes are lost in this form.
void CZorHtmlWriter::WriteDrawingText(pugi::xml_node parent, HtmlTreeNode* drawing)
{
    for (HtmlTreeNode* child = drawing ? drawing->firstChild : nullptr; child; child = child->next) {
        const int kind = child->value.elementId;
        if (kind >= kHtmlFirstDrawing && kind <= kHtmlLastDrawing) {
            WriteDrawingText(parent, child);
        } else if (kind == kHtmlTextContainer) {
            HtmlTreeNode* paragraph = child->firstChild;
            while (paragraph && paragraph->value.elementId != kHtmlParagraph)
                paragraph = paragraph->next;
            if (!paragraph) continue;
            if (pugi::xml_node div = CreateChildElement("DIV", parent)) WriteParagraphs(paragraph, div);
        }
    }
}

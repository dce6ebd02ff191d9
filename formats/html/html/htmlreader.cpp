/*
 * Turns parsed Office HTML into a tree of document, paragraph and run nodes. Read and ReadBytes
 * set a fresh root in the context and hand the loader a callback; the loader decodes and parses
 * the source, then calls WalkDocument, whose result becomes theirs. WalkDocument needs a known
 * source kind, appends the document node and starts the walk, in which WalkChildren and
 * HandleElement call each other down the elements. The container passes through them by reference,
 * so a paragraph made at one point receives the text that follows. Flags on the reader, such as
 * inBody, skipNextText and tabRun, decide how AddTextRun takes the next text node.
 */
#include "formats/html/html/htmlreader.h"

#include "formats/html/html/htmlsourceloader.h"
#include "formats/html/htmltext.h"
#include "foundation/file/filenames.h"
#include "platform/base/convert.h"
#include "platform/ui/progresspanel.h"
#include "text/edit/textchanger.h"

#include <pugixml.hpp>

#include <new>

namespace HtmlReaderImpl {

// The tag map's names; a name's code is its place, counted from 1.
constexpr const char16_t* kTagNames[] = {
    u"A",        u"ADDRESS", u"APPLET",   u"B",        u"BIG",      u"BLOCKQUOTE", u"BODY",      u"CAPTION",
    u"CENTER",   u"CITE",    u"CODE",     u"DD",       u"DIR",      u"DIV",        u"DL",        u"DT",
    u"EM",       u"FONT",    u"FORM",     u"FRAMESET", u"H1",       u"H2",         u"H3",        u"H4",
    u"H5",       u"H6",      u"HEAD",     u"HTML",     u"I",        u"KBD",        u"LI",        u"LISTING",
    u"MARQUEE",  u"MENU",    u"NOBR",     u"NOFRAMES", u"OL",       u"P",          u"PLAINTEXT", u"PRE",
    u"S",        u"SAMP",    u"SCRIPT",   u"SELECT",   u"SMALL",    u"STRIKE",     u"STRONG",    u"STYLE",
    u"SUB",      u"SUP",     u"TABLE",    u"TD",       u"TEXTAREA", u"TH",         u"TITLE",     u"TR",
    u"TT",       u"U",       u"UL",       u"VAR",      u"XMP",      u"MAP",        u"TBODY",     u"SPAN",
    u"TFOOT",    u"THEAD",   u"COLGROUP", u"COL",      u"OBJECT",   u"IFRAME",     u"ABBR",      u"ACRONYM",
    u"BDO",      u"BUTTON",  u"DEL",      u"DFN",      u"FIELDSET", u"INS",        u"LEGEND",    u"NOSCRIPT",
    u"OPTGROUP", u"Q",       u"OPTION",   u"LAYER",    u"ILAYER",   u"NOEMBED",    u"BLINK",     u"LABEL",
    u"BR",       u"AREA",    u"LINK",     u"IMG",      u"PARAM",    u"HR",         u"INPUT",     u"BASE",
    u"META",     u"ISINDEX", u"BASEFONT", u"BGSOUND",  u"EMBED",    u"SPACER",     u"FRAME",     u"WBR",
};
// Checks the count only, not the order: moving a name keeps this true but shifts the codes that
// TagCode below relies on.
static_assert(std::size(kTagNames) == 104);

// The codes HandleElement tells apart, each the 1-based place of its name in kTagNames: DIV is the
// sixth name of the second row of eight, so 8 + 6 = 14. A name inserted in the middle of the table
// shifts every later code, and these values must move with it. Names without an entry here take
// the default branch.
enum TagCode : int
{
    kTagA = 1,
    kTagB = 4,
    kTagBody = 7,
    kTagDiv = 14,
    kTagEm = 17,
    kTagFont = 18,
    kTagH1 = 21,
    kTagH6 = 26,
    kTagHead = 27,
    kTagI = 29,
    kTagLi = 31,
    kTagP = 38,
    kTagS = 41,
    kTagScript = 43,
    kTagSelect = 44,
    kTagStrong = 47,
    kTagStyle = 48,
    kTagSub = 49,
    kTagSup = 50,
    kTagTable = 51,
    kTagTextarea = 53,
    kTagTitle = 55,
    kTagU = 58,
    kTagSpan = 64,
    kTagObject = 69,
    kTagIframe = 70,
    kTagNoscript = 80,
    kTagOption = 83,
    kTagBr = 89,
    kTagLink = 91,
    kTagImg = 92,
    kTagMeta = 97,
};

// Null and empty text count as blank. A no-break space does not: in UTF-8 it is the bytes C2 A0,
// neither of which is in the list, so text holding only that still gets a paragraph.
bool IsBlankHtmlText(const char* text)
{
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
    return true;
}

bool Has(const pugi::xml_node& e, const char* name)
{
    // Tests for presence, not content: in pugixml empty() on an attribute means there is no such
    // attribute, so one declared with an empty value still counts.
    return !e.attribute(name).empty();
}

// The first match wins, so the order matters. A root with xmlns:ka is settled within the first
// block even when it also declares xmlns:o; one with xmlns:o, xmlns:w and xmlns:x is text, because
// w is asked before x. Unknown makes WalkDocument give up before any document node is made.
int DecideSourceKind(const pugi::xml_node& root)
{
    if (Has(root, "xmlns:ka")) {
        if (Has(root, "xmlns:kb")) return kHtmlSourceOwnText;
        if (Has(root, "xmlns:kc")) return kHtmlSourceOwnPresentation;
        if (Has(root, "xmlns:kd")) return kHtmlSourceOwnSpreadsheet;
        return kHtmlSourceUnknown;
    }
    if (Has(root, "xmlns:o")) {
        if (Has(root, "xmlns:w")) return kHtmlSourceText;
        if (Has(root, "xmlns:p")) return kHtmlSourcePresentation;
        if (Has(root, "xmlns:x")) return kHtmlSourceSpreadsheet;
        return kHtmlSourceUnknown;
    }
    return Has(root, "xmlns:m") ? kHtmlSourcePresentation : kHtmlSourceUnknown;
}

int DocumentNodeOf(int kind)
{
    switch (kind) {
    case kHtmlSourceOwnText:
    case kHtmlSourceText:
        return kHtmlTextBody;
    case kHtmlSourceOwnPresentation:
    case kHtmlSourcePresentation:
        return kHtmlPresentationBody;
    // Stands for the two spreadsheet kinds; WalkDocument has already turned the unknown kind away.
    default:
        return kHtmlSpreadsheetBody;
    }
}

// The element's subtree holds an element of that (upper-case) name.
bool HoldsElement(const pugi::xml_node& element, std::u16string_view name)
{
    // Goes through the subtree without recursion, so deep nesting costs no stack here. The element
    // itself is not tested, only what lies below it.
    for (pugi::xml_node n = element.first_child(); n; n = HtmlNextInSubtree(n, element))
        if (n.type() == pugi::node_element && HtmlElementName(n) == name) return true;
    return false;
}

} // namespace HtmlReaderImpl

bool IsHtmlParagraph(HtmlNodePosition position)
{
    // The end test must come first, since an end position has no node to look into.
    return !position.AtEnd() && position.node->value.elementId == kHtmlParagraph;
}

std::u16string HtmlAttributeText(const pugi::xml_node& element, const char* name)
{
    // pugixml gives an empty string, not null, for a missing attribute, so absent and empty look
    // the same to callers.
    return QelUtf8ToUtf16(element.attribute(name).value());
}

std::u16string HtmlElementName(const pugi::xml_node& element)
{
    std::u16string name = QelUtf8ToUtf16(element.name());
    // Only ASCII letters change, and a namespace prefix stays part of the name: "o:p" becomes
    // "O:P", which is not in the tag map and so gets code 0.
    for (char16_t& c : name)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    return name;
}

pugi::xml_node HtmlNextInSubtree(const pugi::xml_node& node, const pugi::xml_node& root)
{
    if (node.first_child()) return node.first_child();
    pugi::xml_node n = node;
    // Climbs until some ancestor has a next sibling. With root holding a and c, and a holding b,
    // the step after b climbs to a and gives c; after c it reaches root and ends. Stopping at root
    // keeps the walk from running on into root's own siblings.
    while (n && n != root && !n.next_sibling())
        n = n.parent();
    if (!n || n == root) return {};
    return n.next_sibling();
}

CZorHtmlReader::CZorHtmlReader()
{
    // Counting starts at 1 so that 0 stays free for names that are not in the map.
    int code = 1;
    for (const char16_t* name : HtmlReaderImpl::kTagNames)
        m_tagMap.emplace(name, code++);
}

// Defined here because the header only declares pugi::xml_document, and the unique_ptr member
// needs the complete type to delete it.
CZorHtmlReader::~CZorHtmlReader() = default;

int CZorHtmlReader::TagCode(std::u16string_view name) const
{
    // The map's transparent comparison lets a string_view be looked up without building a string.
    const auto it = m_tagMap.find(name);
    return it == m_tagMap.end() ? 0 : it->second;
}

int CZorHtmlReader::Read(const std::u16string& path, HtmlContext& context)
{
    // The counts are keyed by node address, which a new tree may use again; old counts would cut
    // the new text short.
    m_bodyText.clear();
    m_folder = PathFolder(path);
    // Only the pointer is kept, so the context must outlive the use of the reader's handlers and
    // of Context().
    m_context = &context;
    try {
        m_root = context.Tree().SetRoot(CZorHtmlNode(kHtmlRoot));
        if (m_root.AtEnd()) return 0;
        HtmlSourceLoader loader;
        // The loader runs the callback while the parsed document is alive. Its pugi nodes must not
        // be kept past this call; what is wanted later has to be copied into the context.
        return loader.LoadFile(path, [this](pugi::xml_document& d) { return WalkDocument(d); });
    } catch (const std::bad_alloc&) {
        // Running out of memory counts as not read; the context may already hold part of the tree
        // by then.
        return 0;
    }
}

// Works like Read, but bytes have no path, so no folder is set here for relative picture paths.
int CZorHtmlReader::ReadBytes(std::string_view bytes, HtmlContext& context)
{
    m_bodyText.clear();
    m_context = &context;
    try {
        m_root = context.Tree().SetRoot(CZorHtmlNode(kHtmlRoot));
        if (m_root.AtEnd()) return 0;
        HtmlSourceLoader loader;
        return loader.LoadBytes(bytes, [this](pugi::xml_document& d) { return WalkDocument(d); });
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CZorHtmlReader::WalkDocument(pugi::xml_document& document)
{
    const pugi::xml_node root = document.document_element();
    m_sourceKind = HtmlReaderImpl::DecideSourceKind(root);
    if (m_sourceKind == kHtmlSourceUnknown || m_root.AtEnd()) return 0;
    m_document = AppendAndPosition(CZorHtmlNode(HtmlReaderImpl::DocumentNodeOf(m_sourceKind)), m_root);
    if (m_document.AtEnd()) return 0;
    // A copy, because the walk moves its container on to new paragraphs while m_document stays on
    // the document node.
    HtmlNodePosition container = m_document;
    // Content cut at the depth bound still makes a document; a cancelled
    // walk makes none.
    const HtmlWalkResult walk = WalkChildren(root, container, -1);
    // The second test also catches a cancel that no step of the walk reported.
    return walk == HtmlWalkResult::Cancelled || QelLongWorkCancelled() ? 0 : 1;
}

HtmlNodePosition CZorHtmlReader::AppendAndPosition(const CZorHtmlNode& node, HtmlNodePosition parent)
{
    // An end parent gives an end position back instead of failing, so callers can pass on a result
    // they have not tested.
    if (parent.AtEnd() || !m_context) return {};
    return m_context->Tree().AppendChild(parent.node, node);
}

// Climbs from the given node to the nearest body or text container and appends there. When from is
// itself a paragraph, the new one becomes its later sibling, never its child. The caller's
// container is not touched: callers assign the result themselves after testing it for the end.
HtmlNodePosition CZorHtmlReader::MakeParagraph(int style, int format, HtmlNodePosition from)
{
    HtmlTreeNode* n = from.node;
    while (n) {
        const int id = n->value.elementId;
        if (id == kHtmlTextBody || id == kHtmlPresentationBody || id == kHtmlSpreadsheetBody ||
            id == kHtmlTextContainer)
            break;
        n = n->parent;
    }
    if (!n) return {};
    CZorHtmlNode paragraph(kHtmlParagraph);
    HtmlSetInt(paragraph, HtmlParagraphKey::Style, style);
    HtmlSetInt(paragraph, HtmlParagraphKey::ParagraphFormat, format);
    return AppendAndPosition(paragraph, HtmlNodePosition{n});
}

void CZorHtmlReader::AddTextRun(const pugi::xml_node& textNode, HtmlNodePosition paragraph, int charFormat)
{
    // The flag is used up by one text node, whatever it holds. This path returns before the length
    // count below, so a list mark takes nothing from the body's allowance.
    if (skipNextText) {
        skipNextText = false;
        if (listMarkNext && paragraph.node) {
            // The list item's bullet or number, without the spaces that
            // stand for its tab.
            std::u16string mark;
            // "1." followed by no-break spaces is kept as "1.". A mark of nothing but spaces is
            // not stored, and a paragraph that already has a mark keeps its first.
            for (char16_t c : QelUtf8ToUtf16(textNode.value()))
                if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != 0x00A0) mark.push_back(c);
            if (!mark.empty() && !HtmlGetString(paragraph.node->value, HtmlParagraphKey::ListMark))
                HtmlSetString(paragraph.node->value, HtmlParagraphKey::ListMark, mark);
        }
        listMarkNext = false;
        return;
    }
    std::u16string text;
    // A pending tab replaces the node's whole text with a single tab character.
    if (tabRun) {
        text = u"\t";
    } else {
        for (char16_t c : QelUtf8ToUtf16(textNode.value())) {
            // Carriage returns go, line feeds stay, and a no-break space becomes a plain one, so
            // runs of spaces keep their length.
            if (c == u'\r') continue;
            text.push_back(c == 0x00A0 ? u' ' : c);
        }
    }
    // The nearest SPAN with a non-empty class wins, and the search ends at the enclosing P. A text
    // in a plain span inside a span of class X gets X; with no such span the style stays -1.
    int classStyle = -1;
    for (pugi::xml_node p = textNode.parent(); p && p.type() == pugi::node_element; p = p.parent()) {
        const std::u16string name = HtmlElementName(p);
        if (name == u"P") break;
        if (name == u"SPAN") {
            const std::u16string cls = HtmlAttributeText(p, "class");
            if (!cls.empty()) {
                classStyle = m_context->FindStyleIndexByName(cls);
                break;
            }
        }
    }
    // A text takes at most ZorMaxBodyLength characters: what its body holds
    // beyond that would be left out by the import, so it is not kept.
    size_t& kept = m_bodyText[paragraph.node ? paragraph.node->parent : nullptr];
    // All paragraphs under one parent share this count. Testing for a full body first also keeps
    // the unsigned subtraction below from wrapping: with 10 characters left, a text of 25 is cut
    // to 10.
    if (kept >= size_t(ZorMaxBodyLength)) {
        tabRun = false;
        return;
    }
    if (text.size() > size_t(ZorMaxBodyLength) - kept) text.resize(size_t(ZorMaxBodyLength) - kept);
    kept += text.size();
    CZorHtmlNode run(kHtmlRun);
    run.text = std::move(text);
    HtmlSetInt(run, HtmlRunKey::CharacterFormat, charFormat);
    HtmlSetInt(run, HtmlRunKey::ClassStyle, classStyle);
    AppendAndPosition(run, paragraph);
    tabRun = false;
}

HtmlWalkResult CZorHtmlReader::WalkChildren(const pugi::xml_node& element, HtmlNodePosition& container,
                                            int charFormat)
{
    // Nesting beyond the cap is left out rather than walked ever deeper.
    if (m_depth >= kHtmlMaxWalkDepth) return HtmlWalkResult::CutAtDepth;
    // Matched by the decrement after the loop. The loop is left by break, not return, so that the
    // count is restored on a cancel too.
    ++m_depth;
    HtmlWalkResult walk = HtmlWalkResult::Done;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // A paste the user cancelled walks no further.
        if (!QelLongWorkStep(0.6)) {
            walk = HtmlWalkResult::Cancelled;
            break;
        }
        switch (child.type()) {
        case pugi::node_element:
            // A child cut at the depth bound does not stop its siblings, but the cut stays in the
            // result. A skipped child leaves the result as it was.
            walk = HtmlWalkCombine(walk, HandleElement(child, container, charFormat));
            break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
            // Text outside the body, such as that between head elements, is dropped. This break
            // leaves the switch, and the loop goes on.
            if (!inBody) break;
            if (!IsHtmlParagraph(container)) {
                // White space between blocks is layout, not a paragraph.
                if (HtmlReaderImpl::IsBlankHtmlText(child.value())) break;
                const HtmlNodePosition made =
                    MakeParagraph(classParagraphStyle, classParagraphFormat, container);
                // Moving the container lets the next loose text here join this paragraph instead
                // of starting another.
                if (!made.AtEnd()) container = made;
            }
            AddTextRun(child, container, charFormat);
            break;
        case pugi::node_comment:
            // Office HTML keeps its style rules in a comment inside STYLE. The walk follows
            // document order, so a sheet in the head is read before class names are looked up for
            // text in the body.
            if (HtmlElementName(element) == u"STYLE")
                ReadStyleSheet(*this, QelUtf8ToUtf16(child.value()));
            else
                ReadHtmlComment(*this, child, container);
            break;
        default:
            break;
        }
    }
    --m_depth;
    return walk;
}

HtmlWalkResult CZorHtmlReader::HandleBody(const pugi::xml_node& element, HtmlNodePosition& container)
{
    inBody = true;
    // A body of bare spans gets one paragraph up front, without a style or format. As the
    // container is then already a paragraph, white space between the spans is kept as text rather
    // than dropped as layout.
    if (!HtmlReaderImpl::HoldsElement(element, u"P") && HtmlReaderImpl::HoldsElement(element, u"SPAN")) {
        const HtmlNodePosition made = MakeParagraph(-1, -1, container);
        if (!made.AtEnd()) container = made;
    }
    const HtmlWalkResult result = WalkChildren(element, container, -1);
    // Text that follows the body element is ignored again.
    inBody = false;
    return result;
}

HtmlWalkResult CZorHtmlReader::HandleElement(const pugi::xml_node& element, HtmlNodePosition& container,
                                             int charFormat)
{
    using namespace HtmlReaderImpl;
    const int code = TagCode(HtmlElementName(element));
    switch (code) {
    case kTagA:
        return HandleAnchor(*this, element, container);
    case kTagB:
        return HandleInlineFlag(*this, element, container, charFormat, HtmlCharKey::Bold);
    case kTagI:
        return HandleInlineFlag(*this, element, container, charFormat, HtmlCharKey::Italic);
    case kTagSup:
        return HandleInlineFlag(*this, element, container, charFormat, HtmlCharKey::Superscript);
    case kTagSub:
        return HandleInlineFlag(*this, element, container, charFormat, HtmlCharKey::Subscript);
    case kTagBody:
        return HandleBody(element, container);
    case kTagDiv:
        return HandleDivision(*this, element, container);
    case kTagFont:
        return HandleFont(*this, element, container);
    case kTagHead:
    case kTagStyle: {
        // Walking with a copy keeps anything made inside from moving the caller's container.
        HtmlNodePosition same = container;
        return WalkChildren(element, same, -1);
    }
    case kTagP:
        return HandleParagraph(*this, element, container);
    case kTagS:
        return HandleStrike(*this, element, container, charFormat);
    case kTagTable:
        return HandleTable(*this, element, container);
    case kTagU:
        return HandleUnderline(*this, element, container, charFormat);
    case kTagSpan:
        return HandleSpan(*this, element, container, charFormat);
    case kTagBr:
        return HandleLineBreak(*this, container);
    case kTagLink:
    case kTagMeta:
        return HtmlWalkResult::Done;
    case kTagImg:
        return HandleImage(*this, element, container);
    case kTagEm:
        return HandleInlineFlag(*this, element, container, charFormat, HtmlCharKey::Italic);
    case kTagStrong:
        return HandleInlineFlag(*this, element, container, charFormat, HtmlCharKey::Bold);
    case kTagLi:
        return HandleListItem(*this, element, container, charFormat);
    case kTagScript:
    case kTagSelect:
    case kTagTextarea:
    case kTagTitle:
    case kTagObject:
    case kTagIframe:
    case kTagNoscript:
    case kTagOption:
        // Content that is not text of the page.
        return HtmlWalkResult::Skipped;
    // The heading test relies on H1 to H6 standing side by side in kTagNames: H3 has code 23, and
    // 23 - 21 + 1 gives level 3. Code 0, for names not in the map, also ends up here.
    default:
        if (code >= kTagH1 && code <= kTagH6)
            return HandleHeading(*this, element, container, code - kTagH1 + 1);
        // Any other element (lists, quotations, unknown and namespaced
        // elements) passes its content through, so no text is lost.
        return WalkChildren(element, container, charFormat);
    }
}

// The reader owns the list and builds it once, so the node returned is valid only while the reader
// lives, and what is added to it is still there on the next call.
pugi::xml_node CZorHtmlReader::ShapeTypeList()
{
    if (!m_shapeTypes) {
        m_shapeTypes = std::make_unique<pugi::xml_document>();
        pugi::xml_node list = m_shapeTypes->append_child("VMLSHAPETYPELIST");
        // pugixml stores these declarations as ordinary attributes and checks no prefixes against
        // them; they matter to a namespace-aware reader of the list.
        list.append_attribute("xmlns:o").set_value("urn:schemas-microsoft-com:office:office");
        list.append_attribute("xmlns:w").set_value("urn:schemas-microsoft-com:office:word");
        list.append_attribute("xmlns:v").set_value("urn:schemas-microsoft-com:vml");
        list.append_attribute("xmlns:x").set_value("urn:schemas-microsoft-com:office:excel");
        list.append_attribute("xmlns:p").set_value("urn:schemas-microsoft-com:office:tolvira");
        list.append_attribute("xmlns").set_value("http://www.w3.org/TR/REC-html40");
        list.append_attribute("xmlns:m").set_value("http://schemas.microsoft.com/office/2004/12/omml");
    }
    return m_shapeTypes->document_element();
}

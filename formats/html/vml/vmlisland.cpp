// VML islands and Office comments in HTML: a "gte vml 1" comment becomes an
// island (its markup wrapped in a root with the VML namespaces, its text
// boxes normalised, parsed and read by the VML island reader), and the
// fallback IMG of a shape gives the shape its picture file.
#include "formats/html/html/htmlreader.h"
#include "formats/html/html/htmlsourceloader.h"
#include "formats/html/htmltext.h"
#include "formats/html/vml/vmlislandreader.h"
#include "formats/html/vml/vmlvocabulary.h"
#include "platform/base/convert.h"
#include "platform/registry/registry.h"

#include <pugixml.hpp>

#include <filesystem>
#include <system_error>

namespace VmlIslandImpl {

bool StartsNoCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && EqualsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

// Letters map to 10 to 15 in either case. The -1 for other characters is what lets PercentDecode
// tell an escape from a plain percent sign.
int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// %-escapes decoded as UTF-8 bytes; false for an escape of a zero byte.
bool PercentDecode(std::u16string_view text, std::u16string& out)
{
    // Bytes are gathered for the whole text and converted once at the end, because one character
    // may be spread over several escapes: %C3%A9 gives the bytes C3 and A9, which together decode
    // to one accented letter. A percent sign not followed by two hex digits is copied as it
    // stands.
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // A zero byte would end the path early in system calls that take C strings, so the
                // whole text is refused rather than shortened.
                if (hi == 0 && lo == 0) return false;
                bytes.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        bytes += QelUtf16ToUtf8(text.substr(i, 1));
    }
    out = QelUtf8ToUtf16(bytes);
    return true;
}

// The innermost live scope of this thread, null outside any scope. It is a plain pointer that owns
// nothing; outer scopes are reached through m_outer.
thread_local HtmlPictureScope* t_pictureScope = nullptr;

// Whether file lies in folder or below it, both resolved (links followed,
// "." and ".." gone), so that neither "../" nor a link leads out.
bool LiesInside(const std::filesystem::path& file, const std::u16string& folder)
{
    if (folder.empty()) return false;
    std::error_code error;
    // canonical needs an existing path, so a missing folder or file ends in false here and below.
    const std::filesystem::path root = std::filesystem::canonical(QelUtf16ToUtf8(folder), error);
    if (error) return false;
    const std::filesystem::path resolved = std::filesystem::canonical(file, error);
    if (error) return false;
    // Compared component by component, not as text, so /tmp/ab/x.png does not count as inside
    // /tmp/a.
    auto r = root.begin();
    auto f = resolved.begin();
    for (; r != root.end(); ++r, ++f)
        if (f == resolved.end() || *r != *f) return false;
    // Something must be left after the folder's own components; the folder is not inside itself.
    return f != resolved.end();
}

} // namespace VmlIslandImpl

// Remembers the scope it replaces so that scopes can nest. They must end in reverse order of
// creation and on the thread that made them, since the destructor simply puts the remembered
// pointer back.
HtmlPictureScope::HtmlPictureScope(std::u16string folder)
    : m_folder(std::move(folder)), m_outer(VmlIslandImpl::t_pictureScope)
{
    VmlIslandImpl::t_pictureScope = this;
}

HtmlPictureScope::~HtmlPictureScope()
{
    VmlIslandImpl::t_pictureScope = m_outer;
}

HtmlPictureScope* HtmlPictureScope::Current()
{
    return VmlIslandImpl::t_pictureScope;
}

// Compares exactly, case included, with the path as ResolveHtmlPicturePath has decoded and joined
// it; an entry spelled another way does not match.
bool HtmlPictureScope::IsAllowed(std::u16string_view path) const
{
    for (const std::u16string& allowed : m_allowed)
        if (allowed == path) return true;
    return false;
}

// Off unless the user's registry holds a nonzero value; a missing or unreadable value counts as
// no.
bool HtmlLocalPicturesAllowed()
{
    CQelRegistry registry(u"Software\\Brimvale\\PellimoreViewer\\8.0\\Clipboard", HKEY_CURRENT_USER);
    DWORD value = 0;
    if (!registry.GetDwordValue(nullptr, u"ReadLocalPictures", &value)) return false;
    return value != 0;
}

std::u16string ResolveHtmlPicturePath(std::u16string_view source, std::u16string_view base)
{
    using namespace VmlIslandImpl;
    source = TrimHtmlSpace(source);
    if (source.empty()) return {};
    std::u16string path;
    if (StartsNoCase(source, u"file:")) {
        std::u16string_view rest = source.substr(5);
        if (rest.starts_with(u"//")) {
            // file://host/path: only the local host.
            rest = rest.substr(2);
            const size_t slash = rest.find(u'/');
            if (slash == std::u16string_view::npos) return {};
            const std::u16string_view host = rest.substr(0, slash);
            if (!host.empty() && !EqualsAsciiNoCase(host, u"localhost")) return {};
            rest = rest.substr(slash);
        }
        if (!PercentDecode(rest, path)) return {};
    } else {
        // Any other URL scheme ("http:", "data:" ...) names no local file.
        const size_t colon = source.find(u':');
        const size_t slash = source.find(u'/');
        // A colon ends a scheme only if it comes before the first slash: img/a:b.png has its slash
        // at 3 and its colon at 5, so it is still a relative path.
        if (colon != std::u16string_view::npos && (slash == std::u16string_view::npos || colon < slash))
            return {};
        if (!PercentDecode(source, path)) return {};
    }
    if (path.empty() || path.find(u'\\') != std::u16string::npos) return {};
    if (path.starts_with(u"//")) return {}; // a network path
    // Within a paste the scope's folder is the one pictures may come from
    // (the folder the reader works in may be a shared temporary folder).
    HtmlPictureScope* scope = HtmlPictureScope::Current();
    // A scope's folder replaces base entirely: if it is empty, relative paths are refused even
    // when base is set.
    const std::u16string folder = scope ? scope->Folder() : std::u16string(base);
    if (path.front() != u'/') {
        if (folder.empty()) return {};
        path = folder + (folder.back() == u'/' ? u"" : u"/") + path;
    }
    // Only a regular file under the cap: the status is read without opening
    // it, so a pipe or a device is refused before anything could block.
    std::error_code error;
    const std::filesystem::path file(QelUtf16ToUtf8(path));
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (error || !std::filesystem::is_regular_file(status)) return {};
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kHtmlMaxPictureBytes) return {};
    // One of three grounds is enough: the scope lists the path, the file lies in the folder, or
    // the user's setting allows local pictures. The registry is read last, when the first two have
    // failed.
    if (!(scope && scope->IsAllowed(path)) && !VmlIslandImpl::LiesInside(file, folder) &&
        !HtmlLocalPicturesAllowed()) {
        // Counts refusals by place alone; sources dropped earlier as malformed, missing or too
        // large are not counted.
        if (scope) scope->CountRefused();
        return {};
    }
    return path;
}

// Returns 0 when a text box is opened but not closed. The wrapblock tags are then already replaced
// in text, while the text boxes are as they were.
int CleanVmlIslandText(std::u16string& text)
{
    static constexpr std::u16string_view kWrapOpen = u"<o:wrapblock>";
    static constexpr std::u16string_view kWrapClose = u"</o:wrapblock>";
    // The tags go but what stands between them stays. The search resumes just past the space put
    // in.
    for (size_t at = text.find(kWrapOpen); at != std::u16string::npos; at = text.find(kWrapOpen, at + 1))
        text.replace(at, kWrapOpen.size(), u" ");
    for (size_t at = text.find(kWrapClose); at != std::u16string::npos; at = text.find(kWrapClose, at + 1))
        text.replace(at, kWrapClose.size(), u" ");
    static constexpr std::u16string_view kBoxOpen = u"<v:textbox";
    static constexpr std::u16string_view kBoxClose = u"</v:textbox";
    if (text.find(kBoxOpen) == std::u16string::npos) return 1;
    std::u16string out;
    size_t from = 0;
    for (size_t open = text.find(kBoxOpen); open != std::u16string::npos; open = text.find(kBoxOpen, from)) {
        const size_t close = text.find(kBoxClose, open);
        if (close == std::u16string::npos) return 0;
        // The text box's start tag stays; its content is normalised.
        size_t contentStart = text.find(u'>', open);
        if (contentStart == std::u16string::npos || contentStart > close) contentStart = open;
        ++contentStart;
        out.append(text, from, contentStart - from);
        std::u16string content = text.substr(contentStart, close - contentStart);
        HtmlSourceLoader loader;
        loader.Normalize(content);
        out += content;
        // The closing tag is left for the next append to copy. The next search can start on it,
        // because its slash keeps it from matching kBoxOpen.
        from = close;
    }
    out.append(text, from, std::u16string::npos);
    text = std::move(out);
    return 1;
}

// When a paragraph has to be made, container is changed to it and stays so even if the island then
// fails with 0.
int ReadVmlIsland(CZorHtmlReader& reader, std::u16string_view text, HtmlNodePosition& container)
{
    if (!IsHtmlParagraph(container)) {
        const HtmlNodePosition made = reader.MakeParagraph(-1, -1, container);
        if (made.AtEnd()) return 0;
        container = made;
    }
    // Cuts the conditional wrapper off: from "[if gte vml 1]><v:rect/><![endif]" the first "<" and
    // the last ">" enclose just "<v:rect/>".
    const size_t first = text.find(u'<');
    const size_t last = text.rfind(u'>');
    if (first == std::u16string_view::npos || last == std::u16string_view::npos || last < first) return 0;
    // XML needs a single root and declared prefixes, while the cut piece may have several
    // top-level elements. ReadVmlWrap relies on the w binding, as it compares namespace URIs.
    std::u16string island =
        u"<XHTMLVML xmlns:v=\"urn:schemas-microsoft-com:vml\" "
        u"xmlns:w=\"urn:schemas-microsoft-com:office:word\" "
        u"xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
        u"xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
        u"xmlns:p=\"urn:schemas-microsoft-com:office:tolvira\" xmlns=\"http://www.w3.org/TR/REC-html40\">";
    island.append(text.substr(first, last - first + 1));
    island += u"</XHTMLVML>";
    if (!CleanVmlIslandText(island)) return 0;
    // XML does not predefine this entity. Running after CleanVmlIslandText, the loop also covers
    // the normalised text boxes.
    for (size_t at = island.find(u"&nbsp;"); at != std::u16string::npos; at = island.find(u"&nbsp;", at + 1))
        island.replace(at, 6, u" ");
    HtmlSourceLoader loader;
    std::unique_ptr<pugi::xml_document> document = loader.ParseXml(island);
    if (!document) return 0;
    VmlIslandReader islandReader(reader, reader.ShapeTypeList());
    islandReader.ReadIsland(document->document_element(), container);
    return 1;
}

// The result of ReadVmlIsland is dropped: an ordinary comment, a read island and a failed one all
// give 1.
int ReadHtmlComment(CZorHtmlReader& reader, const pugi::xml_node& comment, HtmlNodePosition& container)
{
    const std::u16string text = QelUtf8ToUtf16(comment.value());
    if (text.find(u"gte vml 1") != std::u16string::npos) ReadVmlIsland(reader, text, container);
    return 1;
}

// Looks at the direct children of a paragraph for the first whose text equals the whole attribute
// value, ASCII case ignored. Children without text are passed over, so an empty attribute value
// matches nothing.
HtmlNodePosition FindDrawingNodeByShapeId(const pugi::xml_node& element, const char* attribute,
                                          HtmlNodePosition container)
{
    if (!IsHtmlParagraph(container) || element.attribute(attribute).empty()) return {};
    const std::u16string id = HtmlAttributeText(element, attribute);
    for (HtmlTreeNode* c = container.node->firstChild; c; c = c->next)
        if (!c->value.text.empty() && EqualsAsciiNoCase(c->value.text, id)) return HtmlNodePosition{c};
    return {};
}

// Appends a new text container, except for a freeform whose layout already has HasTextBox set:
// there the existing container is returned, and a new one is made only if none is found. Other
// kinds give the end position.
HtmlNodePosition MakeShapeTextContainer(HtmlContext& context, HtmlNodePosition drawing)
{
    if (drawing.AtEnd()) return {};
    switch (drawing.node->value.elementId) {
    case kHtmlRect:
    case kHtmlOval:
    case kHtmlArc:
    case kHtmlPolyline:
    case kHtmlPresetShape:
        return context.Tree().AppendChild(drawing.node, CZorHtmlNode(kHtmlTextContainer));
    case kHtmlFreeform: {
        CZorHtmlNode* layout = FirstChildWithId(*drawing.Value(), kHtmlLayout);
        if (layout && HtmlGetInt(*layout, HtmlShapeLayoutKey::HasTextBox, 0) != 0) {
            for (HtmlTreeNode* c = drawing.node->firstChild; c; c = c->next)
                if (c->value.elementId == kHtmlTextContainer) return HtmlNodePosition{c};
        }
        if (layout) HtmlSetInt(*layout, HtmlShapeLayoutKey::HasTextBox, 1);
        return context.Tree().AppendChild(drawing.node, CZorHtmlNode(kHtmlTextContainer));
    }
    default:
        return {};
    }
}

void SetDrawingPictureSource(const CZorHtmlNode& drawing, std::u16string_view path)
{
    WithVmlFallbackPathKey(drawing.elementId, [&](auto key) { HtmlSetString(drawing, key, path); });
}

// Ties the fallback IMG to the drawing whose id its v:shapes names; an IMG without a match leaves
// the model unchanged. The path is resolved before the drawing is looked up, so a refusal is
// counted in the scope even when no drawing matches.
HtmlWalkResult HandleImage(CZorHtmlReader& reader, const pugi::xml_node& element, HtmlNodePosition container)
{
    if (element.attribute("src").empty()) return HtmlWalkResult::Done;
    // Only a regular local file is ever named as a picture: the path is
    // decoded from its URL form and checked here, before anyone opens it.
    const std::u16string path = ResolveHtmlPicturePath(HtmlAttributeText(element, "src"), reader.Folder());
    if (path.empty()) return HtmlWalkResult::Done;
    const HtmlNodePosition drawing = FindDrawingNodeByShapeId(element, "v:shapes", container);
    if (!drawing.AtEnd()) SetDrawingPictureSource(drawing.node->value, path);
    return HtmlWalkResult::Done;
}

// The HTML reader: fills an HtmlContext from Office HTML. It decides which
// kind of program wrote the HTML, makes the document's top nodes, sends each
// element to its handler by a tag map, turns text nodes into paragraphs and
// runs, and hands comments to the style sheet reader or the VML island
// reader. The handlers live beside it: text elements (htmltexthandlers.cpp),
// tables (htmltables.cpp), style sheets (htmlstylesheet.cpp) and VML islands
// (vmlisland.cpp, vmlislandreader.cpp).
#pragma once

#include "formats/html/htmlnode.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi
struct CssDeclarationTarget;

// Source kinds, from the namespace declarations of the html element.
enum HtmlSourceKind : int
{
    kHtmlSourceUnknown = 0,
    kHtmlSourceOwnText = 1,
    kHtmlSourceOwnPresentation = 2,
    kHtmlSourceOwnSpreadsheet = 3,
    kHtmlSourceText = 4,
    kHtmlSourcePresentation = 5,
    kHtmlSourceSpreadsheet = 6,
};

// How deep the walk goes into nested elements; deeper content is left out.
constexpr int kHtmlMaxWalkDepth = 256;

// How the walk of an element went.
enum class HtmlWalkResult
{
    // Its content was read.
    Done,
    // The element was passed over: nothing could hold its content (no
    // paragraph or container could be made) or it carried nothing to keep.
    Skipped,
    // Content nested deeper than kHtmlMaxWalkDepth was left out.
    CutAtDepth,
    // The user cancelled the reading: the walk went no further.
    Cancelled,
};

// The result of a walk that went on after a part walked with result part: a
// cancel wins over a cut, a cut over the rest.
constexpr HtmlWalkResult HtmlWalkCombine(HtmlWalkResult walk, HtmlWalkResult part)
{
    if (walk == HtmlWalkResult::Cancelled || part == HtmlWalkResult::Cancelled)
        return HtmlWalkResult::Cancelled;
    if (walk == HtmlWalkResult::CutAtDepth || part == HtmlWalkResult::CutAtDepth)
        return HtmlWalkResult::CutAtDepth;
    return walk;
}

class CZorHtmlReader
{
public:
    CZorHtmlReader();
    ~CZorHtmlReader();
    CZorHtmlReader(const CZorHtmlReader&) = delete;
    CZorHtmlReader& operator=(const CZorHtmlReader&) = delete;

    // Reads the HTML file into the context; non-zero when it was read.
    int Read(const std::u16string& path, HtmlContext& context);
    // The same for HTML bytes already in memory.
    int ReadBytes(std::string_view bytes, HtmlContext& context);

    // The walk of a parsed document (the loader's callback).
    int WalkDocument(pugi::xml_document& document);
    // Walks the element's children into the container; the container moves
    // on to the paragraphs made for loose text. Done, CutAtDepth when some
    // content lay too deep, Cancelled when the user cancelled.
    [[nodiscard]] HtmlWalkResult WalkChildren(const pugi::xml_node& element, HtmlNodePosition& container,
                                              int charFormat);
    HtmlWalkResult HandleElement(const pugi::xml_node& element, HtmlNodePosition& container, int charFormat);
    // A new paragraph (with the style and paragraph format numbers) in the
    // first body or text container at or above from; it becomes the current
    // container. The end position when there is none.
    HtmlNodePosition MakeParagraph(int style, int format, HtmlNodePosition from);
    void AddTextRun(const pugi::xml_node& text, HtmlNodePosition paragraph, int charFormat);
    HtmlNodePosition AppendAndPosition(const CZorHtmlNode& node, HtmlNodePosition parent);

    // The tag code of an upper-case name (0 when unknown).
    int TagCode(std::u16string_view name) const;

    HtmlContext& Context() { return *m_context; }
    int SourceKind() const { return m_sourceKind; }
    const std::u16string& Folder() const { return m_folder; }

    // The reading state the handlers share.
    int classParagraphStyle = -1;
    int classParagraphFormat = -1;
    int classCharacterFormat = -1;
    bool tabRun = false;
    bool skipNextText = false;
    // The text skipped next is an Office list item's bullet or number: it is
    // kept on the paragraph as its list mark.
    bool listMarkNext = false;
    bool inBody = false;

    // The document-wide list of VML shape types (made on first use).
    pugi::xml_node ShapeTypeList();

private:
    HtmlWalkResult HandleBody(const pugi::xml_node& element, HtmlNodePosition& container);

    HtmlContext* m_context = nullptr;
    int m_sourceKind = kHtmlSourceUnknown;
    int m_depth = 0;
    std::u16string m_folder; // of the file read, for relative picture paths
    HtmlNodePosition m_root;
    HtmlNodePosition m_document;
    std::map<std::u16string, int, std::less<>> m_tagMap;
    std::unique_ptr<pugi::xml_document> m_shapeTypes;
    // The characters kept so far in each text body (by its node): a body
    // keeps no more than a text can take.
    std::unordered_map<const void*, size_t> m_bodyText;
};

// True when the model node at the position is a paragraph.
bool IsHtmlParagraph(HtmlNodePosition position);
// The attribute's text as UTF-16 (empty when absent).
std::u16string HtmlAttributeText(const pugi::xml_node& element, const char* name);
// The element's name in upper case.
std::u16string HtmlElementName(const pugi::xml_node& element);
// The node after node in a walk of root's subtree in document order, without
// recursion: its first child, else the next sibling of it or of its nearest
// ancestor below root that has one; null after the last.
pugi::xml_node HtmlNextInSubtree(const pugi::xml_node& node, const pugi::xml_node& root);

// Text element handlers: what the element's walk gave (Skipped when no
// paragraph could hold it).
HtmlWalkResult HandleParagraph(CZorHtmlReader& reader, const pugi::xml_node& element,
                               HtmlNodePosition& container);
HtmlWalkResult HandleHeading(CZorHtmlReader& reader, const pugi::xml_node& element,
                             HtmlNodePosition& container, int level);
HtmlWalkResult HandleSpan(CZorHtmlReader& reader, const pugi::xml_node& element, HtmlNodePosition& container,
                          int charFormat);
HtmlWalkResult HandleFont(CZorHtmlReader& reader, const pugi::xml_node& element, HtmlNodePosition& container);
// LI: a paragraph of its own that starts with the item's bullet, or its
// number in an ordered list.
HtmlWalkResult HandleListItem(CZorHtmlReader& reader, const pugi::xml_node& element,
                              HtmlNodePosition& container, int charFormat);
// B, I, SUP, SUB, STRONG, EM: the flag's key of the character format.
HtmlWalkResult HandleInlineFlag(CZorHtmlReader& reader, const pugi::xml_node& element,
                                HtmlNodePosition& container, int charFormat, HtmlCharKey key);
HtmlWalkResult HandleUnderline(CZorHtmlReader& reader, const pugi::xml_node& element,
                               HtmlNodePosition& container, int charFormat);
HtmlWalkResult HandleStrike(CZorHtmlReader& reader, const pugi::xml_node& element,
                            HtmlNodePosition& container, int charFormat);
HtmlWalkResult HandleAnchor(CZorHtmlReader& reader, const pugi::xml_node& element,
                            HtmlNodePosition& container);
HtmlWalkResult HandleDivision(CZorHtmlReader& reader, const pugi::xml_node& element,
                              HtmlNodePosition& container);
HtmlWalkResult HandleLineBreak(CZorHtmlReader& reader, HtmlNodePosition& container);
// The character format n derived from the outer format (its missing
// attributes taken from it) and entered; -1 when the outer one is missing.
int DeriveCharacterFormat(HtmlContext& context, int outer, CZorHtmlNode& node);

// Style sheets and class styles.
int ReadStyleSheet(CZorHtmlReader& reader, std::u16string_view text);
// The length of the next line with its terminator (a line feed, a carriage
// return and line feed, or a lone carriage return, which ends its line and
// nothing more); line is set to the line without it, whatever its length
// (empty for an empty line).
size_t NextStyleSheetLine(std::u16string_view text, std::u16string& line);
void ApplySelector(HtmlContext& context, CssDeclarationTarget& block, std::u16string_view selector);
void RegisterListRule(HtmlContext& context, CssDeclarationTarget& block);
void NameStyleBlock(CssDeclarationTarget& block, std::u16string_view name);
int ClassBaseSize(HtmlContext& context, const pugi::xml_node& element);
void CollectSpanStyle(const pugi::xml_node& element, std::u16string& text);
void CollectDivMargins(const pugi::xml_node& element, std::u16string& text);
void ApplyParagraphStyle(CZorHtmlReader& reader, const pugi::xml_node& element, HtmlNodePosition paragraph);

// Tables.
// Largest row and column span read, and the largest number of grid slots
// (rows x columns) a table may take.
constexpr int kHtmlMaxSpan = 1000;
constexpr int64_t kHtmlMaxGridSlots = 1 << 20;
// The largest table a paste builds: at most this many rows, columns and
// cells (the rows beyond what the cells allow are left out); the HTML
// formatter and the Office HTML import keep to the same bound.
constexpr int kHtmlPasteMaxTableRows = 1000;
constexpr int kHtmlPasteMaxTableColumns = 1000;
constexpr int kHtmlPasteMaxTableCells = 64000;
// Rows and columns of a table of that grid as a paste builds it.
constexpr void HtmlPasteTableBound(int& rows, int& columns)
{
    columns = columns < kHtmlPasteMaxTableColumns ? columns : kHtmlPasteMaxTableColumns;
    const int byCells = columns > 0 ? kHtmlPasteMaxTableCells / columns : 0;
    rows = rows < kHtmlPasteMaxTableRows ? rows : kHtmlPasteMaxTableRows;
    rows = rows < byCells ? rows : byCells;
}
HtmlWalkResult HandleTable(CZorHtmlReader& reader, const pugi::xml_node& element,
                           HtmlNodePosition& container);
void ComputeTableExtent(const CZorHtmlNode& table);
void AssignCellGrid(const CZorHtmlNode& table);

// VML islands, Office comments and pictures.
int ReadHtmlComment(CZorHtmlReader& reader, const pugi::xml_node& comment, HtmlNodePosition& container);
int ReadVmlIsland(CZorHtmlReader& reader, std::u16string_view text, HtmlNodePosition& container);
int CleanVmlIslandText(std::u16string& text);
HtmlNodePosition FindDrawingNodeByShapeId(const pugi::xml_node& element, const char* attribute,
                                          HtmlNodePosition container);
HtmlNodePosition MakeShapeTextContainer(HtmlContext& context, HtmlNodePosition drawing);
void SetDrawingPictureSource(const CZorHtmlNode& drawing, std::u16string_view path);
HtmlWalkResult HandleImage(CZorHtmlReader& reader, const pugi::xml_node& element, HtmlNodePosition container);
// The local file a picture source names: "file:" URLs decoded (their
// %-escapes as UTF-8), relative paths taken against the picture folder: the
// current HtmlPictureScope's folder, else base (the folder of the HTML file;
// empty when unknown). Empty unless it is a regular local file of at most
// kHtmlMaxPictureBytes (no pipes, devices, folders, network or other URLs)
// and, unless the user allows local pictures, lies inside the picture
// folder: pasted HTML names any path it likes, and a file elsewhere (a key
// file, /proc, a mounted share) would be read and saved into the deck. A
// refused file is counted in the scope.
constexpr uintmax_t kHtmlMaxPictureBytes = 64u << 20;
std::u16string ResolveHtmlPicturePath(std::u16string_view source, std::u16string_view base = {});

// The pictures one paste may read: set for the time of the paste (scopes
// nest, the innermost counts). folder empty: no local picture but with the
// user's leave.
class HtmlPictureScope
{
public:
    explicit HtmlPictureScope(std::u16string folder);
    ~HtmlPictureScope();
    HtmlPictureScope(const HtmlPictureScope&) = delete;
    HtmlPictureScope& operator=(const HtmlPictureScope&) = delete;

    static HtmlPictureScope* Current();
    const std::u16string& Folder() const { return m_folder; }
    // Local pictures refused because they lie outside the folder.
    int Refused() const { return m_refused; }
    void CountRefused() { ++m_refused; }
    // A file the paste made itself (a compressed picture unpacked into a
    // private temporary file) may be read wherever it lies.
    void Allow(std::u16string path) { m_allowed.push_back(std::move(path)); }
    bool IsAllowed(std::u16string_view path) const;

private:
    std::u16string m_folder;
    std::vector<std::u16string> m_allowed;
    int m_refused = 0;
    HtmlPictureScope* m_outer = nullptr;
};

// Whether the user lets pasted HTML take pictures from any local folder
// (the "ReadLocalPictures" value of the clipboard settings; off by default).
bool HtmlLocalPicturesAllowed();

// The HTML formatter: the simple reader of generic HTML (what a web browser
// puts on the clipboard). It walks the tags once, front to back, and turns
// what it meets directly into slide shapes: text boxes stacked down the
// slide, tables and pictures. This header holds the state one run carries
// (HtmlBuildContext) and the small records it stores: character styles and
// the cells of a table being read.
#pragma once

#include "foundation/memory/shareptr.h"
#include "shape/form/forms.h"

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CZorTextObject;
class CZorTextParagraph;
class IZorMarker;

namespace Qel::Shape {
class Form;
namespace Table {
class Cell;
}
} // namespace Qel::Shape

// The common base of the stored records.
class CObject
{
public:
    virtual ~CObject() = default;
};

// Which fields of a character style were given.
namespace HtmlStyleFlag {
constexpr uint32_t Family = 0x1;
constexpr uint32_t AsciiFont = 0x2;
constexpr uint32_t EastAsianFont = 0x4;
constexpr uint32_t HighAnsiFont = 0x8;
constexpr uint32_t Size = 0x100;
constexpr uint32_t Color = 0x200;
constexpr uint32_t Bold = 0x1000;
constexpr uint32_t Italic = 0x2000;
constexpr uint32_t Underline = 0x4000;
} // namespace HtmlStyleFlag

// A set of character properties (texts in UTF-8), each with a bit telling
// whether it was given. Style-sheet rules also carry their selector.
class CTextStyleObj : public CObject
{
public:
    CTextStyleObj() = default;
    // Empty texts, then assignment (so bold, italic and underline keep their
    // defaults).
    CTextStyleObj(const CTextStyleObj& other);
    // Copies the four font names, the size, the colour and the flags; the
    // selector, bold, italic and underline of the target keep their values.
    CTextStyleObj& operator=(const CTextStyleObj& other);

    std::string selector;
    std::string family;
    std::string asciiFont;
    std::string eastAsianFont;
    std::string highAnsiFont;
    int32_t size = 100; // tenths of a point
    uint32_t color = 0; // 0x00BBGGRR
    int32_t bold = 0;
    int32_t italic = 0;
    int32_t underline = 0;
    uint32_t flags = 0;
};

// One cell collected while a table is read, before the table exists.
class CTableCellObj : public CObject
{
public:
    struct Frame
    {
        bool valid = false;
        float x = 0, y = 0, width = 0, height = 0;
    };

    CTableCellObj(int32_t row, int32_t column, std::unique_ptr<CZorTextObject> text, const Frame& frame);
    ~CTableCellObj() override;
    CTableCellObj(const CTableCellObj&) = delete;
    CTableCellObj& operator=(const CTableCellObj&) = delete;

    // Replaces the held cell (its borders); a different one held before goes.
    void SetCell(std::unique_ptr<Qel::Shape::Table::Cell> cell);

    int32_t row;
    int32_t column;
    std::unique_ptr<CZorTextObject> text;
    Frame frame;
    uint32_t background = 0;
    int32_t hasBackground = 0;
    std::unique_ptr<Qel::Shape::Table::Cell> cell;
};

// Remote pictures a paste may fetch (see htmlformatpictures.h). The paste
// resolves them before the walk, so the walk itself never waits on the
// network: an address maps to the private temporary file that holds it.
struct HtmlFetchedPictures
{
    std::map<std::string, std::string> files;
};

// Pictures written into the page as data: URLs, decoded into private
// temporary files that are deleted with this object.
struct HtmlInlinePictures
{
    HtmlInlinePictures() = default;
    ~HtmlInlinePictures();
    HtmlInlinePictures(const HtmlInlinePictures&) = delete;
    HtmlInlinePictures& operator=(const HtmlInlinePictures&) = delete;

    // The file of a base64 data: URL holding a picture of a known kind;
    // empty for anything else or beyond the caps.
    std::string Add(std::string_view url);

    static constexpr size_t kMaxInlinePictures = 64;
    static constexpr size_t kMaxInlinePictureBytes = 16u << 20;
    std::vector<std::string> files;
};

// The state of one formatter run.
struct HtmlBuildContext
{
    explicit HtmlBuildContext(IZorMarker* marker);
    ~HtmlBuildContext();
    HtmlBuildContext(const HtmlBuildContext&) = delete;
    HtmlBuildContext& operator=(const HtmlBuildContext&) = delete;

    IZorMarker* marker; // not owned
    // The shapes built so far, in the order they were made; ids from its
    // counter.
    Qel::Shape::Forms forms{true};
    // The "SourceURL" read before the html element.
    std::string baseUrl;
    // The folder of the HTML file when it was read from a file (relative
    // picture sources without a base address are taken against it).
    std::u16string baseFolder;
    int32_t inTable = 0;
    uint32_t cellBackground = 0;
    int32_t cellHasBackground = 0;
    std::unique_ptr<Qel::Shape::Table::Cell> currentCell;
    int32_t row = 0;
    int32_t column = 0;
    // Where the next text box or table stands (document units).
    float position = 0.0f;
    int32_t newParagraph = 0;
    int32_t indent = 0;
    int32_t inDefinitionList = 0;
    // The open lists, innermost last: 0 for a bulleted one, else the number
    // of its next item.
    std::vector<int32_t> lists;
    // Tables inside the cell being read (their cells become its paragraphs).
    int32_t nestedTables = 0;
    // The open P and DIV blocks, innermost last, each with whether it
    // pushed a style of its own.
    std::vector<std::pair<std::string, bool>> blocks;
    // A blank ended the last text of the paragraph (the next text in the
    // same paragraph starts with one).
    int32_t pendingBlank = 0;
    // The open SPAN elements, innermost last, each with how its style takes
    // it out of the line (0 inline, 1 floated, 2 a block).
    std::vector<int> spanBoxes;
    CTextStyleObj style;
    // Saved styles, newest first.
    std::list<std::unique_ptr<CTextStyleObj>> styleStack;
    // The rules of STYLE elements, in reading order.
    std::list<std::unique_ptr<CTextStyleObj>> styleSheet;
    // The cells of the table being read, in reading order.
    std::list<std::unique_ptr<CTableCellObj>> cells;
    std::unique_ptr<CZorTextObject> textObject;
    CZorTextParagraph* paragraph = nullptr;
    // The page type new texts are made for.
    int pageType = 0;
    // Remote pictures fetched before the walk (none: remote pictures make
    // nothing).
    const HtmlFetchedPictures* fetched = nullptr;
    // The data: pictures of the page.
    HtmlInlinePictures inlinePictures;
};

// For each flag bit set in source, copies that field into target and sets
// the bit there; other fields of target stay.
void MergeStyle(CTextStyleObj& target, const CTextStyleObj& source);
// A copy of the current style goes to the front of the stack.
void PushStyle(HtmlBuildContext& context);
// The front of the stack is assigned to the current style and removed; an
// empty stack changes nothing.
void PopStyle(HtmlBuildContext& context);

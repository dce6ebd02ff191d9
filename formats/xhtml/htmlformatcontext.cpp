/*
 * Copies, merges and stacks the character styles of an HTML run and sets the order in which the
 * run's state is torn down. Assignment carries only the fonts, size, colour and flags, so the
 * style stack copies bold, italic and underline by hand both ways. A push saves the style, merges
 * then overwrite just the fields whose bit is set, and the matching pop brings the saved style
 * back.
 */
#include "formats/xhtml/htmlformatcontext.h"

#include "shape/table/table.h"
#include "text/model/textobject.h"

CTextStyleObj::CTextStyleObj(const CTextStyleObj& other) : CObject()
{
    *this = other;
}

CTextStyleObj& CTextStyleObj::operator=(const CTextStyleObj& other)
{
    if (this == &other) return *this;
    family = other.family;
    asciiFont = other.asciiFont;
    eastAsianFont = other.eastAsianFont;
    highAnsiFont = other.highAnsiFont;
    size = other.size;
    color = other.color;
    // The bold, italic and underline bits come across here while their three values stay the
    // target's; a caller that needs both copies the values itself.
    flags = other.flags;
    return *this;
}

CTableCellObj::CTableCellObj(int32_t row, int32_t column, std::unique_ptr<CZorTextObject> text,
                             const Frame& frame)
    : row(row), column(column), text(std::move(text)), frame(frame)
{}

CTableCellObj::~CTableCellObj()
{
    // The borders go first, then the text.
    cell.reset();
    text.reset();
}

void CTableCellObj::SetCell(std::unique_ptr<Qel::Shape::Table::Cell> replacement)
{
    // A null replacement drops the held cell.
    if (replacement.get() != cell.get()) cell = std::move(replacement);
}

HtmlBuildContext::HtmlBuildContext(IZorMarker* marker) : marker(marker) {}

HtmlBuildContext::~HtmlBuildContext()
{
    // Cleared, not deleted: the context does not own the paragraph.
    paragraph = nullptr;
    textObject.reset();
    styleStack.clear();
    styleSheet.clear();
    cells.clear();
    currentCell.reset();
}

void MergeStyle(CTextStyleObj& target, const CTextStyleObj& source)
{
    // Source flags of 0x1100 copy size and bold alone; target flags of 0x1 then become 0x1101.
    const uint32_t given = source.flags;
    if (given & HtmlStyleFlag::Family) target.family = source.family;
    if (given & HtmlStyleFlag::AsciiFont) target.asciiFont = source.asciiFont;
    if (given & HtmlStyleFlag::EastAsianFont) target.eastAsianFont = source.eastAsianFont;
    if (given & HtmlStyleFlag::HighAnsiFont) target.highAnsiFont = source.highAnsiFont;
    if (given & HtmlStyleFlag::Size) target.size = source.size;
    if (given & HtmlStyleFlag::Color) target.color = source.color;
    if (given & HtmlStyleFlag::Bold) target.bold = source.bold;
    if (given & HtmlStyleFlag::Italic) target.italic = source.italic;
    if (given & HtmlStyleFlag::Underline) target.underline = source.underline;
    target.flags |= given;
}

void PushStyle(HtmlBuildContext& context)
{
    // The saved copy keeps bold, italic and underline too, so that closing
    // an element inside a B, I or U gives back what that element had set.
    auto saved = std::make_unique<CTextStyleObj>(context.style);
    saved->bold = context.style.bold;
    saved->italic = context.style.italic;
    saved->underline = context.style.underline;
    context.styleStack.push_front(std::move(saved));
}

void PopStyle(HtmlBuildContext& context)
{
    if (context.styleStack.empty()) return;
    // Moved out first, because pop_front destroys the list's entry.
    std::unique_ptr<CTextStyleObj> saved = std::move(context.styleStack.front());
    context.styleStack.pop_front();
    // The whole style comes back, bold, italic and underline too: what an
    // element set ends with it.
    context.style = *saved;
    context.style.bold = saved->bold;
    context.style.italic = saved->italic;
    context.style.underline = saved->underline;
}

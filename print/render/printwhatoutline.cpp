/*
 * Turns slide titles and body texts into a running, wrapped outline and splits it into pages.
 * Paginate and PrintPage both send the stored slides through LayOutOutlineSlide, which moves a
 * Layout's y and page counter down the text area; a counting run has a target no page can match, a
 * printing run draws the lines of one page. Paginate must come first, since it stores the slides
 * and the page count. The texts are gathered anew from the document on each run, so the document
 * must not change between counting and printing.
 */
#include "print/render/printwhatoutline.h"

#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "document/shapes/placeholder.h"
#include "formats/marker/izorprintproperty.h"
#include "foundation/file/filenames.h"
#include "foundation/file/imagenames.h"
#include "platform/win/dc.h"
#include "platform/win/resource.h"
#include "print/render/printwhathandout.h"
#include "shape/core/emu.h"
#include "shape/core/units.h"
#include "shape/form/shapeengine.h"
#include "shape/render/renderimpl.h"
#include "shape/style/renderconverters.h"
#include "shape/style/shapesurface.h"
#include "text/model/textbullets.h"
#include "text/model/textdocument.h"
#include "text/model/texteffective.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <cmath>
#include <new>

using Qel::Shape::OptRectF;
using Qel::Shape::PointF;
using Qel::Shape::SizeF;

namespace {

constexpr UINT kOutlineFaceString = 104;
constexpr float kOutlineFontSize = 14.0f;
// Taken off each side of the page in StartLayout, so the text area is 1440000 units narrower and
// lower than the page.
constexpr float kOutlineMargin = 720000.0f;
// Divided by OutlineResolution to give the layout's gap: at 914400 units per inch that is about
// 4.2.
constexpr float kOutlineGapUnits = 3840000.0f;
// Separates the paragraphs in the raw text of a placeholder; GetOutlineBodyTexts splits there and
// writes carriage returns instead.
constexpr WCHAR kOutlineParagraphMark = 0xFFFF;
// The size of the per-level arrays in GetOutlineBodyTexts; levels are clamped to 0 to 9 before
// they are used as an index.
constexpr int kOutlineLevels = 10;

// Falls back to the EMU constant without an engine or with a resolution of zero or less, so the
// result can be divided by.
double OutlineResolution()
{
    const Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    return engine && engine->unitsPerInch > 0.0f ? engine->unitsPerInch : Qel::Shape::kEmuPerInch;
}

// Null for an empty placeholder and for contents that are not text. The pointer is borrowed: the
// local share ends on return, so the placeholder must outlive its use.
CZorTextObject* OutlineTextOf(CZorPlaceholder& placeholder)
{
    Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
    placeholder.GetContents(contents);
    return dynamic_cast<CZorTextObject*>(contents.Get());
}

// Characters above U+00FF count as breaks because scripts such as Chinese put no blanks between
// words.
bool OutlineBreaksLine(WCHAR c)
{
    return c == u' ' || c == u'\t' || c > 0xFF;
}

// A device context's factor on a printer surface, 1 elsewhere.
float OutlineSurfaceFactor(Qel::Shape::Surface& surface, HDC dc)
{
    return surface.GetImpl() && surface.GetImpl()->IsPrinter() ? GetDeviceFactor(dc) : 1.0f;
}

} // namespace

std::unique_ptr<CZorPrintWhatOutlineRender> CZorPrintWhatOutlineRender::Create(IZorPrintProperty* settings)
{
    return std::unique_ptr<CZorPrintWhatOutlineRender>(new (std::nothrow)
                                                           CZorPrintWhatOutlineRender(settings));
}

CZorPrintWhatOutlineRender::CZorPrintWhatOutlineRender(IZorPrintProperty* settings)
    : CZorPrintWhatRender(settings), m_additions(GetDocument())
{
    CQelStringW iconPath;
    GetLocalizedIconPath(GetOutlineViewCurrentImageName(), iconPath);
    m_icon = Qel::Shape::Render::LoadImageFile(iconPath);
    m_brush =
        std::make_unique<Qel::Shape::Render::SolidBrush>(Qel::Shape::Render::ResolvedColor::FromRgb(0, 0, 0));
    m_format = std::make_unique<Qel::Shape::Render::StringFormat>();
    CZorDocument* document = GetDocument();
    if (document && !document->GetHandoutMasterAt(0).Get()) m_additions.EnsureHandoutMaster();
    // Comes before LoadShortString, which reads the face name from the program's strings.
    QelLoadProgramStringTable();
    CQelStringW face;
    face.LoadShortString(QelGetProgramInstance(), kOutlineFaceString);
    m_font = Qel::Shape::Render::CreateFont(face.GetString(), kOutlineFontSize, 0);
}

// Defined here because the header only declares FontImplBase, and the unique_ptr needs the
// complete type to delete it.
CZorPrintWhatOutlineRender::~CZorPrintWhatOutlineRender() = default;

SizeF CZorPrintWhatOutlineRender::PaperSize(HDC dc)
{
    return HandoutPaperSize(*this, dc);
}

SizeF CZorPrintWhatOutlineRender::SlideSize()
{
    return HandoutPageSize(*this);
}

// Measures the outline on a surface set up like the printing one, with the master's colours and
// theme. An early return leaves the slides and page count as they were, which is no slides and one
// page at the start.
void CZorPrintWhatOutlineRender::Paginate(HDC dc, const std::vector<uint32_t>& slides)
{
    IZorPrintProperty* settings = GetSettings();
    float scale = 1.0f;
    if (settings && settings->GetScaleToFitPaper()) scale = ComputeFitToPaperScale(*this, dc);
    const PointF origin = ComputePageOrigin(dc, *this, scale);
    CZorDocument* document = GetDocument();
    const Qel::Memory::SharePtr<CZorHandoutMaster> master =
        document ? document->GetHandoutMasterAt(0) : Qel::Memory::SharePtr<CZorHandoutMaster>();
    if (!master.Get()) return;
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = master->GetTheme();
    std::unique_ptr<Qel::Shape::Surface> surface =
        CreateDcSurface(dc, origin, scale, master->GetColorMap(), theme.Get());
    if (!surface || !surface->GetImpl()) return;
    m_slides = slides;
    // Set before the count, because StartLayout scales the text area by it.
    m_deviceFactor = OutlineSurfaceFactor(*surface, dc);
    m_pageCount = CountOutlinePages(*surface);
}

void CZorPrintWhatOutlineRender::PrintPage(HDC dc, uint32_t page)
{
    IZorPrintProperty* settings = GetSettings();
    float scale = 1.0f;
    if (settings && settings->GetScaleToFitPaper()) scale = ComputeFitToPaperScale(*this, dc);
    const PointF origin = ComputePageOrigin(dc, *this, scale);
    {
        // The block ends this state and the layer's surface before a second surface is made on the
        // same device context.
        PrintDcState state(dc);
        // The master's layer only: the outline's text is drawn below on a
        // surface of its own, at the device factor.
        static_cast<void>(DrawHandoutPageLayer(dc, *this, origin, GetPrintScale() * scale, page));
    }
    CZorDocument* document = GetDocument();
    const Qel::Memory::SharePtr<CZorHandoutMaster> master =
        document ? document->GetHandoutMasterAt(0) : Qel::Memory::SharePtr<CZorHandoutMaster>();
    if (!master.Get()) return;
    const float factor = GetDeviceFactor(dc);
    const Qel::Memory::SharePtr<Qel::Shape::Theme> theme = master->GetTheme();
    // The device factor is not part of the zoom, since StartLayout already multiplies the area by
    // it; the origin is multiplied here to match.
    std::unique_ptr<Qel::Shape::Surface> surface =
        CreateDcSurface(dc, PointF{origin.x * factor, origin.y * factor}, GetPrintScale() * scale,
                        master->GetColorMap(), theme.Get());
    if (!surface || !surface->GetImpl()) return;
    m_deviceFactor = OutlineSurfaceFactor(*surface, dc);
    Layout layout = StartLayout(*surface, int(page));
    // Starts from the first slide for every page, because where a page begins depends on all the
    // lines before it. The steps must stay the same as in CountOutlinePages, gap included, or the
    // printed breaks would differ from the counted ones.
    for (uint32_t slide : m_slides) {
        LayOutOutlineSlide(layout, slide);
        layout.y += layout.gap;
    }
}

// Gives 0 for an empty text or without a font, format or surface; WrapOutlineLine then takes the
// line as fitting any width that is not negative.
float CZorPrintWhatOutlineRender::MeasureWidth(Qel::Shape::Surface& surface, const WCHAR* text, int length)
{
    OptRectF bounds{1, 0.0f, 0.0f, 0.0f, 0.0f};
    if (length > 0 && m_font && m_format && surface.GetImpl())
        surface.GetImpl()->MeasureString(text, length, m_font.get(), PointF{0.0f, 0.0f}, m_format->GetImpl(),
                                         bounds);
    return bounds.width;
}

CZorPrintWhatOutlineRender::Layout CZorPrintWhatOutlineRender::StartLayout(Qel::Shape::Surface& surface,
                                                                           int target)
{
    Layout layout;
    layout.surface = &surface;
    // A target of -1 draws nothing, because the page counter starts at 0 and only rises.
    layout.target = target;
    const SizeF page = SlideSize();
    // With 914400 units per inch, a page 6858000 wide leaves 5418000 units, about 569 pixels,
    // starting at about 75.6. A printer factor of 6.25 then moves the start to about 472 device
    // pixels.
    OptRectF area = Qel::Shape::UnitsToPixelsRect(OptRectF{1, kOutlineMargin, kOutlineMargin,
                                                           page.width - 2 * kOutlineMargin,
                                                           page.height - 2 * kOutlineMargin});
    area.x *= m_deviceFactor;
    area.y *= m_deviceFactor;
    area.width *= m_deviceFactor;
    area.height *= m_deviceFactor;
    layout.area = area;
    layout.y = area.y;
    // Serves twice: as the space below each slide and as the space between the icon and the text.
    layout.gap = float(kOutlineGapUnits / OutlineResolution());

    // A blank is measured for its height alone, which becomes the line height for the whole
    // layout.
    OptRectF space{1, 0.0f, 0.0f, 0.0f, 0.0f};
    if (m_font && m_format && surface.GetImpl())
        surface.GetImpl()->MeasureString(u" ", 1, m_font.get(), PointF{0.0f, 0.0f}, m_format->GetImpl(),
                                         space);
    layout.lineHeight = space.height;

    CZorDocument* document = GetDocument();
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    // The last number of the whole presentation, not of the printed selection: first number 1 and
    // 12 slides give 1 + 12 - 1 = 12. Its width sets the number column, so the column is the same
    // whichever slides are printed.
    const int last =
        (presentation ? presentation->firstSlideNum : 1) + int(document ? document->GetSlideCount() : 0) - 1;
    CQelStringW number;
    number.Format(u"%d", last);
    layout.numberWidth = MeasureWidth(surface, number.GetString(), number.GetLength());

    // A square cell unless the icon gives its proportions: a 32 x 16 image at line height 20
    // becomes 40 wide.
    layout.iconWidth = layout.lineHeight;
    if (m_icon.Get() && m_icon->GetImpl()) {
        const float w = float(m_icon->GetImpl()->GetWidth()), h = float(m_icon->GetImpl()->GetHeight());
        if (w > 0.0f && h > 0.0f) layout.iconWidth = layout.lineHeight * w / h;
    }
    return layout;
}

uint32_t CZorPrintWhatOutlineRender::CountOutlinePages(Qel::Shape::Surface& surface)
{
    // An empty selection still counts as one page.
    if (m_slides.empty()) return 1;
    Layout layout = StartLayout(surface, -1);
    for (uint32_t slide : m_slides) {
        LayOutOutlineSlide(layout, slide);
        layout.y += layout.gap;
    }
    // The counter is zero-based. The gap after the last slide adds no page, because a new page is
    // opened only when another line or slide needs room.
    return uint32_t(layout.pageCounter + 1);
}

// Does not look at the target page; callers compare the page counter first.
void CZorPrintWhatOutlineRender::DrawText(Layout& layout, const CQelStringW& text, float x, float y)
{
    if (text.IsEmpty() || !m_font || !m_format || !m_brush || !layout.surface->GetImpl()) return;
    layout.surface->GetImpl()->DrawString(text.GetString(), text.GetLength(), m_font.get(), PointF{x, y},
                                          m_brush->GetImpl(), m_format->GetImpl());
}

void CZorPrintWhatOutlineRender::LayOutOutlineSlide(Layout& layout, uint32_t slide)
{
    const OptRectF& a = layout.area;
    if (a.y + a.height < layout.y + layout.lineHeight) {
        ++layout.pageCounter;
        layout.y = a.y;
    }
    if (layout.pageCounter == layout.target) {
        CZorDocument* document = GetDocument();
        PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
        CQelStringW number;
        // The slide index is zero-based: index 4 with first number 1 prints 5.
        number.Format(u"%d", (presentation ? presentation->firstSlideNum : 1) + int(slide));
        const float width = MeasureWidth(*layout.surface, number.GetString(), number.GetLength());
        // Right-aligned in the number column: a column of 16 and a number of 8 start it 8 to the
        // right.
        DrawText(layout, number, a.x + layout.numberWidth - width, layout.y);
        if (m_icon.Get() && m_icon->GetImpl() && layout.surface->GetImpl()) {
            // The picture is drawn in device pixels: the cell goes through
            // the surface's offset and zoom as the text does.
            const OptRectF cell{1, a.x + layout.numberWidth, layout.y, layout.iconWidth, layout.lineHeight};
            layout.surface->GetImpl()->DrawImage(
                Qel::Shape::PixelsToDeviceRect(cell, layout.surface->GetOffset(), layout.surface->GetZoom()),
                m_icon->GetImpl(), true);
        }
    }
    CQelStringW title = GetOutlineTitle(slide);
    // An empty text would take up no line, and the body would then start beside the number; a
    // blank keeps the title's line.
    if (title.IsEmpty()) title = u" ";
    const float x = a.x + layout.numberWidth + layout.iconWidth + layout.gap;
    const float width = a.width - layout.numberWidth - layout.iconWidth - layout.gap;
    LayOutOutlineText(layout, title, x, width);
    for (const CQelStringW& text : GetOutlineBodyTexts(slide))
        if (!text.IsEmpty()) LayOutOutlineText(layout, text, x, width);
}

float CZorPrintWhatOutlineRender::LayOutOutlineText(Layout& layout, const CQelStringW& text, float x,
                                                    float width)
{
    // Lines advance by whole units, while the page test uses the full height: 22.6 advances by 22.
    const float step = std::trunc(layout.lineHeight);
    float total = 0.0f;
    std::u16string_view rest(text.GetString(), size_t(text.GetLength()));
    // Paragraphs end at carriage returns; a line feed inside a title
    // paragraph breaks the line as well. Nothing follows the last one.
    while (!rest.empty()) {
        // Each break ends one piece, and an empty piece still takes a line: "a", two carriage
        // returns and "b" give three lines. A break at the very end adds none, because the rest is
        // then empty.
        const size_t end = rest.find_first_of(u"\r\n");
        CQelStringW piece(std::u16string(rest.substr(0, end)).c_str());
        rest = end == std::u16string_view::npos ? std::u16string_view() : rest.substr(end + 1);
        do {
            if (layout.area.y + layout.area.height < layout.y + layout.lineHeight) {
                ++layout.pageCounter;
                layout.y = layout.area.y;
            }
            CQelStringW remainder;
            // Wrapped on pages that are not drawn too, since the number of lines decides y and the
            // page counter.
            WrapOutlineLine(*layout.surface, piece, remainder, width);
            if (layout.pageCounter == layout.target) DrawText(layout, piece, x, layout.y);
            layout.y += step;
            total += step;
            // The loop ends because each cut of a non-empty piece takes at least one character off
            // it.
            piece = remainder;
        } while (!piece.IsEmpty());
    }
    return total;
}

void CZorPrintWhatOutlineRender::WrapOutlineLine(Qel::Shape::Surface& surface, CQelStringW& line,
                                                 CQelStringW& remainder, float width)
{
    // Cleared first, so a line that fits leaves nothing over and the caller's loop stops.
    remainder = CQelStringW();
    const int length = line.GetLength();
    if (MeasureWidth(surface, line.GetString(), length) <= width) return;
    int cut = 1;
    int lastBreak = 0;
    for (int e = 0; e < length; ++e) {
        // With room for six characters, "ab cd ef" has breaks at 2 and 5 and overflows at index 6,
        // so it is cut at 5 into "ab cd" and " ef". A break at index 0 does not count: a remainder
        // starting with its blank would otherwise be cut to nothing again and again.
        if (MeasureWidth(surface, line.GetString(), e + 1) > width) {
            // Without a break, as much as fits, at least one character.
            cut = lastBreak > 0 ? lastBreak : std::max(e, 1);
            break;
        }
        if (OutlineBreaksLine(line.GetString()[e])) lastBreak = e;
    }
    // Brings the starting value of 1 down to 0 for an empty line, which gets this far when the
    // width is negative.
    cut = std::min(cut, length);
    remainder = line.Mid(cut);
    line = line.Left(cut);
}

CQelStringW CZorPrintWhatOutlineRender::GetOutlineTitle(uint32_t index)
{
    CZorDocument* document = GetDocument();
    if (!document || index >= document->GetSlideCount()) return {};
    const Qel::Memory::SharePtr<CZorSlidePage> slide = document->GetSlideAt(index);
    if (!slide.Get()) return {};
    slide->EnsureLoaded();
    for (CZorPlaceholder* placeholder : slide->OwnPlaceholders()) {
        if (placeholder->GetType() != kPhTitle && placeholder->GetType() != kPhCenteredTitle) continue;
        CZorTextObject* text = OutlineTextOf(*placeholder);
        // The first title placeholder decides even when it has no text of its own; a later one is
        // not tried.
        if (!text || text->IsPlaceholderTextShown()) return {};
        return text->GetPlainText();
    }
    return {};
}

std::vector<CQelStringW> CZorPrintWhatOutlineRender::GetOutlineBodyTexts(uint32_t index)
{
    std::vector<CQelStringW> texts;
    CZorDocument* document = GetDocument();
    if (!document || index >= document->GetSlideCount()) return texts;
    const Qel::Memory::SharePtr<CZorSlidePage> slide = document->GetSlideAt(index);
    if (!slide.Get()) return texts;
    slide->EnsureLoaded();
    for (CZorPlaceholder* placeholder : slide->OwnPlaceholders()) {
        const int32_t type = placeholder->GetType();
        if (type != kPhBody && type != kPhSubTitle && type != kPhObject) continue;
        CZorTextObject* text = OutlineTextOf(*placeholder);
        if (!text || text->IsPlaceholderTextShown() || !text->GetDocument() || !text->GetString()) continue;
        CQelStringW raw;
        text->GetString()->GetText(0, raw, 0, true);
        const CZorTextDocument& paragraphs = *text->GetDocument();

        // Declared inside the loop, so bullets and numbering start afresh in each placeholder.
        int counters[kOutlineLevels] = {};
        int kinds[kOutlineLevels] = {};
        int starts[kOutlineLevels] = {};
        int previous = -1;
        std::u16string out;
        std::u16string_view rest(raw.GetString(), size_t(raw.GetLength()));
        // The index counts empty pieces too, which keeps it in step with the document's
        // paragraphs.
        for (int i = 0;; ++i) {
            const size_t mark = rest.find(kOutlineParagraphMark);
            const std::u16string_view body = rest.substr(0, mark);
            const CZorTextParagraph* paragraph = paragraphs.ParagraphAt(i);
            // An empty paragraph gets no indent or bullet and leaves the counters and previous
            // level alone; it adds just its carriage return.
            if (!body.empty() && paragraph) {
                // The paragraph as the slide shows it: its own settings over
                // the level style it inherits from its placeholder, layout
                // and master (the bullet most often comes from there).
                CZorTextParaData data;
                TextStyleContext context(text);
                EnsureTextLevelStyle(context, paragraph->GetLevel(), 0);
                if (!ResolveParaDataInto(*paragraph, data, context)) data.Assign(paragraph->GetParaData());
                const int level = std::clamp<int>(data.GetLevel(), 0, kOutlineLevels - 1);
                // Must run before the counter is read for the number below. The first paragraph
                // has no predecessor, so its own level is passed as the previous one.
                UpdateAutoNumberCounter(data, counters, kinds, starts, previous < 0 ? level : previous);
                out.append(size_t(4 * level), u' ');
                const int kind = data.GetBulletKind();
                // For kind 16 the bullet code is the character itself, for kind 32 it selects the
                // number format. Kind 48 is written as a round bullet, kind 0 as nothing, and
                // other kinds leave just the blank.
                if (kind == 16) {
                    out += char16_t(data.GetBulletCode());
                    out += u' ';
                } else if (kind == 32) {
                    const CQelStringW number = FormatAutoNumber(counters[level], data.GetBulletCode());
                    out.append(number.GetString(), size_t(number.GetLength()));
                    out += u' ';
                } else if (kind == 48) {
                    out += u"\u2022 ";
                } else if (kind != 0) {
                    out += u' ';
                }
                kinds[level] = kind;
                // A paragraph without a number sets its level's counter back to 0, which
                // interrupts the numbering there.
                if (kind != 32) {
                    counters[level] = 0;
                } else {
                    int& counter = counters[std::min(level, 8)];
                    // Stepped after the number is written, so the text shows the value from before
                    // the step; 32766 is followed by 0.
                    counter = counter == 32766 ? 0 : counter + 1;
                }
                out.append(body);
                previous = level;
            } else if (!body.empty()) {
                out.append(body);
            }
            out += u'\r';
            // Tested after the carriage return is added, so the last paragraph is ended like the
            // others: "A", a mark and "B" become two ended paragraphs.
            if (mark == std::u16string_view::npos) break;
            rest = rest.substr(mark + 1);
        }
        texts.emplace_back(out.c_str());
    }
    return texts;
}

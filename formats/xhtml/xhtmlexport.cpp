/*
 * Writes the forms of a clipboard page as an XHTML document by building a tree of HTML nodes and
 * having CZorHtmlWriter turn it into text. ExportForm chooses a writer by the kind of form, and
 * the writers append an element with its layout, line, fill and text children. They share the
 * context's tree and interned formats, the page's theme and colours, and the counter that names
 * picture files. A writer that returns 0 may have left nodes behind; ExportForm removes them and
 * sends the form as a picture of itself instead.
 */
#include "formats/xhtml/xhtmlexport.h"

#include "document/pages/baseslide.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/shapefactory.h"
#include "formats/html/export/htmlwriter.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/xhtml/vmlshapetypes.h"
#include "formats/xhtml/xhtmlattributes.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/image.h"
#include "shape/core/flag.h"
#include "shape/form/contents.h"
#include "shape/form/forms.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/adjust.h"
#include "shape/render/guide.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"
#include "shape/render/surface.h"
#include "shape/style/brush.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectlist.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/renderconverters.h"
#include "shape/style/shapesurface.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "shape/table/style/appliedstylegrid.h"
#include "shape/table/table.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/model/textdocument.h"
#include "text/model/texteffective.h"
#include "text/model/textformats.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"
#include "text/model/textstring.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <map>

using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

// For these two values of m_kind only the text of the page's single form is written, without the
// form around it.
constexpr int kClipText = 10;
constexpr int kClipOutline = 12;

// The fallback also covers a value of 0, so the result can always be used as a divisor.
float ExportUnitsPerInch()
{
    const Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    return engine && engine->unitsPerInch > 0 ? engine->unitsPerInch : 914400.0f;
}

// Document units as hundredths of a point, truncated.
LONG ExportHundredths(float units)
{
    // At 914400 units per inch a hundredth of a point is 127 units: 19050 units give 150, and
    // 19049 give 149.
    const double value = double(units) * 72.0 / ExportUnitsPerInch() * 100.0;
    // The cast to LONG is undefined for a value outside its range, so such lengths, infinities and
    // NaN become 0.
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9) return 0;
    return LONG(value);
}

// A null parent gives null, so the result of a failed append can be passed on without a test in
// between.
HtmlTreeNode* ExportAppend(HtmlContext& context, HtmlTreeNode* parent, int elementId)
{
    if (!parent) return nullptr;
    HtmlNodePosition position = context.Tree().AppendChild(parent, CZorHtmlNode(elementId));
    if (!position.node) return nullptr;
    // The value records its own tree node. This has to follow the append, since the node's address
    // is not known before.
    position.node->value.place = position.node;
    return position.node;
}

// The shape library's form of a form: a slide shape wraps one (which it
// owns, so that the pointer lives as long as the slide shape).
Qel::Shape::Form* ExportInnerForm(Qel::Shape::Form* form)
{
    if (IZorShape* slideShape = AsZorShape(form)) {
        const SharePtr<Qel::Shape::Form> inner = slideShape->GetForm();
        if (inner.Get()) return inner.Get();
    }
    return form;
}

// Null when the form or the form it wraps is no Shape. The writers treat that as a failure, which
// makes ExportForm fall back to a picture.
Qel::Shape::Shape* ExportShapeOf(Qel::Shape::Form* form)
{
    return dynamic_cast<Qel::Shape::Shape*>(ExportInnerForm(form));
}

// Looks for a text object first in the form itself and then in the shape it wraps; the first one
// found decides. A null candidate fails the cast and is skipped.
const CZorTextObject* ExportTextOf(Qel::Shape::Form* form)
{
    for (Qel::Shape::Form* candidate : {form, static_cast<Qel::Shape::Form*>(ExportShapeOf(form))}) {
        auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(candidate);
        if (!site) continue;
        SharePtr<Qel::Shape::Contents> contents;
        site->GetContents(contents);
        const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
        if (!text) continue;
        // An empty placeholder's prompt is no text to copy.
        const CZorTextDocument* document = text->GetDocument();
        return document && document->GetPlaceholderTextFlag() != 0 ? nullptr : text;
    }
    return nullptr;
}

// The face a font names for a script slot through the text's face table:
// a theme reference ("+mj-lt") resolved through the theme for the run's
// language and alternate language, and kept as written when the theme
// cannot resolve it; empty when the font names none.
CQelStringW ExportFaceOf(const CZorTextObject& text, const CZorTextFont& font, int slot)
{
    FaceNameTable* table = text.GetFaceNameTable();
    // A text without a table of its own uses the font manager's.
    if (!table && TextFontManagerObject()) table = &TextFontManagerObject()->GetFaceNameTable();
    FaceMap faces;
    if (!table || !font.Has(ZorFontKey::FaceIndex) ||
        !table->GetEntry(font.GetFaceIndex(), faces, text.GetFontReference()))
        return {};
    const auto found = faces.find(slot);
    if (found == faces.end()) return {};
    CQelStringW name = found->second;
    if (IsThemeFontRef(name)) {
        // A character of the slot's script picks the theme's face.
        const WCHAR character = slot == FontSlotEastAsian ? WCHAR(0x4E00) : WCHAR(u'a');
        // The call works in place, so it gets a copy: name keeps the theme reference when the call
        // fails or only yields another reference.
        CQelStringW resolved = name;
        if (ResolveThemeFontRefInPlace(font.GetAltLanguage(), resolved, *table, font.GetLanguage(), character,
                                       text.GetFontReference()) &&
            !IsThemeFontRef(resolved))
            name = resolved;
    }
    return name;
}

// A form's placement frame: world or drawn bounds.
Qel::Shape::OptRectF ExportFrame(Qel::Shape::Form* form, bool world, const Qel::Shape::Theme* theme)
{
    // The world frame is the one before rotation, and its width and height are negative when the
    // form is flipped. Callers take absolute sizes and the smaller edge.
    if (world) {
        Qel::Shape::Transformation t = Qel::Shape::GetWorldTransform(*form);
        return t.frame;
    }
    // The drawn bounds enclose what the form really draws, so they suit a form that travels as a
    // drawing of itself.
    Qel::Shape::OptRectF drawn;
    form->GetDrawnBounds(drawn, theme, Qel::Type::Flag(0x200, 0));
    return drawn;
}

// An image's pixels as PNG bytes; empty on failure.
std::vector<unsigned char> ExportPng(const Qel::Shape::Render::ImagePtr& image)
{
    std::vector<unsigned char> out;
    if (!image.Get()) return out;
    Qel::Shape::Render::Pixels pixels(image);
    const UINT width = pixels.GetWidth(), height = pixels.GetHeight();
    // The limit keeps the buffer below to 1 GiB (16384 x 16384 pixels of 4 bytes) and the row
    // length within an INT.
    if (!width || !height || width > 16384 || height > 16384) return out;
    std::vector<DWORD> words(size_t(width) * height);
    if (!pixels.ReadBits(words.data())) return out;
    Qel::Gdiplus::Bitmap bitmap(INT(width), INT(height), INT(width * 4), Qel::Gdiplus::PixelFormat32bppARGB,
                                reinterpret_cast<const BYTE*>(words.data()));
    CLSID png;
    std::vector<BYTE> bytes;
    // The bytes reach out only when both the encoder was found and the save succeeded, so a caller
    // can take an empty result for every failure.
    if (!Qel::Gdiplus::FindEncoderByMimeType(u"image/png", &png) ||
        bitmap.Save(bytes, &png) != Qel::Gdiplus::Status::Ok)
        return out;
    out.assign(bytes.begin(), bytes.end());
    return out;
}

// The form drawn on a 96-dpi surface of its drawn bounds with a pixel to
// spare on every side.
Qel::Shape::Render::ImagePtr ExportRenderForm(Qel::Shape::Form* form, CZorBaseSlide* page)
{
    const SharePtr<Qel::Shape::Theme> theme = page ? page->GetTheme() : SharePtr<Qel::Shape::Theme>();
    const Qel::Type::Flag flags(0x200, 0);
    Qel::Shape::OptRectF bounds;
    form->GetDrawnBounds(bounds, theme.Get(), flags);
    if (!bounds.valid) return {};
    const float toPixels = 96.0f / ExportUnitsPerInch();
    // A form one inch wide gets 96 pixels plus the two spare ones, 98 in all.
    const float width = std::round(std::fabs(bounds.width) * toPixels) + 2.0f;
    const float height = std::round(std::fabs(bounds.height) * toPixels) + 2.0f;
    // Written as negated comparisons so that a NaN size is refused as well.
    if (!(width <= 16384.0f) || !(height <= 16384.0f)) return {};
    const Qel::Shape::Render::SizeI size{static_cast<LONG>(width), static_cast<LONG>(height)};
    // The smaller edge is used because the bounds may have a negative size. Subtracting 1 puts the
    // spare pixel on the left and top; the 2 added to the size leave the other one on the right
    // and bottom.
    const Qel::Shape::PointF origin{std::min(bounds.x, bounds.x + bounds.width) * toPixels - 1.0f,
                                    std::min(bounds.y, bounds.y + bounds.height) * toPixels - 1.0f};
    auto surface = std::make_unique<Qel::Shape::Surface>(size, origin, page ? page->GetColorMap() : nullptr,
                                                         theme.Get());
    if (!surface->GetImpl()) return {};
    form->Draw(*surface, flags);
    return SharePtr<Qel::Shape::Render::Image>::Adopt(
        Qel::Shape::Render::Surface::DetachSurfaceImage(std::move(surface)));
}

// Does the same conversion as ResolveColourRef but takes no theme and can also hand out the alpha,
// which a COLORREF has no room for. The context is passed on untested.
COLORREF ExportRgb(const Qel::Shape::ColorContext* colors, const Qel::Shape::Color& color,
                   BYTE* alpha = nullptr)
{
    const Qel::Shape::Render::ResolvedColor resolved = color.Resolve(colors, Qel::Shape::kColorOutputAsIs);
    if (alpha) *alpha = resolved.alpha;
    BYTE r = resolved.value[0], g = resolved.value[1], b = resolved.value[2];
    if (resolved.model == Qel::Shape::Render::ResolvedColor::kCmyk) {
        // The sum of ink and black is capped at 255 so that the subtraction cannot go below 0 and
        // wrap in the byte.
        const int k = resolved.value[3];
        r = BYTE(255 - std::min(255, resolved.value[0] + k));
        g = BYTE(255 - std::min(255, resolved.value[1] + k));
        b = BYTE(255 - std::min(255, resolved.value[2] + k));
    }
    return COLORREF(r | g << 8 | b << 16);
}

// Both ends of a range belong to it; a single type is written as a range of equal ends.
bool ExportInList(int type, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto& [low, high] : ranges)
        if (type >= low && type <= high) return true;
    return false;
}

} // namespace

// How many adjust values a shape type has, which fixes the size of the list ShapeAdjustValues
// returns. No type is in two lists, so the order of the tests does not matter: type 13 has 2
// values, type 43 has 5 and type 3 has none.
int ShapeTypeAdjustCount(int type)
{
    if (ExportInList(type, {{2, 2},
                            {5, 5},
                            {7, 11},
                            {15, 16},
                            {21, 23},
                            {55, 55},
                            {57, 60},
                            {65, 65},
                            {84, 86},
                            {92, 92},
                            {96, 98},
                            {111, 113},
                            {117, 119},
                            {121, 121},
                            {127, 128},
                            {176, 177},
                            {183, 187},
                            {363, 363}}))
        return 1;
    if (ExportInList(type, {{13, 13}, {19, 19}, {53, 54}, {66, 70}, {87, 88}, {91, 91}, {93, 95}})) return 2;
    if (ExportInList(type, {{41, 42},
                            {44, 45},
                            {47, 48},
                            {50, 51},
                            {61, 64},
                            {76, 76},
                            {89, 90},
                            {99, 99},
                            {102, 108},
                            {182, 182},
                            {188, 188}}))
        return 3;
    if (ExportInList(type, {{77, 83}, {178, 181}})) return 4;
    if (ExportInList(type, {{43, 43}, {46, 46}, {49, 49}, {52, 52}})) return 5;
    return 0;
}

// Recovers a shape's VML adjust values from where its adjust handles now stand. The list always
// has the length ShapeTypeAdjustCount gives for the type, and a value that cannot be determined
// stays 0.
std::vector<int32_t> ShapeAdjustValues(Qel::Shape::Shape& shape, int type)
{
    using namespace Qel::Shape;
    const int count = ShapeTypeAdjustCount(type);
    std::vector<int32_t> values(size_t(count), 0);
    const ShapeGeometry& geometry = shape.GetEffectiveGeometry();
    if (count == 0 || !geometry.adjustHandles.Get() || geometry.adjustHandles->handles.empty()) return values;
    // The table is copied because the size set below would otherwise change the geometry's own
    // guides.
    auto guides = geometry.guideValues.Get() ? std::make_unique<GuideValueTable>(*geometry.guideValues)
                                             : std::make_unique<GuideValueTable>();
    const Transformation world = GetWorldTransform(shape);
    const float w = std::fabs(world.frame.width), h = std::fabs(world.frame.height);
    // The handle positions are evaluated against this table, so the size has to be set before the
    // first of them is asked for.
    guides->SetSize(SizeF{w, h});
    // Answers false for an index past the end, an empty handle, a position that is not finite, or
    // guides that throw during evaluation. One bad handle thus costs its own value and not the
    // whole export.
    const auto position = [&](size_t index, PointF& out) {
        if (index >= geometry.adjustHandles->handles.size()) return false;
        const AdjustPtr& handle = geometry.adjustHandles->handles[index];
        if (!handle.Get()) return false;
        try {
            out = handle->GetPosition(*guides);
            return std::isfinite(out.x) && std::isfinite(out.y);
        } catch (const std::invalid_argument&) {
            return false;
        } catch (const std::out_of_range&) {
            return false;
        }
    };
    // The values the handles give (for the types a paste reads so, the
    // same handles its moves place); zeros for the others.
    VmlAdjustValuesFromHandles(type, w, h, position, int(geometry.adjustHandles->handles.size()) - 1, values);
    return values;
}

// The inverse of VmlShapeTypeToPreset, or -1 for a preset no supported type maps to. ExportShape
// refuses -1, and the form then travels as a picture.
int PresetToShapeType(int presetId)
{
    // These presets are answered before the map is asked. Preset 200 needs it most:
    // VmlShapeTypeToPreset also returns 200 for types without a preset, and the scan below starts
    // at type 2, so type 1 could not be found there.
    if (presetId == 200) return 1;
    if (presetId == 810) return 41;
    if (presetId == 804) return 47;
    // Built once, on the first call that gets this far. emplace keeps an existing entry, so the
    // lowest type wins when several share a preset.
    static const std::map<int, int> inverse = [] {
        std::map<int, int> map;
        for (int type = 2; type <= 363; ++type)
            if (IsSupportedVmlShapeType(type)) map.emplace(VmlShapeTypeToPreset(type), type);
        return map;
    }();
    const auto found = inverse.find(presetId);
    return found == inverse.end() ? -1 : found->second;
}

// Replaces the extension only when the last dot is inside the file name and not its first
// character: "a/b.tmp" becomes "a/b.png", while "a.b/c" and "a/.tmp" stay as they are.
std::u16string SetPngExtension(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || dot <= nameStart) return path;
    return path.substr(0, dot) + u".png";
}

CXHTMLExport::CXHTMLExport(CZorBaseSlide* page, int kind, std::string pictureFolder)
    : m_page(page), m_kind(kind), m_folder(std::move(pictureFolder))
{
    // Without a page the colour context is never created, and ExportClipboardContent refuses to
    // export before anything needs it.
    if (m_page) {
        m_theme = m_page->GetTheme().Get();
        m_colors = std::make_unique<Qel::Shape::SchemeColorContext>(
            m_theme ? m_theme->GetColorScheme(true) : nullptr, m_page->GetColorMap());
    }
}

CXHTMLExport::~CXHTMLExport() = default;

// Sets up the root and the text body and fills the body. The result is 0 when either node is
// missing or the content could not be exported.
int CXHTMLExport::BuildExportDocument()
{
    const HtmlNodePosition root = m_context.Tree().SetRoot(CZorHtmlNode(kHtmlRoot));
    if (!root.node) return 0;
    // The root does not pass through ExportAppend, so its place is recorded here.
    root.node->value.place = root.node;
    HtmlTreeNode* body = ExportAppend(m_context, root.node, kHtmlTextBody);
    return body ? ExportClipboardContent(body) : 0;
}

// The string is cleared first, so it is empty when building the tree fails.
int CXHTMLExport::ExportToString(std::string& out)
{
    out.clear();
    if (!BuildExportDocument()) return 0;
    CZorHtmlWriter writer;
    // With an empty folder WritePictureFile writes no files, so the writer has none to be told
    // about.
    if (!m_folder.empty()) writer.SetFileFolder(QelUtf8ToUtf16(m_folder));
    return writer.WriteToString(m_context, out);
}

int CXHTMLExport::ExportClipboardContent(HtmlTreeNode* body)
{
    if (!m_page) return 0;
    // The page's content has to be loaded before its forms are read.
    m_page->EnsureLoaded();
    const Qel::Shape::Forms& forms = m_page->GetContent().GetForms();
    // An empty page counts as a failure, not as an empty document.
    if (forms.GetCount() == 0) return 0;
    if (m_kind == kClipText || m_kind == kClipOutline) {
        // The text kinds are only defined for one form; with several there would be no single text
        // to write.
        if (forms.GetCount() != 1) return 0;
        const CZorTextObject* text = ExportTextOf(forms.GetAt(0).Get());
        return text ? ExportText(body, *text) : 0;
    }
    // Each form gets a paragraph of its own. The null origin makes positions relative to the page.
    // ExportForm already falls back to a picture, so a failure that still comes through ends the
    // whole export.
    for (int i = 0; i < int(forms.GetCount()); ++i) {
        HtmlTreeNode* paragraph = ExportAppend(m_context, body, kHtmlParagraph);
        if (!paragraph || !ExportForm(paragraph, forms.GetAt(i).Get(), nullptr)) return 0;
    }
    return 1;
}

// Appends one paragraph node for each paragraph of the text. The result is 1 as soon as one of
// them held characters; an empty paragraph keeps its node, so blank lines survive, but does not
// count.
int CXHTMLExport::ExportText(HtmlTreeNode* container, const CZorTextObject& text)
{
    const CZorTextDocument* document = text.GetDocument();
    if (!document) return 0;
    int result = 0;
    for (int i = 0; i < document->ParagraphCount(); ++i) {
        HtmlTreeNode* paragraph = ExportAppend(m_context, container, kHtmlParagraph);
        if (!paragraph) continue;
        if (!document->ParagraphAt(i)) return 0;
        if (ExportParagraph(paragraph, text, i)) result = 1;
    }
    return result;
}

// Writes a paragraph's format and then its characters as runs. The loop gathers characters that
// share a format index; a change of index or a paragraph mark closes the run, and emit appends it
// with its resolved font and colour. Returns 0 when the paragraph has no characters in the string,
// with the format already set by then.
int CXHTMLExport::ExportParagraph(HtmlTreeNode* paragraph, const CZorTextObject& text, int index)
{
    const CZorTextParagraph* entry = text.GetDocument()->ParagraphAt(index);
    // What the text shows: its own settings over what it inherits (the
    // placeholder's and master's level styles, the theme's faces and
    // colours), so that a title copied in its master's 44 pt comes back so.
    TextStyleContext styles(const_cast<CZorTextObject*>(&text));
    const int level = entry->GetLevel();
    // Comes before the paragraph, font and brush are resolved, since all three look the level up
    // through styles.
    EnsureTextLevelStyle(styles, level, 0);
    CZorTextParaData effective;
    // When the inherited settings cannot be resolved, the paragraph's own alignment is used.
    const int alignment = ResolveParaDataInto(*entry, effective, styles)
                              ? effective.GetAlignment()
                              : entry->GetParaData().GetAlignment();
    CZorHtmlNode format(kHtmlParaFormat);
    // Right is 2 and centre is 3; every other alignment, justified included, is written as 1.
    HtmlSetInt(format, HtmlParaFormatKey::Alignment,
               alignment == ZorAlignRight    ? 2
               : alignment == ZorAlignCentre ? 3
                                             : 1,
               PARAM_INT8);
    // The margin and first-line indent it shows (a bulleted level's hanging
    // indent), in twice hundredths of a point.
    const auto twiceHundredths = [](float units) {
        // Rounded, unlike ExportHundredths: an inch gives 14400. A result of 0 is not written at
        // all.
        return LONG(std::lround(double(units) * 72.0 / ExportUnitsPerInch() * 200.0));
    };
    if (const LONG margin = twiceHundredths(effective.GetLeftMargin()); margin != 0)
        HtmlSetInt(format, HtmlParaFormatKey::MarginLeft, margin, PARAM_INT32);
    if (const LONG indent = twiceHundredths(effective.GetIndent()); indent != 0)
        HtmlSetInt(format, HtmlParaFormatKey::FirstLineIndent, indent, PARAM_INT32);
    // The bullet it shows; none when the paragraph has no text to carry it.
    const int bulletKind = effective.GetBulletKind();
    const WORD bulletCode = effective.GetBulletCode();
    // Only character bullets are carried. The length counts the paragraph mark, so a length of 1
    // means that there is no text.
    const bool bullet = (bulletKind & ZorBulletOff) == 0 && bulletKind == ZorBulletCharacter &&
                        bulletCode != 0 && entry->GetLength() > 1;
    // Equal formats share one entry of the context's table, and the paragraph refers to it by
    // number; -1 means there is no entry. This comes before the tests for missing text so that an
    // empty paragraph keeps its format too.
    const int number = m_context.InternEntry(HtmlTable::ParagraphFormat, format);
    if (number != -1) HtmlSetInt(paragraph->value, HtmlParagraphKey::ParagraphFormat, number, PARAM_LONG);
    const CZorTextString* string = text.GetString();
    if (!string) return 0;
    const int start = int(entry->GetStart());
    // The paragraph's range is cut at the end of the string, so At is never asked for a character
    // beyond it.
    const int end = std::min(start + int(entry->GetLength()), string->Length());
    if (start < 0 || start >= end) return 0;
    // The state of the open run: the text gathered so far, the format index and reference it was
    // started with, and the position of its first character. No run has been started while runRef
    // is null.
    std::u16string run;
    int runFormat = -1;
    const CZorTextFormatRef* runRef = nullptr;
    int runStart = start;
    bool markPending = bullet;
    // Writes one run of text in the look of the run that starts at runStart.
    const auto emit = [&](const std::u16string& runText, bool listMark) {
        HtmlTreeNode* node = ExportAppend(m_context, paragraph, kHtmlRun);
        if (!node) return;
        node->value.text = runText;
        if (listMark) HtmlSetInt(node->value, HtmlRunKey::ListMark, 1, PARAM_UINT8);
        CZorHtmlNode characters(kHtmlCharFormat);
        // The look is resolved at the run's first character, so runStart must still belong to the
        // run that is being written.
        const CZorTextString::ConstIterator at = string->Begin() + runStart;
        CZorTextFont font;
        // If inheritance cannot be resolved, the font stored with the run itself is used, and
        // likewise the brush below.
        if (!ResolveRunFont(styles, 0, level, at, font)) font = runRef->GetFont();
        CZorTextBrush brush;
        if (!ResolveRunBrush(at, level, styles, brush, 0)) brush = runRef->GetBrush();
        Qel::Shape::Color color;
        // A run whose brush has no solid colour is written in black.
        const COLORREF rgb = brush.GetSolidColor(color) ? ExportRgb(m_colors.get(), color) : 0;
        // The Latin and East Asian faces the text is drawn in.
        for (const auto& [slot, key] : {std::pair{FontSlotLatin, HtmlCharKey::Face},
                                        std::pair{FontSlotEastAsian, HtmlCharKey::FarEastFace}})
            if (const CQelStringW face = ExportFaceOf(text, font, slot); !face.IsEmpty())
                HtmlSetString(characters, key,
                              std::u16string_view(face.GetString(), size_t(face.GetLength())));
        HtmlSetInt(characters, HtmlCharKey::Colour, LONG(rgb), PARAM_UINT32);
        HtmlSetInt(characters, HtmlCharKey::Bold, font.IsBold() ? 1 : 0, PARAM_UINT8);
        HtmlSetInt(characters, HtmlCharKey::Italic, font.IsItalic() ? 1 : 0, PARAM_UINT8);
        HtmlSetInt(characters, HtmlCharKey::Emboss, font.IsEmbossed() ? 1 : 0, PARAM_UINT8);
        if (font.IsUnderline()) {
            HtmlSetInt(characters, HtmlCharKey::Underline, 1, PARAM_UINT8);
            HtmlSetInt(characters, HtmlCharKey::UnderlineColour, LONG(rgb), PARAM_UINT32);
            HtmlSetInt(characters, HtmlCharKey::UnderlineKind, 1, PARAM_UINT8);
        } else {
            HtmlSetInt(characters, HtmlCharKey::Underline, 0, PARAM_UINT8);
        }
        // The size is cut to whole points and written in hundredths: 10.5 becomes 1000.
        HtmlSetInt(characters, HtmlCharKey::Size, LONG(std::trunc(font.GetSize())) * 100, PARAM_UINT32);
        if (font.IsStrikeout()) HtmlSetInt(characters, HtmlCharKey::Strike, 3, PARAM_UINT8);
        // When both are set, superscript wins.
        if (font.IsSuperscript())
            HtmlSetInt(characters, HtmlCharKey::Superscript, 1, PARAM_UINT8);
        else if (font.IsSubscript())
            HtmlSetInt(characters, HtmlCharKey::Subscript, 1, PARAM_UINT8);
        const int numberOfFormat = m_context.InternEntry(HtmlTable::CharacterFormat, characters);
        if (numberOfFormat != -1) {
            HtmlSetInt(node->value, HtmlRunKey::CharacterFormat, numberOfFormat, PARAM_LONG);
            // The paragraph refers to a character format too. Each run overwrites it, so the
            // paragraph ends up with that of its last run.
            HtmlSetInt(paragraph->value, HtmlParagraphKey::CharacterFormat, numberOfFormat, PARAM_LONG);
        }
    };
    // Ends the open run. Nothing happens without gathered text, so calling it twice in a row or at
    // a mark right after a format change adds no empty run.
    const auto close = [&]() {
        if (run.empty() || !runRef) return;
        if (markPending) {
            // The bullet goes first, in the look of the paragraph's first run.
            markPending = false;
            // The bullet and a tab form a run of their own, marked as a list mark so that it can
            // be told from the text. The flag is cleared beforehand, so this happens once per
            // call.
            emit(std::u16string{char16_t(bulletCode), u'\t'}, true);
        }
        emit(run, false);
        run.clear();
    };
    for (int c = start; c < end; ++c) {
        const CZorTextChar& character = string->At(c);
        const CZorTextFormatRef& ref = character.GetRunFormat();
        if (!runRef || ref.GetIndex() != runFormat) {
            // Has to come before the three assignments, because emit still reads runRef and
            // runStart for the run being closed.
            close();
            runRef = &ref;
            runFormat = ref.GetIndex();
            runStart = c;
        }
        const WCHAR code = character.GetCode();
        if (code == ZorParagraphMark || code == u'\r' || code == u'\n' || code == 0x2029) {
            // A mark ends the paragraph; one inside the range (text whose
            // paragraph table was not split) starts the next paragraph.
            close();
            // A mark at the very end opens no paragraph: "ab", mark, "cd", mark gives two
            // paragraphs and not three. The new one takes the same paragraph format but gets no
            // second bullet once the first has been written.
            if (c + 1 < end && paragraph->parent) {
                HtmlTreeNode* next = ExportAppend(m_context, paragraph->parent, kHtmlParagraph);
                if (!next) break;
                if (number != -1)
                    HtmlSetInt(next->value, HtmlParagraphKey::ParagraphFormat, number, PARAM_LONG);
                paragraph = next;
            }
            // runRef and runStart are kept. Text after the mark with the same format index goes on
            // in the look of that run, and a different index starts a new one.
            continue;
        }
        // Characters with code 0 are dropped.
        if (code) run += code;
    }
    // Writes the last run of a text that does not end in a mark.
    close();
    return 1;
}

// Appends the layout child with size, place, text anchor and rotation. With world set it describes
// the unturned frame plus a rotation, otherwise the bounds as drawn. The writers call it right
// after appending their element and before its line and fill.
HtmlTreeNode* CXHTMLExport::WritePosition(HtmlTreeNode* element, Qel::Shape::Form* form, bool world,
                                          const Qel::Shape::OptRectF* groupOrigin)
{
    HtmlTreeNode* position = ExportAppend(m_context, element, kHtmlLayout);
    if (!position) return nullptr;
    const CZorHtmlNode& node = position->value;
    if (FormHasText(form)) HtmlSetInt(node, HtmlShapeLayoutKey::HasTextBox, 1, PARAM_UINT8);
    const Qel::Shape::OptRectF frame = ExportFrame(form, world, m_theme);
    for (HtmlShapeLayoutKey key :
         {HtmlShapeLayoutKey::VerticalRelative, HtmlShapeLayoutKey::HorizontalRelative,
          HtmlShapeLayoutKey::VerticalAlign, HtmlShapeLayoutKey::HorizontalAlign})
        HtmlSetInt(node, key, 0, PARAM_UINT8);
    // Where the text sits in its box (written as the text anchor).
    if (const CZorTextObject* text = ExportTextOf(form); text && text->GetDocument()) {
        const int anchor = text->GetDocument()->GetAnchor();
        HtmlSetInt(node, HtmlShapeLayoutKey::TextAnchorVertical,
                   anchor == ZorAnchorMiddle   ? 1
                   : anchor == ZorAnchorBottom ? 2
                                               : 0,
                   PARAM_ULONG);
    }
    // Inside a group positions count from the group's upper left corner, otherwise from the page's
    // origin.
    const float originX = groupOrigin ? groupOrigin->x : 0.0f;
    const float originY = groupOrigin ? groupOrigin->y : 0.0f;
    HtmlSetInt(node, HtmlShapeLayoutKey::Width, ExportHundredths(std::fabs(frame.width)), PARAM_INT32);
    HtmlSetInt(node, HtmlShapeLayoutKey::Height, ExportHundredths(std::fabs(frame.height)), PARAM_INT32);
    // The left edge is the smaller of the two: a flipped frame with x 100 and width -40 starts at
    // 60.
    HtmlSetInt(node, HtmlShapeLayoutKey::Left,
               ExportHundredths(std::min(frame.x, frame.x + frame.width) - originX), PARAM_INT32);
    HtmlSetInt(node, HtmlShapeLayoutKey::Top,
               ExportHundredths(std::min(frame.y, frame.y + frame.height) - originY), PARAM_INT32);
    // Drawn bounds get no rotation, because the picture made from them already shows the form
    // turned and would be turned twice.
    if (world) {
        // Whole degrees only; 30.7 is written as 30.
        const int rotation = int(float(Qel::Shape::GetWorldTransform(*form).rotation));
        if (rotation != 0) HtmlSetInt(node, HtmlShapeLayoutKey::Rotation, rotation, PARAM_UINT16);
    }
    return position;
}

// Writes a brush as a shading node whose Kind is 0 for none, 1 for a solid colour and 2 for a
// picture. The frame is needed for gradients only, to size the picture that stands for them, and
// only its width and height are used.
void CXHTMLExport::WriteBrush(const CZorHtmlNode& fill, const Qel::Shape::Brush* brush,
                              const Qel::Shape::OptRectF* frame)
{
    using Qel::Shape::Brush;
    if (!brush || brush->GetType() == Brush::kEmpty) {
        HtmlSetInt(fill, HtmlShadingKey::Kind, 0, PARAM_ULONG);
        return;
    }
    switch (brush->GetType()) {
    case Brush::kSolid: {
        HtmlSetInt(fill, HtmlShadingKey::Kind, 1, PARAM_ULONG);
        const auto* solid = dynamic_cast<const Qel::Shape::SolidBrush*>(brush);
        if (!solid) return;
        // Stays opaque unless the colour brings its own alpha; ExportRgb overwrites it with the
        // resolved one.
        BYTE alpha = 255;
        const COLORREF rgb = ExportRgb(m_colors.get(), solid->GetColor(), &alpha);
        HtmlSetInt(fill, HtmlShadingKey::Background, LONG(rgb), PARAM_ULONG);
        HtmlSetInt(fill, HtmlShadingKey::Opacity, alpha, PARAM_ULONG);
        return;
    }
    case Brush::kImage: {
        const auto* image = dynamic_cast<const Qel::Shape::ImageBrush*>(brush);
        const Qel::Shape::Render::ImageSourcePtr source =
            image ? image->GetImageSource() : Qel::Shape::Render::ImageSourcePtr();
        // Without an image source nothing is written, not even the Kind.
        if (!source.Get()) return;
        // The picture as the fill shows it: drawn with its effects
        // (recolouring, brightness and contrast, transparency) at its own
        // size.
        Qel::Shape::Render::ImagePtr picture;
        if (const Qel::Shape::Effects* effects = image->GetEffects()) {
            const Qel::Shape::Render::ImageEffectList list = Qel::Shape::Render::BuildPictureRenderEffects(
                effects, m_colors.get(), {}, Qel::Shape::kColorOutputAsIs);
            if (!list.empty())
                if (const Qel::Shape::Render::RenderDataPtr data =
                        source->GetRenderData(list, source->GetSize());
                    data.Get())
                    picture = data->GetImage();
        }
        // Used when the brush has no effects, when they amount to nothing, or when rendering them
        // gave no image.
        if (!picture.Get()) picture = source->GetImage(source->GetSize());
        const std::string path = WritePictureFile(ExportPng(picture));
        HtmlSetInt(fill, HtmlShadingKey::Kind, 2, PARAM_ULONG);
        // Full opacity, because any transparency is already in the pixels of the file.
        HtmlSetInt(fill, HtmlShadingKey::Opacity, 255, PARAM_ULONG);
        if (!path.empty()) HtmlSetString(fill, HtmlShadingKey::Picture, QelUtf8ToUtf16(path));
        if (int(image->GetTileStyle()) != 0) HtmlSetInt(fill, HtmlShadingKey::PictureFrame, 5, PARAM_ULONG);
        return;
    }
    case Brush::kGradient: {
        // A gradient travels as a picture of itself over the frame, 96 dpi.
        const auto* gradient = dynamic_cast<const Qel::Shape::GradientBrush*>(brush);
        // Without a frame there is no size to draw the gradient at, so the fill stays empty.
        if (!gradient || !frame) return;
        const float toPixels = 96.0f / ExportUnitsPerInch();
        const float width = std::round(std::fabs(frame->width) * toPixels);
        const float height = std::round(std::fabs(frame->height) * toPixels);
        // Less than one pixel or more than 4096 in either direction gives no picture; the positive
        // form of the test refuses NaN too. A frame one inch wide is drawn 96 pixels wide.
        if (!(width >= 1.0f && width <= 4096.0f && height >= 1.0f && height <= 4096.0f)) return;
        // The bounds are in pixels and start at 0, matching the surface below, so the gradient
        // spans exactly the picture.
        Qel::Shape::OptRectF bounds;
        bounds.valid = 1;
        bounds.width = width;
        bounds.height = height;
        std::unique_ptr<Qel::Shape::Render::Brush> render = Qel::Shape::Render::ConvertGradientBrush(
            *gradient, bounds, nullptr, m_colors.get(), Qel::Shape::kColorOutputAsIs, nullptr, false);
        if (!render || !render->GetImpl()) return;
        const Qel::Shape::Render::SizeI size{static_cast<LONG>(width), static_cast<LONG>(height)};
        auto surface = std::make_unique<Qel::Shape::Surface>(
            size, Qel::Shape::PointF{0.0f, 0.0f}, m_page ? m_page->GetColorMap() : nullptr, m_theme);
        // Up to here the node is untouched, so a failed drawing leaves an empty fill and not a
        // half-written one.
        if (!surface->GetImpl() ||
            !surface->GetImpl()->FillRect(Qel::Shape::OptRect{1, 0, 0, size.width, size.height},
                                          render->GetImpl()))
            return;
        const std::string path = WritePictureFile(ExportPng(SharePtr<Qel::Shape::Render::Image>::Adopt(
            Qel::Shape::Render::Surface::DetachSurfaceImage(std::move(surface)))));
        HtmlSetInt(fill, HtmlShadingKey::Kind, 2, PARAM_ULONG);
        HtmlSetInt(fill, HtmlShadingKey::Opacity, 255, PARAM_ULONG);
        if (!path.empty()) HtmlSetString(fill, HtmlShadingKey::Picture, QelUtf8ToUtf16(path));
        HtmlSetInt(fill, HtmlShadingKey::PictureFrame, 5, PARAM_ULONG);
        return;
    }
    default:
        // Patterns are not carried: the fill child stays empty, which reads
        // as no fill.
        return;
    }
}

// Writes the bytes to a new file in the export folder and returns its path, or an empty string
// when there is no folder, no data or any step fails. Callers then leave out the picture's path.
std::string CXHTMLExport::WritePictureFile(const std::vector<unsigned char>& png)
{
    if (m_folder.empty() || png.empty()) return {};
    // The file is the export's own folder's "~X" name renamed to "cif" and
    // the five-digit counter, with the extension png; the folder is private
    // to this export, so the name is never one of the user's files.
    WCHAR name[20];
    // The counter moves on with every attempt, even one that fails later, so a number is not used
    // twice. Counter 7 gives cif00007.
    if (FormatTo20(name, u"cif%.5d", m_pictureCounter++) < 0) return {};
    std::u16string wide = QelUtf8ToUtf16(m_folder + "/~X.tmp");
    RenameFileKeepExtension(wide, name);
    wide = SetPngExtension(wide);
    const std::string path = QelUtf16ToUtf8(wide);
    // A path this long could not be opened, as PATH_MAX includes the closing zero.
    if (path.size() >= PATH_MAX) return {};
    // A new file only: an existing name is never written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return {};
    size_t written = 0;
    // write may take fewer bytes than asked for, so the loop goes on from where it stopped until
    // all are written or an error ends it.
    while (written < png.size()) {
        const ssize_t n = ::write(fd, png.data() + written, png.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    // Some file systems report a failed write only on closing, so the result of close counts as
    // well.
    const bool closed = ::close(fd) == 0;
    // An incomplete file is removed, so a returned path always names one that was written in full.
    if (written != png.size() || !closed) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

// Writes a rectangle, oval or preset shape, with layout, line, fill and text as children in that
// order. The shape type matters for preset shapes only; the other elements are called with 0.
int CXHTMLExport::ExportShape(HtmlTreeNode* parent, Qel::Shape::Form* form, int elementId, int shapeType,
                              const Qel::Shape::OptRectF* groupOrigin)
{
    Qel::Shape::Shape* shape = ExportShapeOf(form);
    if (!shape) return 0;
    // Refused before anything is appended: presets without a shape type and the types 350 to 361.
    // ExportForm then sends a picture.
    if (elementId == kHtmlPresetShape && (shapeType == -1 || (shapeType >= 350 && shapeType <= 361)))
        return 0;
    HtmlTreeNode* element = ExportAppend(m_context, parent, elementId);
    if (!element || !WritePosition(element, form, true, groupOrigin)) return 0;
    HtmlTreeNode* line = ExportAppend(m_context, element, kHtmlStroke);
    if (!line) return 0;
    UniquePtr<Qel::Shape::Pen> pen;
    // The pen may remain null, which Write records as no line.
    shape->GetEffectiveLine(pen, m_theme);
    CXHTMLFilter_LineAttr(HtmlNodeHolder(line->value)).Write(pen.Get(), m_colors.get(), m_theme);
    HtmlTreeNode* fill = ExportAppend(m_context, element, kHtmlShading);
    if (!fill) return 0;
    UniquePtr<Qel::Shape::Brush> brush;
    shape->GetEffectiveFill(brush, m_theme);
    // Passed along so that a gradient fill can be drawn at the shape's size.
    const Qel::Shape::OptRectF frame = Qel::Shape::GetWorldTransform(*form).frame;
    WriteBrush(fill->value, brush.Get(), &frame);
    // A text container is added only when there is text to put in it.
    if (const CZorTextObject* text = ExportTextOf(form); text && TextObjectHasText(text))
        if (HtmlTreeNode* body = ExportAppend(m_context, element, kHtmlTextContainer))
            ExportText(body, *text);
    if (elementId == kHtmlPresetShape) {
        HtmlSetInt(element->value, HtmlPresetShapeKey::Preset, shapeType, PARAM_ULONG);
        // The handles are read from the shape as it stands. For a type without adjust values the
        // list is empty and the item is left out.
        const std::vector<int32_t> adjust = ShapeAdjustValues(*shape, shapeType);
        if (!adjust.empty()) WriteHtmlIntArray(element->value, HtmlPresetShapeKey::Adjustments, adjust);
    }
    return 1;
}

// Writes a straight connector as a line between two corners of its frame, with a line child but no
// fill or text.
int CXHTMLExport::ExportLine(HtmlTreeNode* parent, Qel::Shape::Form* form,
                             const Qel::Shape::OptRectF* groupOrigin)
{
    Qel::Shape::Shape* shape = ExportShapeOf(form);
    if (!shape) return 0;
    HtmlTreeNode* element = ExportAppend(m_context, parent, kHtmlLine);
    if (!element || !WritePosition(element, form, true, groupOrigin)) return 0;
    // The line runs across its frame, corner to corner, as flips say.
    const Qel::Shape::Transformation world = Qel::Shape::GetWorldTransform(*form);
    const LONG width = ExportHundredths(std::fabs(world.frame.width));
    const LONG height = ExportHundredths(std::fabs(world.frame.height));
    // A negative size marks a flip. With a width of 200 the line runs from x 0 to 200, or from 200
    // to 0 when flipped; height works the same way.
    const bool flipH = world.frame.width < 0, flipV = world.frame.height < 0;
    HtmlSetInt(element->value, HtmlLineKey::StartX, flipH ? width : 0, PARAM_INT32);
    HtmlSetInt(element->value, HtmlLineKey::StartY, flipV ? height : 0, PARAM_INT32);
    HtmlSetInt(element->value, HtmlLineKey::EndX, flipH ? 0 : width, PARAM_INT32);
    HtmlSetInt(element->value, HtmlLineKey::EndY, flipV ? 0 : height, PARAM_INT32);
    HtmlTreeNode* line = ExportAppend(m_context, element, kHtmlStroke);
    if (!line) return 0;
    UniquePtr<Qel::Shape::Pen> pen;
    shape->GetEffectiveLine(pen, m_theme);
    CXHTMLFilter_LineAttr(HtmlNodeHolder(line->value)).Write(pen.Get(), m_colors.get(), m_theme);
    return 1;
}

// Writes a shape without a preset as a freeform: a list of points and, for each segment between
// them, whether it is straight or a curve. Everything that can fail on the geometry is checked
// before the element is appended.
int CXHTMLExport::ExportPolygon(HtmlTreeNode* parent, Qel::Shape::Form* form,
                                const Qel::Shape::OptRectF* groupOrigin)
{
    Qel::Shape::Shape* shape = ExportShapeOf(form);
    if (!shape) return 0;
    // The path's points and what each is: a point a line or curve ends at,
    // or a curve's control point.
    constexpr BYTE kLinePoint = 0x02, kControlPoint = 0x04;
    SharePtr<Qel::Shape::PathList> paths;
    shape->GetGeometryPath(paths);
    if (!paths.Get() || paths->GetCount() == 0) return 0;
    const Qel::Shape::Transformation world = Qel::Shape::GetWorldTransform(*shape);
    // The laid-out path is turned with the shape; the element is turned by
    // its rotation, so the points are taken back to the unturned frame.
    const double radians = -double(float(world.rotation)) * 3.14159265358979323846 / 180.0;
    // The angle is negated to undo the turn. For a shape turned by 90 degrees, a point 10 below
    // the centre goes back to 10 right of it.
    const double cosine = std::cos(radians), sine = std::sin(radians);
    const double centreX = world.frame.x + world.frame.width / 2.0;
    const double centreY = world.frame.y + world.frame.height / 2.0;
    std::vector<std::pair<double, double>> points;
    std::vector<BYTE> flags;
    // Points and flags grow together here, so an index means the same point in both lists.
    auto add = [&](const Qel::Shape::PointF& p, BYTE flag) {
        const double dx = p.x - centreX, dy = p.y - centreY;
        points.emplace_back(centreX + dx * cosine - dy * sine, centreY + dx * sine + dy * cosine);
        flags.push_back(flag);
    };
    for (size_t i = 0; i < paths->GetCount(); ++i)
        for (const Qel::Shape::PathCommandPtr& command : paths->GetAt(i).commands) {
            if (!command.Get()) continue;
            // A cubic curve adds its two control points before its end point; the search for
            // segments below relies on this order. An arc adds no point, and every other command
            // adds its end point alone.
            if (command->type == Qel::Shape::PathCommandType::CubicBezTo) {
                add(command->p2.Evaluate(nullptr), kControlPoint);
                add(command->p3.Evaluate(nullptr), kControlPoint);
            }
            if (command->type != Qel::Shape::PathCommandType::ArcTo)
                add(command->EndPoint(nullptr), kLinePoint);
        }
    // One point makes no segment, so the form is left to the picture fallback.
    if (points.size() < 2) return 0;

    HtmlTreeNode* element = ExportAppend(m_context, parent, kHtmlFreeform);
    if (!element || !WritePosition(element, form, true, groupOrigin)) return 0;
    const Qel::Shape::OptRectF frame = world.frame;
    const VmlLineBounds bounds = DrawableBoundsToLineCoordinates(form, m_theme);
    // The list starts at the upper left corner of the drawn bounds, whichever way round they come.
    const int32_t left = std::min(bounds.left, bounds.right), top = std::min(bounds.top, bounds.bottom);
    // Line coordinates from the frame's corner, in whole points, written in
    // hundredths.
    auto hundredths = [](int32_t lineCoordinate) {
        // An inch is 16377 line units, which gives 72.2 and so 72 whole points, written as 7200.
        return int32_t(double(lineCoordinate) * 72.27 / 16384.0) * 100;
    };
    std::vector<int32_t> list;
    for (const auto& [x, y] : points) {
        list.push_back(hundredths(UnitsToLineCoordinate(x) - left));
        list.push_back(hundredths(UnitsToLineCoordinate(y) - top));
    }
    std::vector<int32_t> kinds;
    // Each step starts at the point where the previous segment ended. Two control points after it
    // mean a curve, recorded as 1, and the search moves three points on to the curve's end. Two
    // line points in a row are a straight segment, recorded as 0. For line, control, control,
    // line, line the result is 1, 0.
    for (size_t i = 0; i < points.size();) {
        if (i + 2 < points.size() && (flags[i + 1] & kControlPoint) && (flags[i + 2] & kControlPoint)) {
            kinds.push_back(1);
            i += 3;
            continue;
        }
        if (i + 1 < points.size() && (flags[i] & kLinePoint) && (flags[i + 1] & kLinePoint))
            kinds.push_back(0);
        ++i;
    }
    HtmlSetInt(element->value, HtmlFreeformKey::PointCount, LONG(points.size()), PARAM_ULONG);
    WriteHtmlIntArray(element->value, HtmlFreeformKey::Points, list);
    WriteHtmlIntArray(element->value, HtmlFreeformKey::SegmentKinds, kinds);
    HtmlTreeNode* line = ExportAppend(m_context, element, kHtmlStroke);
    if (!line) return 0;
    UniquePtr<Qel::Shape::Pen> pen;
    shape->GetEffectiveLine(pen, m_theme);
    CXHTMLFilter_LineAttr(HtmlNodeHolder(line->value)).Write(pen.Get(), m_colors.get(), m_theme);
    HtmlTreeNode* fill = ExportAppend(m_context, element, kHtmlShading);
    if (!fill) return 0;
    UniquePtr<Qel::Shape::Brush> brush;
    shape->GetEffectiveFill(brush, m_theme);
    WriteBrush(fill->value, brush.Get(), &frame);
    return 1;
}

UniquePtr<Qel::Shape::Brush> CXHTMLExport::PictureFillOf(Qel::Shape::Form* form)
{
    // A picture keeps its image in a fill of its own; a shape filled with a
    // picture in its effective fill.
    Qel::Shape::Shape* shape = ExportShapeOf(form);
    if (!shape) return {};
    if (auto* picture = dynamic_cast<Qel::Shape::Picture*>(shape);
        picture && picture->GetImageFill().fill.Get())
        return picture->GetImageFill().fill;
    // The effective fill can be missing or of any type, so callers cast it to an image brush and
    // test the result.
    UniquePtr<Qel::Shape::Brush> brush;
    shape->GetEffectiveFill(brush, m_theme);
    return brush;
}

// Writes a form as a picture element. A plain picture sends its own image with the unturned frame
// and its effects as items; any other form is drawn, effects and rotation included, and placed by
// its drawn bounds.
int CXHTMLExport::ExportImage(HtmlTreeNode* parent, Qel::Shape::Form* form, bool plain,
                              const Qel::Shape::OptRectF* groupOrigin)
{
    if (!form || !parent) return 0;
    HtmlTreeNode* element = ExportAppend(m_context, parent, kHtmlPicture);
    if (!element) return 0;
    // A plain picture travels as its own picture; any other form as a
    // drawing of itself.
    Qel::Shape::Render::ImagePtr image;
    if (plain) {
        // The picture's own image, without its effects (they travel as
        // items) and uncropped.
        UniquePtr<Qel::Shape::Brush> brush = PictureFillOf(form);
        const auto* pictureFill = dynamic_cast<const Qel::Shape::ImageBrush*>(brush.Get());
        const Qel::Shape::Render::ImageSourcePtr source =
            pictureFill ? pictureFill->GetImageSource() : Qel::Shape::Render::ImageSourcePtr();
        if (source.Get()) image = source->GetImage(source->GetSize());
    }
    // Also covers a plain picture whose own image cannot be had.
    if (!image.Get()) image = ExportRenderForm(form, m_page);
    const std::string path = WritePictureFile(ExportPng(image));
    // When no file could be written the element still goes out, with its place and size but
    // without a path.
    if (!path.empty()) HtmlSetString(element->value, HtmlPictureKey::Path, QelUtf8ToUtf16(path));
    // plain chooses the frame as well: the picture's own one with its rotation, or the bounds the
    // drawing covers.
    if (!WritePosition(element, form, plain, groupOrigin)) return 0;
    if (plain) WritePictureEffects(element->value, form);
    return 1;
}

void CXHTMLExport::WritePictureEffects(const CZorHtmlNode& element, Qel::Shape::Form* form)
{
    // The plain picture travels without its effects: its colour mode,
    // brightness and contrast go with it as items.
    UniquePtr<Qel::Shape::Brush> brush = PictureFillOf(form);
    const auto* pictureFill = dynamic_cast<const Qel::Shape::ImageBrush*>(brush.Get());
    const Qel::Shape::Effects* effects = pictureFill ? pictureFill->GetEffects() : nullptr;
    if (!effects) return;
    // Grayscale is looked for first and wins when both effects are present.
    const int mode = effects->Find(Qel::Shape::EffectType::Grayscale).Get() ? 1
                     : effects->Find(Qel::Shape::EffectType::BiLevel).Get() ? 2
                                                                            : 0;
    HtmlSetInt(element, HtmlPictureKey::ColourMode, mode, PARAM_UINT8);
    const SharePtr<Qel::Shape::Effect> found = effects->Find(Qel::Shape::EffectType::Luminance);
    if (const auto* luminance = dynamic_cast<const Qel::Shape::Luminance*>(found.Get())) {
        // The fraction becomes whole percent, cut toward zero: 0.25 is written as 25. A value that
        // comes to 0 is left out.
        if (const LONG brightness = LONG(luminance->GetBrightness() * 100.0f))
            HtmlSetInt(element, HtmlPictureKey::Brightness, brightness, PARAM_INT8);
        if (const LONG contrast = LONG(luminance->GetContrast() * 100.0f))
            HtmlSetInt(element, HtmlPictureKey::Contrast, contrast, PARAM_INT8);
    }
}

// Writes a group as an element that contains its children, each placed relative to the group's
// corner. Nested groups pass on their own corner, so a position always counts from the direct
// parent.
int CXHTMLExport::ExportGroup(HtmlTreeNode* parent, Qel::Shape::Form* form,
                              const Qel::Shape::OptRectF* groupOrigin)
{
    if (!form || form->GetChildCount() <= 0) return 0;
    HtmlTreeNode* element = ExportAppend(m_context, parent, kHtmlGroup);
    if (!element || !WritePosition(element, form, true, groupOrigin)) return 0;
    const Qel::Shape::Transformation world = Qel::Shape::GetWorldTransform(*form);
    // A flipped group has a negative size, so the corner is set to the smaller edges. A child at x
    // 300 in a group that starts at 100 is written at 200.
    Qel::Shape::OptRectF origin = world.frame;
    origin.x = std::min(world.frame.x, world.frame.x + world.frame.width);
    origin.y = std::min(world.frame.y, world.frame.y + world.frame.height);
    for (int i = 0; i < form->GetChildCount(); ++i) {
        SharePtr<Qel::Shape::Form> child;
        form->GetChild(child, i);
        // One child that cannot be written makes the whole group fail; ExportForm then removes it
        // and draws the group as one picture.
        if (!ExportForm(element, child.Get(), &origin)) return 0;
    }
    return 1;
}

// Writes a table with its rows, cells, borders, fills and texts. It gets a size but no layout
// child. Borders and fills are interned, so cells that look alike refer to the same entry by
// number.
int CXHTMLExport::ExportTable(HtmlTreeNode* parent, Qel::Shape::Form* form)
{
    Qel::Shape::Table::Table* table = Qel::Shape::Table::TableFromForm(form);
    if (!table) return 0;
    HtmlTreeNode* element = ExportAppend(m_context, parent, kHtmlTable);
    if (!element) return 0;
    const CZorHtmlNode& node = element->value;
    const uint32_t rows = table->GetRowCount(), columns = table->GetColumnCount();
    const std::vector<float>& grid = table->GetData().grid;
    float width = 0.0f, height = 0.0f;
    for (float column : grid)
        width += column;
    // A missing row adds no height.
    for (uint32_t r = 0; r < rows; ++r)
        if (const auto& row = table->GetRow(r); row.Get()) height += row->height;
    HtmlSetInt(node, HtmlTableKey::Rows, LONG(rows), PARAM_ULONG);
    HtmlSetInt(node, HtmlTableKey::Columns, LONG(columns), PARAM_ULONG);
    HtmlSetInt(node, HtmlTableKey::Width, ExportHundredths(width), PARAM_INT32);
    HtmlSetInt(node, HtmlTableKey::Height, ExportHundredths(height), PARAM_INT32);
    // Borders and fills as the cells show them: their own, else the table
    // style's.
    const SharePtr<Qel::Shape::Table::AppliedStyleGrid> applied = table->GetAppliedStyleGrid(m_theme);
    // Null without an applied style or for a cell outside its grid; the cell's own pens and fill
    // are used in that case.
    const auto effective = [&](uint32_t r, uint32_t c) -> const Qel::Shape::Table::AppliedCellStyle* {
        if (!applied.Get() || r >= applied->GetRowCount() || c >= applied->GetColumnCount()) return nullptr;
        return &applied->At(r, c);
    };
    // Counts the cells that are written, which is less than rows times columns when cells are
    // merged.
    LONG cells = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        HtmlTreeNode* row = ExportAppend(m_context, element, kHtmlTableRow);
        if (!row) continue;
        for (uint32_t c = 0; c < columns; ++c) {
            const Qel::Shape::Table::CellPtr cell = table->GetCell(r, c);
            // A cell covered by a merge is skipped, because the cell the merge starts at already
            // spans its place.
            if (!cell.Get() || cell->hMerge || cell->vMerge) continue;
            HtmlTreeNode* cellNode = ExportAppend(m_context, row, kHtmlTableCell);
            if (!cellNode) continue;
            ++cells;
            const CZorHtmlNode& item = cellNode->value;
            // The grid position is stored with the cell, since after skipped cells its place in
            // the row node no longer tells the column.
            HtmlSetInt(item, HtmlCellKey::GridRow, LONG(r), PARAM_ULONG);
            HtmlSetInt(item, HtmlCellKey::GridColumn, LONG(c), PARAM_ULONG);
            float cellWidth = 0.0f;
            // A span of 0 counts as 1, and a span that runs past the last column is cut there.
            // With columns of 100, 200 and 300, a cell in column 1 that spans 2 is 500 wide.
            for (uint32_t k = c; k < c + std::max<uint32_t>(cell->gridSpan, 1) && k < grid.size(); ++k)
                cellWidth += grid[k];
            // The cell's rectangle: its spans' columns and rows together.
            float cellHeight = 0.0f;
            for (uint32_t k = r; k < r + std::max<uint32_t>(cell->rowSpan, 1) && k < rows; ++k)
                if (const auto& spanned = table->GetRow(k); spanned.Get()) cellHeight += spanned->height;
            HtmlSetInt(item, HtmlCellKey::Width, ExportHundredths(cellWidth), PARAM_INT32);
            HtmlSetInt(item, HtmlCellKey::Height, ExportHundredths(cellHeight), PARAM_INT32);
            // Borders: every side as its pen says, or a plain 2-point line.
            CZorHtmlNode border(kHtmlBorder);
            // Pairs a cell's pen index with the border keys of its side: 0 is left, 1 top, 2 right
            // and 3 bottom. The keys and the index must stay matched, or borders change sides.
            static constexpr struct
            {
                int pen;
                HtmlBorderKey style, color, width;
            } kSides[] = {
                {1, HtmlBorderKey::KindTop, HtmlBorderKey::ColourTop, HtmlBorderKey::WidthTop},
                {3, HtmlBorderKey::KindBottom, HtmlBorderKey::ColourBottom, HtmlBorderKey::WidthBottom},
                {0, HtmlBorderKey::KindLeft, HtmlBorderKey::ColourLeft, HtmlBorderKey::WidthLeft},
                {2, HtmlBorderKey::KindRight, HtmlBorderKey::ColourRight, HtmlBorderKey::WidthRight}};
            const Qel::Shape::Table::AppliedCellStyle* look = effective(r, c);
            for (const auto& side : kSides) {
                const UniquePtr<Qel::Shape::Pen> pen =
                    look ? look->pens[size_t(side.pen)] : cell->GetBorderPen(side.pen);
                // A side without a pen uses entry 0 of the table below and, with the width of 200
                // further down, becomes the plain 2-point line.
                const int dash = pen.Get() ? int(pen->GetDashStyle()) : 0;
                static constexpr int kStyles[] = {1, 0, 3, 2, 0, 6, 4, 5};
                HtmlSetInt(border, side.style, dash >= 0 && dash < 8 ? kStyles[dash] : 0, PARAM_UINT16);
                // Only a solid pen has a single colour to write; otherwise the colour item is left
                // out.
                if (pen.Get())
                    if (const auto* solid =
                            dynamic_cast<const Qel::Shape::SolidBrush*>(pen->GetBrush().Get()))
                        HtmlSetInt(border, side.color, LONG(ExportRgb(m_colors.get(), solid->GetColor())),
                                   PARAM_UINT16);
                HtmlSetInt(border, side.width, pen.Get() ? ExportHundredths(pen->GetWidth()) : 200,
                           PARAM_INT32);
            }
            const int borderNumber = m_context.InternEntry(HtmlTable::Border, border);
            if (borderNumber != -1) HtmlSetInt(item, HtmlCellKey::Border, borderNumber, PARAM_INT32);
            HtmlSetInt(item, HtmlCellKey::ColumnSpan, LONG(cell->gridSpan), PARAM_ULONG);
            HtmlSetInt(item, HtmlCellKey::RowSpan, LONG(cell->rowSpan), PARAM_ULONG);
            SharePtr<Qel::Shape::Contents> contents;
            cell->GetContents(contents);
            if (const auto* text = dynamic_cast<const CZorTextObject*>(contents.Get());
                text && TextObjectHasText(text))
                if (HtmlTreeNode* body = ExportAppend(m_context, cellNode, kHtmlTextContainer))
                    ExportText(body, *text);
            CZorHtmlNode shading(kHtmlShading);
            // Only the size is filled in, which is all WriteBrush needs to draw a gradient.
            Qel::Shape::OptRectF cellFrame;
            cellFrame.valid = 1;
            cellFrame.width = cellWidth;
            cellFrame.height = cellHeight;
            WriteBrush(shading, look ? look->fill.Get() : cell->GetFill().Get(), &cellFrame);
            const int shadingNumber = m_context.InternEntry(HtmlTable::Shading, shading);
            if (shadingNumber != -1) HtmlSetInt(item, HtmlCellKey::Shading, shadingNumber, PARAM_INT32);
        }
    }
    HtmlSetInt(node, HtmlTableKey::CellCount, cells, PARAM_INT32);
    return 1;
}

// Sends a form to the writer for its kind and replaces whatever that writer could not finish with
// a picture of the form. Groups come back here for each child, so the fallback works at every
// level.
int CXHTMLExport::ExportForm(HtmlTreeNode* parent, Qel::Shape::Form* form,
                             const Qel::Shape::OptRectF* groupOrigin)
{
    if (!form || !parent) return 0;
    // Remembers where the new nodes begin. It is null for a parent without children, and the
    // clean-up below then removes all that were added.
    HtmlTreeNode* const before = parent->lastChild;
    int result = 0;
    switch (ClassifyShape(form)) {
    case kShapeKindConnector:
        // Bent or curved connectors have no line element to go into and are drawn as a picture.
        result = IsStraightConnector(ExportInnerForm(form)) ? ExportLine(parent, form, groupOrigin) : 0;
        break;
    case kShapeKindShape: {
        const int placeholder = GetPlaceholderType(form);
        Qel::Shape::Shape* shape = ExportShapeOf(form);
        const int preset = shape && shape->GetGeometry() ? shape->GetGeometry()->presetType : 0;
        // These placeholders are written as rectangles whatever their geometry. Otherwise the
        // preset decides: 200 is a rectangle, 300 an oval, another number a preset shape, and 0,
        // which also stands for a missing geometry, a freeform.
        if (placeholder >= 0 && (placeholder <= 3 || placeholder == 8))
            result = ExportShape(parent, form, kHtmlRect, 0, groupOrigin);
        else if (preset == 200)
            result = ExportShape(parent, form, kHtmlRect, 0, groupOrigin);
        else if (preset == 300)
            result = ExportShape(parent, form, kHtmlOval, 0, groupOrigin);
        else if (preset != 0)
            result = ExportShape(parent, form, kHtmlPresetShape, PresetToShapeType(preset), groupOrigin);
        else
            result = ExportPolygon(parent, form, groupOrigin);
        break;
    }
    case kShapeKindTextBox:
        result = ExportShape(parent, form, kHtmlRect, 0, groupOrigin);
        break;
    case kShapeKindPicture:
        // Returned directly, since the fallback below would only try to write a picture again.
        return ExportImage(parent, form, IsPlainPicture(ExportInnerForm(form)) != 0, groupOrigin);
    case kShapeKindGroup:
        result = ExportGroup(parent, form, groupOrigin);
        break;
    case kShapeKindTable:
        result = ExportTable(parent, form);
        break;
    default:
        break;
    }
    if (result) return 1;
    // Whatever could not be written as itself travels as its picture; the
    // partial node of the failed writer goes first.
    while (parent->lastChild && parent->lastChild != before)
        m_context.Tree().Erase(HtmlNodePosition{parent->lastChild, false});
    // The last resort: its result is the form's result, and 0 here ends the export of the page or
    // makes the enclosing group fail.
    return ExportImage(parent, form, false, groupOrigin);
}

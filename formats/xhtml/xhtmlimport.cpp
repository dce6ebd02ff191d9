/*
 * Builds slide shapes and text from an HTML document model. ReadFile and ReadBytes parse source
 * bytes into m_context, or the caller hands over a context; ImportIntoSlide or ImportIntoText then
 * walks its bodies. On the slide route ImportParagraphs gathers a body's runs into one text box
 * and sends drawings and tables through BuildElement, whose builders return a positioned shape or
 * an empty pointer. Place collects the results in m_held until the walk has ended, so a cancelled
 * paste leaves the slide alone, and then adds them. Text for boxes, shapes, table cells and the
 * caret goes through InsertRuns, which advances a 16-bit offset owned by its caller.
 */
#include "formats/xhtml/xhtmlimport.h"

#include "document/model/textservices.h"
#include "document/operations/pageoperations.h"
#include "document/pages/baseslide.h"
#include "document/pages/presentation.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "formats/html/html/cfhtml.h"
#include "formats/html/html/htmlreader.h"
#include "formats/html/html/htmlsourceloader.h"
#include "formats/marker/izormarker.h"
#include "formats/xhtml/vmlshapetypes.h"
#include "formats/xhtml/xhtmlattributes.h"
#include "formats/xhtml/xhtmlplacement.h"
#include "foundation/memory/uniqueptr.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/convert.h"
#include "platform/base/readfile.h"
#include "platform/ui/progresspanel.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "shape/core/hatchstyle.h"
#include "shape/core/matrix3.h"
#include "shape/core/streamdata.h"
#include "shape/core/tilestyle.h"
#include "shape/core/units.h"
#include "shape/form/graphicframe.h"
#include "shape/form/group.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/form/worldtransform.h"
#include "shape/render/adjust.h"
#include "shape/render/imagesource.h"
#include "shape/render/pathmodel.h"
#include "shape/render/shapegeometry.h"
#include "shape/render/surface.h"
#include "shape/style/brush.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectlist.h"
#include "shape/style/gradientbrush.h"
#include "shape/style/gradientstops.h"
#include "shape/style/hatchbrush.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/solidbrush.h"
#include "shape/style/theme.h"
#include "shape/style/transformation.h"
#include "shape/table/table.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditor.h"
#include "text/edit/textformatchanger.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/model/autofitkind.h"
#include "text/model/textbrush.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using Qel::Shape::Form;
using Qel::Shape::OptRectF;

namespace {

// Also serves as the default for a missing opacity: 0xFFFFFF lies far outside 0 to 255, so the
// fill code reads it as "none given" and stays opaque.
constexpr LONG kWhite = 0xFFFFFF;

// Falls back to 914400 units an inch when there is no engine or its value is not positive, so
// lengths can be converted without one and the result is positive.
float ImportUnitsPerInch()
{
    const Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    return engine && engine->unitsPerInch > 0 ? engine->unitsPerInch : 914400.0f;
}

// The model keeps red in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue. Bits above
// the 24th are dropped.
Qel::Shape::Color ColourOf(LONG value, float alpha = 1.0f)
{
    const auto v = uint32_t(value);
    return Qel::Shape::Color(BYTE(v & 0xFF), BYTE(v >> 8 & 0xFF), BYTE(v >> 16 & 0xFF), alpha);
}

// The marker's current theme wins over the engine's default. The result is a borrowed pointer and
// is null when neither source has a theme.
const Qel::Shape::Theme* MarkerTheme(IZorMarker* marker)
{
    if (marker)
        if (const Qel::Shape::Theme* theme = marker->GetCurrentTheme()) return theme;
    const Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    return engine ? engine->GetDefaultTheme().Get() : nullptr;
}

// A pasted text takes its level styles from the document's default text
// style, as the texts of the slide's other shapes do.
void AttachDocumentLevelStyles(IZorMarker* marker, CZorTextObject& text)
{
    // Without a marker, a presentation or its default style the text is left as it is.
    PresentationModel* presentation = marker ? marker->GetPresentation() : nullptr;
    if (IZorTextStyles* styles = presentation ? presentation->GetDefaultTextStyle() : nullptr)
        CZorTextObject::AttachSiteObject(text, styles);
}

// Null when there is no engine or no catalogue; callers pass the result straight to Wrap, which
// turns null into an empty pointer.
std::unique_ptr<Form> CatalogForm(int preset, const Qel::Shape::Theme* theme)
{
    Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    return engine && engine->catalog ? engine->catalog->CreateForm(preset, theme) : nullptr;
}

// Takes over a library form and returns it inside a document shape, held through the base Form
// type. Null input and a failed NewZorShape both come back as an empty pointer, so callers need
// just one IsEmpty test.
SharePtr<Form> Wrap(std::unique_ptr<Form> form)
{
    if (!form) return {};
    std::unique_ptr<CZorShape> shape = NewZorShape(SharePtr<Form>::Adopt(std::move(form)));
    return shape ? SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape))) : SharePtr<Form>();
}

// Replaces the whole transform, with flags 0, so whatever position or rotation the form had before
// is lost. Rotation is in degrees.
void SetPlacement(Form& form, const OptRectF& frame, float rotation)
{
    form.SetTransform(Qel::Shape::Transformation(0, frame, Qel::Util::Degree(rotation)));
}

const CZorHtmlNode* Child(const CZorHtmlNode& node, int elementId)
{
    return FirstChildWithId(node, elementId);
}

// The frame of an element from its position child, its offsets added.
OptRectF PlacedFrame(const CZorHtmlNode& element)
{
    // The position may be null: both helpers accept that, and the frame is then empty at 0, 0. The
    // size has to be read first, because XhtmlReadPlacement resets x and y.
    const CZorHtmlNode* position = Child(element, kHtmlLayout);
    OptRectF frame;
    XhtmlReadPlacement(position, frame);
    XhtmlApplyOffsets(frame, position);
    return frame;
}

// A picture brush of a picture file (stretched, turning with the shape);
// null when the path is empty, too long or names no picture.
std::unique_ptr<Qel::Shape::ImageBrush> PictureBrush(const WCHAR* path, bool stretch)
{
    // A null or empty path is an ordinary case here, as a fill or shape may simply give no
    // picture.
    if (!path || !*path) return nullptr;
    const std::u16string text(path);
    // The longest path taken has 259 UTF-16 units.
    if (text.size() >= 260) return nullptr;
    const std::u16string local = ResolveHtmlPicturePath(text);
    if (local.empty()) return nullptr;
    const Qel::Shape::Render::ImageSourcePtr source = Qel::Shape::Render::ImageSourceRegistry::AcquireByPath(
        CQelStringW(local.c_str(), int(local.size())), true);
    // A source that was acquired but has no positive width and height counts as no picture, so
    // callers never get a brush without an area.
    if (!source.Get() || source->GetSize().width <= 0 || source->GetSize().height <= 0) return nullptr;
    std::unique_ptr<Qel::Shape::ImageBrush> brush = Qel::Shape::ImageBrush::Create(
        source, stretch ? Qel::Shape::Render::TileNone : Qel::Shape::Render::TileNoFlip, 0.0f, 0.0f, 1.0f,
        1.0f, nullptr, Qel::Shape::Render::OffsetRect{});
    if (!brush) return nullptr;
    brush->SetRotateWithShape(true);
    return brush;
}

// A missing colour gives white. An opacity of 51 becomes an alpha of 51 / 255 = 0.2.
std::unique_ptr<Qel::Shape::Brush> SolidFill(const CZorHtmlNode& fill)
{
    const LONG opacity = HtmlGetInt(fill, HtmlShadingKey::Opacity, kWhite);
    // An opacity outside 0 to 255 (none given) is opaque.
    const float alpha = opacity >= 0 && opacity <= 255 ? float(opacity) / 255.0f : 1.0f;
    return Qel::Shape::SolidBrush::Create(
        ColourOf(HtmlGetInt(fill, HtmlShadingKey::Background, kWhite), alpha));
}

std::unique_ptr<Qel::Shape::Brush> PictureFill(const CZorHtmlNode& fill)
{
    // A non-zero PictureFrame stretches the picture over the shape; zero or a missing value tiles
    // it.
    std::unique_ptr<Qel::Shape::ImageBrush> brush = PictureBrush(
        HtmlGetString(fill, HtmlShadingKey::Picture), HtmlGetInt(fill, HtmlShadingKey::PictureFrame, 0) != 0);
    if (!brush) return nullptr;
    // The picture's effects: its opacity (an opacity past 255, as when none
    // is given, is opaque), then a luminance that changes nothing.
    const LONG opacity = HtmlGetInt(fill, HtmlShadingKey::Opacity, kWhite);
    // If the effect list cannot be made, the brush is still returned, just without its opacity.
    auto effects = Qel::Shape::Effects::Create();
    if (effects) {
        effects->Set(SharePtr<Qel::Shape::Effect>::Adopt(
            std::unique_ptr<Qel::Shape::Effect>(Qel::Shape::AlphaModFix::Create(
                opacity >= 0 && opacity < 255 ? float(opacity) / 255.0f : 1.0f))));
        effects->Set(SharePtr<Qel::Shape::Effect>::Adopt(
            std::unique_ptr<Qel::Shape::Effect>(Qel::Shape::Luminance::Create(0.0f, 0.0f))));
        brush->SetEffects(std::move(effects));
    }
    return brush;
}

// Index 0 to 5 picks an entry of kStyles, and anything else gives null. Index -1 does not come
// here from XhtmlMakeFillBrush, which sends it to PatternFill instead.
std::unique_ptr<Qel::Shape::Brush> HatchFill(const CZorHtmlNode& fill, LONG index)
{
    static constexpr int32_t kStyles[] = {19, 18, 12, 13, 43, 46};
    if (index < 0 || index > 5) return nullptr;
    // The Background value is handed over first and PatternColour second; swapping them would
    // exchange the two colours of the hatch.
    return std::make_unique<Qel::Shape::HatchBrush>(
        Qel::Shape::Render::HatchStyle(kStyles[index]),
        ColourOf(HtmlGetInt(fill, HtmlShadingKey::Background, kWhite)),
        ColourOf(HtmlGetInt(fill, HtmlShadingKey::PatternColour, kWhite)));
}

// A two-colour pattern picture recoloured with the fill's two colours, made
// in memory (no file is written).
std::unique_ptr<Qel::Shape::Brush> PatternFill(const CZorHtmlNode& fill)
{
    std::unique_ptr<Qel::Shape::ImageBrush> picture =
        PictureBrush(HtmlGetString(fill, HtmlShadingKey::Picture), false);
    if (!picture) return nullptr;
    // The first brush serves just to load and check the file. Its image source is drawn at full
    // size so that the pixels can be read, and a new brush is built from the recoloured copy.
    const Qel::Shape::Render::ImageSourcePtr source = picture->GetImageSource();
    const Qel::Shape::Render::ImagePtr image = source->GetImage(source->GetSize());
    if (!image.Get()) return nullptr;
    Qel::Shape::Render::Pixels pixels(image);
    const UINT width = pixels.GetWidth(), height = pixels.GetHeight();
    // Bounds the buffer below: at 4096 by 4096 it takes 64 MiB. XhtmlTwoColourBitmap refuses the
    // same sizes, so the two limits should change together.
    if (!width || !height || width > 4096 || height > 4096) return nullptr;
    std::vector<uint32_t> words(size_t(width) * height);
    if (!pixels.ReadBits(reinterpret_cast<DWORD*>(words.data()))) return nullptr;
    // Background goes in as the foreground argument and PatternColour as the background one. Dark
    // pixels of the picture therefore take Background, and light or transparent ones
    // PatternColour.
    const std::vector<uint8_t> bmp =
        XhtmlTwoColourBitmap(words.data(), words.size(), int(width), int(height),
                             uint32_t(HtmlGetInt(fill, HtmlShadingKey::Background, kWhite)),
                             uint32_t(HtmlGetInt(fill, HtmlShadingKey::PatternColour, kWhite)));
    if (bmp.empty()) return nullptr;
    const Qel::Shape::StreamDataPtr bytes =
        Qel::Shape::CreateStreamDataFromBytes(bmp.data(), ULONG(bmp.size()));
    // Acquired from the bytes under a plain name, since this picture has no path of its own.
    const Qel::Shape::Render::ImageSourcePtr recoloured =
        Qel::Shape::Render::ImageSourceRegistry::Acquire(CQelStringW(u"pattern.bmp"), bytes, true);
    if (!recoloured.Get() || recoloured->GetSize().width <= 0) return nullptr;
    std::unique_ptr<Qel::Shape::ImageBrush> brush =
        Qel::Shape::ImageBrush::Create(recoloured, Qel::Shape::Render::TileNoFlip, 0.0f, 0.0f, 1.0f, 1.0f,
                                       nullptr, Qel::Shape::Render::OffsetRect{});
    if (brush) brush->SetRotateWithShape(true);
    return brush;
}

// Builds a two-stop gradient from the fill's kind, angle and focus. The kind picks the style, and
// the style decides whether the angle or the two rectangles carry the direction.
std::unique_ptr<Qel::Shape::Brush> GradientFill(const CZorHtmlNode& fill)
{
    using Qel::Shape::GradientBrush;
    auto brush = GradientBrush::Create();
    if (!brush) return nullptr;
    const LONG kind = HtmlGetInt(fill, HtmlShadingKey::GradientKind, 0);
    // Kind 1 gives style 0, kinds 2 and 3 give style 1, and kind 4 gives style 2. An unknown or
    // missing kind falls back to style 0.
    const int style = kind == 1 ? 0 : (kind == 2 || kind == 3) ? 1 : kind == 4 ? 2 : 0;
    Qel::Shape::GradientStops stops;
    // Background sits at the start of the gradient and PatternColour at its end. The angles chosen
    // below turn the direction instead of swapping the stops.
    stops.Insert(0, ColourOf(HtmlGetInt(fill, HtmlShadingKey::Background, kWhite)), 0.0f);
    stops.Insert(1, ColourOf(HtmlGetInt(fill, HtmlShadingKey::PatternColour, kWhite)), 1.0f);
    const LONG a = HtmlGetInt(fill, HtmlShadingKey::GradientAngle, 0),
               f = HtmlGetInt(fill, HtmlShadingKey::FocusX, 0),
               g = HtmlGetInt(fill, HtmlShadingKey::FocusY, 0);
    Qel::Shape::Render::OffsetRect fillTo, tile;
    float angle = 0.0f;
    // Style 0 uses the angle. For angle 0, a focus of 50, 50 gives 270 degrees and a bottom tile
    // inset of 0.5; a FocusY of 100 gives 270 with no inset; other values give 90.
    if (style == 0) {
        // A focus of 50, 50 halves the tile rectangle, on one side for angles 0 and 90 and on two
        // sides for the diagonal ones.
        const bool halves = f == 50 && g == 50;
        switch (a) {
        case 0:
            angle = halves ? 270.0f : g == 100 ? 270.0f : 90.0f;
            if (halves) tile.bottom = 0.5f;
            break;
        case 90:
            angle = halves ? 180.0f : f == 50 ? 0.0f : f == 100 ? 180.0f : 0.0f;
            if (halves) tile.right = 0.5f;
            break;
        case 45:
            angle = halves || (f == 100 && g == 100) ? 225.0f : 45.0f;
            if (halves) tile.right = tile.bottom = 0.5f;
            break;
        case 135:
            angle = halves || (f == 100 && g == 0) ? 315.0f : 135.0f;
            if (halves) tile.left = tile.bottom = 0.5f;
            break;
        // Angles other than 0, 45, 90 and 135 run at 0 degrees with the whole shape as the tile.
        default:
            break;
        }
    } else if (style == 1) {
        // Insets of one half from the four sides shrink the fill-to rectangle to the centre point,
        // so the gradient runs between the edges and the middle.
        fillTo = {0.5f, 0.5f, 0.5f, 0.5f};
    } else if ((f == 0 || f == 100) && (g == 0 || g == 100)) {
        // Focus 0, 0 insets the fill-to rectangle fully from the right and bottom, which leaves
        // the top left corner, and extends the tile by a whole size to the left and top. A focus
        // that is not a corner skips this branch and leaves both rectangles at their defaults.
        const bool right = f == 0, bottom = g == 0;
        (right ? fillTo.right : fillTo.left) = 1.0f;
        (bottom ? fillTo.bottom : fillTo.top) = 1.0f;
        (right ? tile.left : tile.right) = -1.0f;
        (bottom ? tile.top : tile.bottom) = -1.0f;
    }
    brush->SetStyle(GradientBrush::Style(style));
    brush->SetStops(stops);
    brush->SetAngle(Qel::Util::Degree(XhtmlNormaliseRotation(LONG(angle))));
    brush->SetFillToRect(fillTo);
    brush->SetTileRect(tile);
    brush->SetScaled(false);
    brush->SetRotateWithShape(false);
    return brush;
}

// Without a shading child, or with a kind XhtmlMakeFillBrush does not know, the form keeps the
// fill it was created with. A kind of 0 is different: it sets an empty brush and so removes the
// fill.
void ApplyFill(Form& form, const CZorHtmlNode& element)
{
    const CZorHtmlNode* fill = Child(element, kHtmlShading);
    if (!fill) return;
    std::unique_ptr<Qel::Shape::Brush> brush = XhtmlMakeFillBrush(*fill);
    Qel::Shape::Shape* shape = Qel::Shape::ShapeHolder(&form).Get();
    if (brush && shape) shape->SetFill(UniquePtr<Qel::Shape::Brush>::Adopt(std::move(brush)));
}

// Without a stroke child the form keeps the line it was created with, and the result is false. The
// theme is passed on to the line attribute filter and may be null.
bool ApplyLine(Form& form, const CZorHtmlNode& element, const Qel::Shape::Theme* theme)
{
    const CZorHtmlNode* line = Child(element, kHtmlStroke);
    if (!line) return false;
    CXHTMLFilter_LineAttr(HtmlNodeHolder(*line)).Apply(&form, theme);
    return true;
}

// The run's font and colour from its character format entry (10 points
// when the entry gives no size).
void RunFont(HtmlContext& context, const CZorHtmlNode& run, CZorTextObject& text, CZorTextFont& font,
             CZorTextBrush& brush, bool& hasBrush)
{
    // Both results are reset before the lookup, so a run without a format entry gets 10 points and
    // no colour instead of the values of the run before it.
    font.SetSize(10.0f);
    hasBrush = false;
    const CZorHtmlNode* entry =
        context.FindEntry(HtmlTable::CharacterFormat, HtmlGetInt(run, HtmlRunKey::CharacterFormat, -1));
    if (!entry) return;
    XhtmlRunFormat format;
    XhtmlApplyCharacterItems(*entry, font, format);
    if (format.hasColour) {
        brush = CZorTextBrush(ColourOf(LONG(format.colour)));
        hasBrush = true;
    }
    // The model's first face is the Latin one, its second the East Asian
    // one: each goes to its script's slot of the text.
    FaceMap faces;
    for (const auto& [kind, slot] : {std::pair{0, FontSlotLatin}, std::pair{1, FontSlotEastAsian}})
        if (!format.faces[kind].empty())
            faces[slot] = CQelStringW(format.faces[kind].c_str(), int(format.faces[kind].size()));
    // With no face named, the font's face index stays untouched and nothing is added to the text's
    // face table.
    if (faces.empty()) return;
    // The index is valid for this text's own table, so a font filled here should not be used with
    // another text.
    if (FaceNameTable* table = text.GetFaceNameTable())
        font.SetFaceIndex(table->AddEntry(faces, text.GetFontReference()));
}

} // namespace

// Converts hundredths of a point to document units: 7200 is 72 points, one inch, or 914400 units
// at the fallback scale. A result that is not finite becomes 0, which keeps it out of the frames.
float XhtmlLengthToUnits(double hundredths)
{
    const double units = hundredths / 100.0 / 72.0 * double(ImportUnitsPerInch());
    return std::isfinite(units) ? float(units) : 0.0f;
}

// Brings whole degrees into 0 to 360. 360 itself is kept as it is, 450 becomes 90, and -90 becomes
// 270.
float XhtmlNormaliseRotation(LONG degrees)
{
    if (degrees >= 0 && degrees <= 360) return float(degrees);
    LONG turned = degrees % 360;
    // The remainder of a negative number is negative or zero in C++, so -450 first gives -90 and
    // needs a turn added to reach 270.
    if (turned < 0) turned += 360;
    return float(turned);
}

// Fills in the size alone and leaves x and y at 0; XhtmlApplyOffsets adds the offsets. They are
// separate because lines set their own corner in between and polygons scale their points to the
// size first. The frame is reset even when the result is false.
bool XhtmlReadPlacement(const CZorHtmlNode* position, OptRectF& frame)
{
    frame = OptRectF{1, 0.0f, 0.0f, 0.0f, 0.0f};
    if (!position) return false;
    frame.width = XhtmlLengthToUnits(HtmlGetInt(*position, HtmlShapeLayoutKey::Width, 0));
    frame.height = XhtmlLengthToUnits(HtmlGetInt(*position, HtmlShapeLayoutKey::Height, 0));
    return true;
}

// Adds to the frame's corner instead of setting it, so a frame that already has a corner, such as
// that of a line with end points, is shifted as a whole.
void XhtmlApplyOffsets(OptRectF& frame, const CZorHtmlNode* position)
{
    if (!position) return;
    const float dx = XhtmlLengthToUnits(HtmlGetInt(*position, HtmlShapeLayoutKey::Left, 0));
    const float dy = XhtmlLengthToUnits(HtmlGetInt(*position, HtmlShapeLayoutKey::Top, 0));
    if (dx == 0.0f && dy == 0.0f) return;
    frame.x += dx;
    frame.y += dy;
}

// An element without a position child is not rotated.
float XhtmlReadRotation(const CZorHtmlNode* position)
{
    return position ? XhtmlNormaliseRotation(HtmlGetInt(*position, HtmlShapeLayoutKey::Rotation, 0)) : 0.0f;
}

// Picks the maker by the fill's kind, for shapes and table cells alike. Null means "leave the
// present fill", for an unknown kind or a fill that could not be made; an EmptyBrush means "no
// fill". A node without a kind reads as 0 and so clears the fill.
std::unique_ptr<Qel::Shape::Brush> XhtmlMakeFillBrush(const CZorHtmlNode& fill)
{
    switch (HtmlGetInt(fill, HtmlShadingKey::Kind, 0)) {
    case 0:
        return std::make_unique<Qel::Shape::EmptyBrush>();
    case 1:
        return SolidFill(fill);
    case 2:
    case 16:
        return PictureFill(fill);
    case 4: {
        // A pattern comes either as an index into the hatch styles or, when no index is given, as
        // a two-colour picture to recolour.
        const LONG index = HtmlGetInt(fill, HtmlShadingKey::Pattern, -1);
        return index == -1 ? PatternFill(fill) : HatchFill(fill, index);
    }
    case 8:
        return GradientFill(fill);
    default:
        return nullptr;
    }
}

// Makes a complete one-bit BMP file in memory from 32-bit pixels. Missing pixels, a side outside 1
// to 4096 or a count smaller than width times height gives an empty vector. The two colours keep
// red in the low byte, while the pixels keep it in bits 16 to 23.
std::vector<uint8_t> XhtmlTwoColourBitmap(const uint32_t* pixels, size_t count, int width, int height,
                                          uint32_t foreground, uint32_t background)
{
    std::vector<uint8_t> file;
    if (!pixels || width <= 0 || height <= 0 || width > 4096 || height > 4096 ||
        count < size_t(width) * size_t(height))
        return file;
    // One bit a pixel, rows padded to four bytes, bottom row first.
    const size_t stride = (size_t(width) + 31) / 32 * 4;
    // The padding shows at a width of 33: (33 + 31) / 32 * 4 gives 8 bytes a row, though 33 bits
    // would fit in 5.
    const size_t bitsSize = stride * size_t(height);
    // The file header, the info header and two palette entries of four bytes: the pixel rows start
    // at byte 62.
    const size_t headerSize = 14 + 40 + 8;
    file.assign(headerSize + bitsSize, 0);
    // Writes the low byte first, as BMP fields are stored. Going byte by byte avoids unaligned
    // writes, since fields such as the file size at offset 2 are not aligned.
    const auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(2, uint32_t(file.size()), 4);
    put(10, uint32_t(headerSize), 4);
    // The info header starts at 14 with its own size. Fields that are not written here, such as
    // the compression at 30, stay 0 from the assign above.
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    // A positive height tells readers that the bottom row comes first, and the row address in the
    // loop below depends on that.
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 1, 2);
    put(34, uint32_t(bitsSize), 4);
    // States that the palette has two entries, matching the eight bytes counted in the header
    // size.
    put(46, 2, 4);
    // The palette: blue, green, red, 0 of each colour.
    for (const auto& [at, colour] : {std::pair<size_t, uint32_t>{54, foreground}, {58, background}}) {
        // The colour's red is its low byte but the file wants blue first, so pure red, 0x0000FF,
        // is stored as 00 00 FF 00.
        file[at] = uint8_t(colour >> 16);
        file[at + 1] = uint8_t(colour >> 8);
        file[at + 2] = uint8_t(colour);
        file[at + 3] = 0;
    }
    for (int y = 0; y < height; ++y) {
        // Turns the picture over for the file: row 0, the top one, goes into the last stride, and
        // row height - 1 lands right after the header.
        uint8_t* row = file.data() + headerSize + size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            // The weights add up to 1000, so white gives 255. Pure green gives 149 and counts as
            // light, while pure red gives 76 and counts as dark.
            const uint32_t luminance =
                ((p >> 16 & 0xFF) * 299 + (p >> 8 & 0xFF) * 587 + (p & 0xFF) * 114) / 1000;
            // Light (or transparent) pixels take the background entry.
            const bool light = (p >> 24) < 128 || luminance >= 128;
            // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. A set bit selects
            // the second palette entry; cleared bits are the first and need no write.
            if (light) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return file;
}

// Turns character attributes on but never off, so the caller must pass a fresh font or the look of
// an earlier run stays. Faces and colour go into format, because they need the text's face table
// and a brush. A size of 1050 becomes 10 points; one below 100 leaves the font's size as it was.
void XhtmlApplyCharacterItems(const CZorHtmlNode& entry, CZorTextFont& font, XhtmlRunFormat& format)
{
    const auto value = [&](HtmlCharKey key) { return HtmlGetInt(entry, key, 0); };
    for (int slot = 0; slot < 2; ++slot)
        if (const WCHAR* face = HtmlGetString(entry, HtmlKeyAt(HtmlCharKey::Face, slot)); face && *face)
            format.faces[slot] = face;
    if (value(HtmlCharKey::Bold)) font.SetBold(true);
    if (value(HtmlCharKey::Italic)) font.SetItalic(true);
    if (value(HtmlCharKey::Emboss)) font.SetInt(ZorFontKey::Embossed, 1, PARAM_LONG);
    if (value(HtmlCharKey::Superscript)) font.SetSuperscript(true, 30);
    if (value(HtmlCharKey::Subscript)) font.SetSubscript(true, -24);
    if (value(HtmlCharKey::Underline)) font.SetInt(ZorFontKey::Underline, 1, PARAM_LONG);
    if (value(HtmlCharKey::Shadow)) font.SetInt(ZorFontKey::Shadow, 1, PARAM_LONG);
    if (value(HtmlCharKey::Strike)) font.SetInt(ZorFontKey::Strikeout, 1, PARAM_LONG);
    font.UpdateRegularFlag();
    // Whole points: the fraction of a point is dropped.
    if (const LONG size = value(HtmlCharKey::Size); size >= 100) font.SetSize(float(size / 100));
    LONG colour = 0;
    // The test uses -1 for "no colour", so that 0, black, still counts as a colour that was given.
    if (HtmlGetInt(entry, HtmlCharKey::Colour, -1) != -1) {
        colour = HtmlGetInt(entry, HtmlCharKey::Colour, 0);
        format.hasColour = true;
        format.colour = uint32_t(colour) & 0xFFFFFF;
    }
}

// Returns -1 when the entry gives no alignment known here; InsertRuns then leaves the paragraph's
// alignment alone.
int XhtmlParagraphAlignment(const CZorHtmlNode& entry)
{
    switch (HtmlGetInt(entry, HtmlParaFormatKey::Alignment, 0)) {
    case 1:
        return ZorAlignLeft;
    case 2:
        return ZorAlignRight;
    case 3:
        return ZorAlignCentre;
    default:
        return -1;
    }
}

// For reading HTML from a file or bytes: the import owns the context it fills. m_context borrows
// its pointer from m_ownContext, so m_ownContext has to be declared before it in the class.
CXHTMLImport::CXHTMLImport(IZorMarker* marker)
    : m_marker(marker), m_ownContext(std::make_unique<HtmlContext>()), m_context(m_ownContext.get())
{}

// For a model the caller has already, or will have, filled. The context is borrowed and must
// outlive this object; m_ownContext stays null.
CXHTMLImport::CXHTMLImport(IZorMarker* marker, HtmlContext& context) : m_marker(marker), m_context(&context)
{}

CXHTMLImport::~CXHTMLImport() = default;

// Returns 1 when the file was read and parsed, and 0 otherwise. Nothing reaches the slide until
// ImportIntoSlide is called.
int CXHTMLImport::ReadFile(const std::u16string& path)
{
    // A regular file no larger than the reader takes, read once.
    std::vector<BYTE> bytes;
    if (FAILED(QelReadRegularFile(QelUtf16ToUtf8(path), kHtmlMaxSourceBytes, bytes))) return 0;
    // The view points into the local vector, which is enough because ReadBytes finishes parsing
    // before it returns.
    return ReadBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Fills m_context from HTML bytes. CfHtmlDocumentView first picks the document out of them, so
// clipboard data can be given as it comes. With no bytes at all the context is left alone.
int CXHTMLImport::ReadBytes(std::string_view bytes)
{
    if (bytes.empty()) return 0;
    const std::string_view document = CfHtmlDocumentView(bytes);
    CZorHtmlReader reader;
    return reader.ReadBytes(document, *m_context) ? 1 : 0;
}

// The single way for a built shape to leave the import. While m_held is set, the shape is
// collected and the slide is not touched; otherwise it is added to the current slide and recorded
// in m_placed. An empty pointer gives false in both modes, so callers can pass a builder's result
// unchecked.
bool CXHTMLImport::Place(const SharePtr<Form>& shape)
{
    if (m_held && !shape.IsEmpty()) {
        m_held->push_back(shape);
        return true;
    }
    if (shape.IsEmpty() || !ZorAddShapeToCurrentSlide(m_marker, shape)) return false;
    // Recorded after the slide has accepted the shape, since ImportIntoSlide judges its success by
    // the growth of this list.
    m_placed.push_back(shape);
    return true;
}

namespace {

// The children of a paragraph that the import builds as shapes of their
// own: the drawings and tables.
bool IsPlacedElement(int elementId)
{
    // Relies on the drawing ids forming one unbroken range. AppendTextBody tests the range without
    // tables, because there a table's text joins the surrounding text.
    return (elementId >= kHtmlFirstDrawing && elementId <= kHtmlLastDrawing) || elementId == kHtmlTable;
}

// A paste of more than this many characters or runs is long to lay out:
// the user is told before it goes on.
constexpr size_t kLongPasteCharacters = 3500;
// Both limits are passed by "more than": 3500 characters in 100 runs give no warning, and one more
// of either does.
constexpr size_t kLongPasteRuns = 100;

// The message has an OK button alone, so there is no answer to act on.
void WarnLongPaste()
{
    RuzuResourceMessageBox(MB_ICONWARNING | MB_OK, QelProgramStringModule(), 286);
}

// The slide's count: every run of the paragraphs from first on counts once
// with its whole text. Warns once when the paste is long; the import goes
// on whatever the answer.
void WarnOfLongPaste(const CZorHtmlNode& first)
{
    // Characters are UTF-16 units. Text inside drawings and tables is not counted, as the loop
    // looks at the paragraph's direct runs alone.
    size_t characters = 0, runs = 0;
    for (HtmlNodePosition p{first.place}; !p.AtEnd(); p = HtmlNav::NextSiblingWithId(p, kHtmlParagraph)) {
        for (HtmlTreeNode* c = p.node->firstChild; c; c = c->next) {
            if (c->value.elementId != kHtmlRun) continue;
            ++runs;
            characters += c->value.text.size();
        }
        // Checked after each whole paragraph, and the return keeps the message from coming up
        // again for the same body.
        if (characters > kLongPasteCharacters || runs > kLongPasteRuns) {
            WarnLongPaste();
            return;
        }
    }
}

// The count of text pasted at the caret: each paragraph of the body that has
// a first child counts once, with the text of that child only.
void WarnOfLongTextPaste(const HtmlTreeNode& body)
{
    // Uses the run limit for paragraphs: the 101st paragraph with a child brings the warning,
    // however short the text is.
    size_t characters = 0, pieces = 0;
    for (HtmlTreeNode* p = body.firstChild; p; p = p->next) {
        if (p->value.elementId != kHtmlParagraph || !p->firstChild) continue;
        ++pieces;
        characters += p->firstChild->value.text.size();
        if (characters > kLongPasteCharacters || pieces > kLongPasteRuns) {
            WarnLongPaste();
            return;
        }
    }
}

} // namespace

// Pastes the model onto the current slide: builds the shapes first and adds them in a second pass.
// Returns 1 when at least one shape was added, and 0 for no model, no slide, an unsuitable first
// body, a cancelled paste or an empty result.
int CXHTMLImport::ImportIntoSlide()
{
    const CZorHtmlNode* root = m_context->Root();
    if (!root || !ZorHtmlCurrentSlide(m_marker)) return 0;
    HtmlNodePosition body = HtmlNav::FirstChild(*root);
    if (body.AtEnd()) return 0;
    // The kind of the first child decides whether the model can be pasted at all; the siblings
    // after it are filtered in the loop.
    const int kind = body.node->value.elementId;
    if (kind != kHtmlTextBody && kind != kHtmlPresentationBody && kind != kHtmlSpreadsheetBody) return 0;
    // Lives until the function returns, so the adding of the shapes at the end falls within it.
    CZorHtmlPasteStep step(m_marker);
    // m_placed may hold shapes of an earlier import by the same object, so success is measured
    // against this size.
    const size_t before = m_placed.size();
    std::vector<SharePtr<Form>> held;
    // From here on Place collects into the local list, including the calls made deep inside the
    // builders for drawings in text. The pointer must not outlive the list.
    m_held = &held;
    for (HtmlTreeNode* n = body.node; n && !QelLongWorkCancelled(); n = n->next) {
        // The first body is taken whatever its kind, as it was checked above; later siblings count
        // only when they are text bodies.
        if (n != body.node && n->value.elementId != kHtmlTextBody) continue;
        const CZorHtmlNode* value = HtmlNodePosition{n}.Value();
        const CZorHtmlNode* paragraph = value ? FirstChildWithId(*value, kHtmlParagraph) : nullptr;
        if (!paragraph) continue;
        WarnOfLongPaste(*paragraph);
        ImportParagraphs(*paragraph);
    }
    // Must be cleared before the shapes are placed: with m_held still set, Place would append to
    // held while the loop below walks it, and nothing would reach the slide.
    m_held = nullptr;
    // Cancelled: the slide stays as it was.
    if (QelLongWorkCancelled()) return 0;
    // Adds the shapes in the order they were collected. For one body the text box comes last, as
    // ImportParagraphs places it after the drawings and tables.
    for (const SharePtr<Form>& shape : held)
        Place(shape);
    return m_placed.size() > before ? 1 : 0;
}

// Imports a run of sibling paragraphs: drawings and tables become shapes as they are met, and the
// text of the paragraphs goes into one shared box finished at the end. Returns how many shapes
// Place took, which during ImportIntoSlide means held, not yet added.
int CXHTMLImport::ImportParagraphs(const CZorHtmlNode& firstParagraph)
{
    CZorBaseSlide* slide = ZorHtmlCurrentSlide(m_marker);
    if (!slide) return 0;
    int placed = 0;
    SharePtr<Form> box;
    CZorTextObject* text = nullptr;
    uint16_t offset = 0;
    // Set once the text takes no more. The loop still goes on, so that the drawings and tables of
    // later paragraphs are not lost.
    bool refused = false;
    // A false step ends the walk early. The box is still finished with the text it has, and
    // ImportIntoSlide discards it when the work was cancelled.
    for (HtmlNodePosition p{firstParagraph.place}; !p.AtEnd() && QelLongWorkStep(0.8);
         p = HtmlNav::NextSiblingWithId(p, kHtmlParagraph)) {
        const CZorHtmlNode* paragraph = p.Value();
        if (!paragraph || paragraph->elementId != kHtmlParagraph) break;
        bool hasRuns = false;
        for (HtmlNodePosition c = HtmlNav::FirstChild(*paragraph); !c.AtEnd();
             c = HtmlNodePosition{c.node->next}) {
            const CZorHtmlNode* child = c.Value();
            if (!child) break;
            if (child->elementId == kHtmlRun) {
                // White space alone (the layout between a paragraph's
                // drawings) makes no text box; between words it is kept.
                if (child->text.find_first_not_of(u" \t\r\n") != std::u16string::npos) hasRuns = true;
                continue;
            }
            // Place's result is added as 0 or 1, so an element that could not be built does not
            // count.
            if (IsPlacedElement(child->elementId)) placed += Place(BuildElement(*child));
        }
        // The box is made at the first paragraph with visible text. Paragraphs before it leave no
        // empty lines, and a body without such text gets no box at all.
        if (!refused && !text && hasRuns) {
            // The runs of the paragraphs go into one text box of their own,
            // whose text the marker makes as for a box drawn on the slide.
            std::unique_ptr<CZorShape> made = CreateTextBox(MarkerTheme(m_marker));
            // If the marker gives no text, made is dropped at the end of this block, and the next
            // paragraph with runs tries again.
            if (made) text = ZorHtmlCreateShapeText(m_marker, *made);
            if (text) {
                CZorTextDocumentChanger settings(text);
                settings.SetAutofitKind(ZorAutofitShape);
                // Without wrapping, the layout below can be as wide as the longest line; the width
                // is limited afterwards.
                settings.SetWordWrap(0);
                settings.ApplyToAll(text);
                // Just the ownership moves here: the shape stays at its address, and text goes on
                // pointing to the text made for it.
                box = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(made)));
            }
        }
        if (!text || refused) continue;
        if (!InsertRuns(*paragraph, *text, offset)) {
            refused = true;
            continue;
        }
        // Once the box exists every paragraph that follows is a line of
        // its own, empty ones and those that hold only drawings included.
        if (!HtmlNav::NextSiblingWithId(p, kHtmlParagraph).AtEnd()) {
            // At 0xFFFF another character would wrap the 16-bit offset to 0, so the text ends
            // there. No break follows the last paragraph, which would leave an empty line at the
            // end of the box.
            if (offset == 0xFFFF || !CZorTextInsertChanger(CQelStringW(u"\n")).ApplyAtOffset(text, offset))
                refused = true;
            else
                ++offset;
        }
    }
    // A box exists here only when its text was made, so a body of drawings alone skips this part.
    if (text && !box.IsEmpty()) {
        // Laid out once, the box takes its text's size; it is centred on the
        // page and at most ten centimetres wide.
        box->SetTransform(Qel::Shape::Transformation(
            0, OptRectF{1, 0, 0, Qel::Shape::InchesToUnits(1.0f), Qel::Shape::InchesToUnits(1.0f)},
            Qel::Util::Degree(0.0f)));
        // The host has to be set before the layout, which works on the host's frame; the one inch
        // square given above is just a starting size.
        text->SetHost(dynamic_cast<Qel::Shape::ContentsSite*>(box.Get()));
        // Laid out here at the box's frame: a layout the marker's text
        // creation left pending is made now.
        text->SetLayoutDirty(0);
        text->Relayout(0);
        // Read after the layout, since that is what gives the box its size.
        Qel::Shape::Transformation placement = box->GetTransform();
        const float widest = Qel::Shape::CentimetresToUnits(10.0f);
        // Limited before centring: a box 14 cm wide becomes 10 cm and starts 5 cm left of the
        // centre, where the old width would have put it at 7 cm.
        if (placement.frame.width > widest) placement.frame.width = widest;
        const Qel::Shape::PointF centre = ZorHtmlPasteCentre(m_marker);
        placement.flags = 0;
        placement.rotation = Qel::Util::Degree(0.0f);
        placement.frame.x = centre.x - placement.frame.width / 2;
        placement.frame.y = centre.y - placement.frame.height / 2;
        box->SetTransform(placement);
        placed += Place(box);
    }
    return placed;
}

// Inserts one paragraph's runs and tabs at offset and moves offset past them, then formats the
// inserted range. False means that the text refused a run or would pass its 16-bit limit; what
// went in before stays, without paragraph formatting. A paragraph with no runs is a success. Line
// breaks between paragraphs are up to the caller.
bool CXHTMLImport::InsertRuns(const CZorHtmlNode& paragraph, CZorTextObject& text, uint16_t& offset)
{
    // Kept to tell the paragraph's own text from what was there before: the format range starts
    // here, and a bullet is set only if something was added.
    const uint16_t start = offset;
    // A tab between runs is a tab character in the look of the run before it.
    CZorTextFont font;
    CZorTextBrush brush;
    bool hasBrush = false;
    font.SetSize(10.0f);
    const WCHAR* numberMark = HtmlGetString(paragraph, HtmlParagraphKey::ListMark);
    // A mark of one character is a bullet and is handled as paragraph formatting below; an empty
    // one is no mark. Just a longer one, such as "3.", is written out as text.
    if (numberMark && (!numberMark[0] || !numberMark[1])) numberMark = nullptr;
    for (HtmlNodePosition c = HtmlNav::FirstChild(paragraph); !c.AtEnd();
         c = HtmlNodePosition{c.node->next}) {
        const CZorHtmlNode* run = c.Value();
        if (!run) break;
        const bool tab = run->elementId == kHtmlTab;
        // Empty runs are passed over before the number mark is used up, so the number goes to the
        // first run that has text.
        if (!tab && (run->elementId != kHtmlRun || run->text.empty())) continue;
        std::u16string characters = tab ? std::u16string(u"\t") : run->text;
        // A list item's number (a mark longer than a bullet sign) goes
        // before its first run, in that run's look.
        if (!tab && numberMark)
            characters = std::u16string(numberMark) + u'\t' + std::exchange(characters, {});
        // Cleared after the first run that has text, so the number appears once; a tab ahead of
        // that run does not use it up.
        if (!tab) numberMark = nullptr;
        // The text keeps to its 16-bit offsets: a run that would pass the
        // limit is not inserted, and the import of text stops there.
        if (size_t(offset) + characters.size() >= 0xFFFF) return false;
        // A tab keeps font and brush from the last run. One at the start of a paragraph gets 10
        // points and no colour.
        if (!tab) {
            // Started afresh for each run, because XhtmlApplyCharacterItems only turns attributes
            // on: without this, one bold run would make the rest of the paragraph bold.
            font = CZorTextFont();
            brush = CZorTextBrush();
            RunFont(*m_context, *run, text, font, brush, hasBrush);
        }
        CZorTextInsertChanger insert(CQelStringW(characters.c_str(), int(characters.size())));
        insert.SetFont(&font);
        // A run without a colour gets no brush, so no colour is written over what the text takes
        // by itself.
        if (hasBrush) insert.SetBrush(&brush);
        if (!insert.ApplyAtOffset(&text, offset)) return false;
        // Cannot wrap: the check above keeps the sum below 0xFFFF.
        offset = uint16_t(offset + characters.size());
    }
    // The paragraph's alignment, margin, indent and bullet reach its own
    // text only.
    CZorTextParagraphChanger changer(&text);
    bool change = false;
    const CZorHtmlNode* entry = m_context->FindEntry(
        HtmlTable::ParagraphFormat, HtmlGetInt(paragraph, HtmlParagraphKey::ParagraphFormat, -1));
    // A paragraph without a format entry can still get a bullet from its list mark further down.
    if (entry) {
        const int alignment = XhtmlParagraphAlignment(*entry);
        if (alignment != -1) {
            changer.SetAlignment(alignment);
            change = true;
        }
        // Twice hundredths of a point.
        const auto units = [](LONG value) {
            // The values hold twice the hundredths of a point, hence 200: 14400 / 200 / 72 is one
            // inch.
            return float(double(value) / 200.0 / 72.0 * Qel::Shape::InchesToUnits(1.0f));
        };
        const LONG margin = HtmlGetInt(*entry, HtmlParaFormatKey::MarginLeft, 0);
        // The limit of 288000 is 20 inches. A margin of zero, below zero or past the limit is
        // ignored and the paragraph keeps its own.
        if (margin > 0 && margin <= 2 * 100 * 72 * 20) {
            changer.SetLeftMargin(units(margin));
            change = true;
        }
        const LONG indent = HtmlGetInt(*entry, HtmlParaFormatKey::FirstLineIndent, 0);
        // Unlike the margin, an indent may be negative, for a first line that hangs out to the
        // left, so its size is tested without the sign.
        if (indent != 0 && std::abs(indent) <= 2 * 100 * 72 * 20) {
            changer.SetIndent(units(indent));
            change = true;
        }
    }
    // An Office list item's bullet, or the bullet character its paragraph
    // format gives (a drawing's text), becomes the paragraph's bullet (the
    // symbol font's dot is the bullet sign).
    WORD bullet = 0;
    if (const WCHAR* mark = HtmlGetString(paragraph, HtmlParagraphKey::ListMark); mark && mark[0] && !mark[1])
        bullet = WORD(mark[0]);
    else if (entry)
        bullet = WORD(HtmlGetInt(*entry, HtmlParaFormatKey::BulletChar, 0) & 0xFFFF);
    // A paragraph that added no text gets no bullet, as there is nothing of its own to carry it.
    if (bullet && offset > start) {
        changer.SetBulletKind(ZorBulletCharacter);
        changer.SetBulletCode(bullet == 0x00B7 || bullet == 0xF0B7 ? WORD(0x2022) : bullet);
        change = true;
    }
    // Applied once for all collected settings, and skipped when there are none.
    if (change) {
        // Covers just what this call inserted, so the paragraphs before it keep their own format.
        TextRange range;
        range.start = TextPosition(0, start);
        range.end = TextPosition(0, offset);
        changer.ApplyToRange(&text, range);
    }
    return true;
}

// Fills a text from its start, so it is meant for a text just made. Returns 1 once a paragraph was
// met, even if the text refused to take more; what was inserted until then stays.
int CXHTMLImport::ImportTextBody(const CZorHtmlNode& body, CZorTextObject& text)
{
    if (!FirstChildWithId(body, kHtmlParagraph)) return 0;
    uint16_t offset = 0;
    bool any = false;
    AppendTextBody(body, text, offset, any, 0);
    return any ? 1 : 0;
}

// Appends a body's paragraphs, and those of tables nested in them, to one text. offset and any are
// shared by all levels of the recursion, so the text of a nested cell continues where its parent
// stopped. False, when the text takes no more, ends all levels at once.
bool CXHTMLImport::AppendTextBody(const CZorHtmlNode& body, CZorTextObject& text, uint16_t& offset, bool& any,
                                  int depth)
{
    // Tables nest as deep as the reader made them; the depth only guards
    // the stack.
    if (depth > 64) return true;
    // A body without paragraphs gives a null start, and the loop ends at once with success.
    const CZorHtmlNode* first = FirstChildWithId(body, kHtmlParagraph);
    for (HtmlNodePosition p{first ? first->place : nullptr}; !p.AtEnd();
         p = HtmlNav::NextSiblingWithId(p, kHtmlParagraph)) {
        const CZorHtmlNode* paragraph = p.Value();
        if (!paragraph || paragraph->elementId != kHtmlParagraph) break;
        // The break goes before a paragraph rather than after it, because at this point it is not
        // known whether a nested table or another cell will follow. The first paragraph of the
        // whole text gets none.
        if (any) {
            if (offset == 0xFFFF || !CZorTextInsertChanger(CQelStringW(u"\n")).ApplyAtOffset(&text, offset))
                return false;
            ++offset;
        }
        any = true;
        // The paragraph's own text comes before that of its tables, whatever their order among its
        // children.
        if (!InsertRuns(*paragraph, text, offset)) return false;
        // The drawings of the paragraph become shapes of their own on the
        // slide, as those of a paragraph outside any drawing do.
        for (HtmlTreeNode* c = p.node->firstChild; c; c = c->next)
            if (c->value.elementId >= kHtmlFirstDrawing && c->value.elementId <= kHtmlLastDrawing)
                Place(BuildElement(c->value));
        // A table inside the paragraph (Office HTML nests tables in cells):
        // its cells' text follows, a paragraph for each of theirs.
        for (HtmlNodePosition table = HtmlNav::FindChild(*paragraph, kHtmlTable); !table.AtEnd();
             table = HtmlNav::NextSiblingWithId(table, kHtmlTable))
            for (HtmlNodePosition row = HtmlNav::FindChild(*table.Value(), kHtmlTableRow); !row.AtEnd();
                 row = HtmlNav::NextSiblingWithId(row, kHtmlTableRow))
                for (HtmlNodePosition cell = HtmlNav::FindChild(*row.Value(), kHtmlTableCell); !cell.AtEnd();
                     cell = HtmlNav::NextSiblingWithId(cell, kHtmlTableCell))
                    if (const CZorHtmlNode* cellBody = FirstChildWithId(*cell.Value(), kHtmlTextContainer))
                        if (!AppendTextBody(*cellBody, text, offset, any, depth + 1)) return false;
    }
    return true;
}

// Inserts the model's text into an existing text at offset, the caret, and leaves offset behind
// what was inserted. Only runs and tabs are taken: drawings and tables have no place on this
// route. Returns 0 when there is no text body, and otherwise 1, even when the import stopped part
// way.
int CXHTMLImport::ImportIntoText(CZorTextObject& text, uint16_t& offset)
{
    const CZorHtmlNode* root = m_context->Root();
    const HtmlNodePosition first = root ? HtmlNav::FindChild(*root, kHtmlTextBody) : HtmlNodePosition{};
    if (first.AtEnd()) return 0;
    WarnOfLongTextPaste(*first.node);
    // The first body and each body that follows it, one after the other:
    // their paragraphs are separated by line breaks, the bodies are not.
    for (HtmlNodePosition body = first; !body.AtEnd();
         body = HtmlNav::NextSiblingWithId(body, kHtmlTextBody)) {
        const CZorHtmlNode* start = body.Value() ? FirstChildWithId(*body.Value(), kHtmlParagraph) : nullptr;
        for (HtmlNodePosition p{start ? start->place : nullptr}; !p.AtEnd();
             p = HtmlNav::NextSiblingWithId(p, kHtmlParagraph)) {
            const CZorHtmlNode* paragraph = p.Value();
            // A cancelled paste keeps the text inserted so far, unlike ImportIntoSlide, which then
            // adds nothing.
            if (!paragraph || !QelLongWorkStep(0.8)) return 1;
            // A paragraph without children is no line of the text.
            if (!p.node->firstChild) continue;
            // A paragraph that cannot be inserted ends the import.
            if (!InsertRuns(*paragraph, text, offset)) return 1;
            // The break depends on a later paragraph being there, even one without children: "A"
            // followed by such a paragraph gives "A" and a line break.
            if (HtmlNav::NextSiblingWithId(p, kHtmlParagraph).AtEnd()) continue;
            if (offset == 0xFFFF || !CZorTextInsertChanger(CQelStringW(u"\n")).ApplyAtOffset(&text, offset))
                return 1;
            ++offset;
        }
    }
    return 1;
}

// Turns one model element into a shape, or an empty pointer for an id it does not know or an
// element that could not be built. BuildGroup calls it for its members and is called from it, so
// groups can nest.
SharePtr<Form> CXHTMLImport::BuildElement(const CZorHtmlNode& element)
{
    switch (element.elementId) {
    case kHtmlTable:
        return BuildTable(element);
    case kHtmlPicture:
        return BuildImage(element);
    case kHtmlGroup:
        return BuildGroup(element);
    case kHtmlLine:
        return BuildLine(element);
    case kHtmlRect:
    case kHtmlOval:
    case kHtmlPresetShape:
        return BuildShape(element);
    case kHtmlPolyline:
    case kHtmlFreeform:
        return BuildPolygon(element);
    case kHtmlConnector:
        return BuildConnector(element);
    default:
        return {};
    }
}

// Builds rectangles, ovals and preset shapes in a fixed order: choose the form, place it, set the
// adjust values, then line, fill and text. A preset that cannot be made becomes its fallback
// picture, and without one nothing is returned.
SharePtr<Form> CXHTMLImport::BuildShape(const CZorHtmlNode& element)
{
    const Qel::Shape::Theme* theme = MarkerTheme(m_marker);
    const CZorHtmlNode* position = Child(element, kHtmlLayout);
    const OptRectF frame = PlacedFrame(element);
    const float rotation = XhtmlReadRotation(position);
    SharePtr<Form> shape;
    // Stays 0 for plain rectangles and for ovals, which makes the adjust step below pass them by.
    int type = 0;
    if (element.elementId == kHtmlRect && HtmlGetInt(element, HtmlRectKey::ArcSize, 0) > 0) {
        // A rectangle with an arc size (a VML round rectangle) keeps its
        // rounded corners: the arc size, a percentage of the shorter side,
        // is the round rectangle's adjust value; the flag alone keeps the
        // preset's own.
        type = 2;
        shape = Wrap(CatalogForm(VmlShapeTypeToPreset(type), theme));
    } else if (element.elementId == kHtmlRect) {
        shape = Wrap(CatalogForm(200, nullptr));
    } else if (element.elementId == kHtmlOval) {
        shape = Wrap(CatalogForm(300, nullptr));
    } else {
        type = HtmlGetInt(element, HtmlPresetShapeKey::Preset, 0);
        // These types are dropped at once, without trying the fallback picture.
        if (type >= 32 && type <= 40) return {};
        // A shape type the catalog cannot make travels as its fallback
        // picture, like a type it does not know.
        if (IsSupportedVmlShapeType(type)) {
            shape = Wrap(CatalogForm(VmlShapeTypeToPreset(type), theme));
        } else if (type == 202) {
            // Type 202 is built on the plain rectangle form with its fill and line emptied. A
            // stroke or shading child still applies later and can bring them back.
            shape = Wrap(CatalogForm(200, nullptr));
            if (Qel::Shape::Shape* library = Qel::Shape::ShapeHolder(shape.Get()).Get()) {
                library->SetFill(
                    UniquePtr<Qel::Shape::Brush>::Adopt(std::make_unique<Qel::Shape::EmptyBrush>()));
                auto pen = std::make_unique<Qel::Shape::Pen>();
                pen->SetBrush(
                    UniquePtr<Qel::Shape::Brush>::Adopt(std::make_unique<Qel::Shape::EmptyBrush>()));
                library->SetLine(UniquePtr<Qel::Shape::Pen>::Adopt(std::move(pen)));
            }
        }
        // Reached with an empty shape by types that are not supported and by ones the catalogue
        // failed to make.
        if (shape.IsEmpty()) {
            std::unique_ptr<Qel::Shape::ImageBrush> picture =
                PictureBrush(HtmlGetString(element, HtmlPresetShapeKey::FallbackPath), true);
            if (!picture) return {};
            shape = Wrap(Qel::Shape::Picture::CreatePicture(std::move(picture), false));
            if (!shape.IsEmpty()) SetPlacement(*shape, frame, rotation);
            // Returned here because the picture already shows the shape's look and text; line,
            // fill and text body are not applied to it.
            return shape;
        }
    }
    if (shape.IsEmpty()) return {};
    // Placed before its text is made, so that the layout at the end works with the final frame.
    SetPlacement(*shape, frame, rotation);
    if (type == 2 && element.elementId == kHtmlRect) {
        const LONG percent = HtmlGetInt(element, HtmlRectKey::ArcSize, 0);
        // A value of 1 is the flag alone. From 2 to 100 the percentage is turned into 21600ths: 25
        // gives 5400. Past 100 the preset keeps its own rounding.
        if (percent > 1 && percent <= 100)
            SetVmlAdjustValues({int32_t(percent * 21600 / 100)}, type,
                               Qel::Shape::ShapeHolder(shape.Get()).Get());
    } else if (type && IsSupportedVmlShapeType(type)) {
        std::vector<int32_t> adjust;
        ReadHtmlIntArray(element, HtmlPresetShapeKey::Adjustments, adjust);
        // At most eight adjust values are passed on; longer lists are cut.
        if (adjust.size() > 8) adjust.resize(8);
        if (!adjust.empty()) SetVmlAdjustValues(adjust, type, Qel::Shape::ShapeHolder(shape.Get()).Get());
    }
    // Applied after the form's defaults are in place, so what the element gives replaces them and
    // what it leaves out stays.
    ApplyLine(*shape, element, theme);
    ApplyFill(*shape, element);
    // The text body: a text object hosted by the shape, its body settings
    // from the position child and the text body.
    const CZorHtmlNode* body = Child(element, kHtmlTextContainer);
    CZorBaseSlide* slide = ZorHtmlCurrentSlide(m_marker);
    auto* slideShape = dynamic_cast<IZorShape*>(shape.Get());
    // A body without a paragraph makes no text, so the shape stays free of an empty one.
    if (body && slide && slideShape && FirstChildWithId(*body, kHtmlParagraph)) {
        if (CZorTextObject* text = CreatePageText(*slideShape, *slide)) {
            CZorTextDocumentChanger settings(text);
            // Wrapping and autofit are switched on when the position asks for them, and otherwise
            // left as the new text has them.
            if (position && HtmlGetInt(*position, HtmlShapeLayoutKey::Wrapped, 0)) settings.SetWordWrap(1);
            if (position && HtmlGetInt(*position, HtmlShapeLayoutKey::FitShapeToText, 0))
                settings.SetAutofitKind(ZorAutofitShape);
            const LONG direction = HtmlGetInt(*body, HtmlContainerKey::Flow, 0);
            // Flow values 0 and 4 are laid out horizontally, all others vertically.
            settings.SetVertical(direction != 0 && direction != 4);
            settings.ApplyToAll(text);
            ImportTextBody(*body, *text);
            // A written text anchor wins over a rectangle's vertical position.
            const LONG anchor =
                !position ? 0
                : element.elementId == kHtmlRect &&
                        HtmlGetInt(*position, HtmlShapeLayoutKey::TextAnchorVertical, -1) == -1
                    ? HtmlGetInt(*position, HtmlShapeLayoutKey::VerticalAlign, 0)
                    : HtmlGetInt(*position, HtmlShapeLayoutKey::TextAnchorVertical, 0);
            // The anchor is 0 without a position. A rectangle without a text anchor uses its
            // VerticalAlign value; the other shapes then use 0.
            SetTextAnchor(int(anchor), text->GetDocument());
            AttachDocumentLevelStyles(m_marker, *text);
            // Comes last, so that one layout takes in the settings, the text, the anchor and the
            // level styles.
            text->Relayout(0);
        }
    }
    return shape;
}

// Builds a straight line from its end points or its frame. The size read from the position counts
// only when no end point is given.
SharePtr<Form> CXHTMLImport::BuildLine(const CZorHtmlNode& element)
{
    // A line without its line child is not imported.
    if (!Child(element, kHtmlStroke)) return {};
    const CZorHtmlNode* position = Child(element, kHtmlLayout);
    OptRectF frame;
    XhtmlReadPlacement(position, frame);
    // The line runs between its two end points; a line that gives none runs
    // across its frame.
    if (HtmlGetInt(element, HtmlLineKey::EndX, INT32_MIN) != INT32_MIN ||
        HtmlGetInt(element, HtmlLineKey::EndY, INT32_MIN) != INT32_MIN) {
        // INT32_MIN marks an absent end, since 0 is a valid coordinate. One end coordinate is
        // enough to come here, and the missing values read as 0.
        const float x0 = XhtmlLengthToUnits(HtmlGetInt(element, HtmlLineKey::StartX, 0));
        const float y0 = XhtmlLengthToUnits(HtmlGetInt(element, HtmlLineKey::StartY, 0));
        frame.x = x0;
        frame.y = y0;
        frame.width = XhtmlLengthToUnits(HtmlGetInt(element, HtmlLineKey::EndX, 0)) - x0;
        frame.height = XhtmlLengthToUnits(HtmlGetInt(element, HtmlLineKey::EndY, 0)) - y0;
    }
    SharePtr<Form> shape = Wrap(CatalogForm(100, nullptr));
    if (shape.IsEmpty()) return {};
    // Done after the ends are set, because they are relative to the position: a start of 3600 with
    // a Left of 7200 begins 1.5 inches from the edge.
    XhtmlApplyOffsets(frame, position);
    SetPlacement(*shape, frame, XhtmlReadRotation(position));
    ApplyLine(*shape, element, MarkerTheme(m_marker));
    return shape;
}

// Kind 1 makes preset 103, kind 2 makes 107, and any other value the straight 101. The connector
// is placed by its frame and is not attached to other shapes here.
SharePtr<Form> CXHTMLImport::BuildConnector(const CZorHtmlNode& element)
{
    const LONG kind = HtmlGetInt(element, HtmlConnectorKey::Kind, 0);
    Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    if (!engine || !engine->catalog) return {};
    SharePtr<Form> shape = Wrap(engine->catalog->CreateConnection(kind == 1   ? 103
                                                                  : kind == 2 ? 107
                                                                              : 101,
                                                                  nullptr));
    if (shape.IsEmpty()) return {};
    // The rotation is always 0: a connector's position child gives its frame and no turn.
    SetPlacement(*shape, PlacedFrame(element), 0.0f);
    ApplyLine(*shape, element, MarkerTheme(m_marker));
    return shape;
}

// Builds polylines and freeforms as a path of their own. The points are converted to units, scaled
// from the box they span into the element's frame, and joined by lines or cubic curves; the path
// then replaces the geometry of a plain rectangle form.
SharePtr<Form> CXHTMLImport::BuildPolygon(const CZorHtmlNode& element)
{
    using Qel::Shape::PathCommandList;
    const LONG count = HtmlGetInt(element, HtmlPolylineKey::PointCount, 0);
    std::vector<std::pair<int32_t, int32_t>> pairs;
    if (count <= 0 || !ReadHtmlPointArray(element, pairs)) return {};
    // PointCount is an upper limit: extra pairs are cut off, while fewer pairs than stated are
    // taken as they are.
    if (pairs.size() > size_t(count)) pairs.resize(size_t(count));
    // The points in whole document units, and the box they span with the
    // origin.
    struct Point
    {
        float x, y;
        bool control;
    };
    std::vector<Point> points;
    // Starting from 0 keeps the origin in the box. With x from 3600 to 7200 the box runs from 0 to
    // 7200, so the first point lands in the middle of the frame and not at its left edge.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& [x, y] : pairs) {
        const Point p{std::trunc(XhtmlLengthToUnits(x)), std::trunc(XhtmlLengthToUnits(y)), false};
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
        points.push_back(p);
    }
    // A curve's segment kinds: 1 makes the next two points the controls of
    // a cubic segment.
    if (element.elementId == kHtmlFreeform) {
        std::vector<int32_t> kinds;
        ReadHtmlIntArray(element, HtmlFreeformKey::SegmentKinds, kinds);
        // The index of the point a segment starts from. A curve moves it by three, to its end
        // point, and other kinds by one: kinds 1, 0 over five points mark points 1 and 2 and end
        // at 4.
        size_t at = 0;
        for (const int32_t kind : kinds) {
            if (at >= points.size()) break;
            // A curve needs three more points, two controls and an end. With fewer left it is
            // treated as a line, so no index runs past the list.
            if (kind == 1 && at + 3 < points.size()) {
                points[at + 1].control = points[at + 2].control = true;
                at += 3;
            } else {
                ++at;
            }
        }
    }
    const CZorHtmlNode* position = Child(element, kHtmlLayout);
    OptRectF frame;
    XhtmlReadPlacement(position, frame);
    // Scaled into the frame; a side the points do not span keeps its values.
    for (Point& p : points) {
        // With a frame 914400 wide and points from 0 to 300, x = 100 becomes 304800. The test
        // avoids a division by zero for points in one line.
        if (maxX != minX) p.x = std::trunc(frame.width * (p.x - minX) / (maxX - minX));
        if (maxY != minY) p.y = std::trunc(frame.height * (p.y - minY) / (maxY - minY));
    }
    auto path = std::make_unique<PathCommandList>();
    // The path's own size equals the frame, so its coordinates and the shape's units are the same.
    path->width = frame.width;
    path->height = frame.height;
    path->fillMode = 0;
    path->stroke = true;
    const auto at = [&](size_t i) {
        return Qel::Shape::GuidePoint::FromDocumentUnitsXY(points[i].x, points[i].y);
    };
    path->MoveTo(at(0));
    for (size_t i = 1; i < points.size();) {
        // Reads the first control, the second and the end together. A control mark too near the
        // end of the list falls through to a plain line.
        if (points[i].control && i + 2 < points.size()) {
            path->CubicBezTo(at(i), at(i + 1), at(i + 2));
            i += 3;
        } else {
            path->LineTo(at(i));
            ++i;
        }
    }
    // An outline that returns to its first point is closed, so the corner there is joined. The
    // points were cut to whole units, which makes the exact comparison work. A lone point is not
    // closed.
    if (points.size() > 1 && points.back().x == points.front().x && points.back().y == points.front().y)
        path->Close();
    SharePtr<Form> shape = Wrap(CatalogForm(200, nullptr));
    Qel::Shape::Shape* library = Qel::Shape::ShapeHolder(shape.Get()).Get();
    if (!library) return {};
    library->SetPathList(
        Qel::Shape::PathList::CreateWith(Qel::Shape::PathCommandListPtr::Adopt(std::move(path))));
    // A drawn outline is no preset.
    Qel::Shape::ShapeGeometry own = library->GetEffectiveGeometry();
    // The effective geometry still describes the rectangle the form was made from; without
    // clearing its preset and handles the shape would go on being treated as that preset.
    own.presetType = 0;
    own.adjustHandles = SharePtr<Qel::Shape::AdjustList>();
    library->SetGeometry(own);
    // Connectors attach to it at the middles of its frame's sides.
    library->SetConnectionSites(MakeRectangleConnectionSites());
    // The offsets come after the scaling, which needs the size alone.
    XhtmlApplyOffsets(frame, position);
    SetPlacement(*shape, frame, XhtmlReadRotation(position));
    const Qel::Shape::Theme* theme = MarkerTheme(m_marker);
    ApplyLine(*shape, element, theme);
    ApplyFill(*shape, element);
    return shape;
}

// Builds a picture shape from the element's file, with crop, brightness, contrast and colour mode
// set on its brush. Without a readable picture there is no shape.
SharePtr<Form> CXHTMLImport::BuildImage(const CZorHtmlNode& element)
{
    const CZorHtmlNode* position = Child(element, kHtmlLayout);
    std::unique_ptr<Qel::Shape::ImageBrush> brush =
        PictureBrush(HtmlGetString(element, HtmlPictureKey::Path), true);
    if (!brush) return {};
    // The crop, as fractions of the picture's size.
    const auto fraction = [&](HtmlPictureKey key, HtmlPictureKey size) {
        // A crop of 1500 from a width of 6000 gives 0.25. Without the picture's size the fraction
        // cannot be formed, and that side is not cropped.
        const LONG whole = HtmlGetInt(element, size, 0);
        return whole ? float(HtmlGetInt(element, key, 0)) / float(whole) : 0.0f;
    };
    Qel::Shape::Render::OffsetRect crop;
    crop.left = fraction(HtmlPictureKey::CropLeft, HtmlPictureKey::PictureWidth);
    crop.right = fraction(HtmlPictureKey::CropRight, HtmlPictureKey::PictureWidth);
    crop.top = fraction(HtmlPictureKey::CropTop, HtmlPictureKey::PictureHeight);
    crop.bottom = fraction(HtmlPictureKey::CropBottom, HtmlPictureKey::PictureHeight);
    brush->SetSourceRect(crop);
    const LONG brightness = HtmlGetInt(element, HtmlPictureKey::Brightness, 0),
               contrast = HtmlGetInt(element, HtmlPictureKey::Contrast, 0);
    const LONG mode = HtmlGetInt(element, HtmlPictureKey::ColourMode, 0);
    // The luminance always (a picture without brightness and contrast gets
    // one that changes nothing), then the colour mode.
    {
        auto effects = Qel::Shape::Effects::Create();
        if (effects) {
            // Brightness and contrast are hundredths: 25 becomes 0.25.
            effects->Set(SharePtr<Qel::Shape::Effect>::Adopt(std::unique_ptr<Qel::Shape::Effect>(
                Qel::Shape::Luminance::Create(float(brightness) / 100.0f, float(contrast) / 100.0f))));
            // Mode 1 is greyscale and mode 2 black and white, split at half brightness; other
            // modes add nothing.
            if (mode == 1)
                effects->Set(SharePtr<Qel::Shape::Effect>::Adopt(
                    std::unique_ptr<Qel::Shape::Effect>(Qel::Shape::Grayscale::Create())));
            else if (mode == 2)
                effects->Set(SharePtr<Qel::Shape::Effect>::Adopt(
                    std::unique_ptr<Qel::Shape::Effect>(Qel::Shape::BiLevel::Create(0.5f))));
            brush->SetEffects(std::move(effects));
        }
    }
    SharePtr<Form> shape = Wrap(Qel::Shape::Picture::CreatePicture(std::move(brush), false));
    if (shape.IsEmpty()) return {};
    SetPlacement(*shape, PlacedFrame(element), XhtmlReadRotation(position));
    return shape;
}

// Builds the members first and makes a group when at least two of them succeeded. Members that
// cannot be built are left out without giving up the rest.
SharePtr<Form> CXHTMLImport::BuildGroup(const CZorHtmlNode& element)
{
    std::vector<SharePtr<Form>> members;
    for (HtmlNodePosition c = HtmlNav::FirstDrawingChild(element); !c.AtEnd();
         c = HtmlNav::NextDrawingSibling(c)) {
        const CZorHtmlNode* child = c.Value();
        if (!child) break;
        SharePtr<Form> member = BuildElement(*child);
        if (!member.IsEmpty()) members.push_back(member);
    }
    // A single member stays a shape of its own.
    if (members.size() == 1) return members.front();
    if (members.empty()) return {};
    SharePtr<Form> group = Wrap(Qel::Shape::Group::CreateGroup());
    if (group.IsEmpty()) return {};
    // The members' frames are relative to the group's corner.
    const CZorHtmlNode* position = Child(element, kHtmlLayout);
    OptRectF origin;
    XhtmlReadPlacement(position, origin);
    XhtmlApplyOffsets(origin, position);
    for (const SharePtr<Form>& member : members) {
        // The builders gave the members frames relative to the group, so the group's corner is
        // added before they join it. A group at 7200 moves a member at 3600 to 1.5 inches.
        Qel::Shape::Transformation t = member->GetTransform();
        t.frame.x += origin.x;
        t.frame.y += origin.y;
        member->SetTransform(t);
        group->AppendChild(member);
    }
    // The group's frame comes from its members, so it must wait until they have all been moved and
    // appended; the size in the position child is not used.
    Qel::Shape::FitGroupToChildren(*group);
    Qel::Shape::Transformation t = group->GetTransform();
    // Set after the fit and on the group alone, so the members keep their own rotations and turn
    // with it.
    if (const float rotation = XhtmlReadRotation(position); rotation != 0.0f)
        t.rotation = Qel::Util::Degree(rotation);
    group->SetTransform(t);
    return group;
}

// Builds a table of the stated size, then goes through the source cells and sets borders, merges,
// sizes, fill, text and anchor on the grid cell each one names. An empty pointer is returned for a
// table without rows or columns, a failed creation or a cancelled paste.
SharePtr<Form> CXHTMLImport::BuildTable(const CZorHtmlNode& element)
{
    using namespace Qel::Shape::Table;
    const LONG sourceRows = HtmlGetInt(element, HtmlTableKey::Rows, 0),
               sourceColumns = HtmlGetInt(element, HtmlTableKey::Columns, 0);
    if (sourceRows <= 0 || sourceColumns <= 0) return {};
    // A paste builds at most the table the HTML formatter builds; the cells
    // beyond it are left out rather than the table refused.
    int keptRows = int(std::min<LONG>(sourceRows, INT32_MAX)),
        keptColumns = int(std::min<LONG>(sourceColumns, INT32_MAX));
    // Lowers the two counts in place; everything below uses the bounded values, except for the
    // progress, which goes by the source rows.
    HtmlPasteTableBound(keptRows, keptColumns);
    const LONG rows = keptRows, columns = keptColumns;
    const float inch = ImportUnitsPerInch();
    // A provisional frame of one inch square; the real one is set at the end.
    const Qel::Shape::Transformation start(0, OptRectF{1, 0, 0, inch, inch}, Qel::Util::Degree(0.0f));
    std::unique_ptr<Table> made =
        Table::CreateSizedTable(uint32_t(rows), uint32_t(columns), start, {}, {}, false, false);
    if (!made) return {};
    // Taken before made is handed to the graphic frame: the frame then owns the table, and this
    // pointer is how the rest of the function reaches it.
    Table* table = made.get();
    const SharePtr<Form> frameForm = SharePtr<Form>::Adopt(Qel::Shape::GraphicFrame::CreateGraphicFrame(
        SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(made)))));
    std::unique_ptr<CZorShape> wrapped = frameForm.IsEmpty() ? nullptr : NewZorShape(frameForm);
    if (!wrapped) return {};
    SharePtr<Form> shape = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(wrapped)));
    CZorBaseSlide* slide = ZorHtmlCurrentSlide(m_marker);
    // The column widths, edited in place through this reference. The indexes stay in range because
    // cells outside the bounded table are skipped.
    std::vector<float>& grid = table->GetData().grid;
    bool mergedFirstRow = false;
    LONG sourceRow = 0;
    for (HtmlNodePosition r = HtmlNav::FindChild(element, kHtmlTableRow); !r.AtEnd();
         r = HtmlNav::NextSiblingWithId(r, kHtmlTableRow)) {
        // Tables use the last fifth of the progress: row index 5 of 10 reports 0.9. A false step
        // gives up the whole table, so no half-filled one is returned.
        if (!QelLongWorkStep(0.8 + 0.2 * double(sourceRow++) / double(sourceRows))) return {};
        for (HtmlNodePosition c = HtmlNav::FindChild(r.node->value, kHtmlTableCell); !c.AtEnd();
             c = HtmlNav::NextSiblingWithId(c, kHtmlTableCell)) {
            const CZorHtmlNode* cellNode = c.Value();
            if (!cellNode) break;
            const LONG row = HtmlGetInt(*cellNode, HtmlCellKey::GridRow, 0),
                       column = HtmlGetInt(*cellNode, HtmlCellKey::GridColumn, 0);
            // Cells name their own grid position, so leaving some out does not shift the others.
            if (row < 0 || column < 0 || row >= rows || column >= columns) continue;
            const CellPtr cell = table->GetCell(uint32_t(row), uint32_t(column));
            if (!cell.Get()) continue;
            const CZorHtmlNode* border =
                m_context->FindEntry(HtmlTable::Border, HtmlGetInt(*cellNode, HtmlCellKey::Border, -1));
            // Written as a function because a merged range needs the same borders on its covered
            // cells. A cell without a border entry keeps the table's own pens.
            const auto applyBorders = [&](Cell& target) {
                if (!border) return;
                // The four edges, then the diagonals the entry draws (both
                // in the one diagonal look).
                static constexpr struct
                {
                    // The table's pen number, which is not in the order of the list: top is 1,
                    // left 0, bottom 3 and right 2.
                    int pen;
                    HtmlBorderKey style, width, colour;
                    HtmlBorderKey drawn; // a diagonal's switch; the edges' own style key
                } kSides[] = {
                    {1, HtmlBorderKey::KindTop, HtmlBorderKey::WidthTop, HtmlBorderKey::ColourTop,
                     HtmlBorderKey::KindTop},
                    {0, HtmlBorderKey::KindLeft, HtmlBorderKey::WidthLeft, HtmlBorderKey::ColourLeft,
                     HtmlBorderKey::KindLeft},
                    {3, HtmlBorderKey::KindBottom, HtmlBorderKey::WidthBottom, HtmlBorderKey::ColourBottom,
                     HtmlBorderKey::KindBottom},
                    {2, HtmlBorderKey::KindRight, HtmlBorderKey::WidthRight, HtmlBorderKey::ColourRight,
                     HtmlBorderKey::KindRight},
                    {Qel::Shape::Table::kPenTlToBr, HtmlBorderKey::DiagonalKind, HtmlBorderKey::DiagonalWidth,
                     HtmlBorderKey::DiagonalColour, HtmlBorderKey::DiagonalDown},
                    {Qel::Shape::Table::kPenBlToTr, HtmlBorderKey::DiagonalKind, HtmlBorderKey::DiagonalWidth,
                     HtmlBorderKey::DiagonalColour, HtmlBorderKey::DiagonalUp}};
                // Indexed by border style 1 to 7; style 2, for example, gives dash 3. Styles 8 to
                // 17 use dash 0, and any other style leaves the pen's dash alone.
                static constexpr int kDash[] = {0, 0, 3, 2, 6, 7, 5, 2};
                for (const auto& side : kSides) {
                    const bool diagonal = side.pen >= Qel::Shape::Table::kPenTlToBr;
                    // A diagonal is drawn only when its own switch is on; an edge is always
                    // written.
                    if (diagonal && HtmlGetInt(*border, side.drawn, 0) == 0) continue;
                    UniquePtr<Qel::Shape::Pen> current = target.GetBorderPen(side.pen);
                    // Starts from a copy of the cell's present pen, so that properties the border
                    // entry does not give, such as a width of 0, stay as they were.
                    auto pen = current.Get() ? std::make_unique<Qel::Shape::Pen>(*current)
                                             : std::make_unique<Qel::Shape::Pen>();
                    const LONG style = HtmlGetInt(*border, side.style, 0);
                    if (style >= 1 && style <= 17)
                        pen->SetDashStyle(Qel::Shape::Render::DashStyle(style < 8 ? kDash[style] : 0));
                    // An edge without a colour reads as -1 and is drawn black, and a diagonal
                    // without one is black as well.
                    const LONG colour = HtmlGetInt(*border, side.colour, diagonal ? 0 : -1);
                    pen->SetBrush(UniquePtr<Qel::Shape::Brush>::Adopt(
                        Qel::Shape::SolidBrush::Create(ColourOf(colour == -1 ? 0 : colour))));
                    if (const LONG width = HtmlGetInt(*border, side.width, 0); width > 0)
                        pen->SetWidth(XhtmlLengthToUnits(width));
                    target.SetBorderPen(side.pen, UniquePtr<Qel::Shape::Pen>::Adopt(std::move(pen)));
                }
            };
            applyBorders(*cell);
            // Merges: the first cell of the range carries the spans, the
            // others are continuations.
            const LONG rowSpan =
                std::clamp<LONG>(HtmlGetInt(*cellNode, HtmlCellKey::RowSpan, 1), 1, rows - row);
            // Spans are cut at the table's edge: a span of 4 at column 3 of 5 becomes 2. A missing
            // or smaller value counts as 1.
            const LONG columnSpan =
                std::clamp<LONG>(HtmlGetInt(*cellNode, HtmlCellKey::ColumnSpan, 1), 1, columns - column);
            // A non-zero IgnoreColumnSpan switches off the whole merge, its row span included.
            const bool merged =
                (rowSpan > 1 || columnSpan > 1) && !HtmlGetInt(*cellNode, HtmlCellKey::IgnoreColumnSpan, 0);
            if (merged) {
                // A 2 by 2 range at row 0, column 0 marks the first cell with both spans, the one
                // to its right with rowSpan 2 and hMerge, the one below with gridSpan 2 and
                // vMerge, and the last with both merge flags.
                for (LONG rr = row; rr < std::min<LONG>(row + rowSpan, rows); ++rr)
                    for (LONG cc = column; cc < std::min<LONG>(column + columnSpan, columns); ++cc) {
                        const CellPtr covered = table->GetCell(uint32_t(rr), uint32_t(cc));
                        if (!covered.Get()) break;
                        if (rr == row)
                            covered->rowSpan = uint32_t(rowSpan);
                        else
                            covered->vMerge = true;
                        if (cc == column)
                            covered->gridSpan = uint32_t(columnSpan);
                        else
                            covered->hMerge = true;
                        applyBorders(*covered);
                    }
                // Remembered for the widths below: after a merge in the first row, a cell in a
                // later row that gives no width sets its column to one inch.
                if (row == 0) mergedFirstRow = true;
            }
            // Sizes: a merged cell's width covers its columns and is not
            // one column's width (nor its height one row's).
            if (const LONG width = HtmlGetInt(*cellNode, HtmlCellKey::Width, 0);
                width > 0 && !(merged && columnSpan > 1))
                grid[size_t(column)] = XhtmlLengthToUnits(width);
            else if (width == 0 && mergedFirstRow && row != 0)
                grid[size_t(column)] = ImportUnitsPerInch();
            // Cells of one row may give different heights, and the last one read stays.
            if (const LONG height = HtmlGetInt(*cellNode, HtmlCellKey::Height, 0);
                height > 0 && !(merged && rowSpan > 1))
                if (const auto& rowData = table->GetRow(uint32_t(row)); rowData.Get())
                    rowData->height = XhtmlLengthToUnits(height);
            // Only the cell that owns the entry is filled; the covered cells of a merge get
            // borders but no fill. Without an entry, or with an unknown fill kind, the cell keeps
            // its own fill.
            if (const CZorHtmlNode* shading =
                    m_context->FindEntry(HtmlTable::Shading, HtmlGetInt(*cellNode, HtmlCellKey::Shading, -1)))
                if (std::unique_ptr<Qel::Shape::Brush> brush = XhtmlMakeFillBrush(*shading))
                    cell->SetFill(UniquePtr<Qel::Shape::Brush>::Adopt(std::move(brush)));
            // The cell's text.
            if (const CZorHtmlNode* body = Child(*cellNode, kHtmlTextContainer); body && slide) {
                // Made in the page's text context: the presentation's
                // line-breaking rules, the page's kind and its master's faces.
                CZorTextFontManager* fonts = TextFontManagerObject();
                // Held in a local variable because the text is created from a pointer into its
                // settings.
                const SharePtr<KinsokuHolder> rules = slide->GetKinsoku();
                std::unique_ptr<CZorTextObject> text =
                    CZorTextObject::Create(fonts ? &fonts->GetFaceNameTable() : nullptr, cell.Get(),
                                           rules.Get() ? &rules->settings : nullptr, slide->GetPageType(),
                                           MasterFaceKey(slide->GetMasterId()));
                if (text) {
                    // The pointer is kept before the cell takes over the text. The text is filled
                    // once it belongs to the cell, and drawings found in it go through Place as
                    // shapes of their own.
                    CZorTextObject* target = text.get();
                    cell->SetContents(std::move(text));
                    ImportTextBody(*body, *target);
                }
            }
            const LONG anchor = HtmlGetInt(*cellNode, HtmlCellKey::VerticalAlign, 0);
            // Value 1 is the middle and 2 the bottom; a missing or other value is the top.
            cell->anchor = anchor == 1 ? kCellAnchorCenter : anchor == 2 ? kCellAnchorBottom : kCellAnchorTop;
            cell->anchorCentered = false;
        }
    }
    // The frame: the table's width, and its height or 36 points a row.
    const LONG width = HtmlGetInt(element, HtmlTableKey::Width, 0),
               height = HtmlGetInt(element, HtmlTableKey::Height, 0);
    // Without a height, three rows get 3 * 3600 = 10800, which is 108 points or 1.5 inches.
    OptRectF frame{1, 0, 0, XhtmlLengthToUnits(width),
                   height > 0 ? XhtmlLengthToUnits(height) : XhtmlLengthToUnits(3600.0 * rows)};
    // A pasted table is centred on the paste point; no position child is read for it.
    const Qel::Shape::PointF centre = ZorHtmlPasteCentre(m_marker);
    frame.x = centre.x - frame.width / 2;
    frame.y = centre.y - frame.height / 2;
    SetPlacement(*shape, frame, 0.0f);
    shape->SetLocked(8, true);
    return shape;
}

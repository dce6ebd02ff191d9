/*
 * Reads picture shapes of VML into picture nodes and writes such nodes back. ReadVmlPicture first
 * lets ReadImageData settle the source (path resolved, compressed metafile unpacked, picture
 * measured for the crops) and appends to the document tree only when that returns true.
 * WriteVmlPicture runs the other way: WriteImageData packs metafiles through PackImageFile and
 * turns the crops back into fractions. Both directions share the table of crop attributes and
 * MeasureVmlPicture, so a crop needs a measurable picture file either way. Temporary packed copies
 * are recorded in the caller's VmlPackedImages.
 */
#include "formats/html/vml/vmlimagedata.h"

#include "formats/html/css/cssdeclarations.h"
#include "formats/html/css/cssvalues.h"
#include "formats/html/css/htmlformatcss.h"
#include "formats/html/html/htmlreader.h"
#include "formats/html/htmltext.h"
#include "formats/html/vml/vmlshapes.h"
#include "platform/base/convert.h"
#include "platform/base/readfile.h"
#include "platform/base/tempfile.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/metafile.h"

#include <fcntl.h>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The image data's crop attributes: each a 16.16 fraction of the picture's
// width (across) or height, kept as pixels of the picture.
struct VmlCrop
{
    const char* name;
    HtmlPictureKey key;
    bool across;
};
constexpr VmlCrop kVmlCrops[] = {{"cropleft", HtmlPictureKey::CropLeft, true},
                                 {"cropright", HtmlPictureKey::CropRight, true},
                                 {"croptop", HtmlPictureKey::CropTop, false},
                                 {"cropbottom", HtmlPictureKey::CropBottom, false}};

// The extension of the path's file name with its dot ("" without one).
std::u16string_view VmlImageExtension(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"/\\");
    const size_t name = slash == std::u16string_view::npos ? 0 : slash + 1;
    const size_t dot = path.rfind(u'.');
    // A dot inside a folder name is no extension: "a.b/c" gives none.
    return dot == std::u16string_view::npos || dot < name ? std::u16string_view() : path.substr(dot);
}

// The file name without folder and extension.
std::u16string_view VmlImageTitle(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"/\\");
    std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? name : name.substr(0, dot);
}

bool VmlIsTrue(const pugi::xml_attribute& attribute)
{
    return attribute && EqualsAsciiNoCase(QelUtf8ToUtf16(attribute.value()), u"t");
}

// The local name of a qualified XML name.
std::string_view VmlLocalName(const char* name)
{
    const std::string_view full(name);
    const size_t colon = full.find(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

// A 16.16 number written with the suffix f, or a plain number, as 16.16.
double VmlFixedValue(std::u16string_view text)
{
    const size_t f = text.find(u'f');
    // The suffix form already is 16.16, so "32768f" and the plain "0.5" both give 32768.
    if (f != std::u16string_view::npos) return std::trunc(ParseCssLength(text.substr(0, f)));
    return ParseCssLength(text) * 65536.0;
}

LONG VmlClampPercent(double value)
{
    // NaN is the one value unequal to itself; it is caught here because clamp would pass it on to
    // an undefined conversion.
    if (!(value == value)) return 0;
    return LONG(std::clamp(value, -100.0, 100.0));
}

// The f in the formats is literal text after the number. The unsigned form wraps a negative value
// modulo 2^32, so -65536 becomes "4294901760f".
std::string VmlFixedText(int64_t value, bool isUnsigned)
{
    char text[32];
    if (isUnsigned)
        std::snprintf(text, sizeof text, "%uf", uint32_t(value));
    else
        std::snprintf(text, sizeof text, "%df", int32_t(value));
    return text;
}

} // namespace

// The src URLs of the written VML point to these files, so the holder has to live until they have
// been read.
VmlPackedImages::~VmlPackedImages()
{
    for (const std::string& path : m_paths)
        std::remove(path.c_str());
}

bool IsVmlPictureElement(const pugi::xml_node& element)
{
    const std::string_view name(element.name());
    if (name == "v:image") return true;
    return name == "v:shape" && std::string_view(element.attribute("type").value()) == "#_x0000_t75";
}

std::u16string UnpackImageFile(const std::u16string& path)
{
    const std::u16string_view extension = VmlImageExtension(path);
    const bool emz = EqualsAsciiNoCase(extension, u".emz");
    if (!emz && !EqualsAsciiNoCase(extension, u".wmz")) return path;
    int fd = -1;
    const std::string made = QelCreateTempFile("XHIm", emz ? "emf" : "wmf", &fd);
    if (made.empty()) return {};
    // Only the name is needed from here on, since GunzipFile is given the path; a failed close
    // counts as a failed copy.
    const bool closed = ::close(fd) == 0;
    const std::u16string target = QelUtf8ToUtf16(made);
    struct stat info
    {};
    // Unpacking comes before stat, whose size test turns an empty result into a failure as well.
    // Each failure deletes the file made above.
    if (!closed || !GunzipFile(path, target, kMaxUnpackedImageBytes) || ::stat(made.c_str(), &info) != 0 ||
        info.st_size == 0) {
        ::unlink(made.c_str());
        return {};
    }
    return target;
}

std::u16string PackImageFile(const std::u16string& path, VmlPackedImages& packed,
                             const std::u16string& folder)
{
    const std::u16string_view extension = VmlImageExtension(path);
    const bool emf = EqualsAsciiNoCase(extension, u".emf");
    if (!emf && !EqualsAsciiNoCase(extension, u".wmf")) return path;
    std::string made;
    if (folder.empty()) {
        made = QelCreateTempFile("XHIm", emf ? "emz" : "wmz");
    } else {
        // A new name of the folder's own, never one of the user's files.
        std::string pattern = QelUtf16ToUtf8(folder) + (emf ? "/XHImXXXXXX.emz" : "/XHImXXXXXX.wmz");
        // The 4 is the length of the ending ".emz" or ".wmz", which mkstemps keeps while it
        // replaces the six X before it. It also creates the file, so the name is taken before
        // GzipFile fills it.
        const int fd = ::mkstemps(pattern.data(), 4);
        if (fd >= 0 && ::close(fd) == 0) made = pattern;
    }
    if (made.empty()) return {};
    const std::u16string target = QelUtf8ToUtf16(made);
    // The target comes first here, the reverse of GunzipFile.
    if (!GzipFile(target, path)) {
        std::remove(made.c_str());
        return {};
    }
    // Only temporary copies are recorded; a copy in the folder must outlive the holder, which
    // would delete it.
    if (folder.empty()) packed.Add(made);
    return target;
}

bool MeasureVmlPicture(const std::string& path, LONG& width, LONG& height)
{
    using namespace Qel::Gdiplus;
    width = height = 0;
    if (path.empty()) return false;
    std::vector<BYTE> bytes;
    if (FAILED(QelReadRegularFile(path, kHtmlMaxPictureBytes, bytes)) || bytes.empty()) return false;
    double w = 0, h = 0, dpiX = 0, dpiY = 0;
    std::unique_ptr<Image> image(Image::FromMemory(bytes.data(), bytes.size()));
    std::unique_ptr<Metafile> metafile;
    // Bytes that Image does not take are tried as an enhanced metafile, then as a Windows
    // metafile. Both calls take a 32-bit length, hence the limit. The TRUE arguments hand the
    // handle to Metafile, which deletes it.
    if (!image && bytes.size() <= UINT32_MAX) {
        // Metafiles are measured by their frame.
        if (HENHMETAFILE emf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data()))
            metafile = std::make_unique<Metafile>(emf, TRUE);
        else if (HMETAFILE wmf = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data()))
            metafile = std::make_unique<Metafile>(wmf, nullptr, TRUE);
    }
    if (image) {
        w = image->GetWidth();
        h = image->GetHeight();
        dpiX = image->GetHorizontalResolution();
        dpiY = image->GetVerticalResolution();
    } else if (metafile) {
        MetafileHeader header;
        if (metafile->GetLastStatus() != Status::Ok || metafile->GetMetafileHeader(&header) != Status::Ok)
            return false;
        w = header.Width;
        h = header.Height;
        dpiX = header.DpiX;
        dpiY = header.DpiY;
    } else {
        return false;
    }
    if (w <= 0 || h <= 0) return false;
    const auto hundredths = [](double v) { return LONG(std::clamp(std::trunc(v), 0.0, 2147483647.0)); };
    // 192 pixels at 96 dpi give 14400, which is two inches; a resolution of 0 or less counts as
    // 96.
    width = hundredths(w * 7200.0 / (dpiX > 0 ? dpiX : 96.0));
    height = hundredths(h * 7200.0 / (dpiY > 0 ? dpiY : 96.0));
    // A size that truncates to 0 is a failure, so callers may divide by either side.
    return width > 0 && height > 0;
}

LONG VmlGainToContrast(std::u16string_view gain)
{
    const double d = VmlFixedValue(gain);
    // Two curves meet at gain 1 (65536), which gives 0. Below it the contrast falls in a straight
    // line, 0.5 giving -50; above it the inverse is used, 2 giving 50, so large gains approach
    // 100. The second formula cannot divide by zero, as smaller values have left here.
    if (d < 65536.0) return VmlClampPercent(std::floor(d * 100.0 / 65536.0) - 100.0);
    return VmlClampPercent(100.0 - std::trunc(6553600.0 / d));
}

LONG VmlBlackLevelToBrightness(std::u16string_view blackLevel)
{
    // For instance "0.5" is 32768, which gives 100, and "16384f" gives 50; the fraction is
    // dropped.
    return VmlClampPercent(std::trunc(VmlFixedValue(blackLevel) / 327.0));
}

bool ReadImageData(const CZorHtmlNode& picture, const pugi::xml_node& element, std::u16string_view folder)
{
    pugi::xml_node data;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && VmlLocalName(child.name()) == "imagedata") {
            data = child;
            break;
        }
    const pugi::xml_attribute srcAttribute = data ? data.attribute("src") : pugi::xml_attribute();
    // The one failure of the function: a source that cannot be resolved or unpacked still returns
    // true, without a path.
    if (!srcAttribute) return false;
    // Only a local picture the paste may read is named (a "file:" URL
    // decoded, a relative path taken in the page's folder); a compressed
    // metafile is read from the private copy it is unpacked into.
    const std::u16string local = ResolveHtmlPicturePath(QelUtf8ToUtf16(srcAttribute.value()), folder);
    std::u16string path = local.empty() ? std::u16string() : UnpackImageFile(local);
    // The paths differ only when UnpackImageFile made a copy; that file is not the resolved one,
    // so the current scope is told of it.
    if (!path.empty() && path != local)
        if (HtmlPictureScope* scope = HtmlPictureScope::Current()) scope->Allow(path);
    if (!path.empty()) HtmlSetString(picture, HtmlPictureKey::Path, path);
    if (VmlIsTrue(data.attribute("grayscale")))
        HtmlSetInt(picture, HtmlPictureKey::ColourMode, 1, PARAM_UINT8);
    // Runs after grayscale, so bilevel wins when both are set.
    if (VmlIsTrue(data.attribute("bilevel"))) HtmlSetInt(picture, HtmlPictureKey::ColourMode, 2, PARAM_UINT8);
    if (const pugi::xml_attribute gain = data.attribute("gain"))
        HtmlSetInt(picture, HtmlPictureKey::Contrast, VmlGainToContrast(QelUtf8ToUtf16(gain.value())),
                   PARAM_INT8);
    if (const pugi::xml_attribute level = data.attribute("blacklevel"))
        HtmlSetInt(picture, HtmlPictureKey::Brightness,
                   VmlBlackLevelToBrightness(QelUtf8ToUtf16(level.value())), PARAM_INT8);
    LONG width = 0, height = 0;
    // Crops are fractions of the measured size, so without a measurable file they are left out
    // along with the size.
    if (MeasureVmlPicture(QelUtf16ToUtf8(path), width, height)) {
        HtmlSetInt(picture, HtmlPictureKey::PictureWidth, width, PARAM_ULONG);
        HtmlSetInt(picture, HtmlPictureKey::PictureHeight, height, PARAM_ULONG);
        for (const VmlCrop& c : kVmlCrops) {
            const pugi::xml_attribute crop = data.attribute(c.name);
            if (!crop) continue;
            const double fraction = VmlFixedValue(QelUtf8ToUtf16(crop.value())) / 65536.0;
            // Stored in the unit of the measured size, hundredths of a point: "16384f" is a
            // quarter, which on a width of 7200 gives 1800.
            const double value = std::trunc(fraction * double(c.across ? width : height));
            HtmlSetInt(picture, c.key, LONG(std::clamp(value, double(INT32_MIN), double(INT32_MAX))),
                       PARAM_ULONG);
        }
    }
    return true;
}

void WriteImageData(pugi::xml_node shape, const CZorHtmlNode& picture, VmlPackedImages& packed,
                    const std::u16string& folder)
{
    pugi::xml_node data = shape.append_child("v:imagedata");
    const WCHAR* stored = HtmlGetString(picture, HtmlPictureKey::Path);
    const std::u16string path = stored ? std::u16string(stored) : std::u16string();
    data.append_attribute("src") = HtmlFileUrl(PackImageFile(path, packed, folder)).c_str();
    WriteVmlImageSettings(data, picture);
    LONG width = 0, height = 0;
    // Measures the picture's own file, not the packed copy named by src.
    if (MeasureVmlPicture(QelUtf16ToUtf8(path), width, height)) {
        for (const VmlCrop& c : kVmlCrops) {
            const LONG crop = HtmlGetInt(picture, c.key, 0);
            if (crop == 0) continue;
            // The inverse of the reading: 1800 on a width of 7200 gives 16384.
            const double fixed = std::trunc(double(crop) * 65536.0 / double(c.across ? width : height));
            data.append_attribute(c.name) =
                VmlFixedText(int64_t(std::clamp(fixed, double(INT32_MIN), double(UINT32_MAX))), true).c_str();
        }
    }
    // Taken from the picture's own path, since src may carry a generated name.
    if (stored) data.append_attribute("o:title") = QelUtf16ToUtf8(VmlImageTitle(path)).c_str();
}

CZorHtmlNode* ReadVmlPicture(const pugi::xml_node& element, HtmlContext& document, const CZorHtmlNode& parent,
                             const VmlGroupTransform& transform, std::u16string_view folder)
{
    if (parent.elementId != kHtmlParagraph && parent.elementId != kHtmlGroup) return nullptr;
    HtmlNodeHolder box(kHtmlLayout);
    HtmlNodeHolder stroke(kHtmlStroke);
    // Defaults go in first, so that the element's own settings, dispatched below, come on top of
    // them.
    SetDrawingLayoutDefaults(box);
    SetDrawingLineDefaults(stroke, kHtmlPicture);
    CZorHtmlNode picture(kHtmlPicture);
    // Checked before anything is appended, so a failure leaves the tree unchanged.
    if (!ReadImageData(picture, element, folder)) return nullptr;
    CssDeclarationMap attributes;
    ReadElementDeclarations(element, attributes);
    DispatchVmlProperties(attributes, VmlPropertyBundle{&box.node, nullptr, &stroke.node, false});
    CZorHtmlNode* made = document.Tree().AppendChild(parent, picture).Value();
    if (!made) return nullptr;
    // The children hang on the node the tree returned, not on the local picture.
    CZorHtmlNode* placed = document.Tree().AppendChild(*made, box.node).Value();
    document.Tree().AppendChild(*made, stroke.node);
    // The transform has to go to the box in the tree, as the local one has already been appended;
    // a transform with a scale of 0 is not applied.
    if (placed && transform.scale != 0.0f) ApplyGroupTransform(*placed, transform);
    return made;
}

pugi::xml_node WriteVmlPicture(pugi::xml_node parent, const CZorHtmlNode& picture, bool inGroup,
                               VmlPackedImages& packed, const std::u16string& folder)
{
    const CZorHtmlNode* box = FirstChildWithId(picture, kHtmlLayout);
    const CZorHtmlNode* stroke = FirstChildWithId(picture, kHtmlStroke);
    if (!box) return {};
    pugi::xml_node shape = parent.append_child("v:shape");
    // This exact text is what IsVmlPictureElement tests for when the shape is read again.
    shape.append_attribute("type") = "#_x0000_t75";
    WriteImageData(shape, picture, packed, folder);
    if (const WCHAR* id = HtmlGetString(*box, HtmlShapeLayoutKey::Id))
        shape.append_attribute("id") = QelUtf16ToUtf8(id).c_str();
    // The style is written from a copy of the box: an inline picture has no
    // z-index, and the model's box keeps its own.
    CZorHtmlNode copy(kHtmlLayout);
    CZorHtmlNode::MergeMissingAttributes(copy, *box);
    const bool inlineShape = HtmlGetInt(copy, HtmlShapeLayoutKey::Inline, 0) == 1;
    if (inlineShape && copy.attributes) copy.attributes->RemoveItem(HtmlKey(HtmlShapeLayoutKey::ZIndex));
    VmlStyleContext context{&shape, inlineShape, inGroup};
    if (const std::optional<std::string> style =
            WriteVmlStyle(context, VmlPropertyBundle{&copy, nullptr, stroke, inGroup}))
        shape.append_attribute("style") = style->c_str();
    return shape;
}

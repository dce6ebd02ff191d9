/*
 * Draws chosen slides of a document and writes each as a picture file. ExportSlideImages reads the
 * request, settles base name, extension, pixel box and quality, and refuses bad input before it
 * touches the disk. It then makes the folder where one is needed and hands the slides one by one
 * to WriteSlide, which fits the slide into the box, renders it, wraps the pixels in a bitmap and
 * saves that with the encoder of the file's extension. A slide that fails is counted as skipped
 * and does not stop the others.
 */
#include "app/files/slideimages.h"

#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "formats/engine/zorengine.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/string/qelstring.h"
#include "foundation/ui/messagebox.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/image.h"
#include "platform/ui/ui.h"
#include "platform/ui/waitcursor.h"
#include "platform/win/moduledef.h"
#include "platform/win/resource.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"

#include <cerrno>
#include <cmath>
#include <sys/stat.h>

namespace ZorSlideImagesImpl {

constexpr UINT kProgressTextId = 320;
constexpr UINT kDefaultBaseNameId = 223;
constexpr UINT kFolderFailedId = 224;
constexpr UINT kDoneMessageId = 10021;
// Drawing options: slide picture, and image fills without their image draw
// nothing.
constexpr DWORD kRenderWord1 = 0x20020;

struct PictureKind
{
    const char16_t* extension;
    const char16_t* mime;
};

// By picture kind code 1 to 5.
constexpr PictureKind kKinds[] = {
    {u"bmp", u"image/bmp"}, {u"jpg", u"image/jpeg"}, {u"png", u"image/png"},
    {u"gif", u"image/gif"}, {u"tif", u"image/tiff"},
};

struct ExtensionName
{
    const char16_t* name;
    const char16_t* mime;
};

// The names are lower case because MimeOfExtension lowers the extension before it compares. "jpeg"
// and "tiff" are accepted in a target's own extension only; the kind codes give "jpg" and "tif".
constexpr ExtensionName kExtensions[] = {
    {u"bmp", u"image/bmp"}, {u"jpg", u"image/jpeg"}, {u"jpeg", u"image/jpeg"}, {u"png", u"image/png"},
    {u"gif", u"image/gif"}, {u"tif", u"image/tiff"}, {u"tiff", u"image/tiff"},
};

constexpr int kPixelBoxes[6][2] = {{640, 480},  {800, 600},   {1024, 768},
                                   {1152, 864}, {1280, 1024}, {1600, 1200}};

// Strings come from the resource instance of module 0 when it has one, else from the program
// itself.
HMODULE Resources()
{
    const QEL_MODULE_DEF* module = QelGetModuleDef(0);
    return module && module->resourceInstance ? module->resourceInstance : QelGetProgramInstance();
}

CQelStringW ResourceText(UINT id)
{
    CQelStringW text;
    text.LoadShortString(Resources(), id);
    return text;
}

void Progress(ProgressSink* sink, int position, const WCHAR* text)
{
    if (sink) sink->SetProgress(position, 100, text);
}

// Changes only the letters A to Z, so the result does not depend on the locale: "JPG" becomes
// "jpg" and other characters stay.
std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return text;
}

// Where the extension of the file name starts (the index of its dot), or
// npos: only a dot inside the last path element counts, and not one that
// starts it (".png" is a name, not an extension).
size_t ExtensionDot(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u'/');
    const size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of(u'.');
    // The last test drops a dot at the very end. "/out/a.png" gives 6; "/o.ut/a" gives npos,
    // because its dot at 2 lies before the name, which starts at 6; "a." gives npos too.
    if (dot == std::u16string::npos || dot <= nameStart || dot + 1 >= path.size())
        return std::u16string::npos;
    return dot;
}

// The encoder's MIME type of an extension (without its dot); null when no
// encoder writes it.
const char16_t* MimeOfExtension(const std::u16string& extension)
{
    const std::u16string lower = Lower(extension);
    for (const ExtensionName& e : kExtensions)
        if (lower == e.name) return e.mime;
    return nullptr;
}

// The folder exists or is made (one level); false after the message.
bool PrepareFolder(const std::u16string& folder)
{
    const std::string narrow = QelUtf16ToUtf8(folder);
    struct stat st
    {};
    // An empty path skips both attempts and goes straight to the message.
    if (!narrow.empty() && stat(narrow.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return true;
    // Fails when a parent folder is missing or when a plain file already has this name; the
    // process umask narrows the mode 0777.
    if (!narrow.empty() && mkdir(narrow.c_str(), 0777) == 0) return true;
    RuzuResourceMessageBox(MB_OK | MB_ICONEXCLAMATION, Resources(), kFolderFailedId);
    return false;
}

// Draws the slide at the index into the pixel box and writes it with the
// encoder of the file's extension; false when nothing was written.
bool WriteSlide(CZorDocument& document, int index, const std::u16string& file, int boxWidth, int boxHeight,
                int quality)
{
    // The negative test comes first: cast to UINT, a negative index would be a huge number.
    if (index < 0 || UINT(index) >= document.GetSlideCount()) return false;
    const size_t dot = ExtensionDot(file);
    const char16_t* mime = dot == std::u16string::npos ? nullptr : MimeOfExtension(file.substr(dot + 1));
    if (!mime) return false;
    // The handle keeps the page alive until the picture is written.
    const Qel::Memory::SharePtr<CZorSlidePage> slide = document.GetSlideAt(UINT(index));
    if (!slide.Get()) return false;
    slide->EnsureLoaded();
    float slideWidth = 0.0f, slideHeight = 0.0f;
    document.GetSlideSizeF(slideWidth, slideHeight);
    int width = 0, height = 0;
    FitSlideImage(slideWidth, slideHeight, boxWidth, boxHeight, width, height);
    if (width <= 0 || height <= 0) return false;
    const SlidePicture picture =
        RenderPageToPixels(*slide, Qel::Shape::Render::SizeI{width, height},
                           Qel::Shape::SizeF{slideWidth, slideHeight}, Qel::Type::Flag(0, kRenderWord1));
    if (!picture.Get()) return false;
    Qel::Shape::Render::Pixels pixels(picture);
    // From here on the size is that of the pixels actually drawn, not the one asked for, so that
    // the stride matches the data: a row is w * 4 bytes, 3200 for 800 pixels.
    const DWORD* bits = pixels.GetBits();
    const int w = int(pixels.GetWidth()), h = int(pixels.GetHeight());
    if (!bits || w <= 0 || h <= 0) return false;
    Qel::Gdiplus::Bitmap bitmap(w, h, w * 4, Qel::Gdiplus::PixelFormat32bppARGB,
                                reinterpret_cast<const BYTE*>(bits));
    if (bitmap.GetLastStatus() != Qel::Gdiplus::Status::Ok) return false;
    CLSID clsid{};
    if (!Qel::Gdiplus::FindEncoderByMimeType(mime, &clsid)) return false;
    Qel::Gdiplus::EncoderParameters parameters;
    parameters.Quality = quality;
    const std::string target = QelUtf16ToUtf8(file);
    return bitmap.Save(target.c_str(), &clsid, &parameters) == Qel::Gdiplus::Status::Ok;
}

// Joins folder, base, number and extension: "/out", "Slide", 3 and "png" give "/out/Slide3.png".
std::u16string NumberedFile(const std::u16string& folder, const std::u16string& base, int number,
                            const std::u16string& extension)
{
    return folder + u"/" + base + QelUtf8ToUtf16(std::to_string(number)) + u"." + extension;
}

} // namespace ZorSlideImagesImpl

void SlideImagePixelBox(int sizeCode, int& width, int& height)
{
    // Codes outside the table are replaced before it is indexed, so the lookup stays within its
    // six rows.
    const int code = sizeCode >= 0 && sizeCode < 6 ? sizeCode : 1;
    width = ZorSlideImagesImpl::kPixelBoxes[code][0];
    height = ZorSlideImagesImpl::kPixelBoxes[code][1];
}

void FitSlideImage(float slideWidth, float slideHeight, int boxWidth, int boxHeight, int& width, int& height)
{
    width = height = 0;
    // Written as a negated comparison so that a NaN side is refused as well; the caller sees 0 x
    // 0.
    if (!(slideWidth > 0.0f) || !(slideHeight > 0.0f) || boxWidth <= 0 || boxHeight <= 0) return;
    // The side that fills the box first takes its length; the other keeps the
    // slide's proportions.
    if (double(slideWidth) * boxHeight >= double(slideHeight) * boxWidth) {
        // The slide is relatively as wide as the box or wider. A 960 x 540 slide in 800 x 600
        // compares 576000 with 432000, takes width 800 and gets height 800 * 540 / 960 = 450.
        width = boxWidth;
        height = std::max(1, int(std::lround(double(boxWidth) * slideHeight / slideWidth)));
    } else {
        height = boxHeight;
        // A tall slide of 540 x 720 in 800 x 600 takes height 600 and gets width 450. The lower
        // limit of 1 keeps a very narrow slide from rounding to an empty picture.
        width = std::max(1, int(std::lround(double(boxHeight) * slideWidth / slideHeight)));
    }
}

int ExportSlideImages(IZorDocument* face, IQelParameterSet* request, ProgressSink* progress,
                      SlideImageExport* report)
{
    using namespace ZorSlideImagesImpl;
    CZorDocument* document = face ? face->GetDocument() : nullptr;
    const CQelParameterSet set(request);
    // A null request gives a null target and returns just below, so the later calls through
    // set.Get() have a set to work on.
    const WCHAR* target = set ? ParamGetString(set, ZorSlideImageKey::Target) : nullptr;
    if (!document || !target || !*target) return 0;
    const std::u16string path = target;

    std::vector<int> slides;
    CQelParameterArrayPtr array;
    if (ParamGetArray(set, ZorSlideImageKey::Slides, array) && array) {
        for (int i = 0; i < array->GetCount(); ++i) {
            ParameterItem item;
            // An entry that cannot be read counts as slide 0 instead of being dropped, so the
            // number of entries, which decides between the single and the multiple export, stays
            // the same.
            slides.push_back(array->GetAt(i, &item) ? int(item.GetInt()) : 0);
        }
    }

    CQelStringW base;
    if (const WCHAR* name = ParamGetString(set, ZorSlideImageKey::BaseName))
        base = name;
    else
        base = ResourceText(kDefaultBaseNameId);
    const std::u16string baseName(base.GetString(), size_t(base.GetLength()));
    // The base name names files inside the target folder, never another place.
    if (baseName.find(u'/') != std::u16string::npos) return 0;

    // The target's own extension chooses the encoder; one that no encoder
    // writes is refused before anything is made.
    const size_t dot = ExtensionDot(path);
    const std::u16string ownExtension = dot == std::u16string::npos ? std::u16string() : path.substr(dot + 1);
    if (!ownExtension.empty() && !MimeOfExtension(ownExtension)) return 0;
    const int kind =
        set.Get()->HasItem(ZorSlideImageKey::Kind) ? int(ParamGetInt(set, ZorSlideImageKey::Kind)) : 3;
    const std::u16string kindExtension = kind >= 1 && kind <= 5 ? kKinds[kind - 1].extension : u"png";
    // The target's own extension wins over the kind and keeps its spelling, so "/out/deck.JPG"
    // gives files ending in ".JPG".
    const std::u16string extension = ownExtension.empty() ? kindExtension : ownExtension;
    int boxWidth = 0, boxHeight = 0;
    SlideImagePixelBox(set.Get()->HasItem(ZorSlideImageKey::PixelSize)
                           ? int(ParamGetInt(set, ZorSlideImageKey::PixelSize))
                           : 1,
                       boxWidth, boxHeight);
    const float quality = ParamGetFloat(set, ZorSlideImageKey::Quality);
    // A quality outside 1 to 100, or NaN, becomes -1; 85.4 becomes 85.
    const int encoderQuality = quality >= 1.0f && quality <= 100.0f ? int(std::lround(quality)) : -1;

    const CQelStringW progressText = ResourceText(kProgressTextId);
    Progress(progress, 10, progressText.GetString());
    // The busy pointer while the slides are drawn and written.
    const CQelWaitCursor wait;

    SlideImageExport done;
    const auto write = [&](int index, const std::u16string& file) {
        if (WriteSlide(*document, index, file, boxWidth, boxHeight, encoderQuality))
            done.written.push_back(file);
        else
            ++done.skipped;
    };
    // With no entries neither branch below runs: no folder is made, no file is written and the
    // result is 1.
    const size_t count = slides.size();
    if (count == 1) {
        std::u16string file = path;
        if (ownExtension.empty()) {
            if (!PrepareFolder(path)) {
                // Progress already stands at 10, so a failed folder still has to bring the sink to
                // 100.
                Progress(progress, 100, nullptr);
                return 0;
            }
            // A single slide is numbered 1 whatever its index, unlike the slides of a longer list.
            file = NumberedFile(path, baseName, 1, extension);
        }
        write(slides.front(), file);
    } else if (count > 1) {
        // "/out/deck.png" puts the pictures into the folder "/out/deck".
        const std::u16string folder = ownExtension.empty() ? path : path.substr(0, dot);
        if (!PrepareFolder(folder)) {
            Progress(progress, 100, nullptr);
            return 0;
        }
        for (size_t k = 1; k <= count; ++k) {
            const int index = slides[k - 1];
            // The number is the slide's place in the document, not in the list: indexes 4 and 0
            // give files numbered 5 and 1. An index listed twice writes the same file twice.
            write(index, NumberedFile(folder, baseName, index + 1, extension));
            // The product comes before the division, since k / count alone would be 0 until the
            // last slide. Four slides give 32, 55, 77 and 100.
            Progress(progress, int(90 * k / count + 10), progressText.GetString());
        }
        Progress(progress, 100, progressText.GetString());
        // A missing item counts as a wish for the message; only an explicit 0 leaves it out.
        if (!set.Get()->HasItem(ZorSlideImageKey::ClosingMessage) ||
            ParamGetInt(set, ZorSlideImageKey::ClosingMessage) != 0) {
            CQelStringW message;
            (void)message.FormatResource(Resources(), kDoneMessageId, folder.c_str());
            RuzuMessageBox(MB_OK | MB_ICONINFORMATION, message.GetString(), nullptr);
        }
    }
    Progress(progress, 100, nullptr);
    // Filled only when the result is 1; the earlier returns leave the caller's report untouched.
    if (report) *report = std::move(done);
    return 1;
}

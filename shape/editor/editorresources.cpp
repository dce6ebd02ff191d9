#include "shape/editor/editorresources.h"

#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/ui/window.h"
#include "shape/core/fileutil.h"
#include "shape/render/renderimpl.h"
#include "shape/style/renderconverters.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Qel::Shape {

namespace EditorResourcesLocal {

// Each cursor index: the standard shape it shows, or 0 for the editor's own
// pointer of that number (a picture of the resource folder).
struct CursorEntry
{
    UINT standard;
    int number;
};

constexpr CursorEntry kCursorTable[EditorResources::kCursorCount] = {
    {QEL_IDC_ARROW, 0},
    {QEL_IDC_SIZENWSE, 0},
    {QEL_IDC_SIZENS, 0},
    {QEL_IDC_SIZENESW, 0},
    {QEL_IDC_SIZEWE, 0},
    {QEL_IDC_SIZEALL, 200}, // moving the selection
    {0, 201},               // over an object that moves
    {0, 202},               // rotating
    {QEL_IDC_CROSS, 203},   // drawing a new shape
    {0, 204},               // copying while dragging
    {0, 205},               // cropping at the top-left or bottom-right corner
    {0, 206},               // cropping at the top-right or bottom-left corner
    {0, 207},               // cropping at the top or bottom edge
    {0, 208},               // cropping at the left or right edge
    {0, 209},               // adjusting a shape's handle
    {0, 210},               // moving a point
    {0, 211},               // adding a point
    {0, 212},               // deleting a point
    {0, 213},               // drawing freehand
    {0, 214},               // erasing
    {0, 215},               // connecting
    {QEL_IDC_IBEAM, 216},   // text
    {0, 217},               // text in vertical lines
    {QEL_IDC_NO, 218},      // nowhere to drop
    {0, 220},               // grabbing
    {0, 219},               // ready to grab
    {0, 221},               // picking a colour
    {0, 222},               // copying a format
    {QEL_IDC_HAND, 223},    // a link
    {0, 224},               // selecting within
    {QEL_IDC_WAIT, 225},    // busy
};

constexpr int kFirstHandleImage = 101;
// Larger pointer pictures and listings are not the editor's.
constexpr int kMaxCursorSide = 256;
constexpr std::streamsize kMaxListingBytes = 64 * 1024;

std::string Utf8(const CQelStringW& text)
{
    return QelUtf16ToUtf8(text.GetString());
}

CQelStringW Wide(const std::string& text)
{
    const std::u16string wide = QelUtf8ToUtf16(text);
    return CQelStringW(wide.data(), int(wide.size()));
}

// The picture file as straight ARGB pixels; false when it cannot be read.
bool ReadPixels(const std::string& path, std::vector<DWORD>& pixels, int& width, int& height)
{
    using namespace Qel::Gdiplus;
    std::unique_ptr<Image> image(Image::FromFile(path.c_str()));
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0) return false;
    width = int(image->GetWidth());
    height = int(image->GetHeight());
    if (width > kMaxCursorSide || height > kMaxCursorSide) return false;
    Bitmap bitmap(width, height);
    if (bitmap.GetLastStatus() != Status::Ok) return false;
    {
        std::unique_ptr<Graphics> g(Graphics::FromImage(&bitmap));
        if (!g) return false;
        g->SetCompositingMode(CompositingMode::SourceCopy);
        g->DrawImage(image.get(), RectF{0, 0, float(width), float(height)});
    }
    BitmapData data;
    const Rect all{0, 0, width, height};
    if (bitmap.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data) != Status::Ok) return false;
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(width)],
                    static_cast<const BYTE*>(data.Scan0) + size_t(y) * size_t(data.Stride),
                    size_t(width) * 4);
    bitmap.UnlockBits(&data);
    return true;
}

// A plain file name of the folder (no folders, nothing hidden).
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// The picture cursor of a listing line's file and hot spot; null when the
// picture cannot be read or the hot spot lies outside it.
HCURSOR MakePictureCursor(const std::string& folder, const std::string& name, int hotX, int hotY)
{
    if (!IsPlainName(name)) return nullptr;
    std::vector<DWORD> pixels;
    int width = 0, height = 0;
    if (!ReadPixels(folder + "/" + name, pixels, width, height)) return nullptr;
    if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height) return nullptr;
    return QelCreateCursorFromPixels(width, height, pixels.data(), hotX, hotY);
}

// The absolute path of the editor's resource folder under the folder; empty
// for an empty folder.
CQelStringW LibraryFolder(const CQelStringW& folder)
{
    if (folder.IsEmpty()) return CQelStringW();
    CQelStringW base = folder;
    if (folder[0] != u'/') {
        const std::u16string absolute =
            QelPathToAbsolute(std::u16string(folder.GetString(), size_t(folder.GetLength())));
        if (absolute.empty()) return CQelStringW();
        base = CQelStringW(absolute.data(), int(absolute.size()));
    }
    return Util::CombinePath(base, CQelStringW(u"ShapeEditorRes"));
}

} // namespace EditorResourcesLocal

EditorResources::EditorResources(const CQelStringW& folder) : m_folder(folder)
{
    const CQelStringW library = EditorResourcesLocal::LibraryFolder(folder);
    LoadHandleImages(library);
    LoadCursors(library);
}

EditorResources::~EditorResources() = default;

void EditorResources::LoadCursors(const CQelStringW& library)
{
    using namespace EditorResourcesLocal;
    // The pictures the listing names, by pointer number.
    std::map<int, HCURSOR> pictures;
    if (!library.IsEmpty()) {
        const std::string folder = Utf8(library);
        std::ifstream in(folder + "/cursors.txt");
        std::string line;
        std::streamsize read = 0;
        while (in && std::getline(in, line)) {
            read += std::streamsize(line.size()) + 1;
            if (read > kMaxListingBytes) break;
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            int number = 0, hotX = 0, hotY = 0;
            std::string name;
            if (!(fields >> number >> name >> hotX >> hotY) || pictures.count(number)) continue;
            if (HCURSOR cursor = MakePictureCursor(folder, name, hotX, hotY)) pictures[number] = cursor;
        }
    }
    m_cursors.reserve(kCursorCount);
    for (const CursorEntry& entry : kCursorTable) {
        if (entry.standard) {
            // The window system's shapes are never destroyed here.
            m_cursors.emplace_back(QelStandardCursor(entry.standard), false);
            continue;
        }
        const auto it = pictures.find(entry.number);
        if (it == pictures.end()) {
            m_cursors.emplace_back();
            continue;
        }
        m_cursors.emplace_back(it->second, true);
        pictures.erase(it);
    }
    // Listed pictures no index shows.
    for (const auto& [number, cursor] : pictures)
        QelDestroyCursor(cursor);
}

void EditorResources::LoadHandleImages(const CQelStringW& library)
{
    if (library.IsEmpty()) return;
    for (int kind = 0; kind < kHandleImageKinds; ++kind) {
        const std::string name =
            "handle-" + std::to_string(EditorResourcesLocal::kFirstHandleImage + kind) + ".png";
        const CQelStringW path = Util::CombinePath(library, EditorResourcesLocal::Wide(name));
        AddHandleImage(kind, Render::LoadImageFile(path));
    }
}

void EditorResources::AddHandleImage(int kind, const Render::ImagePtr& image)
{
    if (!m_handleImages.emplace(kind, image).second) throw std::invalid_argument("이미 등록된 키");
}

Memory::SharedCursor EditorResources::GetCursorAt(int index) const
{
    if (index < 0 || index >= int(m_cursors.size())) return Memory::SharedCursor();
    return m_cursors[size_t(index)];
}

int EditorResources::HandleImageKind(bool active, int knob)
{
    switch (knob) {
    case 0:
    case 2:
    case 4:
    case 6:
        return active ? 0 : 4;
    case 1:
    case 3:
    case 5:
    case 7:
        return active ? 2 : 6;
    case 8:
        return active ? 1 : 5;
    case 9:
        return 3;
    case 10:
        return 7;
    case 11:
        return 8;
    case 12:
        return 9;
    default:
        return 0;
    }
}

int EditorResources::CropHandleImageKind(int knob)
{
    switch (knob) {
    case 0:
    case 2:
    case 4:
    case 6:
        return 11;
    case 1:
    case 3:
    case 5:
    case 7:
        return 10;
    default:
        return HandleImageKind(true, knob);
    }
}

Render::ImagePtr EditorResources::GetHandleImageOfKind(int kind) const
{
    const auto it = m_handleImages.find(kind);
    return it == m_handleImages.end() ? Render::ImagePtr() : it->second;
}

Render::ImagePtr EditorResources::GetHandleImage(bool active, int knob) const
{
    return GetHandleImageOfKind(HandleImageKind(active, knob));
}

Render::ImagePtr EditorResources::GetCropHandleImage(int knob) const
{
    return GetHandleImageOfKind(CropHandleImageKind(knob));
}

int EditorResources::GetHandleImageWidth(int kind) const
{
    const Render::ImagePtr image = GetHandleImageOfKind(kind);
    const Render::ImageImplBase* impl = image.Get() ? image->GetImpl() : nullptr;
    return impl ? int(impl->GetWidth()) : 0;
}

} // namespace Qel::Shape

/*
 * Connects to the X display, searches the window tree for a viewable window carrying the wanted
 * process id, fetches its pixels and builds a complete BMP in memory before handing it over in one
 * write. The search also fills the window attributes, which supply the size of the fetch and the
 * fallback colour masks, so it has to come first. A missing window or image skips the drawing part
 * and falls through to the same closing of the display, with false as the result.
 */
#include "app/crash/crashpicture.h"

#include "platform/base/atomicfile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ZorCrashPictureImpl {

// The process id a window carries (_NET_WM_PID), or 0.
unsigned long WindowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    // The length of 1 counts 32-bit units. Xlib hands format 32 data back as an array of longs, 8
    // bytes each on 64-bit Linux, so the value is read as unsigned long and not as uint32_t.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = *reinterpret_cast<unsigned long*>(data);
    if (data) XFree(data);
    return pid;
}

bool Viewable(Display* display, Window window, XWindowAttributes* attributes)
{
    // The attributes are overwritten even for a window that is then refused; they describe the
    // wanted window only after a true result.
    return XGetWindowAttributes(display, window, attributes) && attributes->map_state == IsViewable &&
           attributes->width > 0 && attributes->height > 0;
}

// The first viewable window of the process, top of the stack first: the
// root's children, and one level below them (a window manager's frames
// hold the program's windows).
Window FindProcessWindow(Display* display, pid_t pid, XWindowAttributes* attributes)
{
    // True asks for an existing atom only: if nobody on this display has made it, no window can
    // carry the property and the search ends here.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return None;
    Window root = DefaultRootWindow(display), parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return None;
    Window found = None;
    // XQueryTree lists children from bottom to top, so counting down meets the topmost window
    // first.
    for (unsigned int i = count; i-- > 0 && found == None;) {
        const Window top = children[i];
        if (WindowPid(display, top, pidAtom) == (unsigned long)pid && Viewable(display, top, attributes)) {
            found = top;
            break;
        }
        Window* inner = nullptr;
        unsigned int innerCount = 0;
        Window r = None, p = None;
        if (!XQueryTree(display, top, &r, &p, &inner, &innerCount)) continue;
        for (unsigned int j = innerCount; j-- > 0;)
            if (WindowPid(display, inner[j], pidAtom) == (unsigned long)pid &&
                Viewable(display, inner[j], attributes)) {
                found = inner[j];
                break;
            }
        if (inner) XFree(inner);
    }
    if (children) XFree(children);
    return found;
}

// The channel of a pixel under a mask, as 0 to 255.
uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    // Without this return a zero mask would keep the loop below from ever finding a set bit.
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long top = mask >> shift;
    // Scales by the largest value the mask can hold. Mask 0xF800 with pixel 0x8000 gives shift 11,
    // top 31 and value 16, so 16 * 255 / 31 = 131.
    return uint8_t(((pixel & mask) >> shift) * 255 / top);
}

void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low byte first, as BMP wants it, whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

} // namespace ZorCrashPictureImpl

bool SaveProcessWindowPicture(pid_t pid, const std::string& path)
{
    using namespace ZorCrashPictureImpl;
    if (pid <= 0 || path.empty()) return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XWindowAttributes attributes{};
    const Window window = FindProcessWindow(display, pid, &attributes);
    XImage* image = window == None ? nullptr
                                   : XGetImage(display, window, 0, 0, unsigned(attributes.width),
                                               unsigned(attributes.height), AllPlanes, ZPixmap);
    bool written = false;
    if (image) {
        const int width = image->width, height = image->height;
        const Visual* visual = attributes.visual;
        // Masks the image leaves at zero are taken from the window's visual; otherwise that
        // channel would come out black.
        const unsigned long red = image->red_mask ? image->red_mask : visual->red_mask;
        const unsigned long green = image->green_mask ? image->green_mask : visual->green_mask;
        const unsigned long blue = image->blue_mask ? image->blue_mask : visual->blue_mask;
        // Rows of 24-bit pixels padded to 4 bytes, bottom row first, behind
        // the 14-byte file header and the 40-byte information header.
        const uint32_t row = (uint32_t(width) * 3 + 3) & ~3u;
        // A width of 5 needs 15 bytes, padded to a row of 16; with a height of 3 that makes 48
        // bytes of pixels.
        const uint32_t pixels = row * uint32_t(height);
        std::vector<uint8_t> out;
        out.reserve(54 + pixels);
        out.push_back('B');
        out.push_back('M');
        Put32(out, 54 + pixels);
        Put32(out, 0);
        Put32(out, 54);
        Put32(out, 40);
        Put32(out, uint32_t(width));
        // A positive height declares the rows to be stored bottom first, so it must agree with the
        // downward loop over y.
        Put32(out, uint32_t(height));
        Put16(out, 1);
        Put16(out, 24);
        Put32(out, 0);
        Put32(out, pixels);
        Put32(out, 2835);
        Put32(out, 2835);
        Put32(out, 0);
        Put32(out, 0);
        for (int y = height - 1; y >= 0; --y) {
            const size_t start = out.size();
            for (int x = 0; x < width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                // BMP stores a 24-bit pixel as blue, green, red.
                out.push_back(Channel(p, blue));
                out.push_back(Channel(p, green));
                out.push_back(Channel(p, red));
            }
            // Fills the row up to its padded length with zeros; the sizes in the headers count
            // this padding.
            out.resize(start + row, 0);
        }
        XDestroyImage(image);
        written = QelWriteFileAtomic(path, out.data(), out.size()) == 0;
    }
    XCloseDisplay(display);
    return written;
}

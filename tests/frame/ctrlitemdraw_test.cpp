// Items drawn into an image surface exactly as they are in the window: the
// faces of a plain button in its states, in both skins and at scale 1 and
// 2, probed pixel by pixel. With QEL_TEST_PICTURES set to a folder the
// pictures are written there as PNG files to be looked at.
#include "frame/controls/ctrlitem.h"
#include "frame/menus/ctrlitemfactory.h"
#include "framefakes.h"
#include "platform/ui/skin.h"
#include "platform/ui/skinmanager.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace CtrlItemDrawTest {

using QelFrameFakes::Host;

// Selects a skin for the test's lifetime.
struct SkinScope
{
    int before;
    explicit SkinScope(int skin) : before(QelGetCurrentSkinNumber()) { QelSetCurrentSkinNumber(skin); }
    ~SkinScope() { QelSetCurrentSkinNumber(before); }
};

DWORD Rgb(COLORREF c)
{
    return 0xFF000000u | DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
}

int Luma(DWORD argb)
{
    return int((argb >> 16) & 0xFF) * 3 + int((argb >> 8) & 0xFF) * 6 + int(argb & 0xFF);
}

void Save(CHImageSurface& surface, const std::string& name)
{
    if (const char* folder = std::getenv("QEL_TEST_PICTURES")) {
        EXPECT_TRUE(surface.WritePng((std::string(folder) + "/" + name + ".png").c_str()));
    }
}

struct Face
{
    const char* name;
    DWORD bits;
    int faceColor;   // the colour index inside the face, -1 for the bar's
    int borderColor; // at the border, -1 for the bar's
};

constexpr DWORD kHot = CQelFrameCtrlItem::kHot;
constexpr DWORD kPressed = CQelFrameCtrlItem::kPressed;
constexpr DWORD kChecked = CQelFrameCtrlItem::kChecked;
constexpr DWORD kDisabled = CQelFrameCtrlItem::kDisabled;

const Face kFaces[] = {
    {"normal", 0, -1, -1},
    {"hot", kHot, kSkinHotFace, kSkinHotBorder},
    {"pressed", kHot | kPressed, kSkinPressedFace, kSkinHotBorder},
    {"checked", kChecked, kSkinCheckedFace, kSkinCheckedBorder},
    {"disabled", kDisabled, -1, -1},
};

struct Probe : CQelFrameCtrlItem
{
    using CQelFrameCtrlItem::CQelFrameCtrlItem;
    void Set(DWORD bits) { SetBit(bits, true); }
};

// A strip of the five faces of an image-and-text button on a bar.
struct Strip
{
    static constexpr int kWidth = 5 * 90 + 8;
    static constexpr int kHeight = 32;
    CHImageSurface surface;
    RECT rects[5]{};
    RECT textRects[5]{};

    Strip(Host& host, int scale) : surface(kWidth, kHeight, scale)
    {
        const CHDSSkinManager& skin = QelGetSkinManager();
        skin.DrawPart(surface.GetContext(), kSkinPartBar, RECT{0, 0, kWidth, kHeight}, 0);
        const QelCtrlItemDesc desc{34560, 0, 0, 0, 0, QEL_ITEM_IMAGE_AND_TEXT, {}};
        CQelCommandInfo info;
        info.id = 34560;
        info.name = u"Open";
        info.desc = const_cast<QelCtrlItemDesc*>(&desc);
        for (int i = 0; i < 5; ++i) {
            Probe item(info);
            item.SetOwnerBar(&host.bar);
            item.Set(kFaces[i].bits);
            const SIZE size = item.CalcSize();
            rects[i] = RECT{4 + i * 90, 4, 4 + i * 90 + size.cx, 4 + size.cy};
            textRects[i] =
                RECT{rects[i].left + GetImageCellWidth(&item), rects[i].top, rects[i].right, rects[i].bottom};
            item.SetItemRect(rects[i]);
            item.Draw(surface.GetContext());
        }
    }
    // The darkest (or, on a dark face, brightest) text pixel's luma.
    int TextExtreme(int i, bool brightest)
    {
        int extreme = brightest ? -1 : 1 << 30;
        for (LONG y = textRects[i].top + 2; y < textRects[i].bottom - 2; ++y)
            for (LONG x = textRects[i].left; x < textRects[i].right - 2; ++x) {
                const int l = Luma(surface.GetPixel(int(x), int(y)));
                extreme = brightest ? std::max(extreme, l) : std::min(extreme, l);
            }
        return extreme;
    }
};

TEST(CtrlItemDraw, ButtonFacesInBothSkinsAtBothScales)
{
    Host host;
    DWORD hotFace[2] = {};
    for (int skinNumber : {QEL_SKIN_DEFAULT, QEL_SKIN_HIGH_CONTRAST}) {
        SkinScope scope(skinNumber);
        const CHDSSkinManager& skin = QelGetSkinManager();
        for (int scale : {1, 2}) {
            SCOPED_TRACE("skin " + std::to_string(skinNumber) + " scale " + std::to_string(scale));
            Strip strip(host, scale);
            Save(strip.surface,
                 "button-faces-skin" + std::to_string(skinNumber) + "-x" + std::to_string(scale));
            ASSERT_EQ(strip.surface.GetScale(), scale);
            const DWORD bar = Rgb(skin.GetColor(kSkinBarFace));
            for (int i = 0; i < 5; ++i) {
                SCOPED_TRACE(kFaces[i].name);
                const RECT& r = strip.rects[i];
                // Inside the face, in the empty image cell; and the border.
                const DWORD inside = strip.surface.GetPixel(int(r.left) + 3, int(r.top + r.bottom) / 2);
                const DWORD border = strip.surface.GetPixel(int(r.left), int(r.top + r.bottom) / 2);
                const Face& f = kFaces[i];
                EXPECT_EQ(inside, f.faceColor < 0 ? bar : Rgb(skin.GetColor(f.faceColor)));
                EXPECT_EQ(border, f.borderColor < 0 ? bar : Rgb(skin.GetColor(f.borderColor)));
                // Outside the item the bar stays.
                EXPECT_EQ(strip.surface.GetPixel(int(r.right) + 2, int(r.top) + 3), bar);
            }
            if (scale == 1) hotFace[skinNumber] = strip.surface.GetPixel(int(strip.rects[1].left) + 3, 16);
            // The caption is drawn: the text differs from the face.
            const bool dark = skin.IsHighContrast();
            const int normal = strip.TextExtreme(0, dark);
            const int disabled = strip.TextExtreme(4, dark);
            EXPECT_NE(normal, Luma(bar));
            // The disabled caption is fainter than the normal one.
            if (!dark)
                EXPECT_GT(disabled, normal);
            else
                EXPECT_NE(disabled, normal);
        }
    }
    // The skin table is the only source of the looks.
    EXPECT_NE(hotFace[0], hotFace[1]);
}

TEST(CtrlItemDraw, GlyphItemsAndSeparatorsDraw)
{
    Host host;
    for (int skinNumber : {QEL_SKIN_DEFAULT, QEL_SKIN_HIGH_CONTRAST}) {
        SkinScope scope(skinNumber);
        const CHDSSkinManager& skin = QelGetSkinManager();
        CHImageSurface surface(120, 28, 2);
        skin.DrawPart(surface.GetContext(), kSkinPartBar, RECT{0, 0, 120, 28}, 0);
        const int types[] = {14, 2, 5, 16, 35};
        const int ids[] = {24192, 1, 5000, 5001, 5002};
        LONG x = 2;
        RECT placed[5]{};
        for (int i = 0; i < 5; ++i) {
            QelCtrlItemDesc desc{ids[i], 0, 0, uint16_t(types[i]), 0, 0, {}};
            CQelCommandInfo info;
            info.id = ids[i];
            info.name = u"Title";
            info.desc = &desc;
            std::unique_ptr<CQelFrameCtrlItem> item(CreateFrameCtrlItem(info));
            item->SetOwnerBar(&host.bar);
            const SIZE size = types[i] == 35 ? SIZE{40, 24} : item->CalcSize();
            placed[i] = RECT{x, 2, x + size.cx, 2 + size.cy};
            item->SetItemRect(placed[i]);
            if (types[i] == 5) item->SetHot(true, false);
            item->Draw(surface.GetContext());
            x += size.cx + 4;
        }
        Save(surface, "glyph-items-skin" + std::to_string(skinNumber));
        // The separator's line runs down its middle.
        const LONG mid = (placed[1].left + placed[1].right) / 2;
        EXPECT_EQ(surface.GetPixel(int(mid), 14), Rgb(skin.GetColor(kSkinSeparator)));
        EXPECT_EQ(surface.GetPixel(int(placed[1].left), 14), Rgb(skin.GetColor(kSkinBarFace)));
        // The hot close glyph has the hot face; the title row its own.
        EXPECT_EQ(surface.GetPixel(int(placed[2].left) + 1, int(placed[2].top) + 2),
                  Rgb(skin.GetColor(kSkinHotFace)));
        EXPECT_EQ(surface.GetPixel(int(placed[4].right) - 2, int(placed[4].top) + 2),
                  Rgb(skin.GetColor(kSkinTitleFace)));
    }
}

// A window whose paint draws a hot button on a bar through the paint's
// device context, as the frame paints its bars.
class PaintingWindow : public IQelWindowProc
{
public:
    CQelFrameCtrlItem* item = nullptr;
    HWND hwnd = nullptr;
    PaintingWindow()
    {
        QelUiSetHeadless(true);
        QelWindowCreate create;
        create.className = u"QelTestPaint";
        create.rect = RECT{0, 0, 120, 32};
        create.proc = this;
        hwnd = QelCreateWindow(create);
    }
    ~PaintingWindow()
    {
        QelSetWindowProc(hwnd, nullptr);
        DestroyWindow(hwnd);
    }
    PaintingWindow(const PaintingWindow&) = delete;
    PaintingWindow& operator=(const PaintingWindow&) = delete;
    LRESULT WindowProc(HWND window, UINT message, WPARAM, LPARAM) override
    {
        if (message != WM_PAINT) return 0;
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        CHDrawCtx ctx(dc);
        QelGetSkinManager().DrawPart(ctx, kSkinPartBar, RECT{0, 0, 120, 32}, 0);
        if (item) item->Draw(ctx);
        EndPaint(window, &paint);
        return 0;
    }
};

TEST(CtrlItemDraw, WindowPaintMatchesOffScreenPicture)
{
    Host host;
    const QelCtrlItemDesc desc{34560, 0, 0, 0, 0, QEL_ITEM_IMAGE_AND_TEXT, {}};
    CQelCommandInfo info;
    info.id = 34560;
    info.name = u"Open";
    info.desc = const_cast<QelCtrlItemDesc*>(&desc);
    CQelFrameCtrlItem item(info);
    item.SetOwnerBar(&host.bar);
    item.SetHot(true, false);
    const SIZE size = item.CalcSize();
    item.SetItemRect(RECT{4, 4, 4 + size.cx, 4 + size.cy});

    PaintingWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    window.item = &item;
    cairo_surface_t* picture = QelPaintWindowTo(window.hwnd);
    ASSERT_NE(picture, nullptr);

    CHImageSurface offScreen(120, 32, 1);
    QelGetSkinManager().DrawPart(offScreen.GetContext(), kSkinPartBar, RECT{0, 0, 120, 32}, 0);
    item.Draw(offScreen.GetContext());

    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    int differing = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 120; ++x) {
            const uint32_t onScreen =
                *reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride) + size_t(x) * 4) &
                0xFFFFFF;
            if (onScreen != (offScreen.GetPixel(x, y) & 0xFFFFFF)) ++differing;
        }
    QelFreeWindowPicture(picture);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(offScreen.GetPixel(5, 16), Rgb(QelGetSkinManager().GetColor(kSkinHotFace)));
}

} // namespace CtrlItemDrawTest

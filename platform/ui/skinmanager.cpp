/*
 * Turns skin colours, item states and metrics into drawing calls for bars, buttons, panes,
 * captions and glyphs. Colours come from one of two palettes: a fixed high-contrast one, or a
 * default one read from the desktop theme on first use and kept until a reload is asked for.
 * DrawPart looks a part number up in a table of painter functions, and the painters come back to
 * the manager for colours, metrics and glyphs. The current skin number is looked at on each colour
 * request, so a switch between the palettes needs no reload.
 */
#include "platform/ui/skinmanager.h"

#include "platform/ui/toolkit.h"

#include "platform/ui/skin.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace QelSkinManagerImpl {

using Palette = std::array<COLORREF, kSkinColorCount>;

// Goes from a at t = 0 to b at t = 1, channel by channel.
COLORREF Mix(COLORREF a, COLORREF b, double t)
{
    // The difference is taken as int, so a falling channel works too: from 246 to 53 at 0.18 gives
    // 211.26, and adding 0.5 before the cut to int rounds it to 211.
    auto channel = [t](BYTE x, BYTE y) { return BYTE(std::clamp(int(x + (y - x) * t + 0.5), 0, 255)); };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

// The default skin from a theme's base colours.
Palette FromTheme(COLORREF background, COLORREF foreground, COLORREF selected, COLORREF selectedText,
                  COLORREF insensitive, COLORREF borders, COLORREF base)
{
    // The hover, checked and pressed faces are one blend from the background towards the selection
    // colour, at 18, 28 and 38 percent. Keeping the shares in that order keeps the three states
    // apart under any theme whose selection colour differs clearly from its background. The
    // separator and the title lean towards the text colour instead, so they darken a light theme
    // and lighten a dark one.
    Palette p{};
    p[kSkinBarFace] = background;
    p[kSkinBarBorder] = borders;
    p[kSkinText] = foreground;
    p[kSkinDisabledText] = insensitive;
    p[kSkinHotFace] = Mix(background, selected, 0.18);
    p[kSkinHotBorder] = Mix(background, selected, 0.6);
    p[kSkinHotText] = foreground;
    p[kSkinPressedFace] = Mix(background, selected, 0.38);
    p[kSkinCheckedFace] = Mix(background, selected, 0.28);
    p[kSkinCheckedBorder] = selected;
    p[kSkinSeparator] = Mix(background, foreground, 0.25);
    p[kSkinAccent] = selected;
    p[kSkinAccentText] = selectedText;
    p[kSkinFieldFace] = base;
    p[kSkinFieldBorder] = borders;
    p[kSkinTitleFace] = Mix(background, foreground, 0.08);
    return p;
}

// Without a display: a plain light theme, the same on every machine.
Palette Fallback()
{
    return FromTheme(RGB(0xF6, 0xF5, 0xF4), RGB(0x2E, 0x34, 0x36), RGB(0x35, 0x84, 0xE4),
                     RGB(0xFF, 0xFF, 0xFF), RGB(0x92, 0x95, 0x95), RGB(0xCD, 0xC7, 0xC2),
                     RGB(0xFF, 0xFF, 0xFF));
}

// Takes nothing from the theme. The text colours are chosen against their faces: hover text is
// black because the hover face is bright, while ordinary text is white on black. An entry not set
// here would stay 0, which is black.
Palette HighContrast()
{
    Palette p{};
    p[kSkinBarFace] = RGB(0, 0, 0);
    p[kSkinBarBorder] = RGB(0xFF, 0xFF, 0xFF);
    p[kSkinText] = RGB(0xFF, 0xFF, 0xFF);
    p[kSkinDisabledText] = RGB(0x3F, 0xF2, 0x3F);
    p[kSkinHotFace] = RGB(0x1A, 0xEB, 0xFF);
    p[kSkinHotBorder] = RGB(0xFF, 0xFF, 0xFF);
    p[kSkinHotText] = RGB(0, 0, 0);
    p[kSkinPressedFace] = RGB(0xFF, 0xFF, 0x00);
    p[kSkinCheckedFace] = RGB(0x60, 0x00, 0x80);
    p[kSkinCheckedBorder] = RGB(0xFF, 0xFF, 0x00);
    p[kSkinSeparator] = RGB(0xFF, 0xFF, 0xFF);
    p[kSkinAccent] = RGB(0x1A, 0xEB, 0xFF);
    p[kSkinAccentText] = RGB(0, 0, 0);
    p[kSkinFieldFace] = RGB(0, 0, 0);
    p[kSkinFieldBorder] = RGB(0xFF, 0xFF, 0xFF);
    p[kSkinTitleFace] = RGB(0x20, 0x20, 0x20);
    return p;
}

// The desktop theme's colours, when a display is open.
Palette ReadTheme()
{
    Palette fallback = Fallback();
    IQelUiToolkit* toolkit = QelUiWidgetToolkit();
    QelThemeColors c;
    // The fallback fills the structure first, so a colour the toolkit leaves untouched still has a
    // usable value.
    c.background = fallback[kSkinBarFace];
    c.foreground = fallback[kSkinText];
    c.selected = fallback[kSkinAccent];
    c.selectedText = fallback[kSkinAccentText];
    c.insensitive = fallback[kSkinDisabledText];
    c.borders = fallback[kSkinBarBorder];
    c.base = fallback[kSkinFieldFace];
    if (!toolkit || !toolkit->ReadThemeColors(c)) return fallback;
    // These two colours have flags of their own. When a theme lacks them they are blended from its
    // own background and text, since the fallback's greys could clash with a dark theme. With a
    // red channel of 246 behind 46, the disabled text gets 156.
    if (!c.hasInsensitive) c.insensitive = Mix(c.background, c.foreground, 0.45);
    if (!c.hasBorders) c.borders = Mix(c.background, c.foreground, 0.2);
    return FromTheme(c.background, c.foreground, c.selected, c.selectedText, c.insensitive, c.borders,
                     c.base);
}

// Guards the two variables below, which DefaultPalette fills and QelReloadSkinColors marks as
// stale.
std::mutex g_lock;
bool g_loaded = false;
Palette g_default{};

const Palette& DefaultPalette()
{
    // The lock is held while the theme is read, and it is not recursive: code reached from
    // ReadTheme must not ask for a default colour or a reload on the same thread.
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_loaded) {
        g_default = ReadTheme();
        g_loaded = true;
    }
    return g_default;
}

// Built once, on the first call. It does not depend on the theme, so a reload leaves it alone.
const Palette& HighContrastPalette()
{
    static const Palette palette = HighContrast();
    return palette;
}

// The painters. Each reads its colours from the skin only.

void PaintButton(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD state)
{
    // A separator is only a line. It is handled first and returns, so the other state bits add no
    // face, frame or arrow to it.
    if (state & QEL_SKIN_SEPARATOR) {
        // A line across the item's middle: upright on horizontal bars,
        // level on vertical bars and in menus.
        const COLORREF line = skin.GetColor(kSkinSeparator);
        if (state & (QEL_SKIN_VERTICAL | QEL_SKIN_MENU_STYLE)) {
            const int y = int(r.top + r.bottom) / 2;
            ctx.FillRect(RECT{r.left + 2, y, r.right - 2, y + 1}, line);
        } else {
            const int x = int(r.left + r.right) / 2;
            ctx.FillRect(RECT{x, r.top + 3, x + 1, r.bottom - 3}, line);
        }
        return;
    }
    // Disabled suppresses hover and pressed but not checked, so a disabled toggle still shows that
    // it is on, with its frame in the disabled colour.
    const bool disabled = (state & QEL_SKIN_DISABLED) != 0;
    const bool hot = !disabled && (state & QEL_SKIN_HOT);
    const bool pressed = !disabled && (state & (QEL_SKIN_PRESSED | QEL_SKIN_DROPPED_DOWN));
    const bool checked = (state & (QEL_SKIN_CHECKED | QEL_SKIN_INDETERMINATE)) != 0;
    // Pressed wins over checked, and checked over hover. A checked item under the pointer borrows
    // the pressed face to stand out from one at rest. With none of these states nothing is filled,
    // and the bar behind shows through.
    if (pressed) {
        ctx.FillRect(r, skin.GetColor(kSkinPressedFace));
        ctx.FrameRect(r, skin.GetColor(kSkinHotBorder));
    } else if (checked) {
        ctx.FillRect(r, skin.GetColor(hot ? kSkinPressedFace : kSkinCheckedFace));
        ctx.FrameRect(r, skin.GetColor(disabled ? kSkinDisabledText : kSkinCheckedBorder));
    } else if (hot) {
        ctx.FillRect(r, skin.GetColor(kSkinHotFace));
        ctx.FrameRect(r, skin.GetColor(kSkinHotBorder));
    }
    if (state & (QEL_SKIN_DROPDOWN_ARROW | QEL_SKIN_SPLIT)) {
        // The arrow takes a strip at the item's end: with the built-in metric of 12, an item from
        // 0 to 40 gives it 28 to 40. The std::max below keeps the strip inside an item narrower
        // than that.
        const int arrow = skin.GetMetric(0x10005);
        const bool vertical = (state & QEL_SKIN_VERTICAL) && !(state & QEL_SKIN_MENU_STYLE);
        RECT part = r;
        if (vertical)
            part.top = std::max(r.top, r.bottom - arrow);
        else
            part.left = std::max(r.left, r.right - arrow);
        // The line between button and arrow appears only while the item is hot or pressed; at rest
        // a split item looks like a plain drop-down.
        if ((state & QEL_SKIN_SPLIT) && (hot || pressed)) {
            const COLORREF line = skin.GetColor(kSkinHotBorder);
            if (vertical)
                ctx.FillRect(RECT{r.left, part.top, r.right, part.top + 1}, line);
            else
                ctx.FillRect(RECT{part.left, r.top, part.left + 1, r.bottom}, line);
        }
        // Only these two bits go on. With the checked bit DrawGlyph would fill the strip with the
        // checked face, over the face and frame painted above.
        skin.DrawGlyph(ctx, part, kSkinGlyphDropArrow, state & (QEL_SKIN_DISABLED | QEL_SKIN_HOT));
    }
}

void PaintBar(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD)
{
    ctx.FillRect(r, skin.GetColor(kSkinBarFace));
}

void PaintStatusBar(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD)
{
    ctx.FillRect(r, skin.GetColor(kSkinBarFace));
    ctx.FillRect(RECT{r.left, r.top, r.right, r.top + 1}, skin.GetColor(kSkinBarBorder));
}

void PaintStatusPane(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD state)
{
    // The hover face must come before the divider, which it would otherwise cover.
    if (state & QEL_SKIN_HOT) ctx.FillRect(r, skin.GetColor(kSkinHotFace));
    // A short divider at the pane's left edge.
    ctx.FillRect(RECT{r.left, r.top + 3, r.left + 1, r.bottom - 3}, skin.GetColor(kSkinSeparator));
}

void PaintTitle(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD)
{
    ctx.FillRect(r, skin.GetColor(kSkinTitleFace));
    ctx.FillRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, skin.GetColor(kSkinSeparator));
}

void PaintTearOff(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD state)
{
    ctx.FillRect(r, skin.GetColor((state & QEL_SKIN_HOT) ? kSkinHotFace : kSkinTitleFace));
    const int y = int(r.top + r.bottom) / 2;
    // Dashes two pixels long with gaps of two, kept two pixels off both ends. A width of 20 from 0
    // gives dashes at 2, 6, 10 and 14; one at 18 would pass the limit.
    for (LONG x = r.left + 2; x + 2 <= r.right - 2; x += 4)
        ctx.FillRect(RECT{x, y, x + 2, y + 1}, skin.GetColor(kSkinSeparator));
}

void PaintSizeGrip(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD state)
{
    // State: bit 0 style 1 (vertical only), 8 left, 0x20 top.
    const COLORREF dot = skin.GetColor(kSkinSeparator);
    // Three squares of 2 x 2 in a row, at offsets -4, 0 and 4 from the middle.
    if (state & 1) {
        const int y = int(r.top + r.bottom) / 2;
        const int x = int(r.left + r.right) / 2;
        for (int i = -2; i <= 2; i += 2)
            ctx.FillRect(RECT{x + i * 2, y - 1, x + i * 2 + 2, y + 1}, dot);
        return;
    }
    // Six dots form a triangle in the chosen corner: row 0 has one, row 1 two and row 2 three,
    // each row starting at the left or right edge.
    const bool left = (state & 8) != 0, top = (state & 0x20) != 0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col <= row; ++col) {
            const LONG x = left ? r.left + 1 + col * 3 : r.right - 3 - col * 3;
            // In the top form the col terms cancel, so y depends on the row alone in both forms.
            // Row 2, the longest, lies nearest the edge: with a bottom of 100 the rows start at
            // 91, 94 and 97.
            const LONG y = top ? r.top + 1 + (2 - row + col) * 3 - col * 3 : r.bottom - 3 - (2 - row) * 3;
            ctx.FillRect(RECT{x, y, x + 2, y + 2}, dot);
        }
}

void PaintField(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD)
{
    ctx.FillRect(r, skin.GetColor(kSkinFieldFace));
    ctx.FrameRect(r, skin.GetColor(kSkinFieldBorder));
}

void PaintProgress(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD)
{
    // Fills the whole rectangle it is given; how far the progress has come must already be in that
    // rectangle.
    ctx.FillRect(r, skin.GetColor(kSkinAccent));
}

void PaintThumb(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD state)
{
    const bool active = (state & (QEL_SKIN_HOT | QEL_SKIN_PRESSED)) != 0;
    ctx.FillRect(r, skin.GetColor(active ? kSkinHotBorder : kSkinAccent));
    ctx.FrameRect(r, skin.GetColor(kSkinText));
}

void PaintTaskPane(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD)
{
    ctx.FillRect(r, skin.GetColor(kSkinBarFace));
}

// Bit 0x2000000 together with 0x1000000 or 0x800000 asks for the filled face. Any other
// combination, 0x2000000 alone included, draws just the bottom line.
void PaintToolbox(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& r, DWORD state)
{
    // The room right of the sections is the bar's face (in both forms);
    // the frame is a line along the bottom edge.
    if ((state & 0x3000000) == 0x3000000 || (state & 0x2800000) == 0x2800000)
        ctx.FillRect(r, skin.GetColor(kSkinBarFace));
    else
        ctx.Line(int(r.left), int(r.bottom) - 1, int(r.right) - 1, int(r.bottom) - 1,
                 skin.GetColor(kSkinBarBorder));
}

// Indexed by part number, so the order must follow the part constants. Part 0 has no painter, and
// a part added at the end without an entry here gets null, for which DrawPart draws nothing.
constexpr std::array<CHDSSkinManager::PartPainter, kSkinPartCount> kPainters = {
    nullptr,       PaintButton, PaintBar,      PaintStatusBar, PaintStatusPane, PaintTitle,   PaintTearOff,
    PaintSizeGrip, PaintField,  PaintProgress, PaintThumb,     PaintTaskPane,   PaintToolbox,
};

} // namespace QelSkinManagerImpl

int CHDSSkinManager::GetMetric(int id) const
{
    return QelSkinMetric(id);
}

HCURSOR CHDSSkinManager::GetCursor(int number) const
{
    switch (number) {
    case kSkinCursorCopy:
        return QelStandardCursor(QEL_IDC_CROSS);
    case kSkinCursorNoDrop:
    case kSkinCursorResizeLimit:
        return QelStandardCursor(QEL_IDC_NO);
    case kSkinCursorResize:
        return QelStandardCursor(QEL_IDC_SIZEWE);
    // A number without a case gets the ordinary arrow.
    default:
        return QelStandardCursor(QEL_IDC_ARROW);
    }
}

bool CHDSSkinManager::IsHighContrast() const
{
    return QelGetCurrentSkinNumber() == QEL_SKIN_HIGH_CONTRAST;
}

COLORREF CHDSSkinManager::GetColor(int index) const
{
    // The index goes straight into the palette array, so one out of range answers black here.
    if (index < 0 || index >= kSkinColorCount) return RGB(0, 0, 0);
    return IsHighContrast() ? QelSkinManagerImpl::HighContrastPalette()[size_t(index)]
                            : QelSkinManagerImpl::DefaultPalette()[size_t(index)];
}

// Answers for the skin named by the caller, whatever skin is current. Every number but the
// high-contrast one gets the default palette.
COLORREF CHDSSkinManager::GetSkinColor(int skin, int index) const
{
    if (index < 0 || index >= kSkinColorCount) return RGB(0, 0, 0);
    return skin == QEL_SKIN_HIGH_CONTRAST ? QelSkinManagerImpl::HighContrastPalette()[size_t(index)]
                                          : QelSkinManagerImpl::DefaultPalette()[size_t(index)];
}

CHDSSkinManager::PartPainter CHDSSkinManager::GetPainter(int part)
{
    if (part <= 0 || part >= kSkinPartCount) return nullptr;
    return QelSkinManagerImpl::kPainters[size_t(part)];
}

void CHDSSkinManager::DrawPart(CHDrawCtx& ctx, int part, const RECT& rect, DWORD state) const
{
    if (PartPainter painter = GetPainter(part)) painter(*this, ctx, rect, state);
}

void CHDSSkinManager::DrawButton(CHDrawCtx& ctx, const RECT& rect, DWORD state, const QelStripImage* image,
                                 int imageCell, RECT* imageRect) const
{
    DrawPart(ctx, kSkinPartButton, rect, state);
    // Cleared before the early return below, so a caller reading it after a button without an
    // image finds an empty rectangle.
    if (imageRect) *imageRect = RECT{};
    if (!image || (state & QEL_SKIN_SEPARATOR)) return;
    const int size = GetMetric(0x10006);
    const bool vertical = (state & QEL_SKIN_VERTICAL) && !(state & QEL_SKIN_MENU_STYLE);
    RECT cell = rect;
    // A positive imageCell centres the image in a cell at the item's start and leaves the rest
    // free: a cell of 24 in an item from 0 to 80 covers 0 to 24. Otherwise the whole item is the
    // cell. In menus the cell stays at the left even when the vertical bit is set.
    if (imageCell > 0) {
        if (vertical)
            cell.bottom = std::min<LONG>(rect.bottom, rect.top + imageCell);
        else
            cell.right = std::min<LONG>(rect.right, rect.left + imageCell);
    }
    const LONG x = cell.left + (cell.right - cell.left - size) / 2;
    const LONG y = cell.top + (cell.bottom - cell.top - size) / 2;
    const RECT place{x, y, x + size, y + size};
    if (imageRect) *imageRect = place;
    ctx.DrawImage(*image, place, (state & QEL_SKIN_DISABLED) != 0);
}

void CHDSSkinManager::DrawSectionCaption(CHDrawCtx& ctx, const RECT& rect, const WCHAR* text, COLORREF color,
                                         DWORD state) const
{
    if (!text || !*text || rect.right <= rect.left || rect.bottom <= rect.top) return;
    UINT flags = QEL_DT_SINGLELINE | QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_NOPREFIX;
    // The ellipsis is left out when the caption may run beyond its rectangle, so that its text is
    // not shortened.
    if (!(state & QEL_SKIN_CAPTION_BEYOND)) flags |= QEL_DT_END_ELLIPSIS;
    if (state & QEL_SKIN_VERTICAL) flags |= QEL_DT_VERTICAL;
    ctx.DrawText(text, rect, QEL_FONT_BAR, flags, color);
}

void CHDSSkinManager::DrawItemText(CHDrawCtx& ctx, const RECT& rect, const WCHAR* text, DWORD state) const
{
    if (!text || !*text) return;
    const bool disabled = (state & (QEL_SKIN_DISABLED | QEL_SKIN_UNSUPPORTED_CHILD)) != 0;
    // Pressed takes the hover text colour as well, which keeps the text matched to the highlighted
    // face.
    const bool hot = !disabled && (state & (QEL_SKIN_HOT | QEL_SKIN_PRESSED));
    const COLORREF color = GetColor(disabled ? kSkinDisabledText : hot ? kSkinHotText : kSkinText);
    UINT flags = QEL_DT_SINGLELINE | QEL_DT_VCENTER | QEL_DT_END_ELLIPSIS;
    int font = QEL_FONT_BAR;
    // Menu entries keep level text even when the vertical bit is set, the same rule PaintButton
    // uses for its arrow.
    if ((state & QEL_SKIN_VERTICAL) && !(state & QEL_SKIN_MENU_STYLE)) {
        flags |= QEL_DT_VERTICAL;
        font = QEL_FONT_BAR_VERTICAL;
    }
    if (state & 0x200000) flags |= QEL_DT_EMPHASIZED;
    ctx.DrawText(text, rect, font, flags, color);
}

void CHDSSkinManager::DrawLargeItem(CHDrawCtx& ctx, const RECT& rect, DWORD state, const QelStripImage* image,
                                    const WCHAR* text) const
{
    // The arrow and split bits are removed so that PaintButton draws the face and frame but no
    // arrow strip over the picture.
    DrawPart(ctx, kSkinPartButton, rect, state & ~(QEL_SKIN_DROPDOWN_ARROW | QEL_SKIN_SPLIT));
    // The built-in metric of 40 gives a picture of 32. In an item 60 wide it starts 14 from the
    // left.
    const int size = GetMetric(0x1002B) - 8;
    const LONG x = rect.left + (rect.right - rect.left - size) / 2;
    if (image)
        ctx.DrawImage(*image, RECT{x, rect.top + 3, x + size, rect.top + 3 + size},
                      state & QEL_SKIN_DISABLED);
    if (text && *text) {
        const bool disabled = (state & QEL_SKIN_DISABLED) != 0;
        const COLORREF color = GetColor(disabled ? kSkinDisabledText : kSkinText);
        if (!image) {
            // Without an image the caption stands in the middle of the item.
            const RECT inside{rect.left, rect.top + 2, rect.right, rect.bottom - 2};
            ctx.DrawText(text, inside, QEL_FONT_BAR,
                         QEL_DT_CENTER | QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_END_ELLIPSIS, color);
            return;
        }
        // The caption below the picture takes the item's whole width (the
        // item is as wide as its caption).
        const RECT below{rect.left, rect.top + 3 + size + 2, rect.right, rect.bottom - 2};
        // With a picture of 32 the caption starts 37 below the item's top. Unlike the caption
        // without a picture, it is not asked to stay on a single line.
        ctx.DrawText(text, below, QEL_FONT_BAR, QEL_DT_CENTER | QEL_DT_END_ELLIPSIS, color);
    }
}

void CHDSSkinManager::DrawSeparator(CHDrawCtx& ctx, const RECT& rect, DWORD state) const
{
    const int x = int(rect.left + rect.right) / 2;
    // A tenth of the height stays free at each end: a height of 60 gives a line from 6 to 54.
    const int inset = std::max(0, int(rect.bottom - rect.top) / 10);
    const COLORREF color = GetColor((state & 0x20000000)   ? kSkinHotBorder
                                    : (state & 0x10000000) ? kSkinCheckedBorder
                                                           : kSkinSeparator);
    // The second and third states draw a line two pixels wide.
    const int width = (state & 0x30000000) ? 2 : 1;
    ctx.FillRect(RECT{x, LONG(rect.top + inset), LONG(x + width), LONG(rect.bottom - inset)}, color);
}

void CHDSSkinManager::DrawGlyph(CHDrawCtx& ctx, const RECT& rect, int glyph, DWORD state) const
{
    const bool disabled = (state & QEL_SKIN_DISABLED) != 0;
    const bool hot = !disabled && (state & (QEL_SKIN_HOT | QEL_SKIN_PRESSED));
    // The hover ground is tested before the checked one, so a checked glyph button under the
    // pointer shows hover or pressed. The gripper gets no ground at all, and the drop arrow only
    // the checked one, since its hover face belongs to the item around it.
    if (hot && glyph != kSkinGlyphDropArrow && glyph != kSkinGlyphGripper) {
        ctx.FillRect(rect, GetColor((state & QEL_SKIN_PRESSED) ? kSkinPressedFace : kSkinHotFace));
        ctx.FrameRect(rect, GetColor(kSkinHotBorder));
    } else if ((state & QEL_SKIN_CHECKED) && glyph != kSkinGlyphGripper) {
        ctx.FillRect(rect, GetColor(kSkinCheckedFace));
    }
    const COLORREF color = GetColor(disabled ? kSkinDisabledText : hot ? kSkinHotText : kSkinText);
    const LONG cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    // Half the shorter side less a margin of 3, but at least 2 so that a tiny rectangle still
    // shows a mark. A 16 x 16 rectangle gives 5, a 6 x 6 one gives 2.
    const LONG half = std::max<LONG>(2, std::min(rect.right - rect.left, rect.bottom - rect.top) / 2 - 3);
    switch (glyph) {
    case kSkinGlyphClose:
        // The strokes end at half - 1 to match the rectangles of the other glyphs, whose right and
        // bottom edges are exclusive: centre 8 and half 5 run from 3 to 12.
        ctx.Line(int(cx - half), int(cy - half), int(cx + half - 1), int(cy + half - 1), color, 1);
        ctx.Line(int(cx - half), int(cy + half - 1), int(cx + half - 1), int(cy - half), color, 1);
        break;
    case kSkinGlyphMinus:
        ctx.FillRect(RECT{cx - half, cy - 1, cx + half, cy + 1}, color);
        break;
    case kSkinGlyphPlus:
        ctx.FillRect(RECT{cx - half, cy - 1, cx + half, cy + 1}, color);
        ctx.FillRect(RECT{cx - 1, cy - half, cx + 1, cy + half}, color);
        break;
    case kSkinGlyphGripper: {
        // A column of dots (a row on vertical bars).
        const bool horizontalBar = (state & 0x20000000) != 0;
        // The dots use the separator colour, so neither hover nor disabled changes them. In a
        // height of 24 from 0 the column has five, at 3, 7, 11, 15 and 19. The bit tested above
        // has another meaning in DrawSeparator, so a state cannot be shared between the two calls.
        const COLORREF dot = GetColor(kSkinSeparator);
        if (horizontalBar)
            for (LONG y = rect.top + 3; y + 2 <= rect.bottom - 2; y += 4)
                ctx.FillRect(RECT{cx - 1, y, cx + 1, y + 2}, dot);
        else
            for (LONG x = rect.left + 3; x + 2 <= rect.right - 2; x += 4)
                ctx.FillRect(RECT{x, cy - 1, x + 2, cy + 1}, dot);
        break;
    }
    case kSkinGlyphPin: {
        // Head, bar and needle have fixed sizes around the centre and ignore half, so the pin does
        // not grow with its rectangle.
        const RECT head{cx - 3, cy - 4, cx + 3, cy + 1};
        ctx.FrameRect(head, color);
        ctx.FillRect(RECT{cx - 5, cy + 1, cx + 5, cy + 2}, color);
        ctx.FillRect(RECT{cx, cy + 2, cx + 1, cy + 5}, color);
        break;
    }
    case kSkinGlyphCorner:
    case kSkinGlyphState:
    case kSkinGlyphPager: {
        const RECT box{cx - half, cy - half, cx + half, cy + half};
        ctx.FrameRect(box, color);
        // A filled strip two pixels high along the top sets the state and pager boxes apart from
        // the plain corner box.
        if (glyph != kSkinGlyphCorner) ctx.FillRect(RECT{box.left, box.top, box.right, box.top + 2}, color);
        break;
    }
    case kSkinGlyphBarMenu:
    case kSkinGlyphDropArrow:
    // An unknown glyph number ends here too and shows the triangle. Its points depend on the
    // centre alone, so it has the same size in every rectangle.
    default: {
        // A small triangle pointing down (right on vertical bars' menus).
        const POINT points[3] = {{cx - 3, cy - 1}, {cx + 4, cy - 1}, {cx, cy + 3}};
        ctx.FillPolygon(points, 3, color);
        break;
    }
    }
}

const CHDSSkinManager& QelGetSkinManager()
{
    // One instance serves all callers; it is made on the first call, and the palettes live outside
    // it.
    static const CHDSSkinManager manager;
    return manager;
}

void QelReloadSkinColors()
{
    std::lock_guard<std::mutex> guard(QelSkinManagerImpl::g_lock);
    // Only marks the palette as stale. The theme is read again at the next request for a default
    // colour, and nothing is repainted from here.
    QelSkinManagerImpl::g_loaded = false;
}

/*
 * Works out and paints the caption and frame of floating windows, and measures the pointer's
 * travel per sample, which the floating bar's move loop checks before docking.
 */
#include "frame/panes/floating/floatdrag.h"

#include "platform/ui/drawctx.h"
#include "platform/ui/skinmanager.h"
#include "platform/ui/window.h"

#include <cstdlib>

RECT QelFloatCaptionRect(HWND window, int border, int captionHeight)
{
    RECT client{};
    // Without a window the rectangle stays zero: a border of 3 then gives left 3 and right -3,
    // which contains no point.
    if (window) client = QelGetClientRect(window);
    return RECT{client.left + border, client.top + border, client.right - border,
                client.top + border + captionHeight};
}

void QelDrawFloatFrame(CHDrawCtx& ctx, const RECT& client, const RECT& caption, LONG titleRight,
                       const WCHAR* title, DWORD partState)
{
    const CHDSSkinManager& skin = QelGetSkinManager();
    skin.DrawPart(ctx, kSkinPartBar, client, partState);
    ctx.FrameRect(client, skin.GetColor(kSkinFieldBorder));
    ctx.FillRect(caption, skin.GetColor(kSkinAccent));
    if (!title) return;
    RECT text = caption;
    text.left += 4;
    text.right = titleRight;
    ctx.DrawText(title, text, QEL_FONT_BOLD,
                 QEL_DT_VCENTER | QEL_DT_SINGLELINE | QEL_DT_END_ELLIPSIS | QEL_DT_NOPREFIX,
                 skin.GetColor(kSkinAccentText));
}

void CQelDragSpeed::Sample(POINT screen)
{
    const auto now = std::chrono::steady_clock::now();
    // Between samples the old speed stands, and it is 0 before the first, so MayDock refuses until
    // then; 12 right and 5 up gives 17, which may dock.
    if (now - m_time > std::chrono::milliseconds(100)) {
        m_speed = std::abs(int(screen.x - m_point.x)) + std::abs(int(screen.y - m_point.y));
        m_point = screen;
        m_time = now;
    }
}

/*
 * Passes the values picked in the frame's controls on to the global settings and reads a few
 * options back from them. Each call asks Global() for its target first, so without a settings
 * object the setters do nothing and the getters answer defaults. No value is kept here, and
 * nothing here writes the settings file.
 */
#include "app/settings/frameuisettings.h"

#include "app/settings/global.h"
#include "app/settings/viewerservices.h"
#include "formats/engine/optionkeys.h"

// An object given at construction wins. Otherwise the engine is asked at each call, so this keeper
// can be made before the engine exists.
CZorGlobal* CZorFrameUISettings::Global() const
{
    if (m_global) return m_global;
    IZorViewerEngine* engine = GetViewerEngine();
    return engine ? engine->GetGlobal() : nullptr;
}

void CZorFrameUISettings::SetFillColor(const CQelColor& color)
{
    if (CZorGlobal* global = Global()) global->SetFillColor(color);
}

void CZorFrameUISettings::SetLineColor(const CQelColor& color)
{
    if (CZorGlobal* global = Global()) global->SetLineColor(color);
}

void CZorFrameUISettings::SetTablePenColor(const CQelColor& color)
{
    if (CZorGlobal* global = Global()) global->SetTablePenColor(color);
}

void CZorFrameUISettings::SetRuzuColor(COLORREF color)
{
    if (CZorGlobal* global = Global()) global->SetRuzuColor(color);
}

void CZorFrameUISettings::SetFontColorBrush(const CZorTextBrush& brush)
{
    if (CZorGlobal* global = Global()) global->SetFontColorBrush(brush);
}

void CZorFrameUISettings::SetFontSize(float size)
{
    if (CZorGlobal* global = Global()) global->SetFontSize(size);
}

void CZorFrameUISettings::SetLastSymbol(const std::u16string& symbol)
{
    if (CZorGlobal* global = Global()) global->SetLastSymbol(symbol.c_str());
}

void CZorFrameUISettings::SetRuzuMonitorIndex(int index)
{
    if (CZorGlobal* global = Global()) global->SetRuzuMonitorIndex(index);
}

void CZorFrameUISettings::SetStamp(int stamp, int kind, int width, int height)
{
    CZorGlobal* global = Global();
    // GetStampSetting answers the first stamp for an unknown number, so other numbers are turned
    // away before it is asked.
    if (!global || (stamp != 1 && stamp != 2)) return;
    // The stamp's own picture path stays as it was.
    ZorStampSetting setting = global->GetStampSetting(stamp);
    setting.kind = kind;
    setting.width = width;
    setting.height = height;
    global->SetStampSetting(stamp, setting);
}

ZorFontComboOptions CZorFrameUISettings::GetFontComboOptions()
{
    ZorFontComboOptions options;
    CZorGlobal* global = Global();
    if (!global) return options;
    options.preview = global->GetFontPreview() != 0;
    options.recent = global->GetFontRecent() != 0;
    options.recentCount = global->GetFontRecentCount();
    LONG category = 0;
    options.category =
        global->GetOptionInt(kOptionGroupFont, ZorFontOption::UseCategory, &category) && category != 0;
    return options;
}

bool CZorFrameUISettings::GetDrawResize()
{
    CZorGlobal* global = Global();
    LONG value = 0;
    // Without the edit group the answer is false, and a stored number other than 1 counts as off
    // too.
    return global && global->GetOptionIntIfPresent(kOptionGroupEdit, ZorEditOption::DrawResize, &value) &&
           value == 1;
}

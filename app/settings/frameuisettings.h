// The frame's pickers keep their last used values in the program's global
// settings: this is the keeper the frame UI manager writes them to.
#pragma once

#include "commands/frameuimanager.h"

class CZorGlobal;

class CZorFrameUISettings final : public IZorFrameUIMemory
{
public:
    // Null: the engine's global settings, looked up at each call.
    explicit CZorFrameUISettings(CZorGlobal* global = nullptr) : m_global(global) {}

    void SetFillColor(const CQelColor& color) override;
    void SetLineColor(const CQelColor& color) override;
    void SetTablePenColor(const CQelColor& color) override;
    void SetRuzuColor(COLORREF color) override;
    void SetFontColorBrush(const CZorTextBrush& brush) override;
    void SetFontSize(float size) override;
    void SetLastSymbol(const std::u16string& symbol) override;
    void SetRuzuMonitorIndex(int index) override;
    void SetStamp(int stamp, int kind, int width, int height) override;
    bool GetDrawResize() override;
    // The font group's preview, recent and category options.
    ZorFontComboOptions GetFontComboOptions() override;

private:
    CZorGlobal* Global() const;

    CZorGlobal* m_global;
};

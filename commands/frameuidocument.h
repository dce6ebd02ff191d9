// The document side of the frame's pickers and controls: what the frame UI
// manager asks of the document shown beyond its commands, answered for the
// marker of the frame's active view. Reads come from the property bag of the
// marker's current selection and from its pages; gallery picks are made by
// the shape UI engine and turned into parameter sets; the table pen lives
// in the table engine; tools, word art and charts go through the marker's
// shape state editor, shape handler and undo history; transitions and the
// theme show are written into the presentation with undo.
#pragma once

#include "commands/frameuimanager.h"

class CZorMarker;

// The frame's word-art text dialog: what it is seeded with and what the
// user confirmed.
struct ZorWordArtText
{
    int preset = 0;
    std::u16string text;
    std::u16string face;
    unsigned size = 54;
    bool bold = true;
    bool italic = false;
};

// Runs the word-art text dialog over the owner window; true when the user
// confirmed (the record then holds what was chosen). Replaced in tests.
using ZorWordArtTextDialog = bool (*)(HWND owner, ZorWordArtText& text);
void SetWordArtTextDialog(ZorWordArtTextDialog dialog);
// The program's own dialog.
bool RunWordArtTextDialog(HWND owner, ZorWordArtText& text);

// The undo records of the chart settings: undo kind 157 and description
// 270 for a new chart type.
inline constexpr int kZorChartTypeUndoKind = 157;
inline constexpr UINT kZorChartTypeUndoText = 270;
// A page's transition written from the gallery: undo kind 137, description
// 242.
inline constexpr int kZorTransitionUndoKind = 137;
inline constexpr UINT kZorTransitionUndoText = 242;
// The preview command the frame's transition preview runs (value 1).
inline constexpr UINT kZorTransitionPreviewCommand = 53260;

class CZorFrameUIDocument final : public IZorFrameUIDocument
{
public:
    // The marker whose document is answered for; null answers nothing.
    void SetMarker(IZorMarker* marker) { m_marker = marker; }
    IZorMarker* GetMarker() const { return m_marker; }

    std::optional<double> GetSelectionFrameWidth() override;
    std::optional<double> GetSelectionFrameHeight() override;
    std::optional<double> GetSelectionRowHeight() override;
    std::optional<double> GetSelectionColumnWidth() override;
    // False when a selected table (or the table of a selected graphic
    // frame) with its aspect locked is at least as large as asked and its
    // rows are at their least heights already.
    bool TableSizeAllowed(bool width, double value) override;

    bool SetTablePenColor(const CQelColor& color) override;
    bool SetTablePenWidth(float points) override;
    bool SetTablePenStyle(int dashStyle) override;

    IQelParameterSet* GradientEntry(int entry, bool firstVariant) override;
    IQelParameterSet* HatchEntry(int entry) override;
    IQelParameterSet* EffectEntry(int kind, int entry) override;
    IQelParameterSet* RecolorPreset(int preset) override;
    IQelParameterSet* RecolorFromColor(const CQelColor& color) override;

    bool GetCurrentTool(ZorFrameUITool& tool) override;
    bool StartLine(int kind, bool arrow, bool curved, bool drawResize) override;
    bool StartLineTool(int tool, bool drawResize) override;
    bool StartPresetShape(int code, bool drawResize) override;

    bool IsWordArtSelected() override;
    bool ApplyWordArt(IQelParameterSet* set, int part) override;
    bool InsertWordArtFromDialog(int style) override;

    bool SetChartType(int type, int option, LONG value) override;
    bool ApplyChartSetting(int operation, int undoKind, int undoText, LONG value) override;

    ZorFrameUIPageType GetCurrentPageType() override;
    int GetSelectedSlideCount() override;
    int GetSelectedPageCount() override;
    bool ApplyTransition(const ZorFrameUITransition& transition, bool withPreview) override;
    bool SetThemeRuzu(int themeType) override;
    bool SetViewOption(int index) override;

    std::vector<std::u16string> GetFontFaces() override;
    std::u16string GetCurrentFontFace() override;
    DWORD GetFaceScriptFlags(const std::u16string& face) override;
    LONG GetBulletFontMapping(char16_t bullet) override;
    bool FillCurrentValues(IQelParameterSet* set) override;
    double UnitsToPoints(double units) override;

private:
    CZorMarker* Editing() const;
    // The table pen step: the engine's current pen cloned, changed, stored
    // (unless the change is the eraser), and the table-drawing tool entered.
    bool ChangeTablePen(const CQelColor* color, const float* points, const int* dashStyle);

    IZorMarker* m_marker = nullptr;
};

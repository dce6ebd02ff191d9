#pragma once
// The bridge between the main frame's controls (combo boxes, numeric boxes,
// colour and gallery pickers) and the document commands. A control reports a
// command id and a value; the manager turns the value into a parameter set
// and runs the command through the action manager, so a command id that no
// loaded action module provides does nothing.

#include "commands/ruzuactionids.h"
#include "foundation/params/qelparameterset.h"
#include "frame/controls/controlregistry.h"
#include "platform/win/refcounted.h"
#include "platform/win/unknown.h"
#include "shape/style/qelcolor.h"
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct IQelParameterSet;
struct IZorMarker;
class CZorTextBrush;
class IZorFrameUIMemory;
class CZorFrameUIDocument;

// One entry of the frame's six-item popup menu: an empty text is a separator.
struct ZorFramePopupItem
{
    std::u16string text;
    UINT command = 0;
    bool separator = true;
};

struct IZorFrameUICtx;

// Where the manager's commands go. The program's own road goes to the
// engine's action manager; tests give their own.
class IZorFrameUIRoad
{
public:
    // The marker of the document of the frame's active view, or null.
    virtual IZorMarker* CurrentMarker() = 0;
    // Runs the action of {id, marker} with the set (which may be null): no
    // enabled check, no dialog. Answers whether an action was found.
    virtual bool RunCommandWithSet(IZorMarker* marker, UINT id, IQelParameterSet* set) = 0;
    // The full command road of the action manager.
    virtual int ExecuteCommand(IZorMarker* marker, UINT id) = 0;
    // The command's parameter step (its dialog fills the set) and, when
    // the confirmation answers 1, its execution.
    virtual bool RunCommandWithDialog(IZorMarker* marker, UINT id, IQelParameterSet* set)
    {
        (void)marker;
        (void)id;
        (void)set;
        return false;
    }
    // Whether a live preview of a command is in progress: remembered
    // values are only written when none is.
    virtual bool IsPreviewing() { return false; }
    // Where the last used values are kept; null: nowhere.
    virtual IZorFrameUIMemory* Memory() { return nullptr; }
    // Shows the popup menu of the entries at the screen point, owned by the
    // window: an entry chosen reaches the window as WM_COMMAND with its id.
    // False when no menu could be shown.
    virtual bool TrackPopupMenu(HWND window, POINT screen, const std::array<ZorFramePopupItem, 6>& items)
    {
        (void)window;
        (void)screen;
        (void)items;
        return false;
    }
    // The font families installed on the system, listed after the
    // document's own faces in the face combos.
    virtual std::vector<std::u16string> InstalledFontFaces();
    // The document services the pickers use directly; null when the
    // document shown offers none (a viewer without editing).
    virtual class IZorFrameUIDocument* Document(IZorMarker* marker)
    {
        (void)marker;
        return nullptr;
    }

protected:
    ~IZorFrameUIRoad() = default;
};

// A numeric box's value (a double in the control's units).
class IZorFrameUINumeric
{
public:
    // False when the box holds no number.
    virtual bool GetValue(double& value) = 0;
    virtual void SetValue(double value) = 0;

protected:
    ~IZorFrameUINumeric() = default;
};

// How a font combo lists its faces: in their own faces (preview), with the
// faces used last on top (recent, how many), grouped by kind (category).
struct ZorFontComboOptions
{
    bool preview = true;
    bool recent = true;
    int recentCount = 5;
    bool category = false;
};

// The font combo face of a combo box: bound to the document's font list
// with the options, before its items are filled.
class IZorFrameUIFontCombo
{
public:
    virtual void Bind(const std::vector<std::u16string>& documentFaces,
                      const ZorFontComboOptions& options) = 0;

protected:
    ~IZorFrameUIFontCombo() = default;
};

// The combo box operations the manager uses on a frame control.
class IZorFrameUICombo
{
public:
    virtual int GetCount() = 0;
    virtual void RemoveAll() = 0;
    virtual void InsertItem(int index, const std::u16string& text, DWORD data, int image) = 0;
    virtual void AddString(const std::u16string& text) = 0;
    virtual void RemoveItem(int index) = 0;
    virtual std::u16string GetItemText(int index) = 0;
    virtual std::u16string GetCurrentText() = 0;
    // -1 when nothing is selected.
    virtual int GetCurSel() = 0;
    virtual void SelectItem(int index) = 0;
    virtual LONG GetItemData(int index) = 0;
    // The numeric face of a numeric box; null for a plain combo.
    virtual IZorFrameUINumeric* GetNumeric() { return nullptr; }
    // The font face of a font combo; null for any other combo.
    virtual IZorFrameUIFontCombo* GetFontCombo() { return nullptr; }

protected:
    ~IZorFrameUICombo() = default;
};

// The combo operations of a frame control's combo interface.
struct IQelFrameComboBox;
class CZorFrameComboFace final : public IZorFrameUICombo
{
public:
    explicit CZorFrameComboFace(IQelFrameComboBox& combo) : m_combo(combo) {}
    int GetCount() override;
    void RemoveAll() override;
    void InsertItem(int index, const std::u16string& text, DWORD data, int image) override;
    void AddString(const std::u16string& text) override;
    void RemoveItem(int index) override;
    std::u16string GetItemText(int index) override;
    std::u16string GetCurrentText() override;
    int GetCurSel() override;
    void SelectItem(int index) override;
    LONG GetItemData(int index) override;

private:
    IQelFrameComboBox& m_combo;
};

// Where the pickers keep the last values the user chose (the program's
// global settings).
class IZorFrameUIMemory
{
public:
    virtual void SetFillColor(const CQelColor& color) = 0;
    virtual void SetLineColor(const CQelColor& color) = 0;
    virtual void SetTablePenColor(const CQelColor& color) = 0;
    virtual void SetRuzuColor(COLORREF color) = 0;
    virtual void SetFontColorBrush(const CZorTextBrush& brush) = 0;
    virtual void SetFontSize(float size) = 0;
    virtual void SetLastSymbol(const std::u16string& symbol) = 0;
    virtual void SetRuzuMonitorIndex(int index) = 0;
    // Stamp command 1 or 2.
    virtual void SetStamp(int stamp, int kind, int width, int height) = 0;
    // The edit option that makes a drawn shape keep its drawn size.
    virtual bool GetDrawResize() = 0;
    // The font options the font combos list their faces with.
    virtual ZorFontComboOptions GetFontComboOptions() { return {}; }

protected:
    ~IZorFrameUIMemory() = default;
};

// The page kinds a view edits, as the page pickers tell them apart.
enum class ZorFrameUIPageType : int
{
    None = 0,
    Slide = 1,
    Layout = 2,
    SlideMaster = 3,
    NotesSlide = 4,
    NotesMaster = 5,
    HandoutMaster = 6,
};

// A transition written into the selected slides.
struct ZorFrameUITransition
{
    int type = 0;
    int option = 0;
    int durationMs = 1000;
    bool remove = false; // the "none" entry takes the slides' transitions away
};

// The current state editor's tool, as the shape-drawing gallery sees it.
struct ZorFrameUITool
{
    int tool = 0;
    int code = 0;
};

// What the document shown offers the pickers beyond its commands.
class IZorFrameUIDocument
{
public:
    // Selection reads (present or not).
    virtual std::optional<double> GetSelectionFrameWidth() { return std::nullopt; }
    virtual std::optional<double> GetSelectionFrameHeight() { return std::nullopt; }
    virtual std::optional<double> GetSelectionRowHeight() { return std::nullopt; }
    virtual std::optional<double> GetSelectionColumnWidth() { return std::nullopt; }
    // The table rule: false when a selected aspect-locked table cannot take
    // the smaller size because its rows are already at their least height.
    virtual bool TableSizeAllowed(bool width, double value)
    {
        (void)width;
        (void)value;
        return true;
    }
    // The table drawing pen: colour, width in points, or dash style (-1:
    // the eraser). False without a table engine and state editor.
    virtual bool SetTablePenColor(const CQelColor& color)
    {
        (void)color;
        return false;
    }
    virtual bool SetTablePenWidth(float points)
    {
        (void)points;
        return false;
    }
    virtual bool SetTablePenStyle(int dashStyle)
    {
        (void)dashStyle;
        return false;
    }
    // Gallery entries as parameter sets (one reference for the caller); null
    // when the gallery has no such entry or the entry is of another kind.
    virtual IQelParameterSet* GradientEntry(int entry, bool firstVariant)
    {
        (void)entry;
        (void)firstVariant;
        return nullptr;
    }
    virtual IQelParameterSet* HatchEntry(int entry)
    {
        (void)entry;
        return nullptr;
    }
    // kind: 0 shadow, 1 reflection, 2 glow, 3 soft edge.
    virtual IQelParameterSet* EffectEntry(int kind, int entry)
    {
        (void)kind;
        (void)entry;
        return nullptr;
    }
    // A duotone set from a recolour preset, or from a picked colour.
    virtual IQelParameterSet* RecolorPreset(int preset)
    {
        (void)preset;
        return nullptr;
    }
    virtual IQelParameterSet* RecolorFromColor(const CQelColor& color)
    {
        (void)color;
        return nullptr;
    }
    // The shape state editor; false without one.
    virtual bool GetCurrentTool(ZorFrameUITool& tool)
    {
        (void)tool;
        return false;
    }
    virtual bool StartLine(int kind, bool arrow, bool curved, bool drawResize)
    {
        (void)kind;
        (void)arrow;
        (void)curved;
        (void)drawResize;
        return false;
    }
    // One of the three further line tools (0 to 2).
    virtual bool StartLineTool(int tool, bool drawResize)
    {
        (void)tool;
        (void)drawResize;
        return false;
    }
    virtual bool StartPresetShape(int code, bool drawResize)
    {
        (void)code;
        (void)drawResize;
        return false;
    }
    // Word art: the set applied as part n; a new word-art shape from the
    // text dialog.
    virtual bool IsWordArtSelected() { return false; }
    virtual bool ApplyWordArt(IQelParameterSet* set, int part)
    {
        (void)set;
        (void)part;
        return false;
    }
    virtual bool InsertWordArtFromDialog(int style)
    {
        (void)style;
        return false;
    }
    // Charts: a new chart with nothing selected, the type of the one
    // selected chart, or one of its settings (plug-in operation, value), as
    // one undo step.
    virtual bool SetChartType(int type, int option, LONG value)
    {
        (void)type;
        (void)option;
        (void)value;
        return false;
    }
    virtual bool ApplyChartSetting(int operation, int undoKind, int undoText, LONG value)
    {
        (void)operation;
        (void)undoKind;
        (void)undoText;
        (void)value;
        return false;
    }
    // Pages.
    virtual ZorFrameUIPageType GetCurrentPageType() { return ZorFrameUIPageType::None; }
    virtual int GetSelectedSlideCount() { return 0; }
    virtual int GetSelectedPageCount() { return 0; }
    // Writes the transition into every selected slide (one undo entry per
    // slide) and refreshes; withPreview runs the frame's transition
    // preview first.
    virtual bool ApplyTransition(const ZorFrameUITransition& transition, bool withPreview)
    {
        (void)transition;
        (void)withPreview;
        return false;
    }
    // Stores the theme show setting of the presentation.
    virtual bool SetThemeRuzu(int themeType)
    {
        (void)themeType;
        return false;
    }
    // The view option of the marker's views (the view choice box,
    // kFrameActionViewOption).
    virtual bool SetViewOption(int index)
    {
        (void)index;
        return false;
    }
    // The document's font list (the faces of its theme: major and minor,
    // East Asian and Latin); the face of the current text (empty when there
    // is none or the selection mixes faces).
    virtual std::vector<std::u16string> GetFontFaces() { return {}; }
    virtual std::u16string GetCurrentFontFace() { return {}; }
    // The script flags of a face (which scripts it covers).
    virtual DWORD GetFaceScriptFlags(const std::u16string& face)
    {
        (void)face;
        return 0;
    }
    // The bullet-font mapping of a bullet character for the current view.
    virtual LONG GetBulletFontMapping(char16_t bullet)
    {
        (void)bullet;
        return 0;
    }
    // The document's current values into the set.
    virtual bool FillCurrentValues(IQelParameterSet* set)
    {
        (void)set;
        return false;
    }
    // Font sizes are shown in points; a numeric box holds document units.
    virtual double UnitsToPoints(double units) { return units; }

protected:
    ~IZorFrameUIDocument() = default;
};

// The parameter sets the manager makes for its two generic roads.
inline constexpr DWORD kZorFrameUIPairSetId = 12390;
inline constexpr DWORD kZorFrameUIFloatSetId = 12404;

// How a gallery or list pick is routed.
enum class ZorItemPickKind
{
    Ignored, // no row names the id
    Handler, // handled by a picker's own handler
    Pair,    // runs `command` with the pair set {first, data}
};

struct ZorItemPickRoute
{
    ZorItemPickKind kind = ZorItemPickKind::Ignored;
    UINT command = 0;
    // The pair's first value is the picked index, else 0.
    bool firstIsIndex = false;
};

ZorItemPickRoute ZorRouteItemPicked(UINT id);
bool ZorFrameUIHandlesColor(UINT id);
bool ZorFrameUIHandlesIndex(UINT id);
bool ZorFrameUIHandlesCommit(UINT id);
bool ZorFrameUIHandlesUpdate(UINT id);

// Splits a ";"-separated text into the six popup items, ids 4096 to 4101 by
// position; missing parts become separators.
std::array<ZorFramePopupItem, 6> ZorSplitFramePopupItems(const std::u16string& text);
// The texts of the popup menu's entries: the first for kind 0, the second
// for every other kind.
inline constexpr UINT kZorFramePopupText = 329;
inline constexpr UINT kZorFramePopupOtherText = 330;

// The find history's key and its length.
inline constexpr const WCHAR* kZorFindHistoryKey = u"Software\\Brimvale\\PellimoreViewer\\FindReplace\\Find";
inline constexpr int kZorFindHistoryMax = 16;

// Gallery tables the pickers share.
// The line width of a width-list index in points (2 for 9 and above).
float ZorFrameUILineWidth(int index);
// The transition of a gallery group and entry; type 0 for none.
ZorFrameUITransition ZorFrameUITransitionEntry(int group, int entry);
// The shape-drawing gallery: a tool to its position and back.
bool ZorShapeToolToGalleryPos(const ZorFrameUITool& tool, int& group, int& position);
int ZorGalleryPosToShapeCode(int group, int position);
// The page command of a picker for the page type and the selection, 0 for
// none.
UINT ZorFrameUIPageCommand(UINT id, ZorFrameUIPageType type, int selectedSlides, int selectedPages);

class CZorFrameUIManager final : public IQelFrameControlRegistry
{
public:
    // The first manager of the process is the frame's control registry.
    explicit CZorFrameUIManager(IZorFrameUIRoad& road);
    ~CZorFrameUIManager();
    CZorFrameUIManager(const CZorFrameUIManager&) = delete;
    CZorFrameUIManager& operator=(const CZorFrameUIManager&) = delete;

    // IQelFrameControlRegistry: a bar's control announced under its
    // command id (not owned: it leaves before it goes).
    void RegisterControl(UINT commandId, IUnknown* control) override;
    void UnregisterControl(UINT commandId, IUnknown* control) override;
    // A combo box just made: InitControl with its combo interface; other
    // controls are left as they are.
    void InitControl(UINT commandId, IUnknown* control) override;
    // The control last registered under the command; null when none.
    IUnknown* FindControl(UINT commandId) const;
    // Every control registered under the command.
    std::vector<IUnknown*> FindControls(UINT commandId) const;

    int InitControl(UINT id, IZorFrameUICombo& combo);
    int UpdateControl(UINT id, IZorFrameUICombo& combo);
    int CommitControl(UINT id, IZorFrameUICombo& combo);
    int StepControl(UINT id, int delta);
    int ExecuteById(UINT id);
    // Null means no colour was reported. The context of the frame's
    // command UI that reported it is not read by the handlers.
    int OnColorPicked(UINT id, const CQelColor* color);
    int OnColorPicked(UINT id, IZorFrameUICtx*, const CQelColor* color) { return OnColorPicked(id, color); }
    int OnTextPicked(UINT id, const std::u16string& text);
    int OnIndexPicked(UINT id, int index);
    int OnPairPicked(UINT id, int first, int second);
    int OnItemPicked(UINT id, int index, std::intptr_t data, std::intptr_t extra = 0);
    // The six-item popup menu of the text of the kind (kZorFramePopupText for
    // kind 0, else kZorFramePopupOtherText) at the client point (x, y) of
    // the window; its entries' commands 4096 to 4101 go to the window.
    int RuzuPopupMenu(UINT id, int kind, HWND window, int x, int y);

    // The two generic roads; both do nothing without a current marker.
    bool RunCommandWithPair(UINT id, LONG first, LONG data);
    bool RunCommandWithFloat(UINT id, float value);

    // The find history of the find combo in the settings store.
    static void LoadFindHistory(IZorFrameUICombo& combo);
    // False when the count could not be written (nothing more is).
    static bool SaveFindHistory(IZorFrameUICombo& combo);

private:
    bool RunWithSet(UINT id, IQelParameterSet* set);
    void RememberPickedColor(UINT id, const CQelColor& color, bool none);
    void TablePen(UINT id, const CQelColor* color, int index);
    int CommitFind(IZorFrameUICombo& combo);
    int CommitFontName(IZorFrameUICombo& combo);
    int UpdateFaceCombo(UINT id, IZorFrameUICombo& combo);
    int CommitFontSize(IZorFrameUICombo& combo, bool wordArt);
    int CommitZoom(IZorFrameUICombo& combo);
    int CommitSize(UINT id, IZorFrameUICombo& combo);
    int CommitTableSize(bool width, IZorFrameUICombo& combo);
    void PickGradient(int index, std::intptr_t data);
    void PickEffect(UINT id, int index, std::intptr_t data);
    void PickBullets(bool numbering, std::intptr_t data);
    void PickShapeTool(int group, int position);
    void PickChart(UINT id, int index, std::intptr_t data);
    void PickPage(UINT id, int index, std::intptr_t data);
    void PickTransition(int group, std::intptr_t entry, std::intptr_t extra);
    void PickWordArt(UINT id, std::intptr_t data);

    IZorFrameUIRoad& m_road;
    std::vector<std::pair<UINT, IUnknown*>> m_controls;
};

// The road to the engine's action manager. The frame that owns the road
// gives the marker of its active view and the keeper of the last used
// values (null: nowhere).
class CZorEngineFrameUIRoad final : public IZorFrameUIRoad
{
public:
    using MarkerSource = std::function<IZorMarker*()>;
    using PopupSource =
        std::function<bool(HWND window, POINT screen, const std::array<ZorFramePopupItem, 6>& items)>;
    CZorEngineFrameUIRoad(MarkerSource source, IZorFrameUIMemory* memory);
    ~CZorEngineFrameUIRoad();
    CZorEngineFrameUIRoad(const CZorEngineFrameUIRoad&) = delete;
    CZorEngineFrameUIRoad& operator=(const CZorEngineFrameUIRoad&) = delete;

    IZorMarker* CurrentMarker() override { return m_source ? m_source() : nullptr; }
    bool RunCommandWithSet(IZorMarker* marker, UINT id, IQelParameterSet* set) override;
    int ExecuteCommand(IZorMarker* marker, UINT id) override;
    bool RunCommandWithDialog(IZorMarker* marker, UINT id, IQelParameterSet* set) override;
    IZorFrameUIMemory* Memory() override { return m_memory; }
    // A command dialog's live preview is running.
    bool IsPreviewing() override;
    // The document of the marker (the frame's active view's); null without
    // a marker.
    IZorFrameUIDocument* Document(IZorMarker* marker) override;
    // The frame's popup menus (none until the frame gives them).
    bool TrackPopupMenu(HWND window, POINT screen, const std::array<ZorFramePopupItem, 6>& items) override
    {
        return m_popups && m_popups(window, screen, items);
    }
    void SetPopupSource(PopupSource popups) { m_popups = std::move(popups); }

private:
    MarkerSource m_source;
    IZorFrameUIMemory* m_memory;
    PopupSource m_popups;
    std::unique_ptr<CZorFrameUIDocument> m_document;
};

// The command bridge a frame owns: the manager over the engine road.
class CZorFrameUIBridge
{
public:
    CZorFrameUIBridge(CZorEngineFrameUIRoad::MarkerSource source, IZorFrameUIMemory* memory)
        : m_road(std::move(source), memory)
    {}
    CZorFrameUIBridge(const CZorFrameUIBridge&) = delete;
    CZorFrameUIBridge& operator=(const CZorFrameUIBridge&) = delete;

    CZorFrameUIManager& Manager() { return m_manager; }
    // The frame's popup menus for the manager's popup entries.
    void SetPopupSource(CZorEngineFrameUIRoad::PopupSource popups)
    {
        m_road.SetPopupSource(std::move(popups));
    }

private:
    CZorEngineFrameUIRoad m_road;
    CZorFrameUIManager m_manager{m_road};
};

// The frame UI context's interface: the document's parameter set of an id,
// as the update in progress serves it.
// {B025A5AF-885F-4F93-BD98-F34F3B6CBFFA}
constexpr IID IID_IZorFrameUICtx = {
    0xB025A5AF, 0x885F, 0x4F93, {0xBD, 0x98, 0xF3, 0x4F, 0x3B, 0x6C, 0xBF, 0xFA}};
struct IZorFrameUICtx : IUnknown
{
    // The cached set of the id with one added reference for *out (what
    // *out held is released); 0 when no set could be made.
    virtual int GetParameterSet(DWORD setId, IQelParameterSet** out) = 0;

protected:
    ~IZorFrameUICtx() = default;
};

// The per-update cache of parameter sets a command-UI update of the frame
// reads: each set id is filled from the document once and then served as it
// is for the rest of the update. Its owner decides its life (one update).
class CZorFrameUIContext final : public CQelNotCounted<IZorFrameUICtx>
{
public:
    using Filler = std::function<int(IQelParameterSet*)>;
    // Fills sets from the marker's current values.
    explicit CZorFrameUIContext(IZorMarker* marker);
    explicit CZorFrameUIContext(Filler filler) : m_fill(std::move(filler)) {}

    [[nodiscard]] HRESULT QueryInterface(REFIID iid, void** out) override;
    int GetParameterSet(DWORD setId, IQelParameterSet** out) override;

private:
    Filler m_fill;
    std::map<DWORD, CQelParameterSet> m_cache;
};

#pragma once
// The bridge between the main frame's controls (combo boxes, numeric boxes,
// colour and gallery pickers) and the document commands. A control reports a
// command id and a value; the manager turns the value into a parameter set
// and runs the command through the action manager, so a command id that no
// loaded action module provides does nothing.

#include "foundation/params/qelparameterset.h"
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct IQelParameterSet;
struct IZorMarker;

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

protected:
    ~IZorFrameUIRoad() = default;
};

// The combo box operations the manager needs when a combo is created.
class IZorFrameUICombo
{
public:
    virtual void RemoveAll() = 0;
    virtual void InsertItem(int index, const std::wstring& text, DWORD data, int image) = 0;
    virtual void SelectItem(int index) = 0;

protected:
    ~IZorFrameUICombo() = default;
};

// The parameter sets the manager makes for its two generic roads.
inline constexpr DWORD kZorFrameUIPairSetId = 12390;
inline constexpr DWORD kZorFrameUIFloatSetId = 12404;
inline constexpr DWORD kZorFrameUIFirstItem = 0x7000;
inline constexpr DWORD kZorFrameUIDataItem = 0x7001;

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

// One entry of the frame's six-item popup menu: an empty text is a separator.
struct ZorFramePopupItem
{
    std::wstring text;
    UINT command = 0;
    bool separator = true;
};

// Splits a ";"-separated text into the six popup items, ids 4096 to 4101 by
// position; missing parts become separators.
std::array<ZorFramePopupItem, 6> ZorSplitFramePopupItems(const std::wstring& text);

class CZorFrameUIManager
{
public:
    explicit CZorFrameUIManager(IZorFrameUIRoad& road) : m_road(road) {}

    int InitControl(UINT id, IZorFrameUICombo& combo);
    int ExecuteById(UINT id);
    // colour is the picked RGB value; null means no colour.
    int OnColorPicked(UINT id, const DWORD* color);
    int OnIndexPicked(UINT id, int index);
    int OnPairPicked(UINT id, int first, int second);
    int OnItemPicked(UINT id, int index, std::intptr_t data);

    // The two generic roads; both do nothing without a current marker.
    bool RunCommandWithPair(UINT id, LONG first, LONG data);
    bool RunCommandWithFloat(UINT id, float value);

private:
    IZorFrameUIRoad& m_road;
};

// The road to the engine's action manager.
IZorFrameUIRoad& GetEngineFrameUIRoad();
// The source of the current marker for the engine road; null gives none.
void SetFrameUIMarkerSource(IZorMarker* (*source)());
// The process-wide manager over the engine road.
CZorFrameUIManager& GetFrameUIManager();

// The per-update cache of parameter sets a command-UI update of the frame
// reads: each set id is filled from the document once and then served as it
// is for the rest of the update.
class CZorFrameUIContext
{
public:
    using Filler = std::function<int(IQelParameterSet*)>;
    // Fills sets from the marker's current values.
    explicit CZorFrameUIContext(IZorMarker* marker);
    explicit CZorFrameUIContext(Filler filler) : m_fill(std::move(filler)) {}

    // The cached set of the id with one added reference for *out (what
    // *out held is released); 0 when no set could be made.
    int GetParameterSet(DWORD setId, IQelParameterSet** out);

private:
    Filler m_fill;
    std::map<DWORD, CQelParameterSet> m_cache;
};

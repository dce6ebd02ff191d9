// The group picker filler: the one process-wide store the galleries use for
// what is kept per command: the entry sizes and fill routines of the
// picker tables (empty in this program: its galleries are filled by their
// owners), the values remembered while the program runs (a gallery's
// client size and its folded groups, by command id and key) and the rich
// tooltips of gallery entries, read on demand from "GroupPickerToolTip.ini"
// in the program's help folder and kept in a small cache.
#pragma once

#include "platform/base/wintypes.h"

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CHDrawCtx;
class CQelGroupPickCtrl;

// A tooltip style record of one entry: its flags, texts, the file names of
// its three pictures and the pictures loaded from the tooltip file's folder
// (null when a file is missing or unreadable; freed with the record).
struct QelToolTipStyle
{
    QelToolTipStyle() = default;
    ~QelToolTipStyle();
    QelToolTipStyle(const QelToolTipStyle&) = delete;
    QelToolTipStyle& operator=(const QelToolTipStyle&) = delete;
    HBITMAP titleImage = nullptr;
    HBITMAP bodyImage = nullptr;
    HBITMAP helpImage = nullptr;

    bool visibleTitle = false;
    bool visibleTitleSeparator = false;
    bool boldTitle = false;
    std::u16string titleText;
    std::u16string titleBitmap;
    std::u16string bodyText;
    std::u16string bodyBitmap;
    int bodyAlign = 0;
    bool visibleHelp = false;
    bool visibleHelpSeparator = false;
    std::u16string helpText;
    std::u16string helpBitmap;
    std::u16string helpPath;
};

// The body alignment code of a name ("Left" 1, "OcussyPlace" 2,
// "TopCenter" 4, "BottomCenter" 8, compared with case; else 0).
int QelToolTipBodyAlign(const std::u16string& name);

// The tooltip styles, by item key (the group's command id in the high 16
// bits, the entry's id in the low 16 bits).
class CQelToolTipStyleStore
{
public:
    static constexpr size_t kCacheLimit = 100;

    // The INI file read (empty: "${App}/Help/GroupPickerToolTip.ini").
    explicit CQelToolTipStyleStore(std::string iniPath = {});
    // The record of the key; null when the entry has no style.
    const QelToolTipStyle* GetToolTipStyle(DWORD key);
    void ClearToolTipStyles() { m_cache.clear(); }
    size_t GetCachedCount() const { return m_cache.size(); }
    // The key of the least recently used record (for tests); 0 when empty.
    DWORD GetOldestKey() const { return m_cache.empty() ? 0 : m_cache.front().first; }

    // Accessors: empty values when the entry has no style.
    bool GetVisibleTitle(DWORD key);
    const WCHAR* GetTitleText(DWORD key);
    const WCHAR* GetBodyText(DWORD key);
    int GetBodyAlign(DWORD key);
    const WCHAR* GetHelpText(DWORD key);
    bool GetVisibleTitleSeparator(DWORD key);
    bool GetBoldTitle(DWORD key);
    bool GetVisibleHelp(DWORD key);
    bool GetVisibleHelpSeparator(DWORD key);
    const WCHAR* GetHelpPath(DWORD key);
    HBITMAP GetTitleBitmap(DWORD key);
    HBITMAP GetBodyBitmap(DWORD key);
    HBITMAP GetHelpBitmap(DWORD key);

    // Where names come from (tests give their own): the display name of a
    // command id; empty when none.
    using NameLookup = std::u16string (*)(int id);
    void SetNameLookup(NameLookup lookup) { m_names = lookup; }

private:
    std::unique_ptr<QelToolTipStyle> Load(DWORD key);

    std::string m_path;
    NameLookup m_names;
    std::list<std::pair<DWORD, std::unique_ptr<QelToolTipStyle>>> m_cache;
};

class GroupPickerFiller
{
public:
    // The process's filler, made on first request.
    static GroupPickerFiller& Instance();

    // The entry size of a picker row (group id, size kind); (-1, -1) when
    // the tables have none.
    SIZE FindItemSize(int groupId, int kind) const;
    // Fills a gallery from the picker tables; false when they have no row.
    bool FillPicker(int groupId, CQelGroupPickCtrl* control, int value, int kind);
    // The owner-draw routine of the tables' entries; false when it draws
    // nothing (the control draws the entry itself).
    bool DrawItem(CHDrawCtx& ctx, const RECT& rect, int group, int item, DWORD state, int controlId);

    // The values remembered per (group id, key).
    void SetPickerValue(int groupId, int key, int first, int second);
    // (0, 0) when none is kept.
    std::pair<int, int> GetPickerValue(int groupId, int key) const;
    void SetPickerArray(int groupId, int key, const std::vector<int>& values);
    // The kept array when it holds exactly count values; else count zeros.
    std::vector<int> GetPickerArray(int groupId, int key, int count) const;
    // Forgets every kept value (for tests).
    void ClearValues() { m_values.clear(); }

    CQelToolTipStyleStore& GetToolTipStore() { return m_tooltips; }

private:
    struct ValueRecord
    {
        int groupId = 0;
        int key = 0;
        int first = 0;
        int second = 0;
        bool hasPair = false;
        bool hasArray = false;
        std::vector<int> array;
    };
    ValueRecord* Find(int groupId, int key);
    const ValueRecord* Find(int groupId, int key) const;

    std::vector<ValueRecord> m_values;
    CQelToolTipStyleStore m_tooltips;
};

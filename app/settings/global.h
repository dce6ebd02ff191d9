// CZorGlobal: the one process-wide settings object of the program, the named
// object "Zor_Global". It keeps the persistent options (five option groups in
// one parameter set, read from the settings store when the object is made and
// written back when the program closes) and the last-used values of the
// pickers and of the slide show, which last only for the process.
#pragma once

#include "commands/ruzuhost.h"
#include "formats/engine/zorengine.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/property/propertybag.h"
#include "shape/style/color.h"
#include "shape/style/qelcolor.h"
#include "text/model/textbrush.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The plain numbers the settings keep for other parts of the program.
enum class ZorGlobalNumber
{
    SettingA,
    SettingB,
    SettingC,
    SettingD,
    SettingE,
    SettingF,
    SettingG,
    SettingH,
    SettingI,
    SettingJ,
    RuzuSettingA,
    RuzuSettingB,
    RuzuSettingC,
    Count,
};

// The further parameter sets the settings keep (none of them exists until a
// setter first stores one), and their items.
namespace ZorGlobalSetId {
constexpr DWORD RuzuSettings = 12443;
constexpr DWORD ExtraB = 533;
} // namespace ZorGlobalSetId
namespace ZorRuzuSettingsKey {
constexpr DWORD First = 0x7007;
constexpr DWORD Second = 0x7008;
} // namespace ZorRuzuSettingsKey
namespace ZorExtraSetKey {
constexpr DWORD Item = 0x7007;
} // namespace ZorExtraSetKey

// The items a remembered pair of integers is handed over in.
namespace ZorIntPairKey {
constexpr DWORD First = 0x7000;
constexpr DWORD Second = 0x7002;
} // namespace ZorIntPairKey

class IZorDocGlobals;
class IZorRuzuOptions;
namespace ZorGlobalImpl {
class GlobalDocGlobals;
class GlobalRuzuOptions;
} // namespace ZorGlobalImpl

class CZorGlobal final : public IZorGlobal
{
public:
    // Builds the values and loads the option groups from the settings store.
    CZorGlobal();
    ~CZorGlobal();
    CZorGlobal(const CZorGlobal&) = delete;
    CZorGlobal& operator=(const CZorGlobal&) = delete;

    // The file formats' view.
    int IsErrorReported() override { return m_loadErrorReported; }
    void SetErrorReported(int reported) override { m_loadErrorReported = reported; }
    int GetParameters(IQelParameterSet* set) override { return GetOptions(set); }
    int SetParameters(IQelParameterSet* set) override { return SetOptions(set); }
    [[nodiscard]] BOOL GetOption(DWORD group, DWORD item, LONG* value) override;

    // The text layout reads the automatic title and body options from these
    // settings (done when they are made; again when the text engine starts
    // anew with a new formatter).
    void ServeTextLayout();

    // Writes every option group to the user's settings. When the settings
    // file could not be read whole at start-up and no option changed since,
    // nothing is written, so the file stays as it was.
    void SaveOptions();

    const CQelColor* GetFillColor() const { return &m_fillColor; }
    CZorGlobal& SetFillColor(const CQelColor& color);
    const CQelColor* GetLineColor() const { return &m_lineColor; }
    CZorGlobal& SetLineColor(const CQelColor& color);
    const CQelColor* GetTablePenColor() const { return &m_tablePenColor; }
    CZorGlobal& SetTablePenColor(const CQelColor& color);
    void GetDefaultTableStyleId(GUID* id) const;
    CZorGlobal& SetDefaultTableStyleId(const GUID& id);

    int GetNumber(ZorGlobalNumber which) const { return m_numbers[size_t(which)]; }
    CZorGlobal& SetNumber(ZorGlobalNumber which, int value);

    // The user information group into the set (reset to set 12435); the set
    // keeps its contents when there is no such group.
    void GetUserInfo(IQelParameterSet* set);
    // Stores the set as the user information group, when there is one.
    void SetUserInfo(IQelParameterSet* set);

    const Qel::Property::PropertyBagPtr* GetSharedPropertyBag() const { return &m_sharedBag; }
    // Keeps a deep copy.
    CZorGlobal& SetSharedPropertyBag(const Qel::Property::PropertyBagPtr& bag);
    // Flash cannot be hosted by the program.
    int IsFlashInstalled() const { return 0; }

    // Five lists of texts (1 to 5): adding a text moves it to the end.
    void GetStringList(int list, std::vector<std::u16string>& out) const;
    CZorGlobal& AddToStringList(int list, const WCHAR* text);

    const CZorTextBrush* GetFontColorBrush() const { return &m_fontColorBrush; }
    CZorGlobal& SetFontColorBrush(const CZorTextBrush& brush);
    float GetFontSize() const { return m_fontSize; }
    CZorGlobal& SetFontSize(float size);
    const std::u16string* GetLastSymbol() const { return &m_lastSymbol; }
    CZorGlobal& SetLastSymbol(const WCHAR* text);

    // The font group's options; 1, 1 and 5 without the group.
    int GetFontPreview();
    int GetFontRecent();
    int GetFontRecentCount();
    // 1 when the font group exists, else 0.
    int SetFontPreview(int value);
    int SetFontRecent(int value);
    int SetFontRecentCount(int value);

    // Pair 0 to 2 into the set as its items ZorIntPairKey::First and Second
    // (other indexes write nothing), and back.
    void GetIntPair(IQelParameterSet* set, int index) const;
    void SetIntPair(IQelParameterSet* set, int index);

    // The show.
    CZorGlobal& SetPagePreviewViewState(int state);
    int GetPagePreviewViewState() const { return m_pagePreviewViewState; }
    CZorGlobal& SetRuzuMonitorIndex(int index);
    int GetRuzuMonitorIndex() const { return m_ruzuMonitorIndex; }
    CZorGlobal& SetEmphasisEnabled(int enabled);
    int GetEmphasisEnabled() const { return m_emphasisEnabled; }
    CZorGlobal& SetRuzuColor(COLORREF color);
    COLORREF GetRuzuColor() const { return m_ruzuColor; }
    // Stamp set 1 or 2.
    const ZorStampSetting& GetStampSetting(int set) const;
    CZorGlobal& SetStampSetting(int set, const ZorStampSetting& setting);

    // Four pairs (1 to 4) of lists of ten recent values. With pushNew the
    // last entries drop out and the values go in front; else the entries at
    // the index (when it lies in the first list) move out and the values go
    // in front.
    void PromoteRecentValues(int pair, int first, int second, int index, int pushNew);
    // -1 for an index outside the list.
    int GetRecentValue(int pair, int index, int secondList) const;
    int GetRecentValueCount(int pair) const;

    // The whole option set out (reset to set 12431 and merged) and in.
    int GetOptions(IQelParameterSet* set);
    int SetOptions(IQelParameterSet* set);
    // Options by group and item. Text: "" for a missing or other item; always
    // 1. Number: the item's integer (0 for a missing or other item), -1
    // without the group; 0 only without out. IfPresent: 0 and out unchanged
    // without the group.
    int GetOptionString(DWORD group, DWORD item, std::u16string* out);
    int GetOptionInt(DWORD group, DWORD item, LONG* out);
    int GetOptionIntIfPresent(DWORD group, DWORD item, LONG* out);
    // 1 when the group exists, else 0.
    int SetOptionString(DWORD group, DWORD item, const WCHAR* text);
    int SetOptionNumber(DWORD group, DWORD item, LONG value);
    int SetOptionFlag(DWORD group, DWORD item, LONG value);

    CZorGlobal& SetLoadErrorReported(int reported);
    int GetLoadErrorReported() const { return m_loadErrorReported; }
    CZorGlobal& SetMainWindowFlag(int flag);
    int GetMainWindowFlag() const { return m_mainWindowFlag; }
    // While non-zero, commands with condition bit 0x40 are disabled.
    CZorGlobal& SetCommandBlockFlag(int flag);
    int GetCommandBlockFlag() const { return m_commandBlockFlag; }
    // Texts A (1) and B (2).
    std::u16string GetTextSetting(int which) const;
    CZorGlobal& SetTextSetting(int which, const WCHAR* text);

    // The show settings set: null while there is none. Storing resets it to
    // set 12443 (made when there is none), merges the given set and sets its
    // two items ZorRuzuSettingsKey::First and Second to 1.
    IQelParameterSet* GetRuzuSettingsSet() const { return m_ruzuSettingsSet.Get(); }
    int SetRuzuSettingsSet(IQelParameterSet* set);
    // The integer of the first further set's item ZorExtraSetKey::Item into
    // the set (as an 8-bit item), when that set holds one; storing takes the
    // given set's integer item (any integer kind; another kind stores 0)
    // into it, made when there is none. 1 when a value went over.
    int GetExtraItem(IQelParameterSet* set) const;
    int SetExtraItem(IQelParameterSet* set);
    // The second further set: the given set reset to set 533 and the stored
    // one merged in (0 while there is none); storing keeps a copy.
    int GetExtraSetB(IQelParameterSet* set) const;
    int SetExtraSetB(IQelParameterSet* set);

    // At the document engine's shut-down: the font colour holds no brush and
    // the shared property bag is emptied; every other value stays.
    void ReleaseShapeValues();

private:
    IQelParameterSet* Group(DWORD group) const;

    CQelColor m_fillColor;
    CQelColor m_lineColor;
    CQelColor m_tablePenColor;
    GUID m_defaultTableStyleId{};
    std::array<int, size_t(ZorGlobalNumber::Count)> m_numbers{};
    Qel::Property::PropertyBagPtr m_sharedBag;
    std::array<std::vector<std::u16string>, 5> m_stringLists;
    float m_fontSize = 18.0f;
    CZorTextBrush m_fontColorBrush;
    std::u16string m_lastSymbol;
    std::array<std::array<int, 2>, 3> m_intPairs{};
    int m_pagePreviewViewState = 0;
    int m_ruzuMonitorIndex = 0;
    int m_emphasisEnabled = 1;
    COLORREF m_ruzuColor = 255;
    std::array<ZorStampSetting, 2> m_stamps;
    std::array<std::array<std::vector<int>, 2>, 4> m_recentValues;
    CQelParameterSet m_options;
    // The options as loaded, to tell whether any changed, and whether the
    // user's settings file could not be read whole when they were.
    CQelParameterSet m_loadedOptions;
    bool m_settingsFileUnsound = false;
    int m_loadErrorReported = 0;
    int m_mainWindowFlag = 0;
    int m_commandBlockFlag = 0;
    std::u16string m_textSettingA = u"*";
    std::u16string m_textSettingB;
    CQelParameterSet m_ruzuSettingsSet;
    CQelParameterSet m_extraSetA;
    CQelParameterSet m_extraSetB;
    // The show options as the show-setup undo item exchanges them,
    // registered while this object lives.
    std::unique_ptr<ZorGlobalImpl::GlobalRuzuOptions> m_ruzuOptions;
    IZorRuzuOptions* m_previousRuzuOptions = nullptr; // given back when this one goes
    // What the document model asks of the settings (the user's name and
    // information, the default text of new shapes), registered while this
    // object lives.
    std::unique_ptr<ZorGlobalImpl::GlobalDocGlobals> m_docGlobals;
    IZorDocGlobals* m_previousDocGlobals = nullptr;
};

// The process's settings object, made (and its options loaded) on the first
// call and released at exit.
CZorGlobal* GlobalObject();

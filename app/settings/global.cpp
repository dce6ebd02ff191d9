/*
 * Keeps the program-wide settings in two places: plain members with start values from the
 * constructor, and a parameter set of option groups that is loaded from the registry and written
 * back by SaveOptions. Option reads and writes go through Group(), which finds the group inside
 * that set, so a change there is part of the next save. The constructor also registers the object
 * with the text layout, the show's undo items and the document model, and the destructor withdraws
 * it. GlobalObject() hands out the process's own instance.
 */
#include "app/settings/global.h"

#include "app/settings/optiongroups.h"
#include "document/model/docglobals.h"
#include "document/model/doctextbody.h"
#include "document/model/textliststyles.h"
#include "document/model/textservices.h"
#include "document/pages/defaulttext.h"
#include "editing/undo/settingundoitems.h"
#include "formats/engine/optionkeys.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/log.h"
#include "platform/base/nodestructor.h"
#include "platform/registry/registry.h"
#include "shape/core/guidtext.h"
#include "text/layout/textformater.h"
#include "text/model/docbodyprops.h"

#include <algorithm>

namespace ZorGlobalImpl {

constexpr DWORD kUserInfoSetId = 12435;
constexpr int kRecentValueCount = 10;

// The text layout reads the automatic title and body options through this;
// it outlives every settings object, which registers itself while it lives.
class TextOptions final : public IZorTextGlobalOptions
{
public:
    // Answers 0 and leaves value untouched when no settings object is registered or the group is
    // missing.
    int GetOption(DWORD setId, DWORD key, int& value) const override
    {
        LONG v = 0;
        if (!global || !global->GetOptionIntIfPresent(setId, key, &v)) return 0;
        value = int(v);
        return 1;
    }
    CZorGlobal* global = nullptr;
};

TextOptions& TheTextOptions()
{
    static QelNoDestructor<TextOptions> options; // stays for exit handlers
    return *options;
}

void WarnAboutSettingsFile()
{
    const QelSettingsFileState state = QelRegistryGetFileState(HKEY_CURRENT_USER);
    const std::string path = QelRegistryGetFilePath(HKEY_CURRENT_USER);
    if (state == QelSettingsFileState::Damaged)
        QelLogWarning(
            "the settings file " + path +
            " is damaged: what could not be read is left out and its defaults are used; the file is "
            "kept as it is until a setting changes");
    else if (state == QelSettingsFileState::Unreadable)
        QelLogWarning("the settings file " + path +
                      " cannot be read: the defaults are used and settings are not saved");
    // For the machine's file every state but Good is reported, and one that is not Damaged is
    // worded as unreadable.
    const QelSettingsFileState machine = QelRegistryGetFileState(HKEY_LOCAL_MACHINE);
    if (machine != QelSettingsFileState::Good)
        QelLogWarning("the machine-wide settings file " + QelRegistryGetFilePath(HKEY_LOCAL_MACHINE) +
                      (machine == QelSettingsFileState::Damaged
                           ? " is damaged: what could not be read is left out"
                           : " cannot be read: it is ignored"));
}

} // namespace ZorGlobalImpl

namespace ZorGlobalImpl {

// The show's options in the order the show-setup undo item exchanges them:
// numbers 0 to 2 the show settings A to C, 3 the monitor, 4 the emphasis
// switch, 5 the pen colour, 6 the page preview's state, 7 to 12 the two
// stamp tools (kind, width, height each); texts 0 and 1 the stamps' own
// pictures.
class GlobalRuzuOptions final : public IZorRuzuOptions
{
public:
    explicit GlobalRuzuOptions(CZorGlobal& global) : m_global(global) {}

    int GetNumber(int index) override
    {
        // Adding the index to RuzuSettingA works only while the three show settings A to C stay
        // next to each other in the enumeration.
        if (index >= 0 && index < 3)
            return m_global.GetNumber(ZorGlobalNumber(int(ZorGlobalNumber::RuzuSettingA) + index));
        switch (index) {
        case 3:
            return m_global.GetRuzuMonitorIndex();
        case 4:
            return m_global.GetEmphasisEnabled();
        case 5:
            return int(m_global.GetRuzuColor());
        case 6:
            return m_global.GetPagePreviewViewState();
        default:
            break;
        }
        if (index < 7 || index >= kNumbers) return 0;
        // From 7 on, three numbers belong to one stamp. Index 11 gives (11 - 7) / 3 + 1 = 2 and
        // field 4 % 3 = 1, which is the width of stamp 2.
        const ZorStampSetting& stamp = m_global.GetStampSetting((index - 7) / 3 + 1);
        const int field = (index - 7) % 3;
        return field == 0 ? stamp.kind : field == 1 ? stamp.width : stamp.height;
    }

    // Must use the same numbering as GetNumber, because an undo writes back through this what it
    // read there. Unknown numbers are ignored.
    void SetNumber(int index, int value) override
    {
        if (index >= 0 && index < 3) {
            m_global.SetNumber(ZorGlobalNumber(int(ZorGlobalNumber::RuzuSettingA) + index), value);
            return;
        }
        switch (index) {
        case 3:
            m_global.SetRuzuMonitorIndex(value);
            return;
        case 4:
            m_global.SetEmphasisEnabled(value);
            return;
        case 5:
            m_global.SetRuzuColor(COLORREF(value));
            return;
        case 6:
            m_global.SetPagePreviewViewState(value);
            return;
        default:
            break;
        }
        if (index < 7 || index >= kNumbers) return;
        const int set = (index - 7) / 3 + 1;
        // The setting is stored as a whole, so it is copied, changed in one field and written
        // back; the other fields and the picture path survive.
        ZorStampSetting stamp = m_global.GetStampSetting(set);
        const int field = (index - 7) % 3;
        (field == 0 ? stamp.kind : field == 1 ? stamp.width : stamp.height) = value;
        m_global.SetStampSetting(set, stamp);
    }

    CQelStringW GetText(int index) override
    {
        // Texts count from 0 and stamps from 1: text 1 is the picture path of stamp 2.
        if (index < 0 || index >= kTexts) return CQelStringW();
        return CQelStringW(m_global.GetStampSetting(index + 1).path.c_str());
    }

    void SetText(int index, const CQelStringW& text) override
    {
        if (index < 0 || index >= kTexts) return;
        ZorStampSetting stamp = m_global.GetStampSetting(index + 1);
        stamp.path.assign(text.GetString(), size_t(text.GetLength()));
        m_global.SetStampSetting(index + 1, stamp);
    }

private:
    CZorGlobal& m_global;
};

// The document model's view of the settings: the user information group
// (set 12435: the name 0x7000, the manager 0x7002, the company 0x7003), the
// default text brush, and the text body of a new shape or text box.
class GlobalDocGlobals final : public IZorDocGlobals
{
public:
    explicit GlobalDocGlobals(CZorGlobal& global) : m_global(global) {}

    CQelStringW GetUserName() override { return UserItem(ZorUserOption::UserName); }
    void GetUserInformation(CQelStringW& name, CQelStringW& manager, CQelStringW& company) override
    {
        name = UserItem(ZorUserOption::UserName);
        manager = UserItem(ZorUserOption::AdminName);
        company = UserItem(ZorUserOption::CompanyName);
    }
    void ResetDefaultTextBrush() override { m_global.SetFontColorBrush(CZorTextBrush()); }
    std::unique_ptr<DocTextBody>
    BuildDefaultText(bool textBox, const Qel::Memory::SharePtr<IZorTextBodyProperties>& bodyProperties,
                     const Qel::Memory::SharePtr<IZorTextStyles>& listStyle) override
    {
        // A null pointer or an object of another class turns into null here and is handed on as
        // such, so CreateDefaultShapeText must accept null for both.
        auto* styles = dynamic_cast<CZorTextListStyles*>(listStyle.Get());
        return CreateDefaultShapeText(textBox,
                                      dynamic_cast<const CZorDocTextBodyProperties*>(bodyProperties.Get()),
                                      styles ? &styles->GetStyle() : nullptr);
    }

private:
    // Fetches the whole user group into a temporary set and picks one item from it. A set that
    // cannot be made, or an item that is not there, gives an empty string. The string is built
    // while the temporary set is still alive.
    CQelStringW UserItem(DWORD item)
    {
        CQelParameterSet set;
        set.Attach(CreateParameterSet(kUserInfoSetId));
        if (!set.Get()) return CQelStringW();
        m_global.GetUserInfo(set.Get());
        const WCHAR* text = set->HasItem(item) ? ParamGetString(set, item) : nullptr;
        return text ? CQelStringW(text) : CQelStringW();
    }

    CZorGlobal& m_global;
};

} // namespace ZorGlobalImpl

CZorGlobal::CZorGlobal()
    : m_fillColor(Qel::Shape::Color::FromScheme(Qel::Shape::Color::kAccent1)),
      m_lineColor(Qel::Shape::Color::FromScheme(Qel::Shape::Color::kAccent1)),
      m_tablePenColor(Qel::Shape::Color::FromScheme(Qel::Shape::Color::kTx1)),
      m_sharedBag(Qel::Property::PropertyBag::CreateShared(false)),
      m_fontColorBrush(Qel::Shape::Color::FromScheme(Qel::Shape::Color::kTx1))
{
    using namespace ZorGlobalImpl;
    Qel::Util::ParseGuidText(CQelStringW(u"{01A66EDD-3DAB-4C5B-A090-DC80EC1FD486}"), m_defaultTableStyleId);
    m_numbers[size_t(ZorGlobalNumber::SettingA)] = 12;
    m_numbers[size_t(ZorGlobalNumber::SettingD)] = 1;
    m_numbers[size_t(ZorGlobalNumber::SettingE)] = 13;
    m_numbers[size_t(ZorGlobalNumber::SettingH)] = 1;
    m_numbers[size_t(ZorGlobalNumber::SettingI)] = 1;
    m_numbers[size_t(ZorGlobalNumber::SettingJ)] = 1;
    m_numbers[size_t(ZorGlobalNumber::RuzuSettingA)] = 1;
    m_numbers[size_t(ZorGlobalNumber::RuzuSettingB)] = 1;
    // Index 1 is the stamp that callers know as number 2.
    m_stamps[1].kind = 2;
    // Both lists of a pair start with ten zeros. PromoteRecentValues keeps that length, so a slot
    // that was never filled reads as 0.
    for (auto& pair : m_recentValues)
        for (auto& list : pair)
            list.assign(kRecentValueCount, 0);

    // When the set cannot be made, m_options stays empty and the option methods find no group. The
    // object still registers itself below and its plain members work.
    if (IQelParameterSet* options = CreateParameterSet(kZorOptionsSetId)) {
        m_options.Attach(options);
        LoadOptionGroups(options);
        // SaveOptions needs to know whether the file could be read properly, and the copy made
        // below is what it compares with to see whether a setting has changed.
        m_settingsFileUnsound = QelRegistryGetFileState(HKEY_CURRENT_USER) != QelSettingsFileState::Good;
        WarnAboutSettingsFile();
        if (IQelParameterSet* copy = options->Clone()) m_loadedOptions.Attach(copy);
    } else {
        QelSetError(QEL_ERROR_OUTOFMEMORY);
    }
    ServeTextLayout();
    m_ruzuOptions = std::make_unique<ZorGlobalImpl::GlobalRuzuOptions>(*this);
    // The former provider must be fetched before it is replaced, since the destructor puts it
    // back. The document globals below follow the same order.
    m_previousRuzuOptions = GetZorRuzuOptions();
    SetZorRuzuOptions(m_ruzuOptions.get());
    m_docGlobals = std::make_unique<ZorGlobalImpl::GlobalDocGlobals>(*this);
    m_previousDocGlobals = GetDocGlobals();
    SetDocGlobals(m_docGlobals.get());
}

// A registration is withdrawn only while it still points to this object, so one made later by
// another object stays. The previous providers are kept as plain pointers, so settings objects
// that overlap must go in the reverse order of their making.
CZorGlobal::~CZorGlobal()
{
    if (ZorGlobalImpl::TheTextOptions().global == this) ZorGlobalImpl::TheTextOptions().global = nullptr;
    if (GetZorRuzuOptions() == m_ruzuOptions.get()) SetZorRuzuOptions(m_previousRuzuOptions);
    if (GetDocGlobals() == m_docGlobals.get()) SetDocGlobals(m_previousDocGlobals);
}

// Makes this object the one the text layout reads. The destructor leaves no object registered
// instead of restoring an earlier one, so a surviving settings object must call this again to
// serve the layout.
void CZorGlobal::ServeTextLayout()
{
    ZorGlobalImpl::TheTextOptions().global = this;
    CZorTextFormater::Instance()->SetGlobalOptions(&ZorGlobalImpl::TheTextOptions());
}

BOOL CZorGlobal::GetOption(DWORD group, DWORD item, LONG* value)
{
    return GetOptionIntIfPresent(group, item, value) ? TRUE : FALSE;
}

void CZorGlobal::SaveOptions()
{
    if (!m_options) return;
    // A file that was damaged or unreadable is not overwritten while the options still equal those
    // loaded, so its contents stay for repair. With a good file the save goes ahead even without a
    // change.
    if (m_settingsFileUnsound && m_loadedOptions && m_options->IsEqual(m_loadedOptions.Get(), nullptr))
        return;
    // On failure the flag and the comparison copy stay as they were, so a later call tries again.
    if (!SaveOptionGroups(m_options.Get())) {
        QelLogWarning("the settings could not be saved to " + QelRegistryGetFilePath(HKEY_CURRENT_USER));
        return;
    }
    // After a successful write the state is asked anew, and the saved options become the copy that
    // later changes are measured against.
    m_settingsFileUnsound = QelRegistryGetFileState(HKEY_CURRENT_USER) != QelSettingsFileState::Good;
    if (IQelParameterSet* copy = m_options->Clone()) m_loadedOptions.Attach(copy);
}

CZorGlobal& CZorGlobal::SetFillColor(const CQelColor& color)
{
    m_fillColor = color;
    return *this;
}

CZorGlobal& CZorGlobal::SetLineColor(const CQelColor& color)
{
    m_lineColor = color;
    return *this;
}

CZorGlobal& CZorGlobal::SetTablePenColor(const CQelColor& color)
{
    m_tablePenColor = color;
    return *this;
}

void CZorGlobal::GetDefaultTableStyleId(GUID* id) const
{
    if (id) *id = m_defaultTableStyleId;
}

CZorGlobal& CZorGlobal::SetDefaultTableStyleId(const GUID& id)
{
    m_defaultTableStyleId = id;
    return *this;
}

CZorGlobal& CZorGlobal::SetNumber(ZorGlobalNumber which, int value)
{
    // Count itself and anything above it are dropped before the value is used as an index.
    if (which < ZorGlobalNumber::Count) m_numbers[size_t(which)] = value;
    return *this;
}

// Answers the group inside m_options rather than a copy, which is why the setters can write
// through it. It may be null, and callers must check.
IQelParameterSet* CZorGlobal::Group(DWORD group) const
{
    return m_options ? m_options->GetSubSet(group) : nullptr;
}

void CZorGlobal::GetUserInfo(IQelParameterSet* set)
{
    // Both checks come before the Reset, so the caller's set keeps its contents when there is no
    // user group.
    IQelParameterSet* user = Group(kOptionGroupUser);
    if (!set || !user) return;
    set->Reset(ZorGlobalImpl::kUserInfoSetId);
    (void)set->Merge(user);
}

void CZorGlobal::SetUserInfo(IQelParameterSet* set)
{
    // Finding the group also proves that m_options is set, which the next line relies on. A clone
    // is stored, so later changes to the caller's set do not reach the options.
    if (!set || !Group(kOptionGroupUser)) return;
    if (IQelParameterSet* copy = set->Clone()) (void)m_options->SetSubSet(kOptionGroupUser, copy);
}

CZorGlobal& CZorGlobal::SetSharedPropertyBag(const Qel::Property::PropertyBagPtr& bag)
{
    // The bag is cloned, which keeps it apart from the caller's; a null bag is replaced by a new
    // shared one.
    m_sharedBag = bag.Get() ? bag->CloneShared() : Qel::Property::PropertyBag::CreateShared(false);
    return *this;
}

void CZorGlobal::GetStringList(int list, std::vector<std::u16string>& out) const
{
    // Cleared first, so a list number out of range gives an empty result and not the caller's old
    // entries. Lists are numbered from 1.
    out.clear();
    if (list >= 1 && list <= int(m_stringLists.size())) out = m_stringLists[size_t(list - 1)];
}

// Keeps each text once, with the latest at the end: adding "a" to a, b, c gives b, c, a. The old
// entry is erased before the text is copied, so text must not point into the list itself.
CZorGlobal& CZorGlobal::AddToStringList(int list, const WCHAR* text)
{
    if (!text || list < 1 || list > int(m_stringLists.size())) return *this;
    std::vector<std::u16string>& entries = m_stringLists[size_t(list - 1)];
    const auto it = std::find(entries.begin(), entries.end(), std::u16string_view(text));
    if (it != entries.end()) entries.erase(it);
    entries.emplace_back(text);
    return *this;
}

CZorGlobal& CZorGlobal::SetFontColorBrush(const CZorTextBrush& brush)
{
    m_fontColorBrush = brush;
    return *this;
}

CZorGlobal& CZorGlobal::SetFontSize(float size)
{
    m_fontSize = size;
    return *this;
}

CZorGlobal& CZorGlobal::SetLastSymbol(const WCHAR* text)
{
    m_lastSymbol = text ? text : u"";
    return *this;
}

// The default 1 applies when the whole font group is missing. When the group exists, the result is
// whatever ParamGetInt answers for the item. The two getters below work alike, the count with 5 as
// its default.
int CZorGlobal::GetFontPreview()
{
    LONG v = 1;
    return GetOptionIntIfPresent(kOptionGroupFont, ZorFontOption::Preview, &v) ? int(v) : 1;
}

int CZorGlobal::GetFontRecent()
{
    LONG v = 1;
    return GetOptionIntIfPresent(kOptionGroupFont, ZorFontOption::Recent, &v) ? int(v) : 1;
}

int CZorGlobal::GetFontRecentCount()
{
    LONG v = 5;
    return GetOptionIntIfPresent(kOptionGroupFont, ZorFontOption::RecentCount, &v) ? int(v) : 5;
}

int CZorGlobal::SetFontPreview(int value)
{
    return SetOptionFlag(kOptionGroupFont, ZorFontOption::Preview, value);
}

int CZorGlobal::SetFontRecent(int value)
{
    return SetOptionFlag(kOptionGroupFont, ZorFontOption::Recent, value);
}

// The count is stored as a 32-bit number, unlike the two flags above, which are stored as bytes.
// Answers 0 when the font group is missing or the write fails.
int CZorGlobal::SetFontRecentCount(int value)
{
    IQelParameterSet* group = Group(kOptionGroupFont);
    return group && ParamSetInt(CQelParameterSet(group), ZorFontOption::RecentCount, value, PARAM_UINT32) ? 1
                                                                                                          : 0;
}

// The names are seen from the settings: this one fills the caller's set from the stored pair, and
// SetIntPair takes the pair from the set. The index runs from 0 to 2, and others are ignored.
void CZorGlobal::GetIntPair(IQelParameterSet* set, int index) const
{
    if (!set || index < 0 || index > 2) return;
    const CQelParameterSet holder(set);
    ParamSetInt(holder, ZorIntPairKey::First, m_intPairs[size_t(index)][0], PARAM_INT32);
    ParamSetInt(holder, ZorIntPairKey::Second, m_intPairs[size_t(index)][1], PARAM_INT32);
}

void CZorGlobal::SetIntPair(IQelParameterSet* set, int index)
{
    if (!set || index < 0 || index > 2) return;
    const CQelParameterSet holder(set);
    m_intPairs[size_t(index)][0] = int(ParamGetInt(holder, ZorIntPairKey::First));
    m_intPairs[size_t(index)][1] = int(ParamGetInt(holder, ZorIntPairKey::Second));
}

CZorGlobal& CZorGlobal::SetPagePreviewViewState(int state)
{
    m_pagePreviewViewState = state;
    return *this;
}

CZorGlobal& CZorGlobal::SetRuzuMonitorIndex(int index)
{
    m_ruzuMonitorIndex = index;
    return *this;
}

CZorGlobal& CZorGlobal::SetEmphasisEnabled(int enabled)
{
    m_emphasisEnabled = enabled;
    return *this;
}

CZorGlobal& CZorGlobal::SetRuzuColor(COLORREF color)
{
    m_ruzuColor = color;
    return *this;
}

// Numbers other than 2 answer stamp 1, whereas SetStampSetting ignores unknown numbers. The
// reference points at the stored setting, so a caller that wants to change it takes a copy first.
const ZorStampSetting& CZorGlobal::GetStampSetting(int set) const
{
    return m_stamps[set == 2 ? 1 : 0];
}

CZorGlobal& CZorGlobal::SetStampSetting(int set, const ZorStampSetting& setting)
{
    if (set == 1 || set == 2) m_stamps[size_t(set - 1)] = setting;
    return *this;
}

// Puts a pair of values at the front of two parallel lists, where the same slot of both belongs
// together. With pushNew the last slot falls off and index is ignored. Without it the slot at
// index is taken out: in 10, 20, 30, index 2 with value 30 gives 30, 10, 20. The value put in
// front is the argument, not the one removed, so the caller must pass matching values.
void CZorGlobal::PromoteRecentValues(int pair, int first, int second, int index, int pushNew)
{
    if (pair < 1 || pair > int(m_recentValues.size())) return;
    auto& lists = m_recentValues[size_t(pair - 1)];
    const int values[2] = {first, second};
    // Checked before either list is touched, so a bad index cannot change one list and not the
    // other.
    if (!pushNew && (index < 0 || index >= int(lists[0].size()))) return;
    for (size_t k = 0; k < 2; ++k) {
        std::vector<int>& list = lists[k];
        if (pushNew) {
            if (!list.empty()) list.pop_back();
        } else if (index < int(list.size())) {
            list.erase(list.begin() + index);
        }
        list.insert(list.begin(), values[k]);
    }
}

int CZorGlobal::GetRecentValue(int pair, int index, int secondList) const
{
    // -1 means that the pair or index is out of range; a slot that was never filled answers 0.
    if (pair < 1 || pair > int(m_recentValues.size())) return -1;
    const std::vector<int>& list = m_recentValues[size_t(pair - 1)][secondList ? 1 : 0];
    return index < 0 || index >= int(list.size()) ? -1 : list[size_t(index)];
}

int CZorGlobal::GetRecentValueCount(int pair) const
{
    if (pair < 1 || pair > int(m_recentValues.size())) return 0;
    // The first list speaks for both, as they are filled and changed together.
    return int(m_recentValues[size_t(pair - 1)][0].size());
}

int CZorGlobal::GetOptions(IQelParameterSet* set)
{
    if (!set || !m_options) return 0;
    set->Reset(kZorOptionsSetId);
    return set->Merge(m_options.Get()) ? 1 : 0;
}

int CZorGlobal::SetOptions(IQelParameterSet* set)
{
    if (!set || !m_options) return 0;
    // Replaces the options instead of adding to them: the reset comes first, so what the given set
    // lacks does not stay behind from before.
    m_options->Reset(kZorOptionsSetId);
    return m_options->Merge(set) ? 1 : 0;
}

// Answers 1 in all cases, so the result does not show whether the option exists; a missing group
// or text gives an empty string.
int CZorGlobal::GetOptionString(DWORD group, DWORD item, std::u16string* out)
{
    if (!out) return 1;
    IQelParameterSet* set = Group(group);
    const WCHAR* text = set ? ParamGetString(CQelParameterSet(set), item) : nullptr;
    *out = text ? text : u"";
    return 1;
}

// A missing group still answers 1, with -1 as the value. Callers that need to tell the two apart
// use GetOptionIntIfPresent.
int CZorGlobal::GetOptionInt(DWORD group, DWORD item, LONG* out)
{
    if (!out) return 0;
    IQelParameterSet* set = Group(group);
    *out = set ? ParamGetInt(CQelParameterSet(set), item) : -1;
    return 1;
}

// Presence is tested for the group, not the item: with the group there, the answer is 1 and the
// value is what ParamGetInt gives. Without it, out keeps the caller's value, which lets callers
// set a default beforehand.
int CZorGlobal::GetOptionIntIfPresent(DWORD group, DWORD item, LONG* out)
{
    if (!out) return 0;
    IQelParameterSet* set = Group(group);
    if (!set) return 0;
    *out = ParamGetInt(CQelParameterSet(set), item);
    return 1;
}

int CZorGlobal::SetOptionString(DWORD group, DWORD item, const WCHAR* text)
{
    IQelParameterSet* set = Group(group);
    return set && ParamSetString(CQelParameterSet(set), item, text ? text : u"") ? 1 : 0;
}

int CZorGlobal::SetOptionNumber(DWORD group, DWORD item, LONG value)
{
    IQelParameterSet* set = Group(group);
    // The flags among the numbers are stored as bytes.
    const bool flag = (group == kOptionGroupFont && item == ZorFontOption::UseCategory) ||
                      (group == kOptionGroupOther && item == ZorOtherOption::LobbyStyle);
    // For example, UseCategory in the font group is written as a byte, and RecentCount in the same
    // group as a 32-bit number.
    const WORD type = flag ? PARAM_UINT8 : PARAM_UINT32;
    return set && ParamSetInt(CQelParameterSet(set), item, value, type) ? 1 : 0;
}

// Writes as a byte whichever item is named, so it suits flags and not numbers that may pass 255.
int CZorGlobal::SetOptionFlag(DWORD group, DWORD item, LONG value)
{
    IQelParameterSet* set = Group(group);
    return set && ParamSetInt(CQelParameterSet(set), item, value, PARAM_UINT8) ? 1 : 0;
}

CZorGlobal& CZorGlobal::SetLoadErrorReported(int reported)
{
    m_loadErrorReported = reported;
    return *this;
}

CZorGlobal& CZorGlobal::SetMainWindowFlag(int flag)
{
    m_mainWindowFlag = flag;
    return *this;
}

CZorGlobal& CZorGlobal::SetCommandBlockFlag(int flag)
{
    m_commandBlockFlag = flag;
    return *this;
}

std::u16string CZorGlobal::GetTextSetting(int which) const
{
    // 2 selects the second text and any other number the first; SetTextSetting chooses in the same
    // way, so the two stay matched.
    return which == 2 ? m_textSettingB : m_textSettingA;
}

CZorGlobal& CZorGlobal::SetTextSetting(int which, const WCHAR* text)
{
    (which == 2 ? m_textSettingB : m_textSettingA) = text ? text : u"";
    return *this;
}

int CZorGlobal::SetRuzuSettingsSet(IQelParameterSet* set)
{
    if (!set) return 0;
    if (!m_ruzuSettingsSet) m_ruzuSettingsSet.Attach(CreateParameterSet(ZorGlobalSetId::RuzuSettings));
    if (!m_ruzuSettingsSet) return 0;
    m_ruzuSettingsSet->Reset(ZorGlobalSetId::RuzuSettings);
    if (!m_ruzuSettingsSet->Merge(set)) return 0;
    // Both items are forced to 1 whatever the given set held. This has to follow the merge, which
    // could otherwise overwrite them.
    ParamSetInt(m_ruzuSettingsSet, ZorRuzuSettingsKey::First, 1, PARAM_UINT8);
    ParamSetInt(m_ruzuSettingsSet, ZorRuzuSettingsKey::Second, 1, PARAM_UINT8);
    return 1;
}

int CZorGlobal::GetExtraItem(IQelParameterSet* set) const
{
    // Without a stored item the answer is 0 and the caller's set is left as it was.
    if (!set || !m_extraSetA || !m_extraSetA->HasItem(ZorExtraSetKey::Item)) return 0;
    return ParamSetInt(CQelParameterSet(set), ZorExtraSetKey::Item,
                       ParamGetInt(m_extraSetA, ZorExtraSetKey::Item), PARAM_UINT8)
               ? 1
               : 0;
}

int CZorGlobal::SetExtraItem(IQelParameterSet* set)
{
    if (!set || !set->HasItem(ZorExtraSetKey::Item)) return 0;
    // The holding set is made at the first store, which is why GetExtraItem has to allow for its
    // absence.
    if (!m_extraSetA) m_extraSetA.Attach(CreateParameterSet(0));
    // ParamGetInt answers 0 for an item of another kind.
    return m_extraSetA && ParamSetInt(m_extraSetA, ZorExtraSetKey::Item,
                                      ParamGetInt(CQelParameterSet(set), ZorExtraSetKey::Item), PARAM_UINT8)
               ? 1
               : 0;
}

int CZorGlobal::GetExtraSetB(IQelParameterSet* set) const
{
    // The reset waits until a stored set is known to exist, so a caller's set is not emptied for
    // nothing.
    if (!set || !m_extraSetB) return 0;
    set->Reset(ZorGlobalSetId::ExtraB);
    return set->Merge(m_extraSetB.Get()) ? 1 : 0;
}

int CZorGlobal::SetExtraSetB(IQelParameterSet* set)
{
    if (!set) return 0;
    // The new contents are gathered in a separate set and taken over only once the merge has
    // worked; a failure leaves the stored set as it was.
    CQelParameterSet copy;
    copy.Attach(CreateParameterSet(ZorGlobalSetId::ExtraB));
    if (!copy || !copy->Merge(set)) return 0;
    m_extraSetB = copy;
    return 1;
}

// Lets go of the brush and the bag while the object itself lives on. Both get fresh values in
// place of the old ones, so they can still be read and set afterwards.
void CZorGlobal::ReleaseShapeValues()
{
    m_fontColorBrush = CZorTextBrush();
    m_sharedBag = Qel::Property::PropertyBag::CreateShared(false);
}

CZorGlobal* GlobalObject()
{
    static CQelProcessObjectGetter getter(u"Zor_Global", &QelNewProcessObject<CZorGlobal>,
                                          &QelDeleteProcessObject<CZorGlobal>);
    // The cast is right because the getter was given CZorGlobal's own create and delete functions;
    // a change of type has to be made in all three places.
    return static_cast<CZorGlobal*>(getter.Get());
}

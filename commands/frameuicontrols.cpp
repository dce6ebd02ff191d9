// The frame's typed controls: the find combo with its remembered history,
// the font name, size and multiplier combos, bullets and numbering, symbol
// insertion, word art, the zoom and view choice combos, the size boxes of
// shapes and tables, the shape-drawing gallery and the chart pickers.
#include "commands/frameuimanager.h"

#include "formats/marker/izormarker.h"
#include "frame/controls/comboitem.h"
#include "platform/base/convert.h"
#include "platform/base/log.h"
#include "platform/registry/registry.h"
#include "platform/ui/textcontrol.h"
#include "text/edit/textformatsets.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/fonts/textparameterset.h"
#include "text/model/textparadata.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

// CommitFind cuts the box's text to this many UTF-16 units, so both the history entry and the text
// sent to the find command stay within it.
constexpr size_t kFindTextMax = 519;
constexpr size_t kFaceNameMax = 259;
// In bytes. SaveFindHistory stores at most 1023 units and a terminator, (1023 + 1) * 2 = 2048, so
// an entry it wrote fits the first read. Change one limit only together with the other.
constexpr DWORD kFindHistoryFirstRead = 2048;
// A stored entry longer than this is not a search text.
constexpr DWORD kFindHistoryEntryMax = 64 * 1024;

// A commit fills a set made for that one run, so no value from an earlier pick can travel along
// with the command.
CQelParameterSet ControlSet(DWORD id)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(id));
    return set;
}

// The number a text starts with (leading blanks skipped); none when it
// starts with no number.
std::optional<double> NumberIn(const std::u16string& text)
{
    std::string narrow = QelUtf16ToUtf8(text);
    size_t start = narrow.find_first_not_of(" \t");
    if (start == std::string::npos) return std::nullopt;
    // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over by hand.
    if (narrow[start] == '+') ++start;
    double value = 0;
    // The parse stops at the first character that is not part of the number, and what follows is
    // ignored: " +12pt" gives 12. The decimal sign is a point whatever the locale, so "1,5" gives
    // 1.
    const auto [end, error] = std::from_chars(narrow.data() + start, narrow.data() + narrow.size(), value);
    // from_chars also reads "inf" and "nan" as numbers; the finite check turns them away, so
    // callers can clamp and convert the result without testing for them.
    if (error != std::errc() || end == narrow.data() + start || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Loading and saving both build their value names here, so index 0 is "Find0" on either side. The
// name is plain ASCII, which is why widening it char by char is enough.
std::u16string FindValueName(int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "Find%d", index);
    return std::u16string(name, name + std::char_traits<char>::length(name));
}

// The text of a stored entry: UTF-16 up to its terminator.
std::u16string EntryText(const std::vector<BYTE>& bytes, DWORD size)
{
    std::u16string text;
    // Both the reported size and the buffer bound the loop, and a unit needs two whole bytes, so
    // an odd last byte is dropped. The low byte comes first: 0x41 0x00 is "A". An entry without a
    // terminator ends where its bytes end.
    for (DWORD i = 0; i + 1 < size && i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (!unit) break;
        text.push_back(unit);
    }
    return text;
}

} // namespace

// The first manager made becomes the frame's control registry; one made while another is
// registered leaves that one in place.
CZorFrameUIManager::CZorFrameUIManager(IZorFrameUIRoad& road) : m_road(road)
{
    if (!QelGetFrameControlRegistry()) QelSetFrameControlRegistry(this);
}

// Only the manager that is registered clears the registry, so destroying a second one does not
// take the first away.
CZorFrameUIManager::~CZorFrameUIManager()
{
    if (QelGetFrameControlRegistry() == this) QelSetFrameControlRegistry(nullptr);
}

// The same pair of id and control is kept once, but one id may have several controls and one
// control several ids. A null control is ignored.
void CZorFrameUIManager::RegisterControl(UINT commandId, IUnknown* control)
{
    if (!control) return;
    for (const auto& [id, known] : m_controls)
        if (id == commandId && known == control) return;
    m_controls.emplace_back(commandId, control);
}

// Removes just this pair; other controls under the same id stay, and a pair that was not
// registered changes nothing.
void CZorFrameUIManager::UnregisterControl(UINT commandId, IUnknown* control)
{
    std::erase_if(m_controls,
                  [&](const auto& entry) { return entry.first == commandId && entry.second == control; });
}

// Controls that do not offer the combo box interface are left alone. The face lives on the stack
// for this one call, so the overload it is passed to must not keep it, and the reference gained
// from QueryInterface is given back only after that call returns.
void CZorFrameUIManager::InitControl(UINT commandId, IUnknown* control)
{
    void* box = nullptr;
    if (!control || control->QueryInterface(IID_IQelFrameComboBox, &box) != S_OK || !box) return;
    auto* combo = static_cast<IQelFrameComboBox*>(box);
    CZorFrameComboFace face(*combo);
    InitControl(commandId, face);
    combo->Release();
}

int CZorFrameComboFace::GetCount()
{
    return m_combo.GetCount();
}

void CZorFrameComboFace::RemoveAll()
{
    m_combo.ResetContent();
}

// A failed insert is only logged. The caller is not told, so a commit such as CommitFind goes on
// without the entry.
void CZorFrameComboFace::InsertItem(int index, const std::u16string& text, DWORD data, int image)
{
    if (m_combo.InsertItem(index, text.c_str(), LPARAM(data), image) < 0)
        QelLogWarning("an entry could not be put into a bar's combo box");
}

void CZorFrameComboFace::AddString(const std::u16string& text)
{
    if (m_combo.AddString(text.c_str()) < 0)
        QelLogWarning("an entry could not be added to a bar's combo box");
}

void CZorFrameComboFace::RemoveItem(int index)
{
    m_combo.DeleteString(index);
}

std::u16string CZorFrameComboFace::GetItemText(int index)
{
    // Room for 259 units and the terminator, the same limit as kFaceNameMax and kMaxFaceName, so a
    // face name that UpdateFaceCombo lets in fits here.
    WCHAR buffer[260] = {};
    return m_combo.GetLBText(index, buffer, 260) < 0 ? std::u16string() : std::u16string(buffer);
}

std::u16string CZorFrameComboFace::GetCurrentText()
{
    const WCHAR* text = m_combo.GetText();
    return text ? text : u"";
}

int CZorFrameComboFace::GetCurSel()
{
    return m_combo.GetCurSel();
}

void CZorFrameComboFace::SelectItem(int index)
{
    m_combo.SetCurSel(index);
}

LONG CZorFrameComboFace::GetItemData(int index)
{
    // Item data goes in as a DWORD, and the narrowing to LONG restores its sign: 0xFFFFFFFF comes
    // back as -1, the value CommitZoom tests for its custom entry.
    return LONG(m_combo.GetItemData(index));
}

// Searches from the back, so of several controls under one id the one registered last is returned;
// FindControls gives them all, in the order of registration.
IUnknown* CZorFrameUIManager::FindControl(UINT commandId) const
{
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if (it->first == commandId) return it->second;
    return nullptr;
}

std::vector<IUnknown*> CZorFrameUIManager::FindControls(UINT commandId) const
{
    std::vector<IUnknown*> found;
    for (const auto& [id, control] : m_controls)
        if (id == commandId) found.push_back(control);
    return found;
}

void CZorFrameUIManager::LoadFindHistory(IZorFrameUICombo& combo)
{
    CQelRegistry registry(kZorFindHistoryKey, HKEY_CURRENT_USER);
    DWORD count = 0;
    // Without a stored count the combo keeps whatever it holds; it is emptied only once there is a
    // count to load by.
    if (!registry.GetDwordValue(nullptr, u"CountFind", &count)) return;
    if (combo.GetCount() > 0) combo.RemoveAll();
    // Only the last sixteen searches are ever kept.
    count = std::min<DWORD>(count, kZorFindHistoryMax);
    // The first entry that cannot be read ends the loop: if Find3 is missing, Find0 to Find2 stay
    // in the combo and later ones are not tried. Entries are appended, so Find0, the latest
    // search, ends up on top.
    for (DWORD i = 0; i < count; ++i) {
        const std::u16string name = FindValueName(int(i));
        std::vector<BYTE> bytes(kFindHistoryFirstRead);
        DWORD size = DWORD(bytes.size());
        if (!registry.GetBinaryValue(nullptr, name.c_str(), bytes.data(), &size)) {
            // A longer entry: once more with the size the store reports.
            if (size <= bytes.size() || size > kFindHistoryEntryMax) break;
            // size now holds the length the failed read reported, and the second read passes it as
            // the buffer's size, so the buffer has to grow to match before the call.
            bytes.assign(size, 0);
            if (!registry.GetBinaryValue(nullptr, name.c_str(), bytes.data(), &size)) break;
        }
        combo.AddString(EntryText(bytes, size));
    }
    if (combo.GetCount() > 0) combo.SelectItem(0);
}

// True only when the count, the entries and the commit all succeed; a failed write returns before
// Commit is reached. Values from an earlier, longer history are not deleted, but the new CountFind
// keeps LoadFindHistory from reading them.
bool CZorFrameUIManager::SaveFindHistory(IZorFrameUICombo& combo)
{
    CQelRegistry registry(kZorFindHistoryKey, HKEY_CURRENT_USER);
    CQelRegistryTransaction transaction;
    const int count = std::min(combo.GetCount(), kZorFindHistoryMax);
    // A negative count from the combo is stored as 0; cast directly to DWORD, -1 would become
    // 4294967295.
    if (!registry.WriteDwordValue(nullptr, u"CountFind", DWORD(std::max(count, 0)))) return false;
    for (int i = 0; i < count; ++i) {
        std::u16string text = combo.GetItemText(i).substr(0, 1023);
        const std::u16string name = FindValueName(i);
        // The size is in bytes and includes the terminator: "abc" is stored as (3 + 1) * 2 = 8
        // bytes.
        if (!registry.WriteBinaryValue(nullptr, name.c_str(), text.c_str(), DWORD((text.size() + 1) * 2)))
            return false;
    }
    return transaction.Commit() != FALSE;
}

int CZorFrameUIManager::CommitFind(IZorFrameUICombo& combo)
{
    const std::u16string text = combo.GetCurrentText().substr(0, kFindTextMax);
    if (text.empty()) return 1;
    // Selection 0 means the search is on top already. A higher one is moved: with a, b, c in the
    // list, picking c removes index 2 and inserts at 0, giving c, a, b. The text was copied before
    // the removal, so it is not lost with the item. With no selection the typed text is simply
    // inserted.
    if (combo.GetCurSel() != 0) {
        // The search goes to the top of the history, which keeps sixteen.
        if (const int selected = combo.GetCurSel(); selected > 0) combo.RemoveItem(selected);
        combo.InsertItem(0, text, 0, -1);
        // Indexes start at 0, so this index is the first one past the limit. One commit adds at
        // most one entry, so one removal is enough.
        if (combo.GetCount() > kZorFindHistoryMax) combo.RemoveItem(kZorFindHistoryMax);
    }
    combo.SelectItem(0);
    // Without a current document the combo's list has already been updated, but nothing is
    // searched and nothing is written to the registry.
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return 1;
    CQelParameterSet set = ControlSet(ZorFrameCommandSetId::Find);
    ParamSetString(set, FrameKey(FrameFindKey::Text), text.c_str());
    ParamSetInt(set, FrameKey(FrameFindKey::Flags), 0, PARAM_UINT8);
    // The history is saved only when a module provides the find command.
    if (m_road.RunCommandWithSet(marker, kFrameActionFind, set.Get()) && !SaveFindHistory(combo))
        QelLogWarning("the find history was not saved");
    return 1;
}

int CZorFrameUIManager::CommitFontName(IZorFrameUICombo& combo)
{
    IZorMarker* marker = m_road.CurrentMarker();
    const int selected = combo.GetCurSel();
    // Only a face picked from the list counts; typed text that selects no item changes nothing.
    if (!marker || selected < 0) return 1;
    const std::u16string face = combo.GetItemText(selected).substr(0, kFaceNameMax);
    IZorFrameUIDocument* document = m_road.Document(marker);
    const DWORD flags = document ? document->GetFaceScriptFlags(face) : 0;
    // The face goes to the font slots of the scripts it covers.
    CQelParameterSet set = ControlSet(ZorTextFormatSet::Font);
    // The script tests are independent, so a face that covers several scripts fills several slots
    // in one command. An East Asian face takes the Latin slot as well, even when its flags do not
    // name Latin.
    if (IsEastAsianCharsetMask(flags)) {
        ParamSetString(set, ZorFontKey::EastAsianFace, face.c_str());
        ParamSetString(set, ZorFontKey::LatinFace, face.c_str());
    }
    if (IsComplexCharsetMask(flags)) ParamSetString(set, ZorFontKey::ComplexFace, face.c_str());
    if (flags & kSymbolCharsetMask) ParamSetString(set, ZorFontKey::SymbolFace, face.c_str());
    if (IsLatinCharsetMask(flags)) ParamSetString(set, ZorFontKey::LatinFace, face.c_str());
    m_road.RunCommandWithSet(marker, kFrameActionFontFace, set.Get());
    return 1;
}

// The size comes from the selected item, else from the box's numeric part, else from the typed
// text. Word art gets it through the document, ordinary text through the font size command.
int CZorFrameUIManager::CommitFontSize(IZorFrameUICombo& combo, bool wordArt)
{
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return 1;
    IZorFrameUIDocument* document = m_road.Document(marker);
    std::optional<double> value;
    if (const int selected = combo.GetCurSel(); selected >= 0) {
        value = NumberIn(combo.GetItemText(selected));
    } else if (IZorFrameUINumeric* numeric = combo.GetNumeric()) {
        double units = 0;
        // The numeric part counts in the document's units, so the value is turned into points;
        // without a document it is used unchanged.
        if (numeric->GetValue(units) && std::isfinite(units))
            value = document ? document->UnitsToPoints(units) : units;
    } else {
        value = NumberIn(combo.GetCurrentText());
    }
    if (!value || !std::isfinite(*value)) return 1;
    // Sizes are held between 1 and 3000 points: 0.5 becomes 1 and 5000 becomes 3000.
    const double size = std::max(1.0, std::min(3000.0, *value));
    if (wordArt) {
        if (!document) return 1;
        CQelParameterSet set = ControlSet(ZorFrameCommandSetId::WordArt);
        // Word art takes whole points, so 10.5 is sent as 10, while the text command below keeps
        // the fraction.
        ParamSetInt(set, FrameKey(FrameWordArtKey::Size), LONG(size), PARAM_ULONG);
        // The second argument goes with the key that was filled: 0 with Style, 1 with Size, 3 with
        // Face and 5 with Shape across this file's calls. Change a key and its number together.
        document->ApplyWordArt(set.Get(), 1);
        return 1;
    }
    CQelParameterSet set = ControlSet(ZorTextFormatSet::Font);
    ParamSetFloat(set, ZorFontKey::Size, float(size));
    m_road.RunCommandWithSet(marker, kFrameActionFontSize, set.Get());
    // A size applied during a preview is not remembered, so trying sizes out does not replace the
    // last one really chosen.
    if (IZorFrameUIMemory* memory = m_road.Memory(); memory && !m_road.IsPreviewing())
        memory->SetFontSize(float(size));
    return 1;
}

int CZorFrameUIManager::CommitZoom(IZorFrameUICombo& combo)
{
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return 1;
    LONG value = 0;
    bool fit = false;
    if (const int selected = combo.GetCurSel(); selected >= 0) {
        value = combo.GetItemData(selected);
        // Only a listed entry can ask for the fit, through item data 0; a typed 0 goes on as the
        // value 0 with Fit at 0.
        fit = value == 0;
    } else {
        const std::optional<double> typed = NumberIn(combo.GetCurrentText());
        // Refusing negative numbers also keeps a typed -1 from being taken for the custom entry
        // below. The upper bound keeps the conversion to LONG in range; a fraction is cut, so 75.9
        // becomes 75.
        if (!typed || *typed < 0 || *typed > 100000) return 1;
        value = LONG(*typed);
    }
    CQelParameterSet set = ControlSet(ZorFrameCommandSetId::Zoom);
    if (value == -1) {
        // The custom entry asks the command's own dialog.
        ParamSetInt(set, FrameKey(FrameZoomKey::Dialog), 1, PARAM_UINT8);
        m_road.RunCommandWithDialog(marker, kFrameActionZoom, set.Get());
        return 1;
    }
    ParamSetInt(set, FrameKey(FrameZoomKey::Fit), fit ? 1 : 0, PARAM_UINT32);
    ParamSetInt(set, FrameKey(FrameZoomKey::Value), value, PARAM_UINT32);
    m_road.RunCommandWithSet(marker, kFrameActionZoom, set.Get());
    return 1;
}

int CZorFrameUIManager::CommitSize(UINT id, IZorFrameUICombo& combo)
{
    IZorFrameUINumeric* numeric = combo.GetNumeric();
    if (!numeric) return 1;
    // An id that is not one of the width boxes is treated as a height, so a new width box has to
    // be added to this test.
    const bool width = FrameActionIn(kFrameShapeWidthBoxes, id) || id == kFrameActionTableWidthBox;
    double value = 0;
    const bool isNumber = numeric->GetValue(value) && !std::isnan(value);
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return 1;
    // A negative or unreadable entry runs no command but still reaches the refresh below, which
    // puts the real size back into the box.
    if (isNumber && value >= 0) {
        CQelParameterSet set = ControlSet(ZorFrameCommandSetId::Size);
        ParamSetFloat(set, width ? FrameKey(FrameSizeKey::Width) : FrameKey(FrameSizeKey::Height),
                      float(value));
        // Table boxes use the shape size commands too; only the choice between width and height
        // depends on the id.
        m_road.RunCommandWithSet(marker, width ? kFrameActionSetShapeWidth : kFrameActionSetShapeHeight,
                                 set.Get());
    }
    // The box shows the size the selection really has now.
    if (IZorFrameUIDocument* document = m_road.Document(marker)) {
        // Asked after the command has been run, so the box can show a size that differs from the
        // one typed. When the document has no size to give, the box keeps its text.
        const std::optional<double> actual =
            width ? document->GetSelectionFrameWidth() : document->GetSelectionFrameHeight();
        if (actual) numeric->SetValue(std::max(0.0, *actual));
    }
    return 1;
}

int CZorFrameUIManager::CommitTableSize(bool width, IZorFrameUICombo& combo)
{
    IZorFrameUINumeric* numeric = combo.GetNumeric();
    IZorMarker* marker = m_road.CurrentMarker();
    IZorFrameUIDocument* document = marker ? m_road.Document(marker) : nullptr;
    if (!numeric || !document) return 1;
    double value = 0;
    // CommitSize reads the box again by itself, so the value checked here is not passed on. A
    // refused or unreadable size skips the command and falls to the lines below, which restore the
    // selection's size.
    if (numeric->GetValue(value) && document->TableSizeAllowed(width, value))
        return CommitSize(width ? kFrameActionTableWidthBox : kFrameActionTableHeightBox, combo);
    const std::optional<double> actual =
        width ? document->GetSelectionFrameWidth() : document->GetSelectionFrameHeight();
    if (actual) numeric->SetValue(std::max(0.0, *actual));
    return 1;
}

std::vector<std::u16string> IZorFrameUIRoad::InstalledFontFaces()
{
    return QelListFontFamilies();
}

namespace {

// Face names compare without regard to ASCII case, as the text system
// matches them.
bool SameFace(const std::u16string& a, const std::u16string& b)
{
    // Folding ASCII case does not change the length, so names of different length cannot match.
    // "Arial" equals "ARIAL", while letters outside ASCII must be identical.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

// The longest face name a commit reads back from the combo.
constexpr size_t kMaxFaceName = 259;

} // namespace

// Builds the wanted list, refills the combo only when its contents differ, then selects the
// current face. Leaving an equal list alone avoids removing and adding every item on each update.
int CZorFrameUIManager::UpdateFaceCombo(UINT id, IZorFrameUICombo& combo)
{
    IZorMarker* marker = m_road.CurrentMarker();
    IZorFrameUIDocument* document = marker ? m_road.Document(marker) : nullptr;
    // The faces the presentation uses come first, then the installed
    // families; each face once.
    std::vector<std::u16string> faces;
    // The first spelling added wins: if the document says "ARIAL" and the system "Arial", the
    // document's form is listed. Names too long to be read back whole by a commit are left out.
    const auto add = [&faces](const std::u16string& face) {
        if (face.empty() || face.size() > kMaxFaceName) return;
        for (const std::u16string& known : faces)
            if (SameFace(known, face)) return;
        faces.push_back(face);
    };
    const std::vector<std::u16string> documentFaces =
        document ? document->GetFontFaces() : std::vector<std::u16string>();
    // A font combo is bound to the document's list with the user's font
    // options first.
    if (IZorFrameUIFontCombo* fonts = combo.GetFontCombo()) {
        IZorFrameUIMemory* memory = m_road.Memory();
        fonts->Bind(documentFaces, memory ? memory->GetFontComboOptions() : ZorFontComboOptions());
    }
    for (const std::u16string& face : documentFaces)
        add(face);
    for (const std::u16string& face : m_road.InstalledFontFaces())
        add(face);

    // The word-art combo keeps the empty item it was made with.
    const int first =
        (id == kFrameActionWordArtFace && combo.GetCount() > 0 && combo.GetItemText(0).empty()) ? 1 : 0;
    // Read before the refill, which would lose the selection. A selection below first, either none
    // or the kept empty item, counts as no current face. The font name combo ignores its own
    // selection and follows the document instead.
    std::u16string current =
        combo.GetCurSel() >= first ? combo.GetItemText(combo.GetCurSel()) : std::u16string();
    if (id == kFrameActionFontFace) current = document ? document->GetCurrentFontFace() : std::u16string();

    // With the empty item kept and 3 faces, the count must be 4. Unequal counts stop the loop
    // before it reads an item, so indexes stay in range. Names are compared exactly here, so a
    // change of case or order also causes a refill.
    bool same = size_t(combo.GetCount()) == size_t(first) + faces.size();
    for (size_t i = 0; same && i < faces.size(); ++i)
        same = combo.GetItemText(first + int(i)) == faces[i];
    if (!same) {
        // Removing from the end keeps the remaining indexes steady and stops before the kept empty
        // item.
        while (combo.GetCount() > first)
            combo.RemoveItem(combo.GetCount() - 1);
        for (const std::u16string& face : faces)
            combo.AddString(face);
    }
    int select = -1;
    // Face positions are shifted by first: face 2 sits at combo index 3 when the empty item is
    // kept. Without a match select stays -1, which clears the selection.
    for (size_t i = 0; !current.empty() && i < faces.size() && select < 0; ++i)
        if (SameFace(faces[i], current)) select = first + int(i);
    combo.SelectItem(select);
    return 1;
}

int CZorFrameUIManager::UpdateControl(UINT id, IZorFrameUICombo& combo)
{
    if (id == kFrameActionFontFace || id == kFrameActionWordArtFace) return UpdateFaceCombo(id, combo);
    // The size lists keep their contents (the site declines a refill).
    return ZorFrameUIHandlesUpdate(id) ? 1 : 0;
}

int CZorFrameUIManager::CommitControl(UINT id, IZorFrameUICombo& combo)
{
    // 0 tells the caller that the id is not handled here. Past this test the result is 1 even when
    // there was no document or no usable value and nothing was changed.
    if (!ZorFrameUIHandlesCommit(id)) return 0;
    IZorMarker* marker = m_road.CurrentMarker();
    switch (id) {
    case kFrameActionFindBox:
        return CommitFind(combo);
    case kFrameActionFontFace:
        return CommitFontName(combo);
    case kFrameActionFontSize:
        return CommitFontSize(combo, false);
    case kFrameActionWordArtSize:
        return CommitFontSize(combo, true);
    case kFrameActionWordArtFace:
        if (IZorFrameUIDocument* document = marker ? m_road.Document(marker) : nullptr;
            document && combo.GetCurSel() >= 0) {
            CQelParameterSet set = ControlSet(ZorFrameCommandSetId::WordArt);
            ParamSetString(set, FrameKey(FrameWordArtKey::Face),
                           combo.GetItemText(combo.GetCurSel()).c_str());
            document->ApplyWordArt(set.Get(), 3);
        }
        return 1;
    case kFrameActionMultiplier: {
        // The multiplier combo: 1.5 sends 50.
        const std::optional<double> number = NumberIn(combo.GetCurrentText());
        if (!number || std::fabs(*number) > 1.0e6) return 1;
        CQelParameterSet set = ControlSet(ZorFrameCommandSetId::Multiplier);
        // The change from 100 percent is sent, cut toward zero: 1 sends 0 and 0.5 sends -50.
        ParamSetInt(set, FrameKey(FrameValueKey::Value), LONG(std::trunc(*number * 100 - 100)), PARAM_INT16);
        if (marker) m_road.RunCommandWithSet(marker, kFrameActionMultiplier, set.Get());
        return 1;
    }
    case kFrameActionZoom:
    case kFrameActionZoomBox:
        return CommitZoom(combo);
    case kFrameActionRuzuMonitor:
        if (IZorFrameUIMemory* memory = m_road.Memory(); memory && combo.GetCurSel() >= 0)
            memory->SetRuzuMonitorIndex(combo.GetCurSel());
        return 1;
    case kFrameActionViewOption:
        if (IZorFrameUIDocument* document = marker ? m_road.Document(marker) : nullptr;
            document && combo.GetCurSel() >= 0)
            document->SetViewOption(combo.GetCurSel());
        return 1;
    case kFrameActionViewChoice:
        // The entry's position is the index into the command table, so the combo's items must
        // stand in the table's order. A position outside the table runs nothing.
        if (const int entry = combo.GetCurSel();
            entry >= 0 && size_t(entry) < std::size(kFrameViewChoiceCommands))
            m_road.ExecuteCommand(marker, kFrameViewChoiceCommands[entry]);
        return 1;
    case kFrameActionTableRowHeight:
    case kFrameActionTableColumnWidth: {
        IZorFrameUINumeric* numeric = combo.GetNumeric();
        double value = 0;
        if (!numeric || !numeric->GetValue(value) || !std::isfinite(value)) return 1;
        RunCommandWithFloat(id == kFrameActionTableRowHeight ? kFrameActionSetTableRowHeight
                                                             : kFrameActionSetTableColumnWidth,
                            float(value));
        // Read back after the command, so a size the table did not take does not stay in the box.
        if (IZorFrameUIDocument* document = marker ? m_road.Document(marker) : nullptr) {
            const std::optional<double> actual = id == kFrameActionTableRowHeight
                                                     ? document->GetSelectionRowHeight()
                                                     : document->GetSelectionColumnWidth();
            if (actual) numeric->SetValue(*actual);
        }
        return 1;
    }
    case kFrameActionTableWidthBox:
    case kFrameActionTableHeightBox:
        return CommitTableSize(id == kFrameActionTableWidthBox, combo);
    default:
        // Ids that pass the test at the top and have no case of their own are taken for size
        // boxes. A new kind of control needs its own case, or it would end up in CommitSize.
        return CommitSize(id, combo);
    }
}

int CZorFrameUIManager::StepControl(UINT id, int delta)
{
    if (id != kFrameActionFontSize) return 0;
    // Only the sign of delta counts: 3 grows the font by one command, just as 1 does.
    m_road.ExecuteCommand(m_road.CurrentMarker(),
                          delta > 0 ? UINT(ZorTextCommand::GrowFont) : UINT(ZorTextCommand::ShrinkFont));
    return 1;
}

int CZorFrameUIManager::OnTextPicked(UINT id, const std::u16string& text)
{
    // The symbol remembered is the text's last character (a surrogate pair
    // whole).
    IZorFrameUIMemory* memory = m_road.Memory();
    // Without the memory nothing is inserted either, and 0 is returned.
    if (!memory) return 0;
    std::u16string symbol = text;
    if (text.size() >= 2) {
        // For the units 0041 D83D DE00 the one before the last is a high surrogate, so the last
        // two are kept; for "ab" only "b" is. A text of one unit is kept whole.
        const char16_t before = text[text.size() - 2];
        symbol = text.substr(text.size() - (before >= 0xD800 && before <= 0xDBFF ? 2 : 1));
    }
    // The symbol is remembered before the document is looked up, so it is kept even when there is
    // nowhere to insert it.
    memory->SetLastSymbol(symbol);
    IZorMarker* marker = m_road.CurrentMarker();
    if (!marker) return 0;
    CQelParameterSet set = ControlSet(ZorFrameCommandSetId::Symbol);
    // The command receives the whole picked text, not just the last character that was remembered.
    ParamSetString(set, FrameKey(FrameValueKey::Value), text.c_str());
    m_road.RunCommandWithSet(marker, id, set.Get());
    return 1;
}

void CZorFrameUIManager::PickBullets(bool numbering, std::intptr_t data)
{
    // Both tables have seven entries and are read at data - 1 for data 1 to 7: data 3 gives 0x00A7
    // as a bullet and 0x21 as a numbering scheme. A longer table also needs the range check and
    // the meaning of data 8 changed.
    static constexpr char16_t kBullets[] = {0x2022, 0x0075, 0x00A7, 0x006C, 0x0076, 0x00D8, 0x00FC};
    static constexpr LONG kSchemes[] = {0x1, 0x10, 0x21, 0x31, 0x2, 0x41, 0x51};
    IZorMarker* marker = m_road.CurrentMarker();
    // Indexes past the lists' last entry (8) name nothing.
    if (!marker || data < 0 || data > 8) return;
    IZorFrameUIDocument* document = m_road.Document(marker);
    CQelParameterSet set = ControlSet(ZorTextFormatSet::Paragraph);
    // A record inside the paragraph set: what is written to list below reaches the command through
    // set, the only one passed on.
    CQelParameterSet list;
    (void)ParamCreateSubSet(set, ZorParaKey::BulletRecord, ZorTextClass::BulletRecord, list);
    if (data == 0) {
        ParamSetInt(list, ZorBulletKey::Kind, ZorBulletNone, PARAM_LONG);
    } else if (data == 8) {
        // The document's own list, as it is.
        if (document) document->FillCurrentValues(set.Get());
    } else {
        ParamSetInt(list, ZorBulletKey::Kind, numbering ? ZorBulletAutoNumber : ZorBulletCharacter,
                    PARAM_LONG);
        if (!numbering) {
            const char16_t bullet = kBullets[data - 1];
            // The face is looked up for this bullet character, so Face and Code belong together
            // and have to be written as a pair; without a document the face is 0.
            ParamSetInt(list, ZorBulletKey::Face, document ? document->GetBulletFontMapping(bullet) : 0,
                        PARAM_LONG);
            ParamSetInt(list, ZorBulletKey::Code, LONG(bullet), PARAM_UINT16);
        } else {
            ParamSetInt(list, ZorBulletKey::Code, kSchemes[data - 1], PARAM_UINT16);
        }
    }
    m_road.RunCommandWithSet(marker, kFrameActionBullets, set.Get());
}

void CZorFrameUIManager::PickWordArt(UINT id, std::intptr_t data)
{
    IZorMarker* marker = m_road.CurrentMarker();
    IZorFrameUIDocument* document = marker ? m_road.Document(marker) : nullptr;
    if (!document) return;
    if (id == kFrameActionWordArtInsert) {
        document->InsertWordArtFromDialog(int(data));
        return;
    }
    const bool shape = id == kFrameActionWordArtShape || id == kFrameActionWordArtShapeList;
    // A shape can only be given to word art that is selected; a style is passed on without that
    // test.
    if (shape && !document->IsWordArtSelected()) return;
    CQelParameterSet set = ControlSet(ZorFrameCommandSetId::WordArt);
    ParamSetInt(set, shape ? FrameKey(FrameWordArtKey::Shape) : FrameKey(FrameWordArtKey::Style), LONG(data),
                PARAM_ULONG);
    document->ApplyWordArt(set.Get(), shape ? 5 : 0);
}

void CZorFrameUIManager::PickShapeTool(int group, int position)
{
    IZorMarker* marker = m_road.CurrentMarker();
    IZorFrameUIDocument* document = marker ? m_road.Document(marker) : nullptr;
    ZorFrameUITool current;
    if (!document || !document->GetCurrentTool(current)) return;
    IZorFrameUIMemory* memory = m_road.Memory();
    // Passed to the line and preset shape tools below; false when there is no memory to ask.
    const bool drawResize = memory && memory->GetDrawResize();
    int currentGroup = -1, currentPosition = -1;
    // Picking the running tool again ends it, so a gallery button works as a switch. This has to
    // come before the start calls, which would otherwise begin the same tool anew.
    if (ZorShapeToolToGalleryPos(current, currentGroup, currentPosition) && currentGroup == group &&
        currentPosition == position) {
        // The active tool picked again.
        m_road.ExecuteCommand(marker, kFrameActionEndShapeTool);
        return;
    }
    if (group == 0) {
        // Positions 0 to 8 form three rows of three. The row is the first argument; the column
        // sets the two flags to false/false, false/true or true/true. Position 5 is row 1, column
        // 2, so both are true. Positions 9 to 11 become line tools 0 to 2, and others in this
        // group start nothing.
        if (position >= 0 && position <= 8)
            document->StartLine(position / 3, position % 3 == 2, position % 3 != 0, drawResize);
        else if (position >= 9 && position <= 11)
            document->StartLineTool(position - 9, drawResize);
        return;
    }
    // The first two places of group 2 are text boxes, started as commands instead of preset
    // shapes, so the draw-resize setting is not passed to them.
    if (group == 2 && (position == 0 || position == 1)) {
        m_road.ExecuteCommand(marker, position == 0 ? kFrameActionTextBox : kFrameActionVerticalTextBox);
        return;
    }
    document->StartPresetShape(ZorGalleryPosToShapeCode(group, position), drawResize);
}

void CZorFrameUIManager::PickChart(UINT id, int index, std::intptr_t data)
{
    IZorMarker* marker = m_road.CurrentMarker();
    IZorFrameUIDocument* document = marker ? m_road.Document(marker) : nullptr;
    if (!document) return;
    if (id >= kFrameActionFirstChartType && id <= kFrameActionLastChartType) {
        // The type is the id's distance from the first chart id, so the ids must stay consecutive
        // and in the order of the types.
        document->SetChartType(int(id - kFrameActionFirstChartType), index, LONG(data));
        return;
    }
    // The settings are driven by the table: an id without a row does nothing. The loop does not
    // stop at a match, so rows sharing an id would be applied one after another in table order.
    for (const FrameChartSetting& row : kFrameChartSettings)
        if (row.id == id) document->ApplyChartSetting(row.operation, row.undoKind, row.undoText, LONG(data));
}

/*
 * Converts lengths between typed text, units and device pixels, and builds a stepping combo box on
 * those conversions. The control stores one value, m_pos, in device pixels, and m_hasPos says
 * whether it counts. Typed text, steps and the command layer's points are turned into a position
 * and end in SetPos, which clamps it and has ShowPos write the text anew. Changing the unit or
 * mark therefore alters only what is displayed, never the stored length. At the end, a
 * process-wide manager holds the default unit and passes changes on to its registered items.
 */
#include "frame/controls/combospinctrl.h"

#include "platform/ui/textcontrol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace QelComboSpinImpl {

// 0xA0 is the no-break space, accepted so that text with a non-breaking gap between number and
// mark still parses.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == 0xA0;
}

// Folds A to Z only, independent of the locale. That is enough here because the unit marks it is
// compared with are ASCII.
std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return text;
}

std::u16string FromAscii(const char* text)
{
    std::u16string out;
    for (const char* p = text; *p; ++p)
        out.push_back(char16_t(*p));
    return out;
}

} // namespace QelComboSpinImpl

// ---------------------------------------------------------------------------
// Units

const char16_t* QelUnitMark(int unit)
{
    // The order must follow the QEL_UNIT numbers, since unit 1 reads marks[0] and unit 9 reads
    // marks[8]. Other numbers get an empty string, never null, so callers may dereference the
    // result.
    static const char16_t* const marks[] = {u"pt", u"mm", u"cm", u"in", u"pi", u"px", u"gp", u"%", u"ch"};
    return unit >= 1 && unit <= 9 ? marks[unit - 1] : u"";
}

double QelUnitsPerInch(int unit)
{
    switch (unit) {
    case QEL_UNIT_PT:
        return 72.0;
    case QEL_UNIT_MM:
        return 25.4;
    case QEL_UNIT_CM:
        return 2.54;
    case QEL_UNIT_IN:
        return 1.0;
    case QEL_UNIT_PI:
        return 6.0;
    default:
        return 0.0;
    }
}

bool QelPositionToUnit(double position, int unit, double dpi, double* value)
{
    // Written as a negation so that a NaN resolution is refused too: every comparison with NaN is
    // false.
    if (!(dpi > 0.0) || !std::isfinite(dpi) || !value) return false;
    // At 96 dpi, position 96 is one inch: 96 * 72 / 96 gives 72 points, or 2.54 centimetres. A
    // result of 0 here means the unit is no length, and the number passes through unchanged.
    const double perInch = QelUnitsPerInch(unit);
    *value = perInch > 0.0 ? position * perInch / dpi : position;
    return true;
}

bool QelUnitToPosition(double value, int unit, double dpi, double* position)
{
    if (!(dpi > 0.0) || !std::isfinite(dpi) || !position) return false;
    const double perInch = QelUnitsPerInch(unit);
    *position = perInch > 0.0 ? value * dpi / perInch : value;
    return true;
}

bool QelParseUnitValue(const std::u16string& text, double* value, int* unit)
{
    using namespace QelComboSpinImpl;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    std::string number;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) number.push_back(char(text[i++]));
    bool digits = false;
    bool point = false;
    // Copies the number into a plain ASCII buffer for strtod, storing either separator as a point.
    // A second separator ends the number and falls into the mark, so "1.2.3" leaves ".3", which
    // matches no unit and is refused.
    for (; i < n; ++i) {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9') {
            number.push_back(char(c));
            digits = true;
        } else if ((c == u'.' || c == u',') && !point) {
            number.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    // The length limit counts the sign and the point as well as the digits. A lone "-" or "." has
    // no digits and stops here.
    if (!digits || number.size() > 32) return false;
    while (i < n && IsBlank(text[i]))
        ++i;
    std::u16string mark = text.substr(i);
    while (!mark.empty() && IsBlank(mark.back()))
        mark.pop_back();
    int found = 0;
    if (!mark.empty()) {
        const std::u16string lower = Lower(mark);
        // Only the typed side is lowered, so the entries of the mark table must stay in lower case
        // to be found.
        for (int u = 1; u <= 9 && !found; ++u)
            if (lower == QelUnitMark(u)) found = u;
        if (!found && (lower == u"\"" || lower == u"inch" || lower == u"inches")) found = QEL_UNIT_IN;
        if (!found) return false;
    }
    char* end = nullptr;
    const double read = std::strtod(number.c_str(), &end);
    // Results are written only after this last check, so a refused text leaves both of the
    // caller's variables as they were.
    if (!end || *end || !std::isfinite(read) || std::fabs(read) > 1e9) return false;
    if (value) *value = read;
    if (unit) *unit = found;
    return true;
}

std::u16string QelFormatUnitValue(double value, int unit)
{
    const int decimals = (unit == QEL_UNIT_PT || unit == QEL_UNIT_PX || unit == QEL_UNIT_PERCENT) ? 1 : 2;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    if (text.find('.') != std::string::npos) {
        // Runs only when there is a point, otherwise "100" would lose its zeros. "2.50" becomes
        // "2.5"; "12.0" becomes "12." and then loses the point below.
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A small negative value can round to zero and keep its sign: -0.04 in points prints as
    // "-0.0", is trimmed to "-0" and ends as "0".
    if (text == "-0") text = "0";
    std::u16string out = QelComboSpinImpl::FromAscii(text.c_str());
    const char16_t* mark = QelUnitMark(unit);
    if (*mark) {
        out += u' ';
        out += mark;
    }
    return out;
}

double QelUnitStep(int unit)
{
    return unit == QEL_UNIT_CM || unit == QEL_UNIT_IN ? 0.1 : 1.0;
}

// ---------------------------------------------------------------------------
// The control

CQelFrameComboSpinCtrl::CQelFrameComboSpinCtrl(CQelFrameCtrlItem* item, IQelFrameCtrlOwner* owner)
    : CQelFrameCombo(item, owner, false), m_dpi(QelGetScreenDpi())
{
    Control().SetSpinButtons(true);
    ShowUnitLabel();
}

void CQelFrameComboSpinCtrl::SetUnitOverride(int unit)
{
    m_unitOverride = unit;
    ShowUnitLabel();
}

void CQelFrameComboSpinCtrl::ShowUnitLabel()
{
    const int unit = GetDisplayUnit();
    Control().SetUnitLabel(!unit ? std::u16string() : !m_unitMark.empty() ? m_unitMark : QelUnitMark(unit));
}

void CQelFrameComboSpinCtrl::OnUnitButton()
{
    const int unit = GetDisplayUnit();
    // Pixels also give 0 here, so a box in pixels keeps its unit just as one in percent does.
    if (QelUnitsPerInch(unit) == 0.0 || !Control().IsEnabled()) return;
    static const int order[] = {QEL_UNIT_PT, QEL_UNIT_MM, QEL_UNIT_CM, QEL_UNIT_IN, QEL_UNIT_PI};
    const int* at = std::find(std::begin(order), std::end(order), unit);
    // The test above lets through just the five units of this list, so the search finds its unit;
    // the wrap to points happens after picas.
    const int next = at == std::end(order) || at + 1 == std::end(order) ? order[0] : at[1];
    // A mark set for the box names its unit: the new unit shows its own.
    m_unitMark.clear();
    // Changes whichever field GetDisplayUnit reads; with an override set, a change to m_unit alone
    // would not show. Position 96 at 96 dpi goes from "72 pt" to "25.4 mm", "2.54 cm", "1 in" and
    // "6 pi".
    if (m_unitOverride)
        m_unitOverride = next;
    else
        m_unit = next;
    ShowUnitLabel();
    ShowPos();
}

CQelFrameComboSpinCtrl::~CQelFrameComboSpinCtrl() = default;

HRESULT CQelFrameComboSpinCtrl::QueryOwnInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // One face answers both ids because the spin interface derives from the combo interface.
    // E_NOINTERFACE tells the caller to go on looking elsewhere.
    if (riid != IID_IQelFrameComboSpinCtrl && riid != IID_IQelFrameComboBox) return E_NOINTERFACE;
    *ppv = static_cast<IQelFrameComboSpinCtrl*>(&m_spinFace);
    // The reference is counted on the item, not on the control, so whoever receives the face keeps
    // the item alive and must release it.
    GetItem()->AddRef();
    return S_OK;
}

bool CQelFrameComboSpinCtrl::HandleMessage(UINT message, WPARAM, LPARAM lParam, LRESULT* result)
{
    if (message != GetFrameComboBoxMessage() && message != GetFrameComboSpinCtrlMessage()) return false;
    // The result is zeroed even when a null lParam then makes the call return false.
    if (result) *result = 0;
    if (!lParam) return false;
    if (message == GetFrameComboBoxMessage())
        *reinterpret_cast<IQelFrameComboBox**>(lParam) = &m_spinFace;
    else
        *reinterpret_cast<IQelFrameComboSpinCtrl**>(lParam) = &m_spinFace;
    GetItem()->AddRef();
    return true;
}

const WCHAR* CQelFrameComboSpinCtrl::GetPosText()
{
    if (!m_hasPos) return nullptr;
    // Position 13 at 96 dpi is 9.75 points and reads as "9".
    const double points = std::trunc(m_pos * 72.0 / m_dpi);
    char buffer[32];
    // Truncating -0.375 gives negative zero, which would print as "-0"; the comparison swaps it
    // for plain zero.
    std::snprintf(buffer, sizeof buffer, "%.0f", points == 0.0 ? 0.0 : points);
    m_posText = QelComboSpinImpl::FromAscii(buffer);
    // The pointer refers to m_posText, so it holds only until the next call rewrites that string.
    return m_posText.c_str();
}

bool CQelFrameComboSpinCtrl::SetPosText(const WCHAR* text)
{
    // Null counts as empty and so also leads to the don't-care state.
    const std::u16string typed = text ? text : u"";
    if (typed.empty()) {
        if (!m_dontcare) {
            Control().SetText(u"");
            SetDontcare(true);
        }
        return true;
    }
    double points = 0.0;
    int unit = 0;
    // A text that is no number is refused: reading it as 0 would set a
    // zero size.
    if (!QelParseUnitValue(typed, &points, &unit) || (unit != 0 && unit != QEL_UNIT_PT)) return false;
    const double value = m_dpi * points / 72.0;
    // An unchanged position is left alone, so the shown text is not rewritten. Without a position
    // m_pos is stale, so the value is set even if it happens to be equal. 12 points at 96 dpi
    // become position 16.
    if ((!m_hasPos || value != m_pos) && FAILED(SetPos(value))) return false;
    return true;
}

void CQelFrameComboSpinCtrl::SetDefaultEntryImage(const CQelImageList* list, int index)
{
    m_defaultImageList = list;
    m_defaultImage = list ? index : -1;
}

int CQelFrameComboSpinCtrl::InsertItemWithUnit(int index, const WCHAR* text, LPARAM data, int image)
{
    if (!text) return -1;
    // An owner-drawn entry without an image of its own shows the default
    // entry image.
    if (image < 0 && IsOwnerDrawn() && m_defaultImageList) image = m_defaultImage;
    std::u16string entry = text;
    entry += u' ';
    // Uses the unit's own mark, not one set through SetUnitMark: "12" is stored as "12 pt" in a
    // box of points.
    entry += QelUnitMark(m_unitOverride ? m_unitOverride : m_unit);
    // Must go to the base combo's interface: the spin face's InsertItem leads back to this method
    // and would recurse.
    return GetInterface()->InsertItem(index, entry.c_str(), data, image);
}

HRESULT CQelFrameComboSpinCtrl::SetPos(double value)
{
    // Clamping would not stop a NaN, since it compares false with both limits, and it would then
    // be stored as the position.
    if (!std::isfinite(value)) return E_INVALIDARG;
    // A value outside the range is not an error: the nearest limit is stored and the call
    // succeeds. Callers that need the real result must read the position back.
    m_pos = std::clamp(value, m_low, m_high);
    m_hasPos = true;
    m_dontcare = false;
    m_error = false;
    ShowPos();
    return S_OK;
}

HRESULT CQelFrameComboSpinCtrl::SetDPI(double dpi)
{
    // A zero or negative resolution would divide by zero on every read.
    if (!(dpi > 0.0) || !std::isfinite(dpi)) return E_INVALIDARG;
    // The position keeps its pixels, so the length shown changes: position 96 is 72 points at 96
    // dpi but 36 at 192.
    m_dpi = dpi;
    if (m_hasPos) ShowPos();
    return S_OK;
}

// Entering the state drops the position and the text. Leaving it only lowers the flag; a position
// comes back with the next SetPos.
void CQelFrameComboSpinCtrl::SetDontcare(bool dontcare)
{
    m_dontcare = dontcare;
    if (dontcare) {
        m_hasPos = false;
        Control().SetText(u"");
    }
}

void CQelFrameComboSpinCtrl::ComboSpinInit(int unit, bool convert)
{
    if (unit < 0 || unit > 9) return;
    m_unit = unit;
    ShowUnitLabel();
    if (convert && m_hasPos) ShowPos();
}

void CQelFrameComboSpinCtrl::SetRange(double low, double high)
{
    if (!std::isfinite(low) || !std::isfinite(high) || low > high) return;
    m_low = low;
    m_high = high;
    // SetPos clamps to the limits just stored and shows the result, so m_low and m_high must be
    // set first.
    if (m_hasPos && (m_pos < low || m_pos > high)) (void)SetPos(m_pos);
}

HRESULT CQelFrameComboSpinCtrl::Deltapos(int delta)
{
    const int unit = GetDisplayUnit();
    const int shown = unit ? unit : QEL_UNIT_PT;
    double value = 0.0;
    // Without a position the value stays 0, so one step up from mixed values gives 1 in points.
    if (m_hasPos && !QelPositionToUnit(m_pos, shown, m_dpi, &value)) return E_FAIL;
    const double step = QelUnitStep(shown);
    // Steps land on multiples of the step, so 11.3 goes up to 12 and down
    // to 11 in points.
    const double steps = std::round(value / step * 1e6) / 1e6;
    const double base = delta > 0 ? std::floor(steps) : std::ceil(steps);
    // Only the first step is partial: with m_accel at 5, one step up from 11.3 points goes from
    // base 11 to 16.
    const double next = (base + double(delta) * double(m_accel)) * step;
    double position = 0.0;
    if (!QelUnitToPosition(next, shown, m_dpi, &position)) return E_FAIL;
    return SetPos(position);
}

void CQelFrameComboSpinCtrl::ShowPos()
{
    if (!m_hasPos) return;
    const int unit = GetDisplayUnit();
    double value = 0.0;
    if (!QelPositionToUnit(m_pos, unit ? unit : QEL_UNIT_PT, m_dpi, &value)) return;
    std::u16string text = QelFormatUnitValue(value, unit ? unit : QEL_UNIT_NONE);
    if (!m_unitMark.empty() && unit) {
        // The formatted text is number, blank, mark, so what follows the first blank is replaced:
        // with the mark "x", "2.5 cm" becomes "2.5 x".
        const size_t blank = text.find(u' ');
        if (blank != std::u16string::npos) text = text.substr(0, blank + 1) + m_unitMark;
    }
    Control().SetText(text);
}

bool CQelFrameComboSpinCtrl::ReadTypedPos(double* position)
{
    double value = 0.0;
    int unit = 0;
    if (!QelParseUnitValue(Control().GetText(), &value, &unit)) return false;
    const int shown = GetDisplayUnit();
    // A bare number is taken in the unit on display, or in points when there is none, matching
    // what ShowPos writes.
    if (unit == 0) unit = shown ? shown : QEL_UNIT_PT;
    // A mark of a unit that is no length converts only to itself.
    if (QelUnitsPerInch(unit) == 0.0 && unit != shown && unit != QEL_UNIT_PX) return false;
    return QelUnitToPosition(value, unit, m_dpi, position);
}

void CQelFrameComboSpinCtrl::OnTextCommit()
{
    if (Control().GetText().empty()) {
        // The position is dropped before the base commit runs, so anything reading it from there
        // finds mixed values.
        SetDontcare(true);
        CQelFrameCombo::OnTextCommit();
        return;
    }
    double position = 0.0;
    // SetPos must succeed before the base commit below, so that the command works with the new,
    // clamped position.
    if (!ReadTypedPos(&position) || FAILED(SetPos(position))) {
        // Refused: the box shows its value again and no command runs.
        m_error = true;
        if (m_hasPos)
            ShowPos();
        else
            Control().SetText(u"");
        return;
    }
    CQelFrameCombo::OnTextCommit();
}

void CQelFrameComboSpinCtrl::OnTextRevert()
{
    m_error = false;
    if (m_hasPos) ShowPos();
}

bool CQelFrameComboSpinCtrl::OnTextStep(int delta)
{
    if (!Control().IsEnabled() || Control().IsReadOnly()) return false;
    // A value typed but not committed is the one stepped from.
    double typed = 0.0;
    // Unedited text is not read back, because it is rounded: position 100 at 96 dpi shows as "2.65
    // cm", and parsing that would replace the exact value. Edited text that cannot be read is
    // ignored, and the step starts from the stored position.
    if (Control().GetText() != Control().GetCommittedText() && ReadTypedPos(&typed)) (void)SetPos(typed);
    if (FAILED(Deltapos(delta))) return false;
    // Calls the base commit directly; this class's own would parse the freshly rounded text and
    // overwrite the position just set.
    CQelFrameCombo::OnTextCommit();
    return true;
}

void CQelFrameComboSpinCtrl::OnTextFocus(bool focus)
{
    // Matches only a bare "-0" without a mark, and replaces it before the base class handles the
    // loss of focus.
    if (!focus && Control().GetText() == u"-0") Control().ReplaceText(u"0");
    CQelFrameCombo::OnTextFocus(focus);
}

void CQelFrameComboSpinCtrl::XSpinFace::SetUnitMark(const WCHAR* mark)
{
    m_ctrl->m_unitMark = mark ? mark : u"";
    m_ctrl->ShowUnitLabel();
    m_ctrl->ShowPos();
}

HRESULT CQelFrameComboSpinCtrl::XSpinFace::GetPos(double* value)
{
    if (!value) return E_POINTER;
    if (!m_ctrl->m_hasPos) return E_FAIL;
    *value = m_ctrl->m_pos;
    return S_OK;
}

void CQelFrameComboSpinCtrl::XSpinFace::SetWindowText(const WCHAR* text)
{
    // Changes the text alone: m_pos stays, and the next ShowPos writes over it.
    m_ctrl->Control().SetText(text ? text : u"");
}

// ---------------------------------------------------------------------------
// The default unit

CQelDefaultUnitManager::CQelDefaultUnitManager()
    : m_unit(QelLocaleMeasuresInInches() ? QEL_UNIT_IN : QEL_UNIT_CM)
{}

bool CQelDefaultUnitManager::SetUnit(int unit)
{
    if (unit != QEL_UNIT_PT && unit != QEL_UNIT_CM && unit != QEL_UNIT_IN) return false;
    if (unit == m_unit) return true;
    m_unit = unit;
    // A copy: a listener may leave while it hears the change.
    const std::vector<CQelFrameCtrlItem*> listeners = m_listeners;
    // Each item is looked up again in the live list before the call, so one removed by an earlier
    // listener is skipped and its pointer is not used. An item added meanwhile is not in the copy
    // and is not told in this round.
    for (CQelFrameCtrlItem* item : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), item) != m_listeners.end())
            item->OnValueChanged(nullptr, unit);
    return true;
}

void CQelDefaultUnitManager::AddListener(CQelFrameCtrlItem* item)
{
    // Null and repeated items are ignored, so an item hears each change once. The list does not
    // own its items; they must remove themselves before they die.
    if (item && std::find(m_listeners.begin(), m_listeners.end(), item) == m_listeners.end())
        m_listeners.push_back(item);
}

void CQelDefaultUnitManager::RemoveListener(CQelFrameCtrlItem* item)
{
    // Removing an item that was never added does nothing, which the item's destructor relies on.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), item), m_listeners.end());
}

CQelDefaultUnitManager& GetDefaultUnitManager()
{
    // Built on the first call, which is also when the locale is asked for the starting unit.
    static CQelDefaultUnitManager manager;
    return manager;
}

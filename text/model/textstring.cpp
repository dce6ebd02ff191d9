#include "text/model/textstring.h"

#include "text/fonts/textfont.h"

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr DWORD kStringCharsKey = 0x7000;

} // namespace

// Code, mask and flags share the last pointer's room.
static_assert(sizeof(void*) != 8 || sizeof(CZorTextChar) == 32);

CZorTextChar::CZorTextChar() = default;

CZorTextChar::CZorTextChar(const CZorTextChar& other) : m_body(other.m_body)
{
    if (m_body.extra.Get()) m_body.extra.Attach(other.m_body.extra->Clone());
}

CZorTextChar::CZorTextChar(CZorTextChar&& other) noexcept : m_body(std::move(other.m_body)) {}

CZorTextChar& CZorTextChar::operator=(const CZorTextChar& other)
{
    if (this != &other) {
        CZorTextChar copy(other);
        Swap(copy);
    }
    return *this;
}

CZorTextChar& CZorTextChar::operator=(CZorTextChar&& other) noexcept
{
    Swap(other);
    return *this;
}

CZorTextChar::~CZorTextChar() = default;

void CZorTextChar::Swap(CZorTextChar& other) noexcept
{
    m_body.run.Swap(other.m_body.run);
    m_body.effective.Swap(other.m_body.effective);
    IQelParameterSet* const extra = m_body.extra.Detach();
    m_body.extra.Attach(other.m_body.extra.Detach());
    other.m_body.extra.Attach(extra);
    std::swap(m_body.code, other.m_body.code);
    std::swap(m_body.mask, other.m_body.mask);
    std::swap(m_body.hasCode, other.m_body.hasCode);
    std::swap(m_body.hasMask, other.m_body.hasMask);
    std::swap(m_body.fontValid, other.m_body.fontValid);
    std::swap(m_body.brushValid, other.m_body.brushValid);
}

void CZorTextChar::SetCode(WCHAR code)
{
    m_body.code = code;
    m_body.hasCode = true;
}

void CZorTextChar::SetMask(WORD mask)
{
    m_body.mask = mask;
    m_body.hasMask = true;
}

void CZorTextChar::AppendCodeTo(CQelStringW& text) const
{
    if (m_body.hasCode) text += m_body.code;
}

void CZorTextChar::SetRunFormat(const CZorTextFont& font, const CZorTextBrush& brush)
{
    m_body.run = CZorTextFormats::Instance()->FindOrAdd(font, brush);
}

void CZorTextChar::SetBrush(const CZorTextBrush& brush)
{
    const CZorTextFormatRef old = m_body.run;
    m_body.run = CZorTextFormats::Instance()->FindOrAdd(old.GetFont(), brush);
    SetMask(WORD(GetMask() | ZorCharMaskBrush));
    m_body.brushValid = false;
}

void CZorTextChar::SetFontWithMask(const CZorTextFont& font, WORD mask)
{
    const CZorTextFormatRef old = m_body.run;
    m_body.run = CZorTextFormats::Instance()->FindOrAdd(font, old.GetBrush());
    SetMask(WORD(GetMask() | mask));
    m_body.fontValid = false;
}

void CZorTextChar::SetRunFormatRef(const CZorTextFormatRef& format)
{
    m_body.run = format;
    m_body.fontValid = false;
    m_body.brushValid = false;
}

DWORD CZorTextChar::ApplyFontInfo(const CZorTextFontInfo* info, FaceNameTable& table)
{
    const CZorTextFormatRef old = m_body.run;
    CZorTextFont font(old.GetFont());
    const DWORD bits = font.ApplyFontInfo(info, table);
    if (bits) {
        m_body.run = CZorTextFormats::Instance()->FindOrAdd(font, old.GetBrush());
        SetMask(WORD(GetMask() | bits));
    }
    return bits;
}

DWORD CZorTextChar::ApplyFontChange(const CZorTextFontInfo* info, const CZorTextFont* base,
                                    FaceNameTable& table, WCHAR character)
{
    const CZorTextFormatRef old = m_body.run;
    CZorTextFont font(old.GetFont());
    const DWORD bits = font.ApplyFontInfoRelative(base, info, table, character);
    if (bits) m_body.run = CZorTextFormats::Instance()->FindOrAdd(font, old.GetBrush());
    m_body.fontValid = false;
    return bits;
}

void CZorTextChar::SetEffectiveFormat(const CZorTextFont& font, const CZorTextBrush& brush)
{
    m_body.effective = CZorTextFormats::Instance()->FindOrAdd(font, brush);
    m_body.fontValid = true;
    m_body.brushValid = true;
}

void CZorTextChar::SetEffectiveFont(const CZorTextFont& font)
{
    const CZorTextFormatRef old = m_body.effective;
    m_body.effective = CZorTextFormats::Instance()->FindOrAdd(font, old.GetBrush());
    m_body.fontValid = true;
    m_body.brushValid = true;
}

int CZorTextChar::Save(CQelParameterSet& holder)
{
    if (!SaveOwnSet(holder, ZorTextClass::Char, m_body.extra)) return 0;
    if (m_body.hasCode) ParamSetInt(holder, ZorCharKey::Code, m_body.code, PARAM_UINT16);
    if (m_body.hasMask) ParamSetInt(holder, ZorCharKey::Mask, m_body.mask, PARAM_UINT16);
    ZorTextMember<CZorTextFormatRef> run(m_body.run);
    SaveTextMember(holder, ZorCharKey::RunFormat, ZorTextClass::FormatRef, run);
    return 1;
}

int CZorTextChar::Load(const CQelParameterSet& holder)
{
    m_body.fontValid = false;
    m_body.brushValid = false;
    if (!holder.Get()) return 0;
    auto readUnit = [&](DWORD key, WORD& value, bool& present) {
        ParameterItem item;
        present = holder->GetItem(key, &item) && item.type >= PARAM_INT8 && item.type <= PARAM_ULONG;
        value = present ? WORD(item.value.dwVal & 0xFFFF) : 0;
    };
    WORD code = 0;
    readUnit(ZorCharKey::Code, code, m_body.hasCode);
    m_body.code = code;
    readUnit(ZorCharKey::Mask, m_body.mask, m_body.hasMask);
    // Items the character does not know are kept and saved again.
    m_body.extra = nullptr;
    for (ParamPosition pos = holder->GetStartPosition(); pos;) {
        DWORD id = 0;
        holder->GetNextId(pos, &id);
        if (id == ZorCharKey::RunFormat || (id == ZorCharKey::Code && m_body.hasCode) ||
            (id == ZorCharKey::Mask && m_body.hasMask))
            continue;
        ParameterItem item, copy;
        if (!holder->GetItem(id, &item) || !CopyParameterItem(item, copy)) return 0;
        if (!m_body.extra.Get() && !PrepareTextSet(m_body.extra, ZorTextClass::Char)) return 0;
        if (!m_body.extra->SetItem(id, &copy)) return 0;
    }
    ZorTextMember<CZorTextFormatRef> run(m_body.run);
    return LoadTextMember(holder, ZorCharKey::RunFormat, run);
}

// CZorTextString

CZorTextString::CZorTextString()
{
    EnsureParagraphMark();
}

CZorTextString::CZorTextString(const CZorTextString& other) = default;

CZorTextString& CZorTextString::operator=(const CZorTextString& other)
{
    if (this != &other) {
        Chars copy(other.m_chars);
        m_chars.swap(copy);
    }
    return *this;
}

CZorTextString::~CZorTextString() = default;

int CZorTextString::Length(bool asText) const
{
    if (!asText) return int(m_chars.size());
    CQelStringW text;
    return GetText(0, text);
}

int CZorTextString::GetChar(int index, CZorTextChar& out) const
{
    if (index < 0 || size_t(index) >= m_chars.size()) return 0;
    out = m_chars[size_t(index)];
    return 1;
}

int CZorTextString::IteratorAt(int index, Iterator& out)
{
    if (index < 0 || size_t(index) >= m_chars.size()) {
        out = m_chars.end();
        return 0;
    }
    out = m_chars.begin() + index;
    return 1;
}

int CZorTextString::GetRange(int start, int count, Iterator& first, Iterator& last)
{
    const int length = int(m_chars.size());
    if (count <= 0 || start < 0 || start >= length) return 0;
    first = m_chars.begin() + start;
    last = count >= length - start ? m_chars.end() : first + count;
    return 1;
}

int CZorTextString::GetText(int count, CQelStringW& out, int start, bool raw) const
{
    const int length = int(m_chars.size());
    // The test is on the whole length, not on start + count: a later range
    // that ends at the end with a smaller count keeps its final mark.
    const bool toEnd = count == 0 || count >= length;
    if (count == 0) count = length;
    std::u16string text;
    if (start >= 0 && start < length && count > 0) {
        const int end = count >= length - start ? length : start + count;
        text.reserve(size_t(end - start));
        for (int i = start; i < end; ++i)
            if (m_chars[size_t(i)].HasCode()) text += m_chars[size_t(i)].GetCode();
    }
    if (toEnd && !text.empty()) text.pop_back();
    if (!raw) std::replace(text.begin(), text.end(), char16_t(ZorParagraphMark), char16_t(0));
    (void)out.AssignCopy(int(text.size()), text.data());
    return int(text.size());
}

int CZorTextString::InsertChar(int index, const CZorTextChar& ch)
{
    if (index < 0 || size_t(index) > m_chars.size()) return 0;
    m_chars.insert(m_chars.begin() + index, ch);
    return 1;
}

int CZorTextString::InsertRange(int index, ConstIterator first, ConstIterator last)
{
    if (index < 0 || size_t(index) > m_chars.size()) return 0;
    m_chars.insert(m_chars.begin() + index, first, last);
    return 1;
}

void CZorTextString::Append(ConstIterator first, ConstIterator last)
{
    m_chars.insert(m_chars.end(), first, last);
}

int CZorTextString::InsertText(int index, const WCHAR* text, int length, const CZorTextFont& font,
                               const CZorTextBrush& brush, WORD mask)
{
    if (!text || length <= 0) return 0;
    if (index < 0 || size_t(index) > m_chars.size()) return 0;
    CZorTextChar model;
    model.SetRunFormat(font, brush);
    model.SetMask(mask);
    // Copies of the model are made in their places, then given their codes.
    const Iterator first = m_chars.insert(m_chars.begin() + index, size_t(length), model);
    for (int i = 0; i < length; ++i)
        first[i].SetCode(text[i]);
    return 1;
}

int CZorTextString::Erase(int start, int count)
{
    if (start < 0 || count < 0 || size_t(start) + size_t(count) > m_chars.size()) return 0;
    m_chars.erase(m_chars.begin() + start, m_chars.begin() + start + count);
    m_chars.shrink_to_fit();
    EnsureParagraphMark();
    return 1;
}

void CZorTextString::Clear()
{
    Chars().swap(m_chars);
    EnsureParagraphMark();
}

void CZorTextString::EnsureParagraphMark()
{
    if (!m_chars.empty()) return;
    CZorTextChar mark;
    mark.SetCode(ZorParagraphMark);
    m_chars.push_back(std::move(mark));
}

int CZorTextString::Save(CQelParameterSet& holder)
{
    if (!holder.Get() && !PrepareTextSet(holder, ZorTextClass::String)) return 0;
    SaveTextArray(holder, kStringCharsKey, int(m_chars.size()), ZorTextClass::Char,
                  [&](int i, CQelParameterSet& element) { return m_chars[size_t(i)].Save(element); });
    return 1;
}

int CZorTextString::Load(const CQelParameterSet& holder)
{
    if (!holder.Get()) return 0;
    return LoadTextArray(
        holder, kStringCharsKey, [&] { m_chars.clear(); },
        [&](const CQelParameterSet& element) {
            CZorTextChar ch;
            ch.Load(element);
            m_chars.push_back(std::move(ch));
        });
}

int ReplaceAllChars(WCHAR find, CQelStringW& text, WCHAR replacement)
{
    if (find != replacement) return text.ReplaceChar(find, replacement);
    int count = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        count += text[i] == find ? 1 : 0;
    return count;
}

/*
 * Converts numbers and colours to and from text, compares and cuts up texts, and finds shapes on a
 * page by id. The text functions keep no state between calls. The three shape lookups share one
 * path: PageShapes loads the page and hands out its top-level shapes, VisitPageShapes walks them,
 * and VisitShapes descends into groups. The lambda each lookup passes in decides by its return
 * value whether the walk stops at a match or goes on to later shapes.
 */
#include "formats/ooxml/base/convertfuncs.h"

#include "document/pages/baseslide.h"
#include "document/shapes/zorshape.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "shape/form/contents.h"
#include "shape/form/form.h"
#include "shape/form/forms.h"
#include "shape/style/transformation.h"
#include "shape/table/table.h"
#include "text/model/textobject.h"

#include <algorithm>
#include <cstdarg>
#include <cwctype>
#include <iterator>
#include <string>

bool IntToDecimalText(int32_t value, CQelStringW& out)
{
    // The decimal text holds only ASCII digits and perhaps a minus sign, so widening it character
    // by character gives valid UTF-16.
    const std::string text = std::to_string(value);
    out = CQelStringW(std::u16string(text.begin(), text.end()).c_str());
    return true;
}

void ByteToHex(CQelStringW& out, unsigned value)
{
    static const char16_t kDigits[] = u"0123456789abcdef";
    // The masks keep the low eight bits only, so 0x1AB gives "ab".
    const char16_t text[3] = {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF], 0};
    out = CQelStringW(text);
}

COLORREF ParseHexColor(const WCHAR* text)
{
    if (!text) return 0;
    auto pair = [text](size_t at) -> unsigned {
        // Checks every character before the pair first, so a short text is not read past its
        // terminator: with "FF" the pairs at 2 and 4 both give 0.
        for (size_t i = 0; i < at; ++i)
            if (!text[i]) return 0;
        unsigned value = 0;
        for (size_t i = at; i < at + 2 && text[i]; ++i) {
            const WCHAR c = text[i];
            const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
            // Reading stops at the first character that is no digit.
            if (digit < 0) break;
            // A pair with a single digit counts as that digit alone: "F" gives 15, not 240.
            value = value * 16 + unsigned(digit);
        }
        return value;
    };
    // For "FF8000" the pairs are 0xFF, 0x80 and 0, which gives 0x0080FF.
    return COLORREF(pair(0) | pair(2) << 8 | pair(4) << 16);
}

bool EqualsNoCase(const WCHAR* a, const WCHAR* b)
{
    // Two null pointers are equal, but null and an empty text are not.
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b)
        if (std::towlower(wint_t(*a)) != std::towlower(wint_t(*b))) return false;
    // The loop ends once either text does, so this is true only when both ended together; "ab" and
    // "abc" differ here.
    return *a == *b;
}

void SplitText(const WCHAR* text, std::vector<CQelStringW>& pieces, const WCHAR* delimiters)
{
    if (!text) return;
    auto isDelimiter = [delimiters](WCHAR c) {
        // With null delimiters nothing matches and the whole text becomes one piece.
        for (const WCHAR* d = delimiters; d && *d; ++d)
            if (*d == c) return true;
        return false;
    };
    const WCHAR* start = text;
    // The loop has no end condition because the terminator must pass through the body as well;
    // otherwise the piece after the last delimiter would be lost.
    for (const WCHAR* p = text;; ++p) {
        if (*p && !isDelimiter(*p)) continue;
        // In "a,,b" the second comma finds p equal to start, so no empty piece is added between
        // "a" and "b".
        if (p > start) pieces.emplace_back(CQelStringW(start, int(p - start)));
        if (!*p) break;
        start = p + 1;
    }
}

bool IsBlank(WCHAR c)
{
    return c == u' ';
}

const WCHAR* NextBlankToken(int* remaining, const WCHAR** cursor, int* length)
{
    if (!remaining || !cursor || !*cursor) return nullptr;
    const WCHAR* p = *cursor;
    // The count is tested before the character is read, so the text needs no terminator as long as
    // the count is right.
    while (*remaining > 0 && *p && IsBlank(*p)) {
        ++p;
        --*remaining;
    }
    const WCHAR* start = p;
    while (*remaining > 0 && *p && !IsBlank(*p)) {
        ++p;
        --*remaining;
    }
    const int taken = int(p - start);
    // Takes one blank only; further ones are skipped by the next call. With " ab cd" and a count
    // of 6, the token is "ab", the cursor ends at "cd" and 2 remain.
    if (*remaining > 0 && *p && IsBlank(*p)) {
        ++p;
        --*remaining;
    }
    *cursor = p;
    if (length) *length = taken;
    // The token is not terminated in place, so the caller needs the length to know its end. Even
    // when the answer is null here, the cursor and the count have moved past the blanks.
    return taken > 0 ? start : nullptr;
}

int LookupFieldType(const WCHAR* type)
{
    if (!type) return 0;
    const std::u16string text(type);
    if (text == u"slidenum") return 14;
    // Builds and compares whole names, so "datetime14", "datetime01" and "datetime" all fall
    // through to 0.
    for (int n = 1; n <= 13; ++n) {
        const std::string name = "datetime" + std::to_string(n);
        if (text == std::u16string(name.begin(), name.end())) return n;
    }
    return 0;
}

int FormatTo20(WCHAR (&buffer)[20], const WCHAR* format, ...)
{
    buffer[0] = 0;
    if (!format) return -1;
    CQelStringW text;
    va_list args;
    va_start(args, format);
    // Formats into a growing string first, so the length is known before anything but the leading
    // terminator goes into the buffer.
    const BOOL formatted = text.FormatV(format, args);
    va_end(args);
    const int length = text.GetLength();
    // One place is kept for the terminator: 19 characters fit, while 20 give -1 and leave the
    // buffer empty.
    if (!formatted || length >= int(std::size(buffer))) return -1;
    std::copy(text.GetString(), text.GetString() + length, buffer);
    buffer[length] = 0;
    return length;
}

bool ShapeHasPlaceholder(std::span<OOXML::CSDObject* const> children)
{
    for (const OOXML::CSDObject* child : children) {
        if (!child) continue;
        const DWORD type = child->GetType();
        if (type != OOXML::El::p_nvSpPr && type != OOXML::El::p_nvPicPr && type != OOXML::El::p_nvCxnSpPr &&
            type != OOXML::El::p_nvGraphicFramePr)
            continue;
        // The placeholder sits two levels down, in the p:nvPr of the non-visual properties, and
        // only direct children are searched.
        const OOXML::CSDObject* properties = child->GetFirstChild(OOXML::El::p_nvPr);
        if (properties && properties->GetFirstChild(OOXML::El::p_ph)) return true;
    }
    return false;
}

bool InRange98To111Not100(int number)
{
    return number >= 98 && number <= 111 && number != 100;
}

namespace ConvertFuncsImpl {

// Calls visit on every shape of the page at any depth of its groups, in
// order (a group before its members), until visit answers true.
template <class Visit>
bool VisitShapes(const Qel::Memory::SharePtr<Qel::Shape::Form>& form, const Visit& visit)
{
    Qel::Shape::Form* f = form.Get();
    if (!f) return false;
    if (visit(*f)) return true;
    const int count = f->GetChildCount();
    for (int i = 0; i < count; ++i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> child;
        f->GetChild(child, i);
        // A true answer is passed up through every level, which ends the whole walk; a null child
        // answers false and its siblings are still visited.
        if (VisitShapes(child, visit)) return true;
    }
    return false;
}

// The page's shapes, loaded first; null without a page or for the id 0,
// which names no shape (shapes get their ids from 1 on).
const Qel::Shape::Forms* PageShapes(CZorBaseSlide* page, uint32_t id)
{
    if (!page || id == 0) return nullptr;
    page->EnsureLoaded();
    return &page->GetContent().GetForms();
}

template <class Visit>
void VisitPageShapes(const Qel::Shape::Forms& forms, const Visit& visit)
{
    for (int i = 0; i < forms.GetCount(); ++i)
        if (VisitShapes(forms.GetAt(i), visit)) return;
}

} // namespace ConvertFuncsImpl

bool PageHasShape(CZorBaseSlide* page, uint32_t id)
{
    const Qel::Shape::Forms* forms = ConvertFuncsImpl::PageShapes(page, id);
    if (!forms) return false;
    bool found = false;
    ConvertFuncsImpl::VisitPageShapes(*forms, [&](Qel::Shape::Form& form) {
        // Overwritten at each shape, which is right only because the walk stops at the first
        // match.
        found = form.GetId() == id;
        return found;
    });
    return found;
}

Qel::Shape::Transformation FindShapeTransform(CZorBaseSlide* page, uint32_t id)
{
    Qel::Shape::Transformation found;
    const Qel::Shape::Forms* forms = ConvertFuncsImpl::PageShapes(page, id);
    if (!forms) return found;
    ConvertFuncsImpl::VisitPageShapes(*forms, [&](Qel::Shape::Form& form) {
        if (form.GetId() == id) found = form.GetTransform();
        // Answering false keeps the walk going, so a later shape with the same id replaces an
        // earlier one.
        return false;
    });
    return found;
}

CZorTextObject* FindShapeTextObject(CZorBaseSlide* page, uint32_t id)
{
    const Qel::Shape::Forms* forms = ConvertFuncsImpl::PageShapes(page, id);
    if (!forms) return nullptr;
    CZorTextObject* text = nullptr;
    ConvertFuncsImpl::VisitPageShapes(*forms, [&](Qel::Shape::Form& form) {
        if (form.GetId() != id) return false;
        // A table's text is its first cell's.
        if (Qel::Shape::Table::TableFromForm(&form)) {
            // Tables are handled before the contents test below. The search ends here even if the
            // table yields no text.
            text = GetTextObjectOfForm(&form);
            return true;
        }
        auto* site = dynamic_cast<Qel::Shape::ContentsSite*>(&form);
        // A match that cannot hold contents, or holds none, does not end the search; another shape
        // with the same id may still supply the text.
        if (!site) return false;
        Qel::Memory::SharePtr<Qel::Shape::Contents> contents;
        site->GetContents(contents);
        if (!contents.Get()) return false;
        // Contents of another kind make the cast null, and the search ends with that null.
        text = dynamic_cast<CZorTextObject*>(contents.Get());
        return true;
    });
    return text;
}

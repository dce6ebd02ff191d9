/*
 * Exercises the layer's Windows-style services through their public calls: counted strings, string
 * resources, COM reference counting, result and colour macros, and the header of clipboard HTML.
 * The string resource tests register texts under a module handle and read them back through one
 * lookup helper, which walks the raw resource block, so the block's binary layout is tested along
 * with the texts. Registered texts stay with their module, so the order of register, look up and
 * unregister matters within a test.
 */
#include "platform/base/tempfile.h"
#include "platform/win/bstr.h"
#include "platform/win/clipboard.h"
#include "platform/win/module.h"
#include "platform/win/refcounted.h"
#include "platform/win/resource.h"
#include "platform/win/unknown.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

TEST(Bstr, LengthPrefixAndEmbeddedZeros)
{
    BSTR s = SysAllocString(u"hello");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 5u);
    EXPECT_EQ(SysStringByteLen(s), 10u);
    EXPECT_EQ(s[5], 0);
    SysFreeString(s);

    // No terminator follows the b, so the length can only come from the count passed in.
    const WCHAR withZero[] = {u'a', 0, u'b'};
    BSTR z = SysAllocStringLen(withZero, 3);
    EXPECT_EQ(SysStringLen(z), 3u);
    EXPECT_EQ(z[2], u'b');
    SysFreeString(z);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

namespace {
// Reads entry id from a module's string table the way the Windows loaders do.
std::u16string lookUp(HMODULE module, UINT id, bool* found)
{
    *found = false;
    // A block holds 16 texts and blocks count from 1: id 33 is entry 1 of block 3, id 47 is entry
    // 15 of the same block.
    HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
    if (!r) return {};
    const auto* p = static_cast<const WCHAR*>(LockResource(LoadResource(module, r)));
    const WCHAR* end = p + SizeofResource(module, r) / sizeof(WCHAR);
    // Each entry is a length word followed by that many characters, with no terminator. A missing
    // entry is a lone zero word, so the walk moves on by one.
    for (UINT i = 0; i < id % 16; ++i)
        p += 1 + *p;
    EXPECT_LT(p, end);
    *found = true;
    return std::u16string(p + 1, *p);
}
} // namespace

TEST(StringResources, WindowsBlockLayout)
{
    HMODULE mod = QelGetProgramInstance();
    const QelStringResource table[] = {{33, u"thirty-three"}, {35, u""}, {47, u"last of block"}};
    QelRegisterStringResources(mod, table, 3);

    bool found;
    EXPECT_EQ(lookUp(mod, 33, &found), u"thirty-three");
    EXPECT_TRUE(found);
    EXPECT_EQ(lookUp(mod, 47, &found), u"last of block");
    EXPECT_EQ(lookUp(mod, 34, &found), u""); // missing entry in a present block is empty
    EXPECT_TRUE(found);
    // 16 length words plus the 12 and 13 characters of ids 33 and 47 make 41 units; the empty text
    // at 35 adds nothing beyond its length word.
    EXPECT_EQ(SizeofResource(mod, FindResourceW(mod, MAKEINTRESOURCEW(3), RT_STRING)),
              (16 + 12 + 13) * sizeof(WCHAR));

    lookUp(mod, 100, &found); // block 7 has no texts
    EXPECT_FALSE(found);
    EXPECT_EQ(FindResourceW(mod, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(5)), nullptr); // other types

    QelRegisterStringResource(mod, 33, u"changed");
    EXPECT_EQ(lookUp(mod, 33, &found), u"changed");

    // The address of a local serves as a handle under which nothing was registered.
    HMODULE other = reinterpret_cast<HMODULE>(&found);
    lookUp(other, 33, &found);
    EXPECT_FALSE(found);
    QelUnregisterStringResources(mod);
    lookUp(mod, 33, &found);
    EXPECT_FALSE(found);
}

namespace {
// Reports its destruction through a flag that has to outlive it.
struct Counted final : CQelRefCounted<IUnknown>
{
    bool* destroyed;
    explicit Counted(bool* d) : destroyed(d) {}
    virtual ~Counted() { *destroyed = true; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown)) {
            *ppv = static_cast<IUnknown*>(this);
            // The caller owns the pointer it gets and must release it.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
};
} // namespace

TEST(ComBase, QueryInterfaceAndLifetime)
{
    bool destroyed = false;
    {
        CQelComPtr<IUnknown> p;
        p.Attach(new Counted(&destroyed));
        void* out = nullptr;
        EXPECT_EQ(p->QueryInterface(IID_IUnknown, &out), S_OK);
        // Gives back the reference QueryInterface added; otherwise the object would outlive both
        // smart pointers.
        static_cast<IUnknown*>(out)->Release();
        const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
        EXPECT_EQ(p->QueryInterface(other, &out), E_NOINTERFACE);
        // The pointer still held the earlier result, so null here shows that the refusal cleared
        // it.
        EXPECT_EQ(out, nullptr);
        CQelComPtr<IUnknown> copy = p;
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST(WinTypes, ResultCodesAndColours)
{
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), static_cast<HRESULT>(0x80070002u));
    // Red sits in the lowest byte and blue in the third.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

TEST(StringResources, TableFiles)
{
    const std::string path = QelCreateTempFile("strings", "txt");
    ASSERT_FALSE(path.empty());
    {
        // The inner scope closes the stream, so the text is on disk before it is read back.
        std::ofstream out(path, std::ios::binary);
        out << "# comment\n\n200\tplain text\r\n201\ttab\\there\\nand a line \\\\ end\n"
               "no id\tskipped\n202 no tab\n70000\ttoo large\n\t no id\n203\t\xED\x95\x9C\xEA\xB8\x80\n";
    }
    HMODULE mod = QelRegisterModule(u"stringtable-test.dll");
    // Only 200, 201 and 203 count; 70000 does not fit a 16-bit id.
    EXPECT_EQ(QelRegisterStringTableFile(mod, path.c_str()), 3);
    bool found;
    EXPECT_EQ(lookUp(mod, 200, &found), u"plain text");
    EXPECT_EQ(lookUp(mod, 201, &found), u"tab\there\nand a line \\ end");
    EXPECT_EQ(lookUp(mod, 203, &found), u"\uD55C\uAE00");
    // The refused 202 shares block 13 with the accepted ids, so it reads as an empty entry.
    EXPECT_EQ(lookUp(mod, 202, &found), u"");
    EXPECT_EQ(QelRegisterStringTableFile(mod, "/nonexistent/strings.txt"), -1);
    unlink(path.c_str());
}

TEST(ClipboardHtml, DocumentStartFromTheHeader)
{
    // A header as programs write it: the document starts at 105.
    const std::string header = "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000123\r\n"
                               "StartFragment:0000000000\r\nEndFragment:0000000000\r\n";
    ASSERT_EQ(header.size(), 105u);
    struct Case
    {
        std::string text;
        size_t start;
    };
    // A start equal to the text's length is accepted, one beyond it gives 0. The first text has
    // 118 bytes although EndHTML says 123, and its start still holds.
    const Case cases[] = {
        {header + "<html></html>", 105},
        {header, 105},                                        // an empty document
        {"<html>StartHTML:0000000010</html>", 0},             // no header
        {"Version:1.0\r\nStartHTML:00000001x5\r\n<html>", 0}, // not a number
        {"Version:1.0\r\nStartHTML:0000000999\r\n<html>", 0}, // past the end
        {"Version:1.0\r\nStartHTML:0000000005\r\n<html>", 0}, // inside the header
        {"Version:1.0\r\nStartHTML:00000", 0},                // cut short
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CfHtmlDocumentStart(c.text), c.start);
    }
}

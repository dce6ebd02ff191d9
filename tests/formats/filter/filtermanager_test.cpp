/*
 * Checks how the filter manager orders and enumerates formats, picks one for a file, and wraps an
 * import or export in password, set-up and undo steps. Some tests use the built-in items with real
 * files on disk; others link recording stubs into the list, script their answers, and read back
 * what the manager handed them. The item list and the last detected item are reached through
 * static accessors, so they outlive any one manager and each test has to leave them as it found
 * them. Where stubs are used, the order is items first, then the link object, then the manager.
 */
#include "formats/filter/filtermanager.h"

#include "formats/engine/zorengine.h"
#include "formats/filter/builtinitems.h"
#include "formats/filter/clipboardpackageitems.h"
#include "formats/ooxml/package/encryptedpackage.h"
#include "foundation/params/qelparameterset.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/win/clipboard.h"
#include "tests/formats/packagefixtures.h"
#include "tests/formats/testengine.h"
#include "tests/formats/testmarker.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using FormatsTest::Entry;
using FormatsTest::PresentationOfKind;
using Item = CQelFilterItem<IZorMarker>;

// Null reads as an empty string, so a test can compare recorded options or passwords without
// telling "passed null" from "passed nothing".
std::string FilterManagerUtf8(const WCHAR* text)
{
    return QelUtf16ToUtf8(text ? text : u"");
}

std::u16string FilterManagerWide(const std::string& text)
{
    return QelUtf8ToUtf16(text);
}

// Keeps the list's own order, so comparing the result with an expected vector checks the sorting
// as well as the membership.
std::vector<std::string> Names(const std::vector<Item*>& list)
{
    std::vector<std::string> names;
    for (const Item* item : list)
        names.push_back(FilterManagerUtf8(item->info.name));
    return names;
}

// An item the tests link into the filter list themselves.
class TestItem final : public CZorFilterItem
{
public:
    // The name and extension are kept as pointers, not copied, so they must outlive the item; the
    // tests pass literals. Constructing an item does not put it in the list, ScopedLink does that.
    TestItem(const char16_t* name, uint32_t flags, uint32_t detectOrder, const char16_t* extension = nullptr)
        : m_name(name), m_flags(flags), m_order(detectOrder), m_extension(extension)
    {}
    // The one order value fills the file, detection and clipboard orders alike, so an item is
    // sorted by the same number in each list. The fields are read at this moment: a later change
    // to clipboardFormat stays out of the record until Init runs again.
    void Init() override
    {
        info.size = FILTER_INFO_SIZE;
        info.flags = m_flags;
        info.fileOrder = m_order;
        info.detectOrder = m_order;
        info.clipboardOrder = m_order;
        info.clipboardFormat = clipboardFormat;
        SetFilterText(info.name, m_name);
        SetFilterText(info.description, m_name);
        SetFilterText(info.defaultExtension, m_extension);
    }
    // Counts the call before asking the callback, so the tests can tell a format taken by its
    // extension alone from one whose content was examined. Without a callback the item refuses the
    // file.
    int Detect(CZorFileSource& source) override
    {
        ++detects;
        return detect ? detect(source.GetPath()) : 0;
    }
    // A test sets prepare to 0 to play a password step that was refused.
    int PrepareImport(IZorMarker*, CZorFileSource&, const WCHAR* password) override
    {
        preparedPassword = FilterManagerUtf8(password);
        return prepare;
    }
    // The options are recorded before the scripted result is returned, so a failing import still
    // shows what reached the item.
    int ImportEx(IZorMarker*, CZorFileSource&, WCHAR* options, int) override
    {
        importOptions = FilterManagerUtf8(options);
        return importResult;
    }
    // Writes no file, so the target paths the tests pass need not be writable.
    int Export(IZorMarker*, const WCHAR*, const WCHAR* options) override
    {
        exportOptions = FilterManagerUtf8(options);
        return 1;
    }
    int Setup(int flags, const WCHAR*) override
    {
        setupFlags = flags;
        return setupResult;
    }

    // Gets only the path, so a test can decide by name and use paths such as /x/a.pdqx that are
    // not on disk.
    std::function<int(const WCHAR*)> detect;
    int detects = 0;
    int prepare = 1;
    int importResult = 1;
    int setupResult = 1;
    int setupFlags = 0;
    UINT clipboardFormat = 0;
    // These hold the last recorded value and are not cleared between calls. To show that a step
    // did not run, a test relies on the initial empty string or plants a value first.
    std::string preparedPassword, importOptions, exportOptions;

private:
    const char16_t* m_name;
    uint32_t m_flags;
    uint32_t m_order;
    const char16_t* m_extension;
};

// Links test items at the head of the filter list (after the built-in
// ones) for its lifetime; declared after the items, it goes before them.
class ScopedLink
{
public:
    // The items are borrowed: they must be declared before this object, so that they are destroyed
    // after it has unlinked them.
    explicit ScopedLink(std::initializer_list<TestItem*> items) : m_items(items)
    {
        CZorFilterManager link; // the built-in items are linked first
        for (TestItem* item : m_items)
            item->Link();
    }
    // Takes the items out of the list before the test's local variables die; otherwise later
    // managers would walk over destroyed objects.
    ~ScopedLink()
    {
        for (TestItem* item : m_items) {
            // Walks by the address of each link rather than by the item, so removing the head and
            // removing an inner item are the same assignment.
            Item** link = &Item::Head();
            while (*link && *link != item)
                link = &(*link)->next;
            // The walk ends at a null link if the item is not in the list, and then there is
            // nothing to take out.
            if (*link) *link = item->next;
            // The remembered item is a plain pointer too, and would dangle if it still named an
            // item of the finished test.
            if (CZorFilterManager::LastDetectedFilter() == item)
                CZorFilterManager::LastDetectedFilter() = nullptr;
        }
    }
    // A copy would unlink the items when it is destroyed, while the original is still supposed to
    // keep them in the list.
    ScopedLink(const ScopedLink&) = delete;
    ScopedLink& operator=(const ScopedLink&) = delete;

private:
    std::vector<TestItem*> m_items;
};

// Resets the remembered item and the error state on both sides of each test. Detection depends on
// both: a remembered item can change who is asked first, and an error left behind can stop the
// search.
class FilterManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CZorFilterManager::LastDetectedFilter() = nullptr;
        QelSetError(0);
    }
    void TearDown() override
    {
        CZorFilterManager::LastDetectedFilter() = nullptr;
        QelSetError(0);
    }
    std::string File(const std::string& name) const { return m_dir.File(name); }
    // Returns the detected format's name, or an empty string when nothing takes the file.
    std::string Detect(CZorFilterManager& manager, const std::string& path)
    {
        // The buffer starts with a question mark so that a refusal which leaves the name untouched
        // is caught: the manager must empty it.
        WCHAR name[32] = {u'?'};
        const std::u16string wide = FilterManagerWide(path);
        const int found = manager.DetectFormatEx(wide.c_str(), name, 32);
        // The result and the name have to agree: non-zero comes with a name, zero with an empty
        // one.
        EXPECT_EQ(found != 0, name[0] != 0) << path;
        return FilterManagerUtf8(name);
    }

    OOXMLTest::TempDir m_dir;
};

TEST_F(FilterManagerTest, ListsTheBuiltInFormatsInTheirOrder)
{
    CZorFilterManager manager;
    // List 0 follows the file order and list 2 the detection order. The members are the same
    // eight, but PPTX moves from third place to first and VMTP from first to fourth.
    EXPECT_EQ(Names(manager.GetList(0)),
              (std::vector<std::string>{"VMTP", "ZTHEME", "PPTX", "THMX", "POTX", "PPSX", "ODP", "PDF"}));
    EXPECT_EQ(Names(manager.GetList(2)),
              (std::vector<std::string>{"PPTX", "ZTHEME", "THMX", "VMTP", "POTX", "PPSX", "ODP", "PDF"}));
    const std::vector<std::string> clipboard{"Tolvira 2010 Native",
                                             "PPTXInternalSlides",
                                             "PPTXInternalShapes",
                                             "PPTXInternalText",
                                             "PPTXInternalTable",
                                             "XHTML",
                                             "UNICODETXT",
                                             "TXT",
                                             "MSDO",
                                             "PNG",
                                             "GIF",
                                             "JPEG",
                                             "TIFF",
                                             "BMP",
                                             "DIB",
                                             "META"};
    // List 1 is for clipboard import and list 3 for clipboard export. With the built-in items
    // alone the two agree; they part once an RTF item is linked, as the last test shows.
    EXPECT_EQ(Names(manager.GetList(1)), clipboard);
    EXPECT_EQ(Names(manager.GetList(3)), clipboard);

    // The enumerations of the file dialogs: importers and exporters.
    auto enumerate = [&](DWORD mask) {
        std::vector<std::string> names;
        // The position is a cursor: GetNext returns the item it stands for and moves it on. It is
        // zero after the last item, and also at once when nothing matches.
        for (DWORD position = manager.GetFirst(mask); position;)
            names.push_back(FilterManagerUtf8(manager.GetNext(&position)->name));
        return names;
    };
    // PDF is the one file format absent here, which gives seven importers against eight exporters.
    EXPECT_EQ(enumerate(1),
              (std::vector<std::string>{"VMTP", "ZTHEME", "PPTX", "THMX", "POTX", "PPSX", "ODP"}));
    EXPECT_EQ(enumerate(2).size(), 8u);
    EXPECT_EQ(manager.GetCount(1), 7);
    EXPECT_EQ(manager.GetCount(2), 8);
    // The clipboard flag switches the enumeration to the clipboard items, and the low bits still
    // choose between importers and exporters.
    EXPECT_EQ(enumerate(FILTER_ENUM_CLIPBOARD | 2),
              (std::vector<std::string>{"Tolvira 2010 Native", "XHTML", "UNICODETXT", "TXT", "PNG", "GIF",
                                        "JPEG", "TIFF", "DIB"}));
    EXPECT_EQ(manager.GetNext(nullptr), nullptr);

    struct Extension
    {
        const char16_t* format;
        const char* extension;
    };
    // Format names match exactly, so "pptx" falls back to .TMP just as the empty name does. PNG
    // falls back as well, although it is a known clipboard format.
    const Extension extensions[] = {{u"PPTX", ".PPTX"}, {u"VMTP", ".VMTP"}, {u"ZTHEME", ".ZTHEME"},
                                    {u"ODP", ".ODP"},   {u"PDF", ".PDF"},   {u"pptx", ".TMP"},
                                    {u"PNG", ".TMP"},   {u"", ".TMP"}};
    for (const Extension& e : extensions) {
        WCHAR out[256] = {};
        manager.GetDefaultExtension(e.format, out);
        EXPECT_EQ(FilterManagerUtf8(out), e.extension) << FilterManagerUtf8(e.format);
    }

    // A record as the libraries see it.
    const FilterInfo& png = manager.GetList(1)[9]->info;
    // PNG is entry 9 of the clipboard list, counting from 0. The size is pinned because other code
    // reads this record by its layout.
    EXPECT_EQ(png.size, 552);
    EXPECT_EQ(png.flags, 0x27u);
    // Registering a name again gives the number it already has, so the test need not fix a value
    // that is handed out at run time.
    EXPECT_EQ(png.clipboardFormat, RegisterClipboardFormatW(u"png"));
    EXPECT_GE(png.clipboardFormat, QEL_FIRST_REGISTERED_FORMAT);
    EXPECT_EQ(FilterManagerUtf8(png.description), "PNG picture");
    EXPECT_EQ(png.pattern[0], 0);
    const FilterInfo& pptx = manager.GetList(0)[2]->info;
    EXPECT_EQ(FilterManagerUtf8(pptx.pattern), "*.PPTX");
    EXPECT_EQ(pptx.detectOrder, 0x10100u);
}

// The items that read other programs' clipboard packages write nothing, and
// say so.
TEST_F(FilterManagerTest, ClipboardPackageReadersWriteNothingAndSaySo)
{
    FormatsTest::TestEngine engine;
    FormatsTest::TestMarker marker;
    for (const int row : {kFilterPPTXInternalSlides, kFilterPPTXInternalShapes, kFilterPPTXInternalText,
                          kFilterPPTXInternalTable, kFilterMSDO}) {
        // Names the row in a failure, since the checks below do not show which item they were
        // working on.
        SCOPED_TRACE(row);
        const std::unique_ptr<CZorFilterItem> item = CreateClipboardPackageItem(row);
        ASSERT_NE(item, nullptr);
        item->Init();
        // Each row gets a file name of its own, so a file left by one item could not be mistaken
        // for the output of another.
        const std::string path = File("written" + std::to_string(row));
        EXPECT_EQ(item->Export(&marker, FilterManagerWide(path).c_str(), nullptr), 0);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

TEST_F(FilterManagerTest, HiddenNamesLeaveOnlyTheEnumeration)
{
    CZorFilterManager manager;
    // Enumerates afresh on each call, so a change of the hidden names between two calls shows.
    auto clipboardImports = [&] {
        std::vector<std::string> names;
        for (DWORD position = manager.GetFirst(FILTER_ENUM_CLIPBOARD | 1); position;)
            names.push_back(FilterManagerUtf8(manager.GetNext(&position)->name));
        return names;
    };
    auto has = [](const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(has(clipboardImports(), "BMP"));
    manager.SetHiddenNames(1);
    EXPECT_FALSE(has(clipboardImports(), "BMP"));
    // All 16 clipboard formats are importers, and BMP is counted although the enumeration leaves
    // it out. A caller must not size an array by one and fill it by the other without allowing for
    // that.
    EXPECT_EQ(manager.GetCount(FILTER_ENUM_CLIPBOARD | 1), 16); // counts hide nothing
    // The value 5 still has the lowest bit set, yet BMP is back: that bit alone does not decide
    // what is hidden.
    manager.SetHiddenNames(5);
    EXPECT_TRUE(has(clipboardImports(), "BMP"));
}

TEST_F(FilterManagerTest, DetectsEachFormatByItsContent)
{
    FormatsTest::TestEngine engine;
    struct Case
    {
        std::string file;
        std::vector<Entry> zip; // written as a zip when not empty
        std::string bytes;      // else written as they are (nothing: no file)
        std::string format;
    };
    // A presentation is known by its content, whether it is called .pptx, .data or has no
    // extension. A template needs the name too: the same package is POTX as .potx, VMTP as .vmtp,
    // and nothing as .pptx. The .thmx file comes out as ZTHEME because that item stands before
    // THMX in the detection order.
    const std::vector<Case> cases = {
        {"deck.pptx", PresentationOfKind(FormatsTest::kPresentationMain), "", "PPTX"},
        {"deck.data", PresentationOfKind(FormatsTest::kPresentationMain), "", "PPTX"},
        {"DECK", PresentationOfKind(FormatsTest::kPresentationMain), "", "PPTX"},
        {"design.potx", PresentationOfKind(FormatsTest::kTemplateMain), "", "POTX"},
        {"design.vmtp", PresentationOfKind(FormatsTest::kTemplateMain), "", "VMTP"},
        {"design.pptx", PresentationOfKind(FormatsTest::kTemplateMain), "", ""},
        {"show.ppsx", PresentationOfKind(FormatsTest::kShowMain), "", "PPSX"},
        {"look.thmx", FormatsTest::ThemePackage(), "", "ZTHEME"},
        {"talk.odp", FormatsTest::OpenDocumentPresentation(), "", "ODP"},
        {"notes.zip", {{"readme.txt", "a zip that is no package"}}, "", ""},
        {"junk.pptx", {}, "this is not a presentation", ""},
        {"empty.pptx", {}, "", ""},
    };
    CZorFilterManager manager;
    for (const Case& c : cases) {
        const std::string path = File(c.file);
        if (!c.zip.empty())
            ASSERT_TRUE(OOXMLTest::WriteZip(path, c.zip));
        else
            ASSERT_TRUE(OOXMLTest::WriteFile(path, c.bytes));
        EXPECT_EQ(Detect(manager, path), c.format) << c.file;
    }
    // This path was never written, so a missing file counts as no format rather than as a match by
    // extension.
    EXPECT_EQ(Detect(manager, File("missing.pptx")), "");

    // An encrypted package is a compound file with two streams: one that
    // opens with a password is detected (the password is asked at import), one
    // whose encryption cannot be read is refused with a message, and so is any
    // encrypted theme.
    const std::string plain = File("plain.pptx");
    ASSERT_TRUE(OOXMLTest::WriteZip(plain, PresentationOfKind(FormatsTest::kPresentationMain)));
    const std::u16string locked = FilterManagerWide(File("locked.pptx"));
    // The arguments run target, password, source, so the plain package has to be written first.
    ASSERT_EQ(EncryptPackageFile(locked.c_str(), u"secret", FilterManagerWide(plain).c_str()), kCodecOk);
    EXPECT_EQ(Detect(manager, File("locked.pptx")), "PPTX");
    EXPECT_EQ(engine.errorReported, 0);
    // Both streams exist, so the file passes as an encrypted package, but zero bytes in the first
    // one give no readable encryption description.
    const std::vector<Entry> unreadable = {{"EncryptionInfo", std::string(8, '\0')},
                                           {"EncryptedPackage", std::string(16, '\0')}};
    for (const char* name : {"odd.pptx", "odd.thmx"}) {
        ASSERT_TRUE(FormatsTest::WriteCompoundFile(File(name), unreadable));
        // Cleared in each round, because the first file leaves it at 1 and the check for the
        // second would then pass without a new report.
        engine.errorReported = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Detect(manager, File(name)), "") << name;
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_NE(told.find("encryption"), std::string::npos) << told;
        EXPECT_EQ(engine.errorReported, 1);
    }
    // A compound file without the encryption streams is nothing we read.
    ASSERT_TRUE(FormatsTest::WriteCompoundFile(File("other.pptx"), {{"WordDocument", "x"}}));
    EXPECT_EQ(Detect(manager, File("other.pptx")), "");
}

TEST_F(FilterManagerTest, RefusesJunkWithTheOpenErrorButNotForTheClipboard)
{
    FormatsTest::TestEngine engine;
    FormatsTest::TestMarker marker;
    CZorFilterManager manager;
    const std::string junk = File("junk.ppt");
    ASSERT_TRUE(OOXMLTest::WriteFile(junk, "old binary presentation"));
    const std::u16string path = FilterManagerWide(junk);
    WCHAR name[32] = {u'?'};
    // The failed detection empties the name, and the imports below are deliberately given that
    // empty name.
    EXPECT_EQ(manager.DetectFormat(path.c_str(), name), 0);
    EXPECT_EQ(name[0], 0);

    struct Case
    {
        const char16_t* options;
        int reported;
        bool message;
    };
    // The message stays away for a clipboard import, written bare or with the value true, and when
    // an error has already been reported. "clipboard:no" counts as an ordinary import and does
    // show it.
    const Case cases[] = {{nullptr, 0, true},
                          {u"clipboard", 0, false},
                          {u"clipboard:true", 0, false},
                          {u"clipboard:no", 0, true},
                          {nullptr, 1, false}};
    for (const Case& c : cases) {
        engine.errorReported = c.reported;
        testing::internal::CaptureStderr();
        EXPECT_EQ(manager.ImportEx(&marker, path.c_str(), name, c.options, 260), 0);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told.find("junk.ppt could not be opened") != std::string::npos, c.message)
            << FilterManagerUtf8(c.options) << ": " << told;
    }
    // A null format name is refused in the same way as an empty one.
    EXPECT_EQ(manager.ImportEx(&marker, path.c_str(), nullptr, nullptr, 260), 0);
    EXPECT_EQ(marker.undo.calls, 0); // no item, nothing suspended
}

TEST_F(FilterManagerTest, DetectionRemembersItsLastItemButNeverPutsTextFirst)
{
    // These orders lie far above PPTX's 0x10100, so the stubs are asked later than PPTX, and among
    // themselves in the order PDQ, TEXT, EXT, BARE.
    TestItem pdq(u"PDQ", FILTER_IMPORT, 0x20000000);
    TestItem text(u"TEXT", FILTER_IMPORT, 0x20000001);
    TestItem byExtension(u"EXT", FILTER_IMPORT | FILTER_DETECT_BY_EXTENSION, 0x20000002, u".PDQX");
    TestItem noExtension(u"BARE", FILTER_IMPORT | FILTER_DETECT_BY_EXTENSION, 0x20000003, u"");
    auto endsWith = [](const WCHAR* p, const std::string& end) {
        const std::string s = FilterManagerUtf8(p);
        // The length is compared first, because the subtraction would wrap around for a path
        // shorter than the ending.
        return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
    };
    pdq.detect = [=](const WCHAR* p) { return endsWith(p, ".pdq"); };
    text.detect = [=](const WCHAR* p) { return endsWith(p, ".text"); };
    ScopedLink link{&pdq, &text, &byExtension, &noExtension};
    CZorFilterManager manager;

    EXPECT_EQ(Detect(manager, "/x/a.pdqx"), "EXT"); // the extension with its dot, any case
    EXPECT_EQ(Detect(manager, "/x/a.PdQx"), "EXT");
    // The dot belongs to the folder, so it must not be read as the start of an extension.
    EXPECT_EQ(Detect(manager, "/x.pdqx/readme"), "BARE"); // no extension: only the bare item
    EXPECT_EQ(Detect(manager, "/x/notes.text"), "TEXT");
    EXPECT_EQ(Detect(manager, "/x/one.pdq"), "PDQ");
    const int before = pdq.detects;
    EXPECT_EQ(Detect(manager, "/x/two.pdq"), "PDQ");
    // The previous file made PDQ the remembered item. One call and not two shows that it is not
    // asked again in the ordinary round.
    EXPECT_EQ(pdq.detects, before + 1); // asked first, accepted at once
    // Leaves TEXT as the remembered item, which the next check depends on.
    EXPECT_EQ(Detect(manager, "/x/more.text"), "TEXT");
    // A remembered text item is not asked first: PDQ comes before it.
    text.detect = [](const WCHAR*) { return 1; };
    // With both items accepting any file, only the order of asking decides the answer.
    pdq.detect = [](const WCHAR*) { return 1; };
    EXPECT_EQ(Detect(manager, "/x/any.bin"), "PDQ");

    // A rejecting text item is the fall-back; an error state stops the search.
    pdq.detect = [](const WCHAR*) { return 0; };
    text.detect = [](const WCHAR*) { return 0; };
    // TEXT is chosen here although its own detection answered 0, because no other item took the
    // file.
    EXPECT_EQ(Detect(manager, "/x/any.bin"), "TEXT");
    pdq.detect = [](const WCHAR*) {
        QelSetError(ERROR_ACCESS_DENIED);
        return 0;
    };
    // Starts the search without a remembered item. PDQ then fails with an error, and TEXT is not
    // used as the fall-back it was a moment ago.
    CZorFilterManager::LastDetectedFilter() = nullptr;
    EXPECT_EQ(Detect(manager, "/x/any.bin"), "");
}

// An item that detects by extension takes a file of its extension without
// reading it, and still recognises one of its files under another name by
// what the file holds.
TEST_F(FilterManagerTest, AnItemDetectingByExtensionAlsoKnowsItsFilesByTheirContent)
{
    TestItem byExtension(u"EXT", FILTER_IMPORT | FILTER_DETECT_BY_EXTENSION, 0x20000002, u".PDQX");
    byExtension.detect = [](const WCHAR* p) {
        return FilterManagerUtf8(p).find("pdqx-inside") != std::string::npos;
    };
    ScopedLink link{&byExtension};
    CZorFilterManager manager;
    EXPECT_EQ(Detect(manager, "/x/a.pdqx"), "EXT");
    // The extension settled it, so the content was not examined.
    EXPECT_EQ(byExtension.detects, 0);
    // The extension .dat does not match, so the item's Detect is asked once and accepts by its own
    // test.
    EXPECT_EQ(Detect(manager, "/x/pdqx-inside.dat"), "EXT");
    EXPECT_EQ(byExtension.detects, 1);
    EXPECT_EQ(Detect(manager, "/x/other.dat"), "");
}

TEST_F(FilterManagerTest, ImportRunsSetupPasswordStepAndUndoSuspensionAroundTheItem)
{
    FormatsTest::TestEngine engine;
    FormatsTest::TestMarker marker;
    TestItem item(u"FMT", FILTER_IMPORT | FILTER_EXPORT | FILTER_HAS_SETUP, 0x20000000);
    ScopedLink link{&item};
    CZorFilterManager manager;
    manager.SetDocumentPassword(u"secret");

    EXPECT_EQ(manager.Import(&marker, u"/x/a.fmt", u"FMT", u"newdocument"), 1);
    EXPECT_EQ(item.preparedPassword, "secret");
    EXPECT_EQ(item.importOptions, "newdocument");
    EXPECT_EQ(item.setupFlags, 0); // no "code": no set-up
    // One call suspends undo recording and one resumes it; the suspended count must be back at
    // zero afterwards.
    EXPECT_EQ(marker.undo.calls, 2);
    EXPECT_EQ(marker.undo.suspended, 0);

    EXPECT_EQ(manager.Import(&marker, u"/x/a.fmt", u"FMT", u"code:7;mail"), 1);
    // The "code" key turns the set-up on, and the direction and the "mail" word are combined into
    // its flags.
    EXPECT_EQ(item.setupFlags, FILTER_SETUP_IMPORT | FILTER_SETUP_MAIL);
    item.setupResult = 0;
    // A set-up that answers 0 ends the export with 0, although the stub's Export would have
    // returned 1.
    EXPECT_EQ(manager.Export(&marker, u"/x/b.fmt", u"FMT", u"code:7;browser"), 0);
    EXPECT_EQ(item.setupFlags, FILTER_SETUP_EXPORT | FILTER_SETUP_BROWSER);
    item.setupResult = 1;
    EXPECT_EQ(manager.Export(&marker, u"/x/b.fmt", u"FMT", u"x:1"), 1);
    EXPECT_EQ(item.exportOptions, "x:1");
    EXPECT_EQ(manager.Export(&marker, u"/x/b.fmt", u"fmt", nullptr), 0); // names are exact

    // A refused password step ends the import silently, undo resumed.
    item.prepare = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.Import(&marker, u"/x/a.fmt", u"FMT", nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(marker.undo.suspended, 0);
    // Clipboard imports record undo as usual.
    item.prepare = 1;
    item.clipboardFormat = RegisterClipboardFormatW(u"Test Format");
    // Made after the format was changed, because the field reaches the item's record only through
    // Init.
    CZorFilterManager clipboardManager;
    // Compared with the count so far, since the earlier imports have already raised it.
    const int calls = marker.undo.calls;
    EXPECT_EQ(clipboardManager.Import(&marker, u"/x/a.fmt", u"FMT", u"clipboard"), 1);
    EXPECT_EQ(marker.undo.calls, calls);
}

TEST_F(FilterManagerTest, ProtectedTemplatesGetThePasswordOption)
{
    FormatsTest::TestEngine engine;
    FormatsTest::TestMarker marker;
    TestItem vqt(u"VQT", FILTER_IMPORT, 0x20000000);
    vqt.importResult = 0; // a legacy import shows no open error
    ScopedLink link{&vqt};
    CZorFilterManager manager;
    std::string header(300, '\0');
    // This bit at offset 236 marks the template as protected; the end of the test clears it to get
    // an open one.
    header[236] = 0x2;
    const std::string locked = File("locked.vqt");
    ASSERT_TRUE(OOXMLTest::WriteFile(locked, header));
    const std::u16string path = FilterManagerWide(locked);

    manager.SetDocumentPassword(u"open sesame");
    testing::internal::CaptureStderr();
    EXPECT_EQ(manager.Import(&marker, path.c_str(), u"VQT", u"pw:old;a:1;pwx:2"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The old "pw" entry is dropped and the document password is appended last. "pwx" stays, as it
    // merely begins with the same letters.
    EXPECT_EQ(vqt.importOptions, "a:1;pwx:2;pw:open sesame"); // keys match whole
    // Options that would reach 260 units with the password go without it.
    const std::u16string longOptions = u"k:" + std::u16string(245, u'v');
    EXPECT_EQ(manager.Import(&marker, path.c_str(), u"VQT", longOptions.c_str()), 0);
    EXPECT_EQ(vqt.importOptions, FilterManagerUtf8(longOptions.c_str()));
    EXPECT_EQ(vqt.preparedPassword, ""); // no PrepareImport for this item

    // With no document password set, a protected template makes the manager ask for one; the
    // callback plays the user's answer.
    manager.SetDocumentPassword(u"");
    engine.confirm = [](IQelParameterSet* set) {
        CQelParameterSet holder(set);
        EXPECT_EQ(set->GetSetId(), 0x3095u);
        EXPECT_EQ(FilterManagerUtf8(ParamGetString(holder, ZorPasswordSetKey::Path)).find("locked.vqt") !=
                      std::string::npos,
                  true);
        // The typed password goes back through the same parameter set that brought the path, and
        // returning 1 confirms the prompt.
        ParamSetString(holder, ZorPasswordSetKey::Password, u"typed");
        return 1;
    };
    EXPECT_EQ(manager.Import(&marker, path.c_str(), u"VQT", nullptr), 0);
    EXPECT_EQ(vqt.importOptions, "pw:typed");
    // A single command in all: the imports above that had a document password did not prompt.
    EXPECT_EQ(engine.commands, std::vector<int>{34565});

    // A cancelled prompt ends the import before the item runs.
    vqt.importOptions = "untouched";
    engine.confirm = [](IQelParameterSet*) { return 0; };
    EXPECT_EQ(manager.Import(&marker, path.c_str(), u"VQT", nullptr), 0);
    EXPECT_EQ(vqt.importOptions, "untouched");
    EXPECT_EQ(marker.undo.suspended, 0);

    // An unprotected template imports without a password.
    header[236] = 0;
    ASSERT_TRUE(OOXMLTest::WriteFile(locked, header));
    EXPECT_EQ(manager.Import(&marker, path.c_str(), u"VQT", u"a:1"), 0);
    // The callback still cancels, so the options could not have reached the item if the manager
    // had prompted.
    EXPECT_EQ(vqt.importOptions, "a:1");
}

TEST_F(FilterManagerTest, ClipboardExportListExchangesRtfAndXhtml)
{
    // The order value places RTF directly behind XHTML in the import list, the arrangement that
    // the export list turns round.
    TestItem rtf(u"RTF", FILTER_IMPORT | FILTER_EXPORT | FILTER_CLIPBOARD_ONLY, 0x10650);
    rtf.clipboardFormat = CF_TEXT;
    ScopedLink link{&rtf};
    CZorFilterManager manager;
    const std::vector<std::string> imports = Names(manager.GetList(1));
    const std::vector<std::string> exports = Names(manager.GetList(3));
    const auto at = [](const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_EQ(at(imports, "XHTML") + 1, at(imports, "RTF"));
    EXPECT_EQ(at(exports, "RTF") + 1, at(exports, "XHTML"));
    // The two trade places within the same pair of slots, so RTF takes the index XHTML has for
    // import and the other formats are not moved by it.
    EXPECT_EQ(at(exports, "RTF"), at(imports, "XHTML"));
}

} // namespace

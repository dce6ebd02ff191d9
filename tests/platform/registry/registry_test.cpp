/*
 * Exercises the settings registry, mostly through CQelRegistry and, for parsing and writing text,
 * through QelRegistryTree directly. The Registry fixture points HKEY_CURRENT_USER and
 * HKEY_LOCAL_MACHINE at two text files in a fresh folder; the two paths are state shared by all
 * registry objects. A test writes through one object, then checks either the bytes of the file or
 * a value read through a second object. Setting the same paths again stands for a restart of the
 * program: what is read afterwards must come from the file. Error codes are read straight after
 * the failing call, before another call can replace them.
 */
#include "platform/base/atomicfile.h"
#include "platform/base/error.h"
#include "platform/base/tempfile.h"
#include "platform/registry/registry.h"
#include "platform/registry/registrytree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// A file that cannot be opened gives an empty string, so a missing file and an empty one look the
// same to the caller.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ASSERT_EQ needs a function that returns void, and it leaves only this helper: after a failed
// write the calling test still goes on.
void writeText(const std::string& path, const std::string& text)
{
    ASSERT_EQ(QelWriteFileAtomic(path, text.data(), text.size()), 0);
}

// Keeps the low 16 bits, where an HRESULT made from a Win32 error carries the code. A plain 5 and
// 0x80070005 both give 5, which is ERROR_ACCESS_DENIED.
DWORD lastWin32()
{
    return QelGetError() & 0xFFFF;
}

// Each test gets its own pair of settings files.
class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = QelCreateTempFolder("registry");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with paths that
        // start at the root of the file system.
        ASSERT_FALSE(folder.empty());
        // The folders above this file are not made here. The first test relies on that to check
        // that a write creates them; tests that write the file by hand create them first.
        user = folder + "/config/pellimore-viewer/registry";
        machine = folder + "/machine";
        QelRegistrySetFiles(user, machine);
    }
    void TearDown() override { QelRegistrySetFiles({}, {}); }

    std::string folder, user, machine;
};

// Opens an object of its own, so the result does not depend on the key a test has open. A key that
// cannot be set and a value that cannot be read both give 0xDEAD, so a test must not store that
// number itself.
DWORD dwordAt(const WCHAR* key, const WCHAR* name, HKEY root = HKEY_CURRENT_USER)
{
    CQelRegistry reg;
    DWORD v = 0xDEAD;
    if (!reg.SetRegistryKey(key, root) || !reg.GetDwordValue(nullptr, name, &v)) return 0xDEAD;
    return v;
}

} // namespace

TEST_F(Registry, ValuesRoundTripThroughTheFile)
{
    CQelRegistry reg;
    ASSERT_TRUE(reg.SetRegistryKey(u"Software\\Test\\Set", HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"Count", 7));
    // These six bytes are "ab" with its terminator in little-endian UTF-16, and appear in the file
    // as 61,00,62,00,00,00.
    const BYTE bytes[] = {'a', 0, 'b', 0, 0, 0};
    ASSERT_TRUE(reg.WriteBinaryValue(u"Inner", u"Text \"quoted\" [x]=%", bytes, sizeof bytes));
    // Characters that have a meaning in the file's syntax are written in names as % and two hex
    // digits: a quote as %22, brackets as %5B and %5D, = as %3D. The % must be escaped too, as
    // %25, or reading could not tell it from an escape. The subkey gets a section with its full
    // path.
    EXPECT_EQ(readText(user), "; Pellimore Viewer settings, written by the program.\n\n"
                              "[Software\\Test\\Set]\n"
                              "\"Count\"=dword:00000007\n\n"
                              "[Software\\Test\\Set\\Inner]\n"
                              "\"Text %22quoted%22 %5Bx%5D%3D%25\"=hex:61,00,62,00,00,00\n\n");
    struct stat st;
    ASSERT_EQ(::stat((folder + "/config/pellimore-viewer").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode. What is left must be 0700: the folder made
    // for the settings is open to its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A fresh start reads the file; names compare without regard to case.
    QelRegistrySetFiles(user, machine);
    EXPECT_EQ(dwordAt(u"SOFTWARE\\test\\SET", u"count"), 7u);
    CQelRegistry again;
    ASSERT_TRUE(again.SetRegistryKey(u"Software\\Test\\Set\\Inner", HKEY_CURRENT_USER));
    BYTE small[2];
    DWORD size = sizeof small;
    // Two bytes cannot hold the six stored ones. The call fails but sets size to 6, so a caller
    // can get a buffer of that size and ask again.
    EXPECT_FALSE(again.GetBinaryValue(nullptr, u"text \"QUOTED\" [x]=%", small, &size));
    EXPECT_EQ(lastWin32(), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    BYTE big[16];
    size = sizeof big;
    ASSERT_TRUE(again.GetBinaryValue(nullptr, u"Text \"quoted\" [x]=%", big, &size));
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(big[2], 'b');
    DWORD v;
    EXPECT_FALSE(again.GetDwordValue(nullptr, u"missing", &v));
    EXPECT_EQ(lastWin32(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(again.GetDwordValue(nullptr, u"Text \"quoted\" [x]=%", &v)); // not a 32-bit value
}

TEST_F(Registry, EnumerationAndDeletion)
{
    CQelRegistry reg;
    // Setting a key succeeds although nothing exists there, and it does not create the key: the
    // enumeration below fails until the first write has made it.
    ASSERT_TRUE(reg.SetRegistryKey(u"Software\\Test", HKEY_CURRENT_USER));
    EXPECT_FALSE(reg.InitEnumeration()); // no such key yet
    ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"b", 2));
    ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"A", 1));
    ASSERT_TRUE(reg.WriteDwordValue(u"Sub\\Deeper", u"x", 3));
    ASSERT_TRUE(reg.InitEnumeration());
    WCHAR name[8];
    std::u16string seen;
    while (reg.GetNextValueName(name, 8))
        seen += std::u16string(name) + u";";
    // "b" was written first, yet "A" comes first: values are listed by name and not in the order
    // of writing. The subkey Sub is not a value and is not listed. The error checked next tells
    // the normal end of the list from a failure.
    EXPECT_EQ(seen, u"A;b;");
    EXPECT_EQ(lastWin32(), ERROR_NO_MORE_ITEMS);
    reg.EndEnumeration();

    // Sub holds no value itself, only the key Deeper. Deleting it takes everything below with it,
    // and the second attempt fails because nothing is left to delete.
    ASSERT_TRUE(reg.DeleteSubKey(u"SUB"));
    EXPECT_EQ(dwordAt(u"Software\\Test\\Sub\\Deeper", u"x"), 0xDEADu);
    EXPECT_FALSE(reg.DeleteSubKey(u"Sub"));
    EXPECT_TRUE(reg.DeleteValue(nullptr, u"a"));
    EXPECT_EQ(dwordAt(u"Software\\Test", u"A"), 0xDEADu);
    EXPECT_EQ(dwordAt(u"Software\\Test", u"b"), 2u);
}

TEST_F(Registry, MachineSettingsAreReadOnlyAndDamagedLinesAreSkipped)
{
    // Bad has no hex digits and Odd has half a byte. The header without its closing bracket also
    // ends the section before it: Orphan must not be counted under Test, or the count below would
    // be 3. The section named a second time adds to the first one, so Good and Bytes end up in one
    // key.
    writeText(machine, "[Software\\Policies\\Test]\n"
                       "\"Good\"=dword:0000002A\n"
                       "\"Bad\"=dword:xyz\n"
                       "\"Odd\"=hex:6\n"
                       "garbage line\n"
                       "[unterminated\n"
                       "\"Orphan\"=dword:00000001\n"
                       "[Software\\Policies\\Test]\n"
                       "\"Bytes\"=hex:01,02\n");
    // 0x2A is 2 * 16 + 10 = 42: the digits after dword: are hexadecimal.
    EXPECT_EQ(dwordAt(u"Software\\Policies\\Test", u"Good", HKEY_LOCAL_MACHINE), 42u);
    CQelRegistry reg;
    ASSERT_TRUE(reg.SetRegistryKey(u"Software\\Policies\\Test", HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(reg.InitEnumeration());
    WCHAR name[16];
    int count = 0;
    while (reg.GetNextValueName(name, 16))
        ++count;
    EXPECT_EQ(count, 2); // Good and Bytes
    EXPECT_FALSE(reg.WriteDwordValue(nullptr, u"Good", 1));
    EXPECT_EQ(lastWin32(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(reg.DeleteSubKey(u"x"));
    // The user's settings are a root of their own.
    EXPECT_EQ(dwordAt(u"Software\\Policies\\Test", u"Good"), 0xDEADu);
}

TEST_F(Registry, TransactionsWriteAllOrNothing)
{
    CQelRegistry reg;
    ASSERT_TRUE(reg.SetRegistryKey(u"Software\\Test", HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"Old", 1));
    const std::string before = readText(user);
    {
        // reg is not told about the transaction, and dwordAt uses yet another object, but both
        // take part in it: the pending changes are shared. Only the file stays as it was.
        CQelRegistryTransaction t;
        ASSERT_TRUE(reg.DeleteValue(nullptr, u"Old"));
        ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"New", 2));
        EXPECT_EQ(dwordAt(u"Software\\Test", u"New"), 2u); // visible here
        EXPECT_EQ(readText(user), before);                 // not yet on disk
    }                                                      // no Commit: dropped
    EXPECT_EQ(dwordAt(u"Software\\Test", u"New"), 0xDEADu);
    EXPECT_EQ(dwordAt(u"Software\\Test", u"Old"), 1u);
    EXPECT_EQ(readText(user), before);

    {
        CQelRegistryTransaction outer;
        ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"New", 2));
        {
            // The outer transaction cannot succeed once an inner one was dropped. Its own value
            // New is lost together with Inner, although New was written outside the inner block.
            CQelRegistryTransaction inner;
            ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"Inner", 3));
        } // left without Commit: the whole transaction fails
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(dwordAt(u"Software\\Test", u"New"), 0xDEADu);
    {
        // The failure before must not carry over to a new transaction. Old can be deleted here
        // because the earlier deletion was undone.
        CQelRegistryTransaction outer;
        ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"New", 2));
        ASSERT_TRUE(reg.DeleteValue(nullptr, u"Old"));
        EXPECT_TRUE(outer.Commit());
    }
    QelRegistrySetFiles(user, machine);
    EXPECT_EQ(dwordAt(u"Software\\Test", u"New"), 2u);
    EXPECT_EQ(dwordAt(u"Software\\Test", u"Old"), 0xDEADu);
}

TEST_F(Registry, WritesMergeWithAnotherProcessAndNeverOverwriteAnUnreadableFile)
{
    CQelRegistry reg;
    ASSERT_TRUE(reg.SetRegistryKey(u"Software\\Test", HKEY_CURRENT_USER));
    ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"Mine", 1));
    // Another process of the program adds a value of its own.
    writeText(user, readText(user) + "[Software\\Other]\n\"Theirs\"=dword:00000002\n");
    // The file now holds a section this process did not write. The write has to take in the file's
    // present content before replacing it; writing back only what was in memory would lose Theirs.
    ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"Mine", 5));
    QelRegistrySetFiles(user, machine);
    EXPECT_EQ(dwordAt(u"Software\\Other", u"Theirs"), 2u);
    EXPECT_EQ(dwordAt(u"Software\\Test", u"Mine"), 5u);

    // A settings file that cannot be read (here: a folder in its place) is
    // left alone.
    const std::string blocked = folder + "/blocked";
    ASSERT_EQ(::mkdir(blocked.c_str(), 0700), 0);
    // Treating an unreadable file as an empty one would let the next write replace it, and
    // settings that might still be recovered would be gone.
    QelRegistrySetFiles(blocked, machine);
    EXPECT_FALSE(reg.WriteDwordValue(nullptr, u"Mine", 6));
    EXPECT_EQ(lastWin32(), ERROR_ACCESS_DENIED);
    struct stat st;
    ASSERT_EQ(::stat(blocked.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(Registry, TextValues)
{
    CQelRegistry reg(u"Software\\Test", HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.WriteStringValue(nullptr, u"Name", u"Jae-won \u00e9\U0001F600"));
    ASSERT_TRUE(reg.WriteStringValue(nullptr, u"Empty", u""));
    ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"Number", 3));
    QelRegistrySetFiles(user, machine); // read back from the file
    std::u16string text;
    ASSERT_TRUE(reg.GetStringValue(nullptr, u"Name", text));
    EXPECT_EQ(text, u"Jae-won \u00e9\U0001F600");
    // An empty text is a stored value, unlike a missing one. The read must succeed and clear text,
    // which still holds the name from the call before.
    ASSERT_TRUE(reg.GetStringValue(nullptr, u"Empty", text));
    EXPECT_EQ(text, u"");
    EXPECT_FALSE(reg.GetStringValue(nullptr, u"Number", text));
    EXPECT_EQ(lastWin32(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(reg.GetStringValue(nullptr, u"Missing", text));
    EXPECT_EQ(lastWin32(), ERROR_FILE_NOT_FOUND);
    // The name takes 8 + 1 + 2 = 11 UTF-16 units, since the last character is a surrogate pair,
    // and 12 with the terminator. Five are too few, 32 are enough.
    WCHAR buffer[5];
    EXPECT_FALSE(reg.GetStringValue(nullptr, u"Name", buffer, 5));
    EXPECT_EQ(lastWin32(), ERROR_MORE_DATA);
    WCHAR wide[32];
    ASSERT_TRUE(reg.GetStringValue(nullptr, u"Name", wide, 32));
    EXPECT_EQ(std::u16string(wide), u"Jae-won \u00e9\U0001F600");
    EXPECT_FALSE(reg.WriteStringValue(nullptr, u"Null", nullptr));
}

// A text value reads and writes as quoted text, the way a person writes it
// into the file by hand; text a quote cannot hold stays in hex.
TEST_F(Registry, TextValuesWrittenByHandAreReadAndKeptReadable)
{
    std::filesystem::create_directories(std::filesystem::path(user).parent_path());
    // Inside quotes a backslash escapes a quote or another backslash. The file holds C:\\temp, and
    // the value read from it is C:\temp.
    writeText(user, "[Software\\Test]\n"
                    "\"DefaultToolbarSet\"=\"ViewerToolboxSet\"\n"
                    "\"Quoted\"=\"say \\\"hi\\\" at C:\\\\temp \u00e9\"\n"
                    "\"Empty\"=\"\"\n");
    EXPECT_EQ(QelRegistryGetFileState(HKEY_CURRENT_USER), QelSettingsFileState::Good);
    CQelRegistry reg(u"Software\\Test", HKEY_CURRENT_USER);
    std::u16string text;
    ASSERT_TRUE(reg.GetStringValue(nullptr, u"DefaultToolbarSet", text));
    EXPECT_EQ(text, u"ViewerToolboxSet");
    ASSERT_TRUE(reg.GetStringValue(nullptr, u"Quoted", text));
    EXPECT_EQ(text, u"say \"hi\" at C:\\temp \u00e9");
    ASSERT_TRUE(reg.GetStringValue(nullptr, u"Empty", text));
    EXPECT_EQ(text, u"");

    // The file is read line by line, so a line break cannot stand inside quotes and this value
    // goes out as hex(1). The write produces the whole file anew, so the lines written by hand
    // must come out just as they went in.
    ASSERT_TRUE(reg.WriteStringValue(nullptr, u"Line", u"one\ntwo"));
    const std::string written = readText(user);
    EXPECT_NE(written.find("\"DefaultToolbarSet\"=\"ViewerToolboxSet\"\n"), std::string::npos);
    EXPECT_NE(written.find("\"Quoted\"=\"say \\\"hi\\\" at C:\\\\temp \u00e9\"\n"), std::string::npos);
    EXPECT_NE(written.find("\"Line\"=hex(1):"), std::string::npos);
    QelRegistrySetFiles(user, machine); // read back from the file
    ASSERT_TRUE(reg.GetStringValue(nullptr, u"Line", text));
    EXPECT_EQ(text, u"one\ntwo");
    ASSERT_TRUE(reg.GetStringValue(nullptr, u"Quoted", text));
    EXPECT_EQ(text, u"say \"hi\" at C:\\temp \u00e9");

    // A quote left open, or something after the closing one, is damage.
    for (const char* line : {"\"Open\"=\"no end\n", "\"After\"=\"text\" more\n", "\"Escape\"=\"end\\\"\n"}) {
        // In the third line the last quote follows a backslash and belongs to the text, so that
        // value is never closed either.
        writeText(user, std::string("[Software\\Test]\n") + line);
        EXPECT_EQ(QelRegistryGetFileState(HKEY_CURRENT_USER), QelSettingsFileState::Damaged) << line;
    }
}

TEST_F(Registry, TheStateOfTheFileAsRead)
{
    EXPECT_EQ(QelRegistryGetFileState(HKEY_CURRENT_USER), QelSettingsFileState::Good); // no file yet
    EXPECT_EQ(QelRegistryGetFilePath(HKEY_CURRENT_USER), user);
    std::filesystem::create_directories(std::filesystem::path(user).parent_path());
    writeText(user, "[Software\\Test]\n\"Good\"=dword:00000001\n\x01\x02 binary junk\n");
    EXPECT_EQ(QelRegistryGetFileState(HKEY_CURRENT_USER), QelSettingsFileState::Damaged);
    EXPECT_EQ(dwordAt(u"Software\\Test", u"Good"), 1u);
    // A change writes the file without the damage.
    CQelRegistry reg(u"Software\\Test", HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"Other", 2));
    EXPECT_EQ(QelRegistryGetFileState(HKEY_CURRENT_USER), QelSettingsFileState::Good);
    EXPECT_EQ(readText(user).find("junk"), std::string::npos);

    const std::string blocked = folder + "/blocked";
    ASSERT_EQ(::mkdir(blocked.c_str(), 0700), 0);
    QelRegistrySetFiles(blocked, machine);
    EXPECT_EQ(QelRegistryGetFileState(HKEY_CURRENT_USER), QelSettingsFileState::Unreadable);
    // Each root has a state of its own: the blocked user file does not affect the machine file,
    // which does not exist and so counts as good.
    EXPECT_EQ(QelRegistryGetFileState(HKEY_LOCAL_MACHINE), QelSettingsFileState::Good);

    const WCHAR* const table[] = {u"Row0", nullptr, u"Row2"};
    EXPECT_EQ(std::u16string(QelGetRegPath(2, table, 3)), u"Row2");
    // Row 1 is within the table but holds null. Rows 3 and -1 lie outside the three entries and
    // must be refused before the table is read.
    EXPECT_EQ(QelGetRegPath(1, table, 3), nullptr);
    EXPECT_EQ(QelGetRegPath(3, table, 3), nullptr);
    EXPECT_EQ(QelGetRegPath(-1, table, 3), nullptr);
}

// One key N levels deep ("k\\k\\...") holding a value: the section a
// hostile file would hold.
std::string deepSection(size_t levels)
{
    // Three levels give [k\k\k]. The first level has no separator, so N levels take 2N - 1
    // characters.
    std::string path;
    for (size_t i = 0; i < levels; ++i)
        path += i ? "\\k" : "k";
    return "[" + path + "]\n\"Deep\"=dword:00000001\n";
}

TEST_F(Registry, ADeepSectionIsLeftOutAndTheRestOfTheFileIsKept)
{
    // 100,000 levels (200 KB): far under the size limit. Before, writing
    // such a tree back or freeing it overflowed the stack; now the section
    // is left out, and the machine-wide file, which is never written, is
    // read too.
    const std::string text = "[Software\\Test]\n\"Before\"=dword:00000001\n" + deepSection(100000) +
                             "[Software\\Test]\n\"After\"=dword:00000002\n";
    std::filesystem::create_directories(std::filesystem::path(user).parent_path());
    writeText(user, text);
    writeText(machine, text);
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        EXPECT_EQ(dwordAt(u"Software\\Test", u"Before", root), 1u);
        EXPECT_EQ(dwordAt(u"Software\\Test", u"After", root), 2u);
        EXPECT_EQ(QelRegistryGetFileState(root), QelSettingsFileState::Damaged);
        CQelRegistry top(u"k", root);
        EXPECT_FALSE(top.InitEnumeration()); // no key of the deep path was made
    }
    CQelRegistry reg(u"Software\\Test", HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"Written", 3));
    const std::string written = readText(user);
    EXPECT_NE(written.find("\"Before\"=dword:00000001"), std::string::npos) << written;
    EXPECT_NE(written.find("\"After\"=dword:00000002"), std::string::npos) << written;
    // The value line of the skipped section must be dropped with it, and not land in
    // Software\Test, the section that was open before.
    EXPECT_EQ(written.find("Deep"), std::string::npos) << written;

    // The bound itself: a section of kMaxDepth levels is read, one deeper is
    // not; the program's own paths are held to the same depth.
    using QelRegistryTree::kMaxDepth;
    size_t skipped = 0, tooDeep = 0;
    auto tree =
        QelRegistryTree::Parse(deepSection(kMaxDepth) + deepSection(kMaxDepth + 1), &skipped, &tooDeep);
    EXPECT_EQ(skipped, 2u); // the section and its value line
    EXPECT_EQ(tooDeep, 1u);
    std::vector<std::u16string> path(kMaxDepth, u"k");
    ASSERT_NE(QelRegistryTree::Find(*tree, path), nullptr);
    EXPECT_EQ(QelRegistryTree::Find(*tree, path)->values.size(), 1u);
    // The section one level too deep runs through this same key. No subkeys here means that its
    // extra level was not created.
    EXPECT_TRUE(QelRegistryTree::Find(*tree, path)->subkeys.empty());

    std::u16string deepKey = u"Software";
    // Starts at 1 because Software is the first level: 1 + (kMaxDepth - 1) gives exactly
    // kMaxDepth. The subkey given to the second write below counts towards the depth too, which
    // makes it one too many.
    for (size_t i = 1; i < kMaxDepth; ++i)
        deepKey += u"\\k";
    CQelRegistry deepest(deepKey.c_str(), HKEY_CURRENT_USER);
    EXPECT_TRUE(deepest.WriteDwordValue(nullptr, u"Edge", 4));
    EXPECT_FALSE(deepest.WriteDwordValue(u"k", u"Past", 5));
    EXPECT_EQ(lastWin32(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(reg.SetRegistryKey((deepKey + u"\\k").c_str(), HKEY_CURRENT_USER));
}

TEST(RegistryTree, ATreeOfAnyDepthIsWrittenAndFreedWithoutRecursion)
{
    // Deep enough that writing or freeing it by recursion overflowed the
    // stack.
    constexpr size_t kLevels = 100000;
    auto root = std::make_unique<QelRegistryTree::Key>();
    QelRegistryTree::Key* key = root.get();
    for (size_t i = 0; i < kLevels; ++i) {
        auto sub = std::make_unique<QelRegistryTree::Key>();
        sub->name = u"k";
        // The map owns the new key, and key moves down to it. The pointer stays good because
        // moving a unique_ptr does not move the object it owns. The map is indexed by the
        // lower-case name, while the name member keeps the spelling that is written out.
        key = (key->subkeys[u"k"] = std::move(sub)).get();
    }
    // Type 4 with the bytes 7, 0, 0, 0, lowest first, is written as dword:00000007.
    key->values[u"v"] = {u"V", 4, {7, 0, 0, 0}};
    // Siblings on the way keep their order: before the deep branch, after it.
    root->subkeys[u"a"] = std::make_unique<QelRegistryTree::Key>();
    root->subkeys[u"a"]->name = u"A";
    root->subkeys[u"z"] = std::make_unique<QelRegistryTree::Key>();
    root->subkeys[u"z"]->name = u"Z";

    const std::string text = QelRegistryTree::Serialize(*root);
    const size_t a = text.find("[A]\n"), deep = text.find("[k\\k\\"), z = text.find("[Z]\n");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(deep, std::string::npos);
    ASSERT_NE(z, std::string::npos);
    EXPECT_LT(a, deep);
    EXPECT_LT(deep, z);
    EXPECT_NE(text.find("]\n\"V\"=dword:00000007\n"), std::string::npos);
    // Only the deepest k gets a section, with one separator fewer than its levels. Keys on the way
    // that hold nothing but a subkey have no section of their own, or the count would be far
    // higher. A and Z are empty too, but have nothing below them, so they are written.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\\'), std::ptrdiff_t(kLevels - 1));
    root.reset(); // freed without recursion
}

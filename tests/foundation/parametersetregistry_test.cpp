/*
 * Checks how parameter sets are written to the registry and read back, with the registry kept in a
 * file inside a temporary folder made for each test. A sample set holding a text, a number, a
 * nested set and arrays is saved under a base key. The tests then look up single values through
 * CQelRegistry, or load a fresh set of the same id and compare it with the original. Where the
 * file is written by hand, or a child process dies during a save, QelRegistrySetFiles must be
 * called again before loading, so that the registry starts from what the file holds.
 */
#include "foundation/params/qelparameterset.h"

#include "platform/base/atomicfile.h"
#include "platform/base/tempfile.h"
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

constexpr const WCHAR* kBase = u"Software\\Test\\B";

class ParameterSetRegistry : public ::testing::Test
{
protected:
    // The folder is new for each test, so the registry file does not exist yet and a test sees
    // only the values it saves itself. A failed assertion here also keeps the test body from
    // running.
    void SetUp() override
    {
        folder = QelCreateTempFolder("paramreg");
        ASSERT_FALSE(folder.empty());
        user = folder + "/registry";
        QelRegistrySetFiles(user, {});
    }
    // Takes the registry off this test's file, so that code running later in the process does not
    // go on using it.
    void TearDown() override { QelRegistrySetFiles({}, {}); }

    std::string folder, user;
};

// The id also picks the registry key: a set made with 0x3050 is saved to and loaded from the
// subkey 00003050 of the base key. A set must therefore have the same id to find what another one
// saved.
CQelParameterSet registryMakeSet(DWORD id)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(id));
    return set;
}

// The 32-bit value or binary text stored under key\name, "-" when absent.
std::u16string stored(const std::u16string& key, const WCHAR* name)
{
    CQelRegistry reg;
    if (!reg.SetRegistryKey(key.c_str(), HKEY_CURRENT_USER)) return u"-";
    DWORD v = 0;
    // The number becomes one character counted up from '0', so only 0 to 9 read as digits: 7 gives
    // "#7".
    if (reg.GetDwordValue(nullptr, name, &v)) return u"#" + std::u16string(1, char16_t(u'0' + v));
    WCHAR text[64] = {};
    DWORD size = sizeof text;
    // The size goes in as the room in the buffer, 128 bytes, and comes back as the bytes stored,
    // terminator included. The text "ab" takes three units of two bytes, hence "ab/6". The size is
    // written as one digit too, so it suits texts of up to four characters.
    if (reg.GetBinaryValue(nullptr, name, text, &size))
        return std::u16string(text) + u"/" + char16_t(u'0' + size);
    return u"-";
}

// The items of the sample set. The registry names values by the item's key
// in hex ("00007000-0001"), so the expected names below spell these.
constexpr DWORD kTextItem = 0x7000;
constexpr DWORD kNumberItem = 0x7001;
constexpr DWORD kNestedItem = 0x7002;
constexpr DWORD kArrayItem = 0x7003;
constexpr DWORD kEmptyArrayItem = 0x7004;
// Items the sample set does not hold.
constexpr DWORD kFloatItem = 0x7005;
constexpr DWORD kAbsentItem = 0x7009;

// {0x7000 "ab", 0x7001 code 4 = 7, 0x7002 nested set 0x30A0 {0x10 "x"},
//  0x7003 array [string "e", code 8 = 9, nested set 0x40 {0x1 code 2 = 3}], 0x7004 empty array}
CQelParameterSet sample()
{
    // The checks in this function are EXPECT and not ASSERT, because gtest's ASSERT macros need a
    // function that returns void.
    CQelParameterSet set = registryMakeSet(0x3050);
    ParamSetString(set, kTextItem, u"ab");
    ParamSetInt(set, kNumberItem, 7, PARAM_INT32);
    CQelParameterSet nested;
    // The nested set is created inside its parent and handed back, so the text written to it
    // afterwards becomes part of the sample.
    EXPECT_TRUE(ParamCreateSubSet(set, kNestedItem, 0x30A0, nested));
    ParamSetString(nested, 0x10, u"x");
    CQelParameterArrayPtr array;
    EXPECT_TRUE(ParamCreateArray(set, kArrayItem, 3, array));
    EXPECT_TRUE(ParamArraySetString(array, 0, u"e"));
    EXPECT_TRUE(ParamArraySetInt(array, 1, 9, PARAM_UINT32));
    IQelParameterSet* element = CreateParameterSet(0x40);
    EXPECT_TRUE(array->SetSubSetAt(2, element));
    // The number is set after the element went into the array. The layout test finds it as "#3"
    // below the array's key, so the array holds this same object and not an earlier state of it.
    ParamSetInt(CQelParameterSet(element), 1, 3, PARAM_INT8);
    CQelParameterArrayPtr empty;
    EXPECT_TRUE(ParamCreateArray(set, kEmptyArrayItem, 0, empty));
    return set;
}

} // namespace

// Pins the names of keys and values, since settings already stored are found only through them. A
// value is named by its item and its type code, both in hex, joined by a dash; a nested set
// becomes a subkey named by its item and its own id.
TEST_F(ParameterSetRegistry, SavesTheDocumentedLayout)
{
    CQelParameterSet set = sample();
    // Item id 0 stands for the whole set; any other id saves that one item.
    ASSERT_TRUE(set->SaveToRegistry(0, kBase, FALSE, 0));
    const std::u16string key = std::u16string(kBase) + u"\\00003050";
    EXPECT_EQ(stored(key, u"00007000-0001"), u"ab/6");
    EXPECT_EQ(stored(key, u"00007001-0004"), u"#7");
    EXPECT_EQ(stored(key, u"00007004-8001"), u"#0"); // an empty array is saved with its count
    EXPECT_EQ(stored(key + u"\\00007002-000030A0", u"00000010-0001"), u"x/4");
    // An array with elements is a subkey whose name ends in the count, here 3. Its values are
    // named by index and type code with "=" between them, while an element that is a set gets a
    // subkey with a dash.
    const std::u16string arrayKey = key + u"\\00007003=0003";
    EXPECT_EQ(stored(arrayKey, u"00000000=0001"), u"e/4");
    EXPECT_EQ(stored(arrayKey, u"00000001=0008"), u"#9");
    EXPECT_EQ(stored(arrayKey + u"\\00000002-00000040", u"00000001-0002"), u"#3");

    // A second save replaces the first: no value of the removed item is left.
    set->RemoveItem(kNumberItem);
    ASSERT_TRUE(set->SaveToRegistry(0, kBase, FALSE, 0));
    EXPECT_EQ(stored(key, u"00007001-0004"), u"-");
}

TEST_F(ParameterSetRegistry, LoadsWhatWasSaved)
{
    CQelParameterSet set = sample();
    ParameterItem f;
    f.type = PARAM_FLOAT;
    f.value.fltVal = 1.5f;
    EXPECT_TRUE(set->SetItem(kFloatItem, &f)); // floats are saved as 0 and skipped on loading
    ASSERT_TRUE(set->SaveToRegistry(0, kBase, FALSE, 0));
    {
        CQelRegistry reg; // a value with item id 0 is ignored
        ASSERT_TRUE(reg.SetRegistryKey(u"Software\\Test\\B\\00003050", HKEY_CURRENT_USER));
        ASSERT_TRUE(reg.WriteDwordValue(nullptr, u"00000000-0004", 5));
    }
    CQelParameterSet back = registryMakeSet(0x3050);
    ASSERT_TRUE(back->LoadFromRegistry(0, 0, kBase, FALSE, 0));
    // The float was not loaded, so it has to leave the original before the two can be equal.
    set->RemoveItem(kFloatItem);
    EXPECT_TRUE(back->IsEqual(set.Get(), nullptr));
    // The five sample items: neither the float nor the value with item id 0 adds to the count.
    EXPECT_EQ(back->GetCount(), 5);

    CQelParameterSet missing = registryMakeSet(0x9999);
    EXPECT_FALSE(missing->LoadFromRegistry(0, 0, kBase, FALSE, 0));
}

// An item saved alone is named by its key without a type code, so the caller has to say which type
// to load. The number is saved as PARAM_INT32 and comes back as the PARAM_UINT16 asked for, still
// 7.
TEST_F(ParameterSetRegistry, SingleItems)
{
    CQelParameterSet set = sample();
    ASSERT_TRUE(set->SaveToRegistry(kTextItem, kBase, FALSE, 0));
    ASSERT_TRUE(set->SaveToRegistry(kNumberItem, nullptr, FALSE, 0)); // the default key
    EXPECT_EQ(stored(std::u16string(kBase) + u"\\00003050", u"00007000"), u"ab/6");
    EXPECT_FALSE(set->SaveToRegistry(kNestedItem, kBase, FALSE, 0)); // nested sets, arrays: no
    EXPECT_FALSE(set->SaveToRegistry(0x1234, kBase, FALSE, 0));      // absent

    CQelParameterSet back = registryMakeSet(0x3050);
    ASSERT_TRUE(back->LoadFromRegistry(kTextItem, PARAM_STRING, kBase, FALSE, 0));
    ASSERT_TRUE(back->LoadFromRegistry(kNumberItem, PARAM_UINT16, nullptr, FALSE, 0));
    EXPECT_EQ(std::u16string(ParamGetString(back, kTextItem)), u"ab");
    ParameterItem item;
    ASSERT_TRUE(back->GetItem(kNumberItem, &item));
    EXPECT_EQ(item.type, PARAM_UINT16);
    EXPECT_EQ(item.value.lVal, 7);
    // The value is there, but a float cannot be asked for; the next call fails because nothing was
    // stored.
    EXPECT_FALSE(back->LoadFromRegistry(kNumberItem, PARAM_FLOAT, nullptr, FALSE, 0));
    EXPECT_FALSE(back->LoadFromRegistry(kAbsentItem, PARAM_INT32, nullptr, FALSE, 0));
}

TEST_F(ParameterSetRegistry, ACrashDuringSaveKeepsTheOldSettings)
{
    CQelParameterSet set = sample();
    ASSERT_TRUE(set->SaveToRegistry(0, kBase, FALSE, 0));
    // The block runs in a child process, where the probe ends it with _exit, without destructors
    // or exit handlers. Exit code 7 shows that the probe was reached during the save; a save that
    // returned normally would fail the check.
    EXPECT_EXIT(
        {
            QelSetAtomicWriteProbe([](const char*) { ::_exit(7); });
            CQelParameterSet changed = registryMakeSet(0x3050);
            ParamSetString(changed, kTextItem, u"new");
            EXPECT_TRUE(changed->SaveToRegistry(0, kBase, FALSE, 0));
        },
        ::testing::ExitedWithCode(7), "");
    QelRegistrySetFiles(user, {}); // a fresh start reads the file
    CQelParameterSet back = registryMakeSet(0x3050);
    ASSERT_TRUE(back->LoadFromRegistry(0, 0, kBase, FALSE, 0));
    EXPECT_TRUE(back->IsEqual(set.Get(), nullptr));
}

TEST_F(ParameterSetRegistry, LoadingValidatesWhatTheFileSays)
{
    // The items the files below hold.
    constexpr DWORD kHugeArrayItem = 0x7000;
    constexpr DWORD kOddTextItem = 0x7001;
    constexpr DWORD kShortArrayItem = 0x7002;
    // The entry uses the form that holds an array's count and claims 2147483647 elements without
    // supplying any.
    const std::string text = "[Software\\Test\\B\\00003050]\n"
                             "\"00007000-8001\"=dword:7FFFFFFF\n";
    ASSERT_EQ(QelWriteFileAtomic(user, text.data(), text.size()), 0);
    QelRegistrySetFiles(user, {});
    CQelParameterSet huge = registryMakeSet(0x3050);
    EXPECT_FALSE(huge->LoadFromRegistry(0, 0, kBase, FALSE, 0)); // refused, nothing allocated
    EXPECT_FALSE(huge->HasItem(kHugeArrayItem));

    // A text of an odd number of bytes without terminator is cut to whole units.
    const std::string odd = "[Software\\Test\\B\\00003050]\n"
                            "\"00007001-0001\"=hex:61,00,62\n"
                            "[Software\\Test\\B\\00003050\\00007002=0002]\n"
                            "\"00000005=0004\"=dword:00000001\n" // index beyond the count: skipped
                            "\"00000001=0004\"=dword:00000002\n"
                            "\"00000000=0004\"=dword:00000003\n"
                            "[Software\\Test\\B\\00003050]\n"
                            "\"00007002-8001\"=dword:00000002\n";
    ASSERT_EQ(QelWriteFileAtomic(user, odd.data(), odd.size()), 0);
    QelRegistrySetFiles(user, {});
    CQelParameterSet set = registryMakeSet(0x3050);
    ASSERT_TRUE(set->LoadFromRegistry(0, 0, kBase, FALSE, 0));
    EXPECT_EQ(std::u16string(ParamGetString(set, kOddTextItem)), u"a");
    CQelParameterArrayPtr array;
    ASSERT_TRUE(ParamGetArray(set, kShortArrayItem, array));
    EXPECT_EQ(array->GetCount(), 2);
    ParameterItem item;
    ASSERT_TRUE(array->GetAt(1, &item));
    EXPECT_EQ(item.value.lVal, 2);
}

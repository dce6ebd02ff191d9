#include "commands/actionmodule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

TEST(ActionModule, TheViewerModulePublishesOneGroupOf46Commands)
{
    CZorActionRuzuModule module;
    ActionGroup* table = module.GetActionTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(module.GetActionTable(), table); // static

    int groups = 0;
    for (const ActionGroup* g = table; g->entries; ++g)
        ++groups;
    ASSERT_EQ(groups, 1);
    EXPECT_STREQ(table[0].name, "SlideRuzu");
    EXPECT_EQ(table[0].captionId, 374u);
    EXPECT_EQ(table[1].name, nullptr);
    EXPECT_EQ(table[1].captionId, 0u);

    int entries = 0;
    for (const ActionTableEntry* e = table[0].entries; e->firstId != 0; ++e) {
        ++entries;
        if (e->lastId) {
            EXPECT_GT(e->lastId, e->firstId) << e->actionName;
        }
        EXPECT_EQ(e->condition0, 0u);
        // Class names are "A" + the action name where the table gives none.
        const std::string name = e->actionName, cls = e->className;
        if (name != "Homepage" && name != "Print" && name != "RuzuRemoveMemo") {
            EXPECT_EQ(cls, "A" + name);
        }
    }
    EXPECT_EQ(entries, 46);
    const ActionTableEntry* e = table[0].entries;
    EXPECT_EQ(e[8].firstId, 35073u);
    EXPECT_EQ(e[8].lastId, 35327u);
    EXPECT_STREQ(e[19].className, "ARuzuRemoveMeno");
    EXPECT_EQ(e[19].condition1, 0x20000040u);
    EXPECT_EQ(e[31].flags, 0x4000000u);
    EXPECT_STREQ(e[38].actionName, e[37].actionName); // "RuzuGoto" twice
}

#include "platform/win/resource.h"

TEST(ActionModule, CommandIdsByName)
{
    CZorActionRuzuModule module;
    DWORD base = 0x8000;
    ASSERT_EQ(module.Init(nullptr, &base), 1);
    EXPECT_EQ(base, 0x8000u); // nothing of this table is relocated
    const struct
    {
        const char* name;
        UINT id;
    } cases[] = {
        {"RuzuGoToNavigatorPage254", 35327},
        {"RuzuGoToNavigatorPage255", 0}, // past the range
        {"RuzuGoToNavigatorPage", 0},    // a range needs its digits
        {"RuzuGoToNavigatorPage0", 35073},
        // The range names its commands "RuzuGoto0" and "RuzuGoto1"; the plain
        // name is the single command's, as GetCommandName names it.
        {"RuzuGoto", 34520},
        {"RuzuGoto0", 34501},
        {"RuzuGoto1", 34502},
        {"RuzuPage4", 34509},
        {"RuzuPage5", 0},
        {"RuzuPageX4", 0}, // the prefix must be the entry's whole name
        {"RuzuPag4", 0},
        {"OpenDocumentViewer", 34560},
        {"RuzuRemoveMemo", 34512},
        {"BuyProduct", 53483},
        {"R1", 0}, // two characters are never split
        {"RuzuGoToNavigatorPage99999999999", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(module.FindCommandId(c.name), c.id) << c.name;
}

TEST(ActionModule, EntriesWalkNamesAndTexts)
{
    QelLoadProgramStringTable();
    IQelActionModule* face = CreateActionRuzuModule().release();
    ASSERT_NE(face, nullptr);
    DWORD base = 0x8000;
    face->Init(nullptr, &base);
    ActionPosition position = face->HasEntries();
    EXPECT_EQ(position, 1u);
    int count = 0;
    while (position) {
        UINT last = 0xFFFF;
        const ActionPosition here = position;
        const UINT first = face->GetNextEntry(&position, &last);
        ASSERT_NE(first, 0u);
        ASSERT_NE(face->GetEntry(here), nullptr);
        EXPECT_EQ(face->GetEntry(here)->lastId, last);
        // Every command's name leads back to it.
        for (UINT id = first; id <= (last ? last : first); ++id) {
            char name[64];
            face->GetCommandName(here, id, name, sizeof name);
            EXPECT_EQ(face->FindCommandId(name), id) << name;
        }
        EXPECT_STREQ(face->GetGroupName(here), "SlideRuzu");
        ++count;
    }
    EXPECT_EQ(count, 46);
    EXPECT_EQ(face->GetEntry(47), nullptr);
    EXPECT_EQ(face->GetEntry(0), nullptr);

    char name[64];
    face->GetCommandName(9, 35073, name, sizeof name);
    EXPECT_STREQ(name, "RuzuGoToNavigatorPage0");
    face->GetCommandName(9, 35080, name, sizeof name);
    EXPECT_STREQ(name, "RuzuGoToNavigatorPage7");
    face->GetCommandName(2, 34562, name, sizeof name);
    EXPECT_STREQ(name, "RunShowsViewer");
    // Too small for the name and a number: the name, cut.
    char small[8];
    face->GetCommandName(9, 35073, small, sizeof small);
    EXPECT_STREQ(small, "RuzuGoT");

    // Flags are published without their high byte; the disabled mark.
    EXPECT_EQ(face->GetEntryFlags(32), 0u); // RuzuAutoTransition: 0x4000000
    EXPECT_EQ(face->GetEntryFlags(5), 0xdu);
    EXPECT_EQ(face->IsEntryDisabled(33), 0);
    face->SetEntryDisabled(33, 1);
    EXPECT_EQ(face->IsEntryDisabled(33), 1);
    face->SetEntryDisabled(33, 0);
    EXPECT_EQ(face->IsEntryDisabled(33), 0);

    WCHAR text[256];
    EXPECT_EQ(face->LoadGroupCaption("SlideRuzu", text, 256), 1);
    EXPECT_EQ(std::u16string(text), u"Slide Show");
    EXPECT_EQ(face->LoadGroupCaption("Other", text, 256), 0);
    EXPECT_EQ(text[0], 0);
    // A range whose id has no text of its own takes its first id's.
    ASSERT_EQ(face->LoadEntryText(9, 35100, text, 256), 1);
    EXPECT_EQ(std::u16string(text).substr(0, 5), u"Slide");
    face->Release();
}

namespace ActionModuleTest {

// A module whose ids lie where the manager relocates them.
ActionTableEntry g_entries[] = {
    {0xDC00, 0xDC03, "Pick", "AOpenDocumentViewer", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {0xDC10, 0, "Single", "AOpenDocumentViewer", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {0x9000, 0, "Fixed", "AOpenDocumentViewer", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};
ActionTableEntry g_empty[] = {
    {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};
ActionTableEntry g_more[] = {
    {0x9100, 0, "More", "AOpenDocumentViewer", nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
    {0, 0, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr, nullptr},
};
ActionGroup g_groups[] = {
    {"First", 0, g_entries},
    {"Empty", 0, g_empty},
    {"Third", 0, g_more},
    {nullptr, 0, nullptr},
};
QelActionModuleInfo g_info = {u"Test.Relocated", {0, 0}, nullptr, nullptr};

class Relocated final : public CQelActionModule
{
public:
    ActionGroup* GetActionTable() override { return g_groups; }
    const QelActionModuleInfo* GetModuleInfo() override { return &g_info; }
};

} // namespace ActionModuleTest

TEST(ActionModule, RelocatesItsIdsByTheBase)
{
    using namespace ActionModuleTest;
    // The module relocates its own table: the table is put back afterwards,
    // so that the test finds it as written when it runs again.
    struct Restore
    {
        ActionTableEntry saved[4];
        Restore() { std::copy(std::begin(g_entries), std::end(g_entries), saved); }
        ~Restore() { std::copy(std::begin(saved), std::end(saved), g_entries); }
    } restore;
    Relocated module;
    DWORD base = 0x8000;
    ASSERT_EQ(module.Init(nullptr, &base), 1);
    EXPECT_EQ(g_entries[0].firstId, 0xDC00u + 0x8000u);
    EXPECT_EQ(g_entries[0].lastId, 0xDC03u + 0x8000u);
    EXPECT_EQ(g_entries[1].firstId, 0xDC10u + 0x8000u);
    EXPECT_EQ(g_entries[2].firstId, 0x9000u);
    EXPECT_EQ(base, 0xDC10u + 0x8000u + 1);
    EXPECT_EQ(module.FindCommandId("Pick2"), 0xDC02u + 0x8000u);
    // The walk skips the empty group.
    ActionPosition position = 3;
    EXPECT_EQ(module.GetNextEntry(&position, nullptr), 0x9000u);
    EXPECT_EQ(position, (2u << 16) | 1u);
    EXPECT_EQ(module.GetNextEntry(&position, nullptr), 0x9100u);
    EXPECT_EQ(position, 0u);
}

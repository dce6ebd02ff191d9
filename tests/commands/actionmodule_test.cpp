#include "commands/actionmodule.h"

#include <gtest/gtest.h>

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

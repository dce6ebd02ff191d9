// The command information registry: names, image indexes and descriptors
// by command id, on a registry of the test's own over a module whose string
// resources the test registers.
#include "frame/controls/commandinfo.h"
#include "platform/win/resource.h"

#include <gtest/gtest.h>

#include <string>

namespace CommandInfoTest {

struct Module
{
    HMODULE handle = reinterpret_cast<HMODULE>(0x7A510000);
    Module()
    {
        QelRegisterStringResource(handle, 34560, u"Open\nOpens a presentation\nOpen");
        QelRegisterStringResource(handle, 34564, u"Print");
    }
    ~Module() { QelUnregisterStringResources(handle); }
};

TEST(CommandInfo, ResolvesNameImageAndDescriptorOnce)
{
    Module module;
    CQelCommandInfoRegistry registry(module.handle);
    EXPECT_TRUE(registry.LoadCtrlItemDescs());
    // The built-in rows (the program's own come with the descriptor it
    // registers).
    EXPECT_EQ(registry.GetDescCount(), 12u);

    CQelCommandInfo* open = registry.FindOrCreateCommandInfo(34560);
    ASSERT_NE(open, nullptr);
    // The name is the resource's first line; the prompt and tip stay out.
    EXPECT_EQ(std::u16string(open->name.GetString()), u"Open");
    EXPECT_EQ(open->desc, nullptr);
    EXPECT_GE(open->imageIndex, 0);
    EXPECT_EQ(std::u16string(registry.FindOrCreateCommandInfo(34564)->name.GetString()), u"Print");

    // Asking again gives the same record and makes none.
    const size_t records = registry.GetRecordCount();
    EXPECT_EQ(registry.FindOrCreateCommandInfo(34560), open);
    EXPECT_EQ(registry.GetRecordCount(), records);

    // No resource: an empty name and no descriptor.
    CQelCommandInfo* unknown = registry.FindOrCreateCommandInfo(4711);
    EXPECT_TRUE(unknown->name.IsEmpty());
    EXPECT_EQ(unknown->desc, nullptr);
}

TEST(CommandInfo, DescriptorsByIdFirstMatchWins)
{
    Module module;
    CQelCommandInfoRegistry registry(module.handle);
    registry.LoadCtrlItemDescs();
    struct Case
    {
        int id;
        int type;
        uint32_t style;
    };
    const Case cases[] = {
        {-1, 7, 0}, {1, 2, 0}, {24192, 14, 0}, {24113, 11, 0x00100000}, {24197, 37, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CQelCommandInfo* info = registry.FindOrCreateCommandInfo(c.id);
        ASSERT_NE(info->desc, nullptr);
        EXPECT_EQ(info->desc->type, c.type);
        EXPECT_EQ(info->desc->style, c.style);
    }
    EXPECT_EQ(registry.FindOrCreateCommandInfo(23345)->desc->param[2], 22221u);

    // A table appended later does not override a loaded row.
    const QelCtrlItemDesc extra[] = {{1, 0, 0, 32, 0, 0, {}}, {0, 0, 0, 0, 0, 0, {}}};
    registry.AppendCtrlItemDescs(extra);
    EXPECT_EQ(registry.FindDesc(1)->type, 2);
}

TEST(CommandInfo, RecordBeforeLoadingKeepsNoDescriptor)
{
    Module module;
    CQelCommandInfoRegistry registry(module.handle);
    CQelCommandInfo* early = registry.FindOrCreateCommandInfo(24192);
    registry.LoadCtrlItemDescs();
    EXPECT_EQ(registry.FindOrCreateCommandInfo(24192), early);
    EXPECT_EQ(early->desc, nullptr);
}

TEST(CommandInfo, DetachedRecordIsNotEntered)
{
    Module module;
    CQelCommandInfoRegistry registry(module.handle);
    registry.LoadCtrlItemDescs();
    const QelCtrlItemDesc desc{34564, 30, 0, 32, 0, 0x10000000, {}};
    const std::unique_ptr<CQelDetachedCommandInfo> record = registry.CreateCommandInfoFromDesc(desc);
    ASSERT_NE(record, nullptr);
    const CQelCommandInfo* detached = &record->info;
    EXPECT_EQ(std::u16string(detached->name.GetString()), u"Print");
    ASSERT_NE(detached->desc, nullptr);
    EXPECT_EQ(detached->desc->type, 32);
    EXPECT_EQ(registry.GetRecordCount(), 0u);
    CQelCommandInfo* own = registry.FindOrCreateCommandInfo(34564);
    EXPECT_NE(own, detached);
    EXPECT_EQ(own->desc, nullptr);
}

TEST(CommandInfo, LongNameIsCutNotOverrun)
{
    Module module;
    const std::u16string longName(3000, u'x');
    QelRegisterStringResource(module.handle, 34566, longName.c_str());
    CQelCommandInfoRegistry registry(module.handle);
    CQelCommandInfo* info = registry.FindOrCreateCommandInfo(34566);
    EXPECT_EQ(info->name.GetLength(), 1023);
}

TEST(CommandInfo, ProcessRegistryIsSingle)
{
    CQelCommandInfoRegistry* registry = GetCommandInfoRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(GetCommandInfoRegistry(), registry);
    EXPECT_EQ(registry->GetResourceModule(), QelGetProgramInstance());
}

} // namespace CommandInfoTest

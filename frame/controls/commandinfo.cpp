#include "frame/controls/commandinfo.h"

#include "frame/core/stores/imageset.h"
#include "platform/win/resource.h"

#include <memory>

namespace QelCommandInfoImpl {

// The frame's own items: separator, gripper, chevron, the group entry,
// tear-off strip, pager glyph, two frame glyphs, the corner glyph, the
// edit field and the two resize grips.
constexpr QelCtrlItemDesc kFrameDescs[] = {
    {1, 2, 2, 2, 0, 0, {}},        {24192, 2, 2, 14, 0, 0, {}},
    {24193, 2, 2, 15, 0, 0, {}},   {-1, 0, 0, 7, 0, 0, {}},
    {24194, 8, 8, 18, 0, 0, {}},   {24109, 0, 0, 28, 0, 0, {}},
    {23303, 0, 0, 29, 0, 0, {}},   {23345, 0, 0, 30, 0, 0, {0, 0, 22221, 0, 0, 0, 0, 0, 0, 0}},
    {23304, 0, 0, 4, 0, 0, {}},    {24113, 0, 0, 11, 0, 0x00100000, {}},
    {24196, 10, 10, 37, 0, 0, {}}, {24197, 10, 10, 37, 0, 1, {}},
    {0, 0, 0, 0, 0, 0, {}},
};

constexpr int kNameBufferSize = 1024;

} // namespace QelCommandInfoImpl

const QelCtrlItemDesc* GetFrameCtrlItemDescs()
{
    return QelCommandInfoImpl::kFrameDescs;
}

CQelCommandInfoRegistry::CQelCommandInfoRegistry(HMODULE resourceModule) : m_module(resourceModule) {}

// Descriptors belong to the static tables; records own only their names.
CQelCommandInfoRegistry::~CQelCommandInfoRegistry() = default;

void CQelCommandInfoRegistry::AppendCtrlItemDescs(const QelCtrlItemDesc* table)
{
    if (!table) return;
    for (const QelCtrlItemDesc* row = table; row->id != 0; ++row)
        m_descs.push_back(row);
}

bool CQelCommandInfoRegistry::LoadCtrlItemDescs()
{
    m_descs.clear();
    AppendCtrlItemDescs(GetFrameCtrlItemDescs());
    AppendCtrlItemDescs(GetDefaultToolbarSetInfo().itemDescs);
    return true;
}

const QelCtrlItemDesc* CQelCommandInfoRegistry::FindDesc(int id) const
{
    for (const QelCtrlItemDesc* desc : m_descs)
        if (desc->id == id) return desc;
    return nullptr;
}

CQelStringW CQelCommandInfoRegistry::LoadCommandName(int id) const
{
    // A fixed buffer as the resource layer fills it: a longer text is cut
    // to 1023 characters, never written past the buffer.
    const auto buffer = std::make_unique<WCHAR[]>(QelCommandInfoImpl::kNameBufferSize);
    // The program's own texts are read from its string table on first use:
    // a name never depends on whether something else read the table before.
    if (m_module == QelGetProgramInstance()) QelLoadProgramStringTable();
    const int length = id > 0 && id <= 0xFFFF ? LoadResourceString(m_module, UINT(id), buffer.get(),
                                                                   QelCommandInfoImpl::kNameBufferSize)
                                              : 0;
    if (length <= 0) return CQelStringW();
    int end = 0;
    while (end < length && buffer[size_t(end)] != u'\n')
        ++end;
    return CQelStringW(buffer.get(), end);
}

int CQelCommandInfoRegistry::LookUpImageIndex(int id)
{
    IQelTBImageSet* set = GetImageSetRegistry().GetCurrentImageSet();
    if (!set) {
        EnsureImageSetForSkin();
        set = GetImageSetRegistry().GetCurrentImageSet();
    }
    return set ? set->FindButtonImageIndex(UINT(id), 0) : 0;
}

CQelCommandInfo* CQelCommandInfoRegistry::CreateCommandInfo(int id)
{
    auto record = std::make_unique<CQelCommandInfo>();
    record->id = id;
    record->imageIndex = LookUpImageIndex(id);
    record->name = LoadCommandName(id);
    record->desc = const_cast<QelCtrlItemDesc*>(FindDesc(id));
    m_records.push_back(std::move(record));
    return m_records.back().get();
}

CQelCommandInfo* CQelCommandInfoRegistry::FindOrCreateCommandInfo(int id)
{
    for (const std::unique_ptr<CQelCommandInfo>& record : m_records)
        if (record->id == id) return record.get();
    return CreateCommandInfo(id);
}

std::unique_ptr<CQelDetachedCommandInfo>
CQelCommandInfoRegistry::CreateCommandInfoFromDesc(const QelCtrlItemDesc& desc)
{
    auto record = std::make_unique<CQelDetachedCommandInfo>(desc);
    record->info.id = desc.id;
    record->info.imageIndex = LookUpImageIndex(desc.id);
    record->info.name = LoadCommandName(desc.id);
    return record;
}

CQelCommandInfoRegistry* GetCommandInfoRegistry()
{
    // Made on first use and freed at exit with its records.
    static CQelCommandInfoRegistry registry(QelGetProgramInstance());
    return &registry;
}

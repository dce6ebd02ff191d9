// The registry of table styles by id (a GUID), the loader that fills it from
// a style list file, and the gallery of the built-in style ids.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"
#include "foundation/type/uncopyable.h"
#include "platform/base/wintypes.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Qel::Shape::Table {

class TableStyle;
using TableStylePtr = Memory::SharePtr<TableStyle>;

// Ids order by their 16 stored bytes.
struct GuidOrder
{
    bool operator()(const GUID& a, const GUID& b) const;
};
using TableStyleMap = std::map<GUID, TableStylePtr, GuidOrder>;

// Fills a styles map from a file; the application's loader reads DrawingML
// table style lists.
class TableStylesLoader : Qel::Type::Uncopyable
{
public:
    virtual ~TableStylesLoader() = default;
    virtual void Load(const CQelStringW& path, TableStyleMap& styles) = 0;
};

class TableStyleList
{
public:
    // No styles, the built-in default id, not loaded; the loader may be empty.
    TableStyleList(const Memory::SharePtr<TableStylesLoader>& loader, const CQelStringW& path);
    TableStyleList(const TableStyleList&) = delete;
    TableStyleList& operator=(const TableStyleList&) = delete;
    ~TableStyleList();

    [[nodiscard]] static Memory::SharePtr<TableStyleList>
    Create(const Memory::SharePtr<TableStylesLoader>& loader, const CQelStringW& path);

    // The style of the id, else the default id's style, else empty; the
    // list is loaded first when it is empty or not loaded yet.
    TableStylePtr FindStyle(const GUID& id);
    // The style stored under exactly this id (no loading, no default).
    TableStylePtr FindOwnStyle(const GUID& id) const;
    // Adds the pair when the id is absent; the first style stored under an
    // id stays.
    void Insert(const GUID& id, const TableStylePtr& style);
    // Reads the styles through the loader once; without a loader the list
    // stays not loaded.
    void Load();

    GUID defaultId;
    TableStyleMap styles;
    Memory::SharePtr<TableStylesLoader> loader;
    CQelStringW path;
    bool loaded = false;
};

using TableStyleListPtr = Memory::SharePtr<TableStyleList>;

// The id of the built-in default style, "{01A66EDD-3DAB-4C5B-A090-DC80EC1FD486}".
GUID DefaultTableStyleId();

// The 77 ids of the built-in style gallery in four groups (14, 21, 28 and 14
// ids), built on first use.
class TableStyleGallery
{
public:
    using Group = std::vector<GUID>;

    // (group, index) of the first group holding the id, (-1, -1) for none.
    static std::pair<int, int> Find(const GUID& id);
    // The group at the index; an index outside throws std::out_of_range "GetAt".
    static Memory::SharePtr<Group> GetGroup(int index);
    static int GetGroupCount();
};

} // namespace Qel::Shape::Table

// Settings objects of the show's user interface: each saves itself into a
// parameter set and loads itself back through the parameter-set binder,
// whose tables are the format.
//
// CZorRuzuUIShowsConfig is the list of shows that the run-shows command
// keeps while several presentations are opened together: one entry per
// opened document with its file name and the handle the command knows it
// by. The handle is a number the command gives out itself (never an
// address), so a list read back from a set can only name documents the
// command still holds.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <vector>

class CQelParameterSet;

namespace Stsa {

// The items of a show entry's set: the file name and the document's handle.
namespace ZorRuzuShowsEntryKey {
constexpr DWORD Name = 0x7000;
constexpr DWORD Document = 0x7001;
} // namespace ZorRuzuShowsEntryKey

// The set the list of shows is kept in while its documents are open.
constexpr DWORD kRuzuShowsListSetId = 12469;

// The items of the list's set: the flag, the entries and the integers.
namespace ZorRuzuShowsKey {
constexpr DWORD Flag = 0x7000;
constexpr DWORD Entries = 0x7001;
constexpr DWORD Values = 0x7002;
} // namespace ZorRuzuShowsKey

class IZorRuzuUIProperty
{
public:
    virtual ~IZorRuzuUIProperty() = default;
    // False when there is no set (or the object could not be written).
    virtual bool SaveTo(const CQelParameterSet& set) = 0;
    virtual bool LoadFrom(const CQelParameterSet& set) = 0;
};

// One show of the list.
class CZorRuzuUIShowsItem final : public IZorRuzuUIProperty
{
public:
    CZorRuzuUIShowsItem() = default;
    CZorRuzuUIShowsItem(const CQelStringW& name, DWORD document) : m_fields{name, document} {}

    // Item 0x7000 the name (a string), 0x7001 the handle (an unsigned 32-bit
    // integer).
    bool SaveTo(const CQelParameterSet& set) override;
    bool LoadFrom(const CQelParameterSet& set) override;

    const CQelStringW& GetName() const { return m_fields.name; }
    DWORD GetDocument() const { return m_fields.document; }

    struct Fields
    {
        CQelStringW name;
        DWORD document = 0;
    };

private:
    Fields m_fields;
};

// The list of shows.
class CZorRuzuUIShowsConfig final : public IZorRuzuUIProperty
{
public:
    // Item 0x7000 the flag (a signed 8-bit integer), 0x7001 the entries (an
    // array of nested sets of id 12470, one per entry in order), 0x7002 the
    // integers (an array of unsigned 32-bit integers). Loading keeps the
    // entries or integers when the set has no array for them.
    bool SaveTo(const CQelParameterSet& set) override;
    bool LoadFrom(const CQelParameterSet& set) override;

    void AddEntry(const CZorRuzuUIShowsItem& item) { m_fields.entries.push_back(item); }
    const std::vector<CZorRuzuUIShowsItem>& GetEntries() const { return m_fields.entries; }
    int8_t GetFlag() const { return m_fields.flag; }
    void SetFlag(int8_t flag) { m_fields.flag = flag; }
    const std::vector<int32_t>& GetValues() const { return m_fields.values; }
    void SetValues(const std::vector<int32_t>& values) { m_fields.values = values; }

    struct Fields
    {
        int8_t flag = 0;
        std::vector<CZorRuzuUIShowsItem> entries;
        std::vector<int32_t> values;
    };

private:
    Fields m_fields;
};

} // namespace Stsa

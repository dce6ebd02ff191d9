/*
 * Walks the bytes of an Office drawing into a tree of records, writes shapes, groups, rules and
 * property tables back to bytes, and answers property, colour and connector lookups. Control runs
 * from the top: CMSDODrawing::Parse takes the bytes, the top-level walk hands containers to the
 * drawing group and the page, and these build the blips, shapes, nested groups and rules. The
 * records point into the drawing's byte vector, so they are valid only until its next Parse or its
 * end. The Serialize methods are meant to be called twice, first without a buffer for the size,
 * then with one.
 */
#include "formats/officedrawing/msdorecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Writes byte by byte in little-endian order, whatever the host's order. The instance has 12 bits,
// and the shift drops higher ones. Version 0x0F, instance 0 and type 0xF004 give 0F 00 04 F0, then
// the length.
void PutMsdoHeader(uint8_t* out, uint8_t version, uint16_t instance, uint16_t type, uint32_t length)
{
    const uint16_t first = uint16_t((instance << 4) | (version & 0x0F));
    out[0] = uint8_t(first);
    out[1] = uint8_t(first >> 8);
    out[2] = uint8_t(type);
    out[3] = uint8_t(type >> 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = uint8_t(length >> (8 * i));
}

// The complex data of an array property whose elements are two 16-bit
// numbers: 6 more bytes than the entry says.
bool HasShortArrayElements(uint16_t id, const uint8_t* data, uint64_t available)
{
    // The word at offset 4 is the element size, and 0xFFF0 there marks the 4-byte elements. Ten
    // vertices may be stored with the value 40 but take 46 bytes; without the correction the next
    // complex entry would be read 6 bytes too early.
    return (id == 325 || id == 337) && available >= 6 && MsdoRead16(data + 4) == 0xFFF0;
}

// An inclusive range of ids that share one default, so 466 to 469 all give 1.
struct MsdoDefault
{
    uint16_t first;
    uint16_t last;
    uint32_t value;
};

// Defaults that differ from 0.
constexpr MsdoDefault kMsdoDefaults[] = {
    {129, 129, 91440},   {131, 131, 91440},      {130, 130, 45720},    {132, 132, 45720},
    {264, 264, 0x10000}, {385, 385, 0xFFFFFF},   {387, 387, 0xFFFFFF}, {386, 386, 0x10000},
    {388, 388, 0x10000}, {412, 412, 0x40000003}, {459, 459, 9525},     {466, 469, 1},
};

// The array header of a complex property (count, allocated, element size)
// with the bytes of its elements; false when it does not fit.
bool MsdoArray(const CMSDOPropertyTable::Entry* entry, uint32_t& count, uint32_t& elementSize,
               const uint8_t*& elements, uint32_t& available)
{
    if (!entry || !entry->complexData || entry->complexSize < 6) return false;
    // The count is passed on as stored, so callers must limit it by the available bytes before
    // they read elements.
    count = MsdoRead16(entry->complexData);
    elementSize = MsdoRead16(entry->complexData + 4);
    elements = entry->complexData + 6;
    available = entry->complexSize - 6;
    return true;
}

} // namespace

uint16_t MsdoRead16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

uint32_t MsdoRead32(const uint8_t* bytes)
{
    // The widening to 32 unsigned bits comes before the shift, because a top byte of 0x80 or more
    // would otherwise reach the sign bit of an int.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

size_t MsdoRecord::CopyTo(uint8_t* buffer, size_t size) const
{
    // An absent record contributes nothing, so CMSDOShape::Serialize can call this on each slot
    // without a test.
    if (!header) return 0;
    const size_t needed = size_t(length) + 8;
    if (!buffer) return needed;
    if (size < needed) return 0;
    // The data directly follows the header in the source, so one copy takes both.
    std::memcpy(buffer, header, needed);
    return needed;
}

// -- property tables ---------------------------------------------------------

int CMSDOPropertyTable::Parse(const MsdoRecord& record)
{
    m_record = record;
    m_entries.clear();
    m_byId.clear();
    // The instance holds the entry count, limited here to the entries that fit: an instance of 10
    // in a record of 30 bytes reads 5.
    const uint32_t count = std::min<uint32_t>(record.instance, record.length / 6);
    // Complex data begins behind the last entry. It carries no offsets, so this position must
    // advance by the exact size of each block.
    uint64_t next = uint64_t(count) * 6;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* at = record.data + size_t(i) * 6;
        const uint16_t key = MsdoRead16(at);
        Entry entry;
        entry.id = uint16_t(key & 0x3FFF);
        entry.blipId = (key & 0x4000) != 0;
        entry.complex = (key & 0x8000) != 0;
        entry.value = MsdoRead32(at + 2);
        if (entry.complex) {
            const uint64_t available = next < record.length ? record.length - next : 0;
            const uint8_t* data = record.data + next;
            // Kept in 64 bits so that a value near the 32-bit limit cannot wrap when 6 is added
            // and then pass the check below.
            uint64_t size = entry.value;
            if (HasShortArrayElements(entry.id, data, available)) size += 6;
            if (size <= available) {
                entry.complexData = data;
                entry.complexSize = uint32_t(size);
                next += size;
            } else {
                // Data that runs past the record: this entry and the
                // complex entries after it have none.
                next = record.length;
            }
        }
        // emplace keeps the first index when an id occurs twice. The later entry still goes into
        // the list, so Serialize writes both.
        m_byId.emplace(entry.id, m_entries.size());
        m_entries.push_back(entry);
    }
    return 1;
}

const CMSDOPropertyTable::Entry* CMSDOPropertyTable::Find(uint32_t id) const
{
    // The mask removes the two flag bits, so a raw key from the file finds its entry too.
    const auto found = m_byId.find(uint16_t(id & 0x3FFF));
    return found == m_byId.end() ? nullptr : &m_entries[found->second];
}

bool CMSDOPropertyTable::HasLineProperties() const
{
    // The map is ordered, so one lookup finds the smallest id from 448 up. With ids 385 and 459 it
    // lands on 459 and the answer is true; with 385 and 512 it is false.
    const auto first = m_byId.lower_bound(448);
    return first != m_byId.end() && first->first <= 511;
}

size_t CMSDOPropertyTable::Serialize(uint8_t* buffer, size_t size) const
{
    uint64_t length = uint64_t(m_entries.size()) * 6;
    for (const Entry& e : m_entries)
        if (e.complexData) length += e.complexSize;
    // Keeps the data length plus the 8-byte header within 32 bits, the width of the length field
    // of an enclosing container.
    if (length > UINT32_MAX - 8) return 0;
    const size_t needed = size_t(length) + 8;
    if (!buffer) return needed;
    if (size < needed) return 0;
    // The instance is the number of entries held, which can be lower than the one read when Parse
    // limited it. A table without a source record is written as 0xF00B.
    PutMsdoHeader(buffer, m_record.version, uint16_t(m_entries.size()),
                  m_record.Present() ? m_record.type : 0xF00B, uint32_t(length));
    uint8_t* out = buffer + 8;
    for (const Entry& e : m_entries) {
        const uint16_t key = uint16_t(e.id | (e.blipId ? 0x4000 : 0) | (e.complex ? 0x8000 : 0));
        out[0] = uint8_t(key);
        out[1] = uint8_t(key >> 8);
        // Writes the stored value, not complexSize. For arrays of 4-byte elements the two differ
        // by 6, and Parse adds that difference again on reading.
        for (int i = 0; i < 4; ++i)
            out[2 + i] = uint8_t(e.value >> (8 * i));
        out += 6;
    }
    // The blocks must follow in entry order, since Parse finds each one by adding up the sizes
    // before it.
    for (const Entry& e : m_entries) {
        if (!e.complexData) continue;
        std::memcpy(out, e.complexData, e.complexSize);
        out += e.complexSize;
    }
    return needed;
}

// -- shapes and groups -------------------------------------------------------

CMSDOShape::~CMSDOShape()
{
    // The path is empty unless a payload was written, and then there is no file to delete. A
    // failed removal is ignored.
    if (!olePath.empty()) std::remove(olePath.c_str());
}

// Records may come in any order, and a later record of the same type replaces the earlier one. The
// depth is unused because a shape holds no nested shapes.
int CMSDOShape::Parse(const uint8_t* data, uint32_t length, int)
{
    WalkMsdoRecords(data, length, [this](const MsdoRecord& r) {
        // Keeps the raw record beside the parsed table: lookups use the table, while Serialize
        // copies the record. A change to the table alone does not reach the output.
        const auto table = [&r](MsdoRecord& slot, std::unique_ptr<CMSDOPropertyTable>& into) {
            slot = r;
            into = std::make_unique<CMSDOPropertyTable>();
            into->Parse(r);
        };
        switch (r.type) {
        case 0xF009:
            groupCoordinates = r;
            break;
        case 0xF00A:
            shape = r;
            break;
        case 0xF00B:
            table(propertyRecord, properties);
            break;
        case 0xF00C:
            text = r;
            break;
        case 0xF00D:
            clientTextbox = r;
            break;
        case 0xF00E:
            anchor = r;
            break;
        case 0xF00F:
            childAnchor = r;
            break;
        case 0xF010:
            clientAnchor = r;
            break;
        case 0xF011:
            clientData = r;
            break;
        case 0xF11D:
            f11d = r;
            break;
        case 0xF11F:
            ole = r;
            break;
        case 0xF121:
            table(secondaryRecord, secondary);
            break;
        case 0xF122:
            table(tertiaryRecord, tertiary);
            break;
        default:
            break;
        }
    });
    return 1;
}

size_t CMSDOShape::Serialize(uint8_t* buffer, size_t size) const
{
    // The output order is fixed and need not match the order in the file. Record types that Parse
    // did not keep are not written.
    const MsdoRecord* order[] = {
        &groupCoordinates, &shape,       &f11d,         &propertyRecord, &secondaryRecord,
        &tertiaryRecord,   &childAnchor, &clientAnchor, &clientData,     &clientTextbox,
        &anchor,           &text,        &ole};
    uint64_t length = 0;
    for (const MsdoRecord* r : order)
        if (r->Present()) length += uint64_t(r->length) + 8;
    if (length > UINT32_MAX - 8) return 0;
    const size_t needed = size_t(length) + 8;
    if (!buffer) return needed;
    if (size < needed) return 0;
    PutMsdoHeader(buffer, 0x0F, 0, 0xF004, uint32_t(length));
    size_t at = 8;
    for (const MsdoRecord* r : order)
        at += r->CopyTo(buffer + at, size - at);
    return at;
}

uint32_t CMSDOShape::ShapeType() const
{
    return shape.Present() ? shape.instance & 0x0FFF : 0;
}

uint32_t CMSDOShape::ShapeId() const
{
    // The shape record starts with the id in bytes 0 to 3 and the flags in bytes 4 to 7, so a
    // short record can have an id while its flags read as 0.
    return shape.Present() && shape.length >= 4 ? MsdoRead32(shape.data) : 0;
}

uint32_t CMSDOShape::Flags() const
{
    return shape.Present() && shape.length >= 8 ? MsdoRead32(shape.data + 4) : 0;
}

bool CMSDOShape::ReadRect(const MsdoRecord& record, int32_t rect[4])
{
    if (!record.Present() || record.length < 16) return false;
    for (int i = 0; i < 4; ++i)
        rect[i] = int32_t(MsdoRead32(record.data + 4 * i));
    return true;
}

int CMSDOGroup::Parse(const uint8_t* data, uint32_t length, int depth)
{
    children.clear();
    WalkMsdoRecords(data, length, [this, depth](const MsdoRecord& r) {
        // A group at the limit matches neither branch and is skipped with all its contents, which
        // bounds the recursion. The page starts its group at depth 1, so depths 1 to 63 are kept.
        if (r.type == 0xF003 && depth + 1 < kMaxMsdoDepth) {
            auto group = std::make_unique<CMSDOGroup>();
            group->Parse(r.data, r.length, depth + 1);
            children.push_back(std::move(group));
        } else if (r.type == 0xF004) {
            auto shape = std::make_unique<CMSDOShape>();
            shape->Parse(r.data, r.length, depth + 1);
            children.push_back(std::move(shape));
        }
    });
    return 1;
}

size_t CMSDOGroup::Serialize(uint8_t* buffer, size_t size) const
{
    // Each child is measured by the same method that later writes it, so both passes must give the
    // same sizes. Nested groups are measured again at every level.
    uint64_t length = 0;
    for (const auto& child : children)
        length += child->Serialize(nullptr, 0);
    if (length > UINT32_MAX - 8) return 0;
    const size_t needed = size_t(length) + 8;
    if (!buffer) return needed;
    if (size < needed) return 0;
    PutMsdoHeader(buffer, 0x0F, 0, 0xF003, uint32_t(length));
    size_t at = 8;
    for (const auto& child : children)
        at += child->Serialize(buffer + at, size - at);
    return at;
}

// -- rules -------------------------------------------------------------------

uint32_t CMSDORule::Size() const
{
    // Types with a fixed size ignore the record's own length, so a 0xF012 record with 30 data
    // bytes is written with 24.
    switch (record.type) {
    case 0xF012:
        return 24;
    case 0xF013:
        return 12;
    case 0xF014:
    case 0xF017:
        return 8;
    default:
        return record.length;
    }
}

bool CMSDORule::SetData(const MsdoRecord& r)
{
    // Stored before the check because Size reads the type from it. A record that is too short is
    // cleared again, which lets Serialize copy Size() bytes without a further test.
    record = r;
    if (record.length < Size()) {
        record = MsdoRecord{};
        return false;
    }
    return true;
}

uint32_t CMSDORule::Field(int index) const
{
    // Computed in 64 bits so that a large index cannot wrap. Field 3 needs 16 bytes of data; a
    // field beyond the record reads as 0.
    if (index < 0 || !record.Present() || uint64_t(index) * 4 + 4 > record.length) return 0;
    return MsdoRead32(record.data + 4 * index);
}

size_t CMSDORule::Serialize(uint8_t* buffer, size_t size) const
{
    if (!record.Present()) return 0;
    const size_t needed = size_t(Size()) + 8;
    if (!buffer) return needed;
    if (size < needed) return 0;
    PutMsdoHeader(buffer, record.version, record.instance, record.type, Size());
    std::memcpy(buffer + 8, record.data, Size());
    return needed;
}

// -- the drawing -------------------------------------------------------------

int ParseMsdoDrawingGroup(CMSDODrawingGroup& group, const uint8_t* data, uint32_t length)
{
    WalkMsdoRecords(data, length, [&group](const MsdoRecord& r) {
        const auto table = [&r](std::unique_ptr<CMSDOPropertyTable>& into) {
            into = std::make_unique<CMSDOPropertyTable>();
            into->Parse(r);
        };
        switch (r.type) {
        case 0xF001:
            group.hasBlipStore = true;
            // A later blip store replaces the earlier one instead of adding to it.
            group.blips.clear();
            WalkMsdoRecords(r.data, r.length, [&group](const MsdoRecord& e) {
                if (e.type != 0xF007) return;
                CMSDOBlip blip;
                blip.entry = e;
                // An entry too short for the fixed part gets no name or picture but is still
                // added, so the blips after it keep their positions.
                if (e.length >= 36) {
                    blip.nameLength = e.data[33];
                    const uint64_t start = 36ull + blip.nameLength;
                    if (blip.nameLength && start <= e.length) blip.name = e.data + 36;
                    // The picture follows the 36 fixed bytes and the name. With a name of 10 bytes
                    // its header starts at 46, so the entry needs at least 54 bytes.
                    if (MsdoRead32(e.data + 20) != 0 && start + 8 <= e.length) {
                        // The embedded picture record, when it fits the entry.
                        WalkMsdoRecords(e.data + start, uint32_t(e.length - start),
                                        [&blip](const MsdoRecord& p) {
                                            // Only the first record behind the name is taken as
                                            // the picture.
                                            if (!blip.picture.Present()) blip.picture = p;
                                        });
                    }
                }
                group.blips.push_back(std::move(blip));
            });
            break;
        case 0xF006:
            group.block = r;
            // The clusters start behind the 16 fixed bytes; a shorter block leaves the pointer
            // null.
            group.clusters = r.length >= 16 ? r.data + 16 : nullptr;
            break;
        case 0xF00B:
            table(group.defaults);
            break;
        case 0xF016:
            group.f016 = r;
            break;
        case 0xF11A:
            group.colorMru = r;
            break;
        case 0xF11E:
            group.splitMenuColors = r;
            break;
        case 0xF121:
            table(group.secondary);
            break;
        case 0xF122:
            table(group.tertiary);
            break;
        default:
            break;
        }
    });
    return 1;
}

int CMSDODrawingGroup::Parse(const uint8_t* data, uint32_t length)
{
    return ParseMsdoDrawingGroup(*this, data, length);
}

int ParseMsdoDrawing(CMSDODrawingPage& page, const uint8_t* data, uint32_t length)
{
    WalkMsdoRecords(data, length, [&page](const MsdoRecord& r) {
        switch (r.type) {
        case 0xF003:
            page.group = std::make_unique<CMSDOGroup>();
            page.group->Parse(r.data, r.length, 1);
            break;
        case 0xF004:
            page.background = std::make_unique<CMSDOShape>();
            page.background->Parse(r.data, r.length, 1);
            break;
        case 0xF005:
            page.rules.clear();
            WalkMsdoRecords(r.data, r.length, [&page](const MsdoRecord& rule) {
                if (rule.type != 0xF012 && rule.type != 0xF013 && rule.type != 0xF014 &&
                    rule.type != 0xF015 && rule.type != 0xF017)
                    return;
                CMSDORule made;
                // Rules shorter than their fixed size are dropped here, so every rule on the page
                // can be serialized.
                if (made.SetData(rule)) page.rules.push_back(made);
            });
            break;
        case 0xF008:
            page.block = r;
            break;
        case 0xF118:
            page.f118 = r;
            break;
        case 0xF120:
            page.scheme = r;
            break;
        default:
            break;
        }
    });
    return 1;
}

int CMSDODrawingPage::Parse(const uint8_t* data, uint32_t length)
{
    return ParseMsdoDrawing(*this, data, length);
}

int ParseMsdoTopLevel(CMSDODrawing& drawing, const uint8_t* data, uint32_t length)
{
    WalkMsdoRecords(data, length, [&drawing](const MsdoRecord& r) {
        if (r.type == 0xF000) {
            drawing.group = std::make_unique<CMSDODrawingGroup>();
            drawing.group->Parse(r.data, r.length);
        } else if (r.type == 0xF002) {
            drawing.page = std::make_unique<CMSDODrawingPage>();
            drawing.page->Parse(r.data, r.length);
        } else if (r.type == 0xF119) {
            drawing.selection = r;
        }
    });
    return 1;
}

int CMSDODrawing::Parse(std::vector<uint8_t> bytes)
{
    // The bytes must be in their final place before the walk, because the records keep pointers
    // into them. The old tree points into the old bytes and is dropped before anything reads it.
    m_bytes = std::move(bytes);
    group.reset();
    page.reset();
    selection = MsdoRecord{};
    // Record lengths and offsets are 32-bit, so bytes beyond that range are not walked.
    const uint32_t length = uint32_t(std::min<size_t>(m_bytes.size(), UINT32_MAX));
    return ParseMsdoTopLevel(*this, m_bytes.data(), length);
}

// -- lookups -----------------------------------------------------------------

const CMSDOPropertyTable::Entry* GetMsdoProperty(const CMSDOPropertyTable* table, uint32_t id)
{
    return table ? table->Find(id) : nullptr;
}

uint32_t MsdoPropertyDefault(uint32_t id)
{
    for (const MsdoDefault& d : kMsdoDefaults)
        if (id >= d.first && id <= d.last) return d.value;
    return 0;
}

uint32_t GetMsdoPropertyValue(const CMSDOShape& shape, uint32_t id)
{
    if (!shape.properties) return 0;
    const CMSDOPropertyTable::Entry* entry = shape.properties->Find(id);
    // An entry wins even when its value is 0; the default applies only to a missing id. Without an
    // entry for 459 the result is 9525.
    return entry ? entry->value : MsdoPropertyDefault(id);
}

bool ReadMsdoSegments(std::vector<int>& list, const CMSDOPropertyTable* table)
{
    list.clear();
    const CMSDOPropertyTable::Entry* entry = GetMsdoProperty(table, 326);
    if (!entry) return false;
    uint32_t count = 0, elementSize = 0, available = 0;
    const uint8_t* elements = nullptr;
    // A property without a usable array gives true and an empty list, which callers can tell from
    // a missing property.
    if (!MsdoArray(entry, count, elementSize, elements, available)) return true;
    // Segments are read as 2 bytes each whatever element size the header gives, so the limit is
    // half the available bytes.
    count = std::min(count, available / 2);
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t segment = MsdoRead16(elements + 2 * i);
        if (segment == 0x0001) list.push_back(0);
        if (segment == 0x2001) list.push_back(1);
    }
    return true;
}

bool ReadMsdoVertices(std::vector<std::pair<int32_t, int32_t>>& list, const CMSDOPropertyTable* table)
{
    list.clear();
    const CMSDOPropertyTable::Entry* entry = GetMsdoProperty(table, 325);
    if (!entry) return false;
    uint32_t count = 0, elementSize = 0, available = 0;
    const uint8_t* elements = nullptr;
    if (!MsdoArray(entry, count, elementSize, elements, available)) return true;
    // Size 8 means two 32-bit numbers. Any other size, including the marker 0xFFF0, is read as two
    // 16-bit numbers.
    const uint32_t step = elementSize == 8 ? 8 : 4;
    // A stored count of 100 with 40 bytes in steps of 4 yields 10 vertices.
    count = std::min(count, available / step);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* at = elements + size_t(i) * step;
        if (step == 8)
            list.emplace_back(int32_t(MsdoRead32(at)), int32_t(MsdoRead32(at + 4)));
        else
            list.emplace_back(MsdoRead16(at), MsdoRead16(at + 2));
    }
    return true;
}

bool HasMsdoLineProperties(const CMSDOPropertyTable* table)
{
    return table && table->HasLineProperties();
}

uint32_t ResolveMsdoColor(uint32_t color, const MsdoRecord& scheme)
{
    // Bit 27 marks a scheme index in the low 24 bits. 0x08000002 with a scheme of four colours
    // reads the third one, at byte 8. An index past the end returns the input with its flag bits
    // still set.
    if (!(color & 0x08000000) || !scheme.Present()) return color;
    const uint32_t index = color & 0xFFFFFF;
    const uint32_t count = std::min<uint32_t>(scheme.instance, scheme.length / 4);
    return index < count ? MsdoRead32(scheme.data + 4 * index) : color;
}

const CMSDORule* FindMsdoConnectorRule(uint32_t shapeId, const CMSDODrawingPage& page)
{
    // Returns the first match as a pointer into the page's rule list, valid until that list
    // changes.
    for (const CMSDORule& rule : page.rules)
        if (rule.record.type == 0xF012 && rule.Field(3) == shapeId) return &rule;
    return nullptr;
}

double FixedToDegrees(uint32_t value)
{
    // The upper 16 bits are whole degrees and the lower ones the fraction: 0x005A8000 gives 90.5.
    return double(value >> 16) + double(value & 0xFFFF) / 65536.0;
}

int FixedToOpacity(uint32_t value)
{
    const double opacity = double(value) / 65536.0 * 255.0;
    // Fractions are cut off, not rounded: 0x8000 gives 127.5 and so 127. Values from 0x10000 up
    // give 255.
    return opacity >= 255.0 ? 255 : int(opacity);
}

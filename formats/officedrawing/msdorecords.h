// The Office drawing clipboard format ("Office Drawing Shape Format"):
// binary drawing records walked into a tree of record objects, with the
// property lookups that the conversion to the HTML document model needs.
//
// The data is untrusted: a record whose header or data runs past its
// container ends the walk of that container, counts and lengths are checked
// against the bytes that hold them, and groups nest at most kMaxMsdoDepth
// deep (deeper ones are skipped). Record objects do not copy record data:
// they point into the drawing's own copy of the file, which lives as long as
// the drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

constexpr int kMaxMsdoDepth = 64;

// A record: its 8-byte header (bits 0-3 version, 4-15 instance; type;
// length) and its data. An absent record has no header.
struct MsdoRecord
{
    const uint8_t* header = nullptr;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    uint16_t type = 0;
    uint16_t instance = 0;
    uint8_t version = 0;

    bool Present() const { return header != nullptr; }
    // Header and data copied into the buffer; the bytes written, 0 when the
    // buffer is too small.
    size_t CopyTo(uint8_t* buffer, size_t size) const;
};

uint16_t MsdoRead16(const uint8_t* bytes);
uint32_t MsdoRead32(const uint8_t* bytes);

// Calls handle(record) for each record of the container's data in order;
// a record that does not fit the space left ends the walk.
template <typename Handle>
void WalkMsdoRecords(const uint8_t* data, uint32_t length, Handle handle)
{
    uint32_t offset = 0;
    while (data && length >= 8 && offset <= length - 8) {
        const uint8_t* header = data + offset;
        MsdoRecord record;
        record.header = header;
        record.version = uint8_t(header[0] & 0x0F);
        record.instance = uint16_t(MsdoRead16(header) >> 4);
        record.type = MsdoRead16(header + 2);
        record.length = MsdoRead32(header + 4);
        if (record.length > length - offset - 8) return;
        record.data = header + 8;
        handle(record);
        offset += 8 + record.length;
    }
}

// A property table (0xF00B, 0xF121, 0xF122): entries of 6 bytes, then the
// data of the complex entries in entry order.
class CMSDOPropertyTable
{
public:
    struct Entry
    {
        uint16_t id = 0; // 14 bits
        bool blipId = false;
        bool complex = false;
        uint32_t value = 0;                   // for a complex entry the length of its data
        const uint8_t* complexData = nullptr; // null when it does not fit the record
        uint32_t complexSize = 0;             // value, or value + 6 for arrays of 4-byte elements
    };

    int Parse(const MsdoRecord& record);
    // The first entry of the id (masked to 14 bits), or null.
    const Entry* Find(uint32_t id) const;
    bool HasLineProperties() const;
    size_t Serialize(uint8_t* buffer, size_t size) const;
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    MsdoRecord m_record;
    std::vector<Entry> m_entries;
    std::map<uint16_t, size_t> m_byId;
};

// A shape or a group.
class CMSDOElement
{
public:
    virtual ~CMSDOElement() = default;
    virtual int IsShape() const = 0;
    virtual int IsGroup() const = 0;
    virtual int Parse(const uint8_t* data, uint32_t length, int depth) = 0;
    // With no buffer the size needed; 0 when the buffer is smaller than
    // that; else the bytes written.
    virtual size_t Serialize(uint8_t* buffer, size_t size) const = 0;
};

class CMSDOShape final : public CMSDOElement
{
public:
    CMSDOShape() = default;
    // Deletes the file the OLE payload was written to.
    ~CMSDOShape() override;
    CMSDOShape(const CMSDOShape&) = delete;
    CMSDOShape& operator=(const CMSDOShape&) = delete;

    int IsShape() const override { return 1; }
    int IsGroup() const override { return 0; }
    int Parse(const uint8_t* data, uint32_t length, int depth) override;
    size_t Serialize(uint8_t* buffer, size_t size) const override;

    // The shape type (the shape record's instance; 0 without one), id and
    // flags (bit 6 horizontal, bit 7 vertical flip).
    uint32_t ShapeType() const;
    uint32_t ShapeId() const;
    uint32_t Flags() const;
    // The four values of the anchor (0xF00E) or child anchor (0xF00F);
    // false when it is missing or too short.
    static bool ReadRect(const MsdoRecord& record, int32_t rect[4]);

    MsdoRecord groupCoordinates; // 0xF009
    MsdoRecord shape;            // 0xF00A
    MsdoRecord text;             // 0xF00C, RTF
    MsdoRecord clientTextbox;    // 0xF00D
    MsdoRecord anchor;           // 0xF00E
    MsdoRecord childAnchor;      // 0xF00F
    MsdoRecord clientAnchor;     // 0xF010
    MsdoRecord clientData;       // 0xF011
    MsdoRecord f11d;             // 0xF11D
    MsdoRecord ole;              // 0xF11F
    MsdoRecord propertyRecord;   // 0xF00B, 0xF121 and 0xF122 as read
    MsdoRecord secondaryRecord;
    MsdoRecord tertiaryRecord;
    std::unique_ptr<CMSDOPropertyTable> properties;
    std::unique_ptr<CMSDOPropertyTable> secondary;
    std::unique_ptr<CMSDOPropertyTable> tertiary;
    std::string olePath; // the OLE payload's file once written
};

class CMSDOGroup final : public CMSDOElement
{
public:
    int IsShape() const override { return 0; }
    int IsGroup() const override { return 1; }
    int Parse(const uint8_t* data, uint32_t length, int depth) override;
    size_t Serialize(uint8_t* buffer, size_t size) const override;

    // Nested groups and shapes in file order; the first is the group's own
    // shape record.
    std::vector<std::unique_ptr<CMSDOElement>> children;
};

// A rule of the solver container (0xF012 connector, 0xF013, 0xF014, 0xF015,
// 0xF017).
class CMSDORule
{
public:
    // False for a record shorter than its type's fixed size.
    bool SetData(const MsdoRecord& record);
    size_t Serialize(uint8_t* buffer, size_t size) const;
    // The rule's size when written: 24, 12, 8 or the record's length.
    uint32_t Size() const;
    // Connector rules: rule id, start shape, end shape, connector shape,
    // start and end connection sites.
    uint32_t Field(int index) const;

    MsdoRecord record;
};

// One entry of the blip store (0xF007).
struct CMSDOBlip
{
    MsdoRecord entry;
    const uint8_t* name = nullptr;
    uint32_t nameLength = 0;
    MsdoRecord picture;             // the embedded picture record; absent when the size is 0
    std::vector<uint8_t> extracted; // the picture's file bytes while they are written
    std::string path;               // the picture's temporary file once made
    bool tried = false;             // made once: a failed attempt is not repeated
};

class CMSDODrawingGroup
{
public:
    int Parse(const uint8_t* data, uint32_t length);

    bool hasBlipStore = false;
    std::vector<CMSDOBlip> blips;
    MsdoRecord block; // 0xF006
    const uint8_t* clusters = nullptr;
    std::unique_ptr<CMSDOPropertyTable> defaults;
    std::unique_ptr<CMSDOPropertyTable> secondary;
    std::unique_ptr<CMSDOPropertyTable> tertiary;
    MsdoRecord f016;
    MsdoRecord colorMru;
    MsdoRecord splitMenuColors;
};

class CMSDODrawingPage
{
public:
    int Parse(const uint8_t* data, uint32_t length);

    std::unique_ptr<CMSDOGroup> group;
    std::unique_ptr<CMSDOShape> background;
    std::vector<CMSDORule> rules;
    MsdoRecord block; // 0xF008
    MsdoRecord f118;
    MsdoRecord scheme; // 0xF120: the instance counts its 32-bit colours
};

class CMSDODrawing
{
public:
    // Takes the file's bytes and walks them.
    int Parse(std::vector<uint8_t> bytes);
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

    std::unique_ptr<CMSDODrawingGroup> group;
    std::unique_ptr<CMSDODrawingPage> page;
    MsdoRecord selection; // 0xF119

private:
    std::vector<uint8_t> m_bytes;
};

// The walks of the top level, the drawing group and the drawing; always 1.
int ParseMsdoTopLevel(CMSDODrawing& drawing, const uint8_t* data, uint32_t length);
int ParseMsdoDrawingGroup(CMSDODrawingGroup& group, const uint8_t* data, uint32_t length);
int ParseMsdoDrawing(CMSDODrawingPage& page, const uint8_t* data, uint32_t length);

const CMSDOPropertyTable::Entry* GetMsdoProperty(const CMSDOPropertyTable* table, uint32_t id);
uint32_t MsdoPropertyDefault(uint32_t id);
// 0 without a property table; else the value, or the default when absent.
uint32_t GetMsdoPropertyValue(const CMSDOShape& shape, uint32_t id);
// 0 for a line, 1 for a curve; other segments are skipped. False without
// the property.
bool ReadMsdoSegments(std::vector<int>& list, const CMSDOPropertyTable* table);
bool ReadMsdoVertices(std::vector<std::pair<int32_t, int32_t>>& list, const CMSDOPropertyTable* table);
bool HasMsdoLineProperties(const CMSDOPropertyTable* table);
// The scheme colour a colour names (bit 27 and an index below the scheme's
// count), else the colour.
uint32_t ResolveMsdoColor(uint32_t color, const MsdoRecord& scheme);
const CMSDORule* FindMsdoConnectorRule(uint32_t shapeId, const CMSDODrawingPage& page);
double FixedToDegrees(uint32_t value);
// 0 to 255.
int FixedToOpacity(uint32_t value);

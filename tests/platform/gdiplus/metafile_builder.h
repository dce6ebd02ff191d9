// Builds small metafiles in memory for tests and benchmarks: enhanced
// metafiles (with EMF+ records carried in comments) and Windows metafiles
// (with or without the placeable header). Records are written as the
// formats lay them out, little-endian; nothing is checked, so damaged files
// are as easy to make as sound ones.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace Qel::Gdiplus::Test {

// Little-endian bytes.
struct Bytes
{
    std::vector<uint8_t> b;

    Bytes& u8(unsigned v)
    {
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(unsigned v)
    {
        u8(v & 0xFF);
        return u8((v >> 8) & 0xFF);
    }
    Bytes& u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        return u16(v >> 16);
    }
    Bytes& i16(int v) { return u16(unsigned(uint16_t(int16_t(v)))); }
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& f32(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    Bytes& words(std::initializer_list<int32_t> values)
    {
        for (int32_t v : values)
            i32(v);
        return *this;
    }
    Bytes& floats(std::initializer_list<float> values)
    {
        for (float v : values)
            f32(v);
        return *this;
    }
    Bytes& append(const std::vector<uint8_t>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    Bytes& append(const Bytes& more) { return append(more.b); }
    // UTF-16 text, padded with zero units to at least padUnits units.
    Bytes& utf16(std::u16string_view s, size_t padUnits = 0)
    {
        for (char16_t c : s)
            u16(c);
        for (size_t i = s.size(); i < padUnits; ++i)
            u16(0);
        return *this;
    }
    Bytes& pad4()
    {
        while (b.size() % 4)
            u8(0);
        return *this;
    }
    size_t size() const { return b.size(); }
};

// A packed DIB (info header, colour table, rows bottom-up) of 32-bit pixels
// given top-down as 0xAARRGGBB; alpha is kept in the fourth byte.
inline Bytes Dib32(int width, int height, std::initializer_list<uint32_t> topDown)
{
    Bytes d;
    d.u32(40).i32(width).i32(height).u16(1).u16(32).u32(0).u32(uint32_t(width * height * 4));
    d.i32(3780).i32(3780).u32(0).u32(0);
    std::vector<uint32_t> px(topDown);
    px.resize(size_t(width * height));
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            d.u32(px[size_t(y * width + x)]);
    return d;
}

// A 1-bit DIB with a two-entry colour table; rows top-down as bit strings
// ("10110000": 1 is the second colour).
inline Bytes Dib1(int width, std::initializer_list<const char*> rowsTopDown, uint32_t colour0,
                  uint32_t colour1)
{
    const int height = int(rowsTopDown.size());
    const int stride = ((width + 31) / 32) * 4;
    Bytes d;
    d.u32(40).i32(width).i32(height).u16(1).u16(1).u32(0).u32(uint32_t(stride * height));
    d.i32(0).i32(0).u32(2).u32(0);
    d.u32(colour0 & 0xFFFFFF).u32(colour1 & 0xFFFFFF);
    std::vector<const char*> rows(rowsTopDown);
    for (int y = height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(size_t(stride), 0);
        for (int x = 0; x < width && rows[size_t(y)][x]; ++x)
            if (rows[size_t(y)][x] == '1') row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        d.append(row);
    }
    return d;
}

// EMF+ records, to be carried by EMF comments.
class EmfPlus
{
public:
    EmfPlus& rec(uint16_t type, uint16_t flags, const Bytes& payload = Bytes())
    {
        Bytes p = payload;
        p.pad4();
        data_.u16(type).u16(flags).u32(uint32_t(12 + p.size())).u32(uint32_t(p.size())).append(p);
        return *this;
    }
    // The header record: dual when EMF records describe the same picture.
    EmfPlus& header(bool dual, uint32_t dpiX = 96, uint32_t dpiY = 96)
    {
        return rec(0x4001, dual ? 1 : 0, Bytes().u32(0xDBC01002).u32(1).u32(dpiX).u32(dpiY));
    }
    EmfPlus& endOfFile() { return rec(0x4002, 0); }
    const Bytes& data() const { return data_; }

private:
    Bytes data_;
};

// An enhanced metafile. The reference device has dpi pixels per inch; the
// picture frame covers (0, 0, width, height) of its pixels.
class Emf
{
public:
    Emf(int width, int height, int dpi = 96) : width_(width), height_(height), dpi_(dpi) {}

    Emf& rec(uint32_t type, const Bytes& payload = Bytes())
    {
        Bytes p = payload;
        p.pad4();
        body_.u32(type).u32(uint32_t(8 + p.size())).append(p);
        ++records_;
        return *this;
    }
    Emf& rec(uint32_t type, std::initializer_list<int32_t> words) { return rec(type, Bytes().words(words)); }
    // EMF+ records in a comment (the comment's identifier is "EMF+").
    Emf& plus(const EmfPlus& records)
    {
        Bytes p;
        p.u32(uint32_t(4 + records.data().size())).u32(0x2B464D45).append(records.data());
        return rec(70, p);
    }
    Emf& handles(uint16_t count)
    {
        handles_ = count;
        return *this;
    }
    // The header's bounds (device pixels, inclusive) in place of the frame's
    // own pixels.
    Emf& bounds(int32_t left, int32_t top, int32_t right, int32_t bottom)
    {
        bounds_[0] = left;
        bounds_[1] = top;
        bounds_[2] = right;
        bounds_[3] = bottom;
        ownBounds_ = true;
        return *this;
    }
    // The whole file: header, records, end-of-file record.
    std::vector<uint8_t> bytes() const
    {
        Bytes body = body_;
        body.u32(14).u32(20).u32(0).u32(0).u32(20); // EMR_EOF
        // A reference device of 20 by 10 inches: whole millimetres at any whole resolution.
        const uint32_t headerSize = 108;
        const int mmX = 508, mmY = 254;
        Bytes h;
        h.u32(1).u32(headerSize);
        if (ownBounds_)
            h.words({bounds_[0], bounds_[1], bounds_[2], bounds_[3]});
        else
            h.words({0, 0, width_ - 1, height_ - 1});                                           // bounds
        h.words({0, 0, int(width_ * 2540.0 / dpi_ + 0.5), int(height_ * 2540.0 / dpi_ + 0.5)}); // frame
        h.u32(0x464D4520).u32(0x10000);
        h.u32(uint32_t(headerSize + body.size())).u32(uint32_t(records_ + 2)).u16(handles_).u16(0);
        h.u32(0).u32(0).u32(0);          // description, palette entries
        h.words({20 * dpi_, 10 * dpi_}); // device pixels
        h.words({mmX, mmY});             // device millimetres
        h.u32(0).u32(0).u32(0);          // pixel format, OpenGL
        h.u32(uint32_t(mmX * 1000));     // micrometres
        h.u32(uint32_t(mmY * 1000));
        h.append(body);
        return h.b;
    }

private:
    int width_, height_, dpi_;
    Bytes body_;
    uint32_t records_ = 0;
    uint16_t handles_ = 16;
    int32_t bounds_[4] = {};
    bool ownBounds_ = false;
};

// A Windows metafile, placeable (with a bounding box in logical units and
// the units per inch) or plain.
class Wmf
{
public:
    Wmf() = default;
    Wmf(int16_t left, int16_t top, int16_t right, int16_t bottom, uint16_t inch)
        : placeable_(true), box_{left, top, right, bottom}, inch_(inch)
    {}
    Wmf& rec(uint16_t function, const Bytes& params = Bytes())
    {
        Bytes p = params;
        if (p.size() % 2) p.u8(0);
        const uint32_t words = uint32_t(3 + p.size() / 2);
        body_.u32(words).u16(function).append(p);
        maxRecord_ = std::max(maxRecord_, words);
        return *this;
    }
    // Parameters as 16-bit words, in the order they appear in the record.
    Wmf& rec(uint16_t function, std::initializer_list<int> words)
    {
        Bytes p;
        for (int w : words)
            p.i16(w);
        return rec(function, p);
    }
    Wmf& objects(uint16_t count)
    {
        objects_ = count;
        return *this;
    }
    std::vector<uint8_t> bytes() const
    {
        Bytes body = body_;
        body.u32(3).u16(0); // META_EOF
        Bytes out;
        if (placeable_) {
            Bytes ph;
            ph.u32(0x9AC6CDD7).u16(0).i16(box_[0]).i16(box_[1]).i16(box_[2]).i16(box_[3]).u16(inch_).u32(0);
            uint16_t sum = 0;
            for (size_t i = 0; i + 1 < ph.size(); i += 2)
                sum ^= uint16_t(ph.b[i] | (ph.b[i + 1] << 8));
            ph.u16(sum);
            out.append(ph);
        }
        const uint32_t sizeWords = uint32_t(9 + body.size() / 2);
        out.u16(1).u16(9).u16(0x300).u32(sizeWords).u16(objects_).u32(maxRecord_).u16(0);
        out.append(body);
        return out.b;
    }

private:
    bool placeable_ = false;
    int16_t box_[4] = {};
    uint16_t inch_ = 0;
    Bytes body_;
    uint16_t objects_ = 8;
    uint32_t maxRecord_ = 3;
};

} // namespace Qel::Gdiplus::Test

// Helpers of the fuzz targets: checks that abort (the fuzzer reports them as
// crashes with the input), a reader of values from the input bytes, and a
// private temporary file for code that reads files.
#pragma once

#include "platform/base/leakcheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// What a target expects of the code under test, beyond not crashing.
#define QEL_FUZZ_CHECK(condition)                                                                            \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);         \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace QelFuzz {

// The leak checker passes over what is allocated while this lives: the
// one-time start of the engines, whose font system (fontconfig) keeps its
// configuration in a form the checker cannot follow. Every input's run after
// the start is checked as usual (libFuzzer checks after each run; a plain
// program that starts fontconfig and checks for leaks before ending it sees
// the same "leak").
class LeakCheckPause
{
public:
    LeakCheckPause()
    {
#ifdef QEL_LEAK_CHECK
        __lsan_disable();
#endif
    }
    ~LeakCheckPause()
    {
#ifdef QEL_LEAK_CHECK
        __lsan_enable();
#endif
    }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

// Takes values from the front of the input; past the end every value is 0.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_pos >= m_size; }
    size_t Remaining() const { return m_size - m_pos; }
    const uint8_t* Rest() const { return m_data + m_pos; }

    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Fills out[0..count) from the input, zeros past its end.
    void Bytes(uint8_t* out, size_t count)
    {
        const size_t take = count < Remaining() ? count : Remaining();
        if (take) std::memcpy(out, m_data + m_pos, take);
        if (take < count) std::memset(out + take, 0, count - take);
        m_pos += take;
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    // A number in [lo, hi].
    uint32_t Range(uint32_t lo, uint32_t hi) { return lo + U32() % (hi - lo + 1); }
    float Float()
    {
        uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // Up to max bytes, ended early by a 0 byte (which is consumed).
    std::string Text(size_t max)
    {
        std::string out;
        while (m_pos < m_size && out.size() < max) {
            char c = char(m_data[m_pos++]);
            if (c == 0) break;
            out += c;
        }
        return out;
    }
    // The bytes as UTF-16 units, one unit per byte.
    static std::u16string Widen(const std::string& bytes)
    {
        std::u16string out;
        out.reserve(bytes.size());
        for (unsigned char c : bytes)
            out += char16_t(c);
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A file of this process in the temporary folder, rewritten for each input
// and removed at exit.
class TempFile
{
public:
    explicit TempFile(const std::string& extension)
    {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/qel-fuzz-XXXXXX" + extension;
        int fd = mkstemps(pattern.data(), int(extension.size()));
        if (fd < 0) std::abort();
        close(fd);
        m_path = pattern;
    }
    ~TempFile() { unlink(m_path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return m_path; }
    void Write(const uint8_t* data, size_t size) const
    {
        FILE* f = std::fopen(m_path.c_str(), "wb");
        if (!f) std::abort();
        if (size && std::fwrite(data, 1, size, f) != size) std::abort();
        std::fclose(f);
    }

private:
    std::string m_path;
};

} // namespace QelFuzz

#undef QEL_LEAK_CHECK

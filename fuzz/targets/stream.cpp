// The stream readers over a memory stream of the input: a script of reads
// (its first 16 bytes, each a step) over the rest of the data, in either
// byte order and with a small or usual buffer. Texts always end within their
// buffer and positions never pass the data.
#include "../fuzzinput.h"

#include "foundation/stream/qelbufio.h"
#include "foundation/stream/qelbufstream.h"
#include "foundation/string/qelstring.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QelFuzz::Input in(data, size);
    uint8_t script[16];
    in.Bytes(script, sizeof script);
    const size_t length = in.Remaining();
    void* block = std::malloc(length ? length : 1);
    if (!block) return 0;
    if (length) std::memcpy(block, in.Rest(), length);
    CQelMemoryIO io(block, LONG(length));
    io.SetByteOrder(script[0] & 1 ? CQelBufIO::MachineByteOrder : 4321);
    CQelBufStream stream(&io, script[0] & 2 ? 7 : 4096);

    WCHAR text[64];
    for (int round = 0; round < 8; ++round) {
        for (size_t i = 1; i < sizeof script; ++i) {
            const uint8_t step = script[i];
            const int size = (step >> 3) % 65; // 0 to 64 units, 0 being a refused size
            switch (step & 7) {
            case 0: {
                LONG v;
                // A short read is part of what is tried.
                (void)StreamReadInt32(v, stream);
                break;
            }
            case 1:
                std::memset(text, 0x55, sizeof text);
                if (StreamReadString(stream, size ? text : nullptr, size) && size) {
                    bool ended = false;
                    for (int k = 0; k < size; ++k)
                        ended = ended || text[k] == 0;
                    QEL_FUZZ_CHECK(ended);
                }
                break;
            case 2:
                std::memset(text, 0x55, sizeof text);
                if (StreamReadChars(stream, step >> 3, size ? text : nullptr, size)) {
                    bool ended = false;
                    for (int k = 0; k < size; ++k)
                        ended = ended || text[k] == 0;
                    QEL_FUZZ_CHECK(ended);
                }
                break;
            case 3:
                stream.Skip(step >> 3);
                break;
            case 4: {
                BYTE bytes[32];
                const LONG n = stream.Read(bytes, (step >> 3) % 33);
                QEL_FUZZ_CHECK(n <= LONG((step >> 3) % 33));
                break;
            }
            case 5:
                io.Seek(step >> 3, step & 8 ? 1 : 0);
                break;
            case 6: {
                // Written back, a text reads again as it was.
                CQelMemoryIO out(std::malloc(1), 0);
                out.SetByteOrder(io.GetByteOrder());
                CQelBufStream writer(&out, 16);
                WCHAR buffer[64] = {};
                for (int k = 0; k < size && k < 63; ++k)
                    buffer[k] = WCHAR(0x41 + (step + k) % 26);
                if (StreamWriteString(0, writer, CQelStringW(buffer))) {
                    out.Seek(0, 0);
                    CQelBufStream reader(&out, 16);
                    WCHAR back[64];
                    QEL_FUZZ_CHECK(StreamReadString(reader, back, 64));
                    QEL_FUZZ_CHECK(
                        std::memcmp(back, buffer, sizeof(WCHAR) * (size_t(std::min(size, 63)) + 1)) == 0);
                }
                break;
            }
            default:
                break;
            }
            QEL_FUZZ_CHECK(io.GetPosition() >= 0 && io.GetPosition() <= io.GetSize());
        }
    }
    return 0;
}

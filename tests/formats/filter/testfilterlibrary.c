/* A filter library for the tests: two formats, one read directly and one
 * converted into a PPTX file first. Files start with an 8-byte tag
 * ("TESTFMTA" or "TESTFMTB"); a TESTFMTB file holds, after its tag, the
 * path of the PPTX file its conversion copies. Built with NO_ENUM it lacks
 * the enumeration entry points. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

typedef uint16_t wchar16;

/* Record that NextInfo fills for its caller. The two leading 32-bit fields sit back to back, so
   everything after size can be cleared as one block. */
struct FilterInfo
{
    int32_t size;
    uint32_t flags;
    wchar16 name[32];
    wchar16 description[128];
    uint32_t clipboardFormat;
    wchar16 intermediateFormat[32];
    wchar16 pattern[64];
    wchar16 defaultExtension[8];
    uint32_t fileOrder;
    uint32_t clipboardOrder;
    uint32_t detectOrder;
};

#ifndef NO_ENUM
/* Position in the enumeration: EnumInfo resets it and NextInfo advances it. */
static int g_next;

/* Clears the whole field, then widens at most count - 1 characters, so the text ends in a zero
   even when it is cut. */
static void SetText(wchar16* field, size_t count, const char* text)
{
    memset(field, 0, count * sizeof(wchar16));
    for (size_t i = 0; text[i] && i + 1 < count; ++i)
        field[i] = (wchar16)(unsigned char)text[i];
}
#endif

/* Keeps the low byte of each character, so paths must be plain single-byte text. A null text gives
   an empty string, and longer text is cut to size - 1 characters. */
static void Narrow(const wchar16* text, char* out, size_t size)
{
    size_t i = 0;
    for (; text && text[i] && i + 1 < size; ++i)
        out[i] = (char)text[i];
    out[i] = 0;
}

/* Needs room for nine bytes in tag. If the file can't be opened, both buffers stay unwritten, so
   callers test the result before they look at the tag. */
static int ReadTag(const wchar16* path, char* tag, char* rest, size_t restSize)
{
    char file[1024];
    Narrow(path, file, sizeof file);
    FILE* in = fopen(file, "rb");
    if (!in) return 0;
    size_t got = fread(tag, 1, 8, in);
    tag[got] = 0;
    size_t more = rest ? fread(rest, 1, restSize - 1, in) : 0;
    if (rest) rest[more] = 0;
    fclose(in);
    return got == 8;
}

#ifndef NO_ENUM
int EnumInfo(void)
{
    g_next = 0;
    return 1;
}

/* The first call after EnumInfo describes TESTDIRECT and sets more to 1; later calls give
   TESTVIAPPTX and 0. */
int NextInfo(int* more, struct FilterInfo* info)
{
    /* Starts at flags so that size keeps what the caller stored there. */
    memset(&info->flags, 0, sizeof *info - sizeof info->size);
    if (g_next++ == 0) {
        info->flags = 0x1 | 0x4; /* import, direct */
        SetText(info->name, 32, "TESTDIRECT");
        SetText(info->description, 128, "Test direct");
        SetText(info->pattern, 64, "*.TDA");
        SetText(info->defaultExtension, 8, ".TDA");
        info->fileOrder = 7;
        info->detectOrder = 5;
        *more = 1;
    } else {
        info->flags = 0x1 | 0x2; /* import, export */
        SetText(info->name, 32, "TESTVIAPPTX");
        SetText(info->description, 128, "Test through PPTX");
        SetText(info->intermediateFormat, 32, "PPTX");
        SetText(info->pattern, 64, "*.TDB");
        SetText(info->defaultExtension, 8, ".TDB");
        info->fileOrder = 8;
        info->detectOrder = 6;
        *more = 0;
    }
    return 1;
}
#endif

/* Gives 1 when the tag belongs to the named format; a null or unknown name gives 0. */
int DetectFormat(const wchar16* path, const wchar16* format)
{
    char tag[9], name[32];
    Narrow(format, name, sizeof name);
    if (!ReadTag(path, tag, NULL, 0)) return 0;
    if (strcmp(name, "TESTDIRECT") == 0) return strcmp(tag, "TESTFMTA") == 0;
    if (strcmp(name, "TESTVIAPPTX") == 0) return strcmp(tag, "TESTFMTB") == 0;
    return 0;
}

int ImportDirect(void* marker, const wchar16* path, const wchar16* format, const wchar16* options)
{
    (void)marker;
    (void)format;
    (void)options;
    char tag[9];
    return ReadTag(path, tag, NULL, 0) && strcmp(tag, "TESTFMTA") == 0;
}

int Import(void* marker, const wchar16* source, const wchar16* temporary, const wchar16* format,
           const wchar16* options)
{
    (void)marker;
    (void)format;
    (void)options;
    char tag[9], deck[1024], target[1024], buffer[65536];
    if (!ReadTag(source, tag, deck, sizeof deck) || strcmp(tag, "TESTFMTB") != 0) return 0;
    Narrow(temporary, target, sizeof target);
    FILE* in = fopen(deck, "rb");
    /* The target is opened after the deck, so a missing deck neither creates nor empties it. */
    FILE* out = in ? fopen(target, "wb") : NULL;
    size_t got;
    int ok = in && out;
    while (ok && (got = fread(buffer, 1, sizeof buffer, in)) > 0)
        ok = fwrite(buffer, 1, got, out) == got;
    if (in) fclose(in);
    /* fclose writes out what is still buffered, so its failure also means an incomplete copy. */
    if (out && fclose(out) != 0) ok = 0;
    return ok;
}

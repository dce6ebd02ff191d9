// Names of pictures for a PDF: XXH3 digests (libxxhash) of their pixels or
// files.
#include "platform/gdiplus/internal.h"

#include <xxhash.h>

#include <cstdlib>
#include <cstring>

namespace Qel::Gdiplus {

namespace {

// Writes the high half first and each half from its top four bits down, leading zeros included, so
// the prefix is followed by exactly 32 digits.
std::string hexName(const char* prefix, const XXH128_hash_t& digest)
{
    static const char kHex[] = "0123456789abcdef";
    std::string name = prefix;
    for (const uint64_t half : {digest.high64, digest.low64})
        for (int shift = 60; shift >= 0; shift -= 4)
            name += kHex[(half >> shift) & 15];
    return name;
}

} // namespace

// The state is null when it can't be allocated. Add then does nothing and Name returns an empty
// string, which NameSurfaceIfUnnamed ignores.
PictureNamer::PictureNamer() : state_(XXH3_createState())
{
    if (state_) XXH3_128bits_reset(state_);
}

PictureNamer::~PictureNamer()
{
    if (state_) XXH3_freeState(state_);
}

// Data may come in pieces: the digest depends on the bytes and their order, not on where the calls
// split them.
void PictureNamer::Add(const void* data, size_t size)
{
    if (state_ && size > 0) XXH3_128bits_update(state_, data, size);
}

// Taking the digest leaves the state as it is, so more data can be added afterwards.
std::string PictureNamer::Name(const char* prefix) const
{
    if (!state_) return {};
    return hexName(prefix, XXH3_128bits_digest(state_));
}

std::string PictureNameOf(const char* prefix, const void* data, size_t size)
{
    return hexName(prefix, XXH3_128bits(data, size));
}

void NameSurfaceIfUnnamed(cairo_surface_t* surface, const std::string& name)
{
    if (!surface || name.empty() || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return;
    const unsigned char* known = nullptr;
    unsigned long knownSize = 0;
    cairo_surface_get_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, &known, &knownSize);
    // An identifier already attached wins.
    if (known) return;
    // Allocated with malloc because cairo releases it with std::free; if attaching fails, it is
    // still ours to free.
    auto* bytes = static_cast<unsigned char*>(std::malloc(name.size()));
    if (!bytes) return;
    std::memcpy(bytes, name.data(), name.size());
    if (cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_UNIQUE_ID, bytes, name.size(), std::free,
                                    bytes) != CAIRO_STATUS_SUCCESS)
        std::free(bytes);
}

std::vector<std::string> NameFramesByFile(const std::vector<cairo_surface_t*>& frames, const void* data,
                                          size_t size)
{
    std::vector<std::string> names(frames.size());
    std::string file;
    for (size_t i = 0; i < frames.size(); ++i) {
        cairo_surface_t* frame = frames[i];
        // A missing or failed frame keeps an empty name, so the result still lines up with frames.
        if (!frame || cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS) continue;
        const unsigned char* known = nullptr;
        unsigned long knownSize = 0;
        cairo_surface_get_mime_data(frame, CAIRO_MIME_TYPE_UNIQUE_ID, &known, &knownSize);
        if (known) {
            names[i].assign(reinterpret_cast<const char*>(known), knownSize);
            continue;
        }
        // The file is hashed at most once, and only if some frame needs it.
        if (file.empty()) file = PictureNameOf("qel-file-", data, size);
        // Numbered by position: if the second of three frames has its own name, the others end in
        // #0 and #2.
        names[i] = file + "#" + std::to_string(i);
        NameSurfaceIfUnnamed(frame, names[i]);
    }
    return names;
}

} // namespace Qel::Gdiplus

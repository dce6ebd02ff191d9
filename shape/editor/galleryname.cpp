/*
 * Turns a built-in scheme name into its display text by position: the row at which the name stands
 * in the table, added to the first resource id, is the id of the string to load.
 */
#include "shape/editor/galleryname.h"

namespace Qel::Shape {

namespace {

// The order is tied to the string resources: row 7, Deep Sea, loads 25395 + 7 = 25402, so a name
// moved to another row would show another string.
const WCHAR* const kGalleryNames[kGalleryNameCount] = {
    u"Quilor Office", u"Afterimage",  u"Butterfly",      u"Cave",      u"Check",
    u"Cross",         u"Curve",       u"Deep Sea",       u"Division",  u"Dream",
    u"Fly",           u"Forest",      u"Future",         u"Galaxy",    u"Harmony",
    u"Ice",           u"Imagination", u"Jewelry",        u"Light",     u"Lotus",
    u"Memory",        u"Metal",       u"Nongravitation", u"Orange",    u"Petal",
    u"Piece",         u"Power",       u"Pulley",         u"Puppy",     u"Rise",
    u"Sea",           u"Sky",         u"Solid",          u"Space",     u"Spring",
    u"Straight Line", u"Trip",        u"Universe",       u"Waterdrop", u"Wood",
    u"Yesterday",
};

} // namespace

const WCHAR* GalleryName(int row)
{
    return row >= 0 && row < kGalleryNameCount ? kGalleryNames[row] : nullptr;
}

CQelStringW GalleryDisplayName(const CQelStringW& name, HMODULE module)
{
    for (int row = 0; row < kGalleryNameCount; ++row) {
        if (name.Compare(kGalleryNames[row]) != 0) continue;
        WCHAR text[256] = {};
        // A matching row whose string does not load ends the search with an empty result.
        if (LoadResourceString(module, kFirstGalleryNameId + UINT(row), text, 256) <= 0) return CQelStringW();
        return CQelStringW(text);
    }
    return CQelStringW();
}

} // namespace Qel::Shape

/*
 * Builds the relative paths of image files, either as fixed texts or from tables indexed by an
 * enum value. Outline and pane pictures also depend on the language suffix from GetLanguageSuffix,
 * while the second GetPaneImageName takes the suffix from its caller. An enum value outside its
 * table gives an empty text instead of a path.
 */
#include "foundation/file/imagenames.h"

#include "foundation/file/filenames.h"

#include <string>

namespace {

std::u16string imageNamesLanguageSuffix()
{
    CQelStringW s;
    GetLanguageSuffix(s);
    return std::u16string(s.GetString(), size_t(s.GetLength()));
}

CQelStringW text(const std::u16string& s)
{
    return CQelStringW(s.data(), int(s.size()));
}

} // namespace

CQelStringW GetAudioObjectImageName()
{
    return CQelStringW(u"Common/audio_object.png");
}

CQelStringW GetRuzuToolbarOpenImageName()
{
    return CQelStringW(u"Common/RuzuToolbar_open.bmp");
}

CQelStringW GetRuzuToolbarCloseImageName()
{
    return CQelStringW(u"Common/RuzuToolbar_close.bmp");
}

CQelStringW GetOutlineViewCurrentImageName()
{
    return CQelStringW(imageNamesLanguageSuffix() == u"Jpn" ? u"Common/OutlineViewCurrent_PM.png"
                                                            : u"Common/OutlineViewCurrent.png");
}

CQelStringW GetFrameShadowImageName(FrameShadowSide side)
{
    // Indexed by FrameShadowSide, so the rows must keep the order of its enumerators.
    static const char16_t* const names[] = {
        u"Common\\frame_shadow_lefttop.png",     u"Common\\frame_shadow_righttop.png",
        u"Common\\frame_shadow_rightbottom.png", u"Common\\frame_shadow_leftbottom.png",
        u"Common\\frame_shadow_left.png",        u"Common\\frame_shadow_top.png",
        u"Common\\frame_shadow_right.png",       u"Common\\frame_shadow_bottom.png",
    };
    // The cast turns a negative value into a very large index, so the one comparison below catches
    // both ends.
    const size_t i = size_t(side);
    return i < std::size(names) ? CQelStringW(names[i]) : CQelStringW();
}

CQelStringW GetPlaceholderButtonImageName(PlaceholderButton button, int state)
{
    static const char16_t* const stems[] = {u"ph_ctrl_obj", u"ph_tbl", u"ph_pic", u"ph_clipart", u"ph_media"};
    static const char16_t* const states[] = {u"", u"_h", u"_s"};
    const size_t i = size_t(button);
    if (i >= std::size(stems) || state < 0 || state > 2) return CQelStringW();
    // Table with state 1 gives "Placeholder\ph_tbl_h.png"; state 0 adds nothing to the stem.
    return text(std::u16string(u"Placeholder\\") + stems[i] + states[state] + u".png");
}

CQelStringW GetPaneImageName(PaneImage image)
{
    CQelStringW suffix;
    GetLanguageSuffix(suffix);
    return GetPaneImageName(image, suffix);
}

CQelStringW GetPaneImageName(PaneImage image, const CQelStringW& languageSuffix)
{
    // Indexed by PaneImage: a new enumerator needs its row at the same position. The extension is
    // kept apart because the language tag goes in front of it.
    static const struct
    {
        const char16_t* name;
        const char16_t* extension;
    } images[] = {
        {u"source_h", u".png"},       {u"source", u".png"},          {u"source_select", u".png"},
        {u"target_h", u".png"},       {u"target", u".png"},          {u"target_select", u".png"},
        {u"text_only_h", u".png"},    {u"text_only", u".png"},       {u"text_only_select", u".png"},
        {u"instant_option", u".png"}, {u"instant_option3", u".png"}, {u"none_design", u".jpg"},
    };
    const size_t i = size_t(image);
    if (i >= std::size(images)) return CQelStringW();
    const char16_t* tag = languageSuffix.IsEqual(u"Kor")   ? u""
                          : languageSuffix.IsEqual(u"Jpn") ? u"_PM"
                                                           : u"_enu";
    // Source with "Jpn" gives "Common/source_PM.png", and NoneDesign with "Kor" gives
    // "Common/none_design.jpg".
    return text(std::u16string(u"Common/") + images[i].name + tag + images[i].extension);
}

/*
 * Checks small helpers for rectangles, wide text comparison and image file kinds, with inputs
 * chosen at their edges.
 */
#include "shape/form/imagekind.h"
#include "shape/render/rectops.h"

#include <gtest/gtest.h>

using namespace Qel::Shape;

TEST(RectHelpers, NormaliseCentreAndCompareTexts)
{
    // A width of -4 from 10 covers 6 to 10, so x becomes 6 and the width 4.
    EXPECT_EQ(NormalizeRect(OptRect{1, 10, 10, -4, -6}).x, 6);
    EXPECT_EQ(NormalizeRect(OptRect{1, 10, 10, -4, -6}).height, 6);
    EXPECT_EQ(NormalizeRect(OptRect{0, 10, 10, -4, -6}).width, -4);                    // invalid: unchanged
    // The magnitude of INT32_MIN does not fit an int32_t, so the width stops at INT32_MAX.
    EXPECT_EQ(NormalizeRect(OptRect{1, INT32_MIN, 0, INT32_MIN, 1}).width, INT32_MAX); // no overflow
    EXPECT_EQ(RectFromCentre(4, 2, PointF{1, 1}), (OptRectF{1, -1, 0, 4, 2}));
    EXPECT_LT(CompareWideText(u"abc", u"abd"), 0);
    EXPECT_EQ(CompareWideText(u"abc", u"abc"), 0);
    EXPECT_GT(CompareWideText(u"abc", u"ab"), 0);
}

TEST(ImageFileKinds, ByLowerCasedExtension)
{
    EXPECT_EQ(Qel::Util::GetImageFileKind(u"C:\\Pictures\\PHOTO.JPEG"), 2);
    EXPECT_EQ(Qel::Util::GetImageFileKind(u"scan.tiff"), 5);
    // The dot belongs to a folder name, so there is no extension to go by.
    EXPECT_EQ(Qel::Util::GetImageFileKind(u"folder.svg/name"), 0);
    EXPECT_EQ(Qel::Util::GetImageFileKind(u"noextension"), 0);
    // Kind 2 also covers ".jpeg", so going from name to kind and back may change the extension.
    EXPECT_EQ(Qel::Util::GetImageFileExtension(2), CQelStringW(u".jpg"));
    EXPECT_TRUE(Qel::Util::GetImageFileExtension(0).IsEmpty());
}

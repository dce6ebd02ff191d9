/*
 * Checks the matrix, rectangle and file-kind helpers that drawing code builds on. A matrix is made
 * from scale, angle and offset, taken apart again and inverted, so each direction checks the
 * other. The rectangle tests work on a valid flag plus a position and size, where negative sizes
 * are allowed and are sorted out by the helpers. The last test maps a path to a kind number and
 * decides from that number alone how the picture is drawn.
 */
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/core/matrix3.h"
#include "shape/core/optrect.h"
#include "shape/core/points.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Qel::Shape;

TEST(Matrix3, DecomposesScaleRotationAndTranslation)
{
    Matrix3 m;
    MatrixFromScaleRotateTranslate(30, m, 2, 3, 5, -7);
    const MatrixParts p = DecomposeMatrix(m);
    EXPECT_FLOAT_EQ(p.tx, 5);
    EXPECT_FLOAT_EQ(p.ty, -7);
    EXPECT_NEAR(p.sx, 2, 1e-5);
    EXPECT_NEAR(p.sy, 3, 1e-5);
    EXPECT_NEAR(p.xAngle, M_PI / 6, 1e-5);
    EXPECT_NEAR(p.yAngle, M_PI / 6, 1e-5);
    // A quarter turn: the zero diagonal takes the special branches.
    Matrix3 q;
    RotateMatrixAboutPoint(90, PointF{}, q, 90);
    // Computing the cosine of 90 degrees can leave a tiny remainder, so the diagonal is set to
    // exact zeros to reach the special branches.
    q.m[0][0] = q.m[1][1] = 0;
    const MatrixParts r = DecomposeMatrix(q);
    EXPECT_FLOAT_EQ(r.xAngle, 1.5707964f);
    EXPECT_FLOAT_EQ(r.sx, 1);
    EXPECT_FLOAT_EQ(r.yAngle, 1.5707964f);
    EXPECT_FLOAT_EQ(r.sy, 1);
    // Inverting a singular matrix gives the identity; a regular one maps back.
    Matrix3 singular;
    singular.m[0][0] = 0;
    singular.Invert();
    EXPECT_TRUE(singular.IsIdentity());
    const PointF back = Matrix3::InverseMapPoint(Matrix3::MapPoint(m, PointF{1, 2}), m);
    EXPECT_NEAR(back.x, 1, 1e-4);
    EXPECT_NEAR(back.y, 2, 1e-4);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(2.5), 3);
    // A value too large for an int is clamped instead of overflowing in the conversion.
    EXPECT_EQ(CeilToInt(1e300), INT32_MAX);
}

TEST(RectHelpers, NormaliseUniteAndCentre)
{
    // The left edge moves to 10 - 4 = 6 and the height turns positive.
    EXPECT_EQ(OptRect({1, 10, 10, -4, -6}).Normalized().x, 6);
    EXPECT_EQ(OptRect({1, 10, 10, -4, -6}).Normalized().height, 6);
    EXPECT_EQ(OptRect({0, 10, 10, -4, -6}).Normalized().width, -4); // invalid: unchanged
    OptRectF u;
    OptRectF::Unite(u, OptRectF{});
    EXPECT_FALSE(u.valid);
    OptRectF::Unite(u, OptRectF{1, 0, 0, 2, 2});
    OptRectF::Unite(u, OptRectF{1, 5, -1, 1, 1});
    // The union runs from 0 to 6 across and from -1 to 2 down, which gives width 6 and height 3.
    EXPECT_EQ(u, (OptRectF{1, 0, -1, 6, 3}));
    EXPECT_EQ(OptRectF::Center(u), (PointF{3, 0.5f}));
    EXPECT_EQ(OptRectF::FromCenter(4, 2, PointF{1, 1}), (OptRectF{1, -1, 0, 4, 2}));
    EXPECT_LT(CompareWideText(u"abc", u"abd"), 0);
    EXPECT_EQ(CompareWideText(u"abc", u"abc"), 0);
}

TEST(RectHelpers, ContainmentAndIntersection)
{
    const OptRectF page{1, 0, 0, 10, 10};
    EXPECT_TRUE(RectContains(page, page));
    EXPECT_TRUE(RectContains(page, OptRectF{0, 2, 2, 3, 3}));     // b's valid flag is not read
    // This rectangle covers 6 to 10 on both axes, and an edge shared with the page still counts as
    // inside.
    EXPECT_TRUE(RectContains(page, OptRectF{1, 10, 10, -4, -4})); // sorted edges
    // The right edge is 8 + 3 = 11, one past the page.
    EXPECT_FALSE(RectContains(page, OptRectF{1, 8, 8, 3, 1}));
    EXPECT_FALSE(RectContains(OptRectF{}, OptRectF{}));

    // A negative width is normalised before intersecting; touching edges meet.
    OptRect a{1, 10, 0, -10, 10};
    // The first rectangle becomes 0 to 10 across; cut with 5 to 25, it leaves 5 to 10. The result
    // is written into the first argument.
    EXPECT_TRUE(IntersectRect(a, OptRect{1, 5, 5, 20, 20}));
    EXPECT_EQ(a.x, 5);
    EXPECT_EQ(a.y, 5);
    EXPECT_EQ(a.width, 5);
    EXPECT_EQ(a.height, 5);
    EXPECT_TRUE(RectsIntersect(OptRect{1, 0, 0, 5, 5}, OptRect{1, 5, 5, 2, 2}));
    OptRect apart{1, 0, 0, 5, 5};
    EXPECT_FALSE(IntersectRect(apart, OptRect{1, 6, 0, 2, 2}));
    EXPECT_EQ(apart.width, 5); // unchanged
    EXPECT_FALSE(RectsIntersect(OptRect{}, OptRect{1, 0, 0, 5, 5}));
}

TEST(ImageFileKinds, ByLowerCasedExtension)
{
    EXPECT_EQ(GetImageFileKind(u"C:\\Pictures\\PHOTO.JPEG"), 2);
    EXPECT_EQ(GetImageFileKind(u"scan.tiff"), 5);
    // A dot in a folder name does not start an extension.
    EXPECT_EQ(GetImageFileKind(u"folder.svg/name"), 0);
    EXPECT_EQ(GetImageFileKind(u"noextension"), 0);
    // The way back gives one fixed spelling per kind, so .jpeg comes back as .jpg.
    EXPECT_EQ(GetImageFileExtension(2), CQelStringW(u".jpg"));
    EXPECT_TRUE(GetImageFileExtension(0).IsEmpty());
    // Bitmaps are kept at one size; metafiles and vector kinds are decoded
    // at the size drawn.
    for (const char16_t* path : {u"a.png", u"a.jpg", u"a.tif", u"a.gif", u"a.bmp", u"a"})
        EXPECT_FALSE(IsDrawnAtSizeKind(GetImageFileKind(path))) << QelUtf16ToUtf8(path);
    for (const char16_t* path : {u"a.pcx", u"a.emf", u"a.wmf", u"a.eps", u"a.svg"})
        EXPECT_TRUE(IsDrawnAtSizeKind(GetImageFileKind(path))) << QelUtf16ToUtf8(path);
    // A number outside the known kinds counts as kept at one size.
    EXPECT_FALSE(IsDrawnAtSizeKind(20));
}

// Walking along a show path: its length over the stored points (control
// points and the jumps between figures included) and the point at a
// fraction of that length, for lines, curves and closed figures.
#include "animation/core/ruzupath.h"

#include "platform/gdiplus/matrix.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Stsa::CZorRuzuPathImpl;
using Stsa::CZorRuzuTransform;

TEST(RuzuPath, LengthAndPointsAtFractionsOfLinesAndFigures)
{
    CZorRuzuPathImpl empty;
    double x = -7, y = -7;
    EXPECT_EQ(empty.GetLength(), 0.0);
    EXPECT_EQ(empty.GetFirstPoint(x, y), 0);
    EXPECT_EQ(empty.GetPointAt(0.0, x, y), 1);
    EXPECT_EQ(empty.GetPointAt(1.0, x, y), 1);
    EXPECT_EQ(empty.GetPointAt(0.5, x, y), 0);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);

    CZorRuzuPathImpl line;
    line.AddLine(0, 0, 10, 0);
    EXPECT_DOUBLE_EQ(line.GetLength(), 10.0);
    const struct
    {
        double t, x, y;
    } cases[] = {{0.5, 5, 0}, {0.0, 0, 0}, {2.0, 10, 0}, {-1.0, 0, 0}, {0.25, 2.5, 0}, {1.0, 10, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(line.GetPointAt(c.t, x, y), 1) << c.t;
        EXPECT_NEAR(x, c.x, 1e-4) << c.t;
        EXPECT_NEAR(y, c.y, 1e-4) << c.t;
    }

    // Two joined lines, 30 then 40 long: 70 in all, the middle on the second.
    CZorRuzuPathImpl corner;
    corner.AddLine(0, 0, 30, 0);
    corner.AddLine(30, 0, 30, 40);
    EXPECT_NEAR(corner.GetLength(), 70.0, 1e-4);
    ASSERT_EQ(corner.GetPointAt(0.5, x, y), 1);
    EXPECT_NEAR(x, 30.0, 1e-4);
    EXPECT_NEAR(y, 5.0, 1e-4);
    ASSERT_EQ(corner.GetLastPoint(x, y), 1);
    EXPECT_NEAR(y, 40.0, 1e-4);

    // A curve counts its control points: (0,0) (0,10) (10,10) (10,0) is 30.
    CZorRuzuPathImpl curve;
    curve.AddBezier(0, 0, 0, 10, 10, 10, 10, 0);
    EXPECT_NEAR(curve.GetLength(), 30.0, 1e-4);
    ASSERT_EQ(curve.GetPointAt(0.5, x, y), 1);
    EXPECT_NEAR(x, 5.0, 1e-4);
    EXPECT_NEAR(y, 10.0, 1e-4);

    // A 100 x 50 rectangle at (10, 20) stores its four corners: 250 along
    // three sides; the jump from its last corner to the next figure counts
    // too.
    CZorRuzuPathImpl box;
    box.AddRect(10, 20, 110, 70);
    EXPECT_NEAR(box.GetLength(), 250.0, 1e-4);
    ASSERT_EQ(box.GetFirstPoint(x, y), 1);
    EXPECT_NEAR(x, 10.0, 1e-4);
    EXPECT_NEAR(y, 20.0, 1e-4);
    box.AddLine(10, 80, 20, 80);
    EXPECT_NEAR(box.GetLength(), 250.0 + 10.0 + 10.0, 1e-3);
}

// A motion path's own operations: its points as whole pixels, moving and
// mapping it, its mode, copies, point counts, and its stored form.
TEST(RuzuPath, PointsMoveTurnCopyAndCompare)
{
    CZorRuzuPathImpl path;
    EXPECT_EQ(path.GetMode(), 1);
    path.AddLine(-2.5, 2.5, 10.4, 0.5);
    path.AddLine(10.4, 0.5, 20.0, -7.6);
    POINT points[8] = {};
    EXPECT_EQ(path.GetPoints(points, 0), 0);
    const int count = path.GetPointCount();
    ASSERT_GE(count, 3);
    // Halves round away from zero; only the room given is written.
    points[1] = POINT{99, 99};
    EXPECT_EQ(path.GetPoints(points, 1), 1);
    EXPECT_EQ(points[0].x, -3);
    EXPECT_EQ(points[0].y, 3);
    EXPECT_EQ(points[1].x, 99);
    ASSERT_EQ(path.GetPoints(points, 8), 1);
    EXPECT_EQ(points[count - 1].x, 20);
    EXPECT_EQ(points[count - 1].y, -8);

    // A copy keeps the points and the mode and goes its own way.
    path.SetMode(3);
    const std::unique_ptr<CZorRuzuPathImpl> copy = path.Clone();
    EXPECT_EQ(copy->GetMode(), 3);
    EXPECT_EQ(copy->HasSamePointCount(&path), 1);
    EXPECT_EQ(path.HasSamePointCount(nullptr), 0);
    copy->Translate(100.0, -50.0);
    double x = 0, y = 0;
    ASSERT_EQ(copy->GetFirstPoint(x, y), 1);
    EXPECT_NEAR(x, 97.5, 1e-4);
    EXPECT_NEAR(y, -47.5, 1e-4);
    ASSERT_EQ(path.GetFirstPoint(x, y), 1);
    EXPECT_NEAR(x, -2.5, 1e-4);
    EXPECT_NEAR(copy->GetLength(), path.GetLength(), 1e-4);
    CZorRuzuPathImpl longer;
    longer.AddBezier(0, 0, 1, 1, 2, 2, 3, 3);
    longer.AddBezier(3, 3, 4, 4, 5, 5, 6, 6);
    EXPECT_EQ(longer.HasSamePointCount(&path), 0);

    // A rectangle moved and turned keeps its four corners: turned a quarter
    // about (50, 50), (100, 50) lands on (50, 100); no matrix, no change.
    CZorRuzuPathImpl box;
    box.AddRect(10, 20, 110, 70);
    box.Translate(0.5, -0.5);
    ASSERT_EQ(box.GetPointCount(), 4);
    ASSERT_EQ(box.GetFirstPoint(x, y), 1);
    EXPECT_NEAR(x, 10.5, 1e-4);
    EXPECT_NEAR(y, 19.5, 1e-4);
    EXPECT_NEAR(box.GetLength(), 250.0, 1e-3);
    CZorRuzuPathImpl turned;
    turned.AddLine(100, 50, 150, 50);
    Qel::Gdiplus::Matrix quarter;
    quarter.RotateAt(90.0f, Qel::Gdiplus::PointF{50.0f, 50.0f});
    turned.Transform(&quarter);
    ASSERT_EQ(turned.GetFirstPoint(x, y), 1);
    EXPECT_NEAR(x, 50.0, 1e-3);
    EXPECT_NEAR(y, 100.0, 1e-3);
    turned.Transform(nullptr);
    ASSERT_EQ(turned.GetLastPoint(x, y), 1);
    EXPECT_NEAR(x, 50.0, 1e-3);
    EXPECT_NEAR(y, 150.0, 1e-3);
    // Added figures after a move join the moved ones.
    turned.AddLine(0, 0, 0, 10);
    ASSERT_EQ(turned.GetLastPoint(x, y), 1);
    EXPECT_NEAR(y, 10.0, 1e-4);
}

namespace {

// An archive in memory that can be told to fail after some values.
class MemoryArchive final : public Stsa::IRuzuPathArchive
{
public:
    bool saving = true;
    std::vector<double> values;
    size_t readAt = 0;
    size_t room = 1000; // values written or read before a failure

    bool IsSaving() const override { return saving; }
    bool WriteCount(int count) override { return Put(count); }
    bool WriteDouble(double value) override { return Put(value); }
    bool ReadCount(int& count) override
    {
        double value = 0;
        if (!Get(value)) return false;
        count = int(value);
        return true;
    }
    bool ReadDouble(double& value) override { return Get(value); }

private:
    bool Put(double value)
    {
        if (values.size() >= room) return false;
        values.push_back(value);
        return true;
    }
    bool Get(double& value)
    {
        if (readAt >= values.size() || readAt >= room) return false;
        value = values[readAt++];
        return true;
    }
};

} // namespace

TEST(RuzuPath, ExchangeSavesAndLoadsThePoints)
{
    CZorRuzuPathImpl path;
    path.AddLine(0, 0, 10, 0);
    path.AddLine(10, 0, 10, 20);
    MemoryArchive archive;
    ASSERT_EQ(path.Exchange(archive), 1);
    const int count = path.GetPointCount();
    ASSERT_EQ(archive.values.size(), size_t(1 + 2 * count));
    EXPECT_EQ(archive.values[0], double(count));

    // Loading draws lines through the points: the same way and length.
    archive.saving = false;
    CZorRuzuPathImpl loaded;
    ASSERT_EQ(loaded.Exchange(archive), 1);
    EXPECT_NEAR(loaded.GetLength(), path.GetLength(), 1e-4);
    double x = 0, y = 0;
    ASSERT_EQ(loaded.GetLastPoint(x, y), 1);
    EXPECT_NEAR(x, 10.0, 1e-4);
    EXPECT_NEAR(y, 20.0, 1e-4);

    // One point (or none) is read and dropped.
    for (const std::vector<double>& values : {std::vector<double>{1, 5, 6}, std::vector<double>{0}}) {
        MemoryArchive one;
        one.saving = false;
        one.values = values;
        CZorRuzuPathImpl empty;
        EXPECT_EQ(empty.Exchange(one), 1);
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_EQ(one.readAt, values.size());
    }

    // A failing write or a store that ends early reports 0; the lines read
    // up to there stay.
    MemoryArchive full;
    full.room = 3;
    EXPECT_EQ(path.Exchange(full), 0);
    MemoryArchive cut;
    cut.saving = false;
    cut.values = {4, 0, 0, 5, 0, 5, 5};
    CZorRuzuPathImpl partial;
    EXPECT_EQ(partial.Exchange(cut), 0);
    EXPECT_NEAR(partial.GetLength(), 10.0, 1e-4);
}

TEST(RuzuTransform, CloneMatrixCopiesTheTransformAsItStands)
{
    CZorRuzuTransform transform;
    transform.Scale(3.0f, 3.0f);
    transform.Reset();
    transform.RotateAt(90.0f, 50, 50);
    std::unique_ptr<Qel::Gdiplus::Matrix> copy = transform.CloneMatrix();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(transform.GetLastStatus(), Qel::Gdiplus::Status::Ok);
    Qel::Gdiplus::PointF point{100.0f, 50.0f};
    copy->TransformPoints(&point);
    EXPECT_NEAR(point.X, 50.0f, 1e-4f);
    EXPECT_NEAR(point.Y, 100.0f, 1e-4f);
    // A copy: what the engine does to the transform afterwards leaves it.
    transform.Translate(7, 0);
    EXPECT_FALSE(copy->Equals(*transform.CloneMatrix()));
    copy->Translate(7.0f, 0.0f);
    EXPECT_TRUE(copy->Equals(*transform.CloneMatrix()));
}

// Paths: sampling of straight and smooth, open and closed paths, positions along them, edits, the path table and the
// "PATH" chunk.
#include "WorldFixture.h"

#include <cmath>
#include <limits>

namespace
{

// Checks CPath on its own first, then the global table of paths and the reader that fills it from
// a data file. A path turns its points into samples that carry a running distance; length,
// position and speed along the path follow from these, so the tests edit points and settings and
// then look at the samples or at values derived from them. The table tests work on shared slots,
// so the indices they expect depend on the order of the calls before. The chunk tests write a
// file, in some cases damage single words of it, and read it back.
struct Sample
{
    float x, y;
};

struct SamplingCase
{
    const char* label;
    int32_t kind;
    bool closed;
    int32_t precision;
    std::vector<PathPoint> points;
    std::vector<Sample> samples;
    // A negative length is not compared; it marks a curve whose expected length is not given.
    float length;
};

CPath Make(const SamplingCase& c)
{
    CPath p;
    p.SetKind(c.kind);
    p.SetClosed(c.closed);
    p.SetPrecision(c.precision);
    for (const PathPoint& pt : c.points)
        p.AddPoint(pt.x, pt.y, pt.speed);
    return p;
}

TEST(PathSampling, SamplesAndLengthFollowKindClosedAndPrecision)
{
    // The sample (87.5, 12.5) is the middle of a curve from one side's midpoint (50, 0) to the
    // other's (100, 50), drawn towards the corner (100, 0): a quarter of each midpoint plus half
    // the corner, so x = 12.5 + 50 + 25 and y = 0 + 0 + 12.5. At precision 0 just the ends remain,
    // which leaves the diagonal.
    const std::vector<SamplingCase> cases = {
        {"no points", 0, true, 4, {}, {}, 0},
        {"straight closed", 0, true, 4, {{0, 0, 100}, {100, 0, 100}}, {{0, 0}, {100, 0}, {0, 0}}, 200},
        {"straight open",
         0,
         false,
         4,
         {{0, 0, 100}, {100, 0, 100}, {100, 50, 100}},
         {{0, 0}, {100, 0}, {100, 50}},
         150},
        {"single point closed", 0, true, 4, {{7, 9, 100}}, {{7, 9}, {7, 9}}, 0},
        {"smooth open two points is a line", 1, false, 4, {{0, 0, 100}, {30, 40, 100}}, {{0, 0}, {30, 40}}, 50},
        {"smooth open precision 0 keeps the ends",
         1,
         false,
         0,
         {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}},
         {{0, 0}, {100, 100}},
         float(std::sqrt(20000.0))},
        {"smooth open precision 1 adds the corner's midpoint",
         1,
         false,
         1,
         {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}},
         {{0, 0}, {87.5f, 12.5f}, {100, 100}},
         -1},
        // A closed curve of precision 0 yields no sample at all; there is no first sample to repeat.
        {"smooth closed precision 0 is empty", 1, true, 0, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, {}, 0},
        {"smooth closed single point", 1, true, 4, {{5, 5, 100}}, {{5, 5}, {5, 5}}, 0},
        {"smooth open single point", 1, false, 4, {{5, 6, 100}}, {{5, 6}, {5, 6}}, 0},
    };
    for (const SamplingCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        CPath p = Make(c);
        // The counts have to agree before the loop, which reads the path's samples by the indices
        // of the expected ones.
        ASSERT_EQ(p.GetSampleCount(), int32_t(c.samples.size()));
        for (size_t i = 0; i < c.samples.size(); ++i)
        {
            EXPECT_FLOAT_EQ(p.GetSample(int32_t(i)).x, c.samples[i].x) << "sample " << i;
            EXPECT_FLOAT_EQ(p.GetSample(int32_t(i)).y, c.samples[i].y) << "sample " << i;
        }
        if (c.length >= 0)
        {
            EXPECT_NEAR(p.GetLength(), c.length, 1e-3);
        }
        if (p.GetSampleCount() > 0)
        {
            EXPECT_EQ(p.GetSample(0).distance, 0.0f);
            EXPECT_FLOAT_EQ(p.GetSample(p.GetSampleCount() - 1).distance, p.GetLength());
        }
    }
}

TEST(PathSampling, SmoothClosedCurveStaysInsideItsPointsAndEndsWhereItStarts)
{
    CPath p;
    p.SetKind(CPath::Smooth);
    for (auto [x, y] : {std::pair{0, 0}, {200, 0}, {200, 200}, {0, 200}})
        p.AddPoint(float(x), float(y), 100);
    ASSERT_GT(p.GetSampleCount(), 8);
    const PathSamplePoint& first = p.GetSample(0);
    const PathSamplePoint& last = p.GetSample(p.GetSampleCount() - 1);
    EXPECT_EQ(first.x, last.x);
    EXPECT_EQ(first.y, last.y);
    for (int32_t i = 0; i < p.GetSampleCount(); ++i)
    {
        EXPECT_GE(p.GetSample(i).x, 0.0f);
        EXPECT_LE(p.GetSample(i).x, 200.0f);
        if (i > 0)
        {
            // Distances may stay equal but not fall, otherwise a distance along the path would no
            // longer belong to one place in the sample order.
            EXPECT_GE(p.GetSample(i).distance, p.GetSample(i - 1).distance);
        }
    }
    // A rounded square is shorter than its corners' perimeter and longer than its inscribed circle.
    EXPECT_LT(p.GetLength(), 800.0f);
    // The bounds in numbers: four sides of 200 give 800, and a circle of diameter 200 is about
    // 628.3 round.
    EXPECT_GT(p.GetLength(), float(M_PI * 200.0));
}

TEST(PathPosition, InterpolatesPositionAndSpeedAlongTheLength)
{
    CPath empty;
    float x, y, s;
    empty.GetPosition(0.5f, x, y, s);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(s, 100.0f);

    CPath closed;
    closed.AddPoint(0, 0, 100);
    closed.AddPoint(100, 0, 50);
    // The path is closed by default, so it runs 100 out and 100 back. At 0.25 it is 50 along,
    // halfway between speeds 100 and 50, hence 75; at 0.75 it is 150 along, on the way back at x =
    // 50 with 75 again. Positions below 0 give the start and those above 1 the end, which on a
    // closed path is the first point.
    struct
    {
        float t, x, speed;
    } table[] = {{-1, 0, 100},    {0, 0, 100}, {0.25f, 50, 75}, {0.5f, 100, 50},
                 {0.75f, 50, 75}, {1, 0, 100}, {7, 0, 100}};
    for (auto& row : table)
    {
        closed.GetPosition(row.t, x, y, s);
        EXPECT_FLOAT_EQ(x, row.x) << "t " << row.t;
        EXPECT_FLOAT_EQ(s, row.speed) << "t " << row.t;
        EXPECT_EQ(closed.GetX(row.t), x);
        EXPECT_EQ(closed.GetSpeed(row.t), s);
    }
    // NaN is the start, not a random segment.
    EXPECT_EQ(closed.GetX(std::nanf("")), 0.0f);

    // Repeated points make a zero-length segment: its first sample is the answer.
    CPath repeated;
    // The length is 20. Position 0.5 is distance 10, where both repeated points lie; blending
    // inside their segment would divide zero by zero. Position 0.75 is distance 15, halfway along
    // the last segment.
    repeated.SetClosed(false);
    for (float px : {0.0f, 10.0f, 10.0f, 20.0f})
        repeated.AddPoint(px, 0, 100);
    EXPECT_FLOAT_EQ(repeated.GetX(0.5f), 10.0f);
    EXPECT_FLOAT_EQ(repeated.GetX(0.75f), 15.0f);
}

// Along many segments of uneven lengths (a zero-length one among them) each distance finds its own segment: at a
// point's distance the point itself (after a repeated point, the second), between two points their blend. The
// length is 32, so every distance below is exact. A look-up that tries a segment first finds the same, whichever it
// tries, and keeps the one it found for the next.
TEST(PathPosition, EachDistanceFindsItsSegmentAmongMany)
{
    CPath line;
    line.SetClosed(false);
    const float xs[] = {0, 1, 3, 6, 6, 10, 16, 24, 32};
    // Each point gets its own speed, so a wrong segment shows even where x agrees: the two points
    // at 6 have speeds 40 and 50, and the table wants the second. Distance 31 lies 7/8 of the way
    // from 24 to 32, so the speed is 80 + 8.75.
    for (size_t k = 0; k < std::size(xs); ++k)
        line.AddPoint(xs[k], 0, 10.0f * float(k + 1));
    ASSERT_EQ(line.GetLength(), 32.0f);
    const struct
    {
        float d, x, speed;
    } table[] = {{0, 0, 10},       {0.5f, 0.5f, 15}, {1, 1, 20},   {2, 2, 25},       {3, 3, 30},
                 {4.5f, 4.5f, 35}, {6, 6, 50},       {8, 8, 55},   {10, 10, 60},     {16, 16, 70},
                 {20, 20, 75},     {24, 24, 80},     {28, 28, 85}, {31, 31, 88.75f}, {32, 32, 90}};
    for (const auto& row : table)
    {
        float x, y, s;
        line.GetPosition(row.d / 32.0f, x, y, s);
        EXPECT_EQ(x, row.x) << "at " << row.d;
        EXPECT_EQ(s, row.speed) << "at " << row.d;
        // Nine samples make the segments 0 to 7. The guesses run from -1 to 9, so those that name
        // no segment have to give the same answer as the right one.
        for (int32_t tried = -1; tried <= line.GetSampleCount(); ++tried)
        {
            int32_t segment = tried;
            line.GetPositionNear(row.d / 32.0f, segment, x, y, s);
            EXPECT_EQ(x, row.x) << "at " << row.d << " trying " << tried;
            EXPECT_EQ(s, row.speed) << "at " << row.d << " trying " << tried;
            float again;
            // This call starts from the segment the first one wrote back, so a wrong value left
            // there would show here.
            line.GetPositionNear(row.d / 32.0f, segment, again, y, s);
            EXPECT_EQ(again, row.x) << "at " << row.d << " trying " << tried << " then " << segment;
        }
    }
}

TEST(PathPosition, AdvanceMovesBySpeedOverPlacedLengthAndHoldsOnDegeneratePaths)
{
    CPath line;
    line.SetClosed(false);
    line.AddPoint(0, 0, 100);
    line.AddPoint(100, 0, 50);
    EXPECT_FLOAT_EQ(line.AdvancePosition(0.0f, 10.0f, 1.0f), 0.1f);
    EXPECT_FLOAT_EQ(line.AdvancePosition(0.0f, 10.0f, 2.0f), 0.05f);
    // The result is not held to 1: at the end the point speed is 50, so 5 of 100 pixels are added.
    // Acting on a passed end is left to the caller.
    EXPECT_FLOAT_EQ(line.AdvancePosition(1.0f, 10.0f, 1.0f), 1.05f); // point speed 50 at the end
    EXPECT_FLOAT_EQ(line.AdvancePosition(0.5f, -10.0f, 1.0f), 0.5f - 0.075f);

    // Scale 0 places a path without size: a moving follower is at the end it moves to in one step, one that does
    // not move stays. No length, or no points: the position stays (no NaN).
    EXPECT_EQ(line.AdvancePosition(0.3f, 10.0f, 0.0f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(line.AdvancePosition(0.3f, -10.0f, 0.0f), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(line.AdvancePosition(0.3f, 0.0f, 0.0f), 0.3f);
    CPath single;
    single.AddPoint(4, 4, 100);
    EXPECT_EQ(single.AdvancePosition(0.0f, 10.0f, 1.0f), 0.0f);
    CPath none;
    EXPECT_EQ(none.AdvancePosition(1.0f, 10.0f, 1.0f), 1.0f);
    // Here the path has a length of 20, but point speeds of 0 leave nothing to advance by.
    CPath stopped;
    stopped.AddPoint(0, 0, 0);
    stopped.AddPoint(10, 0, 0);
    EXPECT_EQ(stopped.AdvancePosition(0.2f, 10.0f, 1.0f), 0.2f);
}

TEST(PathEdits, SettersClampAndEditsOutsideThePointListAreIgnored)
{
    CPath p;
    EXPECT_EQ(p.GetKind(), 0);
    EXPECT_TRUE(p.IsClosed());
    EXPECT_EQ(p.GetPrecision(), 4);
    p.SetKind(5);
    EXPECT_EQ(p.GetKind(), 0);
    p.SetKind(1);
    EXPECT_EQ(p.GetKind(), 1);
    p.SetPrecision(12);
    EXPECT_EQ(p.GetPrecision(), 8);
    p.SetPrecision(-3);
    EXPECT_EQ(p.GetPrecision(), 0);
    p.SetKind(0);
    p.SetClosed(false);

    EXPECT_EQ(p.AddPoint(0, 0, 100), 0);
    EXPECT_EQ(p.AddPoint(10, 0, 100), 1);
    p.InsertPoint(1, 5, 5, 80);
    p.InsertPoint(4, 99, 99, 1); // past the end: ignored
    p.InsertPoint(-1, 99, 99, 1);
    // With three points, index 3 is out of range for changing and deleting, though inserting there
    // is allowed further down because it appends.
    p.ChangePoint(3, 1, 1, 1);
    p.DeletePoint(-1);
    p.DeletePoint(3);
    ASSERT_EQ(p.GetPointCount(), 3);
    EXPECT_EQ(p.GetPoint(1).x, 5.0f);
    EXPECT_EQ(p.GetPoint(1).speed, 80.0f);
    EXPECT_EQ(p.GetPoint(7).x, 0.0f);
    EXPECT_EQ(p.GetPoint(7).speed, 0.0f);
    p.InsertPoint(3, 20, 0, 100); // at the end is allowed
    EXPECT_EQ(p.GetPoint(3).x, 20.0f);
    p.ChangePoint(0, -10, 0, 100);
    p.DeletePoint(1);
    EXPECT_EQ(p.GetPointCount(), 3);
    // The points left are (-10, 0), (10, 0) and (20, 0), as the one at (5, 5) was deleted; on the
    // open path that makes 20 + 10.
    EXPECT_FLOAT_EQ(p.GetLength(), 30.0f);

    CPath other;
    other.Assign(p);
    other.Append(p);
    EXPECT_EQ(other.GetPointCount(), 6);
    EXPECT_FALSE(other.IsClosed());
    // Source and target are the same list, which grows while it is read; just the six points
    // present at the start may be added.
    other.Append(other);
    EXPECT_EQ(other.GetPointCount(), 12);
    other.Clear();
    EXPECT_EQ(other.GetPointCount(), 0);
    EXPECT_EQ(other.GetSampleCount(), 0);
    EXPECT_EQ(other.GetLength(), 0.0f);
}

TEST(PathEdits, TransformsWorkAboutTheCentreOfThePoints)
{
    CPath p;
    p.SetClosed(false);
    p.AddPoint(0, 0, 100);
    p.AddPoint(100, 0, 100);
    p.AddPoint(100, 40, 100);
    float cx, cy;
    // The centre is the middle of the extents, x from 0 to 100 and y from 0 to 40. The mean of the
    // three points would be about (66.7, 13.3) instead.
    p.GetCentre(cx, cy);
    EXPECT_EQ(cx, 50.0f);
    EXPECT_EQ(cy, 20.0f);

    CPath r;
    r.Assign(p);
    // Relative to the centre (50, 20) the first point is (-50, -20). With y pointing down, a
    // quarter turn makes (dx, dy) into (dy, -dx), here (-20, 50), which gives (30, 70).
    r.Rotate(90);
    float rx, ry;
    r.GetCentre(rx, ry);
    EXPECT_NEAR(rx, cx, 1e-4);
    EXPECT_NEAR(ry, cy, 1e-4);
    // Counter-clockwise on screen: the left end of the path goes down.
    EXPECT_NEAR(r.GetPoint(0).x, 30.0f, 1e-4);
    EXPECT_NEAR(r.GetPoint(0).y, 70.0f, 1e-4);
    EXPECT_NEAR(r.GetLength(), p.GetLength(), 1e-3);

    CPath s;
    s.Assign(p);
    // Distances from the centre are scaled: the first x is 50 - 50 * 2 = -50, and the last y is 20
    // + 20 * 0.5 = 30.
    s.Scale(2, 0.5f);
    EXPECT_FLOAT_EQ(s.GetPoint(0).x, -50.0f);
    EXPECT_FLOAT_EQ(s.GetPoint(2).y, 30.0f);

    CPath m;
    m.Assign(p);
    m.Mirror();
    EXPECT_FLOAT_EQ(m.GetPoint(0).x, 100.0f);
    m.Flip();
    EXPECT_FLOAT_EQ(m.GetPoint(2).y, 0.0f);

    CPath v;
    v.Assign(p);
    v.Shift(5, -5);
    EXPECT_FLOAT_EQ(v.GetPoint(1).x, 105.0f);
    // After the shift the last point (100, 40) is at (105, 35), and reversing brings it to the
    // front.
    v.Reverse();
    EXPECT_FLOAT_EQ(v.GetPoint(0).y, 35.0f);
    EXPECT_FLOAT_EQ(v.GetPoint(2).x, 5.0f);

    CPath none;
    // cx and cy still hold 50 and 20 from above, so the zeros show that an empty path writes its
    // results too.
    none.GetCentre(cx, cy);
    EXPECT_EQ(cx, 0.0f);
    EXPECT_EQ(cy, 0.0f);
}

using PathTable = WorldTest;

TEST_F(PathTable, AddDuplicateAssignDeleteAndFind)
{
    EXPECT_EQ(Path_Add(), 0);
    EXPECT_EQ(Path_Add(), 1);
    EXPECT_STREQ(Path_GetName(1), "__newpath1");
    Path_Get(0)->AddPoint(0, 0, 100);
    Path_Get(0)->AddPoint(10, 0, 100);

    EXPECT_EQ(Path_Duplicate(0), 2);
    EXPECT_STREQ(Path_GetName(2), "__newpath2");
    EXPECT_EQ(Path_Get(2)->GetPointCount(), 2);
    EXPECT_EQ(Path_Duplicate(9), -1);

    EXPECT_TRUE(Path_Assign(1, 0));
    EXPECT_FLOAT_EQ(Path_Get(1)->GetLength(), 20.0f);
    EXPECT_FALSE(Path_Assign(5, 0));
    EXPECT_FALSE(Path_Assign(1, 5));
    // A missing source or target fails without a report; assigning a path to itself is the one
    // failure here that is reported.
    EXPECT_TRUE(Reports().empty());
    EXPECT_FALSE(Path_Assign(1, 1));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0], "ERROR: Can not assign a path to itself!");

    EXPECT_EQ(Path_FindByName("__newpath2"), 2);
    EXPECT_TRUE(Path_Delete(2));
    EXPECT_FALSE(Path_Delete(2));
    EXPECT_EQ(Path_FindByName("__newpath2"), -1);
    EXPECT_STREQ(Path_GetName(2), "<undefined>");
    EXPECT_EQ(Path_Get(2), nullptr);
    // Deleting empties the slot but keeps it in the table, so other paths keep their indices: the
    // size stays 3 while the count drops to 2.
    EXPECT_EQ(Path_TableSize(), 3);
    EXPECT_EQ(Path_Count(), 2);
    // An emptied slot takes a path again by assignment.
    EXPECT_TRUE(Path_Assign(2, 0));
    EXPECT_TRUE(Path_Exists(2));
    EXPECT_EQ(Path_Get(-1), nullptr);
    EXPECT_STREQ(Path_GetName(-1), "<undefined>");

    Path_Clear();
    EXPECT_EQ(Path_TableSize(), 0);
    EXPECT_EQ(Path_Count(), 0);
}

TEST_F(PathTable, ChunkRoundTripKeepsEveryFieldAndEmptySlots)
{
    gamedata::GameDataWriter w;
    w.AddPath({"pth_swim", 1, false, 3, {{0, 0, 100}, {64, 32, 50}, {128, 0, 150}}});
    w.paths.push_back(std::nullopt);
    w.AddPath({"pth_loop", 0, true, 4, {{10, 10, 100}, {30, 10, 100}}});
    w.AddPath({"pth_odd", 5, true, 12, {{0, 0, 100}}});
    BuiltFile f(w);
    Path_Add(); // the table is replaced, not appended to

    DataError error;
    ASSERT_TRUE(ReadPaths(f, error)) << error.Text();
    ASSERT_EQ(Path_TableSize(), 4);
    EXPECT_EQ(Path_Count(), 3);
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_STREQ(Path_GetName(0), "pth_swim");
    EXPECT_EQ(Path_FindByName("pth_loop"), 2);

    const CPath* swim = Path_Get(0);
    EXPECT_EQ(swim->GetKind(), 1);
    EXPECT_FALSE(swim->IsClosed());
    EXPECT_EQ(swim->GetPrecision(), 3);
    ASSERT_EQ(swim->GetPointCount(), 3);
    EXPECT_EQ(swim->GetPoint(1).x, 64.0f);
    EXPECT_EQ(swim->GetPoint(1).y, 32.0f);
    EXPECT_EQ(swim->GetPoint(2).speed, 150.0f);
    // More samples than points shows that reading also builds the smooth curve and does not merely
    // store the three points.
    EXPECT_GT(swim->GetSampleCount(), 3);

    EXPECT_FLOAT_EQ(Path_Get(2)->GetLength(), 40.0f);
    // Kinds and precisions out of range are kept in range as the setters would.
    EXPECT_EQ(Path_Get(3)->GetKind(), 0);
    EXPECT_EQ(Path_Get(3)->GetPrecision(), 8);
}

TEST_F(PathTable, MalformedChunksAreRefusedNamingTheChunk)
{
    auto fill = [](gamedata::GameDataWriter& w)
    {
        w.AddPath({"a", 0, true, 4, {{0, 0, 100}, {1, 1, 100}}});
        w.AddPath({"b", 0, true, 4, {{0, 0, 100}}});
    };

    struct Fault
    {
        const char* label;
        int word; // word of the second entry to overwrite (the table: -1 its first offset)
        uint32_t value;
    };
    // The path before the damaged entry is intact, so these faults appear after one good entry.
    // Counts near 2^32 matter because a size worked out from them in 32 bits can wrap round to a
    // small number that seems to fit.
    const Fault faults[] = {
        {"point count past the file", 4, 0x7FFFFFFF},
        {"point count near 2^32", 4, 0xFFFFFFFF},
        {"name outside the file", 0, 0xFFFFFF00},
        {"entry offset outside the file", -1, 0xFFFFFFF0},
    };
    for (const Fault& fault : faults)
    {
        SCOPED_TRACE(fault.label);
        gamedata::GameDataWriter w;
        fill(w);
        BuiltFile f(w);
        const DataChunk& chunk = f.Chunk(DataTag("PATH"));
        // The payload begins with the entry count, followed by one 4-byte offset per entry, so + 8
        // is the offset of the second. Inside that entry word 0 is the name and word 4 the point
        // count, 16 bytes in.
        const uint32_t second = f.Word(chunk.Payload() + 8);
        if (fault.word < 0)
            Poke(f, chunk.Payload() + 8, fault.value);
        else
            Poke(f, second + 4 * uint64_t(fault.word), fault.value);
        // Puts a path in the table beforehand: after a refused read neither this one nor the good
        // first entry of the file may remain, so the size has to be 0.
        Path_Add();
        DataError error;
        EXPECT_FALSE(ReadPaths(f, error));
        EXPECT_EQ(error.chunk, "PATH");
        EXPECT_FALSE(error.message.empty());
        EXPECT_EQ(Path_TableSize(), 0);
    }

    // A table whose count runs past the chunk.
    gamedata::GameDataWriter w;
    fill(w);
    BuiltFile f(w);
    // The first word is the entry count: 1000 is claimed where two entries were written.
    Poke(f, f.Chunk(DataTag("PATH")).Payload(), 1000);
    DataError error;
    EXPECT_FALSE(ReadPaths(f, error));
    EXPECT_EQ(error.chunk, "PATH");
}

} // namespace

// Tests of the precise collision tests against independent oracles: pixel centres for the box tests (whole-pixel
// option on and off), exact segment and ellipse intersection, and polygon clipping for oriented boxes.
#include "Collision/CollisionTestFixture.h"

#include "Collision/Collision_Tests.h"

#include <cmath>
#include <random>

namespace
{

// Pixel centres k + 0.5 strictly inside (lo, hi).
bool CentreBetween(float lo, float hi)
{
    for (float c = std::floor(lo) - 0.5f; c <= hi + 1.0f; c += 1.0f)
        if (c > lo && c < hi) return true;
    return false;
}

// Whole pixels k (the box covers [left, right + 1)) that a closed range [lo, hi] meets.
bool PixelMet(float left, float right, float lo, float hi)
{
    for (float k = left; k <= right; k += 1.0f)
        if (lo < k + 1.0f && hi >= k) return true;
    return false;
}

// Liang-Barsky: whether the segment meets the closed box.
bool SegmentMeetsBox(double x1, double y1, double x2, double y2, double l, double t, double r, double b)
{
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {x1 - l, r - x1, y1 - t, b - y1};
    for (int k = 0; k < 4; ++k)
    {
        if (p[k] == 0)
        {
            if (q[k] < 0) return false;
            continue;
        }
        const double u = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, u);
        else
            t1 = std::min(t1, u);
        if (t0 > t1) return false;
    }
    return true;
}

// Area of the intersection of two convex quadrilaterals (Sutherland-Hodgman clipping).
double IntersectionArea(const OrientedBox& a, const OrientedBox& b)
{
    std::vector<std::pair<double, double>> poly;
    for (int k = 0; k < 4; ++k)
        poly.push_back({a.x[k], a.y[k]});
    // Orientation of b, so that "inside" is the same side of each edge.
    double orient = 0;
    for (int k = 0; k < 4; ++k)
        orient += double(b.x[k]) * b.y[(k + 1) % 4] - double(b.x[(k + 1) % 4]) * b.y[k];
    for (int k = 0; k < 4 && !poly.empty(); ++k)
    {
        const double ex = b.x[k], ey = b.y[k], fx = b.x[(k + 1) % 4], fy = b.y[(k + 1) % 4];
        auto side = [&](std::pair<double, double> p)
        { return ((fx - ex) * (p.second - ey) - (fy - ey) * (p.first - ex)) * (orient > 0 ? 1 : -1); };
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < poly.size(); ++i)
        {
            auto p = poly[i], q = poly[(i + 1) % poly.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0) out.push_back(p);
            if ((sp >= 0) != (sq >= 0))
            {
                const double u = sp / (sp - sq);
                out.push_back({p.first + u * (q.first - p.first), p.second + u * (q.second - p.second)});
            }
        }
        poly = out;
    }
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i)
        area += poly[i].first * poly[(i + 1) % poly.size()].second - poly[(i + 1) % poly.size()].first * poly[i].second;
    return std::fabs(area) / 2;
}

class PreciseTest : public CollisionTest
{
  protected:
    // Positions on a 0.2 grid offset by 0.05 (instances) or 0.15 (query shapes) never sit on a pixel centre, a whole
    // number or each other's edges, so no answer hangs on a tie.
    float Coord(std::mt19937& rng, int range, float offset = 0.05f)
    {
        return float(std::uniform_int_distribution<int>(0, range * 5)(rng)) * 0.2f + offset;
    }
};

} // namespace

TEST_F(PreciseTest, BoxTestsMatchPixelCentres)
{
    std::mt19937 rng(7);
    const int32_t object = BoxObject(6, 4);
    for (bool whole : {false, true})
    {
        g_GameOptions.Set(GameOptionBit::InclusiveCollisionEdges, whole);
        for (int n = 0; n < 400; ++n)
        {
            CInstance* a = Make(object, whole ? float(int(Coord(rng, 20))) : Coord(rng, 20),
                                whole ? float(int(Coord(rng, 20))) : Coord(rng, 20));
            CInstance* b = Make(object, Coord(rng, 20), Coord(rng, 20));
            a->RefreshBoundingBox();
            b->RefreshBoundingBox();
            const float px = Coord(rng, 30, 0.15f), py = Coord(rng, 30, 0.15f);
            const float x1 = Coord(rng, 30, 0.15f), y1 = Coord(rng, 30, 0.15f), x2 = Coord(rng, 30, 0.15f),
                        y2 = Coord(rng, 30, 0.15f);
            const float al = a->m_bboxLeft, at = a->m_bboxTop, ar = a->m_bboxRight, ab = a->m_bboxBottom;
            bool pointOracle, rectOracle;
            if (whole)
            {
                pointOracle = px >= al && px < ar + 1 && py >= at && py < ab + 1;
                rectOracle = PixelMet(al, ar, std::min(x1, x2), std::max(x1, x2)) &&
                             PixelMet(at, ab, std::min(y1, y2), std::max(y1, y2));
            }
            else
            {
                pointOracle = px >= al && px < ar && py >= at && py < ab;
                rectOracle = CentreBetween(std::max(al, std::min(x1, x2)), std::min(ar, std::max(x1, x2))) &&
                             CentreBetween(std::max(at, std::min(y1, y2)), std::min(ab, std::max(y1, y2)));
            }
            EXPECT_EQ(a->CollisionPoint(px, py, false), pointOracle) << whole << " point " << px << "," << py;
            EXPECT_EQ(a->CollisionRectangle(x1, y1, x2, y2, false), rectOracle)
                << whole << " rect " << x1 << "," << y1 << " " << x2 << "," << y2;
            if (!whole)
            {
                const bool pairOracle = CentreBetween(std::max(al, b->m_bboxLeft), std::min(ar, b->m_bboxRight)) &&
                                        CentreBetween(std::max(at, b->m_bboxTop), std::min(ab, b->m_bboxBottom));
                EXPECT_EQ(CInstance::Collision(a, b, true), pairOracle) << "pair";
            }
            CInstance::Destroy(a);
            CInstance::Destroy(b);
        }
    }
    g_GameOptions.Set(GameOptionBit::InclusiveCollisionEdges, false);
}

TEST_F(PreciseTest, WholePixelBoxesCollideWhenTheyShareAPixel)
{
    g_GameOptions.Set(GameOptionBit::InclusiveCollisionEdges, true);
    const int32_t object = BoxObject(10, 10);
    CInstance* a = Make(object, 0, 0);
    struct
    {
        float x;
        bool hits;
    } cases[] = {{9, true}, {10, false}, {-9, true}, {-10, false}};
    for (auto c : cases)
    {
        CInstance* b = Make(object, c.x, 0);
        EXPECT_EQ(CInstance::Collision(a, b, true), c.hits) << c.x;
        CInstance::Destroy(b);
    }
    EXPECT_TRUE(a->CollisionPoint(9.5f, 0, false)); // right + 0.5 is inside with whole pixels
    g_GameOptions.Set(GameOptionBit::InclusiveCollisionEdges, false);
    a->ComputeBoundingBox(true);
    EXPECT_FALSE(a->CollisionPoint(10, 5, false)); // on the right edge
}

TEST_F(PreciseTest, LinesAndEllipsesMatchExactIntersection)
{
    std::mt19937 rng(11);
    const int32_t object = BoxObject(8, 5);
    int hits = 0;
    for (int n = 0; n < 600; ++n)
    {
        CInstance* a = Make(object, Coord(rng, 20), Coord(rng, 20));
        a->RefreshBoundingBox();
        const double l = a->m_bboxLeft, t = a->m_bboxTop, r = a->m_bboxRight, b = a->m_bboxBottom;
        const float x1 = Coord(rng, 30, 0.15f), y1 = Coord(rng, 30, 0.15f), x2 = Coord(rng, 30, 0.15f),
                    y2 = Coord(rng, 30, 0.15f);
        const bool line = SegmentMeetsBox(x1, y1, x2, y2, l, t, r, b);
        EXPECT_EQ(a->CollisionLine(x1, y1, x2, y2, false), line)
            << x1 << "," << y1 << " " << x2 << "," << y2 << " box " << l << "," << t << " " << r << "," << b;
        hits += line;

        // Whole-number ellipse corners: the rounded ellipse is the ellipse itself.
        const float ex1 = std::round(x1), ey1 = std::round(y1), ex2 = std::round(x2), ey2 = std::round(y2);
        if (ex1 != ex2 && ey1 != ey2)
        {
            const double cx = (ex1 + ex2) / 2.0, cy = (ey1 + ey2) / 2.0;
            const double rx = std::fabs(ex2 - ex1) / 2.0, ry = std::fabs(ey2 - ey1) / 2.0;
            const double nx = std::clamp(cx, l, r), ny = std::clamp(cy, t, b);
            const double dx = (nx - cx) / rx, dy = (ny - cy) / ry;
            EXPECT_EQ(a->CollisionEllipse(ex1, ey1, ex2, ey2, false), dx * dx + dy * dy <= 1.0)
                << ex1 << "," << ey1 << " " << ex2 << "," << ey2;
        }
        CInstance::Destroy(a);
    }
    EXPECT_GT(hits, 50); // the cases cover both answers
}

TEST_F(PreciseTest, OrientedBoxesMatchPolygonClipping)
{
    std::mt19937 rng(3);
    const int32_t sprite = m_nextSprite++;
    AddSprite(sprite, 0, 0, 19, 5, 10, 3);
    TestSprite(sprite).m_rotatedBounds = true;
    const int32_t object = AddObject(sprite, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL);
    std::uniform_real_distribution<float> angle(0, 360), pos(0, 40);
    int overlaps = 0, checked = 0;
    for (int n = 0; n < 500; ++n)
    {
        const float ax = pos(rng), ay = pos(rng), bx = pos(rng), by = pos(rng);
        CInstance* a = Make(object, ax, ay);
        CInstance* b = Make(object, bx, by);
        a->SetImageAngle(angle(rng));
        b->SetImageAngle(angle(rng));
        const OrientedBox oa = a->GetOrientedBox(), ob = b->GetOrientedBox();
        const double area = IntersectionArea(oa, ob);
        if (area > 0.05 || area == 0.0)
        {
            ++checked;
            EXPECT_EQ(oa.Overlaps(ob), area > 0.05) << n;
            overlaps += area > 0.05;
        }
        // A point is inside when it lies on the same side of all four edges.
        const float px = pos(rng), py = pos(rng);
        int positive = 0, negative = 0;
        double margin = 1e9;
        for (int k = 0; k < 4; ++k)
        {
            const double ex = oa.x[(k + 1) % 4] - oa.x[k], ey = oa.y[(k + 1) % 4] - oa.y[k];
            const double cross = (ex * (py - oa.y[k]) - ey * (px - oa.x[k])) / std::hypot(ex, ey);
            positive += cross > 0;
            negative += cross < 0;
            margin = std::min(margin, std::fabs(cross));
        }
        const bool inside = positive == 4 || negative == 4;
        if (margin > 0.01)
        {
            EXPECT_EQ(oa.Contains(px, py), inside) << n;
        }
        CInstance::Destroy(a);
        CInstance::Destroy(b);
    }
    EXPECT_GT(overlaps, 20);
    EXPECT_GT(checked, 400);
}

TEST_F(PreciseTest, ARotatedBoxIsMissedInsideItsAxisAlignedBoxButOutsideItself)
{
    const int32_t sprite = m_nextSprite++;
    AddSprite(sprite, 0, 0, 39, 3, 20, 2);
    TestSprite(sprite).m_rotatedBounds = true;
    CInstance* i = Make(AddObject(sprite, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL), 100, 100);
    i->SetImageAngle(45);
    i->RefreshBoundingBox();
    EXPECT_TRUE(i->CollisionPoint(100, 100, false));
    EXPECT_FALSE(i->CollisionPoint(i->m_bboxLeft + 2, i->m_bboxTop + 2, false)); // a corner of the box, off the bar
}

TEST_F(PreciseTest, AZeroScaleOrientedBoxTouchesNothing)
{
    const int32_t sprite = m_nextSprite++;
    AddSprite(sprite, 0, 0, 9, 9, 5, 5);
    TestSprite(sprite).m_rotatedBounds = true;
    const int32_t object = AddObject(sprite, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL);
    CInstance* flat = Make(object, 50, 50);
    flat->SetImageXScale(0);
    CInstance* other = Make(object, 50, 50);
    const OrientedBox a = flat->GetOrientedBox(), b = other->GetOrientedBox();
    EXPECT_FALSE(a.Overlaps(b));
    EXPECT_FALSE(b.Overlaps(a));
    EXPECT_FALSE(a.Contains(50, 50));
    EXPECT_FALSE(a.OverlapsSegment(0, 50, 100, 50));
    EXPECT_FALSE(a.OverlapsEllipse(50, 50, 10, 10));
}

TEST_F(PreciseTest, PreciseSpritesAskTheMaskWithRoundedCoordinates)
{
    const int32_t sprite = m_nextSprite++;
    AddSprite(sprite, 0, 0, 9, 9, 0, 0);
    TestSprite(sprite).m_precise = true;
    CInstance* i = Make(AddObject(sprite, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL), 10.4f, 20.6f);
    // Only the pixel column 3 of the sprite is solid; the instance stands at (10, 21) once rounded.
    TestSprite(sprite).m_width = TestSprite(sprite).m_height = 10;
    TestSprite_Masks(TestSprite(sprite), [](int32_t, int32_t x, int32_t) { return x == 3; });
    EXPECT_TRUE(i->CollisionPoint(13.4f, 22, true));
    EXPECT_FALSE(i->CollisionPoint(12.4f, 22, true));
    EXPECT_FALSE(i->CollisionPoint(15, 22, true));
    EXPECT_TRUE(i->CollisionPoint(15, 22, false)); // not precise: the box decides
}

// Pairs of 4 x 3 boxes whose edges fall on quarter pixels, on both sides of zero, half-pixel edges among them: a pair
// of precise sprites (tested pixel by pixel) meets where a pixel centre lies in both boxes, their left and top edges
// counting and their right and bottom ones not; a pair of plain boxes where a centre lies in their overlap, both of
// its edges counting.
TEST_F(PreciseTest, PairsMeetAtThePixelCentresOfTheirOverlapOnEitherSideOfZero)
{
    const int32_t sprite = m_nextSprite++;
    AddSprite(sprite, 0, 0, 3, 2, 0, 0);
    TestSprite(sprite).m_width = 4;
    TestSprite(sprite).m_height = 3;
    TestSprite(sprite).m_precise = true; // without a mask: solid over its box
    const int32_t precise = AddObject(sprite, 0, OBJECT_FLAG_VISIBLE | OBJECT_FLAG_SPATIAL);
    const int32_t plain = BoxObject(4, 3);
    // Whether a pixel centre lies in [lo, hi), or in [lo, hi] when closed.
    auto centreIn = [](float lo, float hi, bool closed)
    {
        for (float c = std::floor(lo) - 0.5f; c <= hi; c += 1.0f)
            if (c >= lo && (c < hi || (closed && c == hi))) return true;
        return false;
    };
    for (const int32_t object : {precise, plain})
    {
        const bool closed = object == plain;
        CInstance* a = Make(object, 0, 0);
        CInstance* b = Make(object, 0, 0);
        int32_t hits = 0, misses = 0;
        for (const float base : {-10.5f, -2.25f, -0.75f, 0.0f, 7.5f})
            for (int32_t dx = -19; dx <= 19; ++dx)
                for (int32_t dy = -15; dy <= 15; ++dy)
                {
                    const float ax = base, ay = -base - 0.25f, bx = ax + 0.25f * float(dx), by = ay + 0.25f * float(dy);
                    a->SetPosition(ax, ay);
                    b->SetPosition(bx, by);
                    const float left = std::max(ax, bx), right = std::min(ax, bx) + 4;
                    const float top = std::max(ay, by), bottom = std::min(ay, by) + 3;
                    const bool expected =
                        left < right && top < bottom && centreIn(left, right, closed) && centreIn(top, bottom, closed);
                    ASSERT_EQ(CInstance::Collision(a, b, true), expected)
                        << (closed ? "plain" : "precise") << " boxes at " << ax << "," << ay << " and " << bx << ","
                        << by;
                    (expected ? hits : misses)++;
                }
        EXPECT_GT(hits, 1000);
        EXPECT_GT(misses, 1000);
    }
}

// Animation curves: the caches of the three channel kinds and evaluation against the independent model in
// curve_model.py (its output is the tables below), staleness through change stamps, and the curve table.
#include "SequenceTestFixture.h"

#include <cmath>

namespace
{

// Handles are offsets from their point and default to zero, so the kinds without handles list just
// x and y. In the bezier case, the first segment has its control points at (0, 0), (0.2, 1), (0.4,
// 2.5) and (0.5, 2).
struct P
{
    float x, y, ix = 0, iy = 0, ox = 0, oy = 0;
};

// Type 0 is linear, 1 catmull-rom and 2 bezier. The channel goes into the current container, so a
// test can use the result without attaching it to a curve.
CAnimCurveChannel* Channel(int32_t type, int32_t iterations, std::initializer_list<P> points)
{
    auto* c = new CAnimCurveChannel();
    GC_AddToCurrentContainer(c);
    c->type = type;
    c->iterations = iterations;
    std::vector<CCurvePoint*> list;
    for (const P& p : points)
    {
        auto* pt = new CCurvePoint();
        pt->posx = p.x;
        pt->value = p.y;
        pt->inHandleX = p.ix;
        pt->inHandleY = p.iy;
        pt->outHandleX = p.ox;
        pt->outHandleY = p.oy;
        list.push_back(pt);
    }
    c->SetPoints(std::move(list));
    return c;
}

// An expected cache entry. The index counts points, not floats: point 4 occupies cache[8] for x
// and cache[9] for y.
struct CachePoint
{
    int index;
    float x, y;
};
// The position passed to Evaluate and the value expected there.
struct Value
{
    float p, y;
};

// The cases fill this by position, so the order of the fields matters. The count is the expected
// number of cached points, including those the cache list leaves out.
struct ModelCase
{
    const char* name;
    int32_t type, iterations;
    std::vector<P> points;
    int count;
    std::vector<CachePoint> cache; // every 4th cached point
    std::vector<Value> values;
};

} // namespace

TEST_F(SequenceTest, ChannelCachesAndValuesMatchTheIndependentModel)
{
    // Bezier caches two steps per iteration and segment plus the end point: 2 segments * 2 * 16 +
    // 1 = 65. Catmull-rom takes one step per iteration: 2 * 16 + 1 = 33, and 3 * 8 + 1 = 25 for
    // the third case. Linear caches just its points. Its positions -3 and 7 lie outside the
    // channel and give the end values 0 and 10.
    const std::vector<ModelCase> cases = {
        {"bezier",
         2,
         16,
         {{0, 0, 0, 0, 0.2f, 1.0f}, {0.5f, 2, -0.1f, 0.5f, 0.1f, -0.5f}, {1, 0, -0.3f, 0.2f, 0, 0}},
         65,
         {{0, 0.000000f, 0.000000f},
          {4, 0.074805f, 0.393555f},
          {8, 0.148438f, 0.804688f},
          {12, 0.219727f, 1.204102f},
          {16, 0.287500f, 1.562500f},
          {20, 0.350586f, 1.850586f},
          {24, 0.407813f, 2.039062f},
          {28, 0.458008f, 2.098633f},
          {32, 0.500000f, 2.000000f},
          {36, 0.537891f, 1.778711f},
          {40, 0.578125f, 1.504687f},
          {44, 0.623047f, 1.200195f},
          {48, 0.675000f, 0.887500f},
          {52, 0.736328f, 0.588867f},
          {56, 0.809375f, 0.326562f},
          {60, 0.896484f, 0.122852f},
          {64, 1.000000f, 0.000000f}},
         {{0.0f, 0.000000f},
          {0.1f, 0.532782f},
          {0.25f, 1.368140f},
          {0.33f, 1.763058f},
          {0.5f, 2.000000f},
          {0.61f, 1.286385f},
          {0.8f, 0.355884f},
          {0.99f, 0.007956f},
          {1.0f, 0.000000f}}},
        {"catmull-rom",
         1,
         16,
         {{0, 0}, {0.3f, 5}, {1, 2}},
         33,
         {{0, 0.000000f, 0.000000f},
          {4, 0.025822f, 0.807532f},
          {8, 0.087172f, 2.458655f},
          {12, 0.179937f, 4.130451f},
          {16, 0.300000f, 5.000000f},
          {20, 0.476235f, 4.647124f},
          {24, 0.703929f, 3.626580f},
          {28, 0.904658f, 2.542746f},
          {32, 1.000000f, 2.000000f}},
         {{0.0f, 0.000000f},
          {0.1f, 2.740366f},
          {0.25f, 4.796431f},
          {0.33f, 5.006376f},
          {0.5f, 4.554001f},
          {0.61f, 4.082073f},
          {0.8f, 3.122104f},
          {0.99f, 2.053816f},
          {1.0f, 2.000000f}}},
        // Values within a range of 1: shifted by the minimum, not scaled.
        {"catmull-rom within 1",
         1,
         8,
         {{0, 0.2f}, {0.5f, 0.9f}, {0.6f, 0.9f}, {1, 0.5f}},
         25,
         {{0, 0.000000f, 0.200000f},
          {4, 0.212851f, 0.536268f},
          {8, 0.500000f, 0.900000f},
          {12, 0.549717f, 0.913808f},
          {16, 0.600000f, 0.900000f},
          {20, 0.829862f, 0.691068f},
          {24, 1.000000f, 0.500000f}},
         {{0.0f, 0.200000f},
          {0.1f, 0.360283f},
          {0.25f, 0.591237f},
          {0.33f, 0.706081f},
          {0.5f, 0.900000f},
          {0.61f, 0.893650f},
          {0.8f, 0.722569f},
          {0.99f, 0.511288f},
          {1.0f, 0.500000f}}},
        {"linear", 0, 16, {{0, 0}, {1, 10}}, 2, {{0, 0, 0}}, {{0.5f, 5}, {-3, 0}, {7, 10}, {0.25f, 2.5f}}},
    };
    for (const ModelCase& m : cases)
    {
        CAnimCurveChannel* c = Channel(m.type, m.iterations, {});
        std::vector<CCurvePoint*> points;
        for (const P& p : m.points)
        {
            auto* pt = new CCurvePoint();
            pt->posx = p.x;
            pt->value = p.y;
            pt->inHandleX = p.ix;
            pt->inHandleY = p.iy;
            pt->outHandleX = p.ox;
            pt->outHandleY = p.oy;
            points.push_back(pt);
        }
        c->SetPoints(points);
        // Evaluating comes first because it brings the cache up to date; the checks below read the
        // cache array directly.
        for (const Value& v : m.values)
            EXPECT_NEAR(c->Evaluate(v.p), v.y, 2e-4) << m.name << " at " << v.p;
        // Fatal on a mismatch, since the loop below indexes the cache by the expected positions.
        ASSERT_EQ(c->CacheCount(), m.count) << m.name;
        for (const CachePoint& cp : m.cache)
        {
            EXPECT_NEAR(c->cache[size_t(cp.index) * 2], cp.x, 2e-5) << m.name << " point " << cp.index;
            EXPECT_NEAR(c->cache[size_t(cp.index) * 2 + 1], cp.y, 2e-4) << m.name << " point " << cp.index;
        }
        // The last cached point is the last channel point exactly; catmull-rom x never decreases.
        EXPECT_EQ(c->cache[c->cache.size() - 2], m.points.back().x) << m.name;
        EXPECT_EQ(c->cache.back(), m.points.back().y) << m.name;
        if (m.type == 1)
        {
            // Compares x with the x before it, two floats back. Equal neighbours are allowed.
            for (size_t i = 2; i < c->cache.size(); i += 2)
                EXPECT_LE(c->cache[i - 2], c->cache[i]) << m.name << " point " << i / 2;
        }
    }
}

TEST_F(SequenceTest, SmallAndDegenerateChannelsEvaluateSoundly)
{
    EXPECT_EQ(Channel(0, 16, {})->Evaluate(0.5f), 0.0f);
    // A single linear point is a constant, even away from its own x. The other two kinds return 0
    // for one point.
    EXPECT_EQ(Channel(0, 16, {{0.3f, 7}})->Evaluate(0.9f), 7.0f);
    EXPECT_EQ(Channel(2, 16, {{0.3f, 7}})->Evaluate(0.9f), 0.0f); // bezier needs two points: empty cache
    EXPECT_EQ(Channel(1, 16, {{0.3f, 7}})->Evaluate(0.1f), 0.0f);
    // Equal x: the earlier point's value; coincident catmull-rom points divide by nothing.
    EXPECT_EQ(Channel(0, 16, {{0, 1}, {0.5f, 2}, {0.5f, 8}})->Evaluate(0.5f), 2.0f);
    // The first two points coincide in both x and value, so that segment has no length. The test
    // asks for finite results, not for particular values.
    CAnimCurveChannel* same = Channel(1, 4, {{0, 1}, {0, 1}, {1, 3}});
    for (float p : {0.0f, 0.5f, 1.0f})
        EXPECT_TRUE(std::isfinite(same->Evaluate(p)));
    // An absurd iteration count is bounded.
    CAnimCurveChannel* huge = Channel(2, 1 << 30, {{0, 0}, {1, 1}});
    // The result does not matter here; the call fills the cache that is counted next. One segment
    // at the limit gives twice the limit plus one point.
    huge->Evaluate(0.5f);
    EXPECT_EQ(huge->CacheCount(), 2 * CURVE_MAX_ITERATIONS + 1);
}

// Creating a point advances the shared counter by one. The comparison is strict: an object has not
// changed since its own stamp, but it has since the one before.
TEST_F(SequenceTest, ChangeStampsRebuildACacheOnceAfterAPointChanges)
{
    const int32_t before = SequenceChangeCounter;
    auto* fresh = new CCurvePoint();
    GC_AddToCurrentContainer(fresh);
    EXPECT_EQ(SequenceChangeCounter, before + 1);
    EXPECT_FALSE(fresh->HasChangedSince(fresh->changeStamp));
    EXPECT_TRUE(fresh->HasChangedSince(fresh->changeStamp - 1));

    CAnimCurveChannel* c = Channel(0, 16, {{0, 0}, {1, 10}});
    EXPECT_FLOAT_EQ(c->Evaluate(0.5f), 5.0f);
    EXPECT_FALSE(c->NeedsRebuild());
    // Taken after the first evaluation, so the comparison below is against an up-to-date cache.
    const int32_t stamp = c->changeStamp;
    c->points[1]->value = 20.0f;
    // The value is written straight into the field, so this call is what makes the change visible
    // to the channel.
    c->points[1]->MarkChanged();
    EXPECT_TRUE(c->HasChangedSince(stamp)); // the refresh rebuilds the cache
    // Index 3 is the value of the second point. It is read before the next Evaluate, which shows
    // that the query above did the rebuild. Halfway between 0 and 20, Evaluate then gives 10.
    EXPECT_FLOAT_EQ(c->cache[3], 20.0f);
    EXPECT_FLOAT_EQ(c->Evaluate(0.5f), 10.0f);
    EXPECT_FALSE(c->NeedsRebuild());

    // A curve reports its channels' changes.
    CAnimCurve* curve = AnimCurve_Create();
    curve->SetChannels({c});
    const int32_t curveStamp = curve->changeStamp;
    EXPECT_FALSE(curve->HasChangedSince(curveStamp));
    // No value changes here: a new stamp on a point is enough to make the curve report a change.
    c->points[0]->MarkChanged();
    EXPECT_TRUE(curve->HasChangedSince(curveStamp));
}

TEST_F(SequenceTest, CurveTableReusesSlotsAndFindsNames)
{
    CAnimCurve* a = AnimCurve_Create();
    CAnimCurve* b = AnimCurve_Create();
    CAnimCurve* c = AnimCurve_Create();
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 1);
    EXPECT_EQ(c->index, 2);
    // Three curves sit in a table of four slots, so the size of the table is not the number of
    // curves; count holds that.
    EXPECT_EQ(CAnimCurveManager.curves.size(), 4u);
    b->name = Sequence_CopyText("wave");
    c->name = Sequence_CopyText("wave");
    // With two curves of the same name, the lower index is found. Once b is destroyed, the search
    // moves on to index 2.
    EXPECT_EQ(AnimCurve_FindByName("wave"), 1);
    AnimCurve_Destroy(b);
    EXPECT_FALSE(AnimCurve_IndexExists(1));
    EXPECT_EQ(AnimCurve_FindByName("wave"), 2);
    // Index 5 lies beyond the four slots and yields no name.
    EXPECT_EQ(AnimCurve_GetName(5), nullptr);
    CAnimCurve* d = AnimCurve_Create();
    // The slot b gave up is filled before the unused one at the end, so an index kept from before
    // the destruction now names a different curve.
    EXPECT_EQ(d->index, 1);
    EXPECT_EQ(CAnimCurveManager.count, 3);
    // A destroyed curve is the collector's: nothing keeps it.
    GC_CollectAll();
    EXPECT_FALSE(IsLive(b));
    EXPECT_TRUE(IsLive(a));
}

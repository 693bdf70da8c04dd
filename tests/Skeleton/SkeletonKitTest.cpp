// The skeleton runtime on hand-written texts: atlas and skeleton reading and their refusals, world transforms against
// matrices built with GLM, every timeline kind, mixing, events, bounds against a brute-force polygon test, clipping.
#include "SkeletonFixtures.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtx/matrix_transform_2d.hpp>

#include <cmath>
#include <cstring>
#include <random>

namespace
{

using namespace Kit;

// Picks one component of a slot colour, which is held as four floats in the order red, green,
// blue, alpha. The index is not checked, so it has to be 0 to 3; index 3 of the arm's "ff8000c0"
// gives 192 / 255.
float Channel(const float* c, int i)
{
    return c[i];
}

// One text mixes both ways of writing a region: r1 gives its place in a single bounds line and its
// trimming in an offsets line, r2 uses separate xy and size lines. The blank line between them
// ends the first page, so b.png is read as a new page and not as a region.
TEST(SkeletonKitTest, AtlasReadsPagesAndRegionsInBothLayouts)
{
    // Receives the paths through the callback's context pointer, since the lambda captures
    // nothing.
    struct PageLog
    {
        std::vector<std::string> paths;
    } log;
    const std::string combined =
        "a.png\nsize: 100, 50\nfilter: Linear, Linear\nr1\nbounds: 10, 5, 20, 10\n"
        "offsets: 1, 2, 24, 16\nrotate: 90\n\nb.png\nsize: 10,10\nr2\nxy: 0, 0\nsize: 10, 10\n";
    std::string error;
    auto atlas = Atlas_Read(
        combined.data(), combined.size(), "dir/",
        [](void* context, AtlasPage& page, const std::string& path)
        {
            // The path arrives with the folder prefix already joined to the page name: "dir/" and
            // "a.png" give "dir/a.png".
            static_cast<PageLog*>(context)->paths.push_back(path);
            // An arbitrary id. Finding it again on the second page shows that the callback writes
            // to the page the atlas keeps, not to a copy.
            page.texture = 7;
        },
        &log, error);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->pages.size(), 2u);
    EXPECT_EQ(log.paths, (std::vector<std::string>{"dir/a.png", "dir/b.png"}));
    EXPECT_EQ(atlas->pages[0].width, 100);
    EXPECT_EQ(atlas->pages[1].texture, 7);
    const AtlasRegion* r1 = atlas->FindRegion("r1");
    ASSERT_TRUE(r1);
    EXPECT_TRUE(r1->rotate);
    // The offsets line holds the x offset, the y offset, then the untrimmed width and height, so
    // 1, 2, 24, 16 gives an offsetY of 2 and an original width of 24.
    EXPECT_EQ(r1->originalWidth, 24);
    EXPECT_FLOAT_EQ(r1->offsetY, 2);
    // Packed turned: 10 wide and 20 high on the page.
    EXPECT_FLOAT_EQ(r1->u, 0.1f);
    // The bounds give the unturned size 20 x 10. Turned, the height runs along the page's x axis:
    // (10 + 10) / 100 = 0.2, and the width along y: (5 + 20) / 50 = 0.5.
    EXPECT_FLOAT_EQ(r1->u2, 0.2f);
    EXPECT_FLOAT_EQ(r1->v2, 0.5f);
    // The image's top-left corner is the packed top-right.
    float u, v;
    r1->Uv(0, 0, u, v);
    EXPECT_FLOAT_EQ(u, 0.2f);
    EXPECT_FLOAT_EQ(v, 0.1f);
    EXPECT_EQ(atlas->FindRegion("r2")->page, 1);

    // The shared atlas begins with an empty line and uses the xy and size layout, so this also
    // checks that a leading blank line is accepted.
    auto fixture = Atlas_Read(kAtlasText, std::strlen(kAtlasText), "", nullptr, nullptr, error);
    ASSERT_TRUE(fixture) << error;
    EXPECT_EQ(fixture->pages[0].texture, -1); // no texture yet; 0 is an id
    EXPECT_EQ(fixture->regions.size(), 2u);
}

TEST(SkeletonKitTest, MalformedAtlasesAreRefusedWithTheLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"size: 1, 1\n", "line 1: a page name was expected"},
        {"p.png\nsize: x, 2\n", "line 2: bad page size"},
        {"p.png\nsize: 4, 4\nr\nxy: 1\n", "line 4: bad region place"},
        {"p.png\nsize: 4, 4\nr\nrotate: 45\n", "line 4: region r: unsupported rotation 45"},
        {"p.png\nsize: 4, 4\nr\nbounds: 0, 0, -1, 2\n", "line 4: bad region bounds"},
    };
    for (const auto& c : cases)
    {
        // A fresh string for each case, so a message left by the case before cannot satisfy the
        // search below.
        std::string error;
        EXPECT_FALSE(Atlas_Read(c.text, std::strlen(c.text), "", nullptr, nullptr, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(SkeletonKitTest, SkeletonReadsItsPartsWithinItsLength)
{
    // The text is followed directly by other bytes (the atlas text in a data file): they are not read.
    const std::string text = std::string(kSkeletonText) + "page.png\nsize: 1,1\n";
    // The fixture passes the length of the whole string, trailing atlas text included, so the
    // reader has to stop at the closing brace of the JSON on its own.
    KitFixture f(text);
    ASSERT_TRUE(f.data) << f.error;
    const SkeletonData& d = *f.data;
    ASSERT_EQ(d.bones.size(), 4u);
    // Parents are kept as indices into the bone list: "lower" is bone 2 and hangs on "upper", bone
    // 1. A parent comes before its children.
    EXPECT_EQ(d.bones[2].parent, 1);
    EXPECT_EQ(d.bones[3].transform, TransformMode::OnlyTranslation);
    ASSERT_EQ(d.slots.size(), 4u);
    EXPECT_EQ(d.slots[1].blend, BlendMode::Additive);
    EXPECT_TRUE(d.slots[1].hasDark);
    // Colours are hex bytes scaled to 0..1. The second byte of "ff8000c0" is 0x80, or 128, and the
    // third byte of the dark colour "102030" is 0x30, or 48.
    EXPECT_FLOAT_EQ(d.slots[1].color[1], 128.0f / 255);
    EXPECT_FLOAT_EQ(d.slots[1].dark[2], 48.0f / 255);
    ASSERT_TRUE(d.defaultSkin);
    EXPECT_EQ(d.skins.size(), 2u);
    // A skin is searched by slot index and attachment name together, so the 1 here is the slot
    // "arm".
    const Attachment* mesh = d.defaultSkin->Get(1, "arm");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->kind, AttachmentKind::Mesh);
    // Counts floats, not vertices: three vertices with an x and a y each.
    EXPECT_EQ(mesh->worldVerticesLength, 6);
    // A run per vertex, the number of bones followed by their indices: {1, 1}, {2, 1, 2} and {1,
    // 2}. The positions and weights that stand between them in the text are not part of this list.
    EXPECT_EQ(mesh->bones, (std::vector<int32_t>{1, 1, 2, 1, 2, 1, 2}));
    // The name in "end" is resolved to a slot index while reading; this clip ends at its own slot,
    // 3.
    EXPECT_EQ(d.defaultSkin->Get(3, "clip")->endSlot, 3);
    ASSERT_EQ(d.animations.size(), 3u);
    // An animation's duration is the time of its latest key: 1 for walk, and 2 for run, though
    // run's two keys hold the same value.
    EXPECT_FLOAT_EQ(d.FindAnimation("walk")->duration, 1);
    EXPECT_FLOAT_EQ(d.FindAnimation("run")->duration, 2);
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(d.events[0]->stringValue, "s");
}

// Every case is well formed up to one fault, and the message has to name the bone, slot, region or
// value concerned. The fixture's default atlas reads without error, so a null data pointer comes
// from the skeleton text.
TEST(SkeletonKitTest, MalformedSkeletonsAreRefusedNamingWhatFailed)
{
    const std::string bones = R"("bones": [{"name": "root"}, {"name": "a", "parent": "root"}])";
    const std::string slot = R"("slots": [{"name": "s", "bone": "a"}])";
    // Wraps one attachment, named "x", into a whole skeleton with two bones and the slot "s", so
    // the cases below spell out only the attachment that is to be refused.
    auto skin = [&](const std::string& attachment)
    {
        return "{" + bones + "," + slot + R"(, "skins": [{"name": "default", "attachments": {"s": {"x": )" +
               attachment + "}}}]}";
    };
    const struct
    {
        // A string, not a literal pointer, because many cases are joined from the pieces above.
        // Some limits are off by just one: three vertices allow the triangle indices 0 to 2, so 3
        // fails, and a single slot cannot move by 1 in the draw order.
        std::string text;
        const char* error;
    } cases[] = {
        {R"({"bones": [{"name": "root", "x": "1"}]})", "bone \"root\": \"x\" is not a number"},
        {R"({"bones": [{"name": "root"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "a"}]})",
         "bone \"a\": parent \"b\" is not a bone defined before it"},
        {R"({"bones": [{"name": "root"}, {"name": "a"}]})", "only the first bone"},
        {R"({"bones": []})", "no bones"},
        {"{" + bones + R"(, "slots": [{"name": "s", "bone": "nope"}]})", "slot \"s\": bone \"nope\" is not a bone"},
        {skin(R"({"path": "missing"})"), "region \"missing\" is not in the atlas"},
        {skin(
             R"({"type": "mesh", "path": "body", "uvs": [0, 0, 1, 0, 1, 1], "triangles": [0, 1, 3], "vertices": [0, 0, 1, 0, 1, 1]})"),
         "triangle index 3"},
        {skin(R"({"type": "boundingbox", "vertexCount": 1, "vertices": [1, 9, 0, 0, 1]})"), "bone 9"},
        {skin(R"({"type": "boundingbox", "vertexCount": 3, "vertices": [0, 0]})"), "cut short"},
        {skin(R"({"path": "body", "color": "12345"})"), "colour \"12345\" is malformed"},
        {"{" + bones + R"(, "animations": {"a": {"events": [{"name": "none"}]}}})", "event \"none\" is not an event"},
        {"{" + bones + R"(, "animations": {"a": {"bones": {"ghost": {}}}}})", "bone \"ghost\": not a bone"},
        {"{" + bones + "," + slot +
             R"(, "animations": {"a": {"drawOrder": [{"offsets": [{"slot": "s", "offset": 1}]}]}}})",
         "offset of \"s\" out of range"},
        {"{" + bones + R"(, "animations": {"a": {"bones": {"a": {"rotate": [{"curve": [1, 2]}]}}}}})",
         "four numbers per value"},
        {R"({"bones": [{"name": "root"})", "it ends early"},
        {"[1, 2]", "not an object"},
    };
    for (const auto& c : cases)
    {
        KitFixture f(c.text);
        EXPECT_FALSE(f.data) << c.text;
        // Looks for a part of the message only, so the text around it may change without breaking
        // the test.
        EXPECT_NE(f.error.find(c.error), std::string::npos) << c.text << "\n -> " << f.error;
    }
}

// The bone's local matrix as translation * rotation * shear * scale; the order matters. The x axis
// ends up at rotation + shearX and the y axis at rotation + 90 + shearY. For "upper" (30, 10, -5)
// that is 40 and 115 degrees, with lengths 1.5 and 0.5.
glm::mat3 Local(const BoneData& b)
{
    const float r = glm::radians(b.rotation);
    glm::mat3 shear(1.0f);
    shear[0] = glm::vec3(std::cos(glm::radians(b.shearX)), std::sin(glm::radians(b.shearX)), 0);
    shear[1] = glm::vec3(-std::sin(glm::radians(b.shearY)), std::cos(glm::radians(b.shearY)), 0);
    return glm::translate(glm::mat3(1.0f), glm::vec2(b.x, b.y)) * glm::rotate(glm::mat3(1.0f), r) * shear *
           glm::scale(glm::mat3(1.0f), glm::vec2(b.scaleX, b.scaleY));
}

// GLM indexes by column first, so m[0] is the bone's x axis (a, c), m[1] its y axis (b, d) and
// m[2] its position. Positions get a wider tolerance because they are much larger numbers than the
// axes.
void ExpectWorld(const Bone& bone, const glm::mat3& m, const char* what)
{
    EXPECT_NEAR(bone.a, m[0][0], 1e-4) << what;
    EXPECT_NEAR(bone.c, m[0][1], 1e-4) << what;
    EXPECT_NEAR(bone.b, m[1][0], 1e-4) << what;
    EXPECT_NEAR(bone.d, m[1][1], 1e-4) << what;
    EXPECT_NEAR(bone.worldX, m[2][0], 1e-3) << what;
    EXPECT_NEAR(bone.worldY, m[2][1], 1e-3) << what;
}

TEST(SkeletonKitTest, WorldTransformsOfABoneChainMatchMatrixProducts)
{
    KitFixture f;
    ASSERT_TRUE(f.data) << f.error;
    for (const bool down : {false, true})
    {
        Kit_SetYDown(down);
        Skeleton s(*f.data);
        s.x = 100, s.y = -40, s.scaleX = 2, s.scaleY = 0.75f;
        // Changes the posed bone only, not the skeleton data. The reference therefore needs the
        // same change on a copy of the root's data, made below.
        s.bones[0].rotation = 15;
        s.UpdateWorldTransform();
        // Y down is expressed as a negated Y scale of the skeleton, applied outside the bones, so
        // 0.75 becomes -0.75 and the whole chain is mirrored.
        const glm::mat3 skeleton = glm::translate(glm::mat3(1.0f), glm::vec2(100, -40)) *
                                   glm::scale(glm::mat3(1.0f), glm::vec2(2, down ? -0.75f : 0.75f));
        BoneData root = *s.bones[0].data;
        root.rotation = 15;
        const glm::mat3 rootWorld = skeleton * Local(root);
        const glm::mat3 upper = rootWorld * Local(f.data->bones[1]);
        const glm::mat3 lower = upper * Local(f.data->bones[2]);
        ExpectWorld(s.bones[0], rootWorld, "root");
        ExpectWorld(s.bones[1], upper, "upper");
        ExpectWorld(s.bones[2], lower, "lower");
        // Only the parent's translation: the skeleton's own scale and flip over the bone's local matrix.
        glm::mat3 free = skeleton * Local(f.data->bones[3]);
        // The trailing 1 makes the matrix add its translation: the bone's own offset (4, 2) still
        // goes through the full parent matrix, and only its axes ignore the parent.
        const glm::vec3 at = upper * glm::vec3(4, 2, 1);
        free[2] = at;
        ExpectWorld(s.bones[3], free, "free");

        // World to local inverts the bone's matrix; world rotation and scale read its columns.
        float lx, ly;
        // The point lies 3 right of and 2 below the bone's world position in plain coordinates, so
        // the answer depends on the inverse of the axes and not just on the translation.
        s.bones[2].WorldToLocal(lower[2][0] + 3, lower[2][1] - 2, lx, ly);
        const glm::vec3 back = glm::inverse(lower) * glm::vec3(lower[2][0] + 3, lower[2][1] - 2, 1);
        EXPECT_NEAR(lx, back.x, 1e-3);
        EXPECT_NEAR(ly, back.y, 1e-3);
        // The scale is the length of the first column and the rotation is that column's angle,
        // which is why shearX is part of the rotation read here.
        EXPECT_NEAR(s.bones[1].WorldScaleX(), glm::length(glm::vec2(upper[0])), 1e-4);
        EXPECT_NEAR(s.bones[1].WorldRotationX(), glm::degrees(std::atan2(upper[0][1], upper[0][0])), 1e-3);
    }
    Kit_SetYDown(false);
}

// Both children have no rotation, scale or offset of their own, so their axes show exactly what
// each mode lets through from a root turned by 90 degrees and scaled by 3 and 2.
TEST(SkeletonKitTest, TheNoScaleAndNoRotationModesDropThatPartOfTheParent)
{
    const std::string text = R"({"bones": [{"name": "root", "rotation": 90, "scaleX": 3, "scaleY": 2},
        {"name": "ns", "parent": "root", "transform": "noScale"},
        {"name": "nr", "parent": "root", "transform": "noRotationOrReflection"}]})";
    KitFixture f(text);
    ASSERT_TRUE(f.data) << f.error;
    Skeleton s(*f.data);
    s.UpdateWorldTransform();
    // Rotation 90 kept, scale dropped.
    EXPECT_NEAR(s.bones[1].a, 0, 1e-5);
    // The x axis (0, 1) points along the root's turned axis with length 1; with the parent's scale
    // kept, c would be 3.
    EXPECT_NEAR(s.bones[1].c, 1, 1e-5);
    EXPECT_NEAR(s.bones[1].WorldScaleX(), 1, 1e-5);
    // Scale kept, rotation dropped.
    EXPECT_NEAR(s.bones[2].a, 3, 1e-5);
    // The axes lie along the page again with the root's lengths, 3 for x and 2 for y.
    EXPECT_NEAR(s.bones[2].d, 2, 1e-5);
    EXPECT_NEAR(s.bones[2].c, 0, 1e-5);
}

// Applies one animation alone at a time (track 0, no mixing).
void Pose(Skeleton& s, const Animation& a, float time)
{
    // Goes past AnimationState, so no track time or mix is carried between calls. The time is not
    // looped: a time after the last key holds the last values.
    Animation_Apply(a, s, -1, time, false, 1, MixBlend::First, nullptr, nullptr, 1);
}

// Samples walk at 0.25 and 0.75, on either side of the keys at 0.5, then checks the curved shear
// and the time after the end. Successive calls reuse one skeleton, so each pose must also
// overwrite what the one before left.
TEST(SkeletonKitTest, EveryTimelineKindAppliesBetweenItsKeys)
{
    KitFixture f;
    ASSERT_TRUE(f.data) << f.error;
    Skeleton s(*f.data);
    const Animation& walk = *f.data->FindAnimation("walk");
    const Bone& upper = s.bones[1];
    const Bone& lower = s.bones[2];
    Pose(s, walk, 0.25f);
    EXPECT_FLOAT_EQ(upper.rotation, 30 + 22.5f); // setup plus the key value
    EXPECT_FLOAT_EQ(upper.x, 10);                // stepped: the first key (0) holds
    // The keys run from 2 to 4, so a quarter of the way gives 2.5, times the setup scale 1.5.
    EXPECT_FLOAT_EQ(upper.scaleX, 1.5f * 2.5f);  // scale keys multiply the setup scale
    EXPECT_FLOAT_EQ(lower.y, 0);                 // before the first key: setup
    EXPECT_FLOAT_EQ(s.slots[1].color[0], 0.75f); // rgba
    // Colour keys replace the setup colour and do not multiply it: the arm's setup alpha is 192 /
    // 255, yet the result is the key's plain 0.75.
    EXPECT_FLOAT_EQ(s.slots[1].color[3], 0.75f);
    EXPECT_FLOAT_EQ(s.slots[0].color[0], 0.75f);  // rgba2 light...
    EXPECT_FLOAT_EQ(s.slots[0].dark[1], 0.25f);   // ...and dark
    // The order shows in the digits: rgba2 alone would fade towards 0x80 / 255 and give about
    // 0.8755, while the alpha keys from 1 to 0.5 give exactly 0.875.
    EXPECT_FLOAT_EQ(s.slots[0].color[3], 0.875f); // alpha applied after rgba2
    ASSERT_TRUE(s.slots[1].attachment);
    EXPECT_EQ(s.drawOrder, (std::vector<int32_t>{0, 1, 2, 3}));

    Pose(s, walk, 0.75f);
    EXPECT_FLOAT_EQ(upper.x, 10 + 10);
    EXPECT_FLOAT_EQ(upper.y, 5 - 4);
    // Halfway between the keys 6 at 0.5 and 8 at 1, on top of a setup y of 0.
    EXPECT_FLOAT_EQ(lower.y, 7);
    EXPECT_FALSE(s.slots[1].attachment); // keyed to none at 0.5
    // "body" moves 2 places back from position 0 to position 2; the slots without an offset fill
    // the remaining places in their old order.
    EXPECT_EQ(s.drawOrder, (std::vector<int32_t>{1, 2, 0, 3}));

    // The shear's bezier: the exact curve, found by bisection, against the runtime's sampled one.
    auto bezier = [](float t)
    {
        // Halves the range of the curve parameter until x meets the time. This works because x
        // only grows along the curve, its control points 0.3 and 0.7 being in order.
        float lo = 0, hi = 1;
        for (int i = 0; i < 60; ++i)
        {
            const float u = (lo + hi) / 2, w = 1 - u;
            const float x = 3 * w * w * u * 0.3f + 3 * w * u * u * 0.7f + u * u * u;
            (x < t ? lo : hi) = u;
        }
        const float u = lo, w = 1 - u;
        // The value's control points are 0 and 20 and it starts at 0, so only two terms are left.
        // At time 0.5 the parameter is 0.5 and the value 7.5 + 2.5 = 10.
        return 3 * w * u * u * 20 + u * u * u * 20;
    };
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f})
    {
        Pose(s, walk, t);
        // The tolerance is for the runtime's straight pieces between its samples, and is small
        // against the range of 20.
        EXPECT_NEAR(upper.shearX, 10 + bezier(t), 0.25f) << t;
        EXPECT_FLOAT_EQ(upper.shearY, -5);
    }
    // Past the last key: the last values.
    Pose(s, walk, 5);
    EXPECT_FLOAT_EQ(upper.rotation, 120);
    EXPECT_FLOAT_EQ(s.slots[0].color[2], 1);
}

// Follows one track from walk through a cross-fade into run, lays a second track over it and
// finally fades to the empty animation. Update moves the times and Apply writes the pose, so they
// are called in that order before each check.
TEST(SkeletonKitTest, MixingCrossFadesAndFadesWhatOnlyTheOldAnimationKeys)
{
    KitFixture f;
    ASSERT_TRUE(f.data) << f.error;
    Skeleton s(*f.data);
    AnimationStateData stateData(*f.data);
    stateData.SetMix("walk", "run", 0.4f);
    stateData.SetMix("walk", "ghost", 1); // unknown names: nothing
    EXPECT_EQ(stateData.mixes.size(), 1u);
    AnimationState state(stateData);
    // Not looped, so that a full second leaves walk on its last keys (30 + 90 = 120) and does not
    // wrap it to the start.
    state.SetAnimation(0, f.data->FindAnimation("walk"), false);
    state.Update(1);
    state.Apply(s);
    EXPECT_FLOAT_EQ(s.bones[1].rotation, 120);
    EXPECT_FLOAT_EQ(s.bones[2].y, 8);
    TrackEntry* run = state.SetAnimation(0, f.data->FindAnimation("run"), true);
    ASSERT_TRUE(run->mixingFrom);
    EXPECT_FLOAT_EQ(run->mixDuration, 0.4f);
    // A quarter of the 0.4 s mix. Run's key alone gives 30 + 40 = 70, so the fade stands at 107.5.
    state.Update(0.1f);
    state.Apply(s);
    // A quarter of the way from walk's 120 to run's 70; lower.y (walk only) three quarters of its way.
    EXPECT_NEAR(s.bones[1].rotation, 120 + (70 - 120) * 0.25f, 1e-3);
    EXPECT_NEAR(s.bones[2].y, 8 * 0.75f, 1e-3);
    // Takes the mix to 0.5 s, past its 0.4 s, so the next Apply finishes it and lets go of the old
    // entry.
    state.Update(0.4f);
    state.Apply(s);
    EXPECT_FALSE(run->mixingFrom); // done, once laid at the mix's end
    EXPECT_FLOAT_EQ(s.bones[1].rotation, 70);
    EXPECT_FLOAT_EQ(s.bones[2].y, 0) << "what only walk keyed is back at its setup value";

    // A second track lies over the first.
    TrackEntry* wave = state.SetAnimation(1, f.data->FindAnimation("wave"), true);
    // Tracks mix on their own: track 1 was empty, so there is nothing to fade from although track
    // 0 is busy.
    EXPECT_FALSE(wave->mixingFrom);
    state.Apply(s);
    // The setup rotation of -45 plus wave's 20. Run does not key this bone.
    EXPECT_FLOAT_EQ(s.bones[2].rotation, -25);
    state.ClearTrack(1);
    EXPECT_FALSE(state.Current(1));
    // Empty animation with a mix: back to the setup pose over its duration.
    state.SetEmptyAnimation(0, 0.5f);
    // Half of the 0.5 s fade, so half of run's 40 degrees above the setup rotation is left.
    state.Update(0.25f);
    state.Apply(s);
    EXPECT_NEAR(s.bones[1].rotation, 30 + 40 * 0.5f, 1e-3);
}

TEST(SkeletonKitTest, EventsFireInOrderAcrossTheLoopButNotOnRewind)
{
    KitFixture f;
    ASSERT_TRUE(f.data) << f.error;
    Skeleton s(*f.data);
    AnimationStateData stateData(*f.data);
    AnimationState state(stateData);
    // Static, because the listener captures nothing and could not reach a local variable. It
    // outlives the test body, so it is cleared before use.
    static std::vector<std::string> fired;
    fired.clear();
    state.listener = [](AnimationState*, EventKind kind, TrackEntry* entry, const Event* e)
    {
        // The listener is also called for other kinds of notification, which would add entries
        // that are not keys.
        if (kind == EventKind::Event)
            fired.push_back(e->data->name + ":" + std::to_string(e->intValue) + ":" + e->stringValue + "@" +
                            std::to_string(entry->trackIndex));
    };
    state.SetAnimation(0, f.data->FindAnimation("walk"), true);
    // The track time goes to 0.3, 0.9, 1.4 and stays at 1.4. That passes the key at 0.25, the one
    // at 0.75, and after the loop the one at 0.25 again; the step of 0 must not repeat it.
    const float steps[] = {0.3f, 0.6f, 0.5f, 0.0f};
    for (float step : steps)
    {
        state.Update(step);
        state.Apply(s);
    }
    // The first key has no values of its own and takes the event's defaults, 1 and "s"; the second
    // overrides them with 7 and "late".
    EXPECT_EQ(fired, (std::vector<std::string>{"step:1:s@0", "step:7:late@0", "step:1:s@0"}));
    fired.clear();
    // Written straight into the entry, from 1.4 to 0.5, so that the next Apply sees a time earlier
    // than the last one.
    state.Current(0)->trackTime -= 0.9f; // back before both events
    state.Apply(s);
    EXPECT_TRUE(fired.empty());
}

// The first polygon has a dent at (15, 8), so a test that only handles convex shapes would fail
// here. The skeleton is moved and one bone turned, which makes the polygons depend on the world
// transform.
TEST(SkeletonKitTest, BoundsAnswerLikeABruteForcePolygonTest)
{
    const std::string text = R"({"bones": [{"name": "root"}, {"name": "b", "parent": "root", "rotation": 25, "x": 5}],
      "slots": [{"name": "s", "bone": "b", "attachment": "box"}, {"name": "t", "bone": "root", "attachment": "tri"}],
      "skins": [{"name": "default", "attachments": {
        "s": {"box": {"type": "boundingbox", "vertexCount": 5, "vertices": [0, 0, 30, -5, 40, 20, 15, 8, 5, 25]}},
        "t": {"tri": {"type": "boundingbox", "vertexCount": 3, "vertices": [-30, -30, -10, -30, -20, -5]}}}}]})";
    KitFixture f(text);
    ASSERT_TRUE(f.data) << f.error;
    Skeleton s(*f.data);
    s.x = 3, s.y = 4;
    s.UpdateWorldTransform();
    Bounds bounds;
    // Has to follow UpdateWorldTransform: the polygons are held in world coordinates and do not
    // move with the bones until the next Update.
    bounds.Update(s, true);
    ASSERT_EQ(bounds.count, 2u);
    // Reference: crossing count of a ray to the right, written independently over the world polygons.
    auto inside = [](const std::vector<float>& p, double px, double py)
    {
        int crossings = 0;
        for (size_t i = 0; i < p.size(); i += 2)
        {
            const double x1 = p[i], y1 = p[i + 1], x2 = p[(i + 2) % p.size()], y2 = p[(i + 3) % p.size()];
            // Skips edges with both ends on the same side of the ray. That includes level edges,
            // so the division below does not meet a zero height.
            if ((y1 > py) == (y2 > py)) continue;
            const double x = x1 + (py - y1) * (x2 - x1) / (y2 - y1);
            if (x > px) ++crossings;
        }
        return crossings % 2 == 1;
    };
    float minX = 1e9f, maxX = -1e9f;
    for (size_t b = 0; b < 2; ++b)
        for (size_t i = 0; i < bounds.boxes[b].polygon.size(); i += 2)
            minX = std::min(minX, bounds.boxes[b].polygon[i]), maxX = std::max(maxX, bounds.boxes[b].polygon[i]);
    // The overall box covers both polygons together, not just the last one read.
    EXPECT_FLOAT_EQ(bounds.minX, minX);
    EXPECT_FLOAT_EQ(bounds.maxX, maxX);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-40, 50);
    int hits = 0;
    for (int i = 0; i < 3000; ++i)
    {
        const float px = coordinate(random) + 0.013f, py = coordinate(random) + 0.017f;
        const bool expected = inside(bounds.boxes[0].polygon, px, py) || inside(bounds.boxes[1].polygon, px, py);
        EXPECT_EQ(bounds.ContainsPoint(px, py) != nullptr, expected) << px << "," << py;
        hits += expected;
    }
    // Makes sure enough samples fell inside; otherwise agreement could come from points that all
    // miss.
    EXPECT_GT(hits, 100);
    // A segment crossing an edge meets the polygon; one wholly inside or outside does not.
    const std::vector<float>& tri = bounds.boxes[1].polygon; // (-27,-26) (-7,-26) (-17,-1)
    // Runs upwards through the triangle's bottom edge at y = -26 and stops inside. The returned
    // attachment tells which polygon was met.
    EXPECT_EQ(bounds.IntersectsSegment(-17, -40, -17, -20), bounds.boxes[1].attachment);
    // Lies wholly inside the triangle and crosses no edge, so containment alone does not count as
    // a hit.
    EXPECT_FALSE(bounds.IntersectsSegment(-18, -20, -16, -20));
    EXPECT_FALSE(bounds.IntersectsSegment(-100, 100, -90, 100));
    EXPECT_EQ(tri.size(), 6u);
}

TEST(SkeletonKitTest, WorldVerticesOfRegionsAndWeightedMeshes)
{
    KitFixture f;
    ASSERT_TRUE(f.data) << f.error;
    Skeleton s(*f.data);
    s.UpdateWorldTransform();
    const Slot& arm = s.slots[1];
    ASSERT_TRUE(arm.attachment);
    // Room for the mesh's worldVerticesLength of 6 floats; the call writes into the caller's
    // array.
    float v[6];
    Attachment_WorldVertices(*arm.attachment, s, arm, v);
    const Bone& upper = s.bones[1];
    const Bone& lower = s.bones[2];
    EXPECT_NEAR(v[0], upper.worldX, 1e-4);
    // The middle vertex is bound half to "upper" at (4, 0) and half to "lower" at (2, 0), so its
    // place is the weighted sum of both bones' world positions for it.
    EXPECT_NEAR(v[2], 0.5f * (upper.a * 4 + upper.worldX) + 0.5f * (lower.a * 2 + lower.worldX), 1e-4);
    EXPECT_NEAR(v[5], lower.d * 4 + lower.worldY, 1e-4);
    // The mesh's page coordinates come through the turned region.
    const Attachment& mesh = *arm.attachment;
    const AtlasRegion& region = *mesh.region;
    float u, vv;
    // The third vertex has the texture coordinates (1, 1), stored at indices 4 and 5. Mesh
    // coordinates are relative to the region and are mapped to the page when the mesh is read.
    region.Uv(1, 1, u, vv);
    EXPECT_FLOAT_EQ(mesh.meshUvs[4], u);
    EXPECT_FLOAT_EQ(mesh.meshUvs[5], vv);

    // A region turned 90 degrees on its bone: 16 x 8 becomes 8 wide, 16 high around (1, 2).
    const Slot& body = s.slots[0];
    const Attachment& region16 = *body.attachment;
    EXPECT_NEAR(region16.offset[0], 1 + 4, 1e-4); // bottom left (-8, -4) turned: (4, -8)
    EXPECT_NEAR(region16.offset[1], 2 - 8, 1e-4);
    float w[8];
    Attachment_WorldVertices(region16, s, body, w);
    // The corner (5, -6), that is (4, -8) plus the attachment's offset (1, 2), goes through the
    // bone's matrix like any other local point.
    EXPECT_NEAR(w[0], upper.a * 5 + upper.b * -6 + upper.worldX, 1e-4);
    // Its texture coordinates: bottom left is the region's left, bottom edge.
    EXPECT_FLOAT_EQ(region16.uvs[0], 2.0f / 64);
    // The region starts at y = 4 and is 8 high, so its bottom edge is at 12 of 32; v grows
    // downwards on the page.
    EXPECT_FLOAT_EQ(region16.uvs[1], 12.0f / 32);
}

TEST(SkeletonKitTest, SkinsSwitchAttachmentsByName)
{
    KitFixture f;
    ASSERT_TRUE(f.data) << f.error;
    Skeleton s(*f.data);
    s.SetSkin(f.data->defaultSkin);
    // Fills the slots from the skin just set, so the check below starts from the default skin's
    // own attachment.
    s.SetSlotsToSetupPose();
    const Attachment* before = s.slots[0].attachment;
    ASSERT_TRUE(before);
    EXPECT_TRUE(s.SetSkin("alt"));
    EXPECT_NE(s.slots[0].attachment, before); // the same name in the new skin
    EXPECT_EQ(s.slots[0].attachment->region->name, "arm");
    // An unknown name is answered with false and leaves the current skin in place.
    EXPECT_FALSE(s.SetSkin("missing"));
    EXPECT_EQ(s.skin->name, "alt");
    // A skin made of others shares their attachments.
    Skin merged("merged");
    merged.AddSkin(*f.data->defaultSkin);
    // Order matters: both skins have "body" in slot 0, and the one added later replaces the
    // earlier entry.
    merged.AddSkin(*f.data->FindSkin("alt"));
    EXPECT_EQ(merged.Get(0, "body"), f.data->FindSkin("alt")->Get(0, "body"));
    EXPECT_EQ(merged.Get(2, "hit"), f.data->defaultSkin->Get(2, "hit"));
    // One reference from the default skin and one from the merged one. The attachment is shared,
    // not copied, so a change to it shows in both skins.
    EXPECT_EQ(merged.Get(2, "hit")->refs, 2);
}

TEST(SkeletonKitTest, ClippingKeepsTheTrianglesPartsInsideTheConvexPolygon)
{
    KitFixture f;
    ASSERT_TRUE(f.data) << f.error;
    Skeleton s(*f.data);
    s.UpdateWorldTransform();
    const Slot& clipSlot = s.slots[3];
    Clipper clipper;
    // The root stands at the origin unturned and unscaled, so the clip polygon's world points
    // equal those in the text.
    clipper.ClipStart(s, clipSlot, *clipSlot.attachment); // the triangle (0,0) (20,0) (0,20)
    ASSERT_TRUE(clipper.IsClipping());
    // A square (-10..10) as two triangles: the part inside is the quarter square 0..10 (area 100).
    const float square[8] = {-10, -10, 10, -10, 10, 10, -10, 10};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint16_t tris[6] = {0, 1, 2, 2, 3, 0};
    // The count is in triangles, not in indices: 2 for the six entries. The square's corner (10,
    // 10) lies just on the clip's slanted edge, so that edge cuts nothing off the quarter.
    clipper.ClipTriangles(square, tris, 2, uvs);
    double area = 0;
    for (size_t t = 0; t < clipper.triangles.size(); t += 3)
    {
        // Vertices are stored as x, y pairs, so a triangle index is doubled to find its first
        // float.
        const float* a = &clipper.vertices[clipper.triangles[t] * 2u];
        const float* b = &clipper.vertices[clipper.triangles[t + 1] * 2u];
        const float* c = &clipper.vertices[clipper.triangles[t + 2] * 2u];
        // Half the cross product of two sides. The absolute value keeps pieces of opposite winding
        // from cancelling out.
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) / 2;
    }
    EXPECT_NEAR(area, 100, 1e-3);
    // Texture coordinates follow the positions (u = (x + 10) / 20).
    for (size_t i = 0; i < clipper.vertices.size(); i += 2)
        EXPECT_NEAR(clipper.uvs[i], (clipper.vertices[i] + 10) / 20, 1e-5);
    // Only the clip's end slot, 3, stops the clipping; ending slot 2 leaves it running.
    clipper.ClipEnd(s.slots[2]);
    EXPECT_TRUE(clipper.IsClipping());
    clipper.ClipEnd(clipSlot);
    EXPECT_FALSE(clipper.IsClipping());
    // The arm's alpha byte 0xc0 is 192. Clipping and the world transform leave the slot's setup
    // colour alone.
    EXPECT_FLOAT_EQ(Channel(s.slots[1].color, 3), 192.0f / 255);
}

} // namespace

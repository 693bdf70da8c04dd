// Clip masks through the stencil on the recording null device: the states each pass draws with, for one mask and for
// a mask nested in a subject, and the state stack left as it was.
#include "RoomRender/RoomRenderTestSupport.h"

#include "RoomRender/Room_DrawSequence.h"

#include <string>
#include <vector>

namespace
{

// "<pass> ref=<r> func=<f> op=<o> colour=<c> z=<z> alpha=<a> depth=<d>" as the pass sees the states.
std::string Pass(const char* name)
{
    // Reads the states at the moment of the call, so Pass has to run inside a mask or subject
    // callback to log what that pass draws with.
    auto s = [](int32_t id) { return std::to_string(RenderStateManager::GetRenderState(id)); };
    return std::string(name) + " ref=" + s(RS_STENCILREF) + " func=" + s(RS_STENCILFUNC) + " op=" + s(RS_STENCILPASS) +
           " colour=" + s(RS_COLORWRITEENABLE) + " z=" + s(RS_ZWRITEENABLE) + " alpha=" + s(RS_ALPHATESTENABLE) +
           " depth=" + std::to_string(ClipMask_Depth());
}

TEST_F(RoomRenderTest, NestedClipMasksDrawEachPassWithItsStencilStates)
{
    // The subject passes must show these three values again (15, 1, 0). The mask passes run with
    // 0, 0 and 1, so a missed restore shows in the log.
    RenderStateManager::SetRenderState(RS_COLORWRITEENABLE, 15);
    RenderStateManager::SetRenderState(RS_ZWRITEENABLE, 1);
    RenderStateManager::SetRenderState(RS_ALPHATESTENABLE, 0);
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 0);
    const int32_t stack = RenderStateManager::StackDepth();
    std::vector<std::string> log;
    Sequence_DrawClipMask([&] { log.push_back(Pass("outer-mask")); },
                          [&]
                          {
                              log.push_back(Pass("outer-subject"));
                              // Nested inside the outer subject, so this mask starts from depth 1
                              // and its first pass tests against ref 1 instead of 0.
                              Sequence_DrawClipMask([&] { log.push_back(Pass("inner-mask")); },
                                                    [&] { log.push_back(Pass("inner-subject")); });
                              log.push_back(Pass("outer-subject-after"));
                          });
    // Five callbacks give seven entries because each mask callback runs twice, before its subject
    // with op=7 and after it with op=8. The first run has ref = depth - 1, the subject and the
    // second run ref = depth: 1, 2, 2 for the inner mask. Once that closes, the outer subject is
    // back at ref=1.
    const std::vector<std::string> expected = {
        "outer-mask ref=0 func=3 op=7 colour=0 z=0 alpha=1 depth=1",
        "outer-subject ref=1 func=3 op=1 colour=15 z=1 alpha=0 depth=1",
        "inner-mask ref=1 func=3 op=7 colour=0 z=0 alpha=1 depth=2",
        "inner-subject ref=2 func=3 op=1 colour=15 z=1 alpha=0 depth=2",
        "inner-mask ref=2 func=3 op=8 colour=0 z=0 alpha=1 depth=2",
        "outer-subject-after ref=1 func=3 op=1 colour=15 z=1 alpha=0 depth=1",
        "outer-mask ref=1 func=3 op=8 colour=0 z=0 alpha=1 depth=1",
    };
    EXPECT_EQ(log, expected);
    // Compared with the depth taken before the call, so entries already on the stack don't matter.
    EXPECT_EQ(RenderStateManager::StackDepth(), stack);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILENABLE), 0);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_COLORWRITEENABLE), 15);
    EXPECT_EQ(ClipMask_Depth(), 0);
}

TEST_F(RoomRenderTest, AnExceptionInAClipMaskLeavesTheStatesAndDepthAsTheyWere)
{
    RenderStateManager::SetRenderState(RS_STENCILENABLE, 0);
    const int32_t stack = RenderStateManager::StackDepth();
    // Thrown from the subject, after the first mask pass has finished. The exception must still
    // reach the caller as an int.
    EXPECT_THROW(Sequence_DrawClipMask([] {}, [] { throw 7; }), int);
    EXPECT_EQ(RenderStateManager::StackDepth(), stack);
    EXPECT_EQ(RenderStateManager::GetRenderState(RS_STENCILENABLE), 0);
    // Thrown from the first mask pass, where the depth is already 1 and the subject has not run.
    EXPECT_THROW(Sequence_DrawClipMask([] { throw 8; }, [] {}), int);
    EXPECT_EQ(ClipMask_Depth(), 0);
}

} // namespace

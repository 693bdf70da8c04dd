// libFuzzer target: the skeleton runtime's two texts. The input is an atlas text and a JSON skeleton text split at the
// first zero byte (no zero: all of it is the skeleton text over an empty atlas); what reads is posed through every
// animation on two mixed tracks, with bounds and clipping.
#include "Skeleton/Skeleton_Kit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!size) return 0;
    const char* text = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(text, 0, size);
    const size_t atlasLength = zero ? size_t(static_cast<const char*>(zero) - text) : 0;
    const char* json = zero ? text + atlasLength + 1 : text;
    const size_t jsonLength = zero ? size - atlasLength - 1 : size;
    std::string error;
    auto atlas = Kit::Atlas_Read(text, atlasLength, "", nullptr, nullptr, error);
    if (!atlas) return 0;
    // The skeleton text is handed over without a terminator, as in a game file.
    auto skeletonData = Kit::SkeletonData_Read(json, jsonLength, *atlas, error);
    if (!skeletonData) return 0;
    Kit::Skeleton skeleton(*skeletonData);
    skeleton.SetSkin(skeletonData->defaultSkin);
    skeleton.SetSlotsToSetupPose();
    Kit::AnimationStateData stateData(*skeletonData);
    stateData.defaultMix = 0.1f;
    Kit::AnimationState state(stateData);
    Kit::Bounds bounds;
    Kit::Clipper clipper;
    for (const auto& animation : skeletonData->animations)
    {
        state.SetAnimation(0, animation.get(), true);
        state.SetAnimation(1, animation.get(), false);
        for (int step = 0; step < 3; ++step)
        {
            state.Update(0.37f);
            state.Apply(skeleton);
            skeleton.UpdateWorldTransform();
            bounds.Update(skeleton, true);
            bounds.ContainsPoint(1, 2);
            bounds.IntersectsSegment(-5, -5, 5, 5);
            for (const Kit::Slot& slot : skeleton.slots)
            {
                const Kit::Attachment* a = slot.attachment;
                if (!a) continue;
                if (a->kind == Kit::AttachmentKind::Clipping)
                    clipper.ClipStart(skeleton, slot, *a);
                else if (a->kind == Kit::AttachmentKind::Mesh && clipper.IsClipping())
                {
                    std::string buffer(size_t(a->worldVerticesLength) * sizeof(float), '\0');
                    auto* world = reinterpret_cast<float*>(buffer.data());
                    Kit::Attachment_WorldVertices(*a, skeleton, slot, world);
                    clipper.ClipTriangles(world, a->triangles.data(), a->triangles.size() / 3, a->meshUvs.data());
                }
                clipper.ClipEnd(slot);
            }
            clipper.ClipEnd();
        }
    }
    return 0;
}

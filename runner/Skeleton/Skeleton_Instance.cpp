// An instance's skeleton: animation tracks and mixes, the frame rules, the pose step, skins and animation events.
#include "Resource/Skeleton.h"
#include "Skeleton/Skeleton_Kit.h"
#include "Skeleton/Skeleton_Skin.h"

#include "Instance/Instance.h"
#include "Instance/Instance_Events.h"
#include "Platform/Console.h"
#include "Room/Room_Class.h"
#include "Room/Room_Main.h"
#include "Instance/Instance_Dispatch.h"
#include "VM/VM_EventContext.h"
#include "Base/Pacing.h"
#include "Sequence/Sequence_Sequence.h"
#include "Sprite/Sprite_Draw.h"
#include "Resource/Sprite_Record.h"
#include "Resource/Sprite_Table.h"
#include "Support/DS_Common.h"
#include "Support/DS_Map.h"
#include "Value/Value_Operators.h"

#include <cmath>

namespace
{

// Sprite rate: the sprite's playback speed unless it counts per game frame; else the game speed.
double SpriteRate(const CSprite* sprite)
{
    // A null sprite falls through to the game speed as well, so callers that have no sprite at
    // hand still get a rate.
    if (sprite && sprite->m_speedType != 1) return sprite->m_playbackSpeed;
    return g_FrameRateTimer.GetFPS();
}

void Warn(const char* format, const char* a, const char* b = "")
{
    g_DebugConsole->Output(format, a, b);
}

// Every animation state's listener: animation events go to the instance being drawn or tested, as other event 59
// with event_data holding the event's fields.
void AnimationListener(Kit::AnimationState*, Kit::EventKind kind, Kit::TrackEntry* entry, const Kit::Event* event)
{
    // An event fired while no instance is being drawn or tested is dropped here, as there would be
    // nobody to send it to.
    if (kind != Kit::EventKind::Event || !event || !event->data || !SpriteOwnerInstance) return;
    // A key's own text wins over the text in the event's definition.
    const std::string& text = event->hasString ? event->stringValue : event->data->stringValue;
    const DsMapTriple triples[5] = {
        {"name", 0, event->data->name.c_str()},
        {"track", double(entry ? entry->trackIndex : 0), nullptr},
        {"integer", double(event->intValue), nullptr},
        {"float", double(event->floatValue), nullptr},
        {"string", 0, text.c_str()},
    };
    // The map lives just as long as the event: it is made before the handler runs, destroyed
    // afterwards under the data structure lock, and the index goes back to -1. A handler has to
    // copy out what it wants to keep.
    g_EventData = DsMap_Create(5, triples);
    PerformEventForInstance(SpriteOwnerInstance, SpriteOwnerInstance, EVENT_OTHER, EVENT_OTHER_ANIMATION_EVENT);
    if (g_EventData >= 0)
    {
        DsMutexGuard lock;
        DsMap_DestroyByIndex(g_EventData);
    }
    g_EventData = -1;
}

// Moves the entries an entry mixes from back by the step (their times clamped at 0) and their mixes on.
void RewindMixingFrom(Kit::TrackEntry* entry, float step)
{
    Kit::TrackEntry* from = entry->mixingFrom;
    if (!from) return;
    // The deepest entry of the mixing chain is rewound first. Pose calls this with a negative
    // step, so the addition below moves time back: at time scale 1, a track time of 0.04 and a
    // step of -0.1 give -0.06, held at 0.
    RewindMixingFrom(from, step);
    from->trackTime += step * from->timeScale;
    if (from->trackTime < 0) from->trackTime = 0;
    // The mix runs forward even when the animation plays backwards, so a crossfade still comes to
    // its end.
    entry->mixTime += std::fabs(step);
}

} // namespace

// Converts between seconds and the frames scripts count in. With room layers on it is the game
// speed, cut to a whole number unless the fraction is wanted (59.94 gives 59); otherwise it is the
// room's speed, or 30 without a room.
double Skeleton_ScriptRate(bool keepFraction)
{
    if (g_RoomLayersEnabled)
    {
        const double fps = g_FrameRateTimer.GetFPS();
        return keepFraction ? fps : std::trunc(fps);
    }
    return Room_Current ? double(Room_Current->speed) : 30.0;
}

// Without skeleton data m_skeleton stays null, which the methods below test before they work.
CSkeletonInstance::CSkeletonInstance(CSkeletonSprite* sprite) : m_sprite(sprite)
{
    if (sprite && sprite->Data()) Init(sprite->Data());
}

CSkeletonInstance::~CSkeletonInstance()
{
    // The order matters: the skin use ends while the skeleton still exists, the state goes before
    // the mix data it was built on, and the created attachments are released after the skeleton
    // whose slots may point at them.
    EndSkinUse();
    m_state.reset();
    m_stateData.reset();
    m_bounds.reset();
    m_skeleton.reset();
    for (Kit::Attachment* a : m_created)
        Kit::Attachment_Release(a);
}

void CSkeletonInstance::Init(const Kit::SkeletonData* data)
{
    m_data = data;
    if (!data) return;
    // The state refers to the mix data, so that is built first, and SetAnimation and SetSkin need
    // the skeleton and the state in place. With null names those two pick the first animation,
    // looping, and the default skin.
    m_skeleton = std::make_unique<Kit::Skeleton>(*data);
    m_stateData = std::make_unique<Kit::AnimationStateData>(*data);
    m_state = std::make_unique<Kit::AnimationState>(*m_stateData);
    m_state->owner = this;
    m_state->listener = AnimationListener;
    if (!data->animations.empty()) SetAnimation(nullptr, true, nullptr);
    SetSkin(nullptr);
    m_bounds = std::make_unique<Kit::Bounds>();
}

void CSkeletonInstance::CopyFrom(const CSkeletonInstance& source)
{
    // Starts from a fresh instance on the same data, then brings over the source's animation,
    // skin, created attachments, slots and mixes, and finally poses.
    Init(source.m_data);
    if (!m_skeleton || !source.m_skeleton) return;
    if (Kit::TrackEntry* entry = source.m_state->Current(0); entry && entry->animation)
        if (const Kit::Animation* a = m_data->FindAnimation(entry->animation->name))
        {
            Kit::TrackEntry* current = m_state->Current(0);
            if (current && current->animation && m_stateData->GetMix(current->animation, a) == 0)
                m_state->SetEmptyAnimation(0, 0);
            Kit::TrackEntry* e = m_state->SetAnimation(0, a, true);
            // No mixing time means the new animation takes over at once, so the frame count
            // restarts and the next Pose must do its full step.
            if (e && e->mixDuration == 0)
            {
                m_lastFrame = 0;
                m_poseDirty = true;
            }
            m_currentAnimation = a;
        }
    const Kit::Skin* skin = source.m_skeleton->skin;
    const std::string skinName = skin ? skin->name : "";
    // A skin object takes priority over a skin name. The name is applied when it differs from the
    // skin Init has already chosen, and the slots are then reset so that they show the new skin's
    // attachments.
    if (source.m_skinObject)
    {
        SetSkinObject(source.m_skinObject);
    }
    else if (!skinName.empty() && (!m_skeleton->skin || m_skeleton->skin->name != skinName))
    {
        m_skeleton->SetSkin(skinName);
        m_skeleton->SetSlotsToSetupPose();
    }
    // Created attachments belong to the instance that made them and are released in its
    // destructor, so the copy builds its own from the same values instead of sharing pointers.
    for (const Kit::Attachment* a : source.m_created)
    {
        const Kit::AtlasRegion& r = *a->region;
        const Kit::AtlasPage& page = a->atlas->pages[size_t(r.page)];
        CreateRegionAttachment(r.name.c_str(), page.name.c_str(), page.texture, r.width, r.height, r.u, r.v, r.u2, r.v2,
                               a->x, a->y, a->scaleX, a->scaleY, a->rotation, a->color);
    }
    for (size_t i = 0; i < m_skeleton->slots.size() && i < source.m_skeleton->slots.size(); ++i)
    {
        const Kit::Attachment* a = source.m_skeleton->slots[i].attachment;
        Kit::Slot& slot = m_skeleton->slots[i];
        if (!a || !m_skeleton->skin) continue;
        // Attachments are matched by name: first in the current skin, then in the other skins,
        // then among the copy's own created ones. This has to follow the two steps above, which
        // fill those places.
        Kit::Attachment* found = m_skeleton->skin->Get(int32_t(i), a->name);
        for (size_t k = 0; !found && k < m_data->skins.size(); ++k)
            found = m_data->skins[k]->Get(int32_t(i), a->name);
        for (size_t k = 0; !found && k < m_created.size(); ++k)
            if (m_created[k]->name == a->name) found = m_created[k];
        if (found) slot.attachment = found;
    }
    m_stateData->mixes = source.m_stateData->mixes;
    m_drawCollision = source.m_drawCollision;
    m_skeleton->x = -source.m_skeleton->x;
    const Kit::Bone& root = source.m_skeleton->bones[0];
    Pose(source.m_lastFrame, source.m_skeleton->x, source.m_skeleton->y, root.scaleX, root.scaleY, source.m_lastAngle,
         nullptr, nullptr);
    // Clears the direction so the next Pose does not read its first step as the continuation of an
    // earlier movement.
    m_lastDirection = 0;
    m_poseDirty = false;
}

// ---- animation ----

bool CSkeletonInstance::SetAnimation(const char* name, bool loop, CInstance* instance)
{
    // The result is true when the new animation is mixed in over time. False covers both an
    // animation that starts at once and one that could not be found.
    if (!m_data || !m_skeleton) return false;
    const Kit::Animation* a = nullptr;
    if (name)
        a = m_data->FindAnimation(name);
    else if (!m_data->animations.empty())
        a = m_data->animations[0].get();
    if (!a) return false;
    Kit::TrackEntry* current = m_state->Current(0);
    if (current && current->animation && m_stateData->GetMix(current->animation, a) == 0)
    {
        m_state->SetEmptyAnimation(0, 0);
        // With image speed 0 the frame may stand still, and Pose then does not advance the state,
        // so a small step of 0.001 seconds is made here.
        if (instance && instance->m_imageSpeed == 0) m_state->Update(0.001f);
    }
    Kit::TrackEntry* entry = m_state->SetAnimation(0, a, loop);
    bool mixes = true;
    if (!entry || entry->mixDuration == 0)
    {
        m_lastFrame = 0;
        m_poseDirty = true;
        mixes = false;
    }
    m_currentAnimation = a;
    return mixes;
}

bool CSkeletonInstance::SetAnimationOnTrack(const char* name, int32_t track, bool loop, CInstance* instance)
{
    // Track 0 has its own path because m_lastFrame and m_currentAnimation follow that track alone.
    // The other tracks need a name and return false even when they mix.
    if (track == 0) return SetAnimation(name, loop, instance);
    if (!m_data || !m_skeleton || !name || track < 0) return false;
    const Kit::Animation* a = m_data->FindAnimation(name);
    if (!a) return false;
    Kit::TrackEntry* current = m_state->Current(track);
    if (current && current->animation && m_stateData->GetMix(current->animation, a) == 0)
    {
        m_state->SetEmptyAnimation(track, 0);
        if (instance && instance->m_imageSpeed == 0) m_state->Update(0.001f);
    }
    m_state->SetAnimation(track, a, loop);
    return false;
}

void CSkeletonInstance::ClearTrack(int32_t track)
{
    if (m_state) m_state->ClearTrack(track);
}

void CSkeletonInstance::SetMix(const char* from, const char* to, float duration)
{
    if (m_stateData && from && to) m_stateData->SetMix(from, to, duration);
}

std::string CSkeletonInstance::GetAnimationName(int32_t track) const
{
    const Kit::TrackEntry* e = m_state ? m_state->Current(track) : nullptr;
    return e && e->animation ? e->animation->name : std::string();
}

bool CSkeletonInstance::IsAnimationFinished(int32_t track) const
{
    const Kit::TrackEntry* e = m_state ? m_state->Current(track) : nullptr;
    // A looping animation does not count as finished, however long it has run.
    return e && e->animation && !e->loop && e->trackTime >= e->animation->duration;
}

bool CSkeletonInstance::IsAnimationLooping(int32_t track) const
{
    const Kit::TrackEntry* e = m_state ? m_state->Current(track) : nullptr;
    return e && e->loop;
}

float CSkeletonInstance::GetAnimationDuration(const char* name) const
{
    const Kit::Animation* a = m_data && name ? m_data->FindAnimation(name) : nullptr;
    if (!a)
    {
        Warn("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    return a->duration;
}

int32_t CSkeletonInstance::GetAnimationFrameCount(const char* name) const
{
    const Kit::Animation* a = m_data && name ? m_data->FindAnimation(name) : nullptr;
    if (!a)
    {
        Warn("WARNING: Could not find animation \"%s\"\n", name ? name : "");
        return 0;
    }
    // Rounds to the nearest frame: 1.25 seconds at 30 frames per second is 37.5, which gives 38.
    return int32_t(Skeleton_ScriptRate(false) * a->duration + 0.5);
}

float CSkeletonInstance::GetAnimationFrames(const CSprite* sprite, int32_t track) const
{
    const Kit::TrackEntry* e = m_state ? m_state->Current(track) : nullptr;
    if (!e || !e->animation) return 0;
    // Uses the sprite's rate, not the script rate, because Pose measures its frame argument in the
    // same unit. The result is not rounded.
    return float(e->animation->duration * SpriteRate(sprite));
}

float CSkeletonInstance::GetFrame(int32_t track) const
{
    const Kit::TrackEntry* e = m_state ? m_state->Current(track) : nullptr;
    const double rate = Skeleton_ScriptRate(false);
    if (!e || !e->animation || rate <= 0) return 0;
    // Track time keeps growing over loops, so it is wrapped into the animation: at rate 60, a time
    // of 2.5 seconds in a 2 second animation is 150 modulo 120, frame 30.
    return Math_FModPositive(float(rate * e->trackTime), float(rate * e->animation->duration));
}

void CSkeletonInstance::SetFrame(int32_t track, float frame)
{
    Kit::TrackEntry* e = m_state ? m_state->Current(track) : nullptr;
    const double rate = Skeleton_ScriptRate(false);
    if (!e || !e->animation || rate <= 0) return;
    // The reverse of GetFrame: at rate 60 in a 2 second animation, frame 130 wraps to 10, about
    // 0.167 seconds. The dirty mark makes the next Pose apply it even when its own frame argument
    // has not changed.
    e->trackTime = float(Math_FModPositive(frame, float(rate * e->animation->duration)) / rate);
    m_poseDirty = true;
}

std::vector<float> CSkeletonInstance::GetEventFrames(const char* animation, const char* event) const
{
    std::vector<float> out;
    const Kit::Animation* a = m_data && animation ? m_data->FindAnimation(animation) : nullptr;
    if (!a)
    {
        Warn("WARNING: Could not find animation \"%s\"\n", animation ? animation : "");
        return out;
    }
    if (a->timelines.empty())
    {
        Warn("WARNING: Animation \"%s\" has no timelines\n", animation);
        return out;
    }
    const Kit::Timeline* events = nullptr;
    for (const Kit::Timeline& t : a->timelines)
        if (t.kind == Kit::TimelineKind::Event)
        {
            events = &t;
            break;
        }
    if (!events)
    {
        Warn("WARNING: Could not find any events in animation \"%s\"\n", animation);
        return out;
    }
    const double rate = Skeleton_ScriptRate(true);
    // An event that fires several times gives one entry per key, in key order, with fractions of a
    // frame kept.
    for (const Kit::Event& e : events->events)
        if (event && e.data && e.data->name == event) out.push_back(float(rate * e.time));
    if (out.empty())
        Warn("WARNING: Could not find event with name \"%s\" in animation \"%s\"\n", event ? event : "", animation);
    return out;
}

void CSkeletonInstance::ScaleLastFrame(float ratio)
{
    // Cuts to a whole frame: 10 with a ratio of 0.75 becomes 7.
    m_lastFrame = std::trunc(m_lastFrame * ratio);
}

void CSkeletonInstance::Pose(float frame, float x, float y, float xscale, float yscale, float angle,
                             CInstance* instance, const CSprite* sprite)
{
    if (!m_skeleton) return;
    Kit::Skeleton& s = *m_skeleton;
    // Mirroring on one axis reverses the direction of turning, mirroring on both cancels out:
    // scales -1 and 1 turn an angle of 30 into -30.
    const float signedAngle = (xscale < 0) == (yscale < 0) ? angle : -angle;
    const bool frameChanged = std::fabs(double(m_lastFrame) - double(frame)) > g_MathEpsilon;
    if (m_poseDirty || frameChanged || s.x != x || s.y != y || s.scaleX != xscale || s.scaleY != yscale ||
        m_lastAngle != signedAngle)
    {
        if (!sprite && instance) sprite = Sprite_Get(instance->m_spriteIndex);
        const double rate = SpriteRate(sprite);
        const float spf = rate != 0 ? float(1.0 / rate) : 0;
        const Kit::TrackEntry* track0 = m_state->Current(0);
        // The length of track 0 in sprite frames: 2 seconds at 30 per second is 60. It is 0 when
        // there is no animation or no rate.
        const float frames = track0 && track0->animation && spf != 0 ? track0->animation->duration / spf : 0;
        float now = Math_FModPositive(frame, frames);
        float old = Math_FModPositive(m_lastFrame, frames);
        if (m_poseDirty && frames == 0)
        {
            m_state->Update(1);
        }
        else if (frameChanged && old != now)
        {
            const float distance = std::fabs(now - old);
            int32_t direction = 0;
            // Less than half the animation apart, the two frames tell the direction; further apart
            // the step probably crossed the loop point, so the previous direction decides. With 60
            // frames, moving forward from 58 to 2, now becomes 62 and the step is 4 frames.
            if (frames / 2 > distance) direction = now > old ? 1 : -1;
            if (m_lastDirection > 0 && old > now)
                now += frames;
            else if (m_lastDirection < 0 && now > old)
                old += frames;
            float step = (now - old) * spf;
            if (step < 0)
            {
                // Backward steps are written into the entries directly and the state is then
                // updated by 0. A loop re-enters from its end: time 0.1, step -0.3 and duration 2
                // give -0.2, then 1.8. Without a loop the time stops at 0.
                for (Kit::TrackEntry* e : m_state->tracks)
                {
                    if (!e) continue;
                    e->trackTime += step;
                    RewindMixingFrom(e, step);
                    if (e->trackTime < 0)
                    {
                        const float duration = e->animation ? e->animation->duration : 0;
                        e->trackTime = e->loop && duration > 0 ? duration - std::fmod(-e->trackTime, duration) : 0.0f;
                    }
                }
                step = 0;
            }
            m_state->Update(step);
            m_lastDirection = direction;
            m_lastFrame = frame;
        }
        m_state->Apply(s);
        s.x = x, s.y = y, s.scaleX = xscale, s.scaleY = yscale;
        m_lastAngle = signedAngle;
        m_poseDirty = false;
    }
    else if (!instance)
    {
        return;
    }
    // Sent after the animation is applied and before world transforms are worked out, so bones the
    // handler changes still show in this pose.
    if (instance) PerformEventForInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_UPDATE);
    Kit::Bone& root = s.bones[0];
    const float rotation = root.rotation;
    // The instance's angle is added to the root for the world transforms and the bounds, then
    // taken off again; left in, it would add up from call to call.
    root.rotation += signedAngle;
    s.UpdateWorldTransform();
    m_bounds->Update(s, true);
    root.rotation = rotation;
}

// ---- skins ----

void CSkeletonInstance::SetSkin(const char* name)
{
    if (!m_skeleton) return;
    EndSkinUse();
    std::string skinName;
    if (name)
        skinName = name;
    else if (m_data->defaultSkin && !m_data->defaultSkin->name.empty())
        skinName = m_data->defaultSkin->name;
    else
        return;
    // Asking for the skin already in use returns early, which leaves the slots' present
    // attachments alone.
    if (m_skeleton->skin && m_skeleton->skin->name == skinName) return;
    m_skeleton->SetSkin(skinName);
    m_skeleton->SetSlotsToSetupPose();
}

std::string CSkeletonInstance::GetSkinName() const
{
    return m_skeleton && m_skeleton->skin ? m_skeleton->skin->name : std::string();
}

// ---- engine entries ----

CSkeletonSprite* Skeleton_OfSprite(const CSprite* sprite)
{
    return sprite && sprite->m_kind == SPRITE_KIND_SKELETON ? sprite->m_skeleton : nullptr;
}

CSkeletonInstance* Skeleton_NewInstance(int32_t sprite)
{
    const CSprite* s = Sprite_Get(sprite);
    if (!s || s->m_kind != SPRITE_KIND_SKELETON) return nullptr;
    // The caller owns the new instance and has to delete it.
    return new CSkeletonInstance(s->m_skeleton);
}

float Skeleton_FirstAnimationFrames(int32_t sprite)
{
    const CSprite* s = Sprite_Get(sprite);
    CSkeletonSprite* data = Skeleton_OfSprite(s);
    if (!data || !data->Data()) return 0;
    // Building a temporary instance starts the first animation on track 0, whose length is then
    // read.
    CSkeletonInstance temporary(data);
    return temporary.GetAnimationFrames(s, 0);
}

// Effect instances (the values fx_create answers) and their hosts: a filter host running a shader over what a layer
// drew, or a struct made by an effect's constructor script. The effects manager makes instances, sets up the effects
// rooms declare on their layers, and calls the hosts' step, room and layer methods.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Effect/Effect_Info.h"

#include <cstdint>
#include <memory>

class CRoom;
struct RValue;

inline constexpr int32_t EFFECT_INSTANCE_KIND = 22;
inline constexpr int32_t FILTER_HOST_KIND = 21;

// A script-visible effect: its host (kept alive with it) and its info.
class EffectInstance : public QoObjectBase
{
  public:
    EffectInstance(QoObjectBase* host, std::shared_ptr<const EffectInfo> info);
    ~EffectInstance() override;
    bool Mark(uint32_t* bitmap, uint32_t bits) override;
    // Drops the host reference.
    void PreFree() override;

    QoObjectBase* host = nullptr;
    std::shared_ptr<const EffectInfo> info;
    int32_t lastSteppedFrame = -1;
};

// The value holds a struct of object kind 22.
bool EffectInstance_IsValid(const RValue& value);
// The instance of such a value, else null.
EffectInstance* EffectInstance_From(const RValue& value);
// The host of such a value, else null.
QoObjectBase* EffectInstance_GetHost(const RValue& value);

// A new instance of the named info: a filter host over the shader named by the info, or a struct made by the
// constructor script the info names; the parameters take their defaults and "pwAffectsSingleLayerOnly" is 0. Null for
// an unknown kind, a missing shader or a missing script.
EffectInstance* EffectsManager_CreateInstance(const char* name);

// The parameter names in info order (result untouched without host or parameters).
void EffectInstance_GetParameterNames(EffectInstance* instance, RValue& result);
// A copy of the host's member when the info has a parameter of exactly that name; false otherwise.
bool EffectInstance_GetParameter(EffectInstance* instance, const char* name, RValue& result);
// A new "EffectParameterObject" struct holding copies of the parameters the host has; false without host or
// parameters.
bool EffectInstance_GetParameters(EffectInstance* instance, RValue& result);
// The host's member of that name when it has one, else null.
RValue* EffectInstance_GetHostMember(EffectInstance* instance, const char* name);
// Copies the value into the host's member when the info has a parameter of exactly that name.
bool EffectInstance_SetParameter(EffectInstance* instance, const char* name, const RValue& value);
// Copies every member of the struct that names a parameter into the host.
bool EffectInstance_SetParameters(EffectInstance* instance, QoObjectBase* values);
// Typed values into the host's member: fewer than two make a scalar (float a number, int an int32, bool an int32 0 or
// 1, sampler the index of the named sprite or -1), more a new array of them. `values` holds `count` floats, int32s,
// bytes or C strings by type.
void EffectInstance_SetParameterFromData(EffectInstance* instance, const char* name, int32_t type, int32_t count,
                                         const void* values);

// Calls the host's member of that name when it is a method; nothing otherwise.
void Effect_CallMethod(QoObjectBase* host, const char* name, int argc, RValue* args);
// The host method of that name, with no arguments, of every effect layer of the room (the current room for null),
// skipping invisible layers when asked.
void Room_CallLayerEffectMethods(const char* name, CRoom* room, bool visibleOnly);

// Game start: the hidden constructor instance, then the effects every room declares on its layers (by room data or
// by the layer's name). Runs once until EffectsManager_Reset.
void EffectsManager_Init();
// Per step: each enabled effect layer's "step" (an instance shared by layers steps once), then the pool sweep.
void EffectsManager_Step(CRoom* room);
// Game end: every layer effect dropped, the hidden instance and the pooled surfaces released; the next Init sets the
// rooms' effects up again (a restarted game gets its layer effects back).
void EffectsManager_Reset();
// The frame counter of the step (also the pool's release stamp).
int64_t EffectsManager_Frame();

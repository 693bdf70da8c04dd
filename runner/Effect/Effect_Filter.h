// Filter hosts: the host of a filter effect. A filter runs its shader over the layer's own drawing (captured into a
// pooled temporary surface and composited back premultiplied) or over everything drawn up to the layer's end.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Effect/Effect_Info.h"

#include <cstdint>
#include <memory>
#include <vector>

class FilterHost : public QoObjectBase
{
  public:
    // A host over the shader at that index: registered with the collector, its class, methods, standard uniforms and
    // per-parameter handles set up.
    FilterHost(int32_t shaderIndex, std::shared_ptr<const EffectInfo> info);
    ~FilterHost() override;

    // Around a layer's drawing (the renderer's "layer_begin" and "layer_end").
    void LayerBegin();
    void LayerEnd();

    struct ParameterHandles
    {
        int32_t handle = -1;     // uniform, or sampler stage index for samplers
        int32_t dimensions = -1; // samplers: "<name>Dimensions"
        int32_t texelSize = -1;  // samplers: "<name>TexelSize"
    };

    int32_t shaderIndex = -1;
    std::shared_ptr<const EffectInfo> info;
    int32_t tempSurface = -1;
    int64_t startTime = -1;
    int64_t elapsedTime = 0;
    int32_t uTime = -1, uPTime = -1, uSurfaceDimensions = -1, uSurfaceTexelSize = -1, uCamOffset = -1,
            uPreMultiplyAlpha = -1;
    std::vector<ParameterHandles> parameters;
    float savedWorld[16] = {}, savedView[16] = {}, savedProjection[16] = {};
};

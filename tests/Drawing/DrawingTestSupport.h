// Drawing tests: the graphics back end on the recording null device, the drawing built-ins registered as the
// runner's start-up registers them, and the vertices of the last flushed batch read back from the device.
#pragma once

#include "Drawing/Draw_Builtins.h"
#include "Drawing/Draw_Install.h"
#include "Drawing/Draw_Shaders.h"
#include "Drawing/Draw_State.h"
#include "Graphics/GraphicsTestSupport.h"

#include <cstring>
#include <vector>

class DrawingTest : public GraphicsTest
{
  protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered)
        {
            registered = true;
            Graphics_RegisterBuiltins();
            Shader_RegisterBuiltins();
        }
        GraphicsTest::SetUp();
        Draw_ResetState();
        Draw_SetColourWord(0xFFFFFFFFu);
    }

    // Flushes the batch and gives the vertices of every draw made since the last call, in order. A draw of pictures
    // over pictures at the same corners (36-byte vertices: a textured vertex, then the upper picture's texture
    // coordinate and colour) gives each quad's two pictures, the lower first.
    template <class V> std::vector<V> Drawn()
    {
        VertexBuilder_Flush();
        std::vector<V> out;
        for (const Host::NullGpu::Call& c : gpu.Calls())
        {
            if (c.op != Host::NullGpu::Op::Draw) continue;
            const Host::NullGpu::Buffer* b = gpu.FindBuffer(c.id);
            if (!b) continue;
            const size_t at = size_t(c.c), n = size_t(c.d);
            constexpr size_t kPairSize = 36, kQuad = 6;
            if (sizeof(V) == 24 && gpu.LayoutStride(Host::GpuId(c.b)) == kPairSize)
            {
                if (at + n * kPairSize > b->bytes.size() || n % kQuad != 0) continue;
                for (size_t quad = 0; quad < n; quad += kQuad)
                    for (size_t upper = 0; upper < 2; ++upper)
                        for (size_t k = quad; k < quad + kQuad; ++k)
                        {
                            const uint8_t* pair = b->bytes.data() + at + k * kPairSize;
                            uint8_t vertex[24];
                            std::memcpy(vertex, pair, 24);
                            if (upper) std::memcpy(vertex, pair + 24, 12); // its coordinate and colour
                            out.emplace_back();
                            std::memcpy(&out.back(), vertex, 24);
                        }
                continue;
            }
            if (at + n * sizeof(V) > b->bytes.size()) continue;
            const size_t first = out.size();
            out.resize(first + n);
            std::memcpy(&out[first], b->bytes.data() + at, n * sizeof(V));
        }
        gpu.ClearCalls();
        return out;
    }
    // The primitive kinds of the draws since the last call.
    std::vector<int64_t> DrawKinds()
    {
        VertexBuilder_Flush();
        std::vector<int64_t> kinds;
        for (const auto& c : CallsOf(Host::NullGpu::Op::Draw))
            kinds.push_back(c.a);
        gpu.ClearCalls();
        return kinds;
    }
};

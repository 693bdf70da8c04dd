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

    // Flushes the batch and gives the vertices of every draw made since the last call, in order.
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

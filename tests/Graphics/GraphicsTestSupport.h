// Graphics tests: the back end started on the recording null device, the debug console captured, built-ins by name.
#pragma once

#include "VM/VM_FunctionTable.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Gpu.h"
#include "Graphics/ShaderProgram.h"
#include "Graphics/StateManager.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBuilder.h"
#include "Graphics/VertexFormat.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Platform/Console.h"
#include "support/Builtins.h"
#include "support/Values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The debug console's lines while a test runs.
class ConsoleCapture final : public tagIConsole
{
  public:
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        char line[1024];
        std::vsnprintf(line, sizeof line, format, args);
        // The once-only notices of stand-ins for subsystems not built yet come at whichever test runs first: they
        // are left out of what the tests compare.
        if (std::strncmp(line, "Graphics: ", 10) == 0 && std::strstr(line, " is not built yet\n")) return;
        text += line;
    }
    std::string Take()
    {
        std::string t = std::move(text);
        text.clear();
        return t;
    }
    std::string text;
};

class GraphicsTest : public ::testing::Test, public ReportCapture
{
  protected:
    void SetUp() override
    {
        m_saved = g_DebugConsole;
        g_DebugConsole = &console;
        RegisterBuiltins(); // before a test switches the release-mode variants
        GR_ResetForTests();
        ASSERT_TRUE(GR_D3D_Init(&gpu, 640, 480, GR_FLAG_VSYNC));
        GR_D3D_StartFrame();
        VertexBuilder_Flush();
        gpu.ClearCalls();
        console.Take();
        StartCapture();
    }
    void TearDown() override
    {
        StopCapture();
        VertexBuffer_DeleteAll();
        VertexFormat_Shutdown();
        Shader_ClearAll();
        GR_ResetForTests();
        g_DebugConsole = m_saved;
    }

    std::vector<Host::NullGpu::Call> CallsOf(Host::NullGpu::Op op) const
    {
        std::vector<Host::NullGpu::Call> out;
        for (const auto& c : gpu.Calls())
            if (c.op == op) out.push_back(c);
        return out;
    }

    // Registers the graphics families once per test binary (the same routine the runner's start-up uses).
    static void RegisterBuiltins()
    {
        static bool done = false;
        if (done) return;
        done = true;
        Matrix_RegisterBuiltins(true);
        VertexFormat_RegisterBuiltins();
        Vertex_RegisterBuiltins();
    }

    // Calls a built-in by name with the given arguments.
    static ScopedValue Call(const char* name, std::vector<ScopedValue> args = {})
    {
        RegisterBuiltins();
        return CallBuiltin(name, std::move(args));
    }

    // The numbers of an array result.
    static std::vector<double> Numbers(const RValue& v)
    {
        std::vector<double> out;
        if (!v.Is(ValueKind::Array) || !v.pArray) return out;
        for (int32_t i = 0; i < v.pArray->m_length; ++i)
            out.push_back(v.pArray->m_Array[i].val);
        return out;
    }

    Host::NullGpu gpu{{640, 480}, 60.0f};
    ConsoleCapture console;

  private:
    tagIConsole* m_saved = nullptr;
};

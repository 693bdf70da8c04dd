// Fixture of the file and request tests: the sandbox's temporary folders, every built-in family registered by the
// real start-up, captured error reports, and calls of built-ins by name.
#pragma once

#include "Run/SandboxFixture.h"
#include "support/Values.h"

#include "Buffer/Buffer_Async.h"
#include "Buffer/Buffer_Handles.h"
#include "IO/Async.h"
#include "Run/Run_Startup.h"
#include "Support/DS_Common.h"
#include "VM/Code_Function.h"

#include <deque>
#include <string>
#include <vector>

class IOTest : public SandboxTest, public ReportCapture
{
  protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        StartCapture();
        Builtin_Clear();
        InitPWLFunctions();
    }
    void TearDown() override
    {
        Async_DropPending();
        BufferAsync_Reset();
        Buffer_FreeAll();
        DS_DestroyAll();
        m_kept.clear();
        Builtin_Clear();
        StopCapture();
        SandboxTest::TearDown();
    }
    // Calls a built-in by name as compiled code does; the result is kept until the test ends.
    ScopedValue& Call(const char* name, std::vector<ScopedValue> args = {})
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        m_kept.emplace_back();
        if (id < 0) return m_kept.back();
        BuiltinFunction* entry = Builtin_Entry(id);
        g_pCurrentBuiltin = entry;
        entry->function(m_kept.back(), nullptr, nullptr, static_cast<int>(args.size()), args.data());
        g_pCurrentBuiltin = nullptr;
        return m_kept.back();
    }
    double Num(const char* name, std::vector<ScopedValue> args = {}) { return Call(name, std::move(args)).ToReal(); }

    std::deque<ScopedValue> m_kept;
};

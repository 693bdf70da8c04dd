// Fixture of the file and request tests: the sandbox's temporary folders, every built-in family registered by the
// real start-up, captured error reports, and calls of built-ins by name.
#pragma once

#include "Run/SandboxFixture.h"
#include "support/Builtins.h"
#include "support/Values.h"

#include "Buffer/Buffer_Async.h"
#include "Buffer/Buffer_Handles.h"
#include "Support/Async.h"
#include "Run/Run_Startup.h"
#include "Support/DS_Common.h"
#include "VM/VM_FunctionTable.h"

#include <deque>
#include <string>
#include <vector>

class IOTest : public SandboxTest, public ReportCapture, public KeptBuiltinCalls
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
        ClearKept();
        Builtin_Clear();
        StopCapture();
        SandboxTest::TearDown();
    }
};

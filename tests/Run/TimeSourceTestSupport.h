// Fixture for run-area tests that need script objects: a fresh collector world, captured reports and console lines.
#pragma once

#include "Value/Value_Array.h"
#include "Value/Value_Error.h"
#include "Collector/Object_Method.h"
#include "Collector/Object_Struct.h"
#include "Collector/GC_Collect.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Value/RefString.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "Platform/Console.h"
#include "Run/TimeSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// A console that keeps every line it is given.
class RecordingConsole : public tagIConsole
{
  public:
    // Code that asks whether the console is open before printing is told yes, so its output is
    // recorded too.
    bool IsOpen() override { return true; }
    void VOutput(const char* format, va_list args) override
    {
        // Output longer than 4095 characters is cut off; vsnprintf still ends it with a zero.
        char text[4096];
        std::vsnprintf(text, sizeof text, format, args);
        // Pieces are joined with nothing between them, so line breaks come only from the messages
        // themselves.
        m_text += text;
    }
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }
    bool Contains(const std::string& part) const { return m_text.find(part) != std::string::npos; }

  private:
    std::string m_text;
};

class RunWorldTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The world is emptied here as well as in TearDown, so a test does not depend on what ran
        // before it.
        GC_Shutdown();
        GC_ReleaseAllObjects();
        Variable_ResetNames();
        g_GameInstanceVariableCount = 2;
        Variable_CreateGlobalObject(16);
        Errors().clear();
        // The handler and the console are process-wide. The previous ones are kept so that
        // TearDown can put them back.
        m_previousHandler = Error_SetHandler(&Capture);
        g_ErrorSuppressed = false;
        g_ErrorFlag = false;
        m_previousDebug = g_DebugConsole;
        g_DebugConsole = &m_debug;
        // Runs once the capturing console and handler are in place.
        TimeSource_Reset();
        g_pfnTimeSourceCall = &TimeSource_DefaultCall;
    }
    void TearDown() override
    {
        // Sources hold collectable objects: they go before the objects do.
        TimeSource_Reset();
        g_pfnTimeSourceCall = &TimeSource_DefaultCall;
        g_DebugConsole = m_previousDebug;
        Error_SetHandler(m_previousHandler);
        GC_Shutdown();
        GC_PopCurrentOwners(GC_CurrentOwnerDepth());
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
        Variable_ResetNames();
        ScratchMemory_Reset();
    }

    static std::vector<std::string>& Errors()
    {
        // The error handler is a plain function pointer and cannot reach the fixture, so the list
        // is static. It outlives each test, which is why SetUp clears it.
        static std::vector<std::string> errors;
        return errors;
    }
    static void Capture(const char* text) { Errors().push_back(text); }

    // A method value over a native function with the built-in convention.
    static RValue MethodValue(BuiltinFunctionPtr function)
    {
        RValue v;
        v.pObj = JS_NewBuiltinFunction(function, 0, false);
        v.kind = KindWord(ValueKind::Object);
        return v;
    }

    RecordingConsole m_debug;

  private:
    ErrorHandler m_previousHandler = nullptr;
    tagIConsole* m_previousDebug = nullptr;
};

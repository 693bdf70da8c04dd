// Fixture of the platform-service tests: every built-in family registered by the runner's own start-up routine,
// built-ins called by name as compiled code calls them, reports captured.
#pragma once

#include "Function/FunctionTestSupport.h"
#include "Run/Run_Main.h"
#include "Run/Run_Startup.h"

class ServicesTest : public BuiltinTest
{
  protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        Builtin_Clear();
        g_LoadedGame.firstPass.header.runtimeMajor = 2; // a second-generation game: every optional group
        InitPWLFunctions();
    }
    void TearDown() override
    {
        g_LoadedGame.firstPass.header.runtimeMajor = 0;
        BuiltinTest::TearDown();
    }
    bool Registered(const char* name)
    {
        int32_t id = -1;
        return Builtin_Resolve(name, &id);
    }
};

// Particle tests: a clean particle state, a fixed generator seed, and the debug console and runtime errors captured.
#pragma once

#include "Particle/Particle_System.h"
#include "Particle/Particle_Type.h"

#include "Room/Room_Class.h"
#include "Support/Support_Random.h"
#include "Value/Value_Error.h"

#include "support/ConsoleLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class ParticleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        s_errors = &errors;
        m_handler = Error_SetHandler([](const char* text) { s_errors->emplace_back(text); });
        // The core cases run as in a game whose rooms have no layers (systems without elements).
        m_layers = g_RoomLayersEnabled;
        g_RoomLayersEnabled = false;
        Particle_ResetAll();
        Random_SetSeed(1234);
    }
    void TearDown() override
    {
        Particle_ResetAll();
        g_RoomLayersEnabled = m_layers;
        Error_SetHandler(m_handler);
    }

    // The number of generator draws between the state `before` and now; -1 when none up to `limit` matches.
    static int64_t DrawsSince(const RandomState& before, int64_t limit = 1000000)
    {
        RandomState now, probe = before;
        Random_GetState(&now);
        RandomState saved = now;
        Random_SetState(&probe);
        int64_t n = 0;
        for (;; ++n)
        {
            Random_GetState(&probe);
            if (Same(probe, now)) break;
            if (n == limit)
            {
                n = -1;
                break;
            }
            Random_Next();
        }
        Random_SetState(&saved);
        return n;
    }
    static RandomState Now()
    {
        RandomState s;
        Random_GetState(&s);
        return s;
    }

    static Particle At(int32_t system, int32_t i) { return ParticleSystem_Get(system)->particles.Get(size_t(i)); }

    ConsoleLines console;
    DebugConsoleScope consoleScope{console};
    std::vector<std::string> errors;

  private:
    static bool Same(const RandomState& a, const RandomState& b)
    {
        if (a.index != b.index) return false;
        for (int i = 0; i < 16; ++i)
            if (a.words[i] != b.words[i]) return false;
        return true;
    }
    static inline std::vector<std::string>* s_errors = nullptr;
    ErrorHandler m_handler = nullptr;
    bool m_layers = false;
};

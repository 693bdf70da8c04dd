// Tests that need a display or an OpenGL device skip themselves on a machine without one, except where the test
// command asks for GL (PW_REQUIRE_GL=1, set by scripts/test: its machines always have Mesa's software rasteriser
// through SDL's offscreen driver): there a missing device fails the test instead of hiding it as a pass.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace pwtest
{

inline bool GlRequired()
{
    const char* v = std::getenv("PW_REQUIRE_GL");
    return v && *v && std::strcmp(v, "0") != 0;
}

} // namespace pwtest

// Skips (or, when GL is required, fails) the current test, naming what is missing.
#define PW_SKIP_WITHOUT_GL(what)                                                                                       \
    do                                                                                                                 \
    {                                                                                                                  \
        if (pwtest::GlRequired()) GTEST_FAIL() << what << " (PW_REQUIRE_GL is set)";                                   \
        GTEST_SKIP() << what;                                                                                          \
    } while (0)

// The debugger client (tests/Debug/debug_client.py) in a child process: its verdict line, killed when the test ends.
#pragma once

#include "support/PythonChild.h"

#include <gtest/gtest.h>

class DebugClient : public python_child::PythonChild
{
  public:
    // args: the program to start (the interpreter, or a wrapper that starts it) and its arguments.
    using PythonChild::PythonChild;
};

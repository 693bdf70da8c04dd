// A peer of tests/Network/peers.py in a child process: its "port N" line, its verdict, killed when the test ends.
#pragma once

#include "support/PythonChild.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class PythonPeer : public python_child::PythonChild
{
  public:
    // args: the peer's role and its arguments, after the interpreter and the script.
    explicit PythonPeer(const std::vector<std::string>& args) : PythonChild(WithScript(args)) {}

    // The port from its first line (waiting up to 20 s), or -1.
    int Port()
    {
        std::string line = Line(20000);
        if (line.rfind("port ", 0) != 0) return -1;
        return std::stoi(line.substr(5));
    }

  private:
    static std::vector<std::string> WithScript(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {PW_NET_PYTHON, PW_NET_PEERS};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }
};

// Test helper of the developer tools: a fixture game with the game's object table and every compiled script, the
// texts of script values, and python3 as the reference for code-point order, stable sorting and Base64.
#pragma once

#include "Compat/CompatWorld.h"
#include "devtools/Devtools.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace devtools_test
{

inline std::string Text(const pwl::Value& v)
{
    return v.is(ValueKind::String) ? std::string(v.text()) : "<not a text>";
}

// UTF-8 of a code point.
inline std::string Utf8(uint32_t c)
{
    std::string s;
    if (c < 0x80)
        s += char(c);
    else if (c < 0x800)
    {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    }
    else
    {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// Runs a python3 program on an input text and gives its standard output.
inline std::string Python(const std::string& program, const std::string& input)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(::getpid());
    const std::filesystem::path script = dir / ("pw-devtools-" + tag + ".py"),
                                in = dir / ("pw-devtools-" + tag + ".in");
    std::ofstream(script) << program;
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = std::string(PW_DEVTOOLS_PYTHON) + " " + script.string() + " < " + in.string();
    std::string out;
    if (FILE* p = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    std::filesystem::remove(script);
    std::filesystem::remove(in);
    return out;
}

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A fixture game: the game's object table and scripts, one room; started in SetUp.
class DevtoolsRun : public compat_test::Run
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        Prepare();
        ASSERT_TRUE(Start(m_world));
    }
    virtual void Prepare() {}

    compat_test::World m_world;
};

} // namespace devtools_test

// Whole files read at once. Test programs build unoptimised: reading byte by byte through stream iterators there cost
// a fifth of the road suite's time (the game's data file is read at every start), so reads go through the stream's
// own block reads.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace test_files
{

// Every byte of the file; empty when it cannot be opened.
template <class Bytes> Bytes ReadAs(const std::string& path)
{
    Bytes out;
    std::ifstream in(path, std::ios::binary);
    size_t have = 0;
    while (in)
    {
        out.resize(have + (size_t(1) << 20));
        in.read(reinterpret_cast<char*>(out.data()) + have, std::streamsize(out.size() - have));
        have += size_t(in.gcount());
    }
    out.resize(have);
    return out;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    return ReadAs<std::vector<uint8_t>>(path);
}

inline std::string ReadText(const std::string& path)
{
    return ReadAs<std::string>(path);
}

} // namespace test_files

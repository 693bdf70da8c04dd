// Test helper: a data file built by the writer, walked by the reader base, with its chunks at hand.
#pragma once

#include "DataFile/DataFile.h"
#include "lib/GameDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// The built bytes, the container walk over them, and readers for single chunks.
struct BuiltFile
{
    std::vector<uint8_t> bytes;
    DataImage image;
    DataContainer container;

    explicit BuiltFile(gamedata::GameDataWriter& writer) : bytes(writer.Build()), image(bytes.data(), bytes.size())
    {
        DataError error;
        EXPECT_TRUE(DataFile_ReadContainer(image, container, error)) << error.Text();
    }

    const DataChunk& Chunk(uint32_t tag) const
    {
        const DataChunk* c = container.Find(tag);
        if (!c) ADD_FAILURE() << "no chunk " << DataTag_Text(tag);
        static const DataChunk none{};
        return c ? *c : none;
    }
    DataReader Reader(uint32_t tag) const { return Chunk(tag).Reader(image); }
    // Raw little-endian word at a file offset (independent of the reader base).
    uint32_t Word(uint64_t offset) const
    {
        uint32_t v = 0;
        if (offset + 4 <= bytes.size())
            std::memcpy(&v, bytes.data() + offset, 4);
        else
            ADD_FAILURE() << "word at " << offset << " is outside the file";
        return v;
    }
    float Float(uint64_t offset) const
    {
        uint32_t w = Word(offset);
        float f;
        std::memcpy(&f, &w, 4);
        return f;
    }
    // The text whose first character stands at offset, checked by the reader base.
    std::string Text(uint32_t offset) const
    {
        DataReader r(image, "test");
        std::string_view v = r.TextView(offset);
        EXPECT_TRUE(r.Ok()) << r.Error().Text();
        return std::string(v);
    }
};

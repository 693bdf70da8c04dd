// Fuzz target: the texture chunk readers (TPAG entries, TGIN groups, TXTR pages, EMBI images) over a whole data file,
// then what the runner does with them: sizes, page-entry lookups, group status and file names.
#include "DataFile/DataFile.h"
#include "Platform/Console.h"
#include "Run/Run_Chunks.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

DummyConsole g_quiet;

// Returns a value only so that it can initialise a function-local static, which makes it run once
// per process.
bool Setup()
{
    g_MainConsole = &g_quiet;
    g_ErrorConsole = &g_quiet;
    g_DebugConsole = &g_quiet;
    return true;
}

// A refused chunk must come with a message; the error may leave the chunk name empty, but a name
// it gives must be that of the chunk being read.
void CheckRefusal(const DataChunk& chunk, const DataError& error)
{
    if (error.message.empty()) std::abort();
    if (!error.chunk.empty() && error.chunk != DataTag_Text(chunk.tag)) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = Setup();
    (void)ready;
    // The readers rewrite page entries in place: they get their own copy.
    std::vector<uint8_t> bytes(data, data + size);
    DataImage image(bytes.data(), bytes.size());
    DataContainer container;
    DataError error;
    if (!DataFile_ReadContainer(image, container, error)) return 0;
    Texture_ClearGameData();
    g_KeptChunks = KeptChunks{};
    // The chunks are read in this fixed order, whatever their order in the file.
    for (uint32_t tag : {DataTag("TPAG"), DataTag("TGIN"), DataTag("EMBI"), DataTag("TXTR")})
    {
        const DataChunk* c = container.Find(tag);
        if (!c) continue;
        DataError e;
        bool ok = true;
        if (tag == DataTag("TPAG"))
        {
            ok = TexturePage_ReadChunk(image, *c, e);
            // This pointer comes from the container, a local of this call, hence the reset of the
            // kept chunks before returning.
            if (ok) g_KeptChunks.texturePages = c;
        }
        else if (tag == DataTag("TGIN"))
            ok = TextureGroup_ReadChunk(image, *c, e);
        else if (tag == DataTag("EMBI"))
            ok = EmbeddedImage_ReadChunk(image, *c, e);
        else
            ok = Texture_ReadChunk(image, *c, e);
        // A refusal does not end the run: the remaining chunks are still read, and the lookups
        // below work on whatever was loaded.
        if (!ok) CheckRefusal(*c, e);
    }
    EmbeddedImage_FindFallback();
    volatile float sink = 0;
    // Runs one id past each end: with 3 textures it asks for -1 to 3.
    for (int32_t id = -1; id <= Texture_Count(); ++id)
        sink = sink + Texture_GetUVWidth(id) + Texture_GetUVHeight(id);
    // Here the id is the address of a page entry, widened to 64 bits, instead of a table index.
    if (const EmbeddedImage* fb = EmbeddedImage_Fallback())
        sink = sink + Texture_GetUVWidth(int64_t(reinterpret_cast<uintptr_t>(fb->entry)));
    for (int32_t g = 0; g < TextureGroup_Count(); ++g)
    {
        TextureGroup_UpdateStatus(g);
        TextureSlot slot;
        slot.group = g;
        std::string name;
        if (TextureLoad_FileName(slot, name) && name.size() > 259) std::abort();
    }
    (void)sink;
    Texture_ClearGameData();
    g_KeptChunks = KeptChunks{};
    return 0;
}

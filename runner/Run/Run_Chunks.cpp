// The second pass over the game data file: chunk dispatch in file order, the header again, code remap, functions.
#include "Drawing/Draw_Shaders.h"
#include "Run/Run_Chunks.h"

#include "Audio/Audio_Main.h"
#include "Instance/Instance_Main.h"
#include "Path/Path_Main.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "RoomRender/Room_Draw.h"

#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "Collector/GC_Collect.h"
#include "Collector/GC_Generations.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "Effect/Effect_Info.h"
#include "Object/Object_EventLists.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Draw.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Resource/Texture_Backgrounds.h"
#include "Run/Run_Binding.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Main.h"
#include "Run/Run_Options.h"
#include "Script/Script_Main.h"
#include "Sequence/Sequence_Chunks.h"
#include "Sequence/Sequence_SpriteFrames.h"
#include "Sequence/Sequence_Sequence.h"
#include "Resource/Sprite_Table.h"
#include "VM/VM_Code.h"
#include "Tags/Tags_Manager.h"
#include "Font/Font_Table.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Table.h"
#include "TimeLine/TimeLine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Loads the game by walking the chunk list of the first pass and sending each chunk to the reader
// that kChunkKinds names for its tag. GameFile_LoadChunks drives it: it empties the tables of the
// last game, links the code table, creates the global object, walks the chunks and then binds
// names and checks the byte code. Chunks are read in file order, so a reader sees just what
// earlier chunks and the linking step have set up. CODE and FUNC rewrite the loaded bytes in
// place, while the other readers take the image. The first fault becomes the reported problem.
double g_GameSpeed = 30.0;

double Runner_GameSpeed()
{
    return g_GameSpeed;
}

namespace
{

// Everything a chunk handler may need besides the chunk itself.
struct PassContext
{
    // Held by reference and writable: the GEN8 reader replaces the first pass's header, and CODE
    // and FUNC patch the file's bytes.
    LoadedGame& game;
    // Started windowed: the header reader then drops the full-screen flag.
    bool windowed;
};

enum class Handling : uint8_t
{
    Read,    // a reader of the engine
    Skip,    // read by the first pass, or nothing to read
    Unknown, // no tag of the format: the load fails
};

using OwnReader = bool (*)(PassContext& pass, const DataChunk& chunk, DataError& error);

// One row of the dispatch table. A row marked Read must carry a reader, because DispatchChunk
// calls it without a null test; Skip rows leave it null.
struct ChunkKind
{
    uint32_t tag;
    Handling handling;
    OwnReader read = nullptr;
};

// Taken from the stored header at the time of the call, so chunks after GEN8 see the header as
// that chunk was read again.
uint8_t Version(const PassContext& p)
{
    return p.game.firstPass.header.formatVersion;
}

bool ReadOptions(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadOptionsChunk(p.game.image, c, Version(p), p.windowed, e);
}
bool ReadLanguages(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadLanguageChunk(p.game.image, c, e);
}
bool ReadBackgrounds(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadBackgroundChunk(p.game.image, c, p.game.firstPass.header.Version2(), e);
}
bool ReadScripts(PassContext& p, const DataChunk& c, DataError& e)
{
    // Script entries carry code indices when the file has code or the game is compiled.
    return ReadScriptChunk(p.game.image, c, g_GameHasCode, e);
}
bool ReadGlobalInit(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadGlobalInitChunk(p.game.image, c, e);
}
bool ReadGameEnd(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadGameEndChunk(p.game.image, c, e);
}
bool ReadShaders(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadShaderChunk(p.game.image, c, e);
}
// The timeline reader works on a DataReader and leaves its fault there, so the error is copied out
// here.
bool ReadTimelines(PassContext& p, const DataChunk& c, DataError& e)
{
    DataReader r = c.Reader(p.game.image);
    if (ReadTimelineChunk(r)) return true;
    e = r.Error();
    return false;
}
bool ReadObjects(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadObjectChunk(p.game.image, c, Version(p), e);
}
bool ReadTags(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadTagsChunk(p.game.image, c, e);
}
bool ReadHeader(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadGen8Chunk(p.game, c, p.windowed, e);
}
bool KeepTexturePages(PassContext& p, const DataChunk& c, DataError& e)
{
    DataReader r = c.Reader(p.game.image);
    // The list itself is dropped; the call is there to check that the offset table can be read
    // before the chunk is kept.
    r.PayloadList();
    if (!r.Ok())
    {
        e = r.Error();
        return false;
    }
    // Keeps the address of an element of the first pass's chunk list, so that list must stay alive
    // and unmoved while the pointer is in use. EmptyTables drops it at the next load.
    g_KeptChunks.texturePages = &c;
    return TexturePage_ReadChunk(p.game.image, c, e);
}
bool KeepFeatures(PassContext& p, const DataChunk& c, DataError& e)
{
    DataReader r = c.Reader(p.game.image);
    OffsetList list = r.PayloadList();
    // Emptied first, so a second FEAT chunk replaces the names rather than adding to them.
    g_KeptChunks.features.clear();
    for (uint32_t i = 0; i < list.Count() && r.Ok(); ++i)
        g_KeptChunks.features.push_back(r.Text(list[i]));
    if (r.Ok()) return true;
    e = r.Error();
    return false;
}
bool RemapCode(PassContext& p, const DataChunk& c, DataError& e)
{
    return Code_RemapOldOpcodes(p.game.bytes.data(), p.game.bytes.size(), c, Version(p), e);
}
bool LoadFunctions(PassContext& p, const DataChunk& c, DataError& e)
{
    return FUNC_Load(p.game.bytes.data(), p.game.bytes.size(), c, Version(p), e);
}
bool ReadSounds(PassContext& p, const DataChunk& c, DataError& e)
{
    return Audio_Load(p.game.image, c, e);
}
// Audio groups are read only while the game's audio option is on.
bool ReadAudioGroups(PassContext& p, const DataChunk& c, DataError& e)
{
    // The option is tested when the chunk is reached, so its value depends on what was read
    // earlier in the file. With audio off the chunk counts as read.
    return !g_GameOptions.Has(GameOptionBit::Audio) || AudioGroup_Load(p.game.image, c, e);
}
bool ReadAudioData(PassContext& p, const DataChunk& c, DataError& e)
{
    return Audio_ReadAudo(p.game.image, c, e);
}
bool ReadPaths(PassContext& p, const DataChunk& c, DataError& e)
{
    return Path_LoadChunk(p.game.image, c, e);
}
// Handed to the room reader as a callback. It looks in the background table as it stands at the
// time of the call, and leaves width and height untouched when the slot is empty or out of range.
bool BackgroundSize(int32_t index, int32_t& width, int32_t& height)
{
    CBackground* b = Background_Get(index);
    if (!b) return false;
    width = b->width;
    height = b->height;
    return true;
}
bool ReadRooms(PassContext& p, const DataChunk& c, DataError& e)
{
    RoomLoadContext context;
    context.bytecodeVersion = Version(p);
    // True just for byte-code games. Binding_LinkCodeTable has settled both values before the walk
    // begins.
    context.interpreted = g_GameHasCode && !Binding_IsCompiled();
    // The second argument of the callback is dropped; the code index alone decides what is
    // registered.
    context.addInstanceCode = [](int32_t codeIndex, bool) { return Code_AddRoomInstanceCode(codeIndex, 0); };
    // Makes a new CCode on each call, even for an index seen before, and passes the raw pointer to
    // the caller.
    context.makeCode = [](int32_t codeIndex) -> CCode* { return new CCode(codeIndex, 0); };
    context.backgroundSize = &BackgroundSize;
    const GameHeader& header = p.game.firstPass.header;
    // Without the version-2 flag the context keeps its own default step rate.
    if (header.Version2()) context.physicsStepsPerSecond = int32_t(header.gameSpeed);
    return ReadRoomChunk(p.game.image, c, context, e);
}
bool ReadTextureGroups(PassContext& p, const DataChunk& c, DataError& e)
{
    return TextureGroup_ReadChunk(p.game.image, c, e);
}
bool ReadSprites(PassContext& p, const DataChunk& c, DataError& e)
{
    // Two passes over the same chunk: the sequences are read after the sprites, and not at all
    // when the sprites failed.
    return Sprite_ReadChunk(p.game.image, c, p.game.firstPass.header.Version2(), e) &&
           Sequence_ReadSpriteSequences(p.game.image, c, e);
}
bool ReadTextures(PassContext& p, const DataChunk& c, DataError& e)
{
    return Texture_ReadChunk(p.game.image, c, e);
}
bool ReadEmbeddedImages(PassContext& p, const DataChunk& c, DataError& e)
{
    return EmbeddedImage_ReadChunk(p.game.image, c, e);
}
bool ReadAnimCurves(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadAnimCurveChunk(p.game.image, c, e);
}
bool ReadSequences(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadSequenceChunk(p.game.image, c, e);
}
bool ReadFonts(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadFontChunk(p.game.image, c, Version(p), e);
}
bool ReadFilterEffects(PassContext& p, const DataChunk& c, DataError& e)
{
    return ReadFilterEffectChunk(p.game.image, c, e);
}
// Logs and reports success, so a file that carries this chunk still loads, with its content left
// unread.
bool NineSlices(PassContext&, const DataChunk&, DataError&)
{
    g_MainConsole->Output("Nine-slice resource type not handled yet\n");
    return true;
}

// The order of the rows has no effect on loading, which follows the file. A tag may stand here
// once, since FindKind takes the first match. A tag with no row makes the load fail, so chunks
// that need no work are listed as Skip.
constexpr ChunkKind kChunkKinds[] = {
    {DataTag("GEN8"), Handling::Read, &ReadHeader},
    {DataTag("OPTN"), Handling::Read, &ReadOptions},
    {DataTag("LANG"), Handling::Read, &ReadLanguages},
    {DataTag("EXTN"), Handling::Skip},
    {DataTag("SOND"), Handling::Read, &ReadSounds},
    {DataTag("AGRP"), Handling::Read, &ReadAudioGroups},
    {DataTag("SPRT"), Handling::Read, &ReadSprites},
    {DataTag("BGND"), Handling::Read, &ReadBackgrounds},
    {DataTag("PATH"), Handling::Read, &ReadPaths},
    {DataTag("SCPT"), Handling::Read, &ReadScripts},
    {DataTag("GLOB"), Handling::Read, &ReadGlobalInit},
    {DataTag("GMEN"), Handling::Read, &ReadGameEnd},
    {DataTag("SHDR"), Handling::Read, &ReadShaders},
    {DataTag("FONT"), Handling::Read, &ReadFonts},
    {DataTag("TMLN"), Handling::Read, &ReadTimelines},
    {DataTag("OBJT"), Handling::Read, &ReadObjects},
    {DataTag("FEDS"), Handling::Read, &ReadFilterEffects},
    {DataTag("ACRV"), Handling::Read, &ReadAnimCurves},
    {DataTag("SEQN"), Handling::Read, &ReadSequences},
    {DataTag("TAGS"), Handling::Read, &ReadTags},
    {DataTag("ROOM"), Handling::Read, &ReadRooms},
    {DataTag("TPAG"), Handling::Read, &KeepTexturePages},
    {DataTag("TGIN"), Handling::Read, &ReadTextureGroups},
    {DataTag("CODE"), Handling::Read, &RemapCode},
    {DataTag("FUNC"), Handling::Read, &LoadFunctions},
    {DataTag("VARI"), Handling::Skip},
    {DataTag("STRG"), Handling::Skip},
    {DataTag("TXTR"), Handling::Read, &ReadTextures},
    {DataTag("AUDO"), Handling::Read, &ReadAudioData},
    {DataTag("EMBI"), Handling::Read, &ReadEmbeddedImages},
    {DataTag("FEAT"), Handling::Read, &KeepFeatures},
    {DataTag("NINE"), Handling::Read, &NineSlices},
    {DataTag("DAFL"), Handling::Skip},
    {DataTag("HELP"), Handling::Skip},
    {DataTag("RASP"), Handling::Skip},
    {DataTag("PSPS"), Handling::Skip},
    {DataTag("STAT"), Handling::Skip},
};

const ChunkKind* FindKind(uint32_t tag)
{
    for (const ChunkKind& k : kChunkKinds)
        if (k.tag == tag) return &k;
    return nullptr;
}

// Tags from the current load that no row knows but that have the shape of a chunk tag; cleared at
// the start of each load.
std::vector<std::string> g_newerChunks;

// A tag a newer runner's chunk could carry: four capital letters or digits, and not the header of another format
// (those are known to the first pass).
bool NewerTag(uint32_t tag)
{
    if (tag == DataTags::GEN7 || tag == DataTags::GENL) return false;
    for (int i = 0; i < 4; ++i)
    {
        // Takes the tag a byte at a time from the low end. All four must pass, so "AB12" is
        // accepted and "Ab12" is not.
        const char c = char(tag >> (8 * i));
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

// One chunk; false (with the error naming it) when it cannot be read or its tag is unknown.
bool DispatchChunk(PassContext& pass, const DataChunk& chunk, DataError& error)
{
    const std::string tag = DataTag_Text(chunk.tag);
    const ChunkKind* kind = FindKind(chunk.tag);
    if (!kind)
    {
        // Just well-shaped tags are remembered, but each unknown one is logged and fails the load.
        if (NewerTag(chunk.tag)) g_newerChunks.push_back(tag);
        g_MainConsole->Output("unknown Chunk %s:%d\n", tag.c_str(), int32_t(chunk.tag));
        error = DataError{tag, "no reader knows this chunk's tag"};
        return false;
    }
    bool ok = true;
    switch (kind->handling)
    {
    case Handling::Read:
        ok = kind->read(pass, chunk, error);
        break;
    case Handling::Skip:
    case Handling::Unknown:
        break;
    }
    // Fills in what the reader left blank, so a failed read still reports a reason and a chunk.
    // FUNC_Load counts on this when it returns an error with an empty chunk name.
    if (!ok && error.Empty()) error.message = "the chunk could not be read";
    if (!ok && error.chunk.empty()) error.chunk = tag;
    return ok;
}

void EmptyTables()
{
    EffectsManager_ClearInfos();
    Sprite_Reset();
    // The fonts and backgrounds let go of their textures before the texture table of the last game goes.
    Font_Init();
    Background_Clear();
    Texture_ClearGameData();
    Path_Clear();
    Sequence_FreeAll();
    Room_Clear();
    Script_Init();
    TimeLine_Init();
    Object_Init();
    Options_Reset();
    Language_Clear();
    TagManager_Clear();
    // Drops the pointer into the last game's chunk list along with the feature names.
    g_KeptChunks = KeptChunks{};
}

// The global object with as many slots as the larger variable count; a root of the oldest generation.
void CreateGlobalObject(bool collectorOff)
{
    // With 120 global and 300 instance variables the object gets 300 slots, while the recorded
    // global count stays 120.
    int32_t slots = std::max(g_CompiledGame.globalCount, g_CompiledGame.instanceCount);
    g_GameGlobalVariableCount = g_CompiledGame.globalCount;
    Variable_CreateGlobalObject(slots);
    // Started after the global object exists, and while g_GCLoadingGameData is still set by the
    // caller.
    if (!collectorOff) GC_StartThread();
}

} // namespace

bool ReadGen8Chunk(LoadedGame& game, const DataChunk& chunk, bool windowed, DataError& error)
{
    GameHeader header;
    // Read into a local first, so a failure leaves the first pass's header as it was.
    if (!DataFile_ReadHeader(game.image, chunk, header, error)) return false;
    // Must come before the move below, which hands this header over to the game.
    if (windowed) header.windowFlags &= ~HeaderWindowFlags::FullScreen;
    game.firstPass.header = std::move(header);
    // From here on the stored header is used; the local one has been moved from.
    const GameHeader& h = game.firstPass.header;
    // Word 18 is the game speed; a header that leaves it 0 keeps the runner's default of 30.
    g_GameSpeed = h.gameSpeed > 0 ? double(h.gameSpeed) : 30.0;
    EventLists_SetOptionFlags(h.optionFlags);
    g_RoomLayersEnabled = h.Version2();
    Instance_LastId = h.lastInstanceId;
    // Holds the next id to give out, one past the last in the file: 100 becomes 101.
    // Instance_LastId above takes the last id itself.
    Layer_NextElementId = h.lastLayerElementId + 1;
    Room_ReadOrder(h);
    return true;
}

const std::vector<std::string>& GameFile_NewerChunks()
{
    return g_newerChunks;
}

bool GameFile_LoadChunks(LoadedGame& game, bool collectorOff, std::string& problem)
{
    g_newerChunks.clear();
    const DataImage& image = game.image;
    g_DebugConsole->Output("initialise everything! %p, %u\n", static_cast<const void*>(image.Base()),
                           unsigned(image.Size()));
    // Comes before linking and reading, so nothing of an earlier game is left under the new one's
    // indices.
    EmptyTables();

    // Must precede the walk: the script and room readers ask whether the game has code and whether
    // it is compiled. It also comes before the globals are bound, since linking may free the
    // descriptor that their counts come from.
    if (!Binding_LinkCodeTable(game, problem)) return false;
    Binding_BindGlobals();

    // Stays set during the whole load. Each return from here on has to clear it again, as the size
    // check and the end of the function do.
    g_GCLoadingGameData = true;
    CreateGlobalObject(collectorOff);

    // The first pass refused a container whose length disagrees with the file; check again, since nothing of a
    // wrong container may be read.
    uint32_t formLength = 0;
    if (image.Size() >= 8) std::memcpy(&formLength, image.Base() + 4, 4);
    // The stored length leaves out the 8 bytes of tag and length, so a file of 1008 bytes must say
    // 1000. The sum is made in 64 bits, because a length near 2^32 would wrap in 32.
    if (image.Size() <= 8 || image.Size() != uint64_t(formLength) + 8)
    {
        g_GCLoadingGameData = false;
        char text[160];
        std::snprintf(text, sizeof text, "Error attempting to load wad file with unexpected size %llu szFORM %u",
                      static_cast<unsigned long long>(image.Size()), formLength);
        problem = text;
        return false;
    }

    PassContext pass{game, g_CommandLine.windowed};
    bool ok = true;
    for (const DataChunk& chunk : game.firstPass.container.chunks)
    {
        const std::string tag = DataTag_Text(chunk.tag);
        g_DebugConsole->Output("Process Chunk: %s   %u  (%4.2fMB)\n", tag.c_str(), chunk.length,
                               double(chunk.length) / double(1 << 20));
        // An empty chunk is passed over before its tag is looked up, so even an unknown tag does
        // no harm when its length is 0.
        if (chunk.length == 0) continue;
        // Push and pop must stay paired round the dispatch, whether or not the read succeeds.
        MemoryManager_PushTag(tag.c_str());
        DataError error;
        bool read = DispatchChunk(pass, chunk, error);
        MemoryManager_PopTag();
        // Every chunk is still walked, so every unknown tag of the file is logged; the first fault is the reason.
        if (!read && ok)
        {
            // A reader that words the whole report itself ("Error on load\nUnable to find function ...") keeps it.
            const bool worded = error.message.rfind("Error on load\n", 0) == 0;
            // Other faults get the heading put in front of the error's own text.
            problem = worded ? error.message : "Error on load\n" + error.Text();
            ok = false;
        }
    }
    if (ok)
    {
        // These searches wait until the walk is over, so the chunks they may draw on have been
        // read whatever their order in the file.
        EmbeddedImage_FindFallback();
        Particle_FindShapeImages();
    }
    if (ok) Camera_CreateRoomCamera();
    // Scripts and object events get their code here, so their chunks must have been read. Each of
    // these steps runs only if the ones before it succeeded, which keeps the first problem text.
    if (ok) ok = Binding_BindNames(problem);
    // Byte code is checked before anything runs: refused code stops the start.
    if (ok) ok = VM_PrepareGameCode(problem);
    // Reached on success and on failure alike.
    g_GCLoadingGameData = false;
    return ok;
}

// ---- CODE: old opcode numbering ----

namespace
{

// Indexed by the low five bits of an old instruction's top byte. Indices 17 to 22 all give 21, the
// comparison opcode, so the remap has to store elsewhere which comparison it was.
constexpr uint8_t kOldToNewOpcode[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                         20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};
// Bytes of operand that follow an instruction word, indexed by its bits 16 to 19; consulted just
// when bit 0x40 of the top byte is set.
constexpr uint32_t kOperandBytes[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kComparisonOpcode = 21;

uint32_t Load32(const uint8_t* p)
{
    // Copied rather than cast, as a file offset need not be aligned for a 32-bit read.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void Store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

} // namespace

// Rewrites code in place, so it must run once per loaded image: a second pass would translate
// opcodes that are already new. Formats from 15 on return untouched. On a bad entry it stops with
// an error, and entries before it stay rewritten.
bool Code_RemapOldOpcodes(uint8_t* base, size_t size, const DataChunk& chunk, uint8_t formatVersion, DataError& error)
{
    if (formatVersion >= 15) return true;
    DataImage image(base, size);
    DataReader r = chunk.Reader(image);
    OffsetList entries = r.PayloadList();
    const uint64_t chunkEnd = chunk.Payload() + chunk.length;
    for (uint32_t i = 0; i < entries.Count() && r.Ok(); ++i)
    {
        // Kept in 64 bits so that adding the 8-byte entry head and the length below cannot wrap.
        uint64_t entry = entries[i];
        if (!entry) continue;
        // Together with the end check below, this keeps the writes within the CODE chunk, whatever
        // the offset table says.
        if (entry < chunk.Payload())
        {
            r.Fail("code entry " + std::to_string(i) + " lies before the chunk");
            break;
        }
        uint32_t length = r.U32(entry + 4);
        uint64_t start = entry + 8, end = start + length;
        if (!r.Ok()) break;
        // A length that is a multiple of 4 means that each word the loop loads lies whole inside
        // the entry.
        if (end > chunkEnd || length % 4)
        {
            r.Fail("code entry " + std::to_string(i) + " runs past the chunk");
            break;
        }
        for (uint64_t at = start; at < end;)
        {
            uint32_t word = Load32(base + at);
            uint8_t top = uint8_t(word >> 24);
            uint8_t opcode = kOldToNewOpcode[top & 0x1F];
            // The top three bits are flags and are carried over; only the low five change.
            word = (word & 0x00FFFFFFu) | uint32_t((top & 0xE0) | opcode) << 24;
            // Bits 8 to 15 take over which comparison it was. A top byte of 0x13 becomes opcode 21
            // with 3 in that byte.
            if (opcode == kComparisonOpcode) word = (word & ~0xFF00u) | uint32_t(uint8_t(top - 0x10)) << 8;
            Store32(base + at, word);
            at += 4;
            // Operands must be stepped over, or their data would be rewritten as instructions.
            // With bit 0x40 set and 0 in bits 16 to 19, the step is 4 + 8 = 12 bytes.
            if (top & 0x40) at += kOperandBytes[(word >> 16) & 0xF];
        }
    }
    if (r.Ok()) return true;
    error = r.Error();
    return false;
}

// ---- FUNC ----

bool FUNC_Load(uint8_t* base, size_t size, const DataChunk& chunk, uint8_t formatVersion, DataError& error)
{
    DataImage image(base, size);
    DataReader r = chunk.Reader(image);
    const bool format15 = formatVersion >= 15;
    uint64_t at = chunk.Payload();
    const uint64_t end = chunk.Payload() + chunk.length;
    // Before format 15 the chunk is nothing but 12-byte entries, so its length gives the count.
    uint32_t count = chunk.length / 12;
    if (format15)
    {
        count = r.PayloadWord(0);
        at += 4;
        // Dividing the room left avoids a product that could overflow: a 40-byte chunk has 36
        // bytes after the count word, so at most 3 entries.
        if (!r.Ok() || (end - at) / 12 < count)
        {
            error = DataError{"FUNC", "the entry table runs past the chunk"};
            return false;
        }
    }
    for (uint32_t i = 0; i < count; ++i, at += 12)
    {
        const char* name = r.Text(r.U32(at));
        uint32_t references = r.U32(at + 4);
        uint64_t ref = r.U32(at + 8);
        if (!r.Ok()) break;
        int32_t id = -1;
        if (!name || !Builtin_Resolve(name, &id))
        {
            // The chunk name is left empty and the message carries its own heading, which
            // GameFile_LoadChunks recognises and passes on unchanged.
            error = DataError{"", std::string("Error on load\nUnable to find function ") + (name ? name : "") + "\n"};
            return false;
        }
        // Every reference is a word of its own in the file, so a larger count is refused before its chain is walked
        // (it could otherwise step up to 2^32 times).
        if (references > size / 4)
        {
            r.Fail("function " + std::string(name) + " claims " + std::to_string(references) +
                   " references, more than the file holds");
            break;
        }
        // Each patched word holds, before loading, the distance to the next reference of the same name.
        for (uint32_t k = 0; k < references; ++k)
        {
            // In older formats the position is 4 bytes before the word to patch; the distances
            // still run from position to position.
            uint64_t word = format15 ? ref : ref + 4;
            if (!image.Contains(word, 4))
            {
                r.Fail("a reference of function " + std::string(name) + " lies outside the file");
                break;
            }
            // Must be read before the id is stored, since both use the same word.
            int32_t distance = int32_t(Load32(base + word));
            Store32(base + word, uint32_t(id));
            // The distance is signed, so a chain may run backwards. From 1000 a distance of 24
            // leads to 1024. The step after the last reference is computed but not followed.
            ref = uint64_t(int64_t(ref) + distance);
        }
        if (!r.Ok()) break;
    }
    if (!r.Ok())
    {
        error = r.Error();
        return false;
    }
    // After the loop at stands just past the entries. From format 15 on, whatever is left of the
    // chunk holds the code-local name lists; with nothing left there is nothing to load.
    if (format15 && at < end && !Variable_LoadCodeLocals(base, uint32_t(size), uint32_t(at)))
    {
        error = DataError{"FUNC", "the code-local name lists do not lie inside the file"};
        return false;
    }
    return true;
}

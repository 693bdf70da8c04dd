// Chunk writers of the game data writer: one function per chunk layout, called by GameDataWriter::Build.
#pragma once

#include "lib/AudioAssets.h"
#include "lib/DataFileBuilder.h"
#include "lib/FontAssets.h"
#include "lib/GameDataAssets.h"
#include "lib/SequenceAssets.h"
#include "lib/SpriteAssets.h"
#include "lib/TextureAssets.h"

#include <optional>
#include <vector>

namespace gamedata::detail
{

// Where the code entries' instructions landed in "CODE", for the chunks that refer into them.
struct CodeLayout
{
    ChunkBuilder* chunk = nullptr;
    Label base;                 // payload byte 0 of "CODE"
    std::vector<int64_t> start; // payload position of each entry's first instruction (-1: no entry)
    std::vector<int64_t> end;   // payload position where the entry's instruction block ends
};

void WriteHeader(DataFileBuilder& out, const HeaderDesc& header, uint8_t version);
void WriteOptions(DataFileBuilder& out, const OptionsDesc& options, uint8_t version);
void WriteLanguages(DataFileBuilder& out, const LanguagesDesc& languages);
void WriteScripts(DataFileBuilder& out, const std::vector<std::optional<ScriptDesc>>& scripts);
// "GLOB" and "GMEN": a count and that many code indices.
void WriteCodeIndexList(DataFileBuilder& out, Tag tag, const std::vector<int32_t>& codeIndices);
CodeLayout WriteCode(DataFileBuilder& out, const std::vector<std::optional<CodeDesc>>& code, uint8_t version);
void WriteVariables(DataFileBuilder& out, const VariablesDesc& variables, const CodeLayout& code, uint8_t version);
void WriteFunctions(DataFileBuilder& out, const FunctionsDesc& functions, const CodeLayout& code, uint8_t version);
void WriteObjects(DataFileBuilder& out, const std::vector<std::optional<ObjectDesc>>& objects, uint8_t version);
// An action list of one action record whose ninth word holds the code index (objects' events, timeline moments).
void WriteActionList(ChunkBuilder& chunk, int32_t codeIndex);
void WriteTags(DataFileBuilder& out, const TagsDesc& tags);
void WriteBackgrounds(DataFileBuilder& out, const std::vector<std::optional<BackgroundDesc>>& backgrounds);
void WriteTimelines(DataFileBuilder& out, const std::vector<std::optional<TimelineDesc>>& timelines);
void WritePaths(DataFileBuilder& out, const std::vector<std::optional<PathDesc>>& paths);
void WriteShaders(DataFileBuilder& out, const std::vector<std::optional<ShaderDesc>>& shaders);
void WriteFilterEffects(DataFileBuilder& out, const std::vector<FilterEffectDesc>& effects);
void WriteRooms(DataFileBuilder& out, const std::vector<std::optional<RoomDesc>>& rooms);
void WriteSounds(DataFileBuilder& out, const std::vector<std::optional<SoundDesc>>& sounds);
void WriteAudio(DataFileBuilder& out, const std::vector<std::optional<std::vector<uint8_t>>>& audio);
void WriteAudioGroups(DataFileBuilder& out, const std::vector<std::string>& names);
// "TPAG" (every entry's label placed, a new one made for entries without); returns the entries' labels.
std::vector<Label> WritePageEntries(DataFileBuilder& out, std::vector<TexturePageEntryDesc>& entries);
// "SPRT": frames name "TPAG" entries by index into entries (the entries' labels); embedded sequences' tracks take
// ids from the numbering. layered: the file is of the layered generation (its header's runtime major is 2 or more).
void WriteSprites(DataFileBuilder& out, const std::vector<std::optional<SpriteDesc>>& sprites,
                  const std::vector<Label>& entries, TrackNumbering& numbering, bool layered);
void WriteTexturePages(DataFileBuilder& out, const std::vector<TexturePageDesc>& pages);
void WriteTextureGroups(DataFileBuilder& out, const std::vector<TextureGroupDesc>& groups, uint32_t version);
// "FONT" (written after "TPAG", whose entry labels the fonts name).
void WriteFonts(DataFileBuilder& out, const std::vector<std::optional<FontDesc>>& fonts,
                const std::vector<Label>& pageEntries, uint8_t version);
void WriteEmbeddedImages(DataFileBuilder& out, const std::vector<EmbeddedImageDesc>& images,
                         const std::vector<Label>& entries, uint32_t version);
// "ACRV" and "SEQN"; the sequence record alone is also what sprites embed. Tracks take ids from the numbering.
void WriteAnimCurves(DataFileBuilder& out, const std::vector<std::optional<AnimCurveDesc>>& curves);
void WriteSequences(DataFileBuilder& out, const std::vector<std::optional<SequenceDesc>>& sequences,
                    TrackNumbering& numbering);
void WriteSequenceRecord(ChunkBuilder& chunk, const SequenceDesc& sequence, TrackNumbering& numbering);

// A counted table of entry offsets for the slots of a table: one new label per filled slot, invalid for empty ones.
template <class T>
std::vector<Label> EntryTable(DataFileBuilder& out, ChunkBuilder& chunk, const std::vector<std::optional<T>>& slots)
{
    std::vector<Label> labels(slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]) labels[i] = out.NewLabel();
    chunk.OffsetTable(labels);
    return labels;
}

} // namespace gamedata::detail

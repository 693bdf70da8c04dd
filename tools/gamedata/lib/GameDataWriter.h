// Game data writer: collects the assets of a game and builds its data file ("data.win" or a test fixture).
#pragma once

#include "lib/AudioAssets.h"
#include "lib/DataFileBuilder.h"
#include "lib/ExtensionAssets.h"
#include "lib/FontAssets.h"
#include "lib/GameDataAssets.h"
#include "lib/SequenceAssets.h"
#include "lib/SpriteAssets.h"
#include "lib/TextureAssets.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamedata
{

// Fill the public tables (an empty slot, std::nullopt, becomes offset 0 in its chunk), then Build() once. Asset kinds
// without a writer here yet go straight into Raw(): a chunk of any tag with labels, texts and offsets, laid out with
// the rest. A kind is written only when it has something (or, for the optional ones, when set).
class GameDataWriter
{
  public:
    // formatVersion is byte 1 of the header's first word: it decides the header's and the code chunks' layouts.
    explicit GameDataWriter(uint8_t formatVersion = 15);

    uint8_t FormatVersion() const { return m_version; }

    HeaderDesc header;
    std::optional<OptionsDesc> options;
    std::optional<LanguagesDesc> languages;
    std::vector<std::optional<ScriptDesc>> scripts;
    std::optional<std::vector<int32_t>> globalInit; // "GLOB": code indices run at start
    std::optional<std::vector<int32_t>> gameEnd;    // "GMEN": code indices run at game end
    std::vector<std::optional<CodeDesc>> code;
    std::optional<VariablesDesc> variables;
    std::optional<FunctionsDesc> functions;
    std::vector<std::optional<ObjectDesc>> objects;
    std::optional<TagsDesc> tags;
    std::vector<std::optional<BackgroundDesc>> backgrounds;
    std::vector<std::optional<TimelineDesc>> timelines;
    std::vector<std::optional<PathDesc>> paths;
    std::vector<std::optional<SpriteDesc>> sprites; // "SPRT": frames name pageEntries by index
    std::vector<std::optional<ShaderDesc>> shaders;
    std::optional<std::vector<FilterEffectDesc>> filterEffects; // "FEDS"
    std::vector<std::optional<RoomDesc>> rooms;
    std::vector<std::optional<SoundDesc>> sounds;
    std::vector<std::optional<std::vector<uint8_t>>> audio;     // "AUDO": one sound file per entry
    std::optional<std::vector<std::string>> audioGroups;        // "AGRP": group names, group 0 first
    std::vector<TexturePageDesc> texturePages;                  // "TXTR": pages in page order
    std::vector<TexturePageEntryDesc> pageEntries;              // "TPAG": page rectangles naming pages by index
    std::optional<std::vector<TextureGroupDesc>> textureGroups; // "TGIN"
    uint32_t textureGroupVersion = 1;
    std::optional<std::vector<EmbeddedImageDesc>> embeddedImages;               // "EMBI"
    std::optional<std::vector<std::optional<ExtensionPackageDesc>>> extensions; // "EXTN"
    std::vector<std::optional<AnimCurveDesc>> animCurves;                       // "ACRV"
    std::vector<std::optional<SequenceDesc>> sequences;                         // "SEQN"
    // The track id the runner gives the first track it reads (0 in a fresh runner).
    int32_t firstTrackId = 0;
    std::vector<std::optional<FontDesc>> fonts; // "FONT": layout by the format version (17)
    uint32_t embeddedImageVersion = 1;

    // Appends and returns the new index.
    int32_t AddObject(ObjectDesc object);
    int32_t AddScript(std::string name, int32_t codeIndex);
    int32_t AddCode(std::string name);
    int32_t AddBackground(BackgroundDesc background);
    int32_t AddPath(PathDesc path);
    int32_t AddRoom(RoomDesc room);
    // Index of the first object (or code entry) with this name, or -1.
    int32_t FindObject(const std::string& name) const;
    int32_t FindCode(const std::string& name) const;

    DataFileBuilder& Raw() { return m_out; }

    // Lays the file out. Throws std::logic_error (or a sibling) on a description that cannot be written: a code
    // reference to a missing entry or past its instructions, a language without one text per entry, a layout the
    // format version lacks, a label that was never placed, a second Build. Indices (parents, code indices, sprites)
    // are written as given, so fixtures can carry dangling ones on purpose.
    std::vector<uint8_t> Build();
    // Builds and writes the file atomically (a temporary beside it, then a rename). Throws std::runtime_error.
    void WriteFile(const std::string& path);

  private:
    uint8_t m_version;
    DataFileBuilder m_out;
};

} // namespace gamedata

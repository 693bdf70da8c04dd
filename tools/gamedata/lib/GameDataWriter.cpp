// Game data writer: hands each asset table to its chunk writer, then lays the file out and writes it atomically.
#include "lib/GameDataWriter.h"

#include "lib/ChunkWriters.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace gamedata
{

// The version is set once here and has no setter, so the chunk writers that Build passes it to all
// work from the same layout number.
GameDataWriter::GameDataWriter(uint8_t formatVersion) : m_version(formatVersion) {}

// The returned index is the slot's position in the table, empty slots included: with two slots
// filled and one std::nullopt, the new object gets 3. It stays valid only while nothing is
// inserted or removed before it.
int32_t GameDataWriter::AddObject(ObjectDesc object)
{
    objects.push_back(std::move(object));
    return int32_t(objects.size() - 1);
}

int32_t GameDataWriter::AddScript(std::string name, int32_t codeIndex)
{
    // The generated constructor of a struct literal is named ___struct___<n>_...; `new` may call only constructors.
    const bool constructor = name.rfind("___struct___", 0) == 0;
    // The flag is worked out before this line because the move empties name. Only the start of the
    // name counts: ___struct___4_a gives true, my___struct___4 gives false.
    scripts.push_back(ScriptDesc{std::move(name), codeIndex, constructor});
    return int32_t(scripts.size() - 1);
}

int32_t GameDataWriter::AddCode(std::string name)
{
    // Only the name is set, so the entry has no instructions and shares no block (sharedBlockOf
    // stays -1). A caller that wants either fills code[index] in afterwards.
    CodeDesc entry;
    entry.name = std::move(name);
    code.push_back(std::move(entry));
    return int32_t(code.size() - 1);
}

int32_t GameDataWriter::AddBackground(BackgroundDesc background)
{
    backgrounds.push_back(std::move(background));
    return int32_t(backgrounds.size() - 1);
}

int32_t GameDataWriter::AddPath(PathDesc path)
{
    paths.push_back(std::move(path));
    return int32_t(paths.size() - 1);
}

int32_t GameDataWriter::AddRoom(RoomDesc room)
{
    rooms.push_back(std::move(room));
    return int32_t(rooms.size() - 1);
}

int32_t GameDataWriter::FindObject(const std::string& name) const
{
    // Empty slots are skipped but still counted, so the result can be used directly as an index.
    // With duplicate names the lowest index wins.
    for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i] && objects[i]->name == name) return int32_t(i);
    return -1;
}

int32_t GameDataWriter::FindCode(const std::string& name) const
{
    for (size_t i = 0; i < code.size(); ++i)
        if (code[i] && code[i]->name == name) return int32_t(i);
    return -1;
}

std::vector<uint8_t> GameDataWriter::Build()
{
    using namespace detail;
    // Checked before any chunk is added, since a second pass would append every chunk to the same
    // builder again.
    if (m_out.Built()) throw std::logic_error("gamedata: a writer builds once");

    WriteHeader(m_out, header, m_version);
    if (options) WriteOptions(m_out, *options, m_version);
    if (languages) WriteLanguages(m_out, *languages);
    if (extensions) WriteExtensions(m_out, *extensions);
    if (!backgrounds.empty()) WriteBackgrounds(m_out, backgrounds);
    // Track ids run over the whole file in reading order: sprites' embedded sequences first.
    TrackNumbering numbering{firstTrackId, {}};
    if (!sprites.empty())
    {
        // The page entries are placed later (in "TPAG"); their labels exist from here on.
        std::vector<Label> entries;
        for (TexturePageEntryDesc& e : pageEntries)
        {
            // A label the caller has already set is kept, so references made to it earlier still
            // hold. A new one is stored back into the entry, which WritePageEntries receives
            // later, and entries keeps the order of pageEntries because sprite frames name them by
            // index.
            if (!e.label.Valid()) e.label = m_out.NewLabel();
            entries.push_back(e.label);
        }
        WriteSprites(m_out, sprites, entries, numbering, header.runtimeMajor >= 2);
    }
    if (!scripts.empty()) WriteScripts(m_out, scripts);
    if (globalInit) WriteCodeIndexList(m_out, MakeTag("GLOB"), *globalInit);
    if (gameEnd) WriteCodeIndexList(m_out, MakeTag("GMEN"), *gameEnd);
    if (!objects.empty()) WriteObjects(m_out, objects, m_version);
    if (tags) WriteTags(m_out, *tags);
    if (!timelines.empty()) WriteTimelines(m_out, timelines);
    if (!paths.empty()) WritePaths(m_out, paths);
    if (!shaders.empty()) WriteShaders(m_out, shaders);
    if (filterEffects) WriteFilterEffects(m_out, *filterEffects);
    if (!animCurves.empty()) WriteAnimCurves(m_out, animCurves);
    // Uses the numbering that WriteSprites was given, so it has to stay after that call for the
    // track ids to follow reading order.
    if (!sequences.empty()) WriteSequences(m_out, sequences, numbering);
    if (!rooms.empty()) WriteRooms(m_out, rooms);
    if (!sounds.empty()) WriteSounds(m_out, sounds);
    if (audioGroups) WriteAudioGroups(m_out, *audioGroups);
    if (!audio.empty()) WriteAudio(m_out, audio);
    std::vector<Label> entryLabels;
    // Embedded images and fonts below take these labels, so the page entries must be written
    // first. Without page entries the list stays empty.
    if (!pageEntries.empty()) entryLabels = WritePageEntries(m_out, pageEntries);
    if (!texturePages.empty()) WriteTexturePages(m_out, texturePages);
    if (textureGroups) WriteTextureGroups(m_out, *textureGroups, textureGroupVersion);
    if (embeddedImages) WriteEmbeddedImages(m_out, *embeddedImages, entryLabels, embeddedImageVersion);
    if (!fonts.empty()) WriteFonts(m_out, fonts, entryLabels, m_version);
    CodeLayout codeLayout;
    // Variable and function references name a code entry and a byte offset in it, so both writers
    // below need the layout returned here.
    if (!code.empty()) codeLayout = WriteCode(m_out, code, m_version);
    if (variables) WriteVariables(m_out, *variables, codeLayout, m_version);
    if (functions) WriteFunctions(m_out, *functions, codeLayout, m_version);
    return m_out.Build();
}

void GameDataWriter::WriteFile(const std::string& path)
{
    // Building comes before the file is opened, so a description that throws leaves the disk
    // untouched. It also uses up the writer's single Build.
    std::vector<uint8_t> bytes = Build();
    // Written beside the target and renamed over it, so a failed build never leaves a half-written file behind.
    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw std::runtime_error("gamedata: cannot create " + temp + ": " + std::strerror(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The flush stands left of && so that it runs even after a short write. It brings out errors
    // on buffered bytes before errno is saved.
    ok = std::fflush(f) == 0 && ok;
    int err = errno;
    ok = std::fclose(f) == 0 && ok;
    // The rename is tried only when every earlier step succeeded; otherwise the existing target is
    // left as it was.
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
    {
        // ok still true here means the rename failed, so its errno is taken before std::remove can
        // change it.
        if (ok) err = errno;
        std::remove(temp.c_str());
        throw std::runtime_error("gamedata: cannot write " + path + ": " + std::strerror(err));
    }
}

} // namespace gamedata

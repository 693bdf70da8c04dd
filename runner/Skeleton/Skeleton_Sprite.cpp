// A skeleton sprite's data: loading from a game file's skeleton block or from files, the atlas pages' textures.
#include "Resource/Skeleton.h"
#include "Skeleton/Skeleton_Kit.h"

#include "Base/LoadSave.h"
#include "Platform/Console.h"
#include "Platform/MemoryManager.h"
#include "Texture/Texture_Blob.h"
#include "Texture/Texture_Table.h"

#include <cstring>

namespace
{

// The textures the next atlas read takes its pages from (count 0: page images come from files).
struct TextureSource
{
    // Borrowed bytes inside the caller's block, not a copy, so the block has to stay alive until
    // the atlas has been read.
    struct Texture
    {
        const uint8_t* bytes;
        uint32_t length;
        int32_t width, height;
    };
    std::vector<Texture> textures;
    size_t next = 0;
};
// Shared by all loads: each one fills or clears the list and rewinds next before it reads an
// atlas, so two loads must not overlap.
TextureSource g_textureSource;
// True only while a skeleton sprite is being destroyed: only then do atlas pages free their textures.
bool g_releasePageTextures = false;

constexpr size_t kErrorCapacity = 1024;

uint32_t ReadU32(const uint8_t* p)
{
    // Little-endian, put together byte by byte so that p needs no alignment and the host's byte
    // order does not matter: 2C 01 00 00 reads as 300.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string Unscramble(const uint8_t* data, size_t length)
{
    std::string out(reinterpret_cast<const char*>(data), length);
    uint8_t key = kSkeletonTextSeed;
    for (char& c : out)
    {
        c = char(uint8_t(uint8_t(c) - key));
        // The key depends on the byte's position and not on the text, so each text must be passed
        // from its own first byte to start with a fresh seed. The steps wrap at 8 bits: a key of 3
        // is followed by 12 and then 156.
        key = uint8_t(key * uint8_t(key + 1));
    }
    return out;
}

// The whole file from the save area, else from the program's files; empty (false) when neither has it.
bool ReadFile(const std::string& name, std::string& out)
{
    int32_t size = 0;
    char* data = nullptr;
    if (LoadSave_SaveFileExists(name.c_str()))
        data = LoadSave_ReadSaveFile(name.c_str(), &size);
    else if (LoadSave_BundleFileExists(name.c_str()))
        data = LoadSave_ReadBundleFile(name.c_str(), &size);
    // A save file that exists but cannot be read ends here too; the program's own file is not
    // tried in its place. A file of size 0 that does yield a buffer still counts as read and gives
    // an empty text.
    if (!data) return false;
    out.assign(data, size_t(size > 0 ? size : 0));
    MemoryManager_Free(data);
    return true;
}

void CreatePageTexture(void*, Kit::AtlasPage& page, const std::string& path)
{
    TextureSource& source = g_textureSource;
    if (!source.textures.empty())
    {
        // Pages take the textures in order, and the last one serves every page beyond the list:
        // with two textures, three pages get 0, 1 and 1.
        const TextureSource::Texture& t = source.textures[source.next];
        page.width = t.width;
        page.height = t.height;
        // The stored bytes go in with their length and a size of 0 by 0, while the page takes its
        // size from the block.
        page.texture = Texture_CreateFromData(0, 0, t.bytes, t.length);
        if (source.next + 1 < source.textures.size()) ++source.next;
        return;
    }
    std::string bytes;
    // A page whose image is missing or cannot be decoded keeps the size and texture it came with;
    // nothing is reported from here.
    if (!ReadFile(path, bytes)) return;
    int32_t width = 0, height = 0;
    uint32_t* pixels = Image_DecodePNG(bytes.data(), bytes.size(), width, height, false);
    if (!pixels) return;
    page.width = width;
    page.height = height;
    // Decoded pixels take four bytes each, so an image of 64 by 32 passes 8192 bytes.
    page.texture = Texture_CreateFromData(width, height, pixels, size_t(width) * size_t(height) * 4);
    Image_FreePixels(pixels);
}

void DisposePageTexture(Kit::AtlasPage& page)
{
    if (page.texture >= 0 && g_releasePageTextures) Texture_Free(page.texture);
}

} // namespace

CSkeletonSprite::CSkeletonSprite() = default;

CSkeletonSprite::~CSkeletonSprite()
{
    // The skeleton data was read against the atlas, so it goes first. The flag is raised only
    // around the atlas's own release, which is when DisposePageTexture may free the page textures.
    m_data.reset();
    m_clipper.reset();
    g_releasePageTextures = true;
    m_atlas.reset();
    g_releasePageTextures = false;
}

void CSkeletonSprite::SetError(const std::string& text)
{
    m_error = text.substr(0, kErrorCapacity);
}

bool CSkeletonSprite::LoadTexts(const char* json, size_t jsonLength, const char* atlas, size_t atlasLength,
                                const std::string& directory)
{
    std::string error;
    // The atlas comes first because the skeleton data is read against it. If only the data fails,
    // the atlas stays in place, but IsValid still answers false because m_data is empty.
    m_atlas = Kit::Atlas_Read(atlas, atlasLength, directory, CreatePageTexture, nullptr, error);
    if (!m_atlas)
    {
        SetError(error);
        return false;
    }
    m_atlas->disposePage = DisposePageTexture;
    m_data = Kit::SkeletonData_Read(json, jsonLength, *m_atlas, error);
    if (!m_data) SetError(error);
    return m_data != nullptr;
}

bool CSkeletonSprite::LoadFromDataSingleTexture(const uint8_t* data, size_t available, uint32_t jsonLength,
                                                uint32_t atlasLength, uint32_t byteLength, int32_t width,
                                                int32_t height)
{
    m_error.clear();
    // Summed in 64 bits, since 32-bit lengths could wrap to a small total and pass the check
    // below.
    const uint64_t need = uint64_t(jsonLength) + atlasLength + byteLength;
    if (!data || need > available || width < 0 || height < 0)
    {
        SetError("the skeleton block is longer than its data");
        return false;
    }
    // The block holds the skeleton text, the atlas text and then the image: with text lengths of
    // 100 and 50 the image starts at byte 150.
    g_textureSource.textures.assign(1, {data + jsonLength + atlasLength, byteLength, width, height});
    g_textureSource.next = 0;
    const std::string json = Unscramble(data, jsonLength);
    const std::string atlas = Unscramble(data + jsonLength, atlasLength);
    return LoadTexts(json.data(), json.size(), atlas.data(), atlas.size(), "");
}

bool CSkeletonSprite::LoadFromData(const uint8_t* data, size_t available, uint32_t jsonLength, uint32_t atlasLength,
                                   int32_t count)
{
    m_error.clear();
    uint64_t at = uint64_t(jsonLength) + atlasLength;
    if (!data || at > available || count < 0)
    {
        SetError("the skeleton block is longer than its data");
        return false;
    }
    g_textureSource.textures.clear();
    g_textureSource.next = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Each texture is a 12-byte header (width, height, length) followed by its bytes. After
        // texts of 100 and 50 bytes the first header is at 150 and its image at 162; a length of
        // 1000 puts the next header at 1162.
        if (at + 12 > available)
        {
            SetError("texture " + std::to_string(i) + " lies outside the skeleton block");
            return false;
        }
        const uint32_t width = ReadU32(data + at), height = ReadU32(data + at + 4), length = ReadU32(data + at + 8);
        // The size limit also keeps width and height within int32_t for the casts below.
        if (at + 12 + length > available || width > 65536 || height > 65536)
        {
            SetError("texture " + std::to_string(i) + " lies outside the skeleton block");
            return false;
        }
        g_textureSource.textures.push_back({data + at + 12, length, int32_t(width), int32_t(height)});
        at += 12 + uint64_t(length);
    }
    const std::string json = Unscramble(data, jsonLength);
    const std::string atlas = Unscramble(data + jsonLength, atlasLength);
    return LoadTexts(json.data(), json.size(), atlas.data(), atlas.size(), "");
}

bool CSkeletonSprite::LoadFromFile(const char* path)
{
    m_error.clear();
    const std::string p = path ? path : "";
    size_t separator = p.find_last_of("/\\");
    const size_t baseStart = separator == std::string::npos ? 0 : separator + 1;
    size_t dot = p.find_last_of('.');
    // A dot starts the extension only if it comes after the last separator: a.b/hero gives the
    // base hero, and anims/hero.v2.json gives hero.v2. The extension itself is dropped, so
    // hero.json and hero.atlas lead to the same pair of files.
    if (dot == std::string::npos || dot < baseStart) dot = p.size();
    const std::string directory = p.substr(0, baseStart);
    const std::string base = p.substr(baseStart, dot - baseStart);
    g_textureSource.textures.clear();
    g_textureSource.next = 0;
    std::string atlasText, jsonText;
    if (!ReadFile(directory + base + ".atlas", atlasText) || !ReadFile(directory + base + ".json", jsonText))
    {
        SetError("the skeleton's files are missing");
        return false;
    }
    std::string error;
    // The same two steps as LoadTexts, done here with console output after each. The directory
    // still ends in its separator, or is empty for a bare file name.
    m_atlas = Kit::Atlas_Read(atlasText.data(), atlasText.size(), directory, CreatePageTexture, nullptr, error);
    if (!m_atlas)
    {
        SetError(error);
        g_DebugConsole->Output("Error: %s\n", m_error.c_str());
        return false;
    }
    m_atlas->disposePage = DisposePageTexture;
    if (!m_atlas->regions.empty())
        g_DebugConsole->Output("First region name: %s, x: %d, y: %d\n", m_atlas->regions[0].name.c_str(),
                               m_atlas->regions[0].x, m_atlas->regions[0].y);
    if (!m_atlas->pages.empty())
        g_DebugConsole->Output("First page name: %s, size: %d, %d\n", m_atlas->pages[0].name.c_str(),
                               m_atlas->pages[0].width, m_atlas->pages[0].height);
    m_data = Kit::SkeletonData_Read(jsonText.data(), jsonText.size(), *m_atlas, error);
    if (m_data)
    {
        g_DebugConsole->Output("Default skin name: %s\n", m_data->defaultSkin ? m_data->defaultSkin->name.c_str() : "");
        return true;
    }
    SetError(error);
    g_DebugConsole->Output("Error: %s\n", m_error.c_str());
    return false;
}

bool CSkeletonSprite::LoadFromTexts(const char* json, size_t jsonLength, const char* atlas, size_t atlasLength)
{
    m_error.clear();
    // With no textures listed, the pages come from image files. The texts are taken as plain,
    // without Unscramble.
    g_textureSource.textures.clear();
    g_textureSource.next = 0;
    return LoadTexts(json, jsonLength, atlas, atlasLength, "");
}

CSkeletonSprite* Skeleton_ReadBlock(const uint8_t* block, size_t available, const char* spriteName)
{
    // An object comes back even on failure. It then carries the error text and answers false to
    // IsValid, so callers must check; nothing here keeps the pointer, so the object is theirs to
    // delete.
    auto* skeleton = new CSkeletonSprite();
    bool ok = false;
    if (available >= 20)
    {
        const uint32_t version = ReadU32(block);
        // The word at offset 4 is not read. Versions 0 and 1 have a 28-byte header that ends in
        // the length, width and height of a single image; versions 2 and 3 have a 20-byte header
        // that ends in the texture count. The texts start right after the header.
        const uint32_t jsonLength = ReadU32(block + 8), atlasLength = ReadU32(block + 12);
        if (version <= 1 && available >= 28)
            ok = skeleton->LoadFromDataSingleTexture(block + 28, available - 28, jsonLength, atlasLength,
                                                     ReadU32(block + 16), int32_t(ReadU32(block + 20)),
                                                     int32_t(ReadU32(block + 24)));
        else if (version == 2 || version == 3)
            ok = skeleton->LoadFromData(block + 20, available - 20, jsonLength, atlasLength,
                                        int32_t(ReadU32(block + 16)));
        else
            skeleton->SetErrorText("unknown skeleton data version " + std::to_string(version));
    }
    else
    {
        skeleton->SetErrorText("the skeleton block lies outside the file");
    }
    if (!ok)
    {
        const std::string bar(77, '!');
        g_MainConsole->Output("%s\n%s\n", bar.c_str(), bar.c_str());
        g_MainConsole->Output("Spine Error Detected: %s - %s\n", spriteName ? spriteName : "",
                              skeleton->Error().c_str());
        g_MainConsole->Output("%s\n%s\n", bar.c_str(), bar.c_str());
    }
    return skeleton;
}

bool CSkeletonSprite::IsValid() const
{
    return m_data && m_atlas;
}

int32_t CSkeletonSprite::GetAtlasPageCount() const
{
    return m_atlas ? int32_t(m_atlas->pages.size()) : 0;
}

int32_t CSkeletonSprite::GetAtlasPageTexture(int32_t page) const
{
    if (!m_atlas || m_atlas->pages.empty()) return -1;
    // A page out of range falls back to page 0, so a bad index still yields the texture of an
    // existing page.
    if (page <= 0 || size_t(page) >= m_atlas->pages.size()) page = 0;
    return m_atlas->pages[size_t(page)].texture;
}

Kit::Clipper* CSkeletonSprite::Clipper(bool make)
{
    // Made on the first call with make set and kept from then on; before that, a call without make
    // returns null. The sprite keeps ownership.
    if (!m_clipper && make) m_clipper = std::make_unique<Kit::Clipper>();
    return m_clipper.get();
}

// Texture groups (the TGIN chunk) and the texture load manager that brings the pages of on-demand groups in from
// their external files: request lists advanced once per step or run to their end at once, file reads and decodes on
// the job workers, everything that touches textures on the main thread.
#pragma once

#include "DataFile/DataFile.h"
#include "Platform/Mutex.h"

#include <atomic>
#include <cstdint>
#include <string>

struct TextureSlot;

struct TextureGroup
{
    const char* name = nullptr;
    const char* directory = nullptr;
    const char* extension = nullptr;
    int32_t loadType = 0; // 0 in the game data file, 1 on demand from external files
    bool loaded = false;
    bool fetched = false;
    bool failed = false;
    int32_t textureCount = 0;
    int32_t spriteCount = 0;
    int32_t skeletonCount = 0;
    int32_t fontCount = 0;
    int32_t tilesetCount = 0;
    int32_t* textureIds = nullptr;    // owned: page numbers (then ids) followed by skeleton atlas textures
    int32_t listedTextures = 0;       // how many of textureIds came from the chunk's list
    const uint8_t* sprites = nullptr; // int32 lists in place
    const uint8_t* skeletons = nullptr;
    const uint8_t* fonts = nullptr;
    const uint8_t* tilesets = nullptr;

    bool BuiltIn() const;
};

bool TextureGroup_ReadChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
void TextureGroup_RemapTextures();
void TextureGroup_AssignTextures();
void TextureGroup_Clear();
int32_t TextureGroup_Count();
TextureGroup* TextureGroup_Get(int32_t index);
const char* TextureGroup_Name(int32_t index);
TextureGroup* TextureGroup_Find(const char* name, int32_t* index);
TextureGroup* TextureGroup_FindByTexture(int32_t id);
int32_t TextureGroup_GetStatus(int32_t group);
void TextureGroup_UpdateStatus(int32_t group);
// Item i of one of a group's int32 lists (sprites, fonts, ...).
int32_t TextureGroup_ListItem(const uint8_t* list, int32_t i);
// A group's status as the debug panel shows it: "Unknown" (bad index or no manager), "Fetched", "Loaded", "Loading"
// (a group request is pending) or "Unloaded".
const char* TextureGroup_StatusText(int32_t group);
// The "Texture Group Info" panel of the debug overlay: a name and a status line per group that is not built in.
void TextureGroup_DrawDebugInfo();

struct TextureGroupRequest
{
    int32_t id = 0;
    int32_t group = -1;
    bool prefetch = false;
    int32_t state = 0;
    bool cancelled = false;
    TextureGroupRequest* next = nullptr;
    TextureGroupRequest* prev = nullptr;
};

struct TextureLoadRequest
{
    int32_t id = 0;
    int32_t textureId = -1;
    bool prefetch = false;
    std::string fileName;
    uint8_t* bytes = nullptr; // new[]
    uint32_t size = 0;
    uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    int32_t decodeKind = -1;
    std::atomic<int32_t> state{0};
    bool cancelled = false;
    TextureSlot* slot = nullptr;
    TextureLoadRequest* next = nullptr;
    TextureLoadRequest* prev = nullptr;
};

class TextureLoadManager
{
  public:
    TextureLoadManager();
    ~TextureLoadManager();
    void Init();

    bool LoadGroup(int32_t group, bool prefetch, bool asynchronous);
    bool UnloadGroup(int32_t group);
    void Update();
    bool RunGroupRequest(TextureGroupRequest* request, bool asynchronous);
    bool RunTextureRequest(TextureLoadRequest* request, bool asynchronous);
    int32_t FindGroupRequest(int32_t group, bool prefetch);
    TextureLoadRequest* FindTextureRequest(int32_t id);
    TextureLoadRequest* FindTextureRequestFor(int32_t textureId, bool prefetch);
    void CancelGroupRequest(TextureGroupRequest* request, bool withTextures);
    void CancelGroup(int32_t group, bool withTextures);
    void CancelTexture(int32_t textureId, bool withGroup);
    void OnFileLoaded(uint8_t* bytes, uint32_t size, int32_t id);
    void OnImageDecoded(uint32_t* pixels, int32_t width, int32_t height, int32_t id);
    // Waits for every read and decode in flight and drops every request (shutdown, tests).
    void Shutdown();
    int32_t NewGroupRequestId();
    int32_t NewTextureRequestId();
    void DeleteGroupRequest(TextureGroupRequest* request);
    void DeleteTextureRequest(TextureLoadRequest* request);
    int32_t PendingGroupRequests() const { return m_groupCount; }
    int32_t PendingTextureRequests() const { return m_textureCount; }

    bool implicitLoading = true;
    bool debugMessages = false;
    bool asynchronous = true;
    int32_t fallbackSprite = -1;
    Mutex mutex;

  private:
    void Append(TextureGroupRequest* r);
    void Append(TextureLoadRequest* r);
    void Unlink(TextureGroupRequest* r);
    void Unlink(TextureLoadRequest* r);
    bool StartRead(TextureLoadRequest* r, bool asynchronous);

    TextureGroupRequest* m_groupHead = nullptr;
    TextureGroupRequest* m_groupTail = nullptr;
    int32_t m_groupCount = 0;
    TextureLoadRequest* m_textureHead = nullptr;
    TextureLoadRequest* m_textureTail = nullptr;
    int32_t m_textureCount = 0;
    int32_t m_nextGroupId = 0;
    int32_t m_nextTextureId = 0;
    std::atomic<int32_t> m_inFlight{0};
    friend struct TextureLoadAccess;
};
extern TextureLoadManager* g_TextureLoadManager;

// Start-up: the manager and its mutex; the step: Update; shutdown: waits and frees.
void TextureLoadManager_Create();
void TextureLoadManager_UpdateStep();
void TextureLoadManager_Destroy();

// The file name of a page's external file (at most 259 characters): "%s/%s_%d%s", "%s_%d%s" or "texture_%d.qotex".
// False when the group's directory is absolute or has a ".." part, or the group name or extension holds a
// separator.
bool TextureLoad_FileName(const TextureSlot& slot, std::string& out);

// Asset tags: intern table and asset map on the engine's Robin Hood map, the tag operations, the TAGS reader.
#include "Tags/Tags_Manager.h"

#include "Collector/MemberMap.h"
#include "Platform/Console.h"
#include "DataFile/DataFile.h"
#include "Function/Function_Resource.h"

#include <cstring>
#include <memory>
#include <string>

// An asset key as a map key of its own: keys with the top bit set must not share the integer keys' hash-only test.
struct TagAssetKey
{
    uint32_t key;
};

template <> struct CHashKey<TagAssetKey>
{
    // 1 + key * 0x9E3779B1 (mod 2^32) with the top bit cleared; the one key whose hash would be 0 uses 1, since 0
    // marks an empty slot.
    static uint32_t Hash(TagAssetKey k)
    {
        uint32_t h = (1u + k.key * 0x9E3779B1u) & 0x7fffffffu;
        return h ? h : 1u;
    }
    static bool SameKey(TagAssetKey a, TagAssetKey b) { return a.key == b.key; }
};

namespace
{

constexpr int32_t kInitialCapacity = 128;
constexpr uint32_t kTagsVersion = 1;

using TagTable = CHashMap<const char*, const char*>;
using AssetMap = CHashMap<TagAssetKey, TagList*>;

struct Tables
{
    TagTable tags;
    AssetMap assets;
    std::vector<std::unique_ptr<char[]>> copies; // tags added at run time

    void Free()
    {
        if (assets.m_elements)
            for (int32_t i = 0; i < assets.m_curSize; ++i)
                if (assets.m_elements[i].hash) delete assets.m_elements[i].value;
        if (assets.m_elements) assets.FreeElements();
        if (tags.m_elements) tags.FreeElements();
        copies.clear();
    }
    void Ensure()
    {
        if (!tags.m_elements) tags.Init(kInitialCapacity);
        if (!assets.m_elements) assets.Init(kInitialCapacity);
    }
};

// Never destroyed: the memory manager its maps use may be gone by the time static destructors run.
Tables& T()
{
    static Tables* tables = new Tables;
    tables->Ensure();
    return *tables;
}

const char* Intern(const char* text, bool add)
{
    if (!text) return nullptr;
    Tables& t = T();
    if (TagTable::Element* e = t.tags.Find(text)) return e->value;
    if (!add || !*text) return nullptr;
    size_t n = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(n);
    std::memcpy(copy.get(), text, n);
    const char* interned = copy.get();
    t.copies.push_back(std::move(copy));
    t.tags.Insert(interned, interned);
    return interned;
}

// The resolved set of the caller's texts (the caller's array is left as it was).
std::vector<const char*> Resolved(const char* const* tags, int32_t count, bool add)
{
    std::vector<const char*> out(tags, tags + (tags && count > 0 ? count : 0));
    out.resize(size_t(TagManager_Resolve(out.data(), int32_t(out.size()), add)));
    return out;
}

TagList* Find(int32_t index, uint32_t type)
{
    if (index < 0) return nullptr;
    AssetMap::Element* e = T().assets.Find(TagAssetKey{TagManager_AssetKey(index, type)});
    return e ? e->value : nullptr;
}

bool Carries(const TagList& list, const char* tag)
{
    for (const char* t : list.tags)
        if (t == tag) return true;
    return false;
}

bool CarriesAny(const TagList& list, const std::vector<const char*>& tags)
{
    for (const char* t : tags)
        if (Carries(list, t)) return true;
    return false;
}

// Enters the list under the key, replacing (and freeing) an earlier list of the same key.
void Put(uint32_t key, TagList* list)
{
    AssetMap& m = T().assets;
    if (AssetMap::Element* e = m.Find(TagAssetKey{key}))
    {
        delete e->value;
        e->value = list;
        return;
    }
    m.Insert(TagAssetKey{key}, list);
}

} // namespace

int32_t TagManager_Resolve(const char** tags, int32_t count, bool add)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        if (const char* t = Intern(tags[i], add)) tags[kept++] = t;
    return kept;
}

bool TagManager_AddTags(int32_t index, uint32_t type, const char* const* tags, int32_t count)
{
    if (index < 0) return false;
    TagList* list = Find(index, type);
    if (!list)
    {
        list = new TagList;
        Put(TagManager_AssetKey(index, type), list);
    }
    bool added = false;
    for (const char* t : Resolved(tags, count, true))
    {
        if (Carries(*list, t)) continue;
        list->tags.push_back(t);
        added = true;
    }
    return added;
}

bool TagManager_RemoveTags(int32_t index, uint32_t type, const char* const* tags, int32_t count)
{
    TagList* list = Find(index, type);
    if (!list) return false;
    bool removed = false;
    for (const char* t : Resolved(tags, count, false))
    {
        for (size_t i = 0; i < list->tags.size(); ++i)
        {
            if (list->tags[i] != t) continue;
            list->tags[i] = list->tags.back();
            list->tags.pop_back();
            removed = true;
            break;
        }
    }
    return removed;
}

bool TagManager_ClearTags(int32_t index, uint32_t type)
{
    TagList* list = Find(index, type);
    if (!list) return false;
    list->tags.clear();
    return true;
}

const TagList* TagManager_GetTags(int32_t index, uint32_t type)
{
    return Find(index, type);
}

bool TagManager_HasTags(int32_t index, uint32_t type, const char* const* tags, int32_t count, bool all)
{
    TagList* list = Find(index, type);
    if (!list) return false;
    std::vector<const char*> wanted = Resolved(tags, count, false);
    if (!all) return CarriesAny(*list, wanted);
    // A tag that is not in the table at all is carried by nobody.
    if (int32_t(wanted.size()) != (tags && count > 0 ? count : 0)) return false;
    for (const char* t : wanted)
        if (!Carries(*list, t)) return false;
    return true;
}

std::vector<const char*> TagManager_GetAssets(const char* const* tags, int32_t count)
{
    std::vector<const char*> names;
    std::vector<const char*> wanted = Resolved(tags, count, false);
    if (wanted.empty()) return names;
    names.reserve(256);
    const AssetMap& m = T().assets;
    for (int32_t i = 0; i < m.m_curSize; ++i)
    {
        const AssetMap::Element& e = m.m_elements[i];
        if (!e.hash || !CarriesAny(*e.value, wanted)) continue;
        const char* name = Asset_GetNameByType(int32_t(e.key.key & 0xFFFFFF), int32_t(e.key.key >> 24));
        if (name) names.push_back(name);
    }
    return names;
}

std::vector<int32_t> TagManager_GetAssetIds(const char* const* tags, int32_t type, int32_t count)
{
    std::vector<int32_t> ids;
    std::vector<const char*> wanted = Resolved(tags, count, false);
    if (wanted.empty()) return ids;
    ids.reserve(256);
    const AssetMap& m = T().assets;
    for (int32_t i = 0; i < m.m_curSize; ++i)
    {
        const AssetMap::Element& e = m.m_elements[i];
        if (!e.hash) continue;
        if (type != -1 && int32_t(e.key.key >> 24) != type) continue;
        if (CarriesAny(*e.value, wanted)) ids.push_back(int32_t(e.key.key & 0xFFFFFF));
    }
    return ids;
}

void TagManager_Clear()
{
    Tables& t = T();
    t.Free();
    t.Ensure();
}

int32_t TagManager_TagCount()
{
    return T().tags.m_numUsed;
}

bool ReadTagsChunk(const DataImage& image, const DataChunk& chunk, DataError& error)
{
    TagManager_Clear();
    DataReader r = chunk.Reader(image);
    uint32_t version = r.PayloadWord(0);
    if (r.Ok() && version != kTagsVersion)
    {
        g_ErrorConsole->Output("unknown TAGS_VERSION:%d expected:%d\n", int32_t(version), int32_t(kTagsVersion));
        r.Fail("unknown tags version " + std::to_string(int32_t(version)) + " (expected 1)");
    }
    OffsetList texts = r.PayloadListAt(4);
    OffsetList assets = r.Ok() ? r.PayloadListAt(8 + uint64_t(texts.Count()) * 4) : OffsetList();
    for (uint32_t i = 0; i < texts.Count() && r.Ok(); ++i)
    {
        const char* text = r.Text(texts[i]);
        if (text && !T().tags.Find(text)) T().tags.Insert(text, text);
    }
    for (uint32_t i = 0; i < assets.Count() && r.Ok(); ++i)
    {
        DataCursor c = r.Cursor(assets[i]);
        uint32_t key = c.U32();
        OffsetList list = c.List();
        auto tags = std::make_unique<TagList>();
        tags->tags.reserve(list.Count());
        for (uint32_t j = 0; j < list.Count() && r.Ok(); ++j)
        {
            const char* text = r.Text(list[j]);
            if (!text) continue;
            // The file stores each text once, so this is the table's pointer already; a text the tag list did not
            // name is entered so that every tag stays comparable by pointer.
            if (TagTable::Element* e = T().tags.Find(text))
                text = e->value;
            else
                T().tags.Insert(text, text);
            tags->tags.push_back(text);
        }
        if (r.Ok()) Put(key, tags.release());
    }
    if (!r.Ok())
    {
        error = r.Error();
        TagManager_Clear();
        return false;
    }
    return true;
}

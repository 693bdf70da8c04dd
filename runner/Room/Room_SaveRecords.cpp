// Game-save records of cameras, rooms and layers: the typed reader and writer they share, the writers, the parsers
// that check a whole record into detached data, and the commits that make live objects of it.
#include "Room/Room_SaveRecords.h"

#include "Buffer/IBuffer.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Collision/Collision_Main.h"
#include "Instance/Instance_Main.h"
#include "Platform/Console.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Main.h"
#include "Value/Value_Error.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>

// ---- Reader ----

SaveRecordReader::~SaveRecordReader()
{
    // The scratch item may still hold the string of the last Text read, so it is released here.
    m_item.Free();
}

// Counts up to the buffer's capacity, in 64 bits so that the subtraction can't wrap. A position
// past the end gives 0 rather than a negative number.
int64_t SaveRecordReader::BytesLeft() const
{
    const int64_t left = int64_t(m_buffer->Capacity()) - int64_t(m_buffer->Tell());
    return left < 0 ? 0 : left;
}

// Only the first failure is kept as the reason, since later ones usually follow from it. The
// result is false, so a parser can write "return r.Fail(...)". Nothing here sets m_ok back to
// true: a failed reader stays failed.
bool SaveRecordReader::Fail(const std::string& why)
{
    if (m_ok) m_why = why;
    m_ok = false;
    return false;
}

namespace
{

// Frees the item's former content before it is overwritten, or a string from the previous read
// would leak. The buffer's Read reports success as 0.
bool ReadItem(IBuffer* buffer, BufferType type, RValue& item)
{
    item.Free();
    return buffer->Read(type, &item) == 0;
}

} // namespace

// After a failure this does nothing and leaves out as it was. The parsers can therefore read a
// long run of fields without testing each one and ask Ok() at the end, as long as no value is used
// for a size or a branch before that.
bool SaveRecordReader::S32(int32_t& out)
{
    if (!m_ok) return false;
    if (!ReadItem(m_buffer, BufferType::S32, m_item)) return Fail("the record ends early");
    out = m_item.v32;
    return true;
}

// The result is taken from the item's 64-bit field, because values above 2147483647 don't fit the
// 32-bit one that S32 uses.
bool SaveRecordReader::U32(uint32_t& out)
{
    if (!m_ok) return false;
    if (!ReadItem(m_buffer, BufferType::U32, m_item)) return Fail("the record ends early");
    out = uint32_t(m_item.v64);
    return true;
}

bool SaveRecordReader::F32(float& out)
{
    if (!m_ok) return false;
    if (!ReadItem(m_buffer, BufferType::F32, m_item)) return Fail("the record ends early");
    out = float(m_item.val);
    return true;
}

// A flag takes a whole 32-bit word in the record. Only positive words are true, so both 0 and -1
// read as false.
bool SaveRecordReader::Bool(bool& out)
{
    int32_t v = 0;
    if (!S32(v)) return false;
    out = v > 0;
    return true;
}

// The terminating zero is looked for within the remaining bytes before the string is read, so that
// the read can't run past the end of the buffer. Even an empty text needs one byte; with none left
// the record is refused before memchr is reached.
bool SaveRecordReader::Text(std::string& out)
{
    if (!m_ok) return false;
    const int64_t left = BytesLeft();
    const uint8_t* at = m_buffer->Data() + m_buffer->Tell();
    if (left <= 0 || !std::memchr(at, 0, size_t(left))) return Fail("a text of the record has no end");
    if (!ReadItem(m_buffer, BufferType::String, m_item)) return Fail("the record ends early");
    const char* text = m_item.GetString();
    out = text ? text : "";
    return true;
}

// Reads straight into out through the value's own reader, not through m_item. A failure may come
// after part of the value has been read, so out is of use only when this returns true.
bool SaveRecordReader::Value(RValue& out)
{
    if (!m_ok) return false;
    if (!out.ReadFromBuffer(m_buffer)) return Fail("a value of the record is cut short or nested too deep");
    return true;
}

// Reads a count and checks it before the caller sizes a vector by it. minBytes is the smallest
// size one entry can have: with 52 bytes per entry and 100 bytes left, a count of 2 needs 104 and
// is refused. The product is taken in 64 bits so that a large count can't wrap. A count of 0
// passes even at the end of the buffer.
bool SaveRecordReader::Count(int32_t& out, int64_t minBytes, int32_t limit, const char* what)
{
    if (!S32(out)) return false;
    if (out < 0) return Fail(std::string("a negative count of ") + what);
    if (out > limit) return Fail(std::string("too many ") + what);
    if (int64_t(out) * minBytes > BytesLeft()) return Fail(std::string("more ") + what + " than the record holds");
    return true;
}

// ---- Writer ----

SaveRecordWriter::~SaveRecordWriter()
{
    m_item.Free();
}

// The first write that returns nonzero clears m_ok, and later calls then write nothing. That lets
// the Serialize methods check Ok() once after many fields.
void SaveRecordWriter::Put(int32_t type, RValue& v)
{
    if (m_ok && m_buffer->Write(BufferType(type), &v) != 0) m_ok = false;
}

// The number travels as a double, which holds any 32-bit integer exactly.
void SaveRecordWriter::S32(int32_t v)
{
    m_item.Free();
    m_item = RValue(double(v));
    Put(int32_t(BufferType::S32), m_item);
}

// Goes through double rather than int32 so that values with the top bit set, such as 4294967295,
// reach the buffer unchanged.
void SaveRecordWriter::U32(uint32_t v)
{
    m_item.Free();
    m_item = RValue(double(v));
    Put(int32_t(BufferType::U32), m_item);
}

void SaveRecordWriter::F32(float v)
{
    m_item.Free();
    m_item = RValue(double(v));
    Put(int32_t(BufferType::F32), m_item);
}

// A null text is written as an empty one, so the reader can't tell the two apart.
void SaveRecordWriter::Text(const char* text)
{
    m_item.Free();
    m_item.SetString(text ? text : "");
    Put(int32_t(BufferType::String), m_item);
}

// The value writes itself to the buffer, so its failure has to be carried over into m_ok by hand.
void SaveRecordWriter::Value(const RValue& v)
{
    if (m_ok && !v.WriteToBuffer(m_buffer)) m_ok = false;
}

namespace
{

// A script or effect value as the record's int32: -1 for an object (methods included) or anything not a number.
int32_t ScriptWord(const RValue& v)
{
    switch (v.Kind())
    {
    case ValueKind::Real:
    case ValueKind::Int32:
    case ValueKind::Int64:
    case ValueKind::Bool:
        return v.ToInt32();
    default:
        return -1;
    }
}

} // namespace

// A method or other object is not preserved: it is saved as -1 and comes back as the plain number
// -1.
void SaveRecordWriter::Script(const RValue& v)
{
    S32(ScriptWord(v));
}

// ---- Cameras ----

bool CCamera::Serialize(IBuffer* buffer) const
{
    // The order of fields here must match Camera_ParseSaved exactly, since the record has no tags.
    // As the parser reads it, a camera is 112 words: the id, 96 matrix elements, 9 floats, 4
    // integers and 2 flags, 448 bytes in all.
    SaveRecordWriter w(buffer);
    w.S32(id);
    for (const float* m : {projection, view, viewProjection, inverseProjection, inverseView, inverseViewProjection})
        for (int i = 0; i < 16; ++i)
            w.F32(m[i]);
    for (float v : {viewX, viewY, viewWidth, viewHeight, speedX, speedY, borderX, borderY, angle})
        w.F32(v);
    w.S32(target);
    w.Script(beginScript);
    w.Script(endScript);
    w.Script(updateScript);
    w.Bool(is2D);
    w.Bool(dirty);
    return w.Ok();
}

// Reads without testing each field, relying on the reader to turn into a no-op after its first
// failure. Only the fields of c change, no live camera.
bool Camera_ParseSaved(SaveRecordReader& r, SavedCamera& c)
{
    r.S32(c.id);
    for (auto& m : c.matrices)
        for (float& f : m)
            r.F32(f);
    for (float* v :
         {&c.viewX, &c.viewY, &c.viewWidth, &c.viewHeight, &c.speedX, &c.speedY, &c.borderX, &c.borderY, &c.angle})
        r.F32(*v);
    r.S32(c.target);
    r.S32(c.beginScript);
    r.S32(c.endScript);
    r.S32(c.updateScript);
    r.Bool(c.is2D);
    r.Bool(c.dirty);
    // The id is judged only if the reads succeeded, because after a short record it may not have
    // come from the buffer at all. Both 0 and kMaxId are accepted.
    if (r.Ok() && (c.id < 0 || c.id > CCameraManager::kMaxId))
        return r.Fail("camera id " + std::to_string(c.id) + " is out of range");
    return r.Ok();
}

namespace
{

// Copies all the saved state except the id. The id is left to the caller: CCamera::Deserialize
// assigns it directly, while the list hands it to AddCamera.
void ApplyCamera(CCamera* camera, const SavedCamera& c)
{
    // Same order as the matrices are written in CCamera::Serialize; swapping two entries would
    // load them into each other's place without any error.
    float* targets[6] = {camera->projection,        camera->view,        camera->viewProjection,
                         camera->inverseProjection, camera->inverseView, camera->inverseViewProjection};
    // c.matrices[m] is an array, not a pointer, so sizeof gives the size of the whole matrix.
    for (int m = 0; m < 6; ++m)
        std::memcpy(targets[m], c.matrices[m], sizeof c.matrices[m]);
    camera->viewX = c.viewX;
    camera->viewY = c.viewY;
    camera->viewWidth = c.viewWidth;
    camera->viewHeight = c.viewHeight;
    camera->speedX = c.speedX;
    camera->speedY = c.speedY;
    camera->borderX = c.borderX;
    camera->borderY = c.borderY;
    camera->angle = c.angle;
    camera->target = c.target;
    // The scripts come back as plain numbers.
    camera->SetBeginScript(RValue(double(c.beginScript)));
    camera->SetEndScript(RValue(double(c.endScript)));
    camera->SetUpdateScript(RValue(double(c.updateScript)));
    camera->is2D = c.is2D;
    camera->dirty = c.dirty;
}

// Meant for a reader that has already failed, whose Why() holds the first reason.
void ReportRefusal(const char* record, const SaveRecordReader& r)
{
    g_DebugConsole->Output("Saved %s refused: %s\n", record, r.Why().c_str());
}

} // namespace

// The whole record is parsed into a detached SavedCamera first, so a refused record leaves this
// camera exactly as it was.
bool CCamera::Deserialize(IBuffer* buffer)
{
    SaveRecordReader r(buffer);
    SavedCamera saved;
    if (!Camera_ParseSaved(r, saved))
    {
        ReportRefusal("camera", r);
        return false;
    }
    ApplyCamera(this, saved);
    id = saved.id;
    return true;
}

// Writes the slot count, then for each slot a presence word followed by the camera if there is
// one. The count must equal the number of slots the loop visits, or the parser would lose its
// place.
bool CCameraManager::Serialize(IBuffer* buffer)
{
    SaveRecordWriter w(buffer);
    w.S32(GetCapacity());
    for (CCamera* camera : m_cameras)
    {
        w.S32(camera ? 1 : 0);
        // The camera writes through a SaveRecordWriter of its own, which doesn't know of a failure
        // in this one. So w is checked before the call and the camera's result after it.
        if (camera && w.Ok() && !camera->Serialize(buffer)) return false;
    }
    return w.Ok();
}

bool CameraList_ParseSaved(SaveRecordReader& r, SavedCameraList& out)
{
    // An empty slot is just its presence word, hence a minimum of 4 bytes per slot.
    if (!r.Count(out.slotCount, 4, SAVE_MAX_COUNT, "camera slots")) return false;
    for (int32_t i = 0; i < out.slotCount; ++i)
    {
        int32_t present = 0;
        if (!r.S32(present)) return false;
        // Empty slots leave no trace in out: the slot numbers are not kept, only the cameras in
        // their order. Any nonzero word counts as present.
        if (present == 0) continue;
        SavedCamera camera;
        if (!Camera_ParseSaved(r, camera)) return false;
        out.cameras.push_back(camera);
    }
    return r.Ok();
}

// Replaces all live cameras with the saved ones. It has no way to report failure and checks
// nothing, so it must be given a list that CameraList_ParseSaved has accepted.
void CameraList_CommitSaved(const SavedCameraList& saved)
{
    // Every existing camera is destroyed the way DestroyCamera forgets it everywhere.
    for (int32_t slot = 0; slot < g_CameraManager.GetCapacity(); ++slot)
        if (CCamera* c = g_CameraManager.GetSlot(slot)) g_CameraManager.DestroyCamera(c->GetId());
    // A later camera under an id replaces an earlier one: only the last of each id is made.
    std::unordered_map<int32_t, size_t> last;
    // Maps each id to the index of its last camera. For ids 3, 5, 3 the map holds 3 at index 2 and
    // 5 at index 1, so index 0 is skipped below and the cameras are made in the order 5, 3.
    for (size_t i = 0; i < saved.cameras.size(); ++i)
        last[saved.cameras[i].id] = i;
    for (size_t i = 0; i < saved.cameras.size(); ++i)
    {
        const SavedCamera& c = saved.cameras[i];
        if (last[c.id] != i) continue;
        auto* camera = new CCamera();
        ApplyCamera(camera, c);
        g_CameraManager.AddCamera(camera, c.id);
    }
}

// The existing cameras are destroyed only once the whole list has been parsed, so a refused record
// leaves them in place.
bool CCameraManager::Deserialize(IBuffer* buffer)
{
    SaveRecordReader r(buffer);
    SavedCameraList saved;
    if (!CameraList_ParseSaved(r, saved))
    {
        ReportRefusal("camera list", r);
        return false;
    }
    CameraList_CommitSaved(saved);
    return true;
}

// ---- Layers ----

bool CLayer::Serialize(IBuffer* buffer) const
{
    // The field order is mirrored in Layer_ParseSaved and the two must change together, along with
    // the minimum sizes the parser gives to Count. Elements are written grouped by kind: order
    // within a kind is kept, but how the kinds were interleaved in the list is not.
    SaveRecordWriter w(buffer);
    w.S32(id);
    w.Text(name);
    w.S32(depth);
    w.F32(x);
    w.F32(y);
    w.F32(hspeed);
    w.F32(vspeed);
    w.Bool(visible != 0);
    w.Bool(dynamic != 0);
    w.Script(beginScript);
    w.Script(endScript);
    w.Script(effect);
    w.S32(shader);

    // Counts the elements that will really be written. A background without settings is skipped by
    // the loop below, so it must not be counted either, or the parser would take the next words
    // for a background.
    auto count = [this](LayerElementKind kind)
    {
        int32_t n = 0;
        for (const CLayerElement* e = elementsHead; e; e = e->next)
            if (e->kind == kind &&
                (kind != LayerElementKind::Background || static_cast<const CLayerBackgroundElement*>(e)->settings))
                ++n;
        return n;
    };
    w.S32(count(LayerElementKind::Background));
    for (const CLayerElement* e = elementsHead; e; e = e->next)
        if (e->kind == LayerElementKind::Background)
            if (const LayerBackgroundSettings* s = static_cast<const CLayerBackgroundElement*>(e)->settings.get())
            {
                w.Bool(s->visible);
                w.Bool(s->foreground);
                w.S32(s->spriteIndex);
                w.Bool(s->htiled);
                w.Bool(s->vtiled);
                w.F32(s->xscale);
                w.F32(s->yscale);
                w.Bool(s->stretch);
                // The colour's 32 bits are stored as a signed word, and the parser casts them
                // back: 4294967295 goes out as -1 and returns as 4294967295.
                w.S32(int32_t(s->blend));
                w.F32(s->alpha);
                w.F32(s->imageIndex);
                w.F32(s->imageSpeed);
                w.S32(s->speedType);
            }
    w.S32(count(LayerElementKind::Tilemap));
    for (const CLayerElement* e = elementsHead; e; e = e->next)
        if (e->kind == LayerElementKind::Tilemap)
        {
            const auto* t = static_cast<const CLayerTilemapElement*>(e);
            w.S32(t->tileset);
            w.Text(t->name);
            w.F32(t->x);
            w.F32(t->y);
            // A map without cells is saved as 0 x 0.
            const int32_t width = t->cells ? t->width : 0, height = t->cells ? t->height : 0;
            // The size written must match the number of cells that follow, because the parser
            // works out how many to read from width times height. The loop below also stops at the
            // first failed write instead of running through the rest of a large map.
            w.S32(width);
            w.S32(height);
            w.F32(t->frame);
            for (int64_t i = 0; i < int64_t(width) * height && w.Ok(); ++i)
                w.U32(t->cells[i]);
            w.U32(t->mask);
        }
    w.S32(count(LayerElementKind::Sprite));
    for (const CLayerElement* e = elementsHead; e; e = e->next)
        if (e->kind == LayerElementKind::Sprite)
        {
            const auto* s = static_cast<const CLayerSpriteElement*>(e);
            w.S32(s->spriteIndex);
            w.F32(s->imageSpeed);
            w.S32(s->speedType);
            w.F32(s->xscale);
            w.F32(s->yscale);
            w.F32(s->angle);
            w.U32(s->blend);
            w.F32(s->alpha);
            w.F32(s->x);
            w.F32(s->y);
        }
    w.S32(count(LayerElementKind::Tile));
    for (const CLayerElement* e = elementsHead; e; e = e->next)
        if (e->kind == LayerElementKind::Tile)
        {
            const auto* t = static_cast<const CLayerTileElement*>(e);
            w.Bool(t->visible);
            w.S32(t->backgroundIndex);
            w.F32(t->x);
            w.F32(t->y);
            w.S32(t->width);
            w.S32(t->height);
            w.F32(t->xscale);
            w.F32(t->yscale);
            w.F32(t->reserved);
            w.U32(t->blend);
            w.F32(t->alpha);
            w.S32(t->left);
            w.S32(t->top);
        }
    return w.Ok();
}

// Fills a detached SavedLayer and touches no room, pool or counter. The element vectors are sized
// only after Count has checked them against the remaining bytes. If a read fails inside an element
// loop, the remaining reads do nothing and the next Count, or the final Ok(), returns false.
bool Layer_ParseSaved(SaveRecordReader& r, SavedLayer& l)
{
    r.S32(l.id);
    // Layer_CommitSaved may raise Layer_LastId to this id, so the limit bounds that counter as
    // well.
    if (r.Ok() && l.id > LAYER_MAX_READ_ID) return r.Fail("layer id " + std::to_string(l.id) + " is out of range");
    r.Text(l.name);
    r.S32(l.depth);
    r.F32(l.x);
    r.F32(l.y);
    r.F32(l.hspeed);
    r.F32(l.vspeed);
    r.Bool(l.visible);
    r.Bool(l.dynamic);
    r.S32(l.beginScript);
    r.S32(l.endScript);
    r.S32(l.effect);
    r.S32(l.shader);

    int32_t n = 0;
    // Thirteen words of 4 bytes, one for each field read in the loop. A field added there must be
    // added to this number too.
    if (!r.Count(n, 13 * 4, SAVE_MAX_COUNT, "background elements")) return false;
    l.backgrounds.resize(size_t(n));
    for (LayerBackgroundSettings& s : l.backgrounds)
    {
        // The flags and the colour are read through locals because the reader takes references to
        // bool and int32; they are copied into the settings below.
        bool visible = false, foreground = false, htiled = false, vtiled = false, stretch = false;
        int32_t blend = 0;
        r.Bool(visible);
        r.Bool(foreground);
        r.S32(s.spriteIndex);
        r.Bool(htiled);
        r.Bool(vtiled);
        r.F32(s.xscale);
        r.F32(s.yscale);
        r.Bool(stretch);
        r.S32(blend);
        r.F32(s.alpha);
        r.F32(s.imageIndex);
        r.F32(s.imageSpeed);
        r.S32(s.speedType);
        s.visible = visible;
        s.foreground = foreground;
        s.htiled = htiled;
        s.vtiled = vtiled;
        s.stretch = stretch;
        s.blend = uint32_t(blend);
    }

    // A tilemap is at least its six fixed words, an empty name and its mask.
    if (!r.Count(n, 7 * 4 + 1, SAVE_MAX_COUNT, "tilemap elements")) return false;
    l.tilemaps.resize(size_t(n));
    for (SavedTilemap& t : l.tilemaps)
    {
        r.S32(t.tileset);
        r.Text(t.name);
        r.F32(t.x);
        r.F32(t.y);
        r.S32(t.width);
        r.S32(t.height);
        r.F32(t.frame);
        // Unlike the fields before, width and height are about to decide an allocation, so a
        // failed read has to stop the parse here.
        if (!r.Ok()) return false;
        if (t.width < 0 || t.height < 0) return r.Fail("a tilemap of negative size");
        // Multiplied in 64 bits: 65536 x 65536 is 4294967296 cells, which would wrap to 0 in 32
        // bits and pass the checks.
        const int64_t cells = int64_t(t.width) * int64_t(t.height);
        // This limit must be tested before the next check. Two sides of 2147483647 give about
        // 4.6e18 cells, and four times that no longer fits in int64.
        if (cells > SAVE_MAX_TILEMAP_CELLS) return r.Fail("a tilemap of too many cells");
        // Four bytes per cell plus 4 for the mask that follows: a 10 x 10 map needs 404 bytes. The
        // cells are allocated only after this has passed.
        if (cells * 4 + 4 > r.BytesLeft()) return r.Fail("more tilemap cells than the record holds");
        t.cells.resize(size_t(cells));
        for (uint32_t& c : t.cells)
            r.U32(c);
        r.U32(t.mask);
    }

    if (!r.Count(n, 10 * 4, SAVE_MAX_COUNT, "sprite elements")) return false;
    l.sprites.resize(size_t(n));
    for (SavedSprite& s : l.sprites)
    {
        r.S32(s.spriteIndex);
        r.F32(s.imageSpeed);
        r.S32(s.speedType);
        r.F32(s.xscale);
        r.F32(s.yscale);
        r.F32(s.angle);
        r.U32(s.blend);
        r.F32(s.alpha);
        r.F32(s.x);
        r.F32(s.y);
    }

    if (!r.Count(n, 13 * 4, SAVE_MAX_COUNT, "tile elements")) return false;
    l.tiles.resize(size_t(n));
    for (SavedTile& t : l.tiles)
    {
        r.Bool(t.visible);
        r.S32(t.backgroundIndex);
        r.F32(t.x);
        r.F32(t.y);
        r.S32(t.width);
        r.S32(t.height);
        r.F32(t.xscale);
        r.F32(t.yscale);
        r.F32(t.reserved);
        r.U32(t.blend);
        r.F32(t.alpha);
        r.S32(t.left);
        r.S32(t.top);
    }
    return r.Ok();
}

namespace
{

// Element names are borrowed; a restored name that is not its layer's own lives here for the rest of the run.
const char* InternElementName(const std::string& name)
{
    // A std::set never moves its elements, so the returned pointer stays valid as more names are
    // added. A name already present returns the same pointer as before.
    static std::set<std::string> names;
    return names.insert(name).first->c_str();
}

} // namespace

// Makes a live layer from checked data. The pools must be ready before the call, since
// Layer_AllocLayer is the first step; Layer_ReadSaved and CRoom::Deserialize see to that.
CLayer* Layer_CommitSaved(CRoom* room, const SavedLayer& saved)
{
    CLayer* layer = Layer_AllocLayer();
    layer->id = saved.id;
    // An empty saved name becomes a null name. This has to come before the tilemaps, which compare
    // their names with the layer's.
    layer->SetOwnedName(saved.name.empty() ? nullptr : saved.name.c_str());
    layer->depth = saved.depth;
    layer->x = saved.x;
    layer->y = saved.y;
    layer->hspeed = saved.hspeed;
    layer->vspeed = saved.vspeed;
    layer->visible = saved.visible;
    layer->dynamic = saved.dynamic;
    layer->SetBeginScript(RValue(double(saved.beginScript)));
    layer->SetEndScript(RValue(double(saved.endScript)));
    layer->SetEffect(RValue(double(saved.effect)));
    layer->shader = saved.shader;
    // Must follow the script setters above, as it depends on what they stored.
    if (layer->HasBeginScript() || layer->HasEndScript()) Layer_EnsureScriptInstance();
    // Without a room the layer comes back with its own fields only: it is not linked anywhere, no
    // elements are made and Layer_LastId is not raised.
    if (!room) return layer;

    Layer_InsertByDepth(room, layer);
    // Layers made at run time keep their ids; later ones must not take them again.
    if (saved.id > Layer_LastId) Layer_LastId = saved.id;
    const bool runtime = room == Room_Current;
    // Elements take their ids in record order; each insertion goes before the elements already there, so they are
    // linked last to first and the list comes back in the order it was saved in.
    std::vector<CLayerElement*> made;
    // Gives the element its id and remembers it; linking is left to the backward pass below.
    auto add = [&made](CLayerElement* e)
    {
        e->id = Layer_NextElementId++;
        made.push_back(e);
    };
    for (const LayerBackgroundSettings& s : saved.backgrounds)
    {
        auto* e = static_cast<CLayerBackgroundElement*>(Layer_AllocElement(LayerElementKind::Background));
        e->settings = std::make_unique<LayerBackgroundSettings>(s);
        add(e);
    }
    for (const SavedTilemap& t : saved.tilemaps)
    {
        auto* e = static_cast<CLayerTilemapElement*>(Layer_AllocElement(LayerElementKind::Tilemap));
        e->tileset = t.tileset;
        // The element only borrows its name, and the saved string goes away after loading. So it
        // points at the layer's own name when the texts are equal, otherwise at the interned copy.
        e->name = t.name.empty()                           ? nullptr
                  : (layer->name && t.name == layer->name) ? layer->name
                                                           : InternElementName(t.name);
        e->x = t.x;
        e->y = t.y;
        e->width = t.width;
        e->height = t.height;
        e->frame = t.frame;
        if (!t.cells.empty())
        {
            // The element gets a copy of its own, because the parsed cells die with the
            // SavedLayer. cellsOwned marks the array as belonging to the element. For an empty map
            // this block is skipped.
            e->cells = new uint32_t[t.cells.size()];
            std::memcpy(e->cells, t.cells.data(), t.cells.size() * sizeof(uint32_t));
            e->cellsOwned = true;
        }
        e->mask = t.mask;
        add(e);
    }
    for (const SavedSprite& s : saved.sprites)
    {
        auto* e = static_cast<CLayerSpriteElement*>(Layer_AllocElement(LayerElementKind::Sprite));
        e->spriteIndex = s.spriteIndex;
        e->imageSpeed = s.imageSpeed;
        e->speedType = s.speedType;
        e->xscale = s.xscale;
        e->yscale = s.yscale;
        e->angle = s.angle;
        e->blend = s.blend;
        e->alpha = s.alpha;
        e->x = s.x;
        e->y = s.y;
        add(e);
    }
    for (const SavedTile& t : saved.tiles)
    {
        auto* e = static_cast<CLayerTileElement*>(Layer_AllocElement(LayerElementKind::Tile));
        e->visible = t.visible;
        e->backgroundIndex = t.backgroundIndex;
        e->x = t.x;
        e->y = t.y;
        e->width = t.width;
        e->height = t.height;
        e->xscale = t.xscale;
        e->yscale = t.yscale;
        e->reserved = t.reserved;
        e->blend = t.blend;
        e->alpha = t.alpha;
        e->left = t.left;
        e->top = t.top;
        add(e);
    }
    // With elements 10, 11 and 12 made in that order, 12 is inserted first, then 11, then 10, and
    // the list reads 10, 11, 12.
    for (auto e = made.rbegin(); e != made.rend(); ++e)
        room->AddElementToLayer(layer, *e, false);
    // A separate pass after all elements are linked, in record order, and only for the current
    // room.
    if (runtime)
        for (CLayerElement* e : made)
            Layer_CreateElementRuntime(room, layer, e);
    return layer;
}

// Returns null both for a null buffer and for a refused record; only the latter is reported to the
// console.
CLayer* Layer_ReadSaved(CRoom* room, IBuffer* buffer)
{
    if (!buffer) return nullptr;
    SaveRecordReader r(buffer);
    SavedLayer saved;
    if (!Layer_ParseSaved(r, saved))
    {
        ReportRefusal("layer", r);
        return nullptr;
    }
    // Done after the parse, so a refused record doesn't set up the pools.
    if (!Layer_PoolsReady()) Layer_InitPools();
    return Layer_CommitSaved(room, saved);
}

// ---- Rooms ----

bool CRoom::Serialize(IBuffer* buffer)
{
    // The record has no field for the physics world, so a room that uses one is reported before
    // anything is written.
    if (physicsWorld || hasPhysicsWorld) Error_Report("ERROR: game_save unavailable for rooms using physics");
    SaveRecordWriter w(buffer);
    w.Text(caption.c_str());
    w.S32(width);
    w.S32(height);
    w.S32(speed);
    w.Bool(persistent);
    w.U32(colour);
    w.Bool(showColour);
    w.Text(creationCodeText.c_str());
    // Backgrounds, and the views further down, are written without a count. The parser loops over
    // the arrays of SavedRoom instead, so both sides must have the same number of entries.
    for (const CRoomBackground& b : backgrounds)
    {
        w.Bool(b.visible);
        w.Bool(b.foreground);
        w.S32(b.index);
        w.F32(b.x);
        w.F32(b.y);
        w.Bool(b.htiled);
        w.Bool(b.vtiled);
        w.F32(b.hspeed);
        w.F32(b.vspeed);
        w.F32(b.xscale);
        w.F32(b.yscale);
        w.S32(int32_t(b.blend));
        w.F32(b.alpha);
    }
    w.Bool(viewsEnabled);
    for (const CRoomView& v : views)
    {
        w.Bool(v.visible);
        // The rectangle goes as whole numbers (truncated toward zero).
        for (float f : {v.xview, v.yview, v.wview, v.hview})
            w.S32(RValue(double(f)).ToInt32());
        w.S32(v.xport);
        w.S32(v.yport);
        w.S32(v.wport);
        w.S32(v.hport);
        w.F32(v.angle);
        w.S32(v.hborder);
        w.S32(v.vborder);
        w.S32(v.hspeed);
        w.S32(v.vspeed);
        w.S32(v.followObject);
        w.S32(v.surfaceId);
        w.S32(v.cameraId);
    }
    // The tiles vector can be longer than the number in use, so only the first tileCount entries
    // are saved. The clamp keeps a negative or too large tileCount within the vector.
    const int32_t nTiles = std::clamp(tileCount, 0, int32_t(tiles.size()));
    w.S32(nTiles);
    for (int32_t i = 0; i < nTiles; ++i)
    {
        const CRoomTile& t = tiles[size_t(i)];
        w.F32(t.x);
        w.F32(t.y);
        w.S32(t.background);
        w.S32(t.sourceX);
        w.S32(t.sourceY);
        w.S32(t.width);
        w.S32(t.height);
        w.F32(t.depth);
        w.S32(t.id);
        w.F32(t.xscale);
        w.F32(t.yscale);
        w.S32(int32_t(t.blend));
        w.F32(t.alpha);
        w.Bool(t.visible);
    }
    w.S32(layerCount);
    // Layers write through writers of their own, so a failure so far has to be caught here.
    // layerCount must equal the length of the list walked below, because the parser reads exactly
    // that many layers.
    if (!w.Ok()) return false;
    for (CLayer* l = layersHead; l; l = l->next)
        if (!l->Serialize(buffer)) return false;
    // Active instances come first, then deactivated ones, each list with its count in front; the
    // parser tells them apart only by this order.
    for (const RoomInstanceList* list : {&activeInstances, &deactivatedInstances})
    {
        w.S32(list->count);
        if (!w.Ok()) return false;
        for (CInstance* i = list->first; i; i = i->m_pNext)
            if (!i->Serialize(buffer)) return false;
    }
    return w.Ok();
}

// Parses the entire room, layers and instances included, before anything live is touched. The
// order of reads must follow CRoom::Serialize.
bool Room_ParseSaved(SaveRecordReader& r, SavedRoom& s)
{
    r.Text(s.caption);
    r.S32(s.width);
    r.S32(s.height);
    r.S32(s.speed);
    r.Bool(s.persistent);
    r.U32(s.colour);
    r.Bool(s.showColour);
    r.Text(s.creationCodeText);
    for (CRoomBackground& b : s.backgrounds)
    {
        int32_t blend = 0;
        r.Bool(b.visible);
        r.Bool(b.foreground);
        r.S32(b.index);
        r.F32(b.x);
        r.F32(b.y);
        r.Bool(b.htiled);
        r.Bool(b.vtiled);
        r.F32(b.hspeed);
        r.F32(b.vspeed);
        r.F32(b.xscale);
        r.F32(b.yscale);
        r.S32(blend);
        r.F32(b.alpha);
        b.blend = uint32_t(blend);
    }
    r.Bool(s.viewsEnabled);
    for (CRoomView& v : s.views)
    {
        // The view rectangle is stored as integers, so fractions are lost: an xview of 12.7 was
        // saved as 12 and comes back as 12.0, and -12.7 as -12.0.
        int32_t rect[4] = {};
        r.Bool(v.visible);
        for (int32_t& q : rect)
            r.S32(q);
        v.xview = float(rect[0]);
        v.yview = float(rect[1]);
        v.wview = float(rect[2]);
        v.hview = float(rect[3]);
        r.S32(v.xport);
        r.S32(v.yport);
        r.S32(v.wport);
        r.S32(v.hport);
        r.F32(v.angle);
        r.S32(v.hborder);
        r.S32(v.vborder);
        r.S32(v.hspeed);
        r.S32(v.vspeed);
        r.S32(v.followObject);
        r.S32(v.surfaceId);
        r.S32(v.cameraId);
    }
    int32_t n = 0;
    // Fourteen words per tile, 56 bytes, matching the fields read in the loop.
    if (!r.Count(n, 14 * 4, SAVE_MAX_COUNT, "tiles")) return false;
    s.tiles.resize(size_t(n));
    for (CRoomTile& t : s.tiles)
    {
        int32_t blend = 0;
        r.F32(t.x);
        r.F32(t.y);
        r.S32(t.background);
        r.S32(t.sourceX);
        r.S32(t.sourceY);
        r.S32(t.width);
        r.S32(t.height);
        r.F32(t.depth);
        r.S32(t.id);
        r.F32(t.xscale);
        r.F32(t.yscale);
        r.S32(blend);
        r.F32(t.alpha);
        r.Bool(t.visible);
        t.blend = uint32_t(blend);
    }
    // The smallest layer: its twelve fixed words, an empty name and four zero counts.
    if (!r.Count(n, 16 * 4 + 1, SAVE_MAX_COUNT, "layers")) return false;
    s.layers.resize(size_t(n));
    // Layers vary in length, so Count could only check a minimum. Each layer checks its own
    // contents, and the first one refused ends the parse.
    for (SavedLayer& l : s.layers)
        if (!Layer_ParseSaved(r, l)) return false;
    // The smallest instance record: 45 fixed words and its variable count.
    for (std::vector<SavedInstance>* list : {&s.active, &s.deactivated})
    {
        if (!r.Count(n, 46 * 4, SAVE_MAX_COUNT, "instances")) return false;
        // Instances are appended one at a time, so a record refused at its third instance has
        // built only three. The reserve keeps those already parsed from being moved as the list
        // grows.
        list->reserve(size_t(n));
        for (int32_t i = 0; i < n; ++i)
        {
            list->emplace_back();
            if (!Instance_ParseSaved(r, list->back())) return false;
        }
    }
    return r.Ok();
}

namespace
{

// The object index is passed to operator new as well as to the constructor, so the allocation can
// depend on the object. The saved state is applied next, and only the filled-in instance is handed
// to the collector.
CInstance* MakeSavedInstance(const SavedInstance& s, bool isCurrentRoom)
{
    auto* instance = new (InstanceMemberRoom{s.objectIndex}) CInstance(s.x, s.y, 0, s.objectIndex, false);
    Instance_ApplySaved(instance, s, isCurrentRoom);
    GC_AddToCurrentContainer(instance);
    return instance;
}

} // namespace

// Expects data that Room_ParseSaved has accepted, and ready layer pools; it reports no failure.
// Plain fields and tiles are overwritten, but layers and instances are added to whatever the room
// already holds, as nothing here removes the old ones.
void Room_CommitSaved(CRoom* room, const SavedRoom& s, bool isCurrentRoom)
{
    room->caption = s.caption;
    room->width = s.width;
    room->height = s.height;
    room->speed = s.speed;
    room->persistent = s.persistent;
    room->colour = s.colour;
    room->showColour = s.showColour;
    room->creationCodeText = s.creationCodeText;
    room->backgrounds = s.backgrounds;
    room->viewsEnabled = s.viewsEnabled;
    room->views = s.views;

    // Tiles keep their saved ids; the global tile id counter stays as it is.
    room->SetTileCapacity(int32_t(s.tiles.size()));
    room->tileCount = 0;
    for (const CRoomTile& t : s.tiles)
    {
        // Grows the array only if the capacity set above falls short of the tiles to store.
        if (room->tileCount >= int32_t(room->tiles.size())) room->SetTileCapacity(room->tileCount + 10);
        room->tiles[size_t(room->tileCount)] = t;
        // Set before the increment, so it is the index of the tile just stored: after three tiles
        // lastTileIndex is 2 and tileCount is 3.
        room->lastTileIndex = room->tileCount;
        ++room->tileCount;
    }

    // Layers come before instances because Layer_PlaceInstance below needs them in the room.
    // Layer_CommitSaved compares the room with Room_Current itself, while the instances follow
    // isCurrentRoom, so the two agree only if the caller sets the flag for that very room.
    for (const SavedLayer& l : s.layers)
        Layer_CommitSaved(room, l);

    for (const SavedInstance& saved : s.active)
    {
        CInstance* instance = MakeSavedInstance(saved, isCurrentRoom);
        room->InsertActiveByDepth(instance);
        // Only the current room's instances are entered in the id map, on the layers and in the
        // collision system; for another room they are just kept in its lists.
        if (isCurrentRoom)
        {
            instance->AddToIdMap();
            Layer_PlaceInstance(room, instance);
            Collision_AddInstance(instance);
        }
    }
    for (const SavedInstance& saved : s.deactivated)
    {
        CInstance* instance = MakeSavedInstance(saved, isCurrentRoom);
        // Appended in saved order rather than sorted by depth. Unlike the active ones, these
        // instances are not given to the collision system.
        room->AppendDeactivated(instance);
        if (isCurrentRoom)
        {
            instance->AddToIdMap();
            Layer_PlaceInstance(room, instance);
        }
    }
}

// Nothing in the room changes until the whole record has been parsed, so on false the room is as
// it was before the call.
bool CRoom::Deserialize(IBuffer* buffer, bool isCurrentRoom)
{
    SaveRecordReader r(buffer);
    SavedRoom saved;
    if (!Room_ParseSaved(r, saved))
    {
        ReportRefusal("room", r);
        return false;
    }
    if (!Layer_PoolsReady()) Layer_InitPools();
    Room_CommitSaved(this, saved, isCurrentRoom);
    return true;
}

// ---- Check-only entries ----

bool SaveRecords_CheckCameraList(IBuffer* buffer)
{
    // Runs the same parser as the real load but discards the result. The buffer's read position
    // still moves, so a caller that wants to load the record afterwards has to go back to its
    // start.
    SaveRecordReader r(buffer);
    SavedCameraList saved;
    if (CameraList_ParseSaved(r, saved)) return true;
    ReportRefusal("camera list", r);
    return false;
}

bool SaveRecords_CheckRoom(IBuffer* buffer)
{
    // Covers the room's layers and instances too, since Room_ParseSaved reads them as part of the
    // room.
    SaveRecordReader r(buffer);
    SavedRoom saved;
    if (Room_ParseSaved(r, saved)) return true;
    ReportRefusal("room", r);
    return false;
}

bool SaveRecords_CheckInstance(IBuffer* buffer)
{
    // Checks one instance record on its own, with the parser that Room_ParseSaved uses for the
    // instances in a room.
    SaveRecordReader r(buffer);
    SavedInstance saved;
    if (Instance_ParseSaved(r, saved)) return true;
    ReportRefusal("instance", r);
    return false;
}

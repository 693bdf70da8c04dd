// Sprites made and changed while the game runs: from image files of the save area or the program side, from URLs,
// from bitmaps (surface grabs), as copies of other sprites; frames merged, alpha taken from another sprite, frames
// read back for saving. Main thread only; URL loads complete in the async phase.
#pragma once

#include "Support/Async.h"

#include <cstdint>

class CBitmap32;

// Option bits of a URL load: precise, remove background, smooth.
inline constexpr int32_t SPRITE_LOAD_PRECISE = 1;
inline constexpr int32_t SPRITE_LOAD_REMOVE_BACK = 2;
inline constexpr int32_t SPRITE_LOAD_SMOOTH = 4;

// A slot waiting for an image: its index, frame count, origin and option bits (20 bytes: extension libraries hold
// it).
struct SpriteAsyncLoad
{
    int32_t index = -1;
    int32_t frames = 1;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t options = 0;
};
static_assert(sizeof(SpriteAsyncLoad) == 20);

// How a URL load asks for its image: an HTTP request with the async queue's completion and clean-up (the HTTP
// service's Http_Request, IO/Http.h, which the runner's start-up fills in). Until it is filled a URL load finds no
// service and its slot stays empty. A negative result means the request was not made.
using SpriteUrlRequest = int32_t (*)(const char* url, const char* method, const char* headers, const void* body,
                                     int32_t bodySize, AsyncProcessFn process, AsyncCleanupFn cleanup, void* user);
// Fills it (null puts back the default, which makes no request).
void Sprite_SetUrlRequest(SpriteUrlRequest request);
SpriteUrlRequest Sprite_GetUrlRequest();

// A new sprite from a file (save area first, then the program side) or an "http://"/"https://" URL (loaded later:
// the slot stays empty until the Image Loaded event). -1 for a null name, a missing or undecodable file (the slot
// is released again). placeholder: a failed URL load gives the slot a filled circle in the draw colour.
int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool removeBack, bool smooth, int32_t xOrigin,
                   int32_t yOrigin, bool placeholder);
// The slot's record loaded again from a file or URL; true only when a local file was loaded now.
bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool removeBack, bool smooth,
                    int32_t xOrigin, int32_t yOrigin);
// The destination (an empty slot gets a record) becomes a copy of the source; false for a missing source, a
// destination outside the table, or a source whose kind cannot be copied.
bool Sprite_Assign(int32_t destination, int32_t source);
// A new slot holding an independent copy (frames on the game's pages read back into bitmaps); -1 when the index
// names no sprite or the sprite's kind cannot be copied.
int32_t Sprite_Duplicate(int32_t index);
// Appends a named empty slot for a load an extension completes; its index through out.
SpriteAsyncLoad* Sprite_ReserveAsyncSlot(int32_t* out, int32_t xOrigin, int32_t yOrigin, int32_t frames,
                                         int32_t options);
// The completion of an image download whose user data is a SpriteAsyncLoad: the Image Loaded map ("filename",
// "id", "http_status", "status") and the slot filled from the bytes; the event number 60.
int32_t Sprite_AsyncLoadProcess(HTTP_REQ_CONTEXT* request, void* user, int32_t* map);
// The same, except that a failed download gives the slot the placeholder: a 64 x 64 filled circle in the draw colour.
int32_t Sprite_AsyncLoadProcessOrPlaceholder(HTTP_REQ_CONTEXT* request, void* user, int32_t* map);
// Frees the request's SpriteAsyncLoad.
void Sprite_AsyncLoadCleanup(HTTP_REQ_CONTEXT* request);
// Fills the reserved slot from encoded image bytes (PNG, GIF or JPEG); false when they do not decode.
bool Sprite_CompleteAsyncLoad(const SpriteAsyncLoad& load, const void* bytes, int32_t size);
// The pixels of a surface rectangle as a new bitmap, transparent black where the rectangle leaves the surface; null
// for a missing surface or an empty rectangle.
CBitmap32* Sprite_GrabSurface(int32_t surface, int32_t x, int32_t y, int32_t width, int32_t height);

// The boxes and collision records of every instance (active or not) of the current room that shows the sprite are
// stale: its origin, box or mask changed.
void Sprite_MarkInstanceBoundsDirty(int32_t sprite);

// The "Resource.." family of built-ins: sprites, textures, fonts, scripts and asset lookup, paths, timelines,
// objects, rooms, sequences and animation curves, layer effects and asset tags, registered in one fixed order; the
// cross-kind asset lookups other areas use.
#pragma once

#include "Value/Value_Builtin.h"

#include <cstdint>

// One entry of the family: name, function, argument count (-1: any) and whether only games whose header gives a
// major version above 1 have it.
struct ResourceFunction
{
    const char* name;
    BuiltinFunctionPtr function;
    int32_t argumentCount;
    bool newerGamesOnly;
};
// The family's 210 entries in registration order.
const ResourceFunction* Resource_Functions(int32_t* count);

// Registers the family in its order: every entry, except the newer-games-only ones when the loaded game's header
// gives a major version of 1 or less. room_set_background_color and room_set_background_colour share a function.
void InitResourceFunctions();
// Whether the loaded game's header gives a major version above 1 (the entries and asset kinds of newer games).
bool Resource_NewerGame();

// Asset type numbers.
enum class AssetType : int32_t
{
    None = -1,
    Object = 0,
    Sprite = 1,
    Sound = 2,
    Room = 3,
    Background = 4,
    Path = 5,
    Script = 6,
    Font = 7,
    TimeLine = 8,
    Tileset = 9,
    Shader = 10,
    Sequence = 11,
    AnimCurve = 12,
};

// The asset with exactly this name, the kinds tried in a fixed order (object, sprite, sound, background or tileset,
// path, font, timeline, script, room, shader, sequence, animation curve): its index (a script's id, index + 100000)
// with its type in *type; -1 (type untouched) when no kind knows the name.
int32_t Asset_FindByName(const char* name, int32_t* type);
// The name of an existing asset of that type; null for a missing asset or a type above 12.
const char* Asset_GetNameByType(int32_t index, int32_t type);
// The result becomes -1, or the index of the asset with that name; whether one was found.
bool Asset_GetIndexByName(const char* name, RValue& result);

// Marks the bounding box of every instance of the current room (active, then deactivated) that shows the sprite as
// stale (flag 8) and its collision entry dirty. Nothing without a current room.

// Sprites (Function_ResourceSprite.cpp).
void F_SpriteExists(PW_BUILTIN_ARGS);
void F_SpriteGetName(PW_BUILTIN_ARGS);
void F_SpriteGetNumber(PW_BUILTIN_ARGS);
void F_SpriteGetWidth(PW_BUILTIN_ARGS);
void F_SpriteGetHeight(PW_BUILTIN_ARGS);
void F_SpriteGetXOffset(PW_BUILTIN_ARGS);
void F_SpriteGetYOffset(PW_BUILTIN_ARGS);
void F_SpriteGetBBoxMode(PW_BUILTIN_ARGS);
void F_SpriteGetBBoxLeft(PW_BUILTIN_ARGS);
void F_SpriteGetBBoxRight(PW_BUILTIN_ARGS);
void F_SpriteGetBBoxTop(PW_BUILTIN_ARGS);
void F_SpriteGetBBoxBottom(PW_BUILTIN_ARGS);
void F_SpriteCollisionMask(PW_BUILTIN_ARGS);
void F_SpriteSetCacheSize(PW_BUILTIN_ARGS);
void F_SpriteSetCacheSizeExt(PW_BUILTIN_ARGS);
void F_SpriteGetTpe(PW_BUILTIN_ARGS);
void F_SpriteSetOffset(PW_BUILTIN_ARGS);
void F_SpriteSetBBoxMode(PW_BUILTIN_ARGS);
void F_SpriteSetBBox(PW_BUILTIN_ARGS);
void F_SpriteSetAlphaFromSprite(PW_BUILTIN_ARGS);
void F_SpriteAdd(PW_BUILTIN_ARGS);
void F_SpriteCreateFromSurface(PW_BUILTIN_ARGS);
void F_SpriteAddFromSurface(PW_BUILTIN_ARGS);
void F_SpriteReplace(PW_BUILTIN_ARGS);
void F_SpriteSaveStrip(PW_BUILTIN_ARGS);
void F_SpriteDelete(PW_BUILTIN_ARGS);
void F_SpriteDuplicate(PW_BUILTIN_ARGS);
void F_SpriteAssign(PW_BUILTIN_ARGS);
void F_SpriteMerge(PW_BUILTIN_ARGS);
void F_SpriteSave(PW_BUILTIN_ARGS);
void F_SpritePrefetch(PW_BUILTIN_ARGS);
void F_SpritePrefetchMulti(PW_BUILTIN_ARGS);
void F_SpriteFlush(PW_BUILTIN_ARGS);
void F_SpriteFlushMulti(PW_BUILTIN_ARGS);
void F_SpriteSetSpeed(PW_BUILTIN_ARGS);
void F_SpriteGetSpeedType(PW_BUILTIN_ARGS);
void F_SpriteGetSpeed(PW_BUILTIN_ARGS);

// Textures and texture groups (Function_ResourceTexture.cpp).
void F_TextureIsReady(PW_BUILTIN_ARGS);
void F_TexturePrefetch(PW_BUILTIN_ARGS);
void F_TextureFlush(PW_BUILTIN_ARGS);
void F_TexturegroupGetTextures(PW_BUILTIN_ARGS);
void F_TexturegroupGetSprites(PW_BUILTIN_ARGS);
void F_TexturegroupGetFonts(PW_BUILTIN_ARGS);
void F_TexturegroupGetTilesets(PW_BUILTIN_ARGS);
void F_TexturegroupLoad(PW_BUILTIN_ARGS);
void F_TexturegroupUnload(PW_BUILTIN_ARGS);
void F_TexturegroupGetStatus(PW_BUILTIN_ARGS);
void F_TexturegroupSetMode(PW_BUILTIN_ARGS);
void F_TextureDebugMessages(PW_BUILTIN_ARGS);

// Fonts (Function_ResourceFont.cpp).
void F_FontSetCacheSize(PW_BUILTIN_ARGS);
void F_FontExists(PW_BUILTIN_ARGS);
void F_FontGetName(PW_BUILTIN_ARGS);
void F_FontGetFontname(PW_BUILTIN_ARGS);
void F_FontGetSize(PW_BUILTIN_ARGS);
void F_FontGetBold(PW_BUILTIN_ARGS);
void F_FontGetItalic(PW_BUILTIN_ARGS);
void F_FontGetFirst(PW_BUILTIN_ARGS);
void F_FontGetLast(PW_BUILTIN_ARGS);
void F_FontAddEnableAA(PW_BUILTIN_ARGS);
void F_FontAddGetEnableAA(PW_BUILTIN_ARGS);
void F_FontAdd(PW_BUILTIN_ARGS);
void F_FontAddSprite(PW_BUILTIN_ARGS);
void F_FontAddSpriteExt(PW_BUILTIN_ARGS);
void F_FontReplaceSprite(PW_BUILTIN_ARGS);
void F_FontReplaceSpriteExt(PW_BUILTIN_ARGS);
void F_FontDelete(PW_BUILTIN_ARGS);

// Scripts and asset lookup (Function_ResourceAsset.cpp).
void F_ScriptExists(PW_BUILTIN_ARGS);
void F_ScriptGetName(PW_BUILTIN_ARGS);
void F_ScriptExecute(PW_BUILTIN_ARGS);
void F_ScriptExecuteExt(PW_BUILTIN_ARGS);
void F_AssetGetIndex(PW_BUILTIN_ARGS);
void F_AssetGetType(PW_BUILTIN_ARGS);
// tileset_get_name: registered by the layer family in its place, not in this family's table.
void F_TilesetGetName(PW_BUILTIN_ARGS);

// Paths (Function_ResourcePath.cpp).
void F_PathExists(PW_BUILTIN_ARGS);
void F_PathGetName(PW_BUILTIN_ARGS);
void F_PathGetLength(PW_BUILTIN_ARGS);
void F_PathGetKind(PW_BUILTIN_ARGS);
void F_PathGetClosed(PW_BUILTIN_ARGS);
void F_PathGetPrecision(PW_BUILTIN_ARGS);
void F_PathGetNumber(PW_BUILTIN_ARGS);
void F_PathGetPointX(PW_BUILTIN_ARGS);
void F_PathGetPointY(PW_BUILTIN_ARGS);
void F_PathGetPointSpeed(PW_BUILTIN_ARGS);
void F_PathGetX(PW_BUILTIN_ARGS);
void F_PathGetY(PW_BUILTIN_ARGS);
void F_PathGetSpeed(PW_BUILTIN_ARGS);
void F_PathSetKind(PW_BUILTIN_ARGS);
void F_PathSetClosed(PW_BUILTIN_ARGS);
void F_PathSetPrecision(PW_BUILTIN_ARGS);
void F_PathAdd(PW_BUILTIN_ARGS);
void F_PathDuplicate(PW_BUILTIN_ARGS);
void F_PathAssign(PW_BUILTIN_ARGS);
void F_PathAppend(PW_BUILTIN_ARGS);
void F_PathDelete(PW_BUILTIN_ARGS);
void F_PathAddPoint(PW_BUILTIN_ARGS);
void F_PathInsertPoint(PW_BUILTIN_ARGS);
void F_PathChangePoint(PW_BUILTIN_ARGS);
void F_PathDeletePoint(PW_BUILTIN_ARGS);
void F_PathClearPoints(PW_BUILTIN_ARGS);
void F_PathReverse(PW_BUILTIN_ARGS);
void F_PathMirror(PW_BUILTIN_ARGS);
void F_PathFlip(PW_BUILTIN_ARGS);
void F_PathRotate(PW_BUILTIN_ARGS);
void F_PathRescale(PW_BUILTIN_ARGS);
void F_PathShift(PW_BUILTIN_ARGS);

// Timelines (Function_ResourceTimeLine.cpp).
void F_TimelineExists(PW_BUILTIN_ARGS);
void F_TimelineGetName(PW_BUILTIN_ARGS);
void F_TimelineAdd(PW_BUILTIN_ARGS);
void F_TimelineDelete(PW_BUILTIN_ARGS);
void F_TimelineMomentClear(PW_BUILTIN_ARGS);
void F_TimelineClear(PW_BUILTIN_ARGS);
void F_TimelineMomentAdd(PW_BUILTIN_ARGS);
void F_TimelineMomentAddScript(PW_BUILTIN_ARGS);
void F_TimelineSize(PW_BUILTIN_ARGS);
void F_TimelineMaxMoment(PW_BUILTIN_ARGS);

// Objects (Function_ResourceObject.cpp).
void F_ObjectExists(PW_BUILTIN_ARGS);
void F_ObjectGetName(PW_BUILTIN_ARGS);
void F_ObjectGetSprite(PW_BUILTIN_ARGS);
void F_ObjectGetSolid(PW_BUILTIN_ARGS);
void F_ObjectGetVisible(PW_BUILTIN_ARGS);
void F_ObjectGetPersistent(PW_BUILTIN_ARGS);
void F_ObjectGetMask(PW_BUILTIN_ARGS);
void F_ObjectGetParent(PW_BUILTIN_ARGS);
void F_ObjectGetPhysics(PW_BUILTIN_ARGS);
void F_ObjectIsAncestor(PW_BUILTIN_ARGS);
void F_ObjectSetSprite(PW_BUILTIN_ARGS);
void F_ObjectSetSolid(PW_BUILTIN_ARGS);
void F_ObjectSetVisible(PW_BUILTIN_ARGS);
void F_ObjectSetPersistent(PW_BUILTIN_ARGS);
void F_ObjectSetMask(PW_BUILTIN_ARGS);
void F_ObjectSetParent(PW_BUILTIN_ARGS);
void F_ObjectAdd(PW_BUILTIN_ARGS);
void F_ObjectDelete(PW_BUILTIN_ARGS);
void F_ObjectEventClear(PW_BUILTIN_ARGS);
void F_ObjectEventAdd(PW_BUILTIN_ARGS);

// Rooms (Function_ResourceRoom.cpp).
void F_RoomExists(PW_BUILTIN_ARGS);
void F_RoomGetName(PW_BUILTIN_ARGS);
void F_RoomSetWidth(PW_BUILTIN_ARGS);
void F_RoomSetHeight(PW_BUILTIN_ARGS);
void F_RoomSetCaption(PW_BUILTIN_ARGS);
void F_RoomSetPersistent(PW_BUILTIN_ARGS);
void F_RoomSetBackgroundColour(PW_BUILTIN_ARGS);
void F_RoomSetViewport(PW_BUILTIN_ARGS);
void F_RoomGetViewport(PW_BUILTIN_ARGS);
void F_RoomSetViewEnabled(PW_BUILTIN_ARGS);
void F_RoomAdd(PW_BUILTIN_ARGS);
void F_RoomDuplicate(PW_BUILTIN_ARGS);
void F_RoomAssign(PW_BUILTIN_ARGS);
void F_RoomInstanceAdd(PW_BUILTIN_ARGS);
void F_RoomInstanceClear(PW_BUILTIN_ARGS);
void F_RoomGetCamera(PW_BUILTIN_ARGS);
void F_RoomSetCamera(PW_BUILTIN_ARGS);

// Sequences and animation curves (Function_ResourceSequence.cpp).
void F_SequenceLength(PW_BUILTIN_ARGS);
void F_SequenceFps(PW_BUILTIN_ARGS);
void F_SequenceLoopmode(PW_BUILTIN_ARGS);
void F_SequenceName(PW_BUILTIN_ARGS);
void F_SequenceGetLength(PW_BUILTIN_ARGS);
void F_SequenceGetFps(PW_BUILTIN_ARGS);
void F_SequenceGetLoopmode(PW_BUILTIN_ARGS);
void F_SequenceGetName(PW_BUILTIN_ARGS);
void F_SequenceGetTracks(PW_BUILTIN_ARGS);
void F_SequenceTrackGetName(PW_BUILTIN_ARGS);
void F_SequenceTrackGetType(PW_BUILTIN_ARGS);
void F_SequenceTrackGetAnimcurves(PW_BUILTIN_ARGS);
void F_SequenceTrackGetNumkeyframes(PW_BUILTIN_ARGS);
void F_SequenceTrackGetKeyframe(PW_BUILTIN_ARGS);
void F_SequenceTrackGetTracks(PW_BUILTIN_ARGS);
void F_AnimcurveGet(PW_BUILTIN_ARGS);
void F_AnimcurveGetChannel(PW_BUILTIN_ARGS);
void F_AnimcurveGetChannelIndex(PW_BUILTIN_ARGS);
void F_AnimcurveChannelEvaluate(PW_BUILTIN_ARGS);
void F_SequenceCreate(PW_BUILTIN_ARGS);
void F_SequenceDestroy(PW_BUILTIN_ARGS);
void F_SequenceGet(PW_BUILTIN_ARGS);
void F_SequenceExists(PW_BUILTIN_ARGS);
void F_AnimcurveCreate(PW_BUILTIN_ARGS);
void F_AnimcurveDestroy(PW_BUILTIN_ARGS);
void F_AnimcurveExists(PW_BUILTIN_ARGS);
void F_AnimcurveChannelNew(PW_BUILTIN_ARGS);
void F_AnimcurvePointNew(PW_BUILTIN_ARGS);
void F_SequenceKeyframeNew(PW_BUILTIN_ARGS);
void F_SequenceKeyframedataNew(PW_BUILTIN_ARGS);
void F_SequenceTrackNew(PW_BUILTIN_ARGS);
void F_SequenceGetObjects(PW_BUILTIN_ARGS);
void F_SequenceInstanceOverrideObject(PW_BUILTIN_ARGS);

// Effects and layer effects (Function_ResourceEffect.cpp).
void F_FxCreate(PW_BUILTIN_ARGS);
void F_FxGetName(PW_BUILTIN_ARGS);
void F_FxGetParameterNames(PW_BUILTIN_ARGS);
void F_FxGetParameter(PW_BUILTIN_ARGS);
void F_FxGetParameters(PW_BUILTIN_ARGS);
void F_FxGetSingleLayer(PW_BUILTIN_ARGS);
void F_FxSetParameter(PW_BUILTIN_ARGS);
void F_FxSetParameters(PW_BUILTIN_ARGS);
void F_FxSetSingleLayer(PW_BUILTIN_ARGS);
void F_LayerSetFx(PW_BUILTIN_ARGS);
void F_LayerGetFx(PW_BUILTIN_ARGS);
void F_LayerClearFx(PW_BUILTIN_ARGS);
void F_LayerEnableFx(PW_BUILTIN_ARGS);
void F_LayerFxIsEnabled(PW_BUILTIN_ARGS);

// Asset tags (Function_ResourceTag.cpp).
void F_TagGetAssetIds(PW_BUILTIN_ARGS);
void F_TagGetAssets(PW_BUILTIN_ARGS);
void F_AssetGetTags(PW_BUILTIN_ARGS);
void F_AssetAddTags(PW_BUILTIN_ARGS);
void F_AssetRemoveTags(PW_BUILTIN_ARGS);
void F_AssetHasTags(PW_BUILTIN_ARGS);
void F_AssetHasAnyTag(PW_BUILTIN_ARGS);
void F_AssetClearTags(PW_BUILTIN_ARGS);

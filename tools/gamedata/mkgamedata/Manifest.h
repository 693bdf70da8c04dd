// The game data manifest: the text tables of game/data/ (objects, sprites, sounds, fonts, paths, rooms) read into
// rows, each remembering where it came from, and checked on their own (names, indices, parents, sizes).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace manifest
{

// A refusal: the message names the file and line (or the compiled name) at fault.
class ManifestError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

struct ObjectRow
{
    std::string where; // "objects.tsv:12"
    int32_t index = -1;
    std::string name, parent;
    int32_t depth = 0;
    bool persistent = false, visible = true, solid = false;
    std::string sprite, mask; // sprite names, empty for none
};

struct SpriteRow
{
    std::string where;
    int32_t index = -1;
    std::string name;
    int32_t width = 0, height = 0, xorigin = 0, yorigin = 0, frames = 0;
    std::string shape, collision; // collision: "rect" or "precise"
};

struct SoundRow
{
    std::string where;
    int32_t index = -1;
    std::string name, synth;
    double seconds = 0;
    bool loop = false;
};

struct FontRow
{
    std::string where;
    int32_t index = -1;
    std::string name, face;
    int32_t size = 0;
    bool bold = false;
    int32_t first = 32, last = 126;
};

struct PathPoint
{
    float x = 0, y = 0, speed = 100;
};
struct PathRow
{
    std::string where;
    int32_t index = -1;
    std::string name;
    bool smooth = false, closed = true;
    int32_t precision = 4;
    std::vector<PathPoint> points;
};

struct RoomView
{
    int32_t view = 0;
    bool shown = true; // visible when the room starts
    int32_t xview = 0, yview = 0, wview = 0, hview = 0, xport = 0, yport = 0, wport = 0, hport = 0;
    // How close the followed instance may come to the view's edges before the view moves; half the view's size
    // keeps it at the centre.
    int32_t hborder = 32, vborder = 32;
    std::string follow; // object name or empty
};
struct RoomInstance
{
    std::string where;
    std::string object;
    int32_t x = 0, y = 0;
    double xscale = 1, yscale = 1;
};
struct RoomFile
{
    std::string where; // the file
    std::string name;
    int32_t order = 0; // place in the room order; also the room's index
    int32_t width = 0, height = 0, speed = 60;
    uint32_t colour = 0;
    bool viewsEnabled = false;
    int32_t waterLine = -1; // the sea's surface: the sky is drawn above it and the sea below; -1 none
    std::vector<RoomView> views;
    std::vector<RoomInstance> instances;
};

// A row of art.tsv: the SVG a sprite is drawn from (a file of art/ without ".svg"; empty: the sprite's own file
// art/<sprite>.svg when there is one, else the family template art/<shape>.svg) and the template's parameters.
struct ArtRow
{
    std::string where;
    std::string sprite, source;
    std::vector<std::pair<std::string, std::string>> params; // in the row's order
};

// The art of a manifest: the folder of its SVG files and the parameters of art.tsv by sprite name.
struct ArtLibrary
{
    std::string folder; // <manifest>/art; empty when the manifest was not read from a folder
    std::map<std::string, ArtRow> rows;
};

// The whole manifest, tables indexed by their index column (an empty slot is std::nullopt).
struct Manifest
{
    std::string displayName; // the game's name as players see it (the window's title)
    std::vector<std::optional<ObjectRow>> objects;
    std::vector<std::optional<SpriteRow>> sprites;
    std::vector<std::optional<SoundRow>> sounds;
    std::vector<std::optional<FontRow>> fonts;
    std::vector<std::optional<PathRow>> paths;
    std::vector<RoomFile> rooms; // in room order
    ArtLibrary art;

    int32_t FindObject(const std::string& name) const;
    int32_t FindSprite(const std::string& name) const;
    int32_t FindRoom(const std::string& name) const;
};

// Parsers of one table's text (`file` names it in messages). Throw ManifestError naming the line: a malformed row, a
// duplicate index or name, a zero size or frame count, an unknown synthesised sound or path shape.
void ParseObjects(const std::string& text, const std::string& file, Manifest& m);
void ParseSprites(const std::string& text, const std::string& file, Manifest& m);
void ParseSounds(const std::string& text, const std::string& file, Manifest& m);
void ParseFonts(const std::string& text, const std::string& file, Manifest& m);
void ParsePaths(const std::string& text, const std::string& file, Manifest& m);
RoomFile ParseRoom(const std::string& text, const std::string& file);
// art.tsv: sprite, source (or "-"), parameters ("key=value" separated by spaces, or "-"), reason. Refuses a malformed
// row, a duplicate sprite, a parameter without "=".
void ParseArt(const std::string& text, const std::string& file, ArtLibrary& art);

// game.tsv: key, value, reason; the one key is display_name.
void ParseGame(const std::string& text, const std::string& file, Manifest& m);

// Reads every table of a manifest folder (game.tsv, objects.tsv, sprites.tsv, sounds.tsv, fonts.tsv, paths.tsv,
// rooms/*.room, art.tsv and the art folder's place) and checks it as a whole (CheckManifest). Throws ManifestError.
Manifest LoadManifest(const std::string& folder);

// Checks across tables: unknown or cyclic parents, an object's sprite or mask missing from sprites.tsv, a room
// instance of an unknown object, a view following an unknown object, two rooms sharing a name or an order, an art row
// of a sprite sprites.tsv lacks.
void CheckManifest(Manifest& m);

} // namespace manifest

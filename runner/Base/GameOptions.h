// The game options of the loaded game ("OPTN"), which the option reader fills.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The game option bits, numbered as the new layout's flag word numbers them (the old layout's words map onto them).
enum class GameOptionBit : uint8_t
{
    FullScreen = 0, // forced off by "-inawindow"; nothing else reads it
    Option1 = 1,
    Audio = 2, // off: no audio device and "AGRP" is not read
    Option3 = 3,
    ShowCursor = 4, // the system cursor is shown over the window
    Option5 = 5,
    Option6 = 6,
    Option8 = 8,
    FullScreenSwitching = 9, // Alt+Enter toggles full screen
    Option10 = 10,
    Option11 = 11,
    Option12 = 12,
    Option13 = 13,
    Option14 = 14,
    FreezeWhenInactive = 15, // a step stops after input while the window is not active
    Option16 = 16,
    Option17 = 17,
    Option18 = 18,
    Option20 = 20,
    AbortOnAllErrors = 21, // every runtime error ends the game
    Option22 = 22,
    Option23 = 23,
    Option24 = 24,
    Option25 = 25,
    InclusiveCollisionEdges = 27, // point tests put the right and bottom limit at the edge + 1
    NoFileSandbox = 28,           // file names outside the game and save folders are allowed
    CopyOnWriteArrays = 29,       // writing to an array another owner holds copies it first
};

// The game options of the loaded game (runner globals).
struct GameOptions
{
    uint32_t flags = 0;
    int32_t valueA = 100;
    uint32_t windowColour = 0xFFFFFFFF; // 0xBBGGRR with alpha 0xFF
    int32_t valueB = 0;
    int32_t valueC = 0;
    const uint8_t* data = nullptr; // the data offset, resolved into the image
    int32_t valueD = 255;
    // Set to 1 by every reset, unless "-noerrors" was given: the command line's choice outlives the reset.
    bool showErrorDialog = true;
    // Named constants other than the runner's own ("@@SleepMargin", "@@DrawColour"), in file order.
    std::vector<std::pair<std::string, std::string>> constants;
    int32_t versionMajor = 0; // "VersionMajor"
    int32_t versionMinor = 0; // "VersionMinor"
    bool drawColourSet = false;
    uint32_t drawColour = 0; // "@@DrawColour": the draw colour and the default draw colour

    bool Has(GameOptionBit bit) const { return flags >> unsigned(bit) & 1; }
    void Set(GameOptionBit bit, bool on) { flags = on ? flags | 1u << unsigned(bit) : flags & ~(1u << unsigned(bit)); }
};
extern GameOptions g_GameOptions;

// The game data's version-2 flag (header major version 2 or more): layers, cameras and views through cameras.
// Fixed at load (defined with the rooms, Room/Room_Class.cpp).
extern bool g_RoomLayersEnabled;

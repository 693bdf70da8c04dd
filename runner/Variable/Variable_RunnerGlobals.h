// Runner globals and their start-up defaults: what exists before the entry point runs, and who owns each global.
#pragma once

#include <cstdint>

// Start-up state of the runner's globals, in the order the runner establishes them. "here" marks what this file (or
// the object layer it calls) sets up; every other row names the subsystem that defines the global and the state it
// must have at start-up, so that the owner only fills it in.
//
// clang-format off
//  global (owner)                                     start-up state                                          status
//  -------------------------------------------------  ------------------------------------------------------  ----------------
//  special-opcode / object-runtime map (interpreter)  Robin Hood map of 128 entries                           interpreter
//  instance id map (instances)                        chained hash of 512 buckets keyed by instance id        instances
//  g_ObjectSlotTable (object layer)                   128 empty entries; free stack 127..0; hint 0            here
//  g_GCGenerations[5] (collector)                     remembered sets of 16, empty roots/ranges, ratio 4096   here
//  map of the `method` built-in (type built-ins)      Robin Hood map of 8 entries (16-byte entries)           built-ins
//  surface map (drawing)                              chained hash of 128 buckets                             drawing
//  the two name arrays of the variable tables         capacity 8 each                                         name tables
//  registry of code buffers (code objects)            Robin Hood map of 8 entries                             code objects
//  external-library default argument-type name        first name of its type-name table                       extensions
//  GPU render-state manager (graphics)                default render and sampler states                       graphics
//  sprite name map (sprites)                          Robin Hood map of 128 entries                           sprites
//  runner pending-instance lists (step)               three pointer lists of capacity 32, one int list of 32  step
//  global time sources (time sources)                 kinds 0, 1 and 2                                        time sources
//  game-speed timer (main loop)                       reset                                                   main loop
//  camera manager (rooms)                             camera list of 1, 9 camera slots, count 1, cache -1     rooms
//  g_RandomState (random generator)                   16 words from seed 0, index 0                           here (check)
//  physics body map (physics)                         chained hash of 1024 buckets                            physics
//  sequence track map (sequences)                     Robin Hood map; the 32-byte record beside it cleared    sequences
//  filter and effect layer map (effects)              Robin Hood map of 128 with its release callback         effects
//  input state record (input)                         zero except one 64-bit field, -1                        input
//  audio globals (audio)                              empty owning arrays; audio id counter 400001            audio
//  view rendering (rooms)                             16 records, each constructed                            rooms
//  default font name (text)                           string record "Times New Roman", count 1                text
//  high-score table (files)                           default player name "<nobody>", count 1                 files
//  render-target stack (graphics)                     8 empty levels                                          graphics
//  render-state cache (graphics)                      copies of the default block and four flags              graphics
//  online multiplayer endpoints (rollback)            API and front-end host for production, staging, test    rollback
//  collision pair map (event dispatch)                hash map of 8 buckets, maximum load factor 1            dispatch
//  vertex format map (graphics)                       chained hash of 128 buckets                             graphics
//  physics joint map (physics)                        chained hash of 512 buckets                             physics
//  rollback input map (rollback)                      hash map of 8 buckets, maximum load factor 1            rollback
//  rollback timing widths (rollback)                  bit lengths of 500, 250, 16000: 9, 8, 14                Runner_BitLength
//  rollback game state (rollback)                     player id -1, counter 0, id -1, setting 3, flags 0 1 1  rollback
//  rollback connection state names (rollback)         "INTERRUPTED", "RESUMED", "DISCONNECTED"                rollback
//  audio capture activation (audio)                   completion object, no client yet                        audio
// clang-format on
//
// The compiled-game descriptor is made by RunnerLoadGame and filled by CompiledGameDescriptor_Init (start-up);
// Runner_FreeLoadedGame (shutdown) frees the path table, the timeline store, the descriptor and the debug image.

// Establishes the defaults marked "here": the object slot table, the five generations, the random generator's
// default state, and the breakpoint table. Safe to call again (a restart).
void Runner_InitGlobals();

// Number of bits of v (1 for 0 and 1): count = 1, then one more per halving while v > 1.
int32_t Runner_BitLength(uint32_t v);

// The interpreter's breakpoint table: 256 entries of 32 bytes; an entry is free when its address is 0xFFFFFFFF.
struct BreakpointEntry
{
    uint32_t savedWord;
    uint64_t address;
    int32_t conditionSize;
    void* condition;
};
static_assert(sizeof(BreakpointEntry) == 32, "breakpoint entries are 32 bytes");
inline constexpr int32_t BREAKPOINT_TABLE_SIZE = 256;
extern BreakpointEntry g_Breakpoints[BREAKPOINT_TABLE_SIZE];
extern int32_t g_BreakpointCount;
// Every entry: first field 0, address 0xFFFFFFFF; the count becomes 0.
void Breakpoints_Reset();

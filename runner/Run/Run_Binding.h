// Binding the compiled game to the loaded game data: the descriptor of this run, the code table in the file's code
// order, variable and function names to ids, scripts and object events to their code.
#pragma once

#include "VM/VM_Descriptor.h"

#include <cstdint>
#include <string>
#include <vector>

struct LoadedGame;

// The compiled-game descriptor of this run: built from the registrations at the start of each load, freed at
// shutdown.
extern CompiledGameDescriptor g_CompiledGame;

// Builds g_CompiledGame from the compiled game's registrations (an earlier one is freed first). False with the
// reason when two compiled functions share a name or a reference has no name.
bool Binding_BuildDescriptor(std::string& error);
// Frees it (shutdown).
void Binding_FreeDescriptor();

// True when the program carries compiled code for the game: code indices then name compiled functions.
bool Binding_IsCompiled();

// Before the chunks are read: the run's code table. A compiled game's table is the descriptor's, reordered to the
// file's code order when the file names its code ("CODE" entries): code index i of the file runs the compiled
// function whose name is exactly entry i's name, so a file built against another order still runs the right code.
// A name without a compiled function fails ("Error on load\nUnable to find compiled code %s\n"), unless no name of
// the file is a compiled function: that file is a byte-code game, run on the interpreter without the compiled game
// (the descriptor is freed for the run). Also sets whether the game has code and its number of code entries. False
// with the reason.
bool Binding_LinkCodeTable(const LoadedGame& game, std::string& error);
// The run's code table in file order (empty when the game is not compiled).
const std::vector<struct CodeTableEntry>& Binding_CodeTable();

// Before the chunks too: sizes the variable tables from the descriptor's counts and gives every global name its id
// (nothing when the compiled code names no variables, so the tables the variable chunk made stay as they are).
void Binding_BindGlobals();
// After the chunks: every other variable name of the compiled code gets its id, every function name its function id,
// every compiled code record its id; scripts whose code index is not in the table are bound by name
// ("pwl_Script_<name>", then "pwl_GlobalScript_<name>", then the stored name itself when it carries a prefix); every
// object event gets its code object. False with "Error on load\nUnable to find function <name>\n" for the first
// function name that does not resolve; the game must then not start.
bool Binding_BindNames(std::string& error);
// Forgets the run's table (shutdown): the code table pointers become null.
void Binding_Reset();

// Game built-in variables: script arguments, game identity and folders, score, lives and health with their captions,
// and the engine values; the hooks they share with the input and time built-ins.
#include "Run/Run_GameVars.h"

#include "RoomRender/Room_Draw.h"

#include "Value/Value_Array.h"
#include "Value/Value_Conversions.h"
#include "Value/Value_Error.h"
#include "VM/VM_RunCode.h"
#include "VM/VM_Exec.h"
#include "Value/RValue.h"
#include "Value/RefString.h"
#include "Variable/Variable_Builtin.h"
#include "Host/Files/FileSystem.h"
#include "Graphics/Graphics_Device.h"
#include "Host/Files/Files.h"
#include "Object/Object_Class.h"
#include "Platform/Console.h"
#include "Run/Run_CommandLine.h"
#include "Run/Run_Error.h"
#include "Instance/Instance_Dispatch.h"
#include "Run/Run_GameVarsInternal.h"
#include "Run/Run_Main.h"
#include "Base/GamePaths.h"
#include "Run/Run_Window.h"
#include "Font/Font_RunTime.h"

#include <cstdlib>
#include <string>

// Becomes true on every write of show_score, even one that stores false; GameVars_Reset clears it.
bool g_ScoreDisplaySet = false;

namespace
{

// The size given to BuiltinIndex_Element when a script writes argument[n]. Reads of argument[n]
// are bounded by the number of arguments passed instead.
constexpr int32_t kArgumentSlots = 16;
constexpr const char* kArgumentMissing = "illegal access of argument, argument is not provided to script";

// ---- Arguments ----

// The arguments of the running call: the interpreted call's while the interpreter runs, else the compiled one's. A
// slot past the argument array is null (writes beyond it are refused).
int32_t ArgumentCount()
{
    return VM_ArgumentCount();
}

RValue* ArgumentSlot(int32_t n)
{
    return VM_ArgumentSlot(n);
}

// Reads argument[n] strictly: with three arguments passed, indices 0 to 2 give a value and 3 or -1
// is reported as an error. The getter argument3 differs, as it yields undefined in the same case.
bool GetArgument(QoObjectBase*, int32_t index, RValue* out)
{
    // The range test comes first, so ArgumentSlot is not called with a negative index or one past
    // the passed arguments.
    RValue* slot = index >= 0 && index < ArgumentCount() ? ArgumentSlot(index) : nullptr;
    if (!slot)
    {
        Error_Report("%s", kArgumentMissing);
        return false;
    }
    *out = *slot;
    return true;
}

// The count of passed arguments is not tested here, unlike in GetArgument. With two arguments
// passed, a write to argument[5] goes through as long as ArgumentSlot yields a slot for it.
bool SetArgument(QoObjectBase*, int32_t index, const RValue* value)
{
    // Beyond the argument array there is nothing to write: the write is refused rather than landing elsewhere.
    RValue* slot = ArgumentSlot(BuiltinIndex_Element(index, kArgumentSlots));
    if (!slot)
    {
        Error_Report("%s", kArgumentMissing);
        return false;
    }
    *slot = *value;
    return true;
}

// Serves argument0 to argument15, one instance per slot. An argument that was not passed reads as
// undefined and counts as success: with two arguments, argument1 has its value, while argument2
// fails the test 2 < 2 and gives undefined.
template <int32_t N> bool GetArgumentN(QoObjectBase* self, int32_t index, RValue* out)
{
    RValue* slot = N < ArgumentCount() ? ArgumentSlot(N) : nullptr;
    if (!slot)
    {
        out->SetUndefined();
        return true;
    }
    // N has already chosen the argument, so the index does not choose it here; it goes on to
    // Variable_ReadSlot together with self.
    return Variable_ReadSlot(out, slot, self, index, false, false);
}

// Writes slot N without asking how many arguments were passed; the one refusal is a null slot. The
// index is passed on to Variable_WriteSlot, as in the matching getter.
template <int32_t N> bool SetArgumentN(QoObjectBase* self, int32_t index, const RValue* value)
{
    RValue* slot = ArgumentSlot(N);
    if (!slot)
    {
        Error_Report("%s", kArgumentMissing);
        return false;
    }
    Variable_WriteSlot(slot, value, self, index);
    return true;
}

bool GetArgumentCount(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(ArgumentCount());
    return true;
}

bool GetArgumentRelative(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_ArgumentRelative ? 1 : 0);
    return true;
}

// ---- Identity and folders ----

const GameHeader& Header()
{
    // Returned by reference from the loaded game, so each getter sees the header as it stands when
    // the script reads the variable.
    return g_LoadedGame.firstPass.header;
}

bool GetDebugMode(QoObjectBase*, int32_t, RValue* out)
{
    // The lowest bit of quiet is inverted: quiet 1 or 3 gives 0, quiet 0 or 2 gives 1. The other
    // bits have no influence.
    out->SetReal((Header().quiet & 1) ? 0 : 1);
    return true;
}

bool GetGameId(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(Header().gameId);
    return true;
}

bool GetProjectName(QoObjectBase*, int32_t, RValue* out)
{
    // A null name is turned into the empty text before it reaches SetString.
    out->SetString(Header().gameName ? Header().gameName : "");
    return true;
}

bool GetDisplayName(QoObjectBase*, int32_t, RValue* out)
{
    const char* name = Header().displayName;
    // The fallback title stands in for an empty name as well as for a null one; the project name
    // above has no such title.
    out->SetString(name && *name ? name : "Made with Plinthwork");
    return true;
}

void SetFolder(RValue* out, std::string_view folder)
{
    out->SetString(GameVars_FolderText(folder).c_str());
}

bool GetSaveId(QoObjectBase*, int32_t, RValue* out)
{
    SetFolder(out, Run_GetSavePrePend());
    return true;
}

bool GetWorkingDirectory(QoObjectBase*, int32_t, RValue* out)
{
    SetFolder(out, Variable_WorkingDirectory());
    return true;
}

bool GetProgramDirectory(QoObjectBase*, int32_t, RValue* out)
{
    SetFolder(out, Host::ProgramDirectory());
    return true;
}

std::string TempFolder()
{
    return Host::TempDirectory();
}

bool GetTempDirectory(QoObjectBase*, int32_t, RValue* out)
{
    SetFolder(out, TempFolder());
    return true;
}

// ---- Score, lives, health ----

// Run-state numbers read as they are and written rounded (score, cursor_sprite).
template <auto Field> bool GetRounded(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_RunState.*Field);
    return true;
}

template <auto Field> bool SetRounded(QoObjectBase*, int32_t, const RValue* value)
{
    g_RunState.*Field = BuiltinValue_Rounded(value);
    return true;
}

// Performs one subtype of the Other event; the lives and health setters call it when their value
// runs out.
void PerformForAll(int32_t subtype)
{
    PerformEventForAll(static_cast<int32_t>(EventType::Other), subtype);
}

bool GetLives(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_RunState.lives);
    return true;
}

// The event fires on the crossing from positive to below 1, not on every low value: 3 to 0 fires
// it, 0 to -1 does not. The value is rounded first, so writing 0.4 over 1 stores 0 and fires.
bool SetLives(QoObjectBase*, int32_t, const RValue* value)
{
    double previous = g_RunState.lives;
    int32_t lives = BuiltinValue_Rounded(value);
    // Stored before the event is performed, so its handlers read the new count. A handler that
    // writes lives again is compared with this value, not with the one before it.
    g_RunState.lives = lives;
    if (previous > 0 && lives < 1) PerformForAll(EVENT_OTHER_NO_MORE_LIVES);
    return true;
}

bool GetHealth(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_RunState.health);
    return true;
}

// Health is kept as a real and not rounded, so its limit is 0 where that of lives is 1: going from
// 100 to 0.5 fires nothing, and from 0.5 to 0 fires the event. A further write at or below 0 stays
// silent.
bool SetHealth(QoObjectBase*, int32_t, const RValue* value)
{
    double previous = g_RunState.health;
    double health = BuiltinValue_Real(value);
    // As with lives, the new value must be in place before the handlers run.
    g_RunState.health = health;
    if (previous > 0 && health <= 0) PerformForAll(EVENT_OTHER_NO_MORE_HEALTH);
    return true;
}

template <bool RunState::*Flag> bool GetShowFlag(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_RunState.*Flag ? 1 : 0);
    return true;
}

template <bool RunState::*Flag> bool SetShowFlag(QoObjectBase*, int32_t, const RValue* value)
{
    g_RunState.*Flag = BuiltinValue_FlagAtLeastOne(value);
    // Flag is a template argument, so this holds in the show_score instance alone; writes of
    // show_lives and show_health leave the mark untouched.
    if (Flag == &RunState::showScore) g_ScoreDisplaySet = true;
    return true;
}

template <RValue RunState::*Caption> bool GetCaption(QoObjectBase*, int32_t, RValue* out)
{
    // Three things must hold before the record is handed out: the value is a string, it has a
    // record, and the record has text. The kind is tested first because pRefString has meaning for
    // strings alone.
    const RValue& caption = g_RunState.*Caption;
    // A caption that has no text yet reads as the empty text.
    if (caption.Is(ValueKind::String) && caption.pRefString && caption.pRefString->Get())
        out->SetFromStringRecord(caption.pRefString);
    else
        out->SetString("");
    return true;
}

// Whatever is written ends up as a string, which is the kind GetCaption looks for. Writing the
// number 5 stores its text form, so the caption does not read back as empty.
template <RValue RunState::*Caption> bool SetCaption(QoObjectBase*, int32_t, const RValue* value)
{
    RValue& caption = g_RunState.*Caption;
    if (value->Is(ValueKind::String))
        caption = *value; // shares the record
    else
        caption.SetString(GameVars_ValueText(*value).c_str());
    return true;
}

// ---- Engine values ----

bool GetErrorLast(QoObjectBase*, int32_t, RValue* out)
{
    out->SetString(Error_LastText().c_str());
    return true;
}

bool SetErrorLast(QoObjectBase*, int32_t, const RValue* value)
{
    Error_SetLastText(GameVars_ValueText(*value));
    return true;
}

bool GetApplicationSurface(QoObjectBase*, int32_t, RValue* out)
{
    // Must stay ahead of the read below, so that the value handed out is the one that stands after
    // this call.
    AppSurface_Named();
    out->SetReal(static_cast<int32_t>(g_RunState.applicationSurface));
    return true;
}

bool GetDisplayAA(QoObjectBase*, int32_t, RValue* out)
{
    out->SetReal(g_Graphics.aaSupported);
    return true;
}

bool GetFontTexturePageSize(QoObjectBase*, int32_t, RValue* out)
{
    // Handed out as a 64-bit integer, where application_surface and display_aa are given as reals.
    out->SetInt64(Font_TexturePageSize());
    return true;
}

bool SetFontTexturePageSize(QoObjectBase*, int32_t, const RValue* value)
{
    // The cast is there because QoGetInt32 takes a pointer to a non-const value.
    Font_SetTexturePageSize(QoGetInt32(const_cast<RValue*>(value), 0));
    return true;
}

// A row holds the script's name, the getter and the setter; a null setter stands where there is no
// function to take a write, as for game_id. The table has static storage, so pointers to it stay
// valid after GameVars_Provide returns.
constexpr BuiltinVariableDef kGameVars[] = {
    {"argument_relative", GetArgumentRelative, nullptr},
    {"argument", GetArgument, SetArgument},
    {"argument0", GetArgumentN<0>, SetArgumentN<0>},
    {"argument1", GetArgumentN<1>, SetArgumentN<1>},
    {"argument2", GetArgumentN<2>, SetArgumentN<2>},
    {"argument3", GetArgumentN<3>, SetArgumentN<3>},
    {"argument4", GetArgumentN<4>, SetArgumentN<4>},
    {"argument5", GetArgumentN<5>, SetArgumentN<5>},
    {"argument6", GetArgumentN<6>, SetArgumentN<6>},
    {"argument7", GetArgumentN<7>, SetArgumentN<7>},
    {"argument8", GetArgumentN<8>, SetArgumentN<8>},
    {"argument9", GetArgumentN<9>, SetArgumentN<9>},
    {"argument10", GetArgumentN<10>, SetArgumentN<10>},
    {"argument11", GetArgumentN<11>, SetArgumentN<11>},
    {"argument12", GetArgumentN<12>, SetArgumentN<12>},
    {"argument13", GetArgumentN<13>, SetArgumentN<13>},
    {"argument14", GetArgumentN<14>, SetArgumentN<14>},
    {"argument15", GetArgumentN<15>, SetArgumentN<15>},
    {"argument_count", GetArgumentCount, nullptr},
    {"debug_mode", GetDebugMode, nullptr},
    {"score", GetRounded<&RunState::score>, SetRounded<&RunState::score>},
    {"lives", GetLives, SetLives},
    {"health", GetHealth, SetHealth},
    {"game_id", GetGameId, nullptr},
    {"game_display_name", GetDisplayName, nullptr},
    {"game_project_name", GetProjectName, nullptr},
    {"game_save_id", GetSaveId, nullptr},
    {"working_directory", GetWorkingDirectory, nullptr},
    {"temp_directory", GetTempDirectory, nullptr},
    {"program_directory", GetProgramDirectory, nullptr},
    {"cursor_sprite", GetRounded<&RunState::cursorSprite>, SetRounded<&RunState::cursorSprite>},
    {"show_score", GetShowFlag<&RunState::showScore>, SetShowFlag<&RunState::showScore>},
    {"show_lives", GetShowFlag<&RunState::showLives>, SetShowFlag<&RunState::showLives>},
    {"show_health", GetShowFlag<&RunState::showHealth>, SetShowFlag<&RunState::showHealth>},
    {"caption_score", GetCaption<&RunState::captionScore>, SetCaption<&RunState::captionScore>},
    {"caption_lives", GetCaption<&RunState::captionLives>, SetCaption<&RunState::captionLives>},
    {"caption_health", GetCaption<&RunState::captionHealth>, SetCaption<&RunState::captionHealth>},
    {"error_last", GetErrorLast, SetErrorLast},
    {"application_surface", GetApplicationSurface, nullptr},
    {"font_texture_page_size", GetFontTexturePageSize, SetFontTexturePageSize},
    {"display_aa", GetDisplayAA, nullptr},
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(sizeof kGameVars / sizeof kGameVars[0] == 41, "every game built-in of this file is listed");

} // namespace

// A string that has no text gives the empty text and does not reach String_AppendValue, which is
// kept for the other kinds. The caption setters and error_last share this conversion.
std::string GameVars_ValueText(const RValue& value)
{
    if (const char* text = value.GetString()) return text;
    if (value.Is(ValueKind::String)) return std::string();
    TextBuilder text;
    String_AppendValue(&text, value);
    return text.Text();
}

void GameVars_Provide()
{
    Variable_ProvideBuiltins(kGameVars, static_cast<int32_t>(sizeof kGameVars / sizeof kGameVars[0]));
    GameVars_ProvideInputAndTime();
}

std::string GameVars_FolderText(std::string_view folder)
{
    std::string text(folder);
    // The test for empty comes first because back() on an empty string is undefined. "saves"
    // becomes "saves/", while "saves/" and "saves\" stay as they are.
    if (!text.empty() && text.back() != '/' && text.back() != '\\') text += '/';
    return text;
}

// The score, lives, health and captions live in g_RunState and are not written here.
void GameVars_Reset()
{
    Font_ResetSettings();
    g_ScoreDisplaySet = false;
}

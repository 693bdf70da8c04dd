// Fuzz target: arbitrary words as a block of byte code. Every input is refused by the check or runs to its end
// (an instruction budget stops endless loops), never a crash.
#include "Base/GamePaths.h"
#include "Path/Path_Main.h"
#include "Room/Room_Main.h"
#include "Run/Run_GameVars.h"
#include "Run/Run_Startup.h"
#include "Collector/Object_Protocol.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_Exception.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_Code.h"
#include "VM/VM_Exec.h"
#include "VM/VM_Ops.h"
#include "Value/Value_Error.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

void IgnoreReport(const char*) {}

std::string g_saveFolder;

void RemoveSaveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(g_saveFolder, ignored);
}

// The files the code writes (any name a number or a text makes) go into a save area of this run's own, removed at
// the end, never into the folder the fuzzer runs in, where later runs would find them.
void UseOwnSaveArea()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "pw-fuzz-bytecode-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    g_saveFolder = pattern;
    setenv("XDG_DATA_HOME", g_saveFolder.c_str(), 1);
    std::string error;
    if (!Run_SetupSaveArea("FuzzByteCode", error)) std::abort();
    std::atexit(&RemoveSaveFolder);
}

} // namespace

// Items a run holds when a fatal error stops it inside an instruction are not released (what the instruction had
// taken from the stack by then is not known): that is memory, not a fault, so this target looks for crashes only.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = []
    {
        Error_SetHandler(&IgnoreReport);
        UseOwnSaveArea();
        GameVars_Provide();
        Variable_InitBuiltins();
        Variable_CreateGlobalObject(64);
        InitPWLFunctions();
        return true;
    }();
    (void)once;
    if (size < 4 || size > (1u << 16)) return 0;

    const size_t words = size / 4;
    auto* code = new uint32_t[words];
    std::memcpy(code, data, words * 4);
    std::string reason;
    int32_t offset = 0;
    if (!VM_PrepareBlock(code, int32_t(words * 4), {0}, &reason, &offset))
    {
        delete[] code;
        return 0;
    }
    // Blocks whose wide items would sit 4 bytes off their alignment are only checked: the sanitizer builds that run
    // this target stop at such reads, which the interpreter makes by design.
    if (!VM_BlockIsAligned(code))
    {
        VM_FreeRegistry();
        delete[] code;
        return 0;
    }
    CCode* object = new CCode(0x7ffffff0, 0);
    object->m_pVM = new VMBuffer();
    object->m_pVM->m_code = code;
    object->m_pVM->m_size = int32_t(words * 4);
    object->m_pVM->m_ownsWords = true;
    g_ErrorSuppressed = true;
    VM_SetInstructionBudget(20000);
    // Nor may one built-in call ask for more than a megabyte (a text it repeats, a buffer it sizes): the engine allows
    // gigabytes, which an input reaches with one count, and the run's memory and time limits then stop it.
    VM_SetRequestCap(1 << 20);
    RValue result;
    try
    {
        VM_ExecCode(object, nullptr, nullptr, &result, nullptr, 0, nullptr);
    }
    catch (const QoPWLException&)
    {
    }
    result.Free();
    g_ExceptionUnwinding = false;
    g_ExceptionPending = false;
    VM_SetInstructionBudget(0);
    VM_SetRequestCap(0);
    VM_ForgetArrays();
    delete object;
    // Rooms and paths the code added go with the input (each input starts without any, and none is left for the exit):
    // a path kept from input to input could be doubled by each until the run's memory was gone.
    Room_FreeAll();
    Path_FreeAll();
    return 0;
}

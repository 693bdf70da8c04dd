// Interpreter benchmarks: each program as assembled byte code on the interpreter and written by hand in the game
// façade, in one run, beside Lua 5.4 and LuaJIT's interpreter running the programs a Lua programmer writes (loops are
// numeric `for`s), each result checked against Lua's. Recursive fib(30); a 5e7-iteration loop summing i mod 7
// (beside Lua's float and integer forms); 1,000 structs with x, y, hspeed, vspeed and alarm stepped 1,000 times; 1e6
// numbers turned to text (into an array sized by writing its last element first), joined with commas and split again.
#include "Collector/GC_Collect.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Collector/Object_Kinds.h"
#include "Value/Value_Array.h"
#include "Variable/Variable_Access.h"
#include "DataFile/DataFile.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Chunks.h"
#include "Run/Run_GameVars.h"
#include "Collector/Object_Protocol.h"
#include "Run/Run_Load.h"
#include "Run/Run_Startup.h"
#include "Script/Script_Main.h"
#include "VM/VM_Descriptor.h"
#include "VM/VM_FunctionTable.h"
#include "VM/VM_CodeObject.h"
#include "VM/VM_RunCode.h"
#include "Collector/Object_Struct.h"
#include "VM/VM_Runtime.h"
#include "VM/VM_Code.h"
#include "VM/VM_Exec.h"
#include "Collector/Object_Method.h"
#include "Variable/Variable_Builtin.h"
#include "Variable/Variable_Global.h"
#include "Collector/MemberNames.h"
#include "lib/Assembler.h"
#include "lib/GameDataWriter.h"
#include "pwl/pwl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// ---- The programs in the façade ----

pwl::Var x{"x"}, y{"y"}, hspeed{"hspeed"}, vspeed{"vspeed"}, alarm0{"alarm0"}, parts{"parts"};
pwl::Function string_fn{"string"}, string_join_ext{"string_join_ext"}, string_split{"string_split"},
    array_length{"array_length"}, new_array{"@@NewPWLArray@@"};

} // namespace

PWL_DECLARE_SCRIPT(bench_fib);
PWL_SCRIPT(bench_fib)
{
    if (args[0] < 2) return args[0];
    return bench_fib(args[0] - 1) + bench_fib(args[0] - 2);
}

PWL_SCRIPT(bench_loop)
{
    pwl::Value sum(0.0);
    for (pwl::Value i(0.0); i < args[0]; i += 1)
        sum += i % 7;
    return sum;
}

PWL_SCRIPT(bench_step)
{
    self[x] += self[hspeed];
    self[y] += self[vspeed];
    if (self[alarm0] > 0) self[alarm0] -= 1;
    return {};
}

PWL_SCRIPT(bench_text)
{
    self[parts] = new_array();
    const int n = int(args[0].real());
    // The last element first: arrays grow to exactly the index written, copying their storage, so filling one from
    // its start would copy it n times (both programs size it once).
    self[parts][n - 1] = pwl::Value(0.0);
    for (int i = 0; i < n; ++i)
        self[parts][i] = string_fn(pwl::Value(double(i)));
    pwl::Value joined = string_join_ext(pwl::Value(","), self[parts]);
    pwl::Value split = string_split(joined, pwl::Value(","));
    return array_length(split);
}

namespace
{

// ---- The same programs in Lua 5.4 ----

#ifndef PW_LUA_DIR
#error "PW_LUA_DIR names the folder of the Lua programs"
#endif

// What a Lua program reports for one run under an interpreter command ("lua5.4", or LuaJIT's interpreter
// "luajit -joff"): the milliseconds of CPU time (the least of three runs) and the program's result, measured once per
// program and command; 0 milliseconds when the command is not there.
struct LuaRun
{
    double ms = 0;
    double result = 0;
};

LuaRun LuaMilliseconds(const char* program, const char* interpreter = "lua5.4")
{
    static std::map<std::string, LuaRun> measured;
    const std::string command = std::string(interpreter) + " " + PW_LUA_DIR + "/" + program + ".lua 2>/dev/null";
    auto found = measured.find(command);
    if (found != measured.end()) return found->second;
    LuaRun best;
    for (int run = 0; run < 3; ++run)
    {
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) break;
        double ms = 0, result = 0;
        const bool read = std::fscanf(pipe, "%lf %lf", &ms, &result) == 2;
        if (pclose(pipe) != 0 || !read) break;
        if (best.ms == 0 || ms < best.ms) best.ms = ms;
        best.result = result;
    }
    measured[command] = best;
    return best;
}

double ThreadCpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Times the benchmark's loop on this thread's CPU clock (Start to Stop) and sets "lua_ms" and "vs_lua" (ours over
// Lua 5.4's), "vs_luajit_joff" (ours over LuaJIT's interpreter) and, for a program with an integer form (Lua's `%`
// on floats goes through fmod, on integers it does not), "vs_lua_int" and "vs_luajit_joff_int". Stop is given our
// program's result: a result that is not every Lua program's turns the benchmark into an error, since a faster wrong
// program proves nothing.
class VersusLua
{
  public:
    VersusLua(benchmark::State& state, const char* program, const char* integerForm = nullptr)
        : m_state(state), m_lua(LuaMilliseconds(program)), m_luajit(LuaMilliseconds(program, "luajit -joff")),
          m_luaInt(integerForm ? LuaMilliseconds(integerForm) : LuaRun{}),
          m_luajitInt(integerForm ? LuaMilliseconds(integerForm, "luajit -joff") : LuaRun{})
    {
    }
    void Start() { m_start = ThreadCpuMilliseconds(); }
    // After the loop (a branch's own teardown, small beside the loop, is counted too).
    void Stop(double result)
    {
        const double ours =
            (ThreadCpuMilliseconds() - m_start) / double(m_state.iterations() ? m_state.iterations() : 1);
        if (m_start == 0) return;
        Versus("lua_ms", "vs_lua", m_lua, ours);
        Versus(nullptr, "vs_luajit_joff", m_luajit, ours);
        Versus(nullptr, "vs_lua_int", m_luaInt, ours);
        Versus(nullptr, "vs_luajit_joff_int", m_luajitInt, ours);
        for (const LuaRun* lua : {&m_lua, &m_luajit, &m_luaInt, &m_luajitInt})
            if (lua->ms > 0 && lua->result != result)
            {
                const std::string why =
                    "the result " + std::to_string(result) + " is not Lua's " + std::to_string(lua->result);
                m_state.SkipWithError(why.c_str());
                return;
            }
    }

  private:
    void Versus(const char* own, const char* ratio, const LuaRun& theirs, double ours)
    {
        if (theirs.ms <= 0) return;
        if (own) m_state.counters[own] = theirs.ms;
        m_state.counters[ratio] = ours / theirs.ms;
    }

    benchmark::State& m_state;
    LuaRun m_lua;
    LuaRun m_luajit;
    LuaRun m_luaInt;
    LuaRun m_luajitInt;
    double m_start = 0;
};

// ---- The same programs as byte code ----

const char* kFib = R"(
    push.v arg.argument0
    push.e 2
    conv.i.v
    set.v.v lt
    bf recurse
    push.v arg.argument0
    ret.v
recurse:
    push.v arg.argument0
    push.e 1
    conv.i.v
    sub.v.v
    call.i fib 1
    push.v arg.argument0
    push.e 2
    conv.i.v
    sub.v.v
    call.i fib 1
    add.v.v
    ret.v
)";

const char* kLoop = R"(
    push.e 0
    conv.i.v
    pop.v.v local.sum
    push.e 0
    conv.i.v
    pop.v.v local.i
top:
    push.v local.i
    push.v arg.argument0
    set.v.v lt
    bf done
    push.v local.sum
    push.v local.i
    push.e 7
    conv.i.v
    mod.v.v
    add.v.v
    pop.v.v local.sum
    push.v local.i
    push.e 1
    conv.i.v
    add.v.v
    pop.v.v local.i
    b top
done:
    push.v local.sum
    ret.v
)";

const char* kStep = R"(
    push.v self.x
    push.v self.hspeed
    add.v.v
    pop.v.v self.x
    push.v self.y
    push.v self.vspeed
    add.v.v
    pop.v.v self.y
    push.v self.alarm0
    push.e 0
    conv.i.v
    set.v.v gt
    bf done
    push.v self.alarm0
    push.e 1
    conv.i.v
    sub.v.v
    pop.v.v self.alarm0
done:
    exit.i
)";

const char* kText = R"(
    call.i @@NewPWLArray@@ 0
    pop.v.v local.parts
    push.v arg.argument0
    conv.v.i
    push.i 1
    sub.i.i
    push.e 0
    conv.i.v
    pop.v.v local.parts[]
    push.e 0
    conv.i.v
    pop.v.v local.i
top:
    push.v local.i
    push.v arg.argument0
    set.v.v lt
    bf done
    push.v local.i
    conv.v.i
    push.v local.i
    call.i string 1
    pop.v.v local.parts[]
    push.v local.i
    push.e 1
    conv.i.v
    add.v.v
    pop.v.v local.i
    b top
done:
    push.s ","
    conv.s.v
    push.v local.parts
    push.s ","
    conv.s.v
    call.i string_join_ext 2
    call.i string_split 2
    call.i array_length 1
    ret.v
)";

// The runtime with a game of byte code loaded the way the loader reads it.
struct Interpreted
{
    std::unique_ptr<gamedata::GameDataWriter> writer;
    std::vector<uint8_t> bytes;
    DataFirstPass first;
    std::vector<CCode*> codes;
    int32_t fib = -1, loop = -1, step = -1, text = -1;

    Interpreted()
    {
        writer = std::make_unique<gamedata::GameDataWriter>(15);
        writer->header.gameName = "bench";
        gamedata::Assembler a(*writer);
        // fib declares no local variables: its entry carries the flag (bit 2) that calls of it need no locals struct.
        fib = a.AddCode("pwl_Script_fib", kFib, 0, 1 | (4 << 13));
        writer->AddScript("fib", fib);
        loop = a.AddCode("loop", kLoop, 0, 1);
        // step declares no local variables either.
        step = a.AddCode("step", kStep, 0, 4 << 13);
        text = a.AddCode("text", kText, 0, 1);
        a.Finish();
        bytes = writer->Build();
        DataImage image(bytes.data(), bytes.size());
        DataError error;
        if (!DataFile_ReadFirstPass(image, first, error)) std::abort();
        if (!VARI_Load(bytes.data(), bytes.size(), *first.container.Find(DataTag("VARI")), 15, error)) std::abort();
        g_GameHasCode = true;
        if (!ReadScriptChunk(image, *first.container.Find(DataTag("SCPT")), true, error)) std::abort();
        VM_SetCodeImage(
            VM_MakeCodeImage(bytes.data(), bytes.size(), first.container.Find(DataTag("CODE")), true, first.strings));
        if (!FUNC_Load(bytes.data(), bytes.size(), *first.container.Find(DataTag("FUNC")), 15, error)) std::abort();
        for (int32_t i = 0; i < Script_Count(); ++i)
            Script_Get(i)->Bind();
        std::string refused;
        if (!VM_PrepareGameCode(refused)) std::abort();
    }
    ~Interpreted()
    {
        for (CCode* c : codes)
            delete c;
        Script_Free();
        VM_FreeRegistry();
        VM_SetCodeImage(VMCodeImage{});
        g_GameHasCode = false;
    }
    CCode* Code(int32_t index)
    {
        for (CCode* c : codes)
            if (c->m_index == index) return c;
        codes.push_back(new CCode(index, 0));
        return codes.back();
    }
    double Run(int32_t index, QoObjectBase* self, double argument)
    {
        RValue a(argument);
        RValue* args[] = {&a};
        RValue result;
        VM_ExecCode(Code(index), self, self, &result, nullptr, 1, args);
        double v = result.val;
        result.Free();
        return v;
    }
};

struct Runtime
{
    CompiledGameDescriptor descriptor;
    QoObjectBase* self = nullptr;
    Runtime()
    {
        GC_Shutdown();
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
        Variable_ResetNames();
        Variable_ClearProvidedBuiltins();
        GameVars_Provide();
        Variable_InitBuiltins();
        Method_SetInterpretedRunner(&VM_RunMethod); // as the runner's start-up fills it
        Builtin_Clear();
        InitPWLFunctions();
        char error[256];
        CompiledGameDescriptor_Init(&descriptor, error, sizeof error);
        CompiledGame_BindGlobals(descriptor);
        Variable_CreateGlobalObject(64);
        if (!CompiledGame_BindNames(descriptor, error, sizeof error)) std::abort();
        self = Struct_New();
    }
    ~Runtime()
    {
        CompiledGameDescriptor_Free(&descriptor);
        Variable_DropGlobalObject();
        GC_ReleaseAllObjects();
    }
};

std::vector<QoObjectBase*> MakeStructs(int n)
{
    std::vector<QoObjectBase*> structs;
    const char* names[] = {"x", "y", "hspeed", "vspeed", "alarm0"};
    for (int i = 0; i < n; ++i)
    {
        QoObjectBase* s = Struct_New();
        GC_PushCurrentOwner(g_pGlobalObject);
        for (int k = 0; k < 5; ++k)
        {
            RValue v(double(k == 4 ? 500 : i % 7));
            Variable_SetOnObject(s, Variable_FindOrAddMember(s, names[k]), ARRAY_INDEX_NONE, &v);
        }
        GC_PopCurrentOwner();
        structs.push_back(s);
    }
    return structs;
}

void BM_Fib30(benchmark::State& state)
{
    VersusLua lua(state, "fib");
    Runtime runtime;
    double result = 0;
    if (state.range(0) == 0)
    {
        Interpreted vm;
        lua.Start();
        for (auto _ : state)
            benchmark::DoNotOptimize(result = vm.Run(vm.fib, runtime.self, 30));
    }
    else
    {
        pwl::Frame frame("pwl_Script_bench", runtime.self, runtime.self);
        lua.Start();
        for (auto _ : state)
            benchmark::DoNotOptimize(result = bench_fib(pwl::Value(30.0)).real());
    }
    lua.Stop(result);
    state.SetLabel(state.range(0) == 0 ? "interpreter" : "facade");
}
BENCHMARK(BM_Fib30)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoopSumModSeven(benchmark::State& state)
{
    VersusLua lua(state, "loop", "loop_int");
    Runtime runtime;
    const double n = 5e7;
    double sum = 0;
    if (state.range(0) == 0)
    {
        Interpreted vm;
        lua.Start();
        for (auto _ : state)
            benchmark::DoNotOptimize(sum = vm.Run(vm.loop, runtime.self, n));
    }
    else
    {
        RValue count(n);
        RValue* args[] = {&count};
        lua.Start();
        for (auto _ : state)
        {
            RValue result;
            pwl_Script_bench_loop(runtime.self, runtime.self, &result, 1, args);
            benchmark::DoNotOptimize(result);
            sum = result.val;
        }
    }
    lua.Stop(sum);
    state.SetLabel(state.range(0) == 0 ? "interpreter" : "facade");
}
BENCHMARK(BM_LoopSumModSeven)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// x of the last of 1,000 new structs after 1,000 steps of each (the result the Lua program prints), untimed.
template <class Step> double LastStructX(Step step)
{
    std::vector<QoObjectBase*> structs = MakeStructs(1000);
    for (int frame = 0; frame < 1000; ++frame)
        for (QoObjectBase* s : structs)
            step(s);
    RValue out;
    Variable_GetOnObject(structs.back(), Variable_FindOrAddMember(structs.back(), "x"), ARRAY_INDEX_NONE, &out, false,
                         false);
    return out.val;
}

void BM_StepStructs(benchmark::State& state)
{
    VersusLua lua(state, "step");
    Runtime runtime;
    double result = 0;
    if (state.range(0) == 0)
    {
        // The game's variable names come with its code: the structs are made after it is read.
        Interpreted vm;
        CCode* code = vm.Code(vm.step);
        auto step = [code](QoObjectBase* s) { VM_ExecCode(code, s, s, nullptr, nullptr, 0, nullptr); };
        std::vector<QoObjectBase*> structs = MakeStructs(1000);
        lua.Start();
        for (auto _ : state)
            for (int frame = 0; frame < 1000; ++frame)
                for (QoObjectBase* s : structs)
                    step(s);
        lua.Stop(result = LastStructX(step));
    }
    else
    {
        auto step = [](QoObjectBase* s)
        {
            RValue out;
            pwl_Script_bench_step(s, s, &out, 0, nullptr);
        };
        std::vector<QoObjectBase*> structs = MakeStructs(1000);
        lua.Start();
        for (auto _ : state)
            for (int frame = 0; frame < 1000; ++frame)
                for (QoObjectBase* s : structs)
                    step(s);
        lua.Stop(result = LastStructX(step));
    }
    state.SetLabel(state.range(0) == 0 ? "interpreter" : "facade");
}
BENCHMARK(BM_StepStructs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TextJoinSplit(benchmark::State& state)
{
    VersusLua lua(state, "text");
    Runtime runtime;
    double parts = 0;
    if (state.range(0) == 0)
    {
        Interpreted vm;
        lua.Start();
        for (auto _ : state)
            benchmark::DoNotOptimize(parts = vm.Run(vm.text, runtime.self, 1e6));
    }
    else
    {
        RValue n(1e6);
        RValue* args[] = {&n};
        lua.Start();
        for (auto _ : state)
        {
            RValue result;
            pwl_Script_bench_text(runtime.self, runtime.self, &result, 1, args);
            benchmark::DoNotOptimize(result);
            parts = result.val;
            result.Free();
        }
    }
    lua.Stop(parts);
    state.SetLabel(state.range(0) == 0 ? "interpreter" : "facade");
}
BENCHMARK(BM_TextJoinSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// The memory manager starts as the runner's entry starts it (its pools serve the small blocks of strings, arrays and
// member records; without them every one is a tracked heap block).
int main(int argc, char** argv)
{
    MemoryManager_Init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

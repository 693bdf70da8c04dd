// Buffers and INI documents: typed s32 writes and reads through the buffer built-ins (as scripts call them) and on
// the buffer object, and the parse and text form of a 2,000-key INI document.
#include "Buffer/Buffer_Handles.h"
#include "Function/Function_Buffer.h"
#include "Buffer/IBuffer.h"
#include "IO/Ini.h"
#include "VM/VM_FunctionTable.h"
#include "Value/RValue.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

// Looks a built-in up by name, the way both built-in benchmarks get the function pointer they
// call. The lookup stays outside their timed loops.
BuiltinFunction* Entry(const char* name)
{
    // A function-local static is initialised once, so the first call registers the built-ins and
    // later calls go straight to the lookup.
    static bool registered = []
    {
        Buffer_RegisterBuiltins();
        return true;
    }();
    (void)registered;
    int32_t id = -1;
    Builtin_Resolve(name, &id);
    return Builtin_Entry(id);
}

constexpr int kItems = 100000;

void BM_BufferWriteS32Builtin(benchmark::State& state)
{
    BuiltinFunction* write = Entry("buffer_write");
    // Room for exactly one pass: 100,000 values of 4 bytes, 400,000 bytes in all.
    const int32_t handle = Buffer_Create(kItems * 4, 0, 4);
    IBuffer* b = Buffer_Get(handle);
    RValue args[3] = {RValue(double(handle)), RValue(6.0), RValue(0.0)};
    RValue result;
    for (auto _ : state)
    {
        // Each pass must start again at offset 0, because the previous one has moved the position
        // to the end of the fixed space.
        b->Seek(0, 0);
        for (int i = 0; i < kItems; ++i)
        {
            args[2].val = i;
            write->function(result, nullptr, nullptr, 3, args);
        }
    }
    // Widened before multiplying: from 21,475 iterations on, the product no longer fits 32 bits.
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
    Buffer_Free(handle);
}
BENCHMARK(BM_BufferWriteS32Builtin);

void BM_BufferReadS32Builtin(benchmark::State& state)
{
    BuiltinFunction* read = Entry("buffer_read");
    const int32_t handle = Buffer_Create(kItems * 4, 0, 4);
    IBuffer* b = Buffer_Get(handle);
    RValue args[2] = {RValue(double(handle)), RValue(6.0)};
    RValue result;
    for (auto _ : state)
    {
        b->Seek(0, 0);
        for (int i = 0; i < kItems; ++i)
            read->function(result, nullptr, nullptr, 2, args);
        // Once per pass, not per read, so the barrier adds next to nothing to the cost per item.
        benchmark::DoNotOptimize(result.v32);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
    Buffer_Free(handle);
}
BENCHMARK(BM_BufferReadS32Builtin);

void BM_BufferWriteS32Object(benchmark::State& state)
{
    // Uses the object directly, with no handle and no argument array, so the gap to the built-in
    // write benchmark shows the cost of the call path.
    IBuffer b(kItems * 4, BufferKind::Fixed, 4);
    RValue v(0.0);
    for (auto _ : state)
    {
        b.Seek(0, 0);
        for (int i = 0; i < kItems; ++i)
        {
            v.val = i;
            b.Write(BufferType::S32, &v);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kItems);
}
BENCHMARK(BM_BufferWriteS32Object);

// Key names repeat in each section but values do not: section 3, key7 holds "value 307".
std::string IniText()
{
    std::string text;
    for (int s = 0; s < 20; ++s)
    {
        text += "[section" + std::to_string(s) + "]\r\n";
        for (int k = 0; k < 100; ++k)
            text += "key" + std::to_string(k) + "=\"value " + std::to_string(s * 100 + k) + "\"\r\n";
    }
    return text;
}

void BM_IniParse2000(benchmark::State& state)
{
    const std::string text = IniText();
    for (auto _ : state)
    {
        // The document is destroyed at the end of each iteration, so the time includes freeing it
        // as well as parsing.
        std::unique_ptr<IniFile> ini(IniFile::FromString(text.c_str()));
        benchmark::DoNotOptimize(ini.get());
    }
}
BENCHMARK(BM_IniParse2000)->Unit(benchmark::kMicrosecond);

void BM_IniText2000(benchmark::State& state)
{
    // Parsed once, before timing starts; the temporary text lives until FromString has returned.
    std::unique_ptr<IniFile> ini(IniFile::FromString(IniText().c_str()));
    for (auto _ : state)
        benchmark::DoNotOptimize(ini->Text());
}
BENCHMARK(BM_IniText2000)->Unit(benchmark::kMicrosecond);

} // namespace

// Date field queries as game code calls them: date_get_hour through the built-in table, local and universal time.
#include "Function/Function_Date.h"
#include "Function/Function_Misc.h"
#include "VM/VM_FunctionTable.h"

#include <benchmark/benchmark.h>

namespace
{

BuiltinFunctionPtr Registered(const char* name)
{
    if (Builtin_Count() == 0) FunctionMisc_Register();
    int32_t id = -1;
    Builtin_Resolve(name, &id);
    return id >= 0 ? Builtin_Entry(id)->function : nullptr;
}

void DateGetHour(benchmark::State& state)
{
    Date_SetLocal(state.range(0) != 0);
    BuiltinFunctionPtr getHour = Registered("date_get_hour");
    RValue date(Date_FromSeconds(1719826215)); // 1 July 2024, 09:30:15 UTC
    RValue result;
    for (auto _ : state)
    {
        getHour(result, nullptr, nullptr, 1, &date);
        benchmark::DoNotOptimize(result.val);
    }
    Date_SetLocal(true);
}
BENCHMARK(DateGetHour)->Arg(1)->Arg(0)->ArgName("local");

} // namespace

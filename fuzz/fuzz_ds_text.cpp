// libFuzzer target: the text-form readers of every data-structure kind.
#include "Platform/MemoryManager.h"
#include "Support/DS_Grid.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Sequence.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Text the reader refuses is never written back, and an accepted structure's written form is freed
// without being compared, so a run shows crashes and memory errors but not a changed value.
template <class T> static void Round(T& structure, const std::string& text, bool legacy)
{
    if (structure.ReadFromString(text.c_str(), legacy))
    {
        char* written = structure.WriteToString();
        MemoryManager_Free(written);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // The low bit of the first byte sets the flag and that byte is left out of the text: 0x31
    // gives true, 0x30 false.
    const bool legacy = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    {
        CDS_List list;
        Round(list, text, legacy);
        CDS_Stack stack;
        Round(stack, text, legacy);
        CDS_Queue queue;
        Round(queue, text, legacy);
        CDS_Priority priority;
        Round(priority, text, legacy);
        CDS_Grid grid(1, 1);
        Round(grid, text, legacy);
    }
    {
        CDS_Map map;
        // The map's reader takes no legacy flag, so it can't go through Round.
        if (map.ReadFromString(text.c_str())) MemoryManager_Free(map.WriteToString());
    }
    return 0;
}

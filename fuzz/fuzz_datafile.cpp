// Fuzz target: the data file's first pass (container, header, string table) and the checked reads on arbitrary bytes.
#include "DataFile/DataFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DataImage image(data, size);
    DataFirstPass pass;
    DataError error;
    if (!DataFile_ReadFirstPass(image, pass, error))
    {
        (void)error.Text();
        return 0;
    }
    // Most chunk readers begin the same way: a table of entry offsets, each entry opening with a name and a list.
    for (const DataChunk& chunk : pass.container.chunks)
    {
        DataReader r = chunk.Reader(image);
        OffsetList table = r.PayloadList();
        for (uint32_t i = 0; i < table.Count() && r.Ok(); ++i)
        {
            if (table[i] == 0) continue;
            DataCursor c = r.Cursor(table[i]);
            (void)c.Text();
            (void)c.F64();
            OffsetList inner = c.List();
            for (uint32_t j = 0; j < inner.Count() && r.Ok(); ++j)
                (void)r.Pointer(inner[j], 4);
        }
    }
    return 0;
}

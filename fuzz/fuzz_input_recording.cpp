// Fuzz target: the input recorder's loader (inflating, the header, the random state) and the playback of every frame
// of whatever it accepts.
#include "Input/IO_Input.h"
#include "Input/InputRecorder.h"
#include "Platform/Console.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

DummyConsole g_quiet;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_DebugConsole = &g_quiet;
    IO_Reset();
    InputRecorder& recorder = Input_Recorder();
    recorder.Reset();
    std::vector<uint8_t> bytes;
    // Half the inputs are taken as the compressed file, half as what it inflates to.
    if (size > 0 && (data[0] & 1))
    {
        if (!Recorder_Inflate(data + 1, size - 1, 1u << 20, bytes)) return 0;
    }
    else if (size > 0)
        bytes.assign(data + 1, data + size);
    if (!recorder.LoadBytes(std::move(bytes))) return 0;
    recorder.StartPlayback();
    for (int step = 0; step < 4096 && recorder.Playing(); ++step)
        recorder.PlaybackStep();
    recorder.Reset();
    return 0;
}

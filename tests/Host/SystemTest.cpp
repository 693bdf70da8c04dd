// System queries read from the kernel's text files: the graphics adapter's identity and memory.
#include "Host/System/System.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace
{

TEST(SystemTest, TheAdapterIsReadFromTheDisplayDriversDeviceFolder)
{
    test_files::ScratchDir scratch;
    const std::filesystem::path folder = scratch.Path() / "pw_adapter_test";
    std::filesystem::create_directories(folder);
    // The ids are hexadecimal with a 0x prefix, the memory sizes plain decimal bytes, and each
    // text ends in a newline, so the reader has to cope with all three.
    const std::pair<const char*, const char*> files[] = {{"vendor", "0x1002\n"},
                                                         {"device", "0x73bf\n"},
                                                         {"subsystem_vendor", "0x1da2\n"},
                                                         {"subsystem_device", "0xe445\n"},
                                                         {"revision", "0xc1\n"},
                                                         {"mem_info_vram_total", "17163091968\n"},
                                                         {"mem_info_gtt_total", "16777216000\n"}};
    // The temporary stream closes at the end of each statement, so the text is on file before the
    // adapter is read.
    for (const auto& [name, text] : files)
        std::ofstream(folder / name) << text;
    const Host::GraphicsAdapter a = Host::GraphicsAdapterOf(folder.string());
    EXPECT_EQ(a.vendorId, 0x1002u);
    EXPECT_EQ(a.deviceId, 0x73bfu);
    // The subsystem device fills the high 16 bits and its vendor the low 16: 0xe445 and 0x1da2
    // give 0xe4451da2.
    EXPECT_EQ(a.subsystemId, 0xe4451da2u);
    EXPECT_EQ(a.revision, 0xc1u);
    // Above 4294967295, so a 32-bit field or parse would cut it short.
    EXPECT_EQ(a.dedicatedVideoMemory, 17163091968u);
    EXPECT_EQ(a.dedicatedSystemMemory, 0u);
    EXPECT_EQ(a.sharedSystemMemory, 16777216000u);
    std::filesystem::remove_all(folder);

    // A machine without a display card (or a driver that publishes nothing) says nothing.
    const Host::GraphicsAdapter none = Host::GraphicsAdapterOf(folder.string());
    EXPECT_EQ(none.vendorId, 0u);
    EXPECT_EQ(none.dedicatedVideoMemory, 0u);
}

} // namespace

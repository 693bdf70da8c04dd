// The null GPU device counts what the frame loop asks of it; device choice reports why others failed.
#include "Host/Gpu/Gpu.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Host/Window/null/NullVideo.h"

#include <gtest/gtest.h>

namespace
{

// Drives the null GPU device through the general OpenGpu call and reads back its counters, so
// frame, present and resize rules are checked without a graphics card. This list limits the choice
// to the null device, and OpenNull also expects that nothing failed on the way. The other tests
// check that size and refresh rate come from the window and the display, and that a backend that
// cannot be opened is skipped with a reason.
constexpr std::string_view kNullOnly[] = {"null"};

std::unique_ptr<Host::GpuDevice> OpenNull(Host::Window* window, Host::Video& video)
{
    std::vector<Host::BackendFailure> failures;
    auto device = Host::OpenGpu(kNullOnly, window, video, failures);
    EXPECT_TRUE(failures.empty());
    return device;
}

} // namespace

TEST(HostGpu, NullDeviceCountsFramesPresentsAndWaits)
{
    Host::NullVideo video;
    auto device = OpenNull(nullptr, video);
    ASSERT_NE(device, nullptr);
    // A cast to a reference throws if another device was opened, so no null check is needed.
    auto& null = dynamic_cast<Host::NullGpu&>(*device);
    EXPECT_EQ(device->Name(), "null");

    // Five frames, of which the third ends without a present: 5 begun and 5 ended, split into 4
    // presents and 1 blank wait.
    for (int frame = 0; frame < 5; ++frame)
    {
        ASSERT_TRUE(device->BeginFrame());
        EXPECT_TRUE(null.InFrame());
        EXPECT_TRUE(device->EndFrame(frame != 2)); // one frame is a room change: no present
        EXPECT_FALSE(null.InFrame());
    }
    EXPECT_EQ(null.Count().framesBegun, 5);
    EXPECT_EQ(null.Count().framesEnded, 5);
    EXPECT_EQ(null.Count().presents, 4);
    EXPECT_EQ(null.Count().blankWaits, 1);

    EXPECT_TRUE(device->SetSwapInterval(2));
    EXPECT_EQ(device->SwapInterval(), 2);
    EXPECT_FALSE(device->SetSwapInterval(-1));
    EXPECT_EQ(device->SwapInterval(), 2) << "a refused interval leaves the old one";

    EXPECT_TRUE(device->Resize(1280, 720));
    // A width of 0 is refused and changes nothing: the back buffer stays 1280 wide and the resize
    // count stays at 1.
    EXPECT_FALSE(device->Resize(0, 720));
    EXPECT_EQ(device->BackBufferSize().width, 1280);
    EXPECT_EQ(null.Count().resizes, 1);

    // Once lost, the device refuses to begin a frame and does not count the attempt, so
    // framesBegun stays at 5.
    null.SetLost(true);
    EXPECT_FALSE(device->BeginFrame());
    EXPECT_FALSE(device->EndFrame(true)) << "a lost device cannot present";
    EXPECT_EQ(null.Count().framesBegun, 5);
}

TEST(HostGpu, NullDeviceTakesTheWindowSizeAndDisplayRate)
{
    Host::NullVideo video;
    // Display and window differ in size, so the checks below show which of them the back buffer
    // follows.
    video.SetDisplay({{0, 0, 2560, 1440}, {0, 0, 2560, 1440}, 144});
    Host::WindowDesc desc;
    desc.width = 1024;
    desc.height = 576;
    std::string error;
    auto window = video.OpenWindow(desc, error);
    auto device = OpenNull(window.get(), video);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->BackBufferSize().width, 1024);
    EXPECT_EQ(device->BackBufferSize().height, 576);
    EXPECT_FLOAT_EQ(device->RefreshRate(), 144.0f);
    EXPECT_FALSE(device->WaitsForVerticalBlank()) << "pacing must sleep: the null device never waits";

    video.SetDisplay({{0, 0, 800, 600}, {0, 0, 800, 600}, 0});
    auto unknownRate = OpenNull(nullptr, video);
    EXPECT_FLOAT_EQ(unknownRate->RefreshRate(), 60.0f) << "an unknown rate counts as 60 Hz";
}

TEST(HostGpu, ChoiceFallsBackToNullWithReasons)
{
    Host::NullVideo video;
    constexpr std::string_view order[] = {"imaginary", "null"};
    std::vector<Host::BackendFailure> failures;
    auto device = Host::OpenGpu(order, nullptr, video, failures);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Name(), "null");
    // The list is in the order tried and holds failures only: "imaginary" is entered, while "null"
    // opened and is not.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].name, "imaginary");
    EXPECT_FALSE(failures[0].reason.empty());
}

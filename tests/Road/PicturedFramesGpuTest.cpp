// The play-backs' device that draws only the frames whose picture is read, over the recording null device: what the
// device underneath gets, in which order, for a frame nobody reads, a frame read after it ended, one read in its
// middle and the frames after it is told to draw every frame.
#include "support/PicturedFramesGpu.h"

#include "Host/Gpu/null/NullGpu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Host::NullGpu;
using Op = NullGpu::Op;

class PicturedFramesGpuTest : public ::testing::Test
{
  protected:
    PicturedFramesGpuTest()
    {
        auto null = std::make_unique<NullGpu>(Host::Size{64, 32}, 60.0f);
        m_null = null.get();
        m_gpu = std::make_unique<road_gpu::PicturedFramesGpu>(std::move(null));
        m_buffer = m_gpu->CreateBuffer(Host::GpuBufferKind::Vertex, 16, true, nullptr, {});
        m_texture = m_gpu->CreateTexture({4, 4}, nullptr);
        m_null->ClearCalls();
    }

    // A frame as the engine draws one: a vertex upload, a texture, a clear, a draw and the present.
    void DrawFrame(uint8_t fill)
    {
        m_gpu->BeginFrame();
        std::vector<uint8_t> vertices(16, fill);
        m_gpu->WriteBuffer(m_buffer, 0, vertices.data(), vertices.size(), Host::GpuWrite::Discard);
        vertices.assign(16, 0xEE); // the engine reuses its staging memory at once
        m_gpu->BindTexture(0, m_texture);
        const float black[4] = {0, 0, 0, 1};
        m_gpu->Clear(1, black, 1.0f, 0);
        m_gpu->Draw(Host::GpuPrimitive::Triangles, 0, m_buffer, 0, 3);
        m_gpu->EndFrame(true);
    }

    std::vector<Op> Ops() const
    {
        std::vector<Op> ops;
        for (const NullGpu::Call& c : m_null->Calls())
            ops.push_back(c.op);
        return ops;
    }
    bool Read()
    {
        uint8_t pixel[4];
        return m_gpu->ReadPixels({0, 0, 1, 1}, pixel);
    }

    NullGpu* m_null = nullptr;
    std::unique_ptr<road_gpu::PicturedFramesGpu> m_gpu;
    Host::GpuId m_buffer = 0, m_texture = 0;
};

TEST_F(PicturedFramesGpuTest, AFrameNobodyReadsSendsItsUploadsAndBindingsButNoDrawWhenTheNextBegins)
{
    DrawFrame(1);
    EXPECT_TRUE(m_null->Calls().empty()) << "the frame is kept back until the next begins";
    m_gpu->BeginFrame();
    EXPECT_EQ(Ops(), (std::vector<Op>{Op::WriteBuffer, Op::BindTexture}));
    ASSERT_NE(m_null->FindBuffer(m_buffer), nullptr);
    EXPECT_EQ(m_null->FindBuffer(m_buffer)->bytes, std::vector<uint8_t>(16, 1)) << "the bytes of the write's time";
    EXPECT_EQ(m_null->BoundTexture(0), m_texture);
    EXPECT_EQ(m_null->Count().draws, 0);
    EXPECT_EQ(m_null->Count().clears, 0);
    EXPECT_EQ(m_null->Count().presents, 0);
    EXPECT_EQ(m_null->Count().framesEnded, 1) << "the frame ends on the device, without its present";
    EXPECT_EQ(m_gpu->FramesBegun(), 2);
    EXPECT_EQ(m_gpu->FramesDrawn(), 0);
}

TEST_F(PicturedFramesGpuTest, AReadAfterAFrameDrawsThatFrameWholeBeforeReading)
{
    DrawFrame(1);
    m_gpu->BeginFrame(); // the first frame is dropped
    m_gpu->EndFrame(true);
    DrawFrame(2);
    m_null->ClearCalls();
    ASSERT_TRUE(Read());
    EXPECT_EQ(Ops(), (std::vector<Op>{Op::WriteBuffer, Op::BindTexture, Op::Clear, Op::Draw, Op::ReadPixels}));
    EXPECT_EQ(m_null->FindBuffer(m_buffer)->bytes, std::vector<uint8_t>(16, 2));
    EXPECT_EQ(m_null->Count().draws, 1);
    EXPECT_EQ(m_null->Count().presents, 1) << "the read frame alone is presented, before the read";
    EXPECT_EQ(m_gpu->FramesDrawn(), 1);
}

TEST_F(PicturedFramesGpuTest, AReadInTheMiddleOfAFrameDrawsTheRestOfItAsItComes)
{
    m_gpu->BeginFrame();
    const float black[4] = {0, 0, 0, 1};
    m_gpu->Clear(1, black, 1.0f, 0);
    ASSERT_TRUE(Read());
    EXPECT_EQ(m_null->Count().clears, 1);
    m_gpu->Draw(Host::GpuPrimitive::Triangles, 0, m_buffer, 0, 3);
    EXPECT_EQ(m_null->Count().draws, 1) << "sent at once";
    m_gpu->EndFrame(true);
    EXPECT_EQ(m_null->Count().presents, 1);
    // The next frame is kept back again.
    DrawFrame(3);
    m_gpu->BeginFrame();
    EXPECT_EQ(m_null->Count().draws, 1);
}

TEST_F(PicturedFramesGpuTest, FromDrawEveryFrameOnEachCallIsSentAsItComesDrawsAndAll)
{
    DrawFrame(1);
    m_gpu->DrawEveryFrame();
    EXPECT_EQ(Ops(), (std::vector<Op>{Op::WriteBuffer, Op::BindTexture})) << "the frame before, unread: no draw";
    EXPECT_EQ(m_null->Count().draws, 0);
    m_null->ClearCalls();
    DrawFrame(2);
    EXPECT_EQ(Ops(), (std::vector<Op>{Op::WriteBuffer, Op::BindTexture, Op::Clear, Op::Draw}))
        << "with no read and no next frame";
    EXPECT_EQ(m_null->FindBuffer(m_buffer)->bytes, std::vector<uint8_t>(16, 2));
    EXPECT_EQ(m_null->Count().draws, 1);
    EXPECT_EQ(m_null->Count().presents, 1);
    DrawFrame(3);
    EXPECT_EQ(m_null->Count().draws, 2);
    EXPECT_EQ(m_gpu->FramesBegun(), 3);
    EXPECT_EQ(m_gpu->FramesDrawn(), 2);
}

// A picture drawn into a surface once and copied on the frames after: what an unread frame draws into a surface the
// frame before left alone is sent, what a frame draws again into one drawn the frame before (a map drawn anew each
// frame) is left out with the window's draws.
TEST_F(PicturedFramesGpuTest, AnUnreadFrameSendsItsDrawsIntoASurfaceTheFrameBeforeLeftAlone)
{
    const Host::GpuId surface = m_gpu->CreateTexture({4, 4}, nullptr);
    // The draws and clears the frame before sent, as the next frame begins.
    int64_t draws = 0, clears = 0;
    const auto begin = [&]
    {
        m_gpu->BeginFrame();
        const std::pair<int64_t, int64_t> sent{m_null->Count().draws - draws, m_null->Count().clears - clears};
        draws = m_null->Count().draws, clears = m_null->Count().clears;
        return sent;
    };
    const struct
    {
        bool intoSurface;
        int64_t sent; // draws, and as many clears
    } frames[] = {{false, 0}, {true, 1}, {true, 0}, {true, 0}, {false, 0}, {true, 1}, {false, 0}};
    begin();
    for (size_t k = 0; k < std::size(frames); ++k)
    {
        if (frames[k].intoSurface)
        {
            m_gpu->SetRenderTargets(std::span<const Host::GpuId>(&surface, 1), 0);
            const float blue[4] = {0, 0, 1, 1};
            m_gpu->Clear(1, blue, 1.0f, 0);
            m_gpu->Draw(Host::GpuPrimitive::Triangles, 0, m_buffer, 0, 3);
            m_gpu->SetRenderTargets({}, 0);
        }
        m_gpu->Draw(Host::GpuPrimitive::Triangles, 0, m_buffer, 0, 3); // the window's
        m_gpu->EndFrame(true);
        EXPECT_EQ(begin(), (std::pair<int64_t, int64_t>{frames[k].sent, frames[k].sent})) << "frame " << k;
    }
}

TEST_F(PicturedFramesGpuTest, AWriteOutsideItsBufferFailsAtOnceAndIsNeverSent)
{
    const uint8_t bytes[8] = {};
    m_gpu->BeginFrame();
    EXPECT_FALSE(m_gpu->WriteBuffer(m_buffer, 12, bytes, 8, Host::GpuWrite::Update));
    EXPECT_FALSE(m_gpu->WriteBuffer(m_buffer + 100, 0, bytes, 8, Host::GpuWrite::Update));
    EXPECT_TRUE(m_gpu->WriteBuffer(m_buffer, 8, bytes, 8, Host::GpuWrite::Update));
    m_gpu->DestroyBuffer(m_buffer);
    EXPECT_FALSE(m_gpu->WriteBuffer(m_buffer, 0, bytes, 8, Host::GpuWrite::Update)) << "destroyed";
    m_gpu->BeginFrame();
    EXPECT_EQ(Ops(), (std::vector<Op>{Op::WriteBuffer, Op::DestroyBuffer}));
}

} // namespace

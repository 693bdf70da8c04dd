// Test helper for paths, rooms, layers and cameras: clean runner-wide state, captured reports, built data files.
#pragma once

#include "Value/Value_Error.h"
#include "Collector/GC_OwnersAndBarrier.h"
#include "Path/Path_Main.h"
#include "Room/Room_Camera.h"
#include "Room/Room_Layers.h"
#include "Room/Room_Main.h"
#include "DataFile/DataFile.h"
#include "gamedata/GameDataFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every test starts from empty tables, a cleared camera manager and no hooks; reports are captured.
class WorldTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ResetWorld();
        Reports().clear();
        m_previousHandler = Error_SetHandler(&Capture);
    }
    void TearDown() override
    {
        ResetWorld();
        Error_SetHandler(m_previousHandler);
    }
    static void ResetWorld()
    {
        Room_FreeAll();
        Path_FreeAll();
        g_CameraManager.Clear();
        g_CameraManager.SetFirstFreeHint(0);
        g_RoomLayersEnabled = false;
        RoomCameraId = -1;
        Instance_LastId = 100000;
        Layer_LastId = 0;
        Layer_MaxRoomLayerId = 0;
        Layer_NextElementId = 0;
    }

    static std::vector<std::string>& Reports()
    {
        static std::vector<std::string> reports;
        return reports;
    }
    static void Capture(const char* text) { Reports().push_back(text); }

    // Reads the chunk of a built file with the reader under test; the error names the chunk on failure.
    static bool ReadRooms(const BuiltFile& f, const RoomLoadContext& context, DataError& error)
    {
        const DataChunk* c = f.container.Find(DataTag("ROOM"));
        if (!c) return ADD_FAILURE() << "no ROOM chunk", false;
        return ReadRoomChunk(f.image, *c, context, error);
    }
    static bool ReadPaths(const BuiltFile& f, DataError& error)
    {
        const DataChunk* c = f.container.Find(DataTag("PATH"));
        if (!c) return ADD_FAILURE() << "no PATH chunk", false;
        return Path_LoadChunk(f.image, *c, error);
    }
    // Overwrites the little-endian word at a file offset.
    static void Poke(BuiltFile& f, uint64_t offset, uint32_t value)
    {
        ASSERT_LE(offset + 4, f.bytes.size());
        std::memcpy(f.bytes.data() + offset, &value, 4);
    }

  private:
    ErrorHandler m_previousHandler = nullptr;
};

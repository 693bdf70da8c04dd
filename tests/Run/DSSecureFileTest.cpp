// Secure map saves in the save area: the round trip, a save kept beside when the machine id changed, failed writes.
#include "SandboxFixture.h"

#include "Buffer/Buffer_Handles.h"
#include "Buffer/IBuffer.h"
#include "Value/Value_Error.h"
#include "Value/RValue.h"
#include "Host/Files/MachineId.h"
#include "Support/DS_Common.h"
#include "Support/DS_Json.h"
#include "Support/DS_Map.h"
#include "Support/DS_Secure.h"
#include "Support/Support_Base64.h"
#include "support/Files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace
{

class DSSecureFileTest : public SandboxTest
{
  protected:
    void SetUp() override
    {
        SandboxTest::SetUp();
        UseMachineId("3d1219c7c4c5404aaa1f6d2a48adfda4");
    }
    void TearDown() override
    {
        Host::SetMachineIdFiles({});
        DS_DestroyAll();
        SandboxTest::TearDown();
    }
    void UseMachineId(const std::string& id)
    {
        const std::string path = root + "machine-id-" + id;
        std::ofstream(path) << id << "\n";
        Host::SetMachineIdFiles({path});
    }
    static std::string Read(const std::string& path) { return test_files::ReadText(path); }
    int32_t SampleMap()
    {
        const int32_t map = DsMap_CreateMap();
        RValue k, v;
        k.SetString("name");
        v.SetString("pike \"big\"");
        DsMap_Get(map)->Add(k, v);
        k.SetString("weight");
        v.SetReal(4.25);
        DsMap_Get(map)->Add(k, v);
        k.Free();
        v.Free();
        return map;
    }
};

} // namespace

TEST_F(DSSecureFileTest, SavesTheKeyThenBase64OfTheJsonItsZeroByteAndItsMac)
{
    const int32_t map = SampleMap();
    ASSERT_EQ(DsSecure_SaveFile(map, "slot.dat"), 0);
    const std::string file = Read(save + "slot.dat");
    ASSERT_GT(file.size(), 80u);
    const std::string key = file.substr(0, 80);
    EXPECT_EQ(key, DsSecure_MakeKey());
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);

    // A reader that stops at the zero byte finds the JSON text alone.
    std::vector<uint8_t> decoded(file.size());
    Base64_Decode(file.c_str() + 80, int(decoded.size()), decoded.data(), false);
    const std::string json(reinterpret_cast<const char*>(decoded.data()));
    EXPECT_EQ(json, "{ \"weight\": 4.25, \"name\": \"pike \\\"big\\\"\" }");

    const int32_t loaded = DsSecure_LoadFile("slot.dat");
    ASSERT_GE(loaded, 0);
    CDS_Map* back = DsMap_Get(loaded);
    RValue k;
    k.SetString("weight");
    EXPECT_EQ(back->Find(k)->value.val, 4.25);
    k.Free();
    EXPECT_EQ(back->Size(), 2);

    // A destroyed map saves as an empty object.
    DsMap_Destroy(map);
    ASSERT_EQ(DsSecure_SaveFile(map, "empty.dat"), 0);
    const int32_t empty = DsSecure_LoadFile("empty.dat");
    ASSERT_GE(empty, 0);
    EXPECT_EQ(DsMap_Get(empty)->Size(), 0);
}

TEST_F(DSSecureFileTest, SavesWithoutTheMacAndMissingFilesLoadAsMinusOne)
{
    const std::string text = "{ \"a\": 1.0 }";
    const std::string body = text + '\0';
    std::vector<char> encoded(size_t(Base64_EncodedLength(int(body.size()))) + 1);
    Base64_Encode(body.data(), int(body.size()), encoded.data(), int(encoded.size()));
    WriteFile(save + "nomac.dat", DsSecure_MakeKey() + encoded.data());
    EXPECT_EQ(DsSecure_LoadFile("nomac.dat"), -1);
    EXPECT_EQ(DsSecure_LoadFile("missing.dat"), -1);
}

TEST_F(DSSecureFileTest, AnotherMachineIdIsRefusedAndTheSaveIsKeptBeside)
{
    ASSERT_EQ(DsSecure_SaveFile(SampleMap(), "slot.dat"), 0);
    const std::string original = Read(save + "slot.dat");
    UseMachineId("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(DsSecure_LoadFile("slot.dat"), -1);
    EXPECT_EQ(Read(save + "slot.dat.unreadable"), original);

    // Overwriting the save later leaves the kept copy alone.
    ASSERT_EQ(DsSecure_SaveFile(SampleMap(), "slot.dat"), 0);
    EXPECT_EQ(DsSecure_LoadFile("slot.dat") >= 0, true);
    EXPECT_EQ(Read(save + "slot.dat.unreadable"), original);

    // Without any machine id the key is built from "NOT SUPPORTED", still 80 characters.
    Host::SetMachineIdFiles({root + "no-such-file"});
    EXPECT_EQ(DsSecure_MakeKey().size(), 80u);
}

TEST_F(DSSecureFileTest, AFailedWriteKeepsTheOldFileAndReturnsMinusOne)
{
    ASSERT_EQ(DsSecure_SaveFile(SampleMap(), "slot.dat"), 0);
    const std::string before = Read(save + "slot.dat");
    // A folder where the file's own folder should be makes the write fail.
    WriteFile(save + "blocked", "a file, not a folder");
    EXPECT_EQ(DsSecure_SaveFile(SampleMap(), "blocked/slot.dat"), -1);
    if (geteuid() != 0) // the superuser writes into read-only folders
    {
        std::filesystem::permissions(save, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(DsSecure_SaveFile(SampleMap(), "slot.dat"), -1);
        std::filesystem::permissions(save, std::filesystem::perms::owner_all);
    }
    EXPECT_EQ(Read(save + "slot.dat"), before);
}

// The sealed text is written as buffer text (no terminator): the reader takes the Base64 characters from the position
// on, so what follows must not be one of them.
TEST_F(DSSecureFileTest, TheBufferFormsWriteATextItemAndReadItBackFromThePosition)
{
    const int32_t handle = Buffer_Create(16, 1, 1); // grow
    IBuffer* buffer = Buffer_Get(handle);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(DsSecure_SaveBuffer(SampleMap(), buffer), 0);
    RValue after;
    after.SetReal('#');
    buffer->Write(BufferType::U8, &after);
    const int32_t end = buffer->Tell();

    // Read back from the start: the same map, and the position stops at the end of the sealed text.
    buffer->Seek(0, 0);
    const int32_t loaded = DsSecure_LoadBuffer(buffer);
    ASSERT_GE(loaded, 0);
    std::string json;
    ASSERT_TRUE(DsMap_ToJsonText(loaded, &json));
    EXPECT_EQ(json, "{ \"weight\": 4.25, \"name\": \"pike \\\"big\\\"\" }");
    RValue next;
    ASSERT_EQ(buffer->Read(BufferType::U8, &next), 0);
    EXPECT_EQ(next.ToReal(), double('#'));
    EXPECT_EQ(buffer->Tell(), end);

    // One changed character of the sealed text, or another machine, reads as -1.
    buffer->m_data[100] = buffer->m_data[100] == 'A' ? 'B' : 'A';
    buffer->Seek(0, 0);
    EXPECT_EQ(DsSecure_LoadBuffer(buffer), -1);
    buffer->m_data[100] = buffer->m_data[100] == 'A' ? 'B' : 'A';
    UseMachineId("0123456789abcdef0123456789abcdef");
    buffer->Seek(0, 0);
    EXPECT_EQ(DsSecure_LoadBuffer(buffer), -1);
    Buffer_Free(handle);
}

// Secure map saves: the machine key, the sealed layout, and every damaged, truncated or foreign save refused.
#include "Code/ObjectTestFixture.h"

#include "Host/Files/MachineId.h"
#include "Support/DS_Common.h"
#include "Support/DS_Json.h"
#include "Support/DS_Map.h"
#include "Support/DS_Secure.h"
#include "Support/Support_Base64.h"
#include "Support/Support_MachineId.h"
#include "Support/Support_Sha1.h"
#include "support/Values.h"
#include "support/ScratchDir.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{

// Seals the JSON text of a small map and opens it again: whole, with one byte changed, cut short,
// without its MAC and under a second machine id. The fixture writes a chosen id to a scratch file
// and points the host at it, so the key does not depend on the computer that runs the test. The id
// source and the maps outlive a single call, so TearDown resets the source, removes the files and
// destroys the maps before the base fixture ends.
class DSSecureTest : public ObjectTest
{
  protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        UseMachineId("3d1219c7c4c5404aaa1f6d2a48adfda4");
    }
    void TearDown() override
    {
        Host::SetMachineIdFiles({});
        for (const std::string& f : m_files)
            std::remove(f.c_str());
        DS_DestroyAll();
        ObjectTest::TearDown();
    }
    void UseMachineId(const std::string& id)
    {
        // The id is part of the file name, so a second call in one test leaves the first file in
        // place and m_files lists both for removal.
        const std::string path = m_scratch.File("ds-machine-id-" + id);
        std::ofstream(path) << id << "\n";
        m_files.push_back(path);
        Host::SetMachineIdFiles({path});
    }
    static std::string SampleJson()
    {
        // The map is left alive here; DS_DestroyAll in TearDown destroys it.
        const int32_t map = DsMap_CreateMap();
        DsMap_Get(map)->Add(ScopedValue("name"), ScopedValue("pike \"big\""));
        // 4.25 is exact in binary, so the later test can compare it with plain equality.
        DsMap_Get(map)->Add(ScopedValue("weight"), ScopedValue(4.25));
        std::string json;
        DsMap_ToJsonText(map, &json);
        return json;
    }

  private:
    test_files::ScratchDir m_scratch;
    std::vector<std::string> m_files;
};

} // namespace

TEST_F(DSSecureTest, MachineIdIsHashedAndSha1WordsAreBigEndian)
{
    const std::string id = OS_GetMachineId();
    EXPECT_EQ(id.size(), 64u);
    EXPECT_EQ(id.find("3d1219c7"), std::string::npos) << "the system's identifier never shows";
    EXPECT_EQ(id, OS_GetMachineId());
    test_files::ScratchDir scratch;
    // The path lies in a fresh directory and is not created, so the lookup finds nothing. The key
    // still has 80 characters then, which keeps its place in the sealed text fixed.
    Host::SetMachineIdFiles({scratch.File("no-such-machine-id")});
    EXPECT_EQ(OS_GetMachineId(), "NOT SUPPORTED");
    EXPECT_EQ(DsSecure_MakeKey().size(), 80u);

    Sha1Context c;
    Sha1_Reset(&c);
    Sha1_Input(&c, "abc", 3);
    ASSERT_TRUE(Sha1_Result(&c));
    // The words are the standard SHA-1 digest of "abc", with the first digest byte, A9, as the top
    // byte of word 0.
    const uint32_t expected[5] = {0xA9993E36u, 0x4706816Au, 0xBA3E2571u, 0x7850C26Cu, 0x9CD0D89Du};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c.hash[i], expected[i]);
}

TEST_F(DSSecureTest, SealedSaveIsTheKeyThenBase64OfTheJsonItsZeroByteAndItsMac)
{
    const std::string json = SampleJson();
    const std::string sealed = DsSecure_Seal(json);
    const std::string key = sealed.substr(0, 80);
    EXPECT_EQ(key, DsSecure_MakeKey());
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);

    // A reader that stops at the zero byte finds the JSON text alone.
    std::vector<uint8_t> decoded(sealed.size());
    // Four Base64 characters give at most three bytes, so a buffer as long as the sealed text has
    // room to spare.
    Base64_Decode(sealed.c_str() + 80, int(decoded.size()), decoded.data(), false);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(decoded.data())), json);
    // The weight comes first although the name was added first: the text follows the map's own
    // order, not that of the Add calls.
    EXPECT_EQ(json, "{ \"weight\": 4.25, \"name\": \"pike \\\"big\\\"\" }");

    std::string opened;
    DsSecureRefusal refusal;
    ASSERT_TRUE(DsSecure_Open(sealed.data(), sealed.size(), &opened, &refusal));
    EXPECT_EQ(opened, json);
    const int32_t map = DsSecure_MapFromJson(opened);
    ASSERT_NE(DsMap_Get(map), nullptr);
    EXPECT_EQ(DsMap_Get(map)->Find(ScopedValue("weight"))->value.val, 4.25);
    // A list at the top level, or a second object after the first, gives -1 in place of a map
    // index.
    EXPECT_EQ(DsSecure_MapFromJson("[ 1 ]"), -1);
    EXPECT_EQ(DsSecure_MapFromJson("{ } { }"), -1);
}

TEST_F(DSSecureTest, AnyChangedByteEveryTruncationAndAMissingMacAreRefused)
{
    const std::string good = DsSecure_Seal(SampleJson());
    std::string json;
    DsSecureRefusal refusal;
    for (size_t i = 0; i < good.size(); ++i)
    {
        std::string bad = good;
        // An 'A' becomes 'B' and other bytes become 'A', so the byte differs at each position;
        // writing 'A' everywhere would leave some copies unchanged.
        bad[i] = static_cast<char>(bad[i] == 'A' ? 'B' : 'A');
        EXPECT_FALSE(DsSecure_Open(bad.data(), bad.size(), &json, &refusal)) << "byte " << i;
    }
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(DsSecure_Open(good.data(), n, &json, &refusal)) << "length " << n;

    // The old layout without the MAC.
    const std::string text = "{ \"a\": 1.0 }";
    // Adding the character keeps the zero inside the string, so the 12 characters of text make a
    // body of 13 bytes.
    const std::string body = text + '\0';
    std::vector<char> encoded(size_t(Base64_EncodedLength(int(body.size()))) + 1);
    Base64_Encode(body.data(), int(body.size()), encoded.data(), int(encoded.size()));
    const std::string noMac = DsSecure_MakeKey() + encoded.data();
    EXPECT_FALSE(DsSecure_Open(noMac.data(), noMac.size(), &json, &refusal));
    EXPECT_EQ(refusal, DsSecureRefusal::Damage);

    // Another machine: refused for its key.
    UseMachineId("0123456789abcdef0123456789abcdef");
    // The text is whole and just the machine id has changed, so the reason must be Key and not
    // Damage.
    EXPECT_FALSE(DsSecure_Open(good.data(), good.size(), &json, &refusal));
    EXPECT_EQ(refusal, DsSecureRefusal::Key);
}

// Filter and effect infos: the FEDS chunk written by the writer and read back, the info JSON's defaults, ranges,
// types and sampler options, malformed entries, and the naming rule for names without an info.
#include "Effect/Effect_Info.h"

#include "Value/Value_Error.h"
#include "gamedata/GameDataFixture.h"
#include "lib/GameDataWriter.h"
#include "support/ConsoleLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Feeds info JSON to the parser, directly or through a FEDS chunk built by the writer, and checks
// the stored infos, the console text and the reported errors. The fixture routes errors into a
// vector and console output into a buffer, and empties the global info store before and after each
// test so that no info leaks into the next. Parse covers the text alone, while
// ReadFilterEffectChunk also fills the store that EffectsManager_FindStoredInfo reads.
class EffectInfoTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        s_errors = &errors;
        // The handler is a plain function pointer, so the lambda can capture nothing and reaches
        // the current test's vector through the static s_errors, which has to be set first.
        m_handler = Error_SetHandler([](const char* text) { s_errors->emplace_back(text); });
        EffectsManager_ClearInfos();
    }
    void TearDown() override
    {
        EffectsManager_ClearInfos();
        Error_SetHandler(m_handler);
    }

    // Text that can't be read leaves the info as it was constructed, which is what the bad cases
    // below check.
    static EffectInfo Parse(const std::string& json)
    {
        EffectInfo info;
        EffectInfo_Parse(info, json.c_str());
        return info;
    }

    ConsoleLines console;
    // Declared after console because it holds on to it: members are built in this order and
    // destroyed in reverse.
    DebugConsoleScope consoleScope{console};
    std::vector<std::string> errors;

  private:
    static inline std::vector<std::string>* s_errors = nullptr;
    ErrorHandler m_handler = nullptr;
};

TEST_F(EffectInfoTest, FedsEntriesRoundTripThroughTheWriter)
{
    gamedata::GameDataWriter w(15);
    // The second "_filter_wave" has no parameters, so an empty list afterwards proves replacement
    // and not merging. "no_type" must be reported and left out without stopping the entries around
    // it.
    w.filterEffects = std::vector<gamedata::FilterEffectDesc>{
        {"_filter_wave", R"({"name":"_filter_wave","type":"filter","parameters":[
            {"name":"g_Speed","type":"float","elements":1,"default":0.5}]})"},
        {"_effect_glint", R"({"name":"_effect_glint","displayname":"Glint","type":"effect"})"},
        {"no_type", R"({"name":"no_type"})"},
        {"_filter_wave", R"({"name":"_filter_wave","type":"filter"})"},
    };
    BuiltFile file(w);
    DataError error;
    ASSERT_TRUE(ReadFilterEffectChunk(file.image, file.Chunk(DataTag("FEDS")), error)) << error.Text();

    const EffectInfo* wave = EffectsManager_FindStoredInfo("_filter_wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->kind, EffectInfoKind::Filter);
    EXPECT_EQ(wave->targetName, "_filter_wave_shader");
    EXPECT_TRUE(wave->parameters.empty()) << "a later entry of the same name replaces the info";
    const EffectInfo* glint = EffectsManager_FindStoredInfo("_effect_glint");
    ASSERT_NE(glint, nullptr);
    EXPECT_EQ(glint->kind, EffectInfoKind::Effect);
    EXPECT_EQ(glint->targetName, "_effect_glint");
    EXPECT_EQ(glint->displayName, "Glint");
    EXPECT_EQ(EffectsManager_FindStoredInfo("no_type"), nullptr);
    EXPECT_EQ(console.text, "Filter/effect info \"no_type\" has no name or no type: skipped\n");

    // A chunk whose offset table runs past the file is refused, never read out of bounds.
    std::vector<uint8_t> bytes = file.bytes;
    const DataChunk& feds = file.Chunk(DataTag("FEDS"));
    // The entry count sits four bytes into the payload. Setting its two low bytes to 0xFF turns 4
    // entries into 65535, far more than the file can hold. Only the copy is changed, and the
    // chunk's position stays valid for it because the layout is the same.
    const size_t count = size_t(feds.Payload()) + 4;
    bytes[count] = 0xFF;
    bytes[count + 1] = 0xFF;
    DataImage broken(bytes.data(), bytes.size());
    EXPECT_FALSE(ReadFilterEffectChunk(broken, feds, error));
}

// Each entry tries one reading rule: a short array, a scalar limit, both default keys at once, an
// array size, sampler options, an unknown type, an entry that is no object, and a scalar under
// "defaults".
TEST_F(EffectInfoTest, ParametersReadTheirDefaultsRangesAndOptions)
{
    const EffectInfo info = Parse(R"({"name":"f","type":"filter","parameters":[
        {"name":"g_Tint","type":"float","elements":4,"defaults":[1,0.5],"min":[0,0,0,0],"max":1},
        {"name":"g_Steps","type":"int","elements":1,"default":3,"defaults":[9],"min":1,"max":8},
        {"name":"g_Flags","type":"bool","elements":2,"arraysize":2,"default":[true,false,true]},
        {"name":"g_Noise","type":"sampler","elements":1,"default":"spr_noise","options":"filter|repeat"},
        {"name":"g_Odd","type":"double","elements":1,"default":2},
        7,
        {"name":"g_Last","type":"int","elements":1,"defaults":4}
    ]})");
    // The comparison covers the whole console text, so it also shows that the unknown type of
    // g_Odd is accepted without a message.
    EXPECT_EQ(console.text, "Malformed parameter in filter/effect f\n");
    // Seven entries are listed and only the bare 7 is dropped, so g_Last moves up to index 5.
    ASSERT_EQ(info.parameters.size(), 6u);
    const EffectParameterInfo& tint = info.parameters[0];
    EXPECT_EQ(tint.floats, (std::vector<float>{1, 0.5f, 0, 0})) << "a zeroed block filled from the array";
    EXPECT_EQ(tint.minFloats, (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(tint.maxFloats.empty()) << "a single maximum for four elements is not read";
    const EffectParameterInfo& steps = info.parameters[1];
    EXPECT_EQ(steps.ints, (std::vector<int32_t>{9})) << "an array under defaults wins over a single default";
    EXPECT_EQ(steps.minInts, (std::vector<int32_t>{1}));
    EXPECT_EQ(steps.maxInts, (std::vector<int32_t>{8}));
    const EffectParameterInfo& flags = info.parameters[2];
    // Two elements times an array size of two make four values; the three given fill the front and
    // the last stays 0.
    EXPECT_EQ(flags.bools, (std::vector<uint8_t>{1, 0, 1, 0}));
    EXPECT_EQ(flags.ValueCount(), 4);
    const EffectParameterInfo& noise = info.parameters[3];
    EXPECT_EQ(noise.texts, (std::vector<std::string>{"spr_noise"}));
    EXPECT_EQ(noise.repeat, 1);
    EXPECT_EQ(noise.filter, 1);
    const EffectParameterInfo& odd = info.parameters[4];
    EXPECT_EQ(odd.type, EffectParameterInfo::Unknown);
    EXPECT_EQ(odd.DefaultCount(), 0) << "an unknown type keeps its place without values";
    EXPECT_EQ(info.parameters[5].ints, (std::vector<int32_t>{4}));
}

TEST_F(EffectInfoTest, BadTextAndTheNamingRule)
{
    struct Case
    {
        const char* json;
        bool error;
        EffectInfoKind kind;
    };
    // Only broken JSON is an error. A top level that is no object, or a type that is not known,
    // leaves the kind Unknown in silence, and parameters that are no array are ignored while the
    // kind is kept.
    const Case cases[] = {
        {"{\"name\": ", true, EffectInfoKind::Unknown},
        {"[1, 2]", false, EffectInfoKind::Unknown},
        {R"({"name":"x","type":"shader"})", false, EffectInfoKind::Unknown},
        {R"({"name":"x","type":"effect","parameters":{"a":1}})", false, EffectInfoKind::Effect},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        // The handler only appends, so the list is emptied for each case.
        errors.clear();
        const EffectInfo info = Parse(c.json);
        EXPECT_EQ(errors, c.error ? std::vector<std::string>{"JSON parse error"} : std::vector<std::string>{});
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_TRUE(info.parameters.empty());
    }

    // A name without an effect prefix counts as a filter and gets "_shader" added to form its
    // target; "_effect_" and "effect_" names are effects and keep their name as the target.
    const EffectInfo* filter = EffectsManager_FindInfo("ripple");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->kind, EffectInfoKind::Filter);
    EXPECT_EQ(filter->targetName, "ripple_shader");
    EXPECT_EQ(EffectsManager_FindInfo("_effect_sparkle")->kind, EffectInfoKind::Effect);
    EXPECT_EQ(EffectsManager_FindInfo("effect_sparkle")->targetName, "effect_sparkle");
    // The same pointer also shows that storing the two sparkle infos in between did not move this
    // one.
    EXPECT_EQ(EffectsManager_FindInfo("ripple"), filter) << "stored on first use";
}

} // namespace

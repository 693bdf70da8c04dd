// The platform and misc families as the runner's start-up registers them: names, optional groups, stubs.
#include "ServicesTestSupport.h"

#include "Function/Function_Quorvant.h"
#include "Support/Async.h"
#include "Support/DS_Map.h"

#include <cstring>

#include <map>
#include <string>

namespace
{

// Checks the table of built-ins that InitPWLFunctions fills, starting from the inherited fixture,
// which clears the table and registers everything for major version 2. Some tests only look names
// up or count them, others call entries and compare fixed answers and error texts. The cloud
// result test goes past the table and hands a request built by hand to Cloud_ProcessResult. Where
// a call is refused, TakeError follows it, so that each message is matched to its own call.
class RegistrationTest : public ServicesTest
{
};

TEST_F(RegistrationTest, TheGameRoadIsRegistered)
{
    // The names are only resolved, not called, so entries such as url_open have no effect here.
    for (const char* name : {"event_inherited",
                             "event_user",
                             "event_perform",
                             "show_debug_message",
                             "date_current_datetime",
                             "date_get_hour",
                             "sha1_string_unicode",
                             "get_timer",
                             "display_set_gui_size",
                             "display_get_gui_width",
                             "variable_struct_get",
                             "gc_collect",
                             "game_set_speed",
                             "url_open",
                             "os_get_info",
                             "clipboard_get_text",
                             "alarm_get",
                             "win8_share_url",
                             "uwp_appbar_enable",
                             "switch_mask_profanity",
                             "achievement_login_status",
                             "Quorvant_OpenURL_full",
                             "video_open"})
        EXPECT_TRUE(Registered(name)) << name;
}

TEST_F(RegistrationTest, CollectorBuiltinsNeedASecondGenerationGame)
{
    // The fixture has already registered the names for version 2; without clearing them gc_collect
    // would still be found.
    Builtin_Clear();
    g_LoadedGame.firstPass.header.runtimeMajor = 1;
    InitPWLFunctions();
    EXPECT_FALSE(Registered("gc_collect"));
    // Shows that registration did run, so the missing gc_collect is not just the sign of an empty
    // table.
    EXPECT_TRUE(Registered("show_debug_message"));
}

TEST_F(RegistrationTest, StubsAnswerTheirFixedValueWhateverTheArguments)
{
    for (const char* name : Quorvant_StubNames(-1))
    {
        // The same stub is called with no arguments and then with text, a number and undefined, as
        // its answer must depend on neither count nor type.
        EXPECT_EQ(Number(name, {}), -1) << name;
        EXPECT_EQ(Number(name, {"text", 3, Undef()}), -1) << name;
    }
    for (const char* name : Quorvant_StubNames(0))
        EXPECT_EQ(Number(name, {1, 2}), 0) << name;
    EXPECT_EQ(Text("extension_stubfunc_string", {}), "");
    EXPECT_EQ(Number("code_is_compiled", {}), 1);
    EXPECT_EQ(Text("url_get_domain", {"https://example.org"}), "localhost");
}

TEST_F(RegistrationTest, PauseEventLastsOneStep)
{
    EXPECT_EQ(Number("os_is_paused", {}), 0);
    // The request is followed by an update before the game can see it; the next update ends it.
    // The three reads therefore give 0, 1, 0.
    Platform_RequestPause();
    Platform_UpdatePauseEvent();
    EXPECT_EQ(Number("os_is_paused", {}), 1);
    Platform_UpdatePauseEvent();
    EXPECT_EQ(Number("os_is_paused", {}), 0);
}

TEST_F(RegistrationTest, AnalyticsAndCloudCheckTheirArguments)
{
    // After the event name the arguments are taken in pairs: "score" with 3.0 is complete, and the
    // single "trailing" left over is accepted without an error.
    Call("analytics_event_ext", {"level", "score", 3.0, "trailing"});
    EXPECT_EQ(TakeError(), "");
    // Here the pair is the wrong way round, a number before its string, which is reported.
    Call("analytics_event_ext", {"level", 3.0, "score"});
    EXPECT_EQ(TakeError(), "malformed analytics parameter must be string, number pair");
    // Two arguments, but the first is a number where text is needed; the next call has the right
    // type and one argument too few.
    Call("cloud_string_save", {1, 2});
    EXPECT_EQ(TakeError(), "Illegal argument type");
    Call("cloud_string_save", {"text"});
    EXPECT_EQ(TakeError(), "Illegal argument count");
    // Two equal calls must answer the same id, so a save does not use one up.
    EXPECT_EQ(Number("cloud_string_save", {"text", 2}), Number("cloud_string_save", {"text", 2}));
    // The file form checks the same way, and a file that is in neither place sends nothing and answers 0.
    Call("cloud_file_save", {1, 2});
    EXPECT_EQ(TakeError(), "Illegal argument type");
    Call("cloud_file_save", {"slot.sav"});
    EXPECT_EQ(TakeError(), "Illegal argument count");
    EXPECT_EQ(Number("cloud_file_save", {"no-such-slot.sav", "slot"}), 0);
    EXPECT_EQ(TakeError(), "");
    // Synchronising answers the request id a request would take, as the saves do.
    EXPECT_EQ(Number("cloud_synchronise", {}), Number("cloud_string_save", {"text", 2}));
}

} // namespace

namespace
{

TEST_F(RegistrationTest, NoNameIsRegisteredTwice)
{
    std::map<std::string, int> seen;
    for (int32_t i = 0; i < Builtin_Count(); ++i)
    {
        // Starts as null so that an entry without a name is counted under the empty key instead of
        // being read through a null pointer.
        const char* name = nullptr;
        Builtin_GetEntry(i, &name, nullptr, nullptr);
        ++seen[name ? name : ""];
    }
    for (const auto& [name, count] : seen)
    {
        // The one name expected twice is skipped here and checked for exactly two entries after
        // the loop.
        if (name == "psn_account_id_for_pad") continue;
        EXPECT_EQ(count, 1) << name;
    }
    EXPECT_EQ(seen["psn_account_id_for_pad"], 2);
}

} // namespace

namespace
{

// A cloud back end's answer (description, then the result or error text) becomes the Cloud event's map by the status.
TEST_F(RegistrationTest, CloudResultsBecomeTheCloudEventsMap)
{
    // The status picks the keys that get text: -1 puts "quota" in errorString and leaves the
    // description 0, 0 puts it in resultString, and 2 puts it in neither; 0 and 2 both keep the
    // description "slot".
    for (const int32_t status : {-1, 0, 2})
    {
        const std::string block = "slotquota"; // description "slot", then the rest
        auto* request =
            new HTTP_REQ_CONTEXT(nullptr, int32_t(block.size()), &Cloud_ProcessResult, nullptr, nullptr, false);
        std::memcpy(request->data, block.data(), block.size());
        // Marks where the description ends: the first 4 of the 9 bytes are "slot", the other 5 are
        // "quota".
        request->bytesReceived = 4;
        request->httpStatus = status;
        int32_t map = -1;
        EXPECT_EQ(Cloud_ProcessResult(request, nullptr, &map), 67);
        CDS_Map* m = DsMap_Get(map);
        ASSERT_NE(m, nullptr);
        auto text = [&](const char* key) -> std::string
        {
            const DsMapEntry* e = m->Find(ScopedValue(key));
            if (!e) return "<missing>";
            return e->value.GetString() ? e->value.GetString() : "<number " + std::to_string(e->value.val) + ">";
        };
        // Numbers are rendered with six decimals and a tag, so a stored 0 cannot be mistaken for
        // empty text or for a missing key.
        const std::string zero = "<number 0.000000>";
        EXPECT_EQ(text("id"), "<number " + std::to_string(double(request->id)) + ">");
        EXPECT_EQ(text("status"), "<number " + std::to_string(double(status)) + ">");
        EXPECT_EQ(text("errorString"), status < 0 ? "quota" : zero) << status;
        EXPECT_EQ(text("resultString"), status == 0 ? "quota" : zero) << status;
        EXPECT_EQ(text("description"), status >= 0 ? "slot" : zero) << status;
        DsMap_Destroy(map);
        // Unlinked before it is deleted, so that no list of requests is left pointing at freed
        // memory.
        Async_Unlink(request);
        delete request;
    }
}

} // namespace

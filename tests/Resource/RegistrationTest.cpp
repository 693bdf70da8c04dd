// The "Resource.." family as the real start-up registers it: the 210 names in order with their argument counts,
// the entries of newer games left out of older ones, and the built-ins whose subsystem is missing.
#include "Resource/ResourceFixture.h"

#include "Function/Function_Resource.h"
#include "Scaffold/Scaffold.h"

#include <sstream>

namespace
{

// Name/argument count, "*" for the entries only games with a header major version above 1 have, in order.
const char* const kFamily =
    "sprite_exists/1 sprite_get_name/1 sprite_get_number/1 sprite_get_width/1 sprite_get_height/1 "
    "sprite_get_xoffset/1 sprite_get_yoffset/1 sprite_get_bbox_mode/1 sprite_get_bbox_left/1 sprite_get_bbox_right/1 "
    "sprite_get_bbox_top/1 sprite_get_bbox_bottom/1 sprite_collision_mask/9 sprite_set_cache_size/2 "
    "sprite_set_cache_size_ext/3 font_set_cache_size/2 sprite_get_tpe/2 sprite_set_offset/3 sprite_set_bbox_mode/2 "
    "sprite_set_bbox/5 sprite_set_alpha_from_sprite/2 sprite_add/6 sprite_create_from_surface/9 "
    "sprite_add_from_surface/8 sprite_replace/7 sprite_save_strip/2 sprite_delete/1 sprite_duplicate/1 "
    "sprite_assign/2 sprite_merge/2 sprite_save/3 sprite_prefetch/1 sprite_prefetch_multi/1 sprite_flush/1 "
    "sprite_flush_multi/1 sprite_set_speed/3* sprite_get_speed_type/1* sprite_get_speed/1* sprite_get_nineslice/1 "
    "sprite_set_nineslice/2 sprite_nineslice_create/0 texture_is_ready/1* texture_prefetch/1* texture_flush/1* "
    "texturegroup_get_textures/1* texturegroup_get_sprites/1* texturegroup_get_fonts/1* texturegroup_get_tilesets/1* "
    "texturegroup_load/-1* texturegroup_unload/1* texturegroup_get_status/1* texturegroup_set_mode/-1* "
    "texture_debug_messages/1* font_exists/1 font_get_name/1 font_get_fontname/1 font_get_size/1 font_get_bold/1 "
    "font_get_italic/1 font_get_first/1 font_get_last/1 font_add_enable_aa/1 font_add_get_enable_aa/0 font_add/6 "
    "font_add_sprite/4 font_add_sprite_ext/4 font_replace_sprite/5 font_replace_sprite_ext/5 font_delete/1 "
    "script_exists/1 script_get_name/1 script_execute/-1 script_execute_ext/-1 path_exists/1 path_get_name/1 "
    "path_get_length/1 path_get_kind/1 path_get_closed/1 path_get_precision/1 path_get_number/1 path_get_point_x/2 "
    "path_get_point_y/2 path_get_point_speed/2 path_get_x/2 path_get_y/2 path_get_speed/2 path_set_kind/2 "
    "path_set_closed/2 path_set_precision/2 path_add/0 path_duplicate/1 path_assign/2 path_append/2 path_delete/1 "
    "path_add_point/4 path_insert_point/5 path_change_point/5 path_delete_point/2 path_clear_points/1 path_reverse/1 "
    "path_mirror/1 path_flip/1 path_rotate/2 path_rescale/3 path_shift/3 timeline_exists/1 timeline_get_name/1 "
    "timeline_add/0 timeline_delete/1 timeline_moment_clear/2 timeline_clear/1 timeline_moment_add/3 "
    "timeline_moment_add_script/3 timeline_size/1 timeline_max_moment/1 object_exists/1 object_get_name/1 "
    "object_get_sprite/1 object_get_solid/1 object_get_visible/1 object_get_persistent/1 object_get_mask/1 "
    "object_get_parent/1 object_get_physics/1 object_is_ancestor/2 object_set_sprite/2 object_set_solid/2 "
    "object_set_visible/2 object_set_persistent/2 object_set_mask/2 object_set_parent/2 object_add/0 object_delete/1 "
    "object_event_clear/3 object_event_add/4 room_exists/1 room_get_name/1 room_set_width/2 room_set_height/2 "
    "room_set_caption/2 room_set_persistent/2 room_set_background_color/3 room_set_background_colour/3 "
    "room_set_viewport/7* room_get_viewport/2* room_set_view_enabled/2 room_add/0 room_duplicate/1 room_assign/2 "
    "room_instance_add/4 room_instance_clear/1 room_get_camera/2* room_set_camera/3* asset_get_index/1 "
    "asset_get_type/1 sequence_length/2* sequence_fps/2* sequence_loopmode/2* sequence_name/2* sequence_get_length/1* "
    "sequence_get_fps/1* sequence_get_loopmode/1* sequence_get_name/1* sequence_get_tracks/1* "
    "sequence_track_get_name/1* sequence_track_get_type/1* sequence_track_get_animcurves/1* "
    "sequence_track_get_numkeyframes/1* sequence_track_get_keyframe/2* sequence_track_get_tracks/1* animcurve_get/1* "
    "animcurve_get_channel/2* animcurve_get_channel_index/2* animcurve_channel_evaluate/2* sequence_create/0* "
    "sequence_destroy/1* sequence_get/1* sequence_exists/1* animcurve_create/0* animcurve_destroy/1* "
    "animcurve_exists/1* animcurve_channel_new/0* animcurve_point_new/0* sequence_keyframe_new/1* "
    "sequence_keyframedata_new/1* sequence_track_new/1* sequence_get_objects/1* sequence_instance_override_object/3* "
    "fx_create/1* fx_get_name/1* fx_get_parameter_names/1* fx_get_parameter/2* fx_get_parameters/1* "
    "fx_get_single_layer/1* fx_set_parameter/-1* fx_set_parameters/2* fx_set_single_layer/2* layer_set_fx/2* "
    "layer_get_fx/1* layer_clear_fx/1* layer_enable_fx/2* layer_fx_is_enabled/1* tag_get_asset_ids/2 tag_get_assets/1 "
    "asset_get_tags/1 asset_add_tags/2 asset_remove_tags/2 asset_has_tags/2 asset_has_any_tag/2 asset_clear_tags/1 ";

// One word of kFamily taken apart. A count of -1, as script_execute has, is kept as it stands and
// compared with the count Builtin_GetEntry reports.
struct Entry
{
    std::string name;
    int32_t count;
    bool newerOnly;
};

// Splits kFamily at its spaces and keeps the order, since ExpectFamily relies on neighbours. For
// example "sprite_set_speed/3*" gives {"sprite_set_speed", 3, true}, and "script_execute/-1" gives
// {"script_execute", -1, false}.
std::vector<Entry> Expected()
{
    std::vector<Entry> out;
    std::istringstream in(kFamily);
    // Stream extraction skips runs of spaces and never yields an empty word, so back() below has a
    // character to read.
    for (std::string word; in >> word;)
    {
        bool newer = word.back() == '*';
        if (newer) word.pop_back();
        size_t slash = word.find('/');
        // A word without a slash would make slash npos, and npos + 1 wraps to 0. std::stoi would
        // then be given the whole name and throw, so a new word in kFamily needs its count.
        out.push_back({word.substr(0, slash), std::stoi(word.substr(slash + 1)), newer});
    }
    return out;
}

// Starts a game of a given major version and walks the table of built-ins by name. Indices are
// looked up rather than written down, so the family as a whole may move within the table, while an
// entry added, lost or swapped inside it is noticed.
class Registration : public ResourceRun
{
  protected:
    // Builds the smallest game these tests need: default options and one room, with no sprites,
    // scripts or other assets. The major version is what sets the two registrations apart. Callers
    // assert the result, because the lookups depend on a game that has started.
    bool StartGame(int32_t major)
    {
        gamedata::GameDataWriter w;
        w.header.runtimeMajor = major;
        w.options = gamedata::OptionsDesc{};
        gamedata::RoomDesc room;
        room.name = "rm_start";
        w.AddRoom(room);
        // The order holds room indices, and 0 is the room added just above.
        w.header.roomOrder = {0};
        return Start(w);
    }
    // Every expected entry that the game has sits right after the previous one, with its count.
    void ExpectFamily(bool newer)
    {
        std::vector<Entry> expected = Expected();
        // Guards the table itself: a word dropped from kFamily, or two run together, would
        // otherwise weaken the walk below without a failure.
        ASSERT_EQ(expected.size(), 210u);
        // The index of the last entry found. It stays -1 until the first one, which therefore may
        // sit at any index.
        int32_t previous = -1;
        for (const Entry& e : expected)
        {
            int32_t id = -1;
            bool found = Builtin_Resolve(e.name.c_str(), &id);
            // A left-out entry must not resolve, and it leaves previous alone, so its neighbours
            // have to close the gap. In an older game sprite_set_speed, sprite_get_speed_type and
            // sprite_get_speed are skipped, and sprite_get_nineslice must come directly after
            // sprite_flush_multi.
            if (e.newerOnly && !newer)
            {
                EXPECT_FALSE(found) << e.name;
                continue;
            }
            // Fatal, because the checks below read the table at id. It leaves this helper only,
            // and the tests have nothing further to do after calling it.
            ASSERT_TRUE(found) << e.name;
            // The two spellings of the background colour share one function, so the second name is a later entry.
            if (e.name == "room_set_background_colour")
            {
                // Here previous is the index of room_set_background_color, the word just before in
                // kFamily. The names resolve to different indices, so it is the function pointers
                // that are compared.
                BuiltinFunctionPtr colour = nullptr, color = nullptr;
                Builtin_GetEntry(id, nullptr, &colour, nullptr);
                Builtin_GetEntry(previous, nullptr, &color, nullptr);
                EXPECT_EQ(colour, color);
            }
            if (previous >= 0)
            {
                EXPECT_EQ(id, previous + 1) << e.name;
            }
            // No word in kFamily has the count -2, so a count that Builtin_GetEntry did not write
            // cannot pass for a match, as 0 or -1 could.
            int32_t count = -2;
            Builtin_GetEntry(id, nullptr, nullptr, &count);
            EXPECT_EQ(count, e.count) << e.name;
            previous = id;
        }
    }
};

} // namespace

TEST_F(Registration, NewerGamesHaveAll210NamesInOrder)
{
    // Version 2 is above 1, so the starred words are expected to resolve along with the rest.
    ASSERT_TRUE(StartGame(2));
    ExpectFamily(true);
}

TEST_F(Registration, OlderGamesLeaveOutTheNewerEntries)
{
    // With version 1 the starred words must be absent. Looking them up is part of the check, as an
    // entry registered by mistake would resolve.
    ASSERT_TRUE(StartGame(1));
    ExpectFamily(false);
}

TEST_F(Registration, SpriteQueriesAnswerForMissingSprites)
{
    ASSERT_TRUE(StartGame(2));
    // The queries the game's main road uses answer without a sprite table: every sprite is missing.
    EXPECT_EQ(Real("sprite_exists", {0}), 0.0);
    // StartGame adds no sprites, so even index 0 is missing. A missing sprite answers -1 for a
    // size but 0 for existence, and its name is a text rather than an empty value.
    EXPECT_EQ(Real("sprite_get_width", {0}), -1.0);
    EXPECT_EQ(Text("sprite_get_name", {0}), "<undefined>");
    // The error list is read last, so it covers the three queries together: a missing sprite is an
    // ordinary answer to them and reports nothing.
    EXPECT_EQ(TakeError(), "");
}

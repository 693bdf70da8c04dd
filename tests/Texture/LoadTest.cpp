// Texture pages, groups and embedded images read by the real start-up from a writer-built game file, and the load
// manager bringing on-demand groups in from files beside the game, synchronously and on the job workers.
#include "Run/StartupRunFixture.h"
#include "Texture/TextureTestSupport.h"

#include "Drawing/Draw_Overlay.h"
#include "Drawing/Draw_State.h"
#include "Graphics/Graphics_Device.h"
#include "Graphics/Graphics_Install.h"
#include "Host/Gpu/null/NullGpu.h"
#include "Base/LoadSave.h"
#include "Texture/Texture_Groups.h"
#include "Texture/Texture_Record.h"
#include "Texture/Texture_Table.h"
#include "support/Builtins.h"

#include <cstring>
#include <functional>
#include <set>
#include <thread>

namespace
{

using startup_test::InProcessRun;
using startup_test::SmallGame;

std::function<void()> g_atStart;

class TextureLoadTest : public InProcessRun
{
  protected:
    // A game with four pages: 0 in the file (group "inwad"), 1 and 2 outside it (group "bg", directory "tex",
    // extension ".qotex", file numbers 3 and 4), 3 in the file and named by the embedded fallback image.
    std::vector<uint8_t> Game(const std::string& directory = "tex", bool builtInGroup = false)
    {
        gamedata::GameDataWriter w(15);
        SmallGame(w);
        page0 = texture_test::RandomImage(64, 32, 1, 1);
        gamedata::Image fallback = texture_test::RandomImage(8, 8, 2, 0);
        w.texturePages = {{.blob = gamedata::EncodeFioq(page0), .flags = 1},
                          {.width = 40, .height = 20, .fileNumber = 3},
                          {.width = 16, .height = 16, .fileNumber = 4},
                          {.blob = gamedata::EncodePng(fallback)}};
        w.pageEntries = {{.x = 2, .y = 3, .width = 10, .height = 10, .cropWidth = 10, .cropHeight = 10, .page = 0},
                         {.width = 40, .height = 20, .cropWidth = 40, .cropHeight = 20, .page = 1},
                         {.width = 8, .height = 8, .cropWidth = 8, .cropHeight = 8, .page = 3},
                         {.page = 9}};
        w.textureGroups = std::vector<gamedata::TextureGroupDesc>{
            {.name = "inwad", .loadType = 0, .pages = {0, 3}},
            {.name = "bg", .directory = directory, .extension = ".qotex", .loadType = 1, .pages = {1, 2}},
        };
        if (builtInGroup) w.textureGroups->push_back({.name = "__QO__shapes", .loadType = 0, .pages = {}});
        w.embeddedImages = std::vector<gamedata::EmbeddedImageDesc>{{"logo", -1}, {"the fallbacktexture", 2}};
        return w.Build();
    }
    void WritePageFiles(bool both = true)
    {
        std::filesystem::create_directories(m_dir.File("tex"));
        texture_test::WriteBytes(m_dir.File("tex/bg_3.qotex"),
                                 gamedata::Encode2zoq(texture_test::RandomImage(40, 20, 3, 1)));
        if (both)
            texture_test::WriteBytes(m_dir.File("tex/bg_4.qotex"),
                                     gamedata::EncodePng(texture_test::RandomImage(16, 16, 4, 0)));
    }
    // Runs the game; the check runs at the start of the main loop, with the game's tables loaded.
    void RunChecked(std::function<void()> check, const std::vector<uint8_t>& bytes)
    {
        g_atStart = std::move(check);
        auto atStart = []
        {
            g_atStart();
            g_atStart = nullptr;
        };
        // Files beside the game: the program directory is this test's folder (it is kept once found).
        LoadSave_SetProgramDirectory(m_dir.Dir());
        ASSERT_EQ(Run(bytes, {}, atStart), 0) << Log();
        LoadSave_SetProgramDirectory("");
        EXPECT_FALSE(g_atStart) << "the game never reached its main loop";
    }
    // Runs the manager's steps until the group leaves "loading" (bounded; the workers do the reads).
    static int32_t StepUntilSettled(int32_t group)
    {
        for (int i = 0; i < 1000000 && TextureGroup_GetStatus(group) == 1; ++i)
        {
            TextureLoadManager_UpdateStep();
            std::this_thread::yield();
        }
        return TextureGroup_GetStatus(group);
    }

    gamedata::Image page0;
};

TEST_F(TextureLoadTest, PagesEntriesGroupsAndTheEmbeddedFallbackAreRead)
{
    RunChecked(
        []
        {
            ASSERT_EQ(Texture_PageCount(), 4);
            ASSERT_EQ(TextureGroup_Count(), 2);
            const TextureGroup* inwad = TextureGroup_Get(0);
            const TextureGroup* bg = TextureGroup_Get(1);
            EXPECT_EQ(TextureGroup_GetStatus(0), 2);
            EXPECT_EQ(TextureGroup_GetStatus(1), 0);
            EXPECT_TRUE(inwad->loaded);
            int32_t id1 = bg->textureIds[0];
            ASSERT_NE(Texture_Find(id1), nullptr);
            EXPECT_EQ(Texture_Find(id1)->group, 1);
            EXPECT_EQ(Texture_Find(id1)->width, 40);
            EXPECT_FALSE(Texture_Find(id1)->Resident());
            // The embedded fallback names the entry of page 3, whose texture field is now that page's id.
            const EmbeddedImage* fb = EmbeddedImage_Fallback();
            ASSERT_NE(fb, nullptr);
            EXPECT_STREQ(fb->name, "the fallbacktexture");
            EXPECT_TRUE(TexturePage_IsHandedOut(fb->entry));
            EXPECT_EQ(fb->entry->texture, inwad->textureIds[1]);
            int64_t entryValue = int64_t(reinterpret_cast<uintptr_t>(fb->entry));
            EXPECT_FLOAT_EQ(Texture_GetUVWidth(entryValue), 1.0f);
            // The scalable fioq page decodes when it is bound.
            GRTexture* t = Texture_GetD3D(inwad->textureIds[0]);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->width, 64);
            EXPECT_FALSE(t->flags & GRTEX_KEEP_FULL_SIZE);
        },
        Game());
    EXPECT_NE(Log().find("what!!!!\n"), std::string::npos); // the entry naming page 9
}

TEST_F(TextureLoadTest, SynchronousGroupLoadsReadTheirFilesAndUnload)
{
    WritePageFiles();
    RunChecked(
        []
        {
            TextureLoadManager& m = *g_TextureLoadManager;
            EXPECT_TRUE(m.LoadGroup(1, false, false));
            EXPECT_EQ(TextureGroup_GetStatus(1), 2);
            const TextureGroup* bg = TextureGroup_Get(1);
            TextureSlot* s = Texture_Find(bg->textureIds[0]);
            ASSERT_TRUE(s->Resident());
            EXPECT_EQ(s->texture->width, 40);
            EXPECT_EQ(m.PendingTextureRequests(), 0);
            EXPECT_FALSE(m.LoadGroup(1, false, false)); // nothing to do
            EXPECT_FALSE(m.UnloadGroup(0));             // inside the game file
            EXPECT_TRUE(m.UnloadGroup(1));
            EXPECT_FALSE(s->Resident());
            EXPECT_EQ(TextureGroup_GetStatus(1), 0);
            EXPECT_FALSE(m.LoadGroup(7, false, false));
        },
        Game());
    std::string log = Log();
    EXPECT_NE(log.find("Loaded texture - tex/bg_3.qotex - "), std::string::npos) << log;
    EXPECT_NE(log.find("Texture group inwad is in WAD and can't be unloaded"), std::string::npos);
    EXPECT_NE(log.find("Texture group with index 7 not found"), std::string::npos);
}

TEST_F(TextureLoadTest, AsynchronousLoadsRunOnWorkersAcrossSteps)
{
    WritePageFiles();
    RunChecked(
        []
        {
            TextureLoadManager& m = *g_TextureLoadManager;
            EXPECT_FALSE(m.LoadGroup(1, false, true));
            EXPECT_FALSE(m.LoadGroup(1, false, true)); // already pending: one request
            EXPECT_EQ(m.PendingGroupRequests(), 1);
            EXPECT_EQ(TextureGroup_GetStatus(1), 1);
            EXPECT_STREQ(TextureGroup_StatusText(1), "Loading");
            EXPECT_STREQ(TextureGroup_StatusText(99), "Unknown");
            EXPECT_EQ(StepUntilSettled(1), 2);
            EXPECT_STREQ(TextureGroup_StatusText(1), "Loaded");
            TextureLoadManager_UpdateStep(); // the finished requests go
            EXPECT_EQ(m.PendingGroupRequests(), 0);
            EXPECT_EQ(m.PendingTextureRequests(), 0);
        },
        Game());
}

TEST_F(TextureLoadTest, MissingFilesFailTheGroupAndPendingLoadsCanBeCancelled)
{
    WritePageFiles(false);
    RunChecked(
        []
        {
            TextureLoadManager& m = *g_TextureLoadManager;
            EXPECT_FALSE(m.LoadGroup(1, false, false));
            const TextureGroup* bg = TextureGroup_Get(1);
            EXPECT_TRUE(bg->failed);
            EXPECT_TRUE(Texture_Find(bg->textureIds[0])->Resident());
            EXPECT_EQ(Texture_Find(bg->textureIds[1])->loadFailed, -1);
            // Unloading while the loads are pending: their files are dropped when they arrive.
            m.UnloadGroup(1);
            m.LoadGroup(1, false, true);
            m.UnloadGroup(1);
            for (int i = 0; i < 1000000 && (m.PendingGroupRequests() || m.PendingTextureRequests()); ++i)
            {
                TextureLoadManager_UpdateStep();
                std::this_thread::yield();
            }
            EXPECT_FALSE(Texture_Find(bg->textureIds[0])->Resident());
        },
        Game());
}

TEST_F(TextureLoadTest, DrawingAPageLoadsItOrLendsTheFallback)
{
    WritePageFiles();
    RunChecked(
        []
        {
            TextureLoadManager& m = *g_TextureLoadManager;
            const TextureGroup* bg = TextureGroup_Get(1);
            int32_t id = bg->textureIds[0];
            int32_t fallbackId = EmbeddedImage_Fallback()->entry->texture;
            // Implicit loading off: the page is not loaded and borrows the embedded fallback.
            m.implicitLoading = false;
            TextureSlot* s = Texture_GetForDraw(id);
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->borrowed);
            EXPECT_EQ(s->texture, Texture_Find(fallbackId)->texture);
            EXPECT_EQ(Texture_GetD3D(id), nullptr); // never a fallback for read-back
            // Implicit loading on: the group load starts and the fallback stands in until it is done.
            m.implicitLoading = true;
            s = Texture_GetForDraw(id);
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(s->borrowed);
            EXPECT_EQ(StepUntilSettled(1), 3); // loaded and fetched (a headless run draws on the null device)
            s = Texture_GetForDraw(id);
            EXPECT_FALSE(s->borrowed);
            EXPECT_EQ(s->texture->width, 40);
            // Freeing the page does not free the borrowed record of another slot.
            Texture_Free(fallbackId);
            EXPECT_NE(Texture_Find(fallbackId), nullptr);
        },
        Game());
}

TEST(TextureFileNameTest, NamesAndRefusals)
{
    struct Case
    {
        std::optional<std::string> directory;
        std::string name, extension;
        std::string expected; // empty: refused
    };
    const Case cases[] = {
        {"tex", "bg", ".png", "tex/bg_3.png"},
        {std::nullopt, "bg", ".png", "bg_3.png"},
        {"a/b", "bg", ".qotex", "a/b/bg_3.qotex"},
        {"/etc", "bg", ".png", ""},
        {"tex/../..", "bg", ".png", ""},
        {"..", "bg", ".png", ""},
        {"tex", "b/g", ".png", ""},
        {"tex", "bg", "/x", ""},
    };
    for (const Case& c : cases)
    {
        gamedata::GameDataWriter g(15);
        SmallGame(g);
        g.textureGroups = std::vector<gamedata::TextureGroupDesc>{
            {.name = c.name, .directory = c.directory, .extension = c.extension, .loadType = 1}};
        std::vector<uint8_t> bytes = g.Build();
        DataImage image(bytes.data(), bytes.size());
        DataError error;
        // The group table alone, read straight from the built file.
        DataContainer container;
        ASSERT_TRUE(DataFile_ReadContainer(image, container, error)) << error.Text();
        const DataChunk* tgin = nullptr;
        for (const DataChunk& c2 : container.chunks)
            if (c2.tag == DataTag("TGIN")) tgin = &c2;
        ASSERT_NE(tgin, nullptr);
        ASSERT_TRUE(TextureGroup_ReadChunk(image, *tgin, error)) << error.Text();
        TextureSlot slot;
        slot.group = 0;
        slot.fileNumber = 3;
        std::string name;
        bool ok = TextureLoad_FileName(slot, name);
        EXPECT_EQ(ok, !c.expected.empty()) << c.expected;
        if (ok)
        {
            EXPECT_EQ(name, c.expected);
        }
        TextureGroup_Clear();
    }
    TextureSlot none;
    none.pageIndex = 12;
    std::string name;
    EXPECT_TRUE(TextureLoad_FileName(none, name));
    EXPECT_EQ(name, "texture_12.qotex");
}

// A prefetching group load while there is no graphics device ends once the group is loaded (nothing can be fetched)
// instead of staying pending.
TEST_F(TextureLoadTest, APrefetchWithoutADeviceEndsOnceTheGroupIsLoaded)
{
    WritePageFiles();
    RunChecked(
        []
        {
            TextureLoadManager& m = *g_TextureLoadManager;
            Host::GpuDevice* device = g_Graphics.device;
            g_Graphics.device = nullptr;
            EXPECT_FALSE(m.LoadGroup(1, true, true));
            EXPECT_EQ(StepUntilSettled(1), 2);
            TextureLoadManager_UpdateStep();
            EXPECT_EQ(m.PendingGroupRequests(), 0);
            EXPECT_STREQ(TextureGroup_StatusText(1), "Loaded");
            g_Graphics.device = device;
        },
        Game());
}

// The texture and texture-group built-ins called by name: lists, loads, readiness, flushes and the manager's mode.
TEST_F(TextureLoadTest, ScriptsListLoadPrefetchAndFlushGroupsByName)
{
    WritePageFiles();
    RunChecked(
        []
        {
            TextureLoadManager& m = *g_TextureLoadManager;
            m.asynchronous = false;
            const TextureGroup* bg = TextureGroup_Get(1);
            const double id1 = bg->textureIds[0], id2 = bg->textureIds[1];
            auto numbers = [](const char* builtin, const char* group)
            {
                ScopedValue r = CallBuiltin(builtin, {group});
                std::vector<double> out;
                if (!r.Is(ValueKind::Array)) return std::vector<double>{-99};
                for (int32_t i = 0; i < r.pArray->m_length; ++i)
                    out.push_back(r.pArray->m_Array[i].ToReal());
                return out;
            };
            EXPECT_EQ(numbers("texturegroup_get_textures", "bg"), (std::vector<double>{id1, id2}));
            EXPECT_EQ(numbers("texturegroup_get_textures", "nothing"), std::vector<double>{});
            for (const char* list : {"texturegroup_get_sprites", "texturegroup_get_fonts", "texturegroup_get_tilesets"})
                EXPECT_EQ(numbers(list, "bg"), std::vector<double>{}) << list;

            struct Case
            {
                const char* builtin;
                std::vector<ScopedValue> args;
                double result;
            };
            auto run = [](std::vector<Case> cases, const char* stage)
            {
                for (Case& c : cases)
                    EXPECT_EQ(CallBuiltin(c.builtin, std::move(c.args)).ToReal(), c.result)
                        << stage << " " << c.builtin;
            };
            run({{"texturegroup_get_status", {"bg"}, 0},
                 {"texturegroup_get_status", {"nothing"}, -1},
                 {"texturegroup_get_status", {1}, -1},
                 {"texture_is_ready", {"bg"}, 0},
                 {"texture_is_ready", {"nothing"}, 0},
                 {"texture_is_ready", {id1}, 0},
                 {"texturegroup_load", {"nothing"}, -1},
                 {"texturegroup_load", {1}, -1},
                 {"texturegroup_load", {"bg", false}, 0},
                 {"texturegroup_load", {"bg", false}, -1}, // loaded: nothing queued
                 {"texturegroup_get_status", {"bg"}, 2},
                 {"texture_prefetch", {"bg"}, -1},
                 {"texture_prefetch", {"nothing"}, -1}},
                "load");
            // Prefetched: every texture of the group has its device texture.
            run({{"texture_is_ready", {"bg"}, 1}, {"texture_is_ready", {id1}, 1}, {"texture_is_ready", {id2}, 1}},
                "prefetched");
            run({{"texture_flush", {id1}, -1},
                 {"texture_is_ready", {id1}, 0},
                 {"texture_is_ready", {id2}, 1},
                 {"texture_is_ready", {"bg"}, 0},
                 {"texture_prefetch", {id1}, -1},
                 {"texture_is_ready", {"bg"}, 1},
                 {"texture_flush", {"bg"}, -1},
                 {"texture_is_ready", {id2}, 0},
                 {"texture_flush", {"nothing"}, -1}},
                "flush");
            run({{"texturegroup_unload", {"inwad"}, -1},
                 {"texturegroup_unload", {"nothing"}, -1},
                 {"texturegroup_unload", {"bg"}, 0},
                 {"texturegroup_get_status", {"bg"}, 0}},
                "unload");

            // The mode: load-on-use off, the debug panel on (the other overlay panels kept), a missing fallback
            // sprite falls back to the built-in one.
            g_DebugOverlay.flags = OVERLAY_AUDIO_SYNC;
            run({{"texturegroup_set_mode", {true, true, 99}, -1}}, "mode");
            EXPECT_FALSE(m.implicitLoading);
            EXPECT_TRUE(m.debugMessages);
            EXPECT_EQ(g_DebugOverlay.flags, uint32_t(OVERLAY_AUDIO_SYNC | OVERLAY_TEXTURE_GROUPS));
            EXPECT_EQ(m.fallbackSprite, -1);
            run({{"texturegroup_set_mode", {false, false}, -1}}, "mode");
            EXPECT_TRUE(m.implicitLoading);
            EXPECT_EQ(g_DebugOverlay.flags, uint32_t(OVERLAY_AUDIO_SYNC));
            g_DebugOverlay.flags = 0;
            run({{"texture_debug_messages", {2}, -1}}, "debug");
            EXPECT_EQ(Texture_DebugMessages(), 2);
            Texture_SetDebugMessages(0);
        },
        Game());
    std::string log = Log();
    for (const char* line :
         {"texture_is_ready(): Texture group nothing not found", "texturegroup_load(): Texture group nothing not found",
          "texturegroup_unload(): Texture group nothing not found", "texture_flush(): Texture group nothing not found",
          "texturegroup_mode: Specified sprite 99 does not exist, switching back to default"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// The overlay's "Texture Group Info" panel: the title, the column heads and a line per group, built-in groups left
// out; the status column starts past the widest name.
TEST_F(TextureLoadTest, TheDebugPanelListsTheGroupsThatAreNotBuiltIn)
{
    RunChecked(
        []
        {
            ASSERT_EQ(TextureGroup_Count(), 3);
            auto* gpu = dynamic_cast<Host::NullGpu*>(Graphics_Device());
            ASSERT_NE(gpu, nullptr);
            gpu->SetRecording(true);
            gpu->ClearCalls();
            g_DebugOverlay.flags = OVERLAY_TEXTURE_GROUPS;
            DebugOverlay_FrameEnd();
            g_DebugOverlay.flags = 0;
            std::set<int> tops;
            int names = 0, statuses = 0, between = 0;
            for (const Host::NullGpu::Call& c : gpu->Calls())
            {
                const Host::NullGpu::Buffer* b = c.op == Host::NullGpu::Op::Draw ? gpu->FindBuffer(c.id) : nullptr;
                if (!b || size_t(c.c) + size_t(c.d) * sizeof(TexturedVertex) > b->bytes.size()) continue;
                for (int64_t k = 0; k < c.d; k += 6)
                {
                    TexturedVertex v;
                    std::memcpy(&v, b->bytes.data() + size_t(c.c) + size_t(k) * sizeof v, sizeof v);
                    tops.insert(int(v.y));
                    if (v.y < 110) continue; // the title
                    // Names (and "Name:") start at 10; statuses (and "Status:") at the column 200 + 10.
                    (v.x < 100 ? names : v.x >= 209 ? statuses : between)++;
                }
            }
            const int lh = DebugOverlay_LineHeight();
            std::set<int> expected;
            for (int row : {100, 100 + 2 * lh, 100 + 3 * lh, 100 + 4 * lh})
                for (int d : {-1, 0, 1})
                    expected.insert(row + d);
            EXPECT_EQ(tops, expected) << "title, heads, inwad and bg; no line for __QO__shapes";
            EXPECT_GT(names, 0);
            EXPECT_GT(statuses, 0);
            EXPECT_EQ(between, 0) << "the status column at 200 + 10";
        },
        Game("tex", true));
}

} // namespace

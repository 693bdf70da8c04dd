// Dialog and high-score built-ins over a fake dialog helper on PATH: answers, the argument vector (quotes and ";" stay
// one argument, never a shell line), the input cleared after modal dialogs, the async maps, scripted answers where
// nothing may be shown, and the high-score table with its file.
#include "support/ConsoleLines.h"
#include "Host/Dialogs/Dialogs.h"
#include "Input/Input_Dialog.h"
#include "IO/Highscore.h"
#include "Base/LoadSave.h"
#include "Function/Function_Dialog.h"
#include "Input/IO_Builtins.h"
#include "Input/IO_Input.h"
#include "Run/Run_StepPhases.h"
#include "PostedEvents.h"
#include "VM/VM_FunctionTable.h"
#include "Value/RValue.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <optional>

namespace
{

namespace fs = std::filesystem;

// The dialog events answered and not yet delivered, as "key=value" texts of their maps.
std::vector<std::string> Events()
{
    std::vector<std::string> out;
    for (int32_t map : Dialog_AnsweredMaps())
    {
        // A key the map lacks is left out, while a key with an empty text stays, so a cancelled
        // request reads "id=5 result= value=0 status=0".
        std::string text;
        for (const char* key : {"id", "username", "password", "result", "value", "status"})
            if (std::optional<std::string> v = input_test::MapValue(map, key))
                text += (text.empty() ? "" : " ") + std::string(key) + "=" + *v;
        out.push_back(text);
    }
    return out;
}

// Saves an environment variable and puts it back.
class Env
{
  public:
    // Keeps the name as a bare pointer, so the text must outlive the object; the callers here pass
    // literals. The old value is copied before setenv, which may invalidate what getenv returned.
    Env(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    // A variable that did not exist is removed again, since an empty value would not be the same
    // as an unset one.
    ~Env()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Puts a shell script named zenity first on PATH and lets each test choose its output and exit
// status. The environment, the built-in table, the async list and the headless switch belong to
// the whole process, so SetUp and TearDown both reset them.
class Dialogs : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp here, before the folder is made or a variable is changed.
        if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "a video driver is up in this process";
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_dir = fs::temp_directory_path() / ("pw-dialogs-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        // The fake helper writes each argument on a line of its own and answers as the test says.
        std::ofstream(m_dir / "zenity") << "#!/bin/sh\n"
                                           "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$FAKE_ARGS\"\n"
                                           "printf '%s' \"$FAKE_ANSWER\"\n"
                                           "exit \"$FAKE_STATUS\"\n";
        // The stream above is a temporary that is closed at the end of its statement, so the
        // script is complete before it becomes executable.
        fs::permissions(m_dir / "zenity", fs::perms::owner_all);
        m_env.emplace_back("PATH", m_dir.string() + ":/usr/bin:/bin");
        m_env.emplace_back("DISPLAY", ":fake");
        m_env.emplace_back("SDL_VIDEODRIVER", "x11");
        m_env.emplace_back("FAKE_ARGS", (m_dir / "args").string());
        Answer("", 0);
        Host::SetDialogsHeadless(false);
        Async_DropPending();
        Builtin_Clear();
        Input_RegisterInteractionBuiltins();
        Input_RegisterHighscoreBuiltins();
        IO_Reset();
    }
    void TearDown() override
    {
        // The dialogs are shut down while the folder and the variables still exist, because a
        // helper script uses both.
        Dialog_Shutdown();
        Builtin_Clear();
        Async_DropPending();
        Host::SetDialogsHeadless(true);
        m_env.clear();
        fs::remove_all(m_dir);
        IO_Reset();
    }

    // A child process gets its environment when it starts, so this must run before the call that
    // opens the dialog. In these tests status 0 is OK or Yes, and 1 is Cancel or No.
    void Answer(const std::string& text, int status)
    {
        setenv("FAKE_ANSWER", text.c_str(), 1);
        setenv("FAKE_STATUS", std::to_string(status).c_str(), 1);
    }
    // The script overwrites the file on each run, so this gives the arguments of the latest helper
    // only. A missing file gives an empty list, and an argument with a line break would come back
    // as two.
    std::vector<std::string> Args() const
    {
        std::ifstream in(m_dir / "args");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    // Finds the built-in by name in the table SetUp filled and runs it directly, with null instead
    // of the calling instances. The arguments come by value because the function takes a pointer
    // to them that it may write through.
    RValue Call(const char* name, std::vector<RValue> args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Resolve(name, &id)) << name;
        BuiltinFunctionPtr f = nullptr;
        Builtin_GetEntry(id, nullptr, &f, nullptr);
        RValue result;
        f(result, nullptr, nullptr, int(args.size()), args.data());
        return result;
    }
    static RValue Str(const char* s)
    {
        RValue v;
        v.SetString(s);
        return v;
    }
    // Lets the queue's dialogs answer one after the other and delivers their events.
    void Deliver(size_t events)
    {
        // The second condition ends the loop once no dialog is pending, so a lost event fails the
        // caller's comparison instead of hanging the test.
        while (Events().size() < events && Dialog_Pending() > 0)
        {
            Dialog_WaitOldest();
            Dialog_Poll();
        }
    }

    fs::path m_dir;
    // A list, because it builds each Env in place and never moves it. A growing vector would copy
    // the elements and destroy the old ones, and each destructor would put its variable back too
    // early.
    std::list<Env> m_env;
};

TEST_F(Dialogs, TextInputPassesOneArgumentPerValueAndClearsTheInput)
{
    Answer("42 fish", 0);
    IO_SetKeyboardString("typed before");
    // A shell would act on the quotes, the semicolon, $(x) and the backquotes. Finding them
    // unchanged in the helper's arguments shows that no shell read them.
    RValue r = Call("get_string", {Str("say \"hi\"; rm -rf ~"), Str("$(x) `y`")});
    EXPECT_STREQ(r.GetString(), "42 fish");
    const std::vector<std::string> args = Args();
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args[0], "--entry");
    EXPECT_EQ(args[2], "--text=say \"hi\"; rm -rf ~");
    EXPECT_EQ(args[3], "--entry-text=$(x) `y`");
    EXPECT_EQ(IO_GetKeyboardString(), "") << "a modal dialog ends with the input cleared";

    // The integer is read from the leading digits, so "12abc" gives 12. The default is turned into
    // text first: 3.0 becomes "3" and 2.5 becomes "2.50".
    Answer("12abc", 0);
    EXPECT_EQ(Call("get_integer", {Str("How many?"), RValue(3.0)}).ToReal(), 12);
    EXPECT_EQ(Args()[3], "--entry-text=3");
    // A cancel depends on the built-in: get_integer answers undefined, get_string an empty string.
    Answer("", 1);
    EXPECT_TRUE(Call("get_integer", {Str("How many?"), RValue(2.5)}).Is(ValueKind::Undefined));
    EXPECT_EQ(Args()[3], "--entry-text=2.50");
    EXPECT_STREQ(Call("get_string", {Str("p"), Str("d")}).GetString(), "");
}

TEST_F(Dialogs, AsyncRequestsAnswerOneAtATimeWithTheirMaps)
{
    Answer("", 0);
    const int32_t first = int32_t(Call("show_message_async", {Str("one")}).ToReal());
    const int32_t second = int32_t(Call("show_message_async", {Str("two")}).ToReal());
    // Both requests are made before either is answered; the events must then come in the order of
    // the requests.
    Deliver(2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"id=" + std::to_string(first) + " status=1",
                                                  "id=" + std::to_string(second) + " status=1"}));

    // Drops the events already checked, because Events() lists those not yet delivered and the
    // size check below expects one.
    Async_DropPending();
    // The login helper prints the name and the password on a line each, and each line becomes a
    // key of the map.
    Answer("bob\nsecret", 0);
    const int32_t login = int32_t(Call("get_login_async", {Str("bob"), Str("hunter2")}).ToReal());
    Deliver(1);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events().at(0), "id=" + std::to_string(login) + " username=bob password=secret status=4");
    for (const std::string& a : Args())
        EXPECT_EQ(a.find("hunter2"), std::string::npos) << "a password never goes on a command line";

    Async_DropPending();
    Answer("", 1);
    Call("get_string_async", {Str("name?"), Str("")});
    // Waits without polling, unlike Deliver, so that IO_Update is what turns the answer into an
    // event.
    Dialog_WaitOldest();
    IO_Update(); // the step's input phase delivers the answer
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_NE(Events().at(0).find("result= value=0 status=0"), std::string::npos) << Events().at(0);

    // A question: Yes and No as their result, value and status.
    Async_DropPending();
    Answer("", 0);
    const int32_t yes = int32_t(Call("show_question_async", {Str("keep the trout?")}).ToReal());
    Deliver(1);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events().at(0), "id=" + std::to_string(yes) + " result=1 value=1 status=1");
    Async_DropPending();
    Answer("", 1);
    const int32_t no = int32_t(Call("show_question_async", {Str("keep the trout?")}).ToReal());
    Deliver(1);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events().at(0), "id=" + std::to_string(no) + " result= value=0 status=0");

    // A request is a record of the async list: its id is the next request id, and the async phase delivers and
    // frees it.
    Async_DropPending();
    Answer("42", 0);
    // Read before the request is made, so the test knows the id that the call has to return.
    const int32_t next = Async_NextId();
    EXPECT_EQ(Call("get_integer_async", {Str("how many?"), RValue(1.0)}).ToReal(), next);
    EXPECT_EQ(Async_PendingCount(), 1) << "listed before it is answered";
    Deliver(1);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events().at(0), "id=" + std::to_string(next) + " result=42 value=42 status=1");
    Async_ProcessQueue();
    EXPECT_EQ(Async_PendingCount(), 0);
}

TEST_F(Dialogs, WhereNothingMayBeShownAnswersComeFromTheScriptedFile)
{
    Host::SetDialogsHeadless(true);
    // Any earlier argument list is removed, so the check at the end of the test can take a missing
    // file as proof that the helper did not run.
    fs::remove(m_dir / "args");
    EXPECT_STREQ(Call("get_string", {Str("p"), Str("d")}).GetString(), "") << "no file: cancelled, and no wait";
    std::ofstream(m_dir / "answers")
        << "ok scripted\ncancel\nok /tmp/chosen.txt\nok /tmp/a.txt\nok /tmp/b.sav\ncancel\nok /tmp/c.sav\n";
    Env answers("PW_DIALOG_ANSWERS", (m_dir / "answers").string());
    // The seven scripted lines are used up in order, one per call. The first call takes "ok
    // scripted", the question takes "cancel" and gives 0, and the third gets /tmp/chosen.txt, so a
    // call added in between shifts every later answer.
    EXPECT_STREQ(Call("get_string", {Str("p"), Str("d")}).GetString(), "scripted");
    EXPECT_EQ(Call("show_question", {Str("sure?")}).ToReal(), 0);
    EXPECT_STREQ(Call("get_open_filename", {Str("Text|*.txt"), Str("")}).GetString(), "/tmp/chosen.txt");
    // The other file choosers, each taking the next scripted answer; a cancel answers the empty string.
    EXPECT_STREQ(Call("get_open_filename_ext", {Str("Text|*.txt"), Str(""), Str("/tmp"), Str("Open")}).GetString(),
                 "/tmp/a.txt");
    EXPECT_STREQ(Call("get_save_filename", {Str("Save|*.sav"), Str("slot.sav")}).GetString(), "/tmp/b.sav");
    EXPECT_STREQ(Call("get_save_filename", {Str("Save|*.sav"), Str("slot.sav")}).GetString(), "");
    EXPECT_STREQ(
        Call("get_save_filename_ext", {Str("Save|*.sav"), Str("slot.sav"), Str("/tmp"), Str("Save")}).GetString(),
        "/tmp/c.sav");
    EXPECT_FALSE(fs::exists(m_dir / "args")) << "the helper never ran";
}

TEST_F(Dialogs, TheInfoFileBuiltinsSayTheyAreNotSupported)
{
    ConsoleLines debug;
    {
        // The inner block ends the scope before the collected text is compared.
        DebugConsoleScope scope(debug);
        EXPECT_TRUE(Call("show_info", {}).Is(ValueKind::Undefined));
        EXPECT_EQ(Call("load_info", {Str("game.ini")}).ToReal(), 0);
    }
    EXPECT_EQ(debug.text, "show_info(str) not supported\nload_info(str) not supported\n");
}

// The file dialogs' two- and four-argument forms: folder, name, title and filter as helper arguments, the chosen
// file granted for reading or writing, a cancel answered with an empty string.
TEST_F(Dialogs, FileDialogFormsPassTheirArgumentsAndGrantTheChosenFile)
{
    const std::string chosen = (m_dir / "chosen.sav").string();
    // The script arguments come as filter, name, folder, title, the last two only in the _ext
    // forms. Folder and name are joined into one path, so "/srv" with an empty name gives "/srv/".
    // The filter is read in pairs of label and patterns, with semicolons turned into spaces:
    // "Text|*.txt|All|*" gives two --file-filter arguments.
    const struct
    {
        const char* name;
        std::vector<const char*> args;
        std::vector<std::string> expected; // the helper's arguments
        GrantList list;
    } rows[] = {
        {"get_save_filename_ext",
         {"Saves|*.sav;*.bak", "slot1.sav", "/tmp/games", "Save as"},
         {"--file-selection", "--save", "--confirm-overwrite", "--title=Save as", "--filename=/tmp/games/slot1.sav",
          "--file-filter=Saves | *.sav *.bak"},
         GrantList::Write},
        {"get_save_filename",
         {"Saves|*.sav", "a.sav"},
         {"--file-selection", "--save", "--confirm-overwrite", "--filename=a.sav", "--file-filter=Saves | *.sav"},
         GrantList::Write},
        {"get_open_filename_ext",
         {"Text|*.txt|All|*", "", "/srv", "Open"},
         {"--file-selection", "--title=Open", "--filename=/srv/", "--file-filter=Text | *.txt",
          "--file-filter=All | *"},
         GrantList::Read},
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.name);
        // Clears the grants of the row before, so a grant found below can only come from this
        // call.
        LoadSave_ForgetGrants();
        Answer(chosen, 0);
        std::vector<RValue> args;
        for (const char* a : r.args)
            args.push_back(Str(a));
        IO_SetKeyboardString("typed");
        EXPECT_EQ(std::string(Call(r.name, args).GetString()), chosen);
        EXPECT_EQ(Args(), r.expected);
        EXPECT_TRUE(LoadSave_IsPathGranted(r.list, chosen.c_str()));
        // A file chosen for saving must not become readable through the grant, nor one chosen for
        // opening writable.
        const GrantList other = r.list == GrantList::Read ? GrantList::Write : GrantList::Read;
        EXPECT_FALSE(LoadSave_IsPathGranted(other, chosen.c_str()));
        EXPECT_EQ(IO_GetKeyboardString(), "");

        LoadSave_ForgetGrants();
        Answer("", 1);
        EXPECT_STREQ(Call(r.name, args).GetString(), "") << "cancelled";
        // A cancelled dialog grants nothing, and a list without grants is reported as null.
        EXPECT_EQ(LoadSave_Grants(r.list), nullptr);
    }
}

TEST_F(Dialogs, TheHighScoreTableKeepsTenAndItsFileLayout)
{
    Call("highscore_clear", {});
    // Added out of order on purpose: the table sorts them to 9, 7, 5, and ranks count from 1.
    for (double s : {5.0, 9.0, 7.0})
        Call("highscore_add", {Str("fish"), RValue(s)});
    EXPECT_EQ(Call("highscore_value", {RValue(1.0)}).ToReal(), 9);
    EXPECT_EQ(Call("highscore_value", {RValue(3.0)}).ToReal(), 5);
    // Rank 4 lies within the ten places but is unfilled, so it has a placeholder name; rank 11 is
    // outside the table and gives an empty one.
    EXPECT_STREQ(Call("highscore_name", {RValue(4.0)}).GetString(), "<nobody>");
    EXPECT_STREQ(Call("highscore_name", {RValue(11.0)}).GetString(), "");
    // The scores are now 9, 7, 7, 5 and the newcomer takes rank 3, below the older 7.
    Call("highscore_add", {Str("tie"), RValue(7.0)});
    EXPECT_STREQ(Call("highscore_name", {RValue(3.0)}).GetString(), "tie") << "an equal score goes below";
    Call("highscore_add", {Str("none"), RValue(0.0)});
    EXPECT_EQ(Call("highscore_value", {RValue(10.0)}).ToReal(), 0);

    Highscore_Clear();
    Highscore_Add("Trout", 3);
    // Pins the size for a table with one five-letter name. The round trip below would still pass
    // if encoder and decoder changed together; this check would not.
    EXPECT_EQ(Highscore_Encode().size(), 168u);
    const std::vector<uint8_t> bytes = Highscore_Encode();
    Highscore_Clear();
    ASSERT_TRUE(Highscore_Decode(bytes));
    EXPECT_EQ(Highscore_GetName(1), "Trout");
    std::vector<uint8_t> bad = bytes;
    // Damage to the very first byte is enough for the whole file to be refused.
    bad[0] = 'X';
    EXPECT_FALSE(Highscore_Decode(bad));
    bad = bytes;
    bad.resize(20); // shorter than its stated length
    EXPECT_FALSE(Highscore_Decode(bad));
}

} // namespace

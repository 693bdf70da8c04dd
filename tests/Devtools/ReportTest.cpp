// The species data report on a fixture world, its sorts against python3's stable sorted, and its printers' lines.
#include "DevtoolsTest.h"

#include "Object/Object_Main.h"

using namespace compat_test;
using namespace devtools_test;

namespace
{

// Runs the species report's scripts on small made-up worlds and record lists, and compares what
// they write or how they reorder a list. Two routes feed them: Species makes instances for the
// report to gather records from, while Record and List build the records directly for the sorts
// and printers. The sorts reorder the list they are given, and Names reads the result back in list
// order. Scripts' lines are caught by DebugOutput, which gathers text until it is cleared.
pwl::Var name{"name"};

class ReportTest : public DevtoolsRun
{
  protected:
    void Prepare() override
    {
        // The order of these calls sets the object indices, and with them the record order the
        // first test expects. Hiddenfish never gets an instance; it is there so that Onlychildfish
        // has a parent without a record.
        m_parent = m_world.Object("Parentfish", 7);
        m_child = m_world.Object("Childfish", m_parent);
        m_hidden = m_world.Object("Hiddenfish", 7);
        m_onlyChild = m_world.Object("Onlychildfish", m_hidden);
        m_twice = m_world.Object("Twicefish", 7);
    }

    // A species data record made by the report's own constructor.
    pwl::Value Record(pwl::Value nm, pwl::Value base, pwl::Value xp, pwl::Value night, pwl::Value delay,
                      pwl::Value scale)
    {
        // The constructor takes its values by position, in the same order as the CSV columns:
        // name, base value, XP, night, delay, scale.
        return Builtin(
            "@@NewPWLObject@@", nullptr,
            {pwl::method(pwl_Script____struct___0_sd_generate_species_data_pwl_GlobalScript_debug_all_species_data), nm,
             base, xp, night, delay, scale});
    }
    pwl::Value List(const std::vector<pwl::Value>& records)
    {
        const pwl::Value list = Builtin("ds_list_create", nullptr);
        for (const pwl::Value& r : records)
            Builtin("ds_list_add", nullptr, {list, r});
        return list;
    }
    std::vector<std::string> Names(const pwl::Value& list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < Builtin("ds_list_size", nullptr, {list}).real(); ++i)
            names.push_back(Text(pwl::at(Builtin("ds_list_find_value", nullptr, {list, i}), name)));
        return names;
    }
    // Sets the variables that the records are filled from. Worth and XP are the same for every
    // instance, so only delay, scale and staysOut tell the records apart.
    CInstance* Species(int32_t object, double delay, double scale, bool staysOut = false)
    {
        CInstance* f = Make(object);
        Set(f, "BASE_VALUE", 10);
        Set(f, "XP_VALUE", 2);
        Set(f, "stayOutAtNight", staysOut);
        Set(f, "RESPAWN_DELAY", delay);
        Set(f, "image_xscale", scale);
        return f;
    }

    int32_t m_parent = 0, m_child = 0, m_hidden = 0, m_onlyChild = 0, m_twice = 0;
};

TEST_F(ReportTest, TheEntryWritesOddScalesInRespawnOrder)
{
    const int32_t kingfish = Object_Find("Kingfish"), cuddle = Object_Find("CuddlefishAbstract");
    Species(m_parent, 3000, 0.5);
    // Off by 0.000005, which still counts as 0.5, so no scale line appears for it. The 0.504 below
    // does count as odd, though it is printed as 0.50.
    Species(m_child, 1000, 0.500005);
    Species(m_onlyChild, 2000, 0.504, true);
    Species(m_twice, 1000, 1);
    Species(m_twice, 1000, 1);
    Species(kingfish, 2000, 0.75);
    Species(cuddle, 500, 0.5);
    // An instance of the species' common parent itself. It gets no record; with delay 1 and scale
    // 2 it would otherwise head the output.
    Species(7, 1, 2);

    DebugOutput out;
    Call(pwl_Script_debug_all_species_data, nullptr, {});
    // Twicefish comes first with delay 1000. Kingfish and Onlychildfish tie at 2000 and keep their
    // object-index order, and Twicefish has one line despite its two instances.
    EXPECT_EQ(Lines(out.text),
              (std::vector<std::string>{"==========================================", "Twicefish scale is 1.",
                                        "Kingfish scale is 0.75.", "Onlychildfish scale is 0.50."}));

    // One record per species object with an instance of exactly that object, in object-index order; the checked
    // walk warns about a species recorded after its parent, not before.
    out.text.clear();
    // The argument true asks for the parent check, which the entry above runs without.
    // Onlychildfish brings no warning because its parent has no record.
    const pwl::Value list = Call(pwl_Script_sd_generate_species_data, nullptr, {true});
    EXPECT_EQ(Lines(out.text), std::vector<std::string>{"Warning: Childfish is a child of Parentfish"});
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Kingfish", "CuddlefishAbstract", "Parentfish", "Childfish",
                                                     "Onlychildfish", "Twicefish"}));
    out.text.clear();
    Call(pwl_Script_sd_output_as_csv, nullptr, {list});
    // There is no header line, so index 4 is the fifth record. The fourth column is the reverse of
    // stayOutAtNight: Onlychildfish stays out and shows 0, Twicefish does not and shows 1.
    EXPECT_EQ(Lines(out.text)[4], "Onlychildfish,10,2,0,2000,0.50");
    EXPECT_EQ(Lines(out.text)[5], "Twicefish,10,2,1,1000,1");
}

TEST_F(ReportTest, SortsAreStableAndAgreeWithPython)
{
    // The fixed seed gives the same records in every run. Forty records share eight keys, so ties
    // are certain and stability is really tested.
    std::mt19937 rng(102);
    std::vector<pwl::Value> records;
    std::string input;
    const char* letters[] = {"a", "B", "b", "Z", "ab", "abc", "A"};
    for (int i = 0; i < 40; ++i)
    {
        const int key = int(rng() % 8);
        const std::string first(letters[rng() % 7]);
        // The "#" and index added to each name make it unique, so the name sorts have no ties and
        // every record can be told apart in the joined text. Mixed case shows up code-point order,
        // where "Z" comes before "a".
        const std::string nm = first + letters[rng() % 7];
        // All three numeric fields come from one key, so two python orders serve three sorts: key
        // 3 gives value 4.5, XP -3 and delay 300. XP is negated, so sorting it downwards matches
        // python's ascending line.
        records.push_back(Record((nm + "#" + std::to_string(i)).c_str(), key * 1.5, -key, 1, key * 100, 0.5));
        input += nm + "#" + std::to_string(i) + "\t" + std::to_string(key) + "\n";
    }
    const std::vector<std::string> expected = Lines(Python(R"(import sys
rows = [l.split('\t') for l in sys.stdin.read().split('\n')[:-1]]
print(' '.join(r[0] for r in sorted(rows, key=lambda r: int(r[1]))))
print(' '.join(r[0] for r in sorted(rows, key=lambda r: int(r[1]), reverse=True)))
print(' '.join(r[0] for r in sorted(rows, key=lambda r: r[0])))
print(' '.join(r[0] for r in sorted(rows, key=lambda r: r[0], reverse=True)))
)",
                                                           input));
    // Python gives back an empty text when the program can't be run; stopping here keeps
    // expected[c.line] within range.
    ASSERT_EQ(expected.size(), 4u);
    auto joined = [&](const pwl::Value& list)
    {
        std::string s;
        for (const std::string& n : Names(list))
            s += (s.empty() ? "" : " ") + n;
        return s;
    };
    const struct
    {
        CompiledScriptFunction sort;
        pwl::Value ascending;
        // The direction is passed as a bool, a number and undefined on purpose; undefined must
        // sort downwards like false. Python's reverse=True also keeps ties in input order, so it
        // suits the descending cases.
        size_t line;
    } cases[] = {{pwl_Script_sd_sort_by_value, true, 0}, {pwl_Script_sd_sort_by_value, false, 1},
                 {pwl_Script_sd_sort_by_respawn, 1, 0},  {pwl_Script_sd_sort_by_respawn, pwl::Value(), 1},
                 {pwl_Script_sd_sort_by_xp, false, 0},   {pwl_Script_sd_sort_by_xp, true, 1},
                 {pwl_Script_sd_sort_by_name, true, 2},  {pwl_Script_sd_sort_by_name, false, 3}};
    for (const auto& c : cases)
    {
        // A new list for each case, as the sort changes it in place and ties must start from the
        // input order.
        const pwl::Value list = List(records);
        Call(c.sort, nullptr, {list, c.ascending});
        EXPECT_EQ(joined(list), expected[c.line]) << c.line;
        EXPECT_TRUE(Builtin("ds_exists", nullptr, {list, 2}));
    }

    // Keys within the epsilon count as equal; an undefined key is never better and a best undefined key stays.
    const pwl::Value u;
    // Orders follow from taking the best remaining record each time. For 3, u, 1, 2 downwards, 3
    // goes first; then u leads the rest and nothing beats it, so it goes second, followed by 2 and
    // 1. In the first two rows even the widest gap, 0.000008, counts as equal.
    const struct
    {
        std::vector<pwl::Value> keys;
        bool ascending;
        std::vector<std::string> order;
    } table[] = {{{1, 1.000004, 0.999996}, true, {"0", "1", "2"}},
                 {{1, 1.000004, 0.999996}, false, {"0", "1", "2"}},
                 {{3, u, 1, 2}, true, {"2", "3", "0", "1"}},
                 {{3, u, 1, 2}, false, {"0", "1", "3", "2"}},
                 {{u, 3, 1}, true, {"0", "2", "1"}}};
    for (const auto& t : table)
    {
        std::vector<pwl::Value> rs;
        // Each record is named after its starting position, so the expected names read as the
        // moves made.
        for (size_t i = 0; i < t.keys.size(); ++i)
            rs.push_back(Record(std::to_string(i).c_str(), t.keys[i], 0, 1, 0, 0.5));
        const pwl::Value list = List(rs);
        Call(pwl_Script_sd_sort_by_value, nullptr, {list, t.ascending});
        EXPECT_EQ(Names(list), t.order);
    }
}

TEST_F(ReportTest, PrintersWriteExactLines)
{
    // Delays are given at 60000 to the minute: 1500000 reads as 25 minutes and 600000 as 10.
    const pwl::Value list =
        List({Record("Sunfish", 35, 12, 1, 1500000, 1), Record("Sevenly", 12500, 1200, 0, 600000, 0.5),
              Record("Quick", 2.5, 1234.5, 1, 500, 0.5)});
    DebugOutput out;
    Call(pwl_Script_sd_output_as_csv, nullptr, {list});
    Call(pwl_Script_sd_output_as_text, nullptr, {list});
    Call(pwl_Script_sd_output_as_sentences, nullptr, {list});
    // The second argument is taken as a truth value, which for a number means above 0.5: 0.6 adds
    // the rank column and 0.5 leaves it out.
    Call(pwl_Script_sd_output_as_table, nullptr, {list, 0.6});
    Call(pwl_Script_sd_output_as_table, nullptr, {list, 0.5});
    EXPECT_EQ(Lines(out.text), (std::vector<std::string>{
                                   "Sunfish,35,12,1,1500000,1",
                                   "Sevenly,12500,1200,0,600000,0.50",
                                   "Quick,2.50,1234.50,1,500,0.50",
                                   "Sunfish has a respawn delay of 25 minutes and its scale is 1.",
                                   "Sevenly has a respawn delay of 10 minutes and its scale is 0.50.",
                                   "Quick has a respawn delay of  and its scale is 0.50.",
                                   "Sunfish is worth $35 and 12 XP.",
                                   "Sevenly is worth $12,500 and 1,200 XP.",
                                   "Quick is worth $2,.50 and 1,234,.50 XP.",
                                   "Rank Name                Base Value     XP Value",
                                   "#1   Sunfish             $35            12 XP",
                                   "#2   Sevenly             $12,500        1,200 XP",
                                   "#3   Quick               $2,.50         1,234,.50 XP",
                                   "Name                Base Value     XP Value",
                                   "Sunfish             $35            12 XP",
                                   "Sevenly             $12,500        1,200 XP",
                                   "Quick               $2,.50         1,234,.50 XP",
                               }));
    // Three printers with three lines each come first, so the ranked header is at index 9 and the
    // plain one, four lines on, at 13. The widths are 5 + 20 + 15 for the padded columns plus 8
    // for "XP Value", 48 in all, and 43 without the rank; the last column has no padding.
    EXPECT_EQ(Lines(out.text)[9].size(), 48u);
    EXPECT_EQ(Lines(out.text)[13].size(), 43u);
}

} // namespace

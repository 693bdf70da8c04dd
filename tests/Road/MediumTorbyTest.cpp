// The Torby in the game's own data file and world room: a pair made there pairs up; once the Keeper finds none of
// them alive it declares them extinct (its flag and its message), and from then on a Torby that comes back dies at
// once.
#include "Road/RealGame.h"
#include "Compat/CompatWorld.h"
#include "Road/FishRoom.h"

#include "fish/Fish.h"

using namespace compat_test;

namespace medium_torby
{

using road_game::ReadBytes;

class MediumTorbyTest : public fish_room::WorldRoom
{
  protected:
    void SetUp() override
    {
        Run::SetUp();
        ASSERT_TRUE(EnterWorld(ReadBytes(PW_DATA_WIN), {"Fish", "Message"}));
    }
};

TEST_F(MediumTorbyTest, APairDiesOutAndEveryTorbyThatComesBackDiesAtOnce)
{
    CInstance* a = Make(Object_Find("Torby"), 8000, 4200);
    CInstance* b = Make(Object_Find("Torby"), 8400, 4200);
    EXPECT_EQ(Real(a, "mate"), Real(b, "id"));
    EXPECT_EQ(Real(b, "mate"), Real(a, "id"));
    Frames(2);
    EXPECT_FALSE(Get(m_keeper, "torby_are_extinct")) << "both alive";

    // One dies: its mate still lives.
    Call(pwl_Script_fish_die, a);
    Frames(2);
    EXPECT_EQ(Real(a, "state"), game::fish::fs_dead);
    EXPECT_FALSE(Get(m_keeper, "torby_are_extinct"));
    EXPECT_EQ(Count("Message_TorbyExtinct"), 0);

    // The second dies within the first's day: the species is gone, said once.
    Call(pwl_Script_fish_die, b);
    Frames(2);
    EXPECT_TRUE(Get(m_keeper, "torby_are_extinct"));
    EXPECT_EQ(Count("Message_TorbyExtinct"), 1);

    // A Torby back in the water dies in the same step.
    Set(b, "state", double(game::fish::fs_returning));
    Set(b, "x", 8400);
    Set(b, "y", 4200);
    Frames(1);
    EXPECT_EQ(Real(b, "state"), game::fish::fs_dead);
    Frames(2);
    EXPECT_EQ(Count("Message_TorbyExtinct"), 1) << "the extinction is noticed once";
}

} // namespace medium_torby

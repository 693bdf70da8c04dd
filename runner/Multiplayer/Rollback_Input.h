// The inputs of a rollback game: the game's definition (labels and input codes), the packing of the local devices into
// a small bit record each step, the records of every player for the frame and the frame before, the struct scripts
// read them through, and the mock definitions of a local sync test.
#pragma once

#include "Collector/QoObjectBase.h"
#include "Value/RValue.h"
#include "Collector/MemberNames.h"

#include <cstdint>
#include <string>
#include <vector>

struct RollbackInputEntry
{
    std::string label;
    int32_t code = 0;
};

// The widths of the wide inputs: 8 bits for triggers (0..250), 9 for axes (0..500), 14 for window coordinates.
int32_t RollbackInput_Width(int32_t code);

void RollbackInput_DefineFromStruct(QoObjectBase* definition);
void RollbackInput_DefineMock(int32_t player, QoObjectBase* definition);
// Fills the default definition when none was made.
void RollbackInput_SetDefaults();
void RollbackInput_Resize(int32_t players);
// The local devices packed by the definition.
const std::vector<uint8_t>& RollbackInput_PackLocal();
// After the session synchronised the frame's inputs into the all-current buffer.
void RollbackInput_CommitFrame();
// The struct of one player's inputs (with the player's mocks when asked).
void RollbackInput_BuildStruct(RValue* out, int32_t player, bool useMocks);
void RollbackInput_Clear();

int32_t RollbackInput_Size();
int32_t RollbackInput_Players();
std::vector<uint8_t>& RollbackInput_AllCurrent();
std::vector<uint8_t>& RollbackInput_AllPrevious();
const std::vector<RollbackInputEntry>& RollbackInput_Definition();

// Packs a value wider than one bit: most significant bit first at increasing bit positions.
void RollbackInput_PutBits(uint8_t* record, int32_t at, int32_t width, uint32_t value);
uint32_t RollbackInput_GetBits(const uint8_t* record, int32_t at, int32_t width);

// The set members of a struct in slot order: visit(name, value), the name "" for an id without one.
template <class F> void Rollback_ForEachMember(QoObjectBase* object, F visit)
{
    const MemberMap* map = object->Members();
    if (!map || !map->m_elements) return;
    for (int32_t i = 0; i < map->m_curSize; ++i)
    {
        const MemberMap::Element& e = map->m_elements[i];
        if (e.hash == 0 || !e.value || (e.value->kind & KIND_MASK) == MEMBER_KIND_UNSET) continue;
        const char* name = Variable_GetName(0, e.key);
        visit(name ? name : "", *e.value);
    }
}

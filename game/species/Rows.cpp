// The assignment of a species' rows.
#include "species/Rows.h"

namespace game::species::rows
{

const Row& Find(std::span<const Row> table, std::string_view species)
{
    for (const Row& row : table)
        if (row.name == species) return row;
    // The table must hold at least one row, since front() on an empty span is undefined.
    return table.front();
}

void Drift(pwl::Instance& self)
{
    // Taking off half the span centres the draw on zero, so the fish may head either way: a draw
    // of 0.5 gives -1, a draw of 2 gives 0.5.
    self[hspeed] = pwl::Library::random(3) - 1.5;
    self[vspeed] = pwl::Library::random(3) - 1.5;
}

void TintAndDrift(pwl::Instance& self)
{
    randomize_color(80, 135, 10, 30, 10, 250);
    Drift(self);
}

void Begin(pwl::Instance& self, const Row& row)
{
    if (row.start == Start::Tinted)
        TintAndDrift(self);
    else if (row.start == Start::Drift)
        Drift(self);
    // Comes after the start, so a step that sets hspeed or vspeed replaces the drift.
    Assign(self, row.before);
}

void Assign(pwl::Instance& self, const Steps& steps)
{
    // Order matters, as Add, Copy and Offset read what earlier steps left: with x at 300,
    // Offset(max_x, x, 2000) sets 2300.
    for (const Set& s : steps)
        switch (s.op)
        {
        case Op::Number:
            self[*s.var] = s.value;
            break;
        case Op::Flag:
            self[*s.var] = s.value != 0;
            break;
        case Op::Draw:
            self[*s.var] = pwl::Library::random(s.value);
            break;
        case Op::Add:
            self[*s.var] = self[*s.var] + s.value;
            break;
        case Op::Copy:
            self[*s.var] = self[*s.from];
            break;
        case Op::Offset:
            self[*s.var] = self[*s.from] + s.value;
            break;
        case Op::Index:
            self[*s.var] = s.indexOf(s.asset);
            break;
        case Op::Whole:
            self[*s.var] = game::fish::record::irandom(s.value);
            break;
        }
}

} // namespace game::species::rows

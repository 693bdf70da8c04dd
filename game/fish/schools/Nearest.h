// The nearest-fish searches of the schools, over a grid of each searched class's positions taken once a step.
#pragma once

#include "pwl/pwl.h"

#include <cstdint>
#include <vector>

namespace game::fish::schools
{

// A table of positions in the order of a class's instance list, sorted into square cells: the nearest entry to a
// point as the engine's nearest-instance search picks it (squared distances in single precision, the first entry of
// the table on a tie).
class NearestGrid
{
  public:
    static constexpr double kCell = 128;

    void Clear();
    void Add(float x, float y);
    // Sorts the entries added into their cells; searches need it.
    void Seal();
    // The index of the entry nearest to (x, y) with `skip` set aside, or -1 when there is none.
    int32_t Nearest(float x, float y, int32_t skip = -1) const;
    // The entries whose places lie strictly within `radius` of (x, y), in table order.
    void Within(float x, float y, float radius, std::vector<int32_t>& out) const;
    int32_t Size() const { return int32_t(m_x.size()); }
    float X(int32_t k) const { return m_x[size_t(k)]; }
    float Y(int32_t k) const { return m_y[size_t(k)]; }

  private:
    void Consider(int32_t k, float x, float y, int32_t skip, float& best, int32_t& bestK) const;
    int32_t Scan(float x, float y, int32_t skip) const;

    std::vector<float> m_x, m_y;
    // The cells span the entries' bounding box (those within the sea's reach; the rest, fish parked far away, are
    // always looked at): m_start[c] .. m_start[c + 1] index m_order, each cell's entries in table order.
    double m_left = 0, m_top = 0, m_cell = kCell;
    int32_t m_columns = 0, m_rows = 0;
    std::vector<int32_t> m_start, m_order, m_far;
    // Seal's working lists (each entry's cell, each cell's next place), kept with their capacity from step to step.
    std::vector<int32_t> m_cellOf, m_fill;
};

// The nearest live instance of the object or its descendants to (x, y), as instance_nearest gives it, or noone; the
// instance `aside` (an id, or noone) takes no part unless it is the only one, as a fish that steps out of the search
// to find its nearest fellow. The positions are those of the step's first search of the object (taken again when an
// instance of it is made or destroyed); a winner gone or moved since is looked for again over the live instances.
pwl::Value NearestOf(int32_t object, const pwl::Value& x, const pwl::Value& y, const pwl::Value& aside = -4);

// The live instances of the object or its descendants whose places, as the step's first search of the object took
// them, lie within `radius` of (x, y), in the object's instance order, and the last live one of them all but the
// instance `aside` (an id, or -1), or null. False for an object with so few instances that a visit of them all costs
// less (the caller visits them).
bool WithinOf(int32_t object, float x, float y, float radius, int32_t aside, std::vector<int32_t>& ids, int32_t& last);

// One entry of a nearest ranking: an instance id and its squared single-precision distance.
struct Ranked
{
    int32_t id;
    float distance;
};

// The `most` live instances of the object or its descendants nearest to (x, y), nearest first, in the order in which
// the engine's nearest search would find them one after another if each found were taken out of the way (squared
// distances in single precision, equal ones in instance order), at their places now. `counted` tells whether one of
// the object's live instances is one that instance_number counts whatever its pending lists hold (one whose object is
// not about to change). False for an object index that names no object.
bool RankNearest(int32_t object, float x, float y, int32_t most, std::vector<Ranked>& out, bool& counted);

// A new step: the next search of each object takes its positions anew.
void NewSearchStep();

} // namespace game::fish::schools

// The depth index of a room's active list: for every distinct sort depth of the list (NaN aside), the last instance
// filed at it, so filing finds its place in O(log k) for k distinct depths instead of walking the list.
#pragma once

#include <map>

class CInstance;

struct RoomDepthIndex
{
    // Sort depth -> the last instance of the list at that depth. The list's non-NaN depths ascend, and equal depths
    // are contiguous (NaN depths are filed at the head and never inside a run of equal depths).
    std::map<float, CInstance*> last;
};

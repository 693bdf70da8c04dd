// Linear and potential-field motion planning of an instance towards a goal, one step now or a whole route tried
// ahead into a path resource.
#pragma once

#include <cstdint>

class CInstance;
class CPath;

// Shared by every instance; mp_potential_settings raises each number to at least 1.
struct MPPotentialSettings
{
    float maxRotation = 30.0f;
    float rotationStep = 10.0f;
    float lookAhead = 3.0f;
    bool rotateOnSpot = true;
};
extern MPPotentialSettings MP_PotentialSettings;
void MP_SetPotentialSettings(float maxRotation, float rotationStep, float lookAhead, bool rotateOnSpot);

// Target -3: no instance at all (check all) or no solid instance; any other target: no instance of it.
bool MP_IsFree(CInstance* instance, float x, float y, int32_t target, bool checkAll);
// Degrees, 0 to the right and 90 up.
float MP_PointDirection(float x1, float y1, float x2, float y2);

bool MP_LinearStep(CInstance* instance, float xgoal, float ygoal, float step, int32_t target, bool checkAll);
bool MP_LinearPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float step, int32_t target,
                   bool checkAll);
bool MP_TryDirection(float direction, CInstance* instance, float step, int32_t target, bool checkAll);
bool MP_PotentialStep(CInstance* instance, float xgoal, float ygoal, float step, int32_t target, bool checkAll);
bool MP_PotentialPath(CInstance* instance, CPath* path, float xgoal, float ygoal, float step, float factor,
                      int32_t target, bool checkAll);

// The "Physics.." family: the world, fixture, body, joint and particle built-ins.
#pragma once

void InitPhysicsFunctions();

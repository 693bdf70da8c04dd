// Objects a subsystem keeps for the length of one game, forgotten with the engine's shared objects.
#pragma once

class QoObjectBase;

// Empties the holder too when every object is released, so a run that releases everything without ending its game
// leaves no pointer to a freed object behind.
void Object_ForgetWithSharedObjects(QoObjectBase** holder);

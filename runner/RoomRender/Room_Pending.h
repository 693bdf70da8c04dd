// The pending-work pass: what events asked for during a phase and what must follow it at once (instance activations,
// object changes and depth moves, particle-system depth moves, finished Ogg voices). The main loop runs it after
// every phase of the step, the room drawing after its event passes; it sits here, in the lowest area that reaches
// both the world and the media it finishes.
#pragma once

void Room_ProcessPending();

// The image advance of the update's first phase: an instance's image index (or sequence head) moves on by its speed.
#pragma once

class CInstance;

// image_index moves on by image_speed (scaled by the sprite's own speed in games with layers), wrapping once by the
// frame count with Animation End; a sprite made of a sequence moves the sequence head instead.
void Run_AdvanceImage(CInstance* instance);
// Moves an instance's sequence head: the loop mode of the sprite's sequence is applied, image_index follows the
// frames track, and (unless quiet) the broadcast messages passed are queued. Animation End when the head ended or
// wrapped.
void Run_SetSequenceHead(CInstance* instance, float head, bool quiet);

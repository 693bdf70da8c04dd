// Puts the drawing layer into the runner: its built-in families, the view mapping of the input layer, the draw
// state's start.
#pragma once

void Drawing_Install();
// The "Graphic.." family: every drawing built-in in table order.
void Graphics_RegisterBuiltins();

// The dialog, error and high-score built-ins, and the interaction family they are part of.
#pragma once

// The "Interaction.." family: keyboard and mouse built-ins, dialogs and the gesture settings.
void Input_RegisterInteractionBuiltins();
// The "HighScore.." family.
void Input_RegisterHighscoreBuiltins();
// The dialog part of the interaction family.
void Input_RegisterDialogBuiltins();

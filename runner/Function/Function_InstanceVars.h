// The instance built-in variables of motion, drawing, identity, alarms, flags, bounding box, path and timeline state,
// layer and sequence membership.
#pragma once

// Hands their getters and setters to the built-in variable table (before Variable_InitBuiltins runs).
void InstanceVars_Provide();

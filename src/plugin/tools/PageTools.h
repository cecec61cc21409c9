#pragma once

// The six interactive page tools, registered while the plug-in initialises
// (deskew, crop, enlarge area, cover area, white margins, shift content) and
// unregistered in the same order when it unloads.
void RegisterPageTools();
void UnregisterPageTools();

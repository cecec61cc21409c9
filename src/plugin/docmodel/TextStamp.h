#pragma once

#include "host/PDModel.h"
#include "settings/OperationSettings.h"

// Draws the stamp's text on page `index` of `doc`, or on every page when
// `allPages`: one run in the stamp's standard font, centred on the page's crop
// box, turned by the stamp's angle plus the page's rotation, inside a
// marked-content sequence tagged with the stamp's tag, in front of or behind
// what the page draws. Opacities are clamped to 0..1 and an empty tag becomes
// "Watermark", both kept in the stamp. True when the text is empty or was drawn
// everywhere; false when the font cannot be made or a page cannot be changed
// (the pages done before it stay stamped).
bool WriteTextStamp(TextStamp& stamp, host::PDDoc doc, int index, bool allPages);

#pragma once

#include "host/PDModel.h"

// The whiteness of a raster drawn as `drawing` says: 1 minus the share of the
// whole raster taken by pixels whose red or green is below 235, counted inside
// the clip but never in the raster's last row or column.
double WhitenessOfRaster(const host::PDPageDrawing& drawing, const host::PDPageRaster& raster);

// Blank: almost everything white, or almost nothing (a page that is nearly all
// dark is as empty as a white one). A threshold of 0 finds nothing.
bool IsBlankWhiteness(double whiteness, double threshold);

#pragma once

#include <string>
#include <vector>

// Measurement units of the dialogs. Geometry is kept in points everywhere; these
// conversions happen only at the edge where a user types or reads a length.
enum UnitCode : int {
  kUnitMillimetre = 0,
  kUnitCentimetre = 1,
  kUnitInch = 2,
  kUnitPoint = 3,
};

// "mm", "cm", "in", "pt"; "??" for any other code.
std::string UnitName(int unit);

// Rounds half away from zero to `decimals` places the way every dialog value is
// rounded: scale by ten `decimals` times, add or subtract 0.5, truncate, scale back.
double RoundToDecimals(double value, int decimals);

// Points to the unit, rounded to the unit's decimals (2 for mm and cm, 4 for in, 1 for pt).
double PointsToUnit(double points, int unit);
// The unit to points, rounded to 2 decimals (1 for pt).
double UnitToPoints(double value, int unit);

// Maps the host's page-units preference (0 points, 1 inches, 2 millimetres) to a unit code.
int UnitFromHostPageUnits(int hostPageUnits);

// The unit of the host's page-units preference; inches when the host cannot say.
int HostDefaultUnit();

// Entries of a unit combo box, in code order, and the entry to select.
struct UnitListEntry {
  std::string name;
  int code;
};
std::vector<UnitListEntry> UnitList();
// Index of the entry whose code is `unit`, or -1 when none matches.
int UnitListSelection(int unit);

// A value outside [low, high] gives the default.
int ValueOrDefault(int value, int low, int high, int defaultValue);
double ValueOrDefault(double value, double low, double high, double defaultValue);
// A value below low gives low, above high gives high.
int Clamp(int value, int low, int high);
double Clamp(double value, double low, double high);

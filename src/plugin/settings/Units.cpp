#include "settings/Units.h"

#include "host/HostError.h"
#include "shell/HostBinding.h"

#include <array>
#include <cmath>

namespace {

struct UnitInfo {
  const char* name;
  double pointsPerUnit;  // one unit in points
  double unitsPerPoint;  // one point in this unit
  int decimalsFromPoints;
  int decimalsToPoints;
};

// Inches convert from points by a division by 72 (see PointsToUnit), not by the
// truncated factor, so that 72 pt is exactly 1 in.
constexpr std::array<UnitInfo, 4> kUnits{{
    {"mm", 2.83464567, 0.352777778, 2, 2},
    {"cm", 28.3464567, 0.0352777778, 2, 2},
    {"in", 72.0, 1.0 / 72.0, 4, 2},
    {"pt", 1.0, 1.0, 1, 1},
}};

const UnitInfo* FindUnit(int unit) {
  if (unit < 0 || unit >= static_cast<int>(kUnits.size())) {
    return nullptr;
  }
  return &kUnits[static_cast<std::size_t>(unit)];
}

}  // namespace

std::string UnitName(int unit) {
  const UnitInfo* info = FindUnit(unit);
  return info ? info->name : "??";
}

double RoundToDecimals(double value, int decimals) {
  double scaled = value;
  for (int i = 0; i < decimals; ++i) {
    scaled *= 10.0;
  }
  // Truncating in floating point gives the same result as a cast to a 32-bit
  // integer for every value that fits one, and stays defined for those that don't.
  scaled = std::trunc(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  for (int i = 0; i < decimals; ++i) {
    scaled /= 10.0;
  }
  return scaled;
}

double PointsToUnit(double points, int unit) {
  const UnitInfo* info = FindUnit(unit);
  if (info == nullptr) {
    return 0.0;
  }
  const double value = unit == kUnitInch ? points / 72.0 : points * info->unitsPerPoint;
  return RoundToDecimals(value, info->decimalsFromPoints);
}

double UnitToPoints(double value, int unit) {
  const UnitInfo* info = FindUnit(unit);
  if (info == nullptr) {
    return 0.0;
  }
  return RoundToDecimals(value * info->pointsPerUnit, info->decimalsToPoints);
}

int UnitFromHostPageUnits(int hostPageUnits) {
  switch (hostPageUnits) {
    case 0:
      return kUnitPoint;
    case 1:
      return kUnitInch;
    case 2:
      return kUnitMillimetre;
    default:
      return kUnitInch;
  }
}

int HostDefaultUnit() {
  return host::Guarded([] { return UnitFromHostPageUnits(plugin::AcroView().GetPreference(host::kPrefPageUnits)); },
                       static_cast<int>(kUnitInch));
}

std::vector<UnitListEntry> UnitList() {
  std::vector<UnitListEntry> entries;
  for (int code = 0; code < static_cast<int>(kUnits.size()); ++code) {
    entries.push_back({kUnits[static_cast<std::size_t>(code)].name, code});
  }
  return entries;
}

int UnitListSelection(int unit) {
  return FindUnit(unit) ? unit : -1;
}

int ValueOrDefault(int value, int low, int high, int defaultValue) {
  return value < low || value > high ? defaultValue : value;
}

double ValueOrDefault(double value, double low, double high, double defaultValue) {
  return value < low || value > high ? defaultValue : value;
}

int Clamp(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

double Clamp(double value, double low, double high) {
  return value < low ? low : (value > high ? high : value);
}

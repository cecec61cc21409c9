#pragma once

// Vector marks drawn onto pages: lines, polylines and white rectangles, grouped
// in a container that becomes one marked-content sequence at the end of the
// page's content, so that they are drawn above what is there.

#include "host/ASTypes.h"
#include "host/Cos.h"
#include "host/PDEContent.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Black, as a path's colours start.
host::PDEColourValue BlackColour();
host::PDEColourValue RgbColour(double red, double green, double blue);
// A colour given as 0x00BBGGRR.
host::PDEColourValue ColourFromRgbValue(std::uint32_t value);

class CPathObject {
public:
  virtual ~CPathObject() = default;
  // Draws the object after the last element of `content`; the base draws nothing.
  virtual bool Draw(host::PDEContent content);

  host::PDEColourValue strokeColour = BlackColour();
  host::PDEColourValue fillColour = BlackColour();
  int lineWidth = 1;  // points
  double opacity = 1.0;
  host::CosDoc cosDoc = nullptr;  // the page's low-level document, for ExtGStates and property lists
};

class CPathLine : public CPathObject {
public:
  CPathLine(host::ASFixed x1, host::ASFixed y1, host::ASFixed x2, host::ASFixed y2);
  CPathLine(double x1, double y1, double x2, double y2);
  bool Draw(host::PDEContent content) override;

  host::ASFixed x1, y1, x2, y2;
};

class CPathPolyline : public CPathObject {
public:
  bool Draw(host::PDEContent content) override;

  std::vector<host::ASFixedPoint> vertices;
  std::vector<int> dash;  // lengths in points
  int dashPhase = 0;
};

// Owns its objects and draws them, in order, inside one marked-content
// sequence named `name`, with the property list << /Tag tag >> when it has a
// low-level document.
class CPathContainer : public CPathObject {
public:
  bool Draw(host::PDEContent content) override;
  void Add(std::unique_ptr<CPathObject> object) { objects.push_back(std::move(object)); }

  std::string name = "Container";
  int tag = 0;
  std::vector<std::unique_ptr<CPathObject>> objects;
};

// The graphics state every drawn path gets: DeviceRGB-like colours as given,
// width w, miter limit 2w (at least 1), flatness 1, round caps and joins.
host::PDEGraphicState MakeGraphicState(int lineWidth, const host::PDEColourValue& stroke,
                                       const host::PDEColourValue& fill);
// Sets the dash (at most the first 11 lengths) and butt caps; an empty dash
// changes nothing.
void ApplyDash(host::PDEGraphicState& state, const std::vector<int>& dash, int phase);

// Path builders: each returns a new element that the caller inserts and releases.
host::PDEElement CreateRectPath(host::ASFixed x, host::ASFixed y, host::ASFixed width, host::ASFixed height,
                                int lineWidth, bool stroke, bool fill, const host::PDEColourValue& strokeColour,
                                const host::PDEColourValue& fillColour);
host::PDEElement CreateLinePath(host::ASFixed x1, host::ASFixed y1, host::ASFixed x2, host::ASFixed y2, int lineWidth,
                                const host::PDEColourValue& strokeColour, const host::PDEColourValue& fillColour,
                                const std::vector<int>& dash, int phase);
// Nullptr when there are no vertices.
host::PDEElement CreatePolylinePath(const host::ASFixedPoint* vertices, int count, int lineWidth,
                                    const host::PDEColourValue& strokeColour, const host::PDEColourValue& fillColour,
                                    host::CosDoc doc, double opacity, const std::vector<int>& dash, int phase);

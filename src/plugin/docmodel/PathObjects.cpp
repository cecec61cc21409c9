/*
 * Turns lines, polylines and rectangles into page elements. The Create functions build a path from
 * segments and a graphics state, and the Draw methods of the path objects insert such a path at
 * the end of a given content. A container first lets its objects draw into a content of its own
 * and then inserts itself as one element. Whoever calls a Create function directly has to release
 * the element, which InsertAtEnd does for the Draw methods.
 */
#include "docmodel/PathObjects.h"

#include "docmodel/CreatedElements.h"
#include "shell/HostBinding.h"

#include <algorithm>
#include <limits>

namespace {

// Points to fixed point, saturating beyond what 16.16 holds.
host::ASFixed ClampedFixed(long long points) {
  if (points < -32767) {
    return std::numeric_limits<host::ASFixed>::min();
  }
  if (points > 32767) {
    return std::numeric_limits<host::ASFixed>::max();
  }
  return host::IntToFixed(static_cast<int>(points));
}

// Inserts a created element after the last element of `content` and releases it.
bool InsertAtEnd(host::PDEContent content, host::PDEElement element) {
  // Takes ownership at once, so the element is released on every way out. Null arrives here when a
  // polyline has no vertices.
  const plugin::CreatedElement owned(element);
  if (element == nullptr) {
    return false;
  }
  plugin::PDFEditWrite().InsertElem(content, host::kPDEInsertAtEnd, element);
  return true;
}

// Fills only the first point; a rectangle needs its second one set by the caller.
host::PDEPathSegment Segment(host::PDEPathOp op, host::ASFixed x, host::ASFixed y) {
  host::PDEPathSegment segment;
  segment.op = op;
  segment.p[0] = {x, y};
  return segment;
}

}  // namespace

host::PDEColourValue BlackColour() {
  return RgbColour(0, 0, 0);
}

// Components run from 0 to 1.
host::PDEColourValue RgbColour(double red, double green, double blue) {
  host::PDEColourValue colour;
  colour.space = host::kPDEDeviceRGB;
  colour.value[0] = host::FloatToFixed(red);
  colour.value[1] = host::FloatToFixed(green);
  colour.value[2] = host::FloatToFixed(blue);
  return colour;
}

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128/255 and blue 1.
host::PDEColourValue ColourFromRgbValue(std::uint32_t value) {
  return RgbColour((value & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, ((value >> 16) & 0xFF) / 255.0);
}

host::PDEGraphicState MakeGraphicState(int lineWidth, const host::PDEColourValue& stroke,
                                       const host::PDEColourValue& fill) {
  host::PDEGraphicState state;
  state.fill = fill;
  state.stroke = stroke;
  // Set after the colours are copied, so whatever space they came with is replaced by RGB.
  state.fill.space = host::kPDEDeviceRGB;
  state.stroke.space = host::kPDEDeviceRGB;
  state.lineWidth = ClampedFixed(lineWidth);
  // A width of 3 gives a limit of 6. A width of 0 would give 0, which PDF does not allow, so it is
  // raised to 1.
  state.miterLimit = std::max(ClampedFixed(2LL * lineWidth), host::kFixedOne);
  state.flatness = host::kFixedOne;
  state.lineCap = 1;
  state.lineJoin = 1;
  return state;
}

// Must run after MakeGraphicState, whose round caps it replaces. Round caps reach half the line
// width past each dash: at width 4 they would close a gap of 3.
void ApplyDash(host::PDEGraphicState& state, const std::vector<int>& dash, int phase) {
  if (dash.empty()) {
    return;
  }
  state.dash.phase = ClampedFixed(phase);
  // Lengths beyond the host's maximum are dropped.
  state.dash.count = std::min(static_cast<int>(dash.size()), host::kPDEMaxDash);
  for (int i = 0; i < state.dash.count; ++i) {
    state.dash.lengths[i] = ClampedFixed(dash[static_cast<std::size_t>(i)]);
  }
  state.lineCap = 0;
}

host::PDEElement CreateRectPath(host::ASFixed x, host::ASFixed y, host::ASFixed width, host::ASFixed height,
                                int lineWidth, bool stroke, bool fill, const host::PDEColourValue& strokeColour,
                                const host::PDEColourValue& fillColour) {
  host::PDEPathSegment rect = Segment(host::kPDERect, x, y);
  // The second point holds the size, not the opposite corner.
  rect.p[1] = {width, height};
  const int paint = (stroke ? host::kPDEStroke : 0) | (fill ? host::kPDEFill : 0);
  return plugin::PDFEditWrite().CreatePath({rect}, paint, MakeGraphicState(lineWidth, strokeColour, fillColour));
}

host::PDEElement CreateLinePath(host::ASFixed x1, host::ASFixed y1, host::ASFixed x2, host::ASFixed y2, int lineWidth,
                                const host::PDEColourValue& strokeColour, const host::PDEColourValue& fillColour,
                                const std::vector<int>& dash, int phase) {
  host::PDEGraphicState state = MakeGraphicState(lineWidth, strokeColour, fillColour);
  ApplyDash(state, dash, phase);
  // The path is only stroked, so the fill colour has no visible effect.
  return plugin::PDFEditWrite().CreatePath({Segment(host::kPDEMoveTo, x1, y1), Segment(host::kPDELineTo, x2, y2)},
                                           host::kPDEStroke, state);
}

host::PDEElement CreatePolylinePath(const host::ASFixedPoint* vertices, int count, int lineWidth,
                                    const host::PDEColourValue& strokeColour, const host::PDEColourValue& fillColour,
                                    host::CosDoc doc, double opacity, const std::vector<int>& dash, int phase) {
  if (count < 1 || vertices == nullptr) {
    return nullptr;
  }
  host::PDEGraphicState state = MakeGraphicState(lineWidth, strokeColour, fillColour);
  // Opacity needs a dictionary in the document, so an opaque line, or one without a document, does
  // without it. The limit lies just below 1 to allow for rounding.
  if (opacity < 0.9999 && doc != nullptr) {
    host::CosTable& cos = plugin::Cos();
    const host::CosObj gs = cos.NewDict(doc, true);
    cos.DictPut(gs, "Type", cos.NewName(doc, false, "ExtGState"));
    // The lower-case key is the opacity for fills, the upper-case one for strokes.
    cos.DictPut(gs, "ca", cos.NewReal(doc, false, opacity));
    cos.DictPut(gs, "CA", cos.NewReal(doc, false, opacity));
    state.extGState = gs;
  }
  ApplyDash(state, dash, phase);
  std::vector<host::PDEPathSegment> segments{Segment(host::kPDEMoveTo, vertices[0].h, vertices[0].v)};
  // A single vertex becomes a line of no length, which round caps show as a dot. With a dash the
  // caps are butt, and no dot appears.
  if (count == 1) {
    segments.push_back(Segment(host::kPDELineTo, vertices[0].h, vertices[0].v));
  }
  for (int i = 1; i < count; ++i) {
    // Drops a vertex equal to the one before it: A, A, B becomes a move to A and a line to B. A
    // return to an earlier vertex is kept, so closed outlines stay closed.
    if (!(vertices[i] == vertices[i - 1])) {
      segments.push_back(Segment(host::kPDELineTo, vertices[i].h, vertices[i].v));
    }
  }
  return plugin::PDFEditWrite().CreatePath(segments, host::kPDEStroke, state);
}

bool CPathObject::Draw(host::PDEContent) {
  return false;
}

CPathLine::CPathLine(host::ASFixed x1_, host::ASFixed y1_, host::ASFixed x2_, host::ASFixed y2_)
    : x1(x1_), y1(y1_), x2(x2_), y2(y2_) {}

// Doubles are points and get converted, whereas ASFixed arguments are stored as they are. The
// argument type picks the constructor, so fixed values must not be passed as doubles.
CPathLine::CPathLine(double x1_, double y1_, double x2_, double y2_)
    : CPathLine(host::FloatToFixed(x1_), host::FloatToFixed(y1_), host::FloatToFixed(x2_), host::FloatToFixed(y2_)) {}

// Lines are solid and ignore the object's opacity; a polyline carries both dash and opacity.
bool CPathLine::Draw(host::PDEContent content) {
  return InsertAtEnd(content, CreateLinePath(x1, y1, x2, y2, lineWidth, strokeColour, fillColour, {}, 0));
}

bool CPathPolyline::Draw(host::PDEContent content) {
  return InsertAtEnd(content, CreatePolylinePath(vertices.data(), static_cast<int>(vertices.size()), lineWidth,
                                                 strokeColour, fillColour, cosDoc, opacity, dash, dashPhase));
}

bool CPathContainer::Draw(host::PDEContent content) {
  host::CosObj properties;
  // Without a document the properties stay an empty object and the tag is not written.
  if (cosDoc != nullptr) {
    host::CosTable& cos = plugin::Cos();
    properties = cos.NewDict(cosDoc, true);
    cos.DictPut(properties, "Tag", cos.NewInteger(cosDoc, false, tag));
  }
  const plugin::CreatedContent children;
  const plugin::CreatedElement container(plugin::PDFEditWrite().CreateContainer(name, properties));
  for (const auto& object : objects) {
    // The result is not looked at, so an object that draws nothing does not keep the others from
    // being drawn.
    object->Draw(children.get());
  }
  // The children are handed over once all are drawn, and before the container is inserted.
  plugin::PDFEditWrite().SetContainerContent(container.get(), children.get());
  plugin::PDFEditWrite().InsertElem(content, host::kPDEInsertAtEnd, container.get());
  return true;
}

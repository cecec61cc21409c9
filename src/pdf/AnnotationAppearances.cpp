#include "pdf/AnnotationAppearances.h"

#include <qpdf/QUtil.hh>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace pdf {
namespace {

std::string Num(double v) {
  return QUtil::double_to_string(v, 4);
}

// The numbers of `array`; empty when it is not an array of numbers.
std::vector<double> Numbers(QPDFObjectHandle array) {
  std::vector<double> numbers;
  if (!array.isArray()) {
    return numbers;
  }
  for (QPDFObjectHandle item : array.aitems()) {
    if (!item.isNumber()) {
      return {};
    }
    const double v = item.getNumericValue();
    if (!std::isfinite(v)) {
      return {};
    }
    numbers.push_back(v);
  }
  return numbers;
}

// The operator setting the colour /C or /IC names; nullopt when it shows
// nothing (an empty array, or a count no colour space has). An absent /C is
// black, as viewers draw it; an absent /IC fills nothing.
std::optional<std::string> ColourOperator(QPDFObjectHandle colour, bool stroke, bool blackWhenAbsent) {
  std::vector<double> c = Numbers(colour);
  if (!colour.isArray()) {
    if (!blackWhenAbsent) {
      return std::nullopt;
    }
    c = {0};
  }
  static const char* const kStroke[] = {nullptr, "G", nullptr, "RG", "K"};
  static const char* const kFill[] = {nullptr, "g", nullptr, "rg", "k"};
  if (c.size() != 1 && c.size() != 3 && c.size() != 4) {
    return std::nullopt;
  }
  std::string ops;
  for (double v : c) {
    ops += Num(std::clamp(v, 0.0, 1.0)) + " ";
  }
  return ops + (stroke ? kStroke : kFill)[c.size()] + "\n";
}

struct BorderStyle {
  double width = 1;
  std::string dash;  // the dash operator, or empty for a solid line
};

// The border /BS (or, without it, /Border) gives.
BorderStyle BorderOf(QPDFObjectHandle annot) {
  BorderStyle border;
  QPDFObjectHandle dash;
  QPDFObjectHandle style = annot.getKey("/BS");
  QPDFObjectHandle array = annot.getKey("/Border");
  if (style.isDictionary()) {
    if (style.getKey("/W").isNumber()) {
      border.width = style.getKey("/W").getNumericValue();
    }
    if (style.getKey("/S").isNameAndEquals("/D")) {
      dash = style.getKey("/D").isArray() ? style.getKey("/D") : QPDFObjectHandle::parse("[3]");
    }
  } else if (array.isArray() && array.getArrayNItems() >= 3) {
    border.width = array.getArrayItem(2).isNumber() ? array.getArrayItem(2).getNumericValue() : 0;
    if (array.getArrayNItems() >= 4 && array.getArrayItem(3).isArray()) {
      dash = array.getArrayItem(3);
    }
  }
  if (!std::isfinite(border.width) || border.width < 0) {
    border.width = 0;
  }
  if (!Numbers(dash).empty()) {
    border.dash = dash.unparse() + " 0 d\n";
  }
  return border;
}

struct Point {
  double x;
  double y;
};

Point operator+(Point a, Point b) {
  return {a.x + b.x, a.y + b.y};
}
Point operator-(Point a, Point b) {
  return {a.x - b.x, a.y - b.y};
}
Point operator*(Point a, double k) {
  return {a.x * k, a.y * k};
}

// What an appearance draws, in page space, and the box it covers.
struct Drawing {
  std::string ops;
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();
  bool multiply = false;  // drawn through the colours beneath, as a marker pen

  void Cover(Point p, double margin) {
    x0 = std::min(x0, p.x - margin);
    y0 = std::min(y0, p.y - margin);
    x1 = std::max(x1, p.x + margin);
    y1 = std::max(y1, p.y + margin);
  }
  void MoveTo(Point p) { ops += Num(p.x) + " " + Num(p.y) + " m\n"; }
  void LineTo(Point p) { ops += Num(p.x) + " " + Num(p.y) + " l\n"; }
  void CurveTo(Point a, Point b, Point c) {
    ops += Num(a.x) + " " + Num(a.y) + " " + Num(b.x) + " " + Num(b.y) + " " + Num(c.x) + " " + Num(c.y) + " c\n";
  }
};

std::vector<Point> Points(const std::vector<double>& numbers) {
  std::vector<Point> points;
  for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
    points.push_back({numbers[i], numbers[i + 1]});
  }
  return points;
}

// The annotation's rectangle, normalised; nullopt when it has none.
std::optional<QPDFObjectHandle::Rectangle> RectOf(QPDFObjectHandle annot) {
  const std::vector<double> r = Numbers(annot.getKey("/Rect"));
  if (r.size() != 4) {
    return std::nullopt;
  }
  return QPDFObjectHandle::Rectangle(std::min(r[0], r[2]), std::min(r[1], r[3]), std::max(r[0], r[2]),
                                     std::max(r[1], r[3]));
}

// A rectangle or ellipse inside the annotation's rectangle, its border
// within it (squares, circles, link borders).
std::optional<Drawing> BoxShape(QPDFObjectHandle annot, bool ellipse, bool fillable) {
  const auto rect = RectOf(annot);
  if (!rect) {
    return std::nullopt;
  }
  const BorderStyle border = BorderOf(annot);
  const auto stroke = border.width > 0 ? ColourOperator(annot.getKey("/C"), true, true) : std::nullopt;
  const auto fill = fillable ? ColourOperator(annot.getKey("/IC"), false, false) : std::nullopt;
  if (!stroke && !fill) {
    return std::nullopt;
  }
  const double inset = stroke ? border.width / 2 : 0;
  const double x0 = rect->llx + inset;
  const double y0 = rect->lly + inset;
  const double x1 = std::max(x0, rect->urx - inset);
  const double y1 = std::max(y0, rect->ury - inset);
  Drawing d;
  if (stroke) {
    d.ops += *stroke + Num(border.width) + " w\n" + border.dash;
  }
  if (fill) {
    d.ops += *fill;
  }
  if (ellipse) {
    // Four Bézier quarters; 0.5523 puts their middles on the ellipse.
    const double k = 0.5523;
    const Point c{(x0 + x1) / 2, (y0 + y1) / 2};
    const double rx = (x1 - x0) / 2;
    const double ry = (y1 - y0) / 2;
    d.MoveTo({c.x + rx, c.y});
    d.CurveTo({c.x + rx, c.y + k * ry}, {c.x + k * rx, c.y + ry}, {c.x, c.y + ry});
    d.CurveTo({c.x - k * rx, c.y + ry}, {c.x - rx, c.y + k * ry}, {c.x - rx, c.y});
    d.CurveTo({c.x - rx, c.y - k * ry}, {c.x - k * rx, c.y - ry}, {c.x, c.y - ry});
    d.CurveTo({c.x + k * rx, c.y - ry}, {c.x + rx, c.y - k * ry}, {c.x + rx, c.y});
    d.ops += "h\n";
  } else {
    d.ops += Num(x0) + " " + Num(y0) + " " + Num(x1 - x0) + " " + Num(y1 - y0) + " re\n";
  }
  d.ops += stroke && fill ? "B\n" : stroke ? "S\n" : "f\n";
  d.Cover({rect->llx, rect->lly}, 0);
  d.Cover({rect->urx, rect->ury}, 0);
  return d;
}

// Open or closed paths through points (lines, polylines, polygons, ink).
std::optional<Drawing> Paths(QPDFObjectHandle annot, const std::vector<std::vector<Point>>& paths, bool closed) {
  const BorderStyle border = BorderOf(annot);
  const auto stroke = border.width > 0 ? ColourOperator(annot.getKey("/C"), true, true) : std::nullopt;
  const auto fill = closed ? ColourOperator(annot.getKey("/IC"), false, false) : std::nullopt;
  if (!stroke && !fill) {
    return std::nullopt;
  }
  Drawing d;
  d.ops += "1 J 1 j\n";
  if (stroke) {
    d.ops += *stroke + Num(border.width) + " w\n" + border.dash;
  }
  if (fill) {
    d.ops += *fill;
  }
  bool drawn = false;
  for (const std::vector<Point>& path : paths) {
    if (path.empty()) {
      continue;
    }
    d.MoveTo(path.front());
    for (const Point& p : path) {
      if (&p != &path.front()) {
        d.LineTo(p);
      }
      d.Cover(p, stroke ? border.width / 2 : 0);
    }
    if (path.size() == 1) {
      d.LineTo(path.front());  // a dot, drawn by the round cap
    }
    if (closed) {
      d.ops += "h\n";
    }
    drawn = true;
  }
  if (!drawn) {
    return std::nullopt;
  }
  d.ops += stroke && fill ? "B\n" : stroke ? "S\n" : "f\n";
  return d;
}

// Highlights, underlines, strike-outs and squiggles over the words their
// quadrilaterals enclose. Each quadrilateral runs top left, top right,
// bottom left, bottom right, as writers store them.
std::optional<Drawing> TextMarkup(QPDFObjectHandle annot, const std::string& subtype) {
  const std::vector<double> numbers = Numbers(annot.getKey("/QuadPoints"));
  if (numbers.empty() || numbers.size() % 8 != 0) {
    return std::nullopt;
  }
  const bool highlight = subtype == "/Highlight";
  const auto stroke = ColourOperator(annot.getKey("/C"), true, true);
  const auto fill = ColourOperator(annot.getKey("/C"), false, true);
  if (!stroke || !fill) {
    return std::nullopt;
  }
  // Lines are as wide as the border, a point unless the border says
  // otherwise; a border of no width still shows the line.
  const double borderWidth = BorderOf(annot).width;
  const double width = borderWidth > 0 ? borderWidth : 1;
  Drawing d;
  d.ops += *stroke + *fill;
  d.multiply = highlight;
  const std::vector<Point> points = Points(numbers);
  for (std::size_t i = 0; i + 3 < points.size(); i += 4) {
    const Point tl = points[i];
    const Point tr = points[i + 1];
    const Point bl = points[i + 2];
    const Point br = points[i + 3];
    const double height = std::hypot(tl.x - bl.x, tl.y - bl.y);
    if (!(height > 0)) {
      continue;
    }
    const Point up = (tl - bl) * (1 / height);
    if (highlight) {
      // Rounded ends bulging a fifth of the height beyond the words, as
      // marker strokes are drawn.
      const double length = std::hypot(br.x - bl.x, br.y - bl.y);
      const Point out = length > 0 ? (br - bl) * (height / 4 / length) : Point{height / 4, 0};
      d.MoveTo(bl);
      d.LineTo(br);
      d.CurveTo(br + out, tr + out, tr);
      d.LineTo(tl);
      d.CurveTo(tl - out, bl - out, bl);
      d.ops += "f\n";
      for (const Point& p : {tl - out, tr + out, bl - out, br + out}) {
        d.Cover(p, 0);
      }
      continue;
    }
    if (subtype == "/Squiggly") {
      // A zigzag along the bottom, a seventh of the height tall.
      const double rise = height / 7;
      const double step = height / 5;
      const double length = std::hypot(br.x - bl.x, br.y - bl.y);
      const Point along = length > 0 ? (br - bl) * (1 / length) : Point{1, 0};
      const int steps = std::max(1, static_cast<int>(length / step));
      d.ops += Num(width) + " w\n";
      d.MoveTo(bl);
      for (int s = 1; s <= steps; ++s) {
        d.LineTo(bl + along * (length * s / steps) + up * (s % 2 == 1 ? rise : 0));
      }
      d.ops += "S\n";
      for (const Point& p : {bl, br, bl + up * rise, br + up * rise}) {
        d.Cover(p, width);
      }
      continue;
    }
    const Point half = up * (width / 2);
    if (subtype == "/StrikeOut") {
      // A line through the middle.
      const Point from = (tl + bl) * 0.5;
      const Point to = (tr + br) * 0.5;
      d.ops += Num(width) + " w\n";
      d.MoveTo(from);
      d.LineTo(to);
      d.ops += "S\n";
      for (const Point& p : {from - half, to - half, to + half, from + half}) {
        d.Cover(p, 0);
      }
      continue;
    }
    // An underline on the bottom edge: a filled band with a point halfway
    // along, which renderers draw as they draw the annotation's own band
    // rather than snapping it to whole pixels as they do thin rectangles.
    d.MoveTo(bl - half);
    d.LineTo((bl + br) * 0.5 - half);
    d.LineTo(br - half);
    d.LineTo(br + half);
    d.LineTo(bl + half);
    d.ops += "h f\n";
    for (const Point& p : {bl - half, br - half, br + half, bl + half}) {
      d.Cover(p, 0);
    }
  }
  if (!(d.x0 <= d.x1)) {
    return std::nullopt;
  }
  return d;
}

// The note icon viewers show for a text annotation, whatever icon it names:
// a sheet with a pin and three lines in a 24-point square hanging from the
// rectangle's top left corner, grey unless /C colours it.
std::optional<Drawing> NoteIcon(QPDFObjectHandle annot) {
  const auto rect = RectOf(annot);
  if (!rect) {
    return std::nullopt;
  }
  const double x = rect->llx;
  const double top = rect->ury;
  const std::string stroke = ColourOperator(annot.getKey("/C"), true, false).value_or("0.73 G\n");
  const std::string fill = ColourOperator(annot.getKey("/C"), false, false).value_or("0.73 g\n");
  Drawing d;
  d.ops += stroke + fill + "2 w 1 j\n" + Num(x + 3.5) + " " + Num(top - 20.5) + " 17 16 re S\n";
  // The pin: a disc drawn as four quarter curves.
  const Point c{x + 13.5, top - 2.5};
  const double r = 2.5;
  const double k = 0.5523 * r;
  d.MoveTo({c.x + r, c.y});
  d.CurveTo({c.x + r, c.y + k}, {c.x + k, c.y + r}, {c.x, c.y + r});
  d.CurveTo({c.x - k, c.y + r}, {c.x - r, c.y + k}, {c.x - r, c.y});
  d.CurveTo({c.x - r, c.y - k}, {c.x - k, c.y - r}, {c.x, c.y - r});
  d.CurveTo({c.x + k, c.y - r}, {c.x + r, c.y - k}, {c.x + r, c.y});
  d.ops += "f\n0.54 G 1 w\n";
  for (const auto& [drop, length] : {std::pair{10.0, 10.0}, std::pair{13.0, 7.0}, std::pair{16.0, 10.0}}) {
    d.MoveTo({x + 7, top - drop});
    d.LineTo({x + 7 + length, top - drop});
  }
  d.ops += "S\n";
  d.Cover({x, top - 24}, 0);
  d.Cover({x + 24, top}, 0);
  return d;
}

std::optional<Drawing> DrawingFor(QPDFObjectHandle annot) {
  QPDFObjectHandle subtypeObject = annot.getKey("/Subtype");
  if (!subtypeObject.isName()) {
    return std::nullopt;
  }
  const std::string subtype = subtypeObject.getName();
  if (subtype == "/Link" || subtype == "/Square") {
    return BoxShape(annot, false, subtype == "/Square");
  }
  if (subtype == "/Circle") {
    return BoxShape(annot, true, true);
  }
  if (subtype == "/Highlight" || subtype == "/Underline" || subtype == "/StrikeOut" || subtype == "/Squiggly") {
    return TextMarkup(annot, subtype);
  }
  if (subtype == "/Text") {
    return NoteIcon(annot);
  }
  if (subtype == "/Line") {
    const std::vector<double> line = Numbers(annot.getKey("/L"));
    return line.size() == 4 ? Paths(annot, {Points(line)}, false) : std::nullopt;
  }
  if (subtype == "/PolyLine" || subtype == "/Polygon") {
    return Paths(annot, {Points(Numbers(annot.getKey("/Vertices")))}, subtype == "/Polygon");
  }
  if (subtype == "/Ink") {
    std::vector<std::vector<Point>> strokes;
    QPDFObjectHandle ink = annot.getKey("/InkList");
    if (ink.isArray()) {
      for (QPDFObjectHandle stroke : ink.aitems()) {
        strokes.push_back(Points(Numbers(stroke)));
      }
    }
    return Paths(annot, strokes, false);
  }
  return std::nullopt;
}

bool HasNormalAppearance(QPDFObjectHandle annot) {
  QPDFObjectHandle ap = annot.getKey("/AP");
  return ap.isDictionary() && !ap.getKey("/N").isNull();
}

// The graphics state the drawing needs beyond colour and lines: its
// opacity (/CA) and, for highlights, the multiply blend.
std::optional<QPDFObjectHandle> GraphicsStateFor(QPDFObjectHandle annot, const Drawing& drawing) {
  QPDFObjectHandle state = QPDFObjectHandle::newDictionary();
  bool needed = false;
  QPDFObjectHandle opacity = annot.getKey("/CA");
  if (opacity.isNumber() && opacity.getNumericValue() < 1) {
    const double alpha = std::clamp(opacity.getNumericValue(), 0.0, 1.0);
    state.replaceKey("/CA", QPDFObjectHandle::newReal(alpha, 4));
    state.replaceKey("/ca", QPDFObjectHandle::newReal(alpha, 4));
    needed = true;
  }
  if (drawing.multiply) {
    state.replaceKey("/BM", QPDFObjectHandle::newName("/Multiply"));
    needed = true;
  }
  return needed ? std::optional(state) : std::nullopt;
}

}  // namespace

void AddMissingAppearances(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages) {
  for (QPDFObjectHandle page : pages) {
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) {
      continue;
    }
    for (QPDFObjectHandle annot : annots.aitems()) {
      if (!annot.isDictionary() || HasNormalAppearance(annot)) {
        continue;
      }
      const std::optional<Drawing> drawing = DrawingFor(annot);
      if (!drawing) {
        continue;
      }
      // The form's box is the (grown) rectangle itself, so the drawing keeps
      // page coordinates.
      const QPDFObjectHandle::Rectangle rect =
          RectOf(annot).value_or(QPDFObjectHandle::Rectangle(drawing->x0, drawing->y0, drawing->x1, drawing->y1));
      const QPDFObjectHandle::Rectangle box(std::min(rect.llx, drawing->x0), std::min(rect.lly, drawing->y0),
                                            std::max(rect.urx, drawing->x1), std::max(rect.ury, drawing->y1));
      std::string ops = "q\n";
      QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
      if (const auto state = GraphicsStateFor(annot, *drawing)) {
        resources.replaceKey("/ExtGState", QPDFObjectHandle::newDictionary({{"/A0", *state}}));
        ops += "/A0 gs\n";
      }
      ops += drawing->ops + "Q\n";
      QPDFObjectHandle appearance = QPDFObjectHandle::newStream(&qpdf, ops);
      QPDFObjectHandle dict = appearance.getDict();
      dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
      dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
      dict.replaceKey("/BBox", QPDFObjectHandle::newFromRectangle(box));
      dict.replaceKey("/Resources", resources);
      annot.replaceKey("/Rect", QPDFObjectHandle::newFromRectangle(box));
      annot.replaceKey("/AP", QPDFObjectHandle::newDictionary({{"/N", appearance}}));
    }
  }
}

}  // namespace pdf

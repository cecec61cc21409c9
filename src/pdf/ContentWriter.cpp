#include "pdf/ContentModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pdf::content {
namespace {

// Enough digits that a written matrix maps points within 1e-6 pt on any page
// and keeps ten significant digits however small its entries: composing moves
// in double is worth nothing if the written numbers round them away.
std::string Number(double value) {
  if (!std::isfinite(value)) {
    return "0";
  }
  const double rounded = std::round(value);
  if (std::abs(value - rounded) < 1e-9 && std::abs(rounded) < 1e18) {
    return std::to_string(static_cast<long long>(rounded));
  }
  if (std::abs(value - rounded) < 1e-9) {
    // Past a 64-bit integer (which qpdf refuses to read): a real.
    char buffer[400];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), rounded, std::chars_format::fixed, 1);
    return error == std::errc() ? std::string(buffer, end) : "0";
  }
  const int exponent = static_cast<int>(std::floor(std::log10(std::abs(value))));
  const int decimals = std::max(6, 9 - exponent);
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, decimals);
  if (error != std::errc()) {
    return "0";
  }
  std::string text(buffer, end);
  while (!text.empty() && text.back() == '0') {
    text.pop_back();
  }
  if (!text.empty() && text.back() == '.') {
    text.pop_back();
  }
  return text == "-0" || text.empty() ? "0" : text;
}

std::string MatrixText(const Matrix& m) {
  return Number(m.a) + " " + Number(m.b) + " " + Number(m.c) + " " + Number(m.d) + " " + Number(m.e) + " " +
         Number(m.f);
}

bool IsIdentity(const Matrix& m) {
  return m == Matrix{};
}

const char* DefaultFor(Slot slot) {
  switch (slot) {
    case kLineWidth:
      return "1 w";
    case kLineCap:
      return "0 J";
    case kLineJoin:
      return "0 j";
    case kMiterLimit:
      return "10 M";
    case kDash:
      return "[] 0 d";
    case kIntent:
      return "/RelativeColorimetric ri";
    case kFlatness:
      return "1 i";
    case kFillSpace:
      return "/DeviceGray cs";
    case kFillColour:
      return "0 g";
    case kStrokeSpace:
      return "/DeviceGray CS";
    case kStrokeColour:
      return "0 G";
    case kCharSpace:
      return "0 Tc";
    case kWordSpace:
      return "0 Tw";
    case kHorizScale:
      return "100 Tz";
    case kLeading:
      return "0 TL";
    case kRise:
      return "0 Ts";
    case kRender:
      return "0 Tr";
    default:
      return nullptr;
  }
}

bool IsDeviceColour(const OpRef& op) {
  return op && (op->op == "g" || op->op == "rg" || op->op == "k" || op->op == "G" || op->op == "RG" || op->op == "K");
}

// Stands for "not known" in the written state, so that the next element writes
// every such parameter again.
const OpRef& Unknown() {
  static const OpRef unknown = std::make_shared<Op>(Op{{}, "?", ""});
  return unknown;
}

// The change every run of a text element went through, when they all went
// through the same one.
std::optional<Matrix> CommonRunChange(const Element& text) {
  if (text.runs.empty()) {
    return Mul(Inverse(text.originalCtm), text.state.ctm);
  }
  const Matrix first = Mul(Inverse(text.runs[0].original), text.runs[0].current);
  for (const Run& run : text.runs) {
    // Run matrices set through the tables carry 1/65536 rounding; runs moved
    // alike within that count as moved alike.
    if (!Near(Mul(Inverse(run.original), run.current), first, 1e-4)) {
      return std::nullopt;
    }
  }
  return first;
}

class Writer {
public:
  std::string out;

  void List(const Content& content) {
    for (const auto& element : content.elements) {
      if (element->type == host::kPDEContainer || element->type == host::kPDEGroup) {
        Close();
        if (element->type == host::kPDEContainer && element->open) {
          Line(element->open->raw);
        }
        if (element->children) {
          List(*element->children);
        }
        Close();
        if (element->type == host::kPDEContainer && !element->point) {
          Line("EMC");
        }
        continue;
      }
      Write(*element);
    }
  }

  // Closes everything the writer opened: the element's state and the clip.
  void Close() {
    CloseState();
    if (clipOpen_) {
      Line("Q");
      clipOpen_ = false;
      clipItems_.clear();
      clipWritten_ = {};
      written_ = {};
    }
  }

private:
  void Line(const std::string& text) {
    out += text;
    out += '\n';
  }

  void Write(const Element& e) {
    Matrix ctm = e.state.ctm;
    std::optional<Matrix> textChange;
    if (e.type == host::kPDEText) {
      textChange = CommonRunChange(e);
      if (textChange) {
        ctm = Mul(e.originalCtm, *textChange);
      }
    }
    // Soft masks move with the element.
    const Matrix moved = e.state.gs ? Mul(Inverse(e.parsedCtm), ctm) : Matrix{};
    if (!open_ || clip_ != e.state.clip.get() || gs_ != e.state.gs.get() || !Near(ctm_, ctm, 1e-9) ||
        !Near(moved_, moved, 1e-9) || NeedsExtGStateValue(e.state)) {
      CloseState();
      UseClip(e.state.clip.get());
      Open(e.state, ctm, moved);
    }
    switch (e.type) {
      case host::kPDEPath:
        Slots(e.state.slots, false, false);
        for (const OpRef& segment : e.segments) {
          Line(segment->raw);
        }
        Line(e.paint);
        break;
      case host::kPDEText:
        Slots(e.state.slots);
        if (textChange) {
          const bool restoresOutside = TextAsFound(e, false);
          written_ = e.endState.slots.All();
          if (restoresOutside || !(e.endState.ctm == e.state.ctm) || e.endState.clip != e.state.clip ||
              e.endState.gs != e.state.gs) {
            Close();
          }
        } else {
          TextPerRun(e, ctm);
        }
        break;
      case host::kPDEImage:
        Slots(e.state.slots, false, false);
        Line(e.resourceName + " Do");
        break;
      case host::kPDEForm:
        Slots(e.state.slots);
        Line(e.resourceName + " Do");
        break;
      case host::kPDEShading:
      case host::kPDEInlineImage:
        Slots(e.state.slots);
        Line(e.raw);
        break;
      default:
        // Kept as found; what it does to the state is not known here, so the
        // element's own Q undoes it. Bytes that may hold q or Q of their own
        // close the clip level too.
        Slots(e.state.slots);
        Line(e.raw);
        if (e.singleOperator) {
          CloseState();
        } else {
          Close();
        }
        break;
    }
  }

  // An empty slot under an ExtGState means the value the ExtGState set (or the
  // initial one), which only a fresh q with the ExtGStates applied again gives
  // back once another value was written.
  bool NeedsExtGStateValue(const State& state) const {
    if (!state.gs || state.gs->empty()) {
      return false;
    }
    for (const Slot slot : {kLineWidth, kLineCap, kLineJoin, kMiterLimit, kDash, kIntent, kFlatness, kFont}) {
      if (!state.slots[slot] && written_[slot]) {
        return true;
      }
    }
    return false;
  }

  // Closes the element's own q, back to the clip's level.
  void CloseState() {
    if (open_) {
      Line("Q");
      open_ = false;
      written_ = clipWritten_;
    }
  }

  // Puts the clip's items in effect at the clip level, outside the element's
  // own q. Clips that only add items to those in effect (clipping operators
  // stacked without Q) add just the new ones, so a stack of n clips is written
  // in linear, not quadratic, size.
  void UseClip(const Clip* clip) {
    const std::size_t wanted = clip != nullptr ? clip->items.size() : 0;
    bool extends = wanted >= clipItems_.size();
    for (std::size_t i = 0; extends && i < clipItems_.size(); ++i) {
      extends = clip->items[i].get() == clipItems_[i];
    }
    if (!extends) {
      Close();
    }
    if (wanted == clipItems_.size()) {
      return;
    }
    if (!clipOpen_) {
      Line("q");
      clipOpen_ = true;
    }
    for (std::size_t i = clipItems_.size(); i < wanted; ++i) {
      ClipItem(*clip->items[i]);
      clipItems_.push_back(clip->items[i].get());
    }
    clipWritten_ = written_;
  }

  void Open(const State& state, const Matrix& ctm, const Matrix& moved) {
    Line("q");
    open_ = true;
    clip_ = state.clip.get();
    gs_ = state.gs.get();
    ctm_ = ctm;
    moved_ = moved;
    written_ = clipWritten_;
    if (state.gs) {
      for (const GsEntry& entry : *state.gs) {
        const Matrix maskCtm = Mul(entry.ctm, moved);
        if (entry.needsCtm && !IsIdentity(maskCtm)) {
          Line(MatrixText(maskCtm) + " cm");
          Line(entry.op->raw);
          Line(MatrixText(Inverse(maskCtm)) + " cm");
        } else if (entry.needsCtm) {
          Line(entry.op->raw);
        }
      }
    }
    if (!IsIdentity(ctm)) {
      Line(MatrixText(ctm) + " cm");
    }
    if (state.gs) {
      for (const GsEntry& entry : *state.gs) {
        if (!entry.needsCtm) {
          Line(entry.op->raw);
        }
      }
    }
  }

  // Clip paths are written with their points in the content's space, so that
  // no matrix is left behind; clip texts under their own matrix and back.
  void ClipItem(const Element& item) {
    const Matrix& m = item.state.ctm;
    if (item.type == host::kPDEText) {
      const bool moved = !IsIdentity(m);
      if (moved) {
        Line(MatrixText(m) + " cm");
      }
      Slots(item.state.slots, true);
      TextAsFound(item, true);
      if (moved) {
        Line(MatrixText(Inverse(m)) + " cm");
      }
      written_.fill(Unknown());
      return;
    }
    if (item.segments.empty()) {
      return;
    }
    auto point = [&](double x, double y) {
      Apply(m, x, y);
      return Number(x) + " " + Number(y);
    };
    for (const OpRef& s : item.segments) {
      const std::string& op = s->op;
      if (op == "m" || op == "l") {
        Line(point(s->Num(0), s->Num(1)) + " " + op);
      } else if (op == "c") {
        Line(point(s->Num(0), s->Num(1)) + " " + point(s->Num(2), s->Num(3)) + " " + point(s->Num(4), s->Num(5)) +
             " c");
      } else if (op == "v" || op == "y") {
        Line(point(s->Num(0), s->Num(1)) + " " + point(s->Num(2), s->Num(3)) + " " + op);
      } else if (op == "re") {
        const double x = s->Num(0), y = s->Num(1), w = s->Num(2), h = s->Num(3);
        Line(point(x, y) + " m");
        Line(point(x + w, y) + " l");
        Line(point(x + w, y + h) + " l");
        Line(point(x, y + h) + " l");
        Line("h");
      } else if (op == "h") {
        Line("h");
      }
    }
    Line(item.clipRule + " n");
  }

  // Writes the parameters that differ from what is in effect. Text state is
  // written only for what shows text.
  void Slots(const SlotSet& want, bool forClip = false, bool forText = true) {
    for (int i = 0; i < (forText ? kSlotCount : kFont); ++i) {
      const auto slot = static_cast<Slot>(i);
      if (slot == kFillSpace || slot == kStrokeSpace) {
        continue;
      }
      if (slot == kFillColour || slot == kStrokeColour) {
        const Slot space = slot == kFillColour ? kFillSpace : kStrokeSpace;
        if (forClip || (written_[space] == want[space] && written_[slot] == want[slot])) {
          continue;
        }
        if (IsDeviceColour(want[slot])) {
          Line(want[slot]->raw);
        } else {
          Line(want[space] ? want[space]->raw : std::string(DefaultFor(space)));
          if (want[slot]) {
            Line(want[slot]->raw);
          }
        }
        written_[space] = want[space];
        written_[slot] = want[slot];
        continue;
      }
      if (forClip && slot < kFont) {
        continue;
      }
      if (slot == kRender && forClip) {
        // Always written: the clip must not paint, whatever is in effect.
        const double mode = want[slot] ? want[slot]->Num(0) : 0;
        Line(mode >= 4 ? "7 Tr" : "3 Tr");
        written_[slot] = Unknown();
        continue;
      }
      if (written_[slot] == want[slot]) {
        continue;
      }
      if (want[slot]) {
        Line(want[slot]->raw);
      } else if (const char* fallback = DefaultFor(slot)) {
        Line(fallback);
      }
      written_[slot] = want[slot];
    }
  }

  // The text object's operators as found, q/Q balanced so that they cannot undo
  // the writer's own saves. For a clip, every rendering mode is made invisible
  // so that the text only clips. True when the operators restore a state saved
  // outside the text or leave one open: what is in effect afterwards is then not
  // what was written.
  bool TextAsFound(const Element& e, bool forClip) {
    int depth = 0;
    int lowest = 0;
    for (const OpRef& op : e.ops) {
      if (op->op == "q") {
        ++depth;
      } else if (op->op == "Q") {
        lowest = std::min(lowest, --depth);
      }
    }
    for (int i = 0; i < -lowest; ++i) {
      Line("q");
    }
    Line("BT");
    for (const OpRef& op : e.ops) {
      if (forClip && op->op == "Tr") {
        Line(op->Num(0) >= 4 ? "7 Tr" : "3 Tr");
      } else {
        Line(op->raw);
      }
    }
    Line("ET");
    for (int i = 0; i < depth - lowest; ++i) {
      Line("Q");
    }
    return lowest < 0 || depth != 0;
  }

  // Runs moved differently: each run gets its own text matrix and state.
  void TextPerRun(const Element& e, const Matrix& ctm) {
    const Matrix back = Inverse(ctm);
    Line("BT");
    for (const Run& run : e.runs) {
      Slots(run.state.slots);
      Line(MatrixText(Mul(run.current, back)) + " Tm");
      const Op& show = *run.show;
      if (show.op == "Tj" || show.op == "TJ") {
        Line(show.raw);
      } else if (!show.operands.empty()) {
        Line(std::string(show.Bytes(show.operands.size() - 1)) + " Tj");
      }
    }
    Line("ET");
  }

  bool open_ = false;
  // The clip level: a q holding the clip items in effect, around the element's own q.
  bool clipOpen_ = false;
  std::vector<const Element*> clipItems_;
  std::array<OpRef, kSlotCount> clipWritten_;  // what the clip items left in effect
  const Clip* clip_ = nullptr;
  const std::vector<GsEntry>* gs_ = nullptr;
  Matrix ctm_;
  Matrix moved_;
  std::array<OpRef, kSlotCount> written_;
};

}  // namespace

std::string FormatNumber(double value) {
  return Number(value);
}

std::string Write(const Content& content) {
  Writer writer;
  writer.List(content);
  writer.Close();
  return std::move(writer.out);
}

// --- bounds ---

namespace {

struct Bounds {
  bool any = false;
  Box box{0, 0, 0, 0};
  void Add(double x, double y) {
    if (!any) {
      box = {x, y, x, y};
      any = true;
      return;
    }
    box.x0 = std::min(box.x0, x);
    box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x);
    box.y1 = std::max(box.y1, y);
  }
  void Add(const Matrix& m, double x, double y) {
    Apply(m, x, y);
    Add(x, y);
  }
  void AddRect(const Matrix& m, double x0, double y0, double x1, double y1) {
    Add(m, x0, y0);
    Add(m, x1, y0);
    Add(m, x1, y1);
    Add(m, x0, y1);
  }
  std::optional<Box> Result() const { return any ? std::optional<Box>(box) : std::nullopt; }
};

}  // namespace

std::optional<Box> RunBox(const Element& text, int index) {
  if (index < 0 || index >= static_cast<int>(text.runs.size())) {
    return std::nullopt;
  }
  const Run& run = text.runs[static_cast<std::size_t>(index)];
  const auto [ascent, descent] = FontExtent(run.state.font);
  const double size = run.state.fontSize;
  Bounds b;
  b.AddRect(run.current, 0, descent * size + run.state.rise, run.advance, ascent * size + run.state.rise);
  return b.Result();
}

std::optional<Box> ElementBox(const Element& e) {
  Bounds b;
  const Matrix& m = e.state.ctm;
  switch (e.type) {
    case host::kPDEPath: {
      Bounds local;
      for (const OpRef& s : e.segments) {
        if (s->op == "re") {
          local.AddRect(m, s->Num(0), s->Num(1), s->Num(0) + s->Num(2), s->Num(1) + s->Num(3));
        } else {
          for (std::size_t i = 0; i + 1 < s->operands.size(); i += 2) {
            local.Add(m, s->Num(i), s->Num(i + 1));
          }
        }
      }
      std::optional<Box> box = local.Result();
      const std::string& p = e.paint;
      if (box && (p == "S" || p == "s" || p == "B" || p == "B*" || p == "b" || p == "b*")) {
        const double width = e.state.slots[kLineWidth] ? e.state.slots[kLineWidth]->Num(0) : 1.0;
        const double half = width / 2 * std::sqrt(std::abs(m.a * m.d - m.b * m.c));
        box->x0 -= half;
        box->y0 -= half;
        box->x1 += half;
        box->y1 += half;
      }
      return box;
    }
    case host::kPDEImage:
    case host::kPDEInlineImage:
      b.AddRect(m, 0, 0, 1, 1);
      return b.Result();
    case host::kPDEForm: {
      QPDFObjectHandle object = e.object;
      QPDFObjectHandle bbox = object.isStream() ? object.getDict().getKey("/BBox") : QPDFObjectHandle::newNull();
      if (!bbox.isArray() || bbox.getArrayNItems() != 4) {
        return std::nullopt;
      }
      double v[4];
      for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = bbox.getArrayItem(i);
        v[i] = item.isNumber() ? item.getNumericValue() : 0;
      }
      b.AddRect(Mul(e.formMatrix, m), v[0], v[1], v[2], v[3]);
      return b.Result();
    }
    case host::kPDEText:
      for (int i = 0; i < static_cast<int>(e.runs.size()); ++i) {
        if (auto box = RunBox(e, i)) {
          b.Add(box->x0, box->y0);
          b.Add(box->x1, box->y1);
        }
      }
      return b.Result();
    case host::kPDEContainer:
    case host::kPDEGroup:
      if (e.children) {
        for (const auto& child : e.children->elements) {
          if (auto box = ElementBox(*child)) {
            b.Add(box->x0, box->y0);
            b.Add(box->x1, box->y1);
          }
        }
      }
      return b.Result();
    default:
      return std::nullopt;
  }
}

}  // namespace pdf::content

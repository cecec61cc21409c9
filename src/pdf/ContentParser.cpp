/*
 * Turns the content streams of a page or form into an ordered list of elements, and holds the
 * matrix and operand helpers that the model shares. Parse has the streams decoded and joined under
 * a byte limit, then feeds the joined data through a Parser, which gathers operands until an
 * operator arrives and dispatches it. State operators update one running graphics state, and a new
 * element takes a snapshot of it, so an operator's effect must be applied before or after an
 * element is made exactly as PDF orders it. Text objects, BX sections and inline images are modes
 * that collect operators or bytes until their closing operator. Damage found while parsing ends
 * the reading but not the result: the remaining bytes are kept verbatim as a last piece.
 */
#include "host/HostError.h"
#include "pdf/ContentFonts.h"
#include "pdf/ContentModel.h"
#include "pdf/ContentReader.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pdf::content {

// Order matters: a move by 10 followed by a scale of 2 gives e = 10 * 2 = 20, while the scale
// followed by the move gives e = 10.
Matrix Mul(const Matrix& x, const Matrix& y) {
  return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d,       x.c * y.a + x.d * y.c,
          x.c * y.b + x.d * y.d, x.e * y.a + x.f * y.c + y.e, x.e * y.b + x.f * y.d + y.f};
}

// For [2 0 0 2 10 20], det is 4 and the result is [0.5 0 0 0.5 -5 -10]. Callers get the identity
// for a singular matrix, so Mul(Inverse(x), m) is then simply m and no division by zero spreads
// through the state.
Matrix Inverse(const Matrix& m) {
  const double det = m.a * m.d - m.b * m.c;
  if (det == 0 || !std::isfinite(det)) {
    return {};
  }
  return {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
}

// The translation parts are allowed a hundred times the tolerance of the other four, 1e-4 against
// 1e-6 by default, as they are usually far larger numbers.
bool Near(const Matrix& x, const Matrix& y, double tolerance) {
  return std::abs(x.a - y.a) <= tolerance && std::abs(x.b - y.b) <= tolerance && std::abs(x.c - y.c) <= tolerance &&
         std::abs(x.d - y.d) <= tolerance && std::abs(x.e - y.e) <= tolerance * 100 &&
         std::abs(x.f - y.f) <= tolerance * 100;
}

void Apply(const Matrix& m, double& x, double& y) {
  // Both results are computed before either is stored, because x and y are references and the
  // second formula still needs the old x.
  const double nx = x * m.a + y * m.c + m.e;
  const double ny = x * m.b + y * m.d + m.f;
  x = nx;
  y = ny;
}

// The fixed-point type calls the translation h and v; they correspond to e and f here.
Matrix FromFixed(const host::FixedMatrix& m) {
  return {host::FixedToDouble(m.a), host::FixedToDouble(m.b), host::FixedToDouble(m.c),
          host::FixedToDouble(m.d), host::FixedToDouble(m.h), host::FixedToDouble(m.v)};
}

host::FixedMatrix ToFixed(const Matrix& m) {
  return {host::FloatToFixed(m.a), host::FloatToFixed(m.b), host::FloatToFixed(m.c),
          host::FloatToFixed(m.d), host::FloatToFixed(m.e), host::FloatToFixed(m.f)};
}

double Op::Num(std::size_t i) const {
  return i < operands.size() && (operands[i].kind == TokenKind::kInteger || operands[i].kind == TokenKind::kReal)
             ? operands[i].number
             : 0.0;
}

// The view points into `raw`, so it holds only while this Op lives and `raw` is left alone.
// Out-of-range indexes give an empty view.
std::string_view Op::Bytes(std::size_t i) const {
  return i < operands.size() ? std::string_view(raw).substr(operands[i].begin, operands[i].length) : std::string_view();
}

bool Op::IsName(std::size_t i) const {
  return i < operands.size() && operands[i].kind == TokenKind::kName;
}

std::string Op::Name(std::size_t i) const {
  return IsName(i) ? DecodeName(Bytes(i)) : std::string();
}

QPDFObjectHandle Op::Object(std::size_t i) const {
  return i < operands.size() ? ToObject(operands[i].kind, Bytes(i)) : QPDFObjectHandle::newNull();
}

namespace {

// An operand at `object` of content whose operator's bytes begin at `start`.
Operand MakeOperand(const ContentObject& object, std::size_t start) {
  // Checking the distance to the operand's end covers both casts below, since the offset and the
  // length can't exceed it. Operands come in reading order, so `begin` is never before `start`.
  if (object.end - start > std::numeric_limits<std::uint32_t>::max()) {
    throw ContentDamage("an operator longer than 4 GiB");
  }
  return {object.kind, static_cast<std::uint32_t>(object.begin - start),
          static_cast<std::uint32_t>(object.end - object.begin), object.number};
}

}  // namespace

// Used for operators that are made up rather than read from a page. Offsets are relative to the
// start of `raw`, hence the 0 given to MakeOperand.
std::shared_ptr<Op> ReadOp(std::string raw) {
  auto op = std::make_shared<Op>();
  try {
    ContentReader reader(raw);
    for (ContentObject object = reader.Next(); object.kind != TokenKind::kEnd; object = reader.Next()) {
      // Anything after the operator's name is refused, operands included: "1 w 2" fails at the 2.
      if (!op->op.empty() || object.kind == TokenKind::kInlineImageData) {
        throw ContentDamage("more than one operator");
      }
      if (object.kind == TokenKind::kWord) {
        op->op = raw.substr(object.begin, object.end - object.begin);
      } else {
        op->operands.push_back(MakeOperand(object, 0));
      }
    }
  } catch (const ContentDamage&) {
    // An operator name read before the failure stays in `op`; only the operands are dropped, so
    // Num and Name then answer with their defaults.
    op->operands.clear();
  }
  // Moved only now, because the loop above still cuts the operator's name out of `raw`.
  op->raw = std::move(raw);
  return op;
}

host::FixedMatrix Element::GetMatrix() const {
  switch (type) {
    case host::kPDEForm:
      // A point in a form goes through the form's own /Matrix first and then through the current
      // matrix, so both make up what is reported.
      return ToFixed(Mul(formMatrix, state.ctm));
    case host::kPDEContainer:
    case host::kPDEGroup:
      return {};
    default:
      return ToFixed(state.ctm);
  }
}

void Element::SetMatrix(const content::Matrix& m) {
  switch (type) {
    case host::kPDEForm:
      // Solves Mul(formMatrix, ctm) = m for ctm, so that GetMatrix gives `m` back as long as the
      // form's matrix can be inverted.
      state.ctm = Mul(Inverse(formMatrix), m);
      break;
    case host::kPDEContainer:
    case host::kPDEGroup:
      break;
    case host::kPDEText: {
      // The change that takes the old matrix to the new one, worked out before state.ctm is
      // overwritten. With a move of 10 replaced by a move of 30, the change is a move of 20, and a
      // run at x = 15 lands at 35. Each run's `original` is left as parsed.
      const content::Matrix change = Mul(Inverse(state.ctm), m);
      for (Run& run : runs) {
        run.current = Mul(run.current, change);
      }
      state.ctm = m;
      break;
    }
    default:
      state.ctm = m;
  }
}

// Unlike SetMatrix, which replaces the mapping, this adds `m` after it. Containers and groups have
// no mapping of their own and return untouched; their children are not visited here.
void Element::Transform(const content::Matrix& m) {
  switch (type) {
    case host::kPDEContainer:
    case host::kPDEGroup:
      return;
    case host::kPDEText:
      for (Run& run : runs) {
        run.current = Mul(run.current, m);
      }
      break;
    default:
      break;
  }
  // A form's /Matrix comes before the current matrix, so moving the current
  // matrix moves the form as a whole.
  state.ctm = Mul(state.ctm, m);
}

namespace {

// Missing or non-numeric operands count as 0, as Num defines it.
Matrix MatrixOf(const Op& op) {
  return {op.Num(0), op.Num(1), op.Num(2), op.Num(3), op.Num(4), op.Num(5)};
}

Matrix Translate(double x, double y) {
  return {1, 0, 0, 1, x, y};
}

// Gives a slot an operator of its own when the value came from one that does more than set it,
// such as TD or the double quote. Six decimals at most, trailing zeros trimmed: 14 becomes "14
// TL".
OpRef Synthesized(double value, const char* op) {
  return ReadOp(QPDFObjectHandle::newReal(value, 6, true).unparse() + " " + op);
}

// The resource that operand `i` of `op` names.
QPDFObjectHandle Lookup(QPDFObjectHandle resources, const char* category, const Op& op, std::size_t i) {
  // Yields null for absent resources, a category that is no dictionary or an operand that is no
  // name, so callers test the result's type instead of checking first.
  if (!resources.isDictionary() || !op.IsName(i)) {
    return QPDFObjectHandle::newNull();
  }
  QPDFObjectHandle dict = resources.getKey(category);
  return dict.isDictionary() ? dict.getKey(op.Name(i)) : QPDFObjectHandle::newNull();
}

// An operator's name as a number, so that telling operators apart compares
// numbers; names of more than four bytes (no operator has one) share 0.
constexpr std::uint32_t OpCode(std::string_view name) {
  // The code packs one byte per character, so "Tj" becomes 0x546A. Four bytes fill the 32 bits,
  // which is why longer names can't be told apart here and fall to the unknown case.
  if (name.empty() || name.size() > 4) {
    return 0;
  }
  std::uint32_t code = 0;
  for (const char c : name) {
    code = code << 8 | static_cast<unsigned char>(c);
  }
  return code;
}

bool IsPathConstruction(std::uint32_t op) {
  switch (op) {
    case OpCode("m"):
    case OpCode("l"):
    case OpCode("c"):
    case OpCode("v"):
    case OpCode("y"):
    case OpCode("h"):
    case OpCode("re"):
      return true;
    default:
      return false;
  }
}

// Includes n, which paints nothing but ends the path and so puts a pending clip into effect.
bool IsPaint(std::uint32_t op) {
  switch (op) {
    case OpCode("S"):
    case OpCode("s"):
    case OpCode("f"):
    case OpCode("F"):
    case OpCode("f*"):
    case OpCode("B"):
    case OpCode("B*"):
    case OpCode("b"):
    case OpCode("b*"):
    case OpCode("n"):
      return true;
    default:
      return false;
  }
}

// One instance reads one joined run of data. The caller uses ReadAll and then Finish, or KeepRest
// in place of Finish after an exception; `data` must outlive the instance, while what goes into
// the elements is copied.
class Parser {
public:
  Parser(std::string_view data, QPDFObjectHandle resources, Content& root) : data_(data), root_(root) {
    root_.resources = resources;
    // The top-level list stays at the bottom of the stack for good: EMC pops only when more than
    // one list is there.
    lists_.push_back(&root_);
  }

  // Reads the data to its end; raises where it cannot go on.
  void ReadAll() {
    ContentReader reader(data_);
    for (ContentObject object = reader.Next(); object.kind != TokenKind::kEnd; object = reader.Next()) {
      Handle(object);
    }
  }

  void Handle(const ContentObject& object) {
    // Recorded before anything is done with the object, so that KeepRest knows how far the reading
    // got.
    end_ = object.end;
    const std::string_view bytes = data_.substr(object.begin, object.end - object.begin);
    // Between BI and EI nothing is interpreted. The keys, the ID and the data pass by here, and
    // the element takes the whole stretch of bytes once EI arrives.
    if (inlineImage_) {
      if (object.kind == TokenKind::kWord && bytes == "EI") {
        if (text_) {
          // Not allowed in a text object, but kept in its place.
          text_->ops.push_back(
              std::make_shared<Op>(Op{{}, "EI", std::string(data_.substr(inlineStart_, end_ - inlineStart_))}));
        } else {
          auto element = NewElement(host::kPDEInlineImage);
          element->raw = data_.substr(inlineStart_, end_ - inlineStart_);
          Add(std::move(element));
        }
        inlineImage_ = false;
      }
      return;
    }
    if (object.kind != TokenKind::kWord) {
      // Operands wait here until their operator is known. The first one's start becomes the start
      // of the operator's bytes, from which operand offsets are counted.
      if (operands_.empty()) {
        operandsStart_ = object.begin;
      }
      operands_.push_back(object);
      return;
    }
    auto op = std::make_shared<Op>();
    const std::size_t start = operands_.empty() ? object.begin : operandsStart_;
    for (const ContentObject& operand : operands_) {
      op->operands.push_back(MakeOperand(operand, start));
    }
    operands_.clear();
    op->op = bytes;
    // Takes everything from the first operand through the operator, including white space and
    // comments between them, so the operator can be written back exactly as found.
    op->raw = data_.substr(start, end_ - start);
    // Checked ahead of Dispatch, so an inline image is recognised within a text object too.
    if (op->op == "BI") {
      inlineImage_ = true;
      inlineStart_ = start;
      return;
    }
    Dispatch(op);
  }

  // Closes whatever the streams left open.
  void Finish() {
    // An image without its EI can't be an image element; its bytes up to the end of the data are
    // kept as an unknown one.
    if (inlineImage_) {
      auto element = NewElement(host::kPDEUnknown);
      element->raw = data_.substr(inlineStart_);
      Add(std::move(element));
      inlineImage_ = false;
    }
    if (text_) {
      EndText();
    }
    if (unknown_) {
      EndUnknown();
    }
  }

  // After a failure: the bytes not yet understood are kept as they stand,
  // from an inline image or operands not yet ended by an operator on.
  void KeepRest() {
    // Normally the rest begins after the last object read. An open inline image or waiting
    // operands push that back, as their bytes are in no element yet.
    std::size_t from = end_;
    if (inlineImage_) {
      from = inlineStart_;
      // Cleared so that Finish doesn't add the same bytes a second time.
      inlineImage_ = false;
    } else if (!operands_.empty()) {
      from = operandsStart_;
    }
    if (from < data_.size()) {
      auto element = NewElement(host::kPDEUnknown);
      element->raw = data_.substr(from);
      if (text_) {
        // Within a text object the rest joins its operators, under an empty name, so that it keeps
        // its place after the text already read.
        text_->ops.push_back(std::make_shared<Op>(Op{{}, "", element->raw}));
      } else {
        Add(std::move(element));
      }
    }
    Finish();
  }

private:
  // The element takes a copy of the running state as it is at this moment; operators that come
  // later don't reach it.
  std::unique_ptr<Element> NewElement(host::PDEType type) {
    auto element = std::make_unique<Element>();
    element->type = type;
    element->state = state_;
    element->root = &root_;
    element->parsedCtm = state_.ctm;
    return element;
  }

  void Add(std::unique_ptr<Element> element) { lists_.back()->elements.push_back(std::move(element)); }

  void Dispatch(const OpRef& op) {
    const std::string& name = op->op;
    const std::uint32_t code = OpCode(name);
    // Inside a text object all operators but ET, a nested BT and an unmatched Q are recorded in
    // order, and then followed for their effect on state and runs. Marked-content operators are
    // among them and open no container here.
    if (text_) {
      if (code == OpCode("ET")) {
        EndText();
      } else if (code == OpCode("Q") && stack_.empty()) {
        // Nothing to restore: renderers ignore it, and written inside the
        // writer's own q/Q it would undo the text's state.
      } else if (code != OpCode("BT")) {
        text_->ops.push_back(op);
        TextOperator(op);
      }
      return;
    }
    // A compatibility section is kept as one block of bytes. Nested BX raise the count and EX
    // lowers it, so BX BX EX EX goes 1, 2, 1, 0 and ends at the last. State operators inside are
    // still followed, or elements after the section would get a stale state.
    if (unknown_) {
      unknown_->raw += "\n" + op->raw;
      if (code == OpCode("BX")) {
        ++compat_;
      } else if (code == OpCode("EX") && --compat_ == 0) {
        EndUnknown();
        return;
      }
      CommonState(op);
      return;
    }
    // Path construction, the most frequent, first: no state operator shares
    // a name with it.
    if (IsPathConstruction(code)) {
      path_.push_back(op);
      return;
    }
    if (CommonState(op)) {
      return;
    }
    if (code == OpCode("W") || code == OpCode("W*")) {
      // Only noted here: by PDF's rules the clip takes effect after the next painting operator,
      // which FinishPath sees to.
      pendingClip_ = name;
    } else if (IsPaint(code)) {
      FinishPath(name);
    } else if (code == OpCode("BT")) {
      text_ = NewElement(host::kPDEText);
      // Both text matrices start as the identity with every BT, and clipping by text is decided
      // anew for each text object.
      text_->originalCtm = state_.ctm;
      tm_ = tlm_ = Matrix{};
      clipText_ = false;
    } else if (code == OpCode("ET")) {
      // An ET without BT changes nothing.
    } else if (code == OpCode("Do")) {
      XObject(op);
    } else if (code == OpCode("sh")) {
      auto element = NewElement(host::kPDEShading);
      element->resourceName = op->operands.empty() ? std::string() : op->Object(0).unparse();
      element->object = Lookup(root_.resources, "/Shading", *op, 0);
      element->raw = op->raw;
      // The nesting test comes before the general container case, so it decides first. With the
      // top-level list and 100 open containers on the stack, the next BMC or BDC is kept verbatim;
      // `flattened_` counts such openings so that their EMCs are kept too and don't close a real
      // container.
      Add(std::move(element));
    } else if ((code == OpCode("BMC") || code == OpCode("BDC")) && (lists_.size() > kMaxNesting || flattened_ > 0)) {
      // Nesting this deep is kept as found rather than followed, so that
      // nothing recurses without bound.
      ++flattened_;
      Verbatim(op);
    } else if (code == OpCode("EMC") && flattened_ > 0) {
      --flattened_;
      Verbatim(op);
    } else if (code == OpCode("BMC") || code == OpCode("BDC") || code == OpCode("MP") || code == OpCode("DP")) {
      auto element = NewElement(host::kPDEContainer);
      element->open = op;
      element->point = code == OpCode("MP") || code == OpCode("DP");
      // The tag is stored without its slash.
      element->tag = op->IsName(0) ? op->Name(0).substr(1) : "";
      if (op->operands.size() > 1) {
        // Properties are either a dictionary written in the operator or a name to look up in
        // /Properties; the flag records which it was.
        element->inlineProperties = op->operands[1].kind == TokenKind::kDictOpen;
        element->properties =
            element->inlineProperties ? op->Object(1) : Lookup(root_.resources, "/Properties", *op, 1);
      }
      element->children = std::make_unique<Content>();
      element->children->resources = root_.resources;
      element->children->root = &root_;
      // Both values are taken before the element is moved into its list. The Content lives on the
      // heap behind the element's pointer, so its address stays valid after the move.
      Content* children = element->children.get();
      const bool point = element->point;
      Add(std::move(element));
      // MP and DP mark a single point and have no EMC, so what follows them stays in the current
      // list.
      if (!point) {
        lists_.push_back(children);
      }
    } else if (code == OpCode("EMC")) {
      // A stray EMC is ignored.
      if (lists_.size() > 1) {
        lists_.pop_back();
      }
    } else if (code == OpCode("BX")) {
      unknown_ = NewElement(host::kPDEUnknown);
      unknown_->raw = op->raw;
      compat_ = 1;
    } else {
      Verbatim(op);
    }
  }

  // Keeps an operator as an element of its own. No operator handled by CommonState gets here, so
  // the state after it equals the state before.
  void Verbatim(const OpRef& op) {
    auto element = NewElement(host::kPDEUnknown);
    element->raw = op->raw;
    element->singleOperator = true;
    element->endState = state_;
    Add(std::move(element));
  }

  void EndUnknown() {
    // `state` was taken at BX; this one is taken after the section, whose operators may have
    // changed it.
    unknown_->endState = state_;
    Add(std::move(unknown_));
    compat_ = 0;
  }

  void XObject(const OpRef& op) {
    QPDFObjectHandle xobject = Lookup(root_.resources, "/XObject", *op, 0);
    QPDFObjectHandle subtype = xobject.isStream() ? xobject.getDict().getKey("/Subtype") : QPDFObjectHandle::newNull();
    const std::string kind = subtype.isName() ? subtype.getName() : "";
    // A name that leads to no stream, or to a stream of another subtype, becomes an unknown
    // element, so its Do is kept as written.
    auto element = NewElement(kind == "/Image"  ? host::kPDEImage
                              : kind == "/Form" ? host::kPDEForm
                                                : host::kPDEUnknown);
    element->raw = op->raw;
    element->singleOperator = element->type == host::kPDEUnknown;
    element->endState = state_;
    element->resourceName = op->Name(0);
    element->object = xobject;
    if (element->type == host::kPDEForm) {
      QPDFObjectHandle dict = xobject.getDict();
      QPDFObjectHandle m = dict.getKey("/Matrix");
      // The matrix is taken only if it has exactly six numbers; otherwise the identity stands.
      // Once an item fails, `ok` stays false and the remaining ones are not read as numbers.
      if (m.isArray() && m.getArrayNItems() == 6) {
        double v[6];
        bool ok = true;
        for (int i = 0; i < 6; ++i) {
          ok = ok && m.getArrayItem(i).isNumber();
          v[i] = ok ? m.getArrayItem(i).getNumericValue() : 0;
        }
        if (ok) {
          element->formMatrix = {v[0], v[1], v[2], v[3], v[4], v[5]};
        }
      }
      QPDFObjectHandle res = dict.getKey("/Resources");
      // A form without resources of its own uses those of the content that draws it.
      element->resources = res.isDictionary() ? res : root_.resources;
    }
    Add(std::move(element));
  }

  // The painted element must be made before the clip is added, since the path is painted under the
  // old clip. "re W n" gives just a clip item, "re W f" a path element and a clip item, and "re n"
  // a path element that paints nothing.
  void FinishPath(const std::string& paint) {
    if (paint != "n" || pendingClip_.empty()) {
      auto element = NewElement(host::kPDEPath);
      if (pendingClip_.empty()) {
        element->segments = std::move(path_);
      } else {
        // Copied rather than moved, because the clip item below needs the segments as well.
        element->segments = path_;
      }
      element->paint = paint;
      Add(std::move(element));
    }
    if (!pendingClip_.empty()) {
      auto item = std::make_shared<Element>();
      item->type = host::kPDEPath;
      item->state = state_;
      // The item must not hold the clip that was in effect: the earlier clip paths are already
      // items beside it in the same list, and keeping both would chain every clip to the ones
      // before.
      item->state.clip.reset();
      item->root = &root_;
      item->parsedCtm = state_.ctm;
      item->segments = std::move(path_);
      item->paint = "n";
      item->clipRule = pendingClip_;
      AddClip(std::move(item));
    }
    path_.clear();
    pendingClip_.clear();
  }

  void AddClip(std::shared_ptr<Element> item) {
    // Clipping again to a path clipped to already changes nothing; content
    // that does so at the start of each of many streams without q/Q would
    // otherwise give each element a clip as long as the streams before it.
    if (state_.clip && std::any_of(state_.clip->items.begin(), state_.clip->items.end(),
                                   [&](const std::shared_ptr<Element>& held) { return SameClipPath(*held, *item); })) {
      return;
    }
    // A new list is built each time, because elements already made and states saved by q share the
    // old one and must not gain the new item.
    auto clip = std::make_shared<Clip>();
    if (state_.clip) {
      clip->items = state_.clip->items;
    }
    clip->items.push_back(std::move(item));
    state_.clip = std::move(clip);
  }

  static bool SameClipPath(const Element& x, const Element& y) {
    // Compares the exact matrix and the bytes as written, so the same rectangle spelled
    // differently counts as another clip. Text clips never match.
    return x.type == host::kPDEPath && y.type == host::kPDEPath && x.clipRule == y.clipRule &&
           x.state.ctm == y.state.ctm &&
           std::equal(x.segments.begin(), x.segments.end(), y.segments.begin(), y.segments.end(),
                      [](const OpRef& a, const OpRef& b) { return a->raw == b->raw; });
  }

  // Operators allowed both inside and outside text objects. True when handled.
  bool CommonState(const OpRef& ref) {
    const Op& op = *ref;
    const std::uint32_t n = OpCode(op.op);
    auto set = [&](Slot slot) {
      state_.slots.Set(slot, ref);
      return true;
    };
    if (n == OpCode("q")) {
      // The copy is cheap, as the clip, the slots and the ExtGState list are shared behind
      // pointers. The text matrices aren't part of State, so q and Q inside a text object leave
      // them alone.
      stack_.push_back(state_);
      return true;
    }
    if (n == OpCode("Q")) {
      // A Q without its q is ignored.
      if (!stack_.empty()) {
        state_ = std::move(stack_.back());
        stack_.pop_back();
      }
      return true;
    }
    if (n == OpCode("cm")) {
      // The new matrix goes first: content drawn after cm is mapped by it and then by what was in
      // effect before.
      state_.ctm = Mul(MatrixOf(op), state_.ctm);
      return true;
    }
    if (n == OpCode("w"))
      return set(kLineWidth);
    if (n == OpCode("J"))
      return set(kLineCap);
    if (n == OpCode("j"))
      return set(kLineJoin);
    if (n == OpCode("M"))
      return set(kMiterLimit);
    if (n == OpCode("d"))
      return set(kDash);
    if (n == OpCode("ri"))
      return set(kIntent);
    if (n == OpCode("i"))
      return set(kFlatness);
    if (n == OpCode("cs")) {
      // Selecting a colour space resets the colour to that space's initial one, so a colour kept
      // from the previous space would be wrong here.
      state_.slots.Set(kFillColour, nullptr);
      return set(kFillSpace);
    }
    if (n == OpCode("CS")) {
      state_.slots.Set(kStrokeColour, nullptr);
      return set(kStrokeSpace);
    }
    if (n == OpCode("g") || n == OpCode("rg") || n == OpCode("k")) {
      // These operators choose their device space themselves, so the space slot is emptied. The sc
      // and scn cases below leave it, since their operands mean something only in that space.
      state_.slots.Set(kFillSpace, nullptr);
      return set(kFillColour);
    }
    if (n == OpCode("G") || n == OpCode("RG") || n == OpCode("K")) {
      state_.slots.Set(kStrokeSpace, nullptr);
      return set(kStrokeColour);
    }
    if (n == OpCode("sc") || n == OpCode("scn"))
      return set(kFillColour);
    if (n == OpCode("SC") || n == OpCode("SCN"))
      return set(kStrokeColour);
    if (n == OpCode("Tc")) {
      state_.charSpace = op.Num(0);
      return set(kCharSpace);
    }
    if (n == OpCode("Tw")) {
      state_.wordSpace = op.Num(0);
      return set(kWordSpace);
    }
    if (n == OpCode("Tz")) {
      // The operand is a percentage: 80 becomes a factor of 0.8.
      state_.horizScale = op.Num(0) / 100;
      return set(kHorizScale);
    }
    if (n == OpCode("TL")) {
      state_.leading = op.Num(0);
      return set(kLeading);
    }
    if (n == OpCode("Ts")) {
      state_.rise = op.Num(0);
      return set(kRise);
    }
    if (n == OpCode("Tr")) {
      // Modes past 0..7 are invalid; clamped so that any operand converts.
      const double mode = op.Num(0);
      // 2.7 is cut to 2, 1e300 becomes 8 and -5 becomes -1. Comparing before the cast matters, as
      // converting a double that doesn't fit an int is undefined.
      state_.render = mode >= 8 ? 8 : mode > -1 ? static_cast<int>(mode) : -1;
      return set(kRender);
    }
    if (n == OpCode("Tf")) {
      state_.fontSize = op.Num(1);
      state_.font = Lookup(root_.resources, "/Font", op, 0);
      state_.fontResource = op.IsName(0) ? op.Name(0).substr(1) : "";
      return set(kFont);
    }
    if (n == OpCode("gs")) {
      ExtGState(ref);
      return true;
    }
    return false;
  }

  void ExtGState(const OpRef& ref) {
    const Op& op = *ref;
    QPDFObjectHandle dict = Lookup(root_.resources, "/ExtGState", op, 0);
    GsEntry entry{ref, state_.ctm, false};
    if (dict.isDictionary()) {
      static const std::pair<const char*, Slot> kKeys[] = {{"/LW", kLineWidth},  {"/LC", kLineCap}, {"/LJ", kLineJoin},
                                                           {"/ML", kMiterLimit}, {"/D", kDash},     {"/RI", kIntent},
                                                           {"/FL", kFlatness}};
      // A parameter that the dictionary sets is now governed by the ExtGState and no longer by the
      // operator remembered in its slot, so the slot is emptied.
      for (const auto& [key, slot] : kKeys) {
        if (dict.hasKey(key)) {
          state_.slots.Set(slot, nullptr);
        }
      }
      QPDFObjectHandle font = dict.getKey("/Font");
      if (font.isArray() && font.getArrayNItems() == 2) {
        // The font entry is an array of the font and its size, and replaces an earlier Tf for
        // measuring the text that follows.
        state_.slots.Set(kFont, nullptr);
        state_.font = font.getArrayItem(0);
        state_.fontSize = font.getArrayItem(1).isNumber() ? font.getArrayItem(1).getNumericValue() : 0;
      }
      QPDFObjectHandle mask = dict.getKey("/SMask");
      // Only a mask dictionary ties the state to the current matrix; a name such as /None doesn't.
      entry.needsCtm = mask.isDictionary();
    }
    // Applying an ExtGState again voids its earlier application: all it sets
    // is set again, and what others set in between still counts only where it
    // sets nothing. Leaving the earlier one out keeps the list as long as the
    // number of states in use rather than of gs operators, which content that
    // switches between a few states without q/Q repeats thousands of times.
    auto list = std::make_shared<std::vector<GsEntry>>();
    if (state_.gs) {
      list->reserve(state_.gs->size() + 1);
      std::copy_if(state_.gs->begin(), state_.gs->end(), std::back_inserter(*list),
                   [&](const GsEntry& earlier) { return !SameApplication(earlier, entry); });
    }
    list->push_back(std::move(entry));
    state_.gs = std::move(list);
  }

  // The same ExtGState, applied in the same space when that matters.
  static bool SameApplication(const GsEntry& x, const GsEntry& y) {
    // Two applications of one soft mask under different matrices are both kept, as the mask lies
    // elsewhere in each.
    return x.op->IsName(0) && y.op->IsName(0) && x.op->Name(0) == y.op->Name(0) && x.needsCtm == y.needsCtm &&
           (!x.needsCtm || x.ctm == y.ctm);
  }

  void TextOperator(const OpRef& ref) {
    const Op& op = *ref;
    const std::uint32_t n = OpCode(op.op);
    // Positioning and showing text first, the most frequent: no state
    // operator shares a name with them.
    if (n == OpCode("Td")) {
      // Offsets count from the start of the line, not from where the last string ended, so `tlm_`
      // is the base and `tm_` is set back to it.
      tlm_ = tm_ = Mul(Translate(op.Num(0), op.Num(1)), tlm_);
    } else if (n == OpCode("TD")) {
      // TD also sets the leading to the negated vertical offset: "0 -14 TD" moves down 14 and
      // leaves a leading of 14. A TL operator is made for the slot, because TD itself would move
      // the text again.
      state_.leading = -op.Num(1);
      state_.slots.Set(kLeading, Synthesized(state_.leading, "TL"));
      tlm_ = tm_ = Mul(Translate(op.Num(0), op.Num(1)), tlm_);
    } else if (n == OpCode("Tm")) {
      tlm_ = tm_ = MatrixOf(op);
    } else if (n == OpCode("T*")) {
      NextLine();
    } else if (n == OpCode("Tj") || n == OpCode("TJ")) {
      Show(ref);
    } else if (n == OpCode("'")) {
      NextLine();
      Show(ref);
    } else if (n == OpCode("\"")) {
      // The operands are word spacing, character spacing and the string. Both spacings must be set
      // before Show, which copies the state into the run and measures with it; they stay in effect
      // afterwards.
      state_.wordSpace = op.Num(0);
      state_.charSpace = op.Num(1);
      state_.slots.Set(kWordSpace, Synthesized(state_.wordSpace, "Tw"));
      state_.slots.Set(kCharSpace, Synthesized(state_.charSpace, "Tc"));
      NextLine();
      Show(ref);
    } else {
      CommonState(ref);
    }
  }

  // With a leading of 14, a line that began at (72, 700) is followed by one at (72, 686).
  void NextLine() { tlm_ = tm_ = Mul(Translate(0, -state_.leading), tlm_); }

  // Handles all showing operators alike. Strings among the operands, or inside an array operand,
  // are added to the run; plain numbers outside an array, such as the spacings of the double
  // quote, are passed over.
  void Show(const OpRef& ref) {
    const Op& op = *ref;
    const FontMetrics& metrics = fonts_.Get(state_.font);
    Run run;
    // Copied before the string moves anything, so the run describes its own starting point.
    run.state = state_;
    // Maps text space straight to the content's space. Edits change `current`, while `original`
    // stays for comparison.
    run.original = run.current = Mul(tm_, state_.ctm);
    run.show = ref;
    run.fontName = FontBaseName(state_.font, state_.fontResource);
    double advance = 0;
    const auto shown = [&](TokenKind kind, std::string_view written) {
      if (kind == TokenKind::kString || kind == TokenKind::kHexString) {
        const std::string bytes = DecodeString(written);
        run.text += bytes;
        advance += metrics.Advance(bytes, state_.fontSize, state_.charSpace, state_.wordSpace, state_.horizScale);
        return true;
      }
      return false;
    };
    for (std::size_t i = 0; i < op.operands.size(); ++i) {
      if (shown(op.operands[i].kind, op.Bytes(i)) || op.operands[i].kind != TokenKind::kArrayOpen) {
        continue;
      }
      ForEachItem(op.Bytes(i), [&](const Token& item, std::string_view written) {
        double number = 0;
        if (!shown(item.kind, written) && (item.kind == TokenKind::kInteger || item.kind == TokenKind::kReal) &&
            NumberValue(item.kind, written, number)) {
          // Numbers in a TJ array are thousandths of the font size and are subtracted: -250 at
          // size 12 and full scaling widens the run by 3 units, and 250 pulls the next string back
          // by as much.
          advance -= number / 1000 * state_.fontSize * state_.horizScale;
        }
      });
    }
    run.advance = advance;
    // Moves the position to the end of the run for the next string; `tlm_` keeps the line's start.
    tm_ = Mul(Translate(advance, 0), tm_);
    // Modes 4 to 7 add the glyphs to the clip, which takes effect only at ET. One such run is
    // enough for the whole text object to become a clip item.
    if (state_.render >= 4) {
      clipText_ = true;
    }
    text_->runs.push_back(std::move(run));
  }

  void EndText() {
    // Taken before AddClip changes the clip, so the text element still ends under the clip it was
    // painted with.
    text_->endState = state_;
    if (clipText_) {
      // The clip item needs copies of the operators and runs, made before `text_` is moved into
      // its list. As with clip paths, it doesn't hold the clip in effect.
      auto item = std::make_shared<Element>();
      item->type = host::kPDEText;
      item->state = text_->state;
      item->state.clip.reset();
      item->root = &root_;
      item->ops = text_->ops;
      item->runs = text_->runs;
      item->originalCtm = text_->originalCtm;
      item->parsedCtm = text_->originalCtm;
      item->endState = text_->endState;
      item->endState.clip.reset();
      // Added before AddClip, so that only what comes after the text is clipped by it.
      Add(std::move(text_));
      AddClip(std::move(item));
    } else {
      Add(std::move(text_));
    }
    text_.reset();
  }

  std::string_view data_;
  Content& root_;
  FontCache fonts_;
  // The open containers' lists, innermost last; new elements go into the last one.
  std::vector<Content*> lists_;
  std::vector<ContentObject> operands_;
  std::size_t operandsStart_ = 0;
  std::size_t end_ = 0;
  bool inlineImage_ = false;
  std::size_t inlineStart_ = 0;
  State state_;
  std::vector<State> stack_;
  std::vector<OpRef> path_;
  // "W" or "W*" between the clipping operator and the painting operator that ends the path,
  // otherwise empty.
  std::string pendingClip_;
  std::unique_ptr<Element> text_;
  // The text matrix and the text line matrix; showing text moves only the first.
  Matrix tm_, tlm_;
  bool clipText_ = false;
  std::unique_ptr<Element> unknown_;
  int compat_ = 0;
  int flattened_ = 0;
  static constexpr std::size_t kMaxNesting = 100;
};

// A byte count as people read it: "256 MiB", "1.5 KiB", "300 bytes".
std::string ByteSize(std::uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  if (bytes < 1024) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  }
  double value = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // Stops at the last unit, so the index can't run past the table however large the count is.
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  return FormatNumber(std::round(value * 10) / 10) + " " + kUnits[unit];
}

host::HostError TooLarge(std::uint64_t limit) {
  return host::HostError(host::kErrGeneral, "the content decodes to more than " + ByteSize(limit) +
                                                ", the most that one page's content may decode to");
}

// Collects the decoded data of a page's streams and stops the decoding as soon
// as the running total passes the limit, so that a stream that inflates without
// bound is never decoded in full.
class LimitedSink final : public Pipeline {
public:
  LimitedSink(std::string& out, std::uint64_t limit) : Pipeline("content", nullptr), out_(out), limit_(limit) {}
  // Throwing is the way to stop the decoder in mid-stream. As the exception may not reach the
  // caller, the flag set by Append is what StreamData goes by.
  void write(unsigned char const* data, size_t length) override {
    if (!Append(reinterpret_cast<const char*>(data), length)) {
      // qpdf catches this and ends the stream's decoding.
      throw std::length_error("content past the limit");
    }
  }
  // Nothing to do: the same sink receives one stream after another, and there is no next pipeline
  // to pass the end on to.
  void finish() override {}
  // False, appending nothing, when the data would pass the limit.
  bool Append(const char* data, std::size_t length) {
    // Compares with the room left instead of adding, which could overflow. With a limit of 100 and
    // 90 bytes held, 11 more are refused and 10 accepted; the min keeps the subtraction from going
    // below zero.
    if (length > limit_ - std::min<std::uint64_t>(limit_, out_.size())) {
      exceeded_ = true;
      return false;
    }
    out_.append(data, length);
    return true;
  }
  bool Exceeded() const { return exceeded_; }

private:
  std::string& out_;
  std::uint64_t limit_;
  bool exceeded_ = false;
};

// The streams of /Contents, without the items of an array that are not
// streams: renderers skip those.
std::vector<QPDFObjectHandle> ContentStreams(QPDFObjectHandle streams) {
  std::vector<QPDFObjectHandle> list;
  if (streams.isArray()) {
    for (QPDFObjectHandle item : streams.aitems()) {
      if (item.isStream()) {
        list.push_back(item);
      }
    }
  } else {
    list.push_back(streams);
  }
  return list;
}

// What qpdf said about the stream it failed to decode last: the newest of the
// warnings it gathered while decoding (quiet, as the document is). Taking them
// empties qpdf's list, which nothing reads after the document is opened.
std::string DecodingWarning(QPDFObjectHandle stream) {
  QPDF* owner = stream.getOwningQPDF();
  if (owner == nullptr || !owner->anyWarnings()) {
    return {};
  }
  return owner->getWarnings().back().getMessageDetail();
}

// The streams' data joined as qpdf joins them for parsing (a newline after
// each stream that does not end in one), each stream decoded once. A stream
// that fails to decode part-way contributes what was decoded, as renderers
// show it; true when every stream decoded completely, otherwise `problem`
// says what stopped the first stream that failed. Raises TooLarge when the
// data passes `limit`.
bool StreamData(const std::vector<QPDFObjectHandle>& list, std::string& data, std::uint64_t limit,
                std::string& problem) {
  bool complete = true;
  bool newline = false;
  // One sink for all the streams, so the limit applies to their total and counts the newlines put
  // between them.
  LimitedSink sink(data, limit);
  for (QPDFObjectHandle stream : list) {
    // The newline keeps the last token of one stream from running into the first of the next: "1"
    // and "2 w" must not become "12 w".
    if (newline && !sink.Append("\n", 1)) {
      throw TooLarge(limit);
    }
    const std::size_t start = data.size();
    bool filtered = false;
    bool decoded = false;
    std::string why;
    try {
      // Warnings are not suppressed, since DecodingWarning reads the reason for a failure from
      // them.
      decoded = stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_specialized, false, false);
      if (!decoded) {
        why = DecodingWarning(stream);
      }
    } catch (const std::exception& e) {
      why = e.what();
    }
    // Tested before the other outcomes, because a stop at the limit otherwise looks like a damaged
    // stream and the cut-off data would be accepted.
    if (sink.Exceeded()) {
      throw TooLarge(limit);
    }
    if (!filtered && !stream.getDict().getKey("/Filter").isNull()) {
      // Still encoded (a filter qpdf does not decode): not operators.
      data.resize(start);
      if (decoded) {
        why = "its filter " + stream.getDict().getKey("/Filter").unparse() + " is not one this host decodes";
      }
      decoded = false;
    }
    if (!decoded) {
      // Only the first failure is reported; later ones don't overwrite it.
      if (complete) {
        problem = why;
      }
      complete = false;
    }
    // Asked for after a stream that added nothing as well, but never before the first stream.
    newline = data.size() == start || data.back() != '\n';
  }
  return complete;
}

}  // namespace

DecodedContent DecodeContent(QPDFObjectHandle streams, std::uint64_t decodedLimit) {
  DecodedContent decoded;
  // A page without content is valid: the result is empty and counts as complete.
  if (streams.isNull() || (streams.isArray() && streams.getArrayNItems() == 0)) {
    return decoded;
  }
  if (!streams.isStream() && !streams.isArray()) {
    throw host::HostError(host::kErrBadPdf, "the page's /Contents is neither a stream nor an array of streams");
  }
  std::string problem;
  decoded.complete = StreamData(ContentStreams(streams), decoded.data, decodedLimit, problem);
  // A failure is raised only if there is no data to show for it; otherwise the caller gets what
  // was decoded with `complete` false.
  if (!decoded.complete && decoded.data.empty()) {
    throw host::HostError(host::kErrBadPdf,
                          std::string(streams.isArray() ? "its content streams" : "its content stream") +
                              " cannot be decoded" + (problem.empty() ? "" : " (" + problem + ")"));
  }
  return decoded;
}

std::unique_ptr<Content> Parse(QPDFObjectHandle streams, QPDFObjectHandle resources, std::uint64_t decodedLimit) {
  auto content = std::make_unique<Content>();
  // Set here and not left to the Parser, so that content without any data, which returns early,
  // still has its resources.
  content->resources = resources;
  content->decodedLimit = decodedLimit;
  // Decoding stays outside the try block below, so its errors reach the caller instead of being
  // treated as damage in the content. The string must live until parsing ends, because the Parser
  // only views it.
  std::string data = DecodeContent(streams, decodedLimit).data;
  if (data.empty()) {
    return content;
  }
  Parser parser(data, resources, *content);
  try {
    parser.ReadAll();
    parser.Finish();
  } catch (const std::exception&) {
    // Damage part-way: what was understood is kept as elements, the rest as
    // bytes, so that the page still renders as it did.
    parser.KeepRest();
  }
  return content;
}

std::unique_ptr<Content> ParseForm(Element& form) {
  std::unique_ptr<Content> content =
      Parse(form.object, form.resources, form.root != nullptr ? form.root->decodedLimit : kDefaultPageContentLimit);
  // The result is a top-level content of its own, so it needs the document pointer copied from the
  // drawing content, or null when the form belongs to none.
  content->owner = form.root != nullptr ? form.root->owner : nullptr;
  return content;
}

}  // namespace pdf::content

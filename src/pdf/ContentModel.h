#pragma once

// The editable page-content model: a page's content streams as an ordered list
// of elements, each with the complete graphics state it is painted with, its
// current matrix and its clip. Parsed by ContentParser, written back by
// ContentWriter, offered to the plug-in by the tables in ContentTables.

#include "host/ASTypes.h"
#include "host/PDEContent.h"
#include "pdf/ContentLexer.h"
#include "pdf/ContentLimit.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdf::content {

// A PDF matrix [a b c d e f]; points are row vectors, so `Mul(A, B)` maps by A
// first and then by B, and `x y cm` makes the new CTM Mul(cm, ctm).
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  friend bool operator==(const Matrix&, const Matrix&) = default;
};
Matrix Mul(const Matrix& first, const Matrix& then);
// The inverse; the identity for a singular matrix (which paints nothing anyway).
Matrix Inverse(const Matrix& m);
bool Near(const Matrix& x, const Matrix& y, double tolerance = 1e-6);
void Apply(const Matrix& m, double& x, double& y);
Matrix FromFixed(const host::FixedMatrix& m);
host::FixedMatrix ToFixed(const Matrix& m);

// An operand as written: its kind, where its bytes lie in its operator's bytes,
// and a number's value; anything else is decoded when asked for.
struct Operand {
  TokenKind kind = TokenKind::kNull;  // kArrayOpen: an array; kDictOpen: a dictionary
  std::uint32_t begin = 0;
  std::uint32_t length = 0;
  double number = 0;
};

// An operator's operands: held in place up to the six that most operators
// take at most, so that reading an operator allocates no list for them.
class OperandList {
public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Operand& operator[](std::size_t i) const { return i < kInPlace ? inPlace_[i] : more_[i - kInPlace]; }
  void push_back(const Operand& operand) {
    if (size_ < kInPlace) {
      inPlace_[size_] = operand;
    } else {
      more_.push_back(operand);
    }
    ++size_;
  }
  void clear() {
    size_ = 0;
    more_.clear();
  }

private:
  static constexpr std::size_t kInPlace = 6;
  std::array<Operand, kInPlace> inPlace_{};
  std::vector<Operand> more_;
  std::size_t size_ = 0;
};

// One operator with its operands, and the bytes it was written with.
struct Op {
  OperandList operands;
  std::string op;
  std::string raw;
  // Operand `i` as a number; 0 when it is none or missing.
  double Num(std::size_t i) const;
  std::string_view Bytes(std::size_t i) const;
  bool IsName(std::size_t i) const;
  // A name operand decoded, with its slash; empty when it is no name.
  std::string Name(std::size_t i) const;
  QPDFObjectHandle Object(std::size_t i) const;
};
using OpRef = std::shared_ptr<const Op>;

// The operator written as `raw` ("0 0 1 rg"), read. Where `raw` is not
// operands and one operator, the op keeps the bytes without operands.
std::shared_ptr<Op> ReadOp(std::string raw);

// Graphics-state parameters set by operators, each remembered as the operator
// that last set it (so that it is written back exactly as it was given). An
// empty slot holds the initial value.
enum Slot : int {
  kLineWidth,
  kLineCap,
  kLineJoin,
  kMiterLimit,
  kDash,
  kIntent,
  kFlatness,
  kFillSpace,
  kFillColour,
  kStrokeSpace,
  kStrokeColour,
  kFont,
  kCharSpace,
  kWordSpace,
  kHorizScale,
  kLeading,
  kRise,
  kRender,
  kSlotCount
};

// An ExtGState applied by gs. A soft mask is fixed in the space that was current
// when it was applied, so such a state is written back under that matrix.
struct GsEntry {
  OpRef op;
  Matrix ctm;
  bool needsCtm = false;
};

// The slots of a state. A page paints many elements and text runs with the
// same parameters, so states share one block of slots; setting a slot in a
// block that is shared copies it first.
class SlotSet {
public:
  const OpRef& operator[](std::size_t slot) const {
    static const OpRef kEmpty;
    return block_ ? (*block_)[slot] : kEmpty;
  }
  void Set(std::size_t slot, OpRef op) {
    if (!block_) {
      if (!op) {
        return;
      }
      block_ = std::make_shared<std::array<OpRef, kSlotCount>>();
    } else if (block_.use_count() > 1) {
      if ((*block_)[slot] == op) {
        return;
      }
      block_ = std::make_shared<std::array<OpRef, kSlotCount>>(*block_);
    }
    (*block_)[slot] = std::move(op);
  }
  std::array<OpRef, kSlotCount> All() const { return block_ ? *block_ : std::array<OpRef, kSlotCount>{}; }

private:
  std::shared_ptr<std::array<OpRef, kSlotCount>> block_;
};

class Clip;
class Element;
class Content;

struct State {
  Matrix ctm;
  std::shared_ptr<Clip> clip;
  SlotSet slots;
  std::shared_ptr<const std::vector<GsEntry>> gs;
  // Text state as numbers, for measuring.
  double charSpace = 0, wordSpace = 0, horizScale = 1, leading = 0, rise = 0, fontSize = 0;
  int render = 0;
  QPDFObjectHandle font;  // the font dictionary, or null
  std::string fontResource;
};

// A clip: every clip path and clip text in effect, each an element with its own
// matrix. Elements painted under the same clipping operators share one Clip.
class Clip final : public host::PDEClipObject {
public:
  std::vector<std::shared_ptr<Element>> items;
};

struct Run {
  std::string text;
  OpRef show;   // the operator that shows it
  State state;  // just before the string is shown
  Matrix original;
  Matrix current;
  double advance = 0;  // in text space units (before the font size)
  std::string fontName;
};

// A resource that a created element refers to by a placeholder name until it
// joins a page's content and gets a name that is free there.
struct PendingResource {
  std::string category;  // "/Font", "/ExtGState", "/XObject" or "/Properties"
  std::string placeholder;
  QPDFObjectHandle object;
};

class Element final : public host::PDEElementObject {
public:
  host::PDEType type = host::kPDEUnknown;
  State state;
  Content* root = nullptr;  // the parsed content this element belongs to
  // The current matrix when parsed: how far an element was moved decides where
  // soft masks applied under the old matrix go.
  content::Matrix parsedCtm;

  // Path (and clip path): construction operators and the painting operator;
  // `clipRule` is "W" or "W*" for clip items.
  std::vector<OpRef> segments;
  std::string paint;
  std::string clipRule;

  // Text: the operators between BT and ET, as found; the runs; the state after
  // ET; the current matrix when parsed (runs that all move alike are written as
  // found under a corrected cm).
  std::vector<OpRef> ops;
  std::vector<Run> runs;
  State endState;
  Matrix originalCtm;

  // Images, forms, shadings: the resource name and object.
  std::string resourceName;
  QPDFObjectHandle object;
  Matrix formMatrix;
  QPDFObjectHandle resources;  // a form's own, or those it inherits
  std::unique_ptr<Content> formContent;
  int formRefs = 0;

  // Inline images and unknown operators: the bytes as found.
  std::string raw;
  // An unknown element that is one operator, never q or Q, so that the writer
  // can keep the clip in effect around it rather than write the clip again
  // for what follows.
  bool singleOperator = false;

  // Containers: the opening operator, tag, properties and own content.
  OpRef open;
  std::string tag;
  QPDFObjectHandle properties;
  bool inlineProperties = false;
  bool point = false;  // MP or DP
  std::unique_ptr<Content> children;

  // Created elements: resources still to be named.
  std::vector<PendingResource> pending;

  host::FixedMatrix GetMatrix() const;
  void SetMatrix(const content::Matrix& m);
  // Maps by the element's own mapping, then by `m` (text: every run as well).
  void Transform(const content::Matrix& m);
};

class Content final : public host::PDEContentObject {
public:
  std::vector<std::unique_ptr<Element>> elements;
  QPDFObjectHandle resources;
  // Set by edits on the top-level content (and anything inside it), so that an
  // edited content is kept until it is written.
  bool changed = false;
  Content* root = this;   // the top-level content that holds this one
  void* owner = nullptr;  // the document, for Cos handles
  // What its streams, and those of the forms it draws, may decode to.
  std::uint64_t decodedLimit = kDefaultPageContentLimit;
  // Resources that elements placed into this (top-level) content were named
  // with, to be added to the page's resources when the content is written.
  struct Added {
    std::string category;
    std::string name;
    QPDFObjectHandle object;
  };
  std::vector<Added> added;
};

// The data of content streams (a stream or an array of streams) decoded and
// joined as Parse reads them. A stream that fails to decode part-way gives
// what was decoded, as renderers show it; `complete` says whether every stream
// decoded in full. Raises as Parse does when nothing can be decoded or the data
// passes `decodedLimit`.
struct DecodedContent {
  std::string data;
  bool complete = true;
};
DecodedContent DecodeContent(QPDFObjectHandle streams, std::uint64_t decodedLimit);

// Parses content streams (a stream or an array of streams) with the resources
// they use. Raises HostError(kErrBadPdf) when the streams cannot be read at all,
// and HostError(kErrGeneral) naming the limit as soon as their decoded data
// passes `decodedLimit` bytes.
std::unique_ptr<Content> Parse(QPDFObjectHandle streams, QPDFObjectHandle resources,
                               std::uint64_t decodedLimit = kDefaultPageContentLimit);
// Parses a form XObject's content in form space, under the limit of the
// content that draws it.
std::unique_ptr<Content> ParseForm(Element& form);

// A number as the writer writes it: no exponent, no needless digits.
std::string FormatNumber(double value);

// The content written as one content stream that needs only the resources it was
// parsed with.
std::string Write(const Content& content);

// Bounds in the content's space, nullopt when there is no extent.
struct Box {
  double x0, y0, x1, y1;
};
std::optional<Box> ElementBox(const Element& element);
std::optional<Box> RunBox(const Element& text, int run);

// Width of a string in text space units per unit of font size, for the font
// dictionary (null: none); exposed for tests.
double StringWidth(QPDFObjectHandle font, const std::string& bytes, double charSpace, double wordSpace, double fontSize,
                   double horizScale);
// Ascent and descent per unit of font size.
std::pair<double, double> FontExtent(QPDFObjectHandle font);
std::string FontBaseName(QPDFObjectHandle font, const std::string& resourceName);

}  // namespace pdf::content

#include "pdf/ContentCreate.h"

#include "host/HostError.h"
#include "pdf/EngineSupport.h"

#include <qpdf/QUtil.hh>

#include <atomic>
#include <unordered_map>

namespace pdf::content {
namespace {

double D(host::ASFixed value) {
  return host::FixedToDouble(value);
}

std::string N(double value) {
  return FormatNumber(value);
}

// A name no content stream uses: it stands for a resource until the element
// joins a page's content.
std::string Placeholder() {
  // The counter is atomic and shared by all callers, so no two calls get the same name while the
  // program runs; the first is /LfxPending1.
  static std::atomic<unsigned long long> next{0};
  return "/LfxPending" + std::to_string(++next);
}

// Any space other than device RGB is written as gray from the first value alone. Upper-case
// operators set the stroke colour, lower-case ones the fill colour.
std::string ColourOps(const host::PDEColourValue& colour, bool stroke) {
  if (colour.space == host::kPDEDeviceRGB) {
    return N(D(colour.value[0])) + " " + N(D(colour.value[1])) + " " + N(D(colour.value[2])) +
           (stroke ? " RG\n" : " rg\n");
  }
  return N(D(colour.value[0])) + (stroke ? " G\n" : " g\n");
}

// The operators that set every value of `state`; the ExtGState first, so that
// the values given here win over any it sets too.
std::string StateOps(const host::PDEGraphicState& state, const std::string& gsName) {
  std::string out;
  if (!gsName.empty()) {
    out += gsName + " gs\n";
  }
  out += ColourOps(state.fill, false);
  out += ColourOps(state.stroke, true);
  out += N(D(state.lineWidth)) + " w\n";
  out += N(D(state.miterLimit)) + " M\n";
  out += N(D(state.flatness)) + " i\n";
  out += std::to_string(state.lineCap) + " J\n";
  out += std::to_string(state.lineJoin) + " j\n";
  out += "[";
  // A count outside 0 to kPDEMaxDash is brought into that range before it is used as an index
  // limit. A count of 0 writes an empty array, which PDF reads as a solid line.
  const int count = std::clamp(state.dash.count, 0, host::kPDEMaxDash);
  for (int i = 0; i < count; ++i) {
    out += (i > 0 ? " " : "") + N(D(state.dash.lengths[i]));
  }
  out += "] " + N(D(state.dash.phase)) + " d\n";
  return out;
}

std::string SegmentOps(const std::vector<host::PDEPathSegment>& segments) {
  std::string out;
  auto point = [](const host::ASFixedPoint& p) { return N(D(p.h)) + " " + N(D(p.v)); };
  for (const host::PDEPathSegment& s : segments) {
    switch (s.op) {
      case host::kPDEMoveTo:
        out += point(s.p[0]) + " m\n";
        break;
      case host::kPDELineTo:
        out += point(s.p[0]) + " l\n";
        break;
      case host::kPDECurveTo:
        out += point(s.p[0]) + " " + point(s.p[1]) + " " + point(s.p[2]) + " c\n";
        break;
      // For a rectangle the second point is not a corner but the width and height, because "re"
      // takes x, y, width and height.
      case host::kPDERect:
        out += point(s.p[0]) + " " + point(s.p[1]) + " re\n";
        break;
      case host::kPDEClosePath:
        out += "h\n";
        break;
      default:
        // Skipping an unknown segment would quietly change the shape, so the whole path is
        // refused.
        throw host::HostError(host::kErrBadParameter, "unknown path segment " + std::to_string(s.op));
    }
  }
  return out;
}

// Even-odd matters only together with fill: stroke plus even-odd still gives "S", while fill plus
// even-odd gives "f*". With neither stroke nor fill the answer is "n", which ends the path without
// painting it.
std::string PaintOp(int paint) {
  const bool stroke = (paint & host::kPDEStroke) != 0;
  const bool fill = (paint & host::kPDEFill) != 0;
  const bool evenOdd = (paint & host::kPDEEvenOdd) != 0;
  if (stroke && fill) {
    return evenOdd ? "B*" : "B";
  }
  if (fill) {
    return evenOdd ? "f*" : "f";
  }
  return stroke ? "S" : "n";
}

// Parses operators written for one element, with resources under placeholder
// names, into that element.
std::unique_ptr<Element> ParseOne(QPDF& scratch, const std::string& data, QPDFObjectHandle resources,
                                  std::vector<PendingResource> pending) {
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&scratch, data);
  std::unique_ptr<Content> parsed = Parse(stream, resources);
  // A stream made by newStream stays in the scratch document after this call. Emptying it once it
  // is parsed keeps the operators of earlier elements from piling up there.
  stream.replaceStreamData("", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  // The caller gets exactly one element back, so operators that parse to none or to several are an
  // error.
  if (parsed->elements.size() != 1) {
    throw host::HostError(host::kErrBadParameter, "the element could not be made");
  }
  std::unique_ptr<Element> element = std::move(parsed->elements.front());
  // A root pointing to `parsed` would dangle, since that content is destroyed on return. The copy
  // that Insert or SetChildren makes later gets the root of its target.
  element->root = nullptr;
  element->pending = std::move(pending);
  return element;
}

// The returned handle shares the dictionary held in `resources`, so entries the caller adds to it
// show up there. A category that is missing or not a dictionary is replaced by an empty one.
QPDFObjectHandle Category(QPDFObjectHandle resources, const std::string& category) {
  QPDFObjectHandle dict = resources.getKey(category);
  if (!dict.isDictionary()) {
    dict = QPDFObjectHandle::newDictionary();
    resources.replaceKey(category, dict);
  }
  return dict;
}

// Puts the ExtGState (when there is one) into the scratch resources under a
// placeholder; answers that name, or an empty one.
std::string AddExtGState(QPDFObjectHandle resources, std::vector<PendingResource>& pending,
                         QPDFObjectHandle extGState) {
  if (!extGState.isDictionary()) {
    return {};
  }
  std::string name = Placeholder();
  Category(resources, "/ExtGState").replaceKey(name, extGState);
  pending.push_back({"/ExtGState", name, extGState});
  return name;
}

// Object numbers mean something only within one document, so the owners are compared as well. Two
// direct objects never count as the same, even with equal contents; NameIn therefore gives a
// direct resource a new name each time.
bool SameObject(QPDFObjectHandle a, QPDFObjectHandle b) {
  if (a.isIndirect() && b.isIndirect()) {
    return a.getOwningQPDF() == b.getOwningQPDF() && a.getObjGen() == b.getObjGen();
  }
  return false;
}

// Tells whether a property list can be written inside a content stream, where references are not
// allowed. The outermost object may itself be indirect, because the caller can copy it; only what
// it contains must be direct. Nesting deeper than 32 levels answers false, which sends the caller
// to a named resource instead.
bool AllDirect(QPDFObjectHandle object, int depth = 0) {
  if (depth > 0 && object.isIndirect()) {
    return false;
  }
  if (depth > 32) {
    return false;
  }
  if (object.isDictionary()) {
    for (auto& [key, value] : object.ditems()) {
      if (!AllDirect(value, depth + 1)) {
        return false;
      }
    }
  } else if (object.isArray()) {
    for (QPDFObjectHandle item : object.aitems()) {
      if (!AllDirect(item, depth + 1)) {
        return false;
      }
    }
  } else if (object.isStream()) {
    return false;
  }
  return true;
}

// Writes the operands as text and reads the operator back, so that /Span with "BMC" becomes "/Span
// BMC". An indirect operand would come out as a reference such as "5 0 R", so operands have to be
// direct.
OpRef MakeOp(const std::vector<QPDFObjectHandle>& operands, const std::string& op) {
  std::string raw;
  for (QPDFObjectHandle operand : operands) {
    raw += operand.unparse() + " ";
  }
  return ReadOp(raw + op);
}

// Deep copies that keep sharing what the originals shared among themselves.
class Cloner {
public:
  explicit Cloner(Content* root) : root_(root) {}

  // Copies field by field, so a field added to Element must be added here too or clones lose it.
  // Operators are shared with the original, while states go through MapState and children are
  // copied in depth. The pending list comes along, which lets each copy be bound separately.
  std::unique_ptr<Element> Copy(const Element& e) {
    auto c = std::make_unique<Element>();
    c->type = e.type;
    c->state = MapState(e.state);
    c->root = root_;
    c->parsedCtm = e.parsedCtm;
    c->segments = e.segments;
    c->paint = e.paint;
    c->clipRule = e.clipRule;
    c->ops = e.ops;
    c->runs = e.runs;
    for (Run& run : c->runs) {
      run.state = MapState(run.state);
    }
    c->endState = MapState(e.endState);
    c->originalCtm = e.originalCtm;
    c->resourceName = e.resourceName;
    c->object = e.object;
    c->formMatrix = e.formMatrix;
    c->resources = e.resources;
    c->raw = e.raw;
    c->singleOperator = e.singleOperator;
    c->open = e.open;
    c->tag = e.tag;
    c->properties = e.properties;
    c->inlineProperties = e.inlineProperties;
    c->point = e.point;
    c->pending = e.pending;
    if (e.children) {
      c->children = std::make_unique<Content>();
      c->children->resources = e.children->resources;
      c->children->owner = e.children->owner;
      if (root_ != nullptr) {
        c->children->root = root_;
      }
      for (const auto& child : e.children->elements) {
        c->children->elements.push_back(Copy(*child));
      }
    }
    return c;
  }

private:
  State MapState(State state) {
    state.clip = MapClip(state.clip);
    return state;
  }

  // Clips are remembered by the address of the original. Two elements that shared one clip share
  // one new clip after copying, as long as the same Cloner copies both.
  std::shared_ptr<Clip> MapClip(const std::shared_ptr<Clip>& clip) {
    if (!clip) {
      return clip;
    }
    auto [found, fresh] = clips_.try_emplace(clip.get());
    if (fresh) {
      found->second = std::make_shared<Clip>();
      for (const auto& item : clip->items) {
        found->second->items.push_back(std::shared_ptr<Element>(Copy(*item)));
      }
    }
    return found->second;
  }

  Content* root_;
  std::unordered_map<const Clip*, std::shared_ptr<Clip>> clips_;
};

// Gives placeholder names their real names in everything an element holds.
class Renamer {
public:
  void Map(const std::string& from, const std::string& to) { names_[from] = to; }

  // Handles this one element and not its children; Bind goes down to those itself.
  void Apply(Element& e) {
    e.state = Fix(e.state);
    e.endState = Fix(e.endState);
    for (Run& run : e.runs) {
      run.state = Fix(run.state);
    }
    for (OpRef& op : e.ops) {
      op = Fix(op);
    }
    e.open = Fix(e.open);
    if (auto found = names_.find(e.resourceName); found != names_.end()) {
      e.resourceName = found->second;
    }
  }

private:
  State Fix(State state) {
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
      state.slots.Set(slot, Fix(state.slots[slot]));
    }
    if (state.gs) {
      // Other states may hold the same list, so the names are changed in a new one. It replaces
      // the old list only when an entry changed, which otherwise keeps the sharing.
      auto entries = std::make_shared<std::vector<GsEntry>>(*state.gs);
      bool changed = false;
      for (GsEntry& entry : *entries) {
        OpRef fixed = Fix(entry.op);
        changed = changed || fixed != entry.op;
        entry.op = fixed;
      }
      if (changed) {
        state.gs = std::move(entries);
      }
    }
    return state;
  }

  OpRef Fix(const OpRef& op) {
    if (!op) {
      return op;
    }
    // Each operator is remembered by address with itself as the first answer, so one without
    // placeholders comes back unchanged. An operator used in several places, such as both state
    // and endState, is rebuilt once and stays shared.
    auto [found, fresh] = ops_.try_emplace(op.get(), op);
    if (!fresh) {
      return found->second;
    }
    bool named = false;
    std::vector<QPDFObjectHandle> operands;
    for (std::size_t i = 0; i < op->operands.size(); ++i) {
      auto name = names_.find(op->Name(i));
      named = named || name != names_.end();
      operands.push_back(name != names_.end() ? QPDFObjectHandle::newName(name->second) : op->Object(i));
    }
    if (named) {
      found->second = MakeOp(operands, op->op);
    }
    return found->second;
  }

  std::unordered_map<std::string, std::string> names_;
  std::unordered_map<const Op*, OpRef> ops_;
};

// The last prefix serves every category not named above it, such as /Properties.
const char* PrefixFor(const std::string& category) {
  if (category == "/Font") {
    return "/LfxF";
  }
  if (category == "/ExtGState") {
    return "/LfxGS";
  }
  if (category == "/XObject") {
    return "/LfxFm";
  }
  return "/LfxP";
}

// The name `object` goes by in `root`'s resources: the one it has there
// already, or the first free one.
std::string NameIn(Content& root, const std::string& category, QPDFObjectHandle object) {
  // Names in the added list are not in the page's dictionary until AddResources runs, so they are
  // looked up separately.
  for (const Content::Added& added : root.added) {
    if (added.category == category && SameObject(added.object, object)) {
      return added.name;
    }
  }
  QPDFObjectHandle dict = root.resources.isDictionary() ? root.resources.getKey(category) : QPDFObjectHandle::newNull();
  if (dict.isDictionary()) {
    for (auto& [key, value] : dict.ditems()) {
      if (SameObject(value, object)) {
        return key;
      }
    }
  }
  const std::string prefix = PrefixFor(category);
  // Both places must be checked for a free name. With /LfxF1 in the dictionary and /LfxF2 still in
  // the added list, the next new font becomes /LfxF3.
  for (int n = 1;; ++n) {
    std::string name = prefix + std::to_string(n);
    const bool taken = (dict.isDictionary() && dict.hasKey(name)) ||
                       std::any_of(root.added.begin(), root.added.end(), [&](const Content::Added& added) {
                         return added.category == category && added.name == name;
                       });
    if (!taken) {
      root.added.push_back({category, name, object});
      return name;
    }
  }
}

// Changes the element in place, so callers pass a copy of their own. Clearing the pending list
// makes a second call do nothing for that element. Children carry their own pending resources and
// are bound to the same root.
void Bind(Element& e, Content& root) {
  if (!e.pending.empty()) {
    Renamer renamer;
    for (const PendingResource& p : e.pending) {
      renamer.Map(p.placeholder, NameIn(root, p.category, p.object));
    }
    renamer.Apply(e);
    e.pending.clear();
  }
  if (e.children) {
    for (auto& child : e.children->elements) {
      Bind(*child, root);
    }
  }
}

// Only content whose root has an owner gets real names. Elsewhere the placeholders stay pending,
// so an element can sit in free-standing content and be bound when a copy reaches a page.
bool IsPageContent(const Content& content) {
  return content.root != nullptr && content.root->owner != nullptr;
}

}  // namespace

std::unique_ptr<Element> MakePath(QPDF& scratch, const std::vector<host::PDEPathSegment>& segments, int paint,
                                  const host::PDEGraphicState& state, QPDFObjectHandle extGState) {
  if (segments.empty()) {
    throw host::HostError(host::kErrBadParameter, "a path needs at least one segment");
  }
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  std::vector<PendingResource> pending;
  const std::string gsName = AddExtGState(resources, pending, extGState);
  // The state operators have to come before the segments, because PDF allows none of them between
  // building a path and painting it.
  const std::string data = "q\n" + StateOps(state, gsName) + SegmentOps(segments) + PaintOp(paint) + "\nQ\n";
  return ParseOne(scratch, data, resources, std::move(pending));
}

std::unique_ptr<Element> MakeText(QPDF& scratch, QPDFObjectHandle font, double fontSize, const std::string& bytes,
                                  const Matrix& textMatrix, const host::PDEGraphicState& state,
                                  const host::PDETextState& textState, QPDFObjectHandle extGState) {
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  std::vector<PendingResource> pending;
  const std::string gsName = AddExtGState(resources, pending, extGState);
  const std::string fontName = Placeholder();
  Category(resources, "/Font").replaceKey(fontName, font);
  pending.push_back({"/Font", fontName, font});

  std::string data = "q\n" + StateOps(state, gsName);
  data += fontName + " " + N(fontSize) + " Tf\n";
  data += N(D(textState.charSpace)) + " Tc\n" + N(D(textState.wordSpace)) + " Tw\n";
  // The horizontal scale goes to "Tz" as it stands, so it has to be a percentage, with 100 for
  // normal width.
  data += N(D(textState.horizontalScale)) + " Tz\n" + N(D(textState.rise)) + " Ts\n";
  // PDF defines the render modes 0 to 7; a value of 9 is written as 7.
  data += std::to_string(std::clamp(textState.renderMode, 0, 7)) + " Tr\n";
  const Matrix& m = textMatrix;
  data += "BT\n" + N(m.a) + " " + N(m.b) + " " + N(m.c) + " " + N(m.d) + " " + N(m.e) + " " + N(m.f) + " Tm\n";
  // A hex string carries any byte without escaping: the two bytes "(A" become <2841>.
  data += "<" + QUtil::hex_encode(bytes) + "> Tj\nET\nQ\n";
  return ParseOne(scratch, data, resources, std::move(pending));
}

std::unique_ptr<Element> MakeContainer(const std::string& tag, QPDFObjectHandle properties) {
  auto e = std::make_unique<Element>();
  e->type = host::kPDEContainer;
  e->tag = tag;
  e->children = std::make_unique<Content>();
  // The tag is passed without its slash, which is added here.
  QPDFObjectHandle name = QPDFObjectHandle::newName("/" + tag);
  if (!properties.isDictionary()) {
    e->open = MakeOp({name}, "BMC");
    return e;
  }
  e->properties = properties;
  if (AllDirect(properties)) {
    e->inlineProperties = true;
    // The dictionary may be an indirect object whose entries are all direct. The shallow copy is
    // direct, so it is written out in full and not as a reference.
    e->open = MakeOp({name, properties.isIndirect() ? properties.shallowCopy() : properties}, "BDC");
  } else {
    // A property list that holds references cannot stand in the content stream itself, so "BDC"
    // names it and the dictionary waits as a /Properties resource.
    const std::string placeholder = Placeholder();
    e->open = MakeOp({name, QPDFObjectHandle::newName(placeholder)}, "BDC");
    e->pending.push_back({"/Properties", placeholder, properties});
  }
  return e;
}

std::unique_ptr<Element> MakeForm(QPDF& scratch, QPDFObjectHandle form, const Matrix& matrix) {
  if (!form.isStream() || !form.getDict().getKey("/BBox").isArray()) {
    throw host::HostError(host::kErrBadParameter, "a form needs a stream with a /BBox");
  }
  QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
  const std::string name = Placeholder();
  Category(resources, "/XObject").replaceKey(name, form);
  const Matrix& m = matrix;
  const std::string data = "q\n" + N(m.a) + " " + N(m.b) + " " + N(m.c) + " " + N(m.d) + " " + N(m.e) + " " + N(m.f) +
                           " cm\n" + name + " Do\nQ\n";
  auto element = ParseOne(scratch, data, resources, {{"/XObject", name, form}});
  // Having a /BBox does not make a stream a form, so the type the parser gave the drawn element
  // decides.
  if (element->type != host::kPDEForm) {
    throw host::HostError(host::kErrBadParameter, "the stream is not a form XObject");
  }
  return element;
}

// Every call has a Cloner of its own, so clip sharing is kept within this element but not between
// the results of two calls.
std::unique_ptr<Element> Clone(const Element& element, Content* root) {
  return Cloner(root).Copy(element);
}

void Insert(Content& content, int index, const Element& element) {
  const int count = static_cast<int>(content.elements.size());
  // An index equal to the count is allowed and means the end: with 3 elements, 0 to 3 are valid.
  if (index != host::kPDEInsertAtEnd && (index < 0 || index > count)) {
    throw host::HostError(host::kErrBadParameter, "no place " + std::to_string(index) + " in the content");
  }
  // The caller's element keeps its placeholders and can be inserted again elsewhere. The copy is
  // complete before the list changes, so the element may even come from this same content.
  std::unique_ptr<Element> copy = Clone(element, content.root);
  if (IsPageContent(content)) {
    Bind(*copy, *content.root);
  }
  content.elements.insert(content.elements.begin() + (index == host::kPDEInsertAtEnd ? count : index), std::move(copy));
  content.root->changed = true;
}

void SetChildren(Element& container, const Content& source) {
  if (container.type != host::kPDEContainer && container.type != host::kPDEGroup) {
    throw host::HostError(host::kErrBadParameter, "the element is not a container or group");
  }
  auto children = std::make_unique<Content>();
  if (container.root != nullptr) {
    children->root = container.root;
    children->resources = container.root->resources;
    children->owner = container.root->owner;
  }
  // One Cloner serves all the elements, so a clip shared by several of them stays shared among the
  // copies.
  Cloner cloner(container.root);
  for (const auto& element : source.elements) {
    children->elements.push_back(cloner.Copy(*element));
  }
  if (IsPageContent(*children)) {
    for (auto& element : children->elements) {
      Bind(*element, *children->root);
    }
  }
  // The old children are released only after the copies are made, so `source` may be the
  // container's own content.
  container.children = std::move(children);
  if (container.root != nullptr) {
    container.root->changed = true;
  }
}

void ClipToRect(Element& element, const Box& rect) {
  auto item = std::make_shared<Element>();
  item->type = host::kPDEPath;
  item->root = element.root;
  // "re" takes a corner and a size: a box from (10, 20) to (110, 70) becomes 10 20 100 50.
  item->segments.push_back(MakeOp(
      {QPDFObjectHandle::newReal(rect.x0, 6, true), QPDFObjectHandle::newReal(rect.y0, 6, true),
       QPDFObjectHandle::newReal(rect.x1 - rect.x0, 6, true), QPDFObjectHandle::newReal(rect.y1 - rect.y0, 6, true)},
      "re"));
  // "W" makes the rectangle a clip and "n" ends the path without drawing it.
  item->clipRule = "W";
  item->paint = "n";

  // Maps each old clip to its narrowed one, so elements that shared a clip still do. Elements
  // without a clip share the null key and get one clip that holds just the rectangle.
  std::unordered_map<const Clip*, std::shared_ptr<Clip>> clipped;
  auto narrow = [&](std::shared_ptr<Clip>& clip) {
    auto [found, fresh] = clipped.try_emplace(clip.get());
    if (fresh) {
      // Elements outside this one may share the old clip, so it is left alone and its items are
      // carried over to a new one. The rectangle is added to those items, so the earlier clipping
      // stays in force.
      found->second = std::make_shared<Clip>();
      if (clip) {
        found->second->items = clip->items;
      }
      found->second->items.push_back(item);
    }
    clip = found->second;
  };
  auto apply = [&](auto& self, Element& e) -> void {
    // A container or group passes the clip on to its children and keeps its own state as it was;
    // an empty one is left without change.
    if (e.type == host::kPDEContainer || e.type == host::kPDEGroup) {
      if (e.children) {
        for (auto& child : e.children->elements) {
          self(self, *child);
        }
      }
      return;
    }
    // The start state, the end state and the state of each text run hold separate clip pointers,
    // so each one has to be narrowed.
    narrow(e.state.clip);
    narrow(e.endState.clip);
    for (Run& run : e.runs) {
      narrow(run.state.clip);
    }
  };
  apply(apply, element);
  if (element.root != nullptr) {
    element.root->changed = true;
  }
}

QPDFObjectHandle AddResources(QPDF& qpdf, Content& content, QPDFObjectHandle resources) {
  if (content.added.empty()) {
    return resources;
  }
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
  }
  bool ownResources = false;
  std::unordered_map<std::string, bool> ownCategory;
  for (Content::Added& added : content.added) {
    QPDFObjectHandle object = added.object;
    if (object.getOwningQPDF() != nullptr && object.getOwningQPDF() != &qpdf) {
      object = engine::CopyForeign(qpdf, object);
    }
    QPDFObjectHandle dict = resources.getKey(added.category);
    QPDFObjectHandle bound = dict.isDictionary() ? dict.getKey(added.name) : QPDFObjectHandle::newNull();
    if (!bound.isNull() && !SameObject(bound, object) && !ownCategory[added.category]) {
      // Another page sharing these dictionaries bound the name to something
      // else meanwhile: this page gets dictionaries of its own.
      if (!ownResources) {
        resources = resources.shallowCopy();
        ownResources = true;
      }
      dict = dict.shallowCopy();
      resources.replaceKey(added.category, dict);
      ownCategory[added.category] = true;
    } else if (!dict.isDictionary()) {
      dict = Category(resources, added.category);
      ownCategory[added.category] = true;
    }
    dict.replaceKey(added.name, object);
  }
  content.added.clear();
  content.resources = resources;
  return resources;
}

}  // namespace pdf::content

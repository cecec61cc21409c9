/*
 * Reads and edits PDF objects through small handles, each a document plus a slot number. A call
 * first looks its document up among the open ones, then turns the slot into a qpdf object, checks
 * the type, does its work, and passes an object result back through Document::Handle, which gives
 * it a slot. Edits check the index, key and value before they change the container, and then mark
 * the document modified. The class keeps no state beyond its reference to the model; slots and the
 * modified state belong to Document. Exceptions from each public call end up in
 * RethrowAsHostError.
 */
#include "pdf/CosTable.h"

#include "host/HostError.h"
#include "pdf/Document.h"
#include "pdf/EngineSupport.h"
#include "pdf/PDModelTable.h"

#include <qpdf/Buffer.hh>

#include <cmath>
#include <limits>

namespace pdf {
namespace {

using engine::RethrowAsHostError;

// Being noreturn, it lets a caller follow its type check directly with the typed getter. The
// message names the wanted and the actual type.
[[noreturn]] void WrongType(const char* wanted, QPDFObjectHandle& object) {
  throw host::HostError(host::kErrBadParameter,
                        std::string("expected ") + wanted + ", got " + object.getTypeName() + " object");
}

// The result carries the leading slash that qpdf uses in names and keys, which is why DictPut and
// DictRemove compare it with "/Contents".
std::string Name(std::string_view name) {
  return engine::PdfName(name);
}

// Only a change that may alter which streams pages draw as their content (a
// /Contents entry, or an array item that is a stream) makes the content
// links change: annotations moved on every page of a long document would
// otherwise have the stream users counted again for each page.
void MarkModified(Document& doc, bool contentLinks) {
  if (contentLinks) {
    doc.MarkModified();
  } else {
    doc.MarkModifiedKeepingContentLinks();
  }
}

// Strips one slash at most: "/Type" becomes "Type", and "Type" stays as it is. The empty test must
// come first, since front() needs at least one character.
std::string WithoutSlash(const std::string& name) {
  return !name.empty() && name.front() == '/' ? name.substr(1) : name;
}

}  // namespace

// The lookup happens on every call, so a handle kept after its document was closed raises an error
// instead of being followed.
Document& CosImpl::Doc(host::CosDoc doc) const {
  if (Document* found = model_.FindDocument(doc)) {
    return *found;
  }
  throw host::HostError(host::kErrBadParameter, "not an open document (closed, or never opened)");
}

QPDFObjectHandle CosImpl::Resolve(host::CosObj obj) const {
  // Only slot 0 without a document takes this short way. Slot 0 with a document goes through the
  // lookup below, and so raises if that document is closed; if it is open, its slot 0 holds a
  // null.
  if (obj.slot == 0 && obj.doc == nullptr) {
    return QPDFObjectHandle::newNull();
  }
  return Doc(obj.doc).Object(obj.slot);
}

QPDFObjectHandle CosImpl::ValueFor(Document& container, host::CosObj value) const {
  // A null refers to nothing, so it is accepted before the ownership test, whatever document the
  // handle names.
  if (value.slot == 0) {
    return QPDFObjectHandle::newNull();
  }
  // A slot number means something only in its own document: slot 7 elsewhere is another object.
  // Without this test the line below would silently store the wrong one.
  if (value.doc != static_cast<host::CosDoc>(&container)) {
    throw host::HostError(host::kErrBadParameter, "the value belongs to another document");
  }
  return container.Object(value.slot);
}

// The returned handle shares the array with the document, so a change made through it is a change
// to the document.
QPDFObjectHandle CosImpl::Array(host::CosObj obj) const {
  QPDFObjectHandle array = Resolve(obj);
  if (!array.isArray()) {
    WrongType("an array", array);
  }
  return array;
}

QPDFObjectHandle CosImpl::Dict(host::CosObj obj) const {
  QPDFObjectHandle dict = Resolve(obj);
  // For a stream, qpdf answers false to isDictionary, so streams are taken first. The dictionary
  // is shared with the stream, and edits through it reach the stream.
  if (dict.isStream()) {
    return dict.getDict();
  }
  if (!dict.isDictionary()) {
    WrongType("a dictionary", dict);
  }
  return dict;
}

host::CosObj CosImpl::Make(host::CosDoc doc, bool indirect, QPDFObjectHandle object) {
  Document& d = Doc(doc);
  // An indirect object gets its object number in the document here; a direct one lives only in its
  // slot until it is put into a container. Creating marks nothing as modified, putting does.
  if (indirect) {
    object = d.Qpdf().makeIndirectObject(object);
  }
  return d.Handle(object);
}

// --- reading ---

host::CosType CosImpl::GetType(host::CosObj obj) try {
  // qpdf follows a reference for the type code, so an indirect array reports kArray; IsIndirect
  // tells the two apart.
  switch (Resolve(obj).getTypeCode()) {
    case ::ot_boolean:
      return host::CosType::kBoolean;
    case ::ot_integer:
      return host::CosType::kInteger;
    case ::ot_real:
      return host::CosType::kReal;
    case ::ot_name:
      return host::CosType::kName;
    case ::ot_string:
      return host::CosType::kString;
    case ::ot_array:
      return host::CosType::kArray;
    case ::ot_dictionary:
      return host::CosType::kDict;
    case ::ot_stream:
      return host::CosType::kStream;
    default:
      return host::CosType::kNull;  // null, and what only content streams hold
  }
} catch (...) {
  RethrowAsHostError();
}

bool CosImpl::IsIndirect(host::CosObj obj) try { return Resolve(obj).isIndirect(); } catch (...) {
  RethrowAsHostError();
}

int CosImpl::GetObjectNumber(host::CosObj obj) try {
  QPDFObjectHandle object = Resolve(obj);
  // PDF gives no usable object the number 0, so 0 can stand for a direct object.
  return object.isIndirect() ? object.getObjectID() : 0;
} catch (...) {
  RethrowAsHostError();
}

bool CosImpl::IsSame(host::CosObj a, host::CosObj b) try {
  QPDFObjectHandle first = Resolve(a);
  QPDFObjectHandle second = Resolve(b);
  // Once either side is indirect, identity decides and values are not compared: a direct 5 and an
  // indirect object holding 5 are different, and so are two indirect objects that both hold 5.
  if (first.isIndirect() || second.isIndirect()) {
    return a.doc == b.doc && first.isIndirect() && second.isIndirect() && first.getObjGen() == second.getObjGen();
  }
  // Comes before the document test, so direct nulls of two documents count as the same.
  if (first.isNull() && second.isNull()) {
    return true;
  }
  // Direct values of different types differ even when numerically equal, such as integer 1 and
  // real 1.0.
  if (a.doc != b.doc || first.getTypeCode() != second.getTypeCode()) {
    return false;
  }
  // Equal direct values: same type and the same PDF syntax (references inside
  // containers compare by object number).
  return first.isSameObjectAs(second) || first.unparseBinary() == second.unparseBinary();
} catch (...) {
  RethrowAsHostError();
}

bool CosImpl::GetBoolean(host::CosObj obj) try {
  QPDFObjectHandle object = Resolve(obj);
  if (!object.isBool()) {
    WrongType("a boolean", object);
  }
  return object.getBoolValue();
} catch (...) {
  RethrowAsHostError();
}

long long CosImpl::GetInteger(host::CosObj obj) try {
  QPDFObjectHandle object = Resolve(obj);
  // A real is refused even when it is whole, such as 2.0; GetNumber takes both kinds.
  if (!object.isInteger()) {
    WrongType("an integer", object);
  }
  return object.getIntValue();
} catch (...) {
  RethrowAsHostError();
}

double CosImpl::GetNumber(host::CosObj obj) try {
  QPDFObjectHandle object = Resolve(obj);
  if (!object.isNumber()) {
    WrongType("a number", object);
  }
  return object.getNumericValue();
} catch (...) {
  RethrowAsHostError();
}

std::string CosImpl::GetName(host::CosObj obj) try {
  QPDFObjectHandle object = Resolve(obj);
  if (!object.isName()) {
    WrongType("a name", object);
  }
  return WithoutSlash(object.getName());
} catch (...) {
  RethrowAsHostError();
}

// Returns the string's bytes as stored, without converting them from any text encoding, so they
// may hold NUL bytes.
std::string CosImpl::GetString(host::CosObj obj) try {
  QPDFObjectHandle object = Resolve(obj);
  if (!object.isString()) {
    WrongType("a string", object);
  }
  return object.getStringValue();
} catch (...) {
  RethrowAsHostError();
}

// --- creating ---

host::CosObj CosImpl::NewNull(host::CosDoc doc) try { return {&Doc(doc), 0}; } catch (...) {
  RethrowAsHostError();
}

host::CosObj CosImpl::NewBoolean(host::CosDoc doc, bool indirect, bool value) try {
  return Make(doc, indirect, QPDFObjectHandle::newBool(value));
} catch (...) {
  RethrowAsHostError();
}

host::CosObj CosImpl::NewInteger(host::CosDoc doc, bool indirect, long long value) try {
  return Make(doc, indirect, QPDFObjectHandle::newInteger(value));
} catch (...) {
  RethrowAsHostError();
}

host::CosObj CosImpl::NewReal(host::CosDoc doc, bool indirect, double value) try {
  // PDF syntax has no way to write infinity or NaN, so these are stopped before an object is made.
  if (!std::isfinite(value)) {
    throw host::HostError(host::kErrBadParameter, "a PDF number must be finite");
  }
  // Keep the real type even for whole values: the caller asked for a real.
  QPDFObjectHandle number = engine::NumberObject(value);
  // If the helper gave an integer object for 3.0, the text "3.0" makes a real of it. Building it
  // from text keeps the ".0" in the object.
  if (number.isInteger()) {
    number = QPDFObjectHandle::newReal(std::to_string(number.getIntValue()) + ".0");
  }
  return Make(doc, indirect, number);
} catch (...) {
  RethrowAsHostError();
}

host::CosObj CosImpl::NewName(host::CosDoc doc, bool indirect, std::string_view name) try {
  if (name.find('\0') != std::string_view::npos) {
    throw host::HostError(host::kErrBadParameter, "a PDF name cannot hold a NUL byte");
  }
  return Make(doc, indirect, QPDFObjectHandle::newName(Name(name)));
} catch (...) {
  RethrowAsHostError();
}

host::CosObj CosImpl::NewString(host::CosDoc doc, bool indirect, std::string_view bytes) try {
  // Copies by length, so NUL bytes inside the string survive.
  return Make(doc, indirect, QPDFObjectHandle::newString(std::string(bytes)));
} catch (...) {
  RethrowAsHostError();
}

host::CosObj CosImpl::NewArray(host::CosDoc doc, bool indirect) try {
  return Make(doc, indirect, QPDFObjectHandle::newArray());
} catch (...) {
  RethrowAsHostError();
}

host::CosObj CosImpl::NewDict(host::CosDoc doc, bool indirect) try {
  return Make(doc, indirect, QPDFObjectHandle::newDictionary());
} catch (...) {
  RethrowAsHostError();
}

// There is no choice of direct or indirect, as a PDF stream is always an indirect object. The
// dictionary may be null, a dictionary, or another stream whose entries are to be taken over.
host::CosObj CosImpl::NewStream(host::CosDoc doc, std::string_view data, host::CosObj dict) try {
  Document& d = Doc(doc);
  QPDFObjectHandle entries = ValueFor(d, dict);
  if (entries.isStream()) {
    entries = entries.getDict();
  }
  if (!entries.isNull() && !entries.isDictionary()) {
    WrongType("a dictionary for the stream", entries);
  }
  // Made only after the checks above, so a refused dictionary leaves no stray stream in the
  // document.
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&d.Qpdf(), std::string(data));
  if (entries.isDictionary()) {
    QPDFObjectHandle streamDict = stream.getDict();
    for (const std::string& key : entries.getKeys()) {
      // The data given is unfiltered; its length is the writer's business.
      if (key != "/Length" && key != "/Filter" && key != "/DecodeParms") {
        streamDict.replaceKey(key, entries.getKey(key));
      }
    }
  }
  return d.Handle(stream);
} catch (...) {
  RethrowAsHostError();
}

// --- arrays ---

int CosImpl::ArrayLength(host::CosObj array) try { return Array(array).getArrayNItems(); } catch (...) {
  RethrowAsHostError();
}

host::CosObj CosImpl::ArrayGet(host::CosObj array, int index) try {
  QPDFObjectHandle a = Array(array);
  Document& d = Doc(array.doc);
  // Reading outside the array gives null instead of an error, unlike the editing calls below: with
  // three items, -1 and 3 both give slot 0.
  if (index < 0 || index >= a.getArrayNItems()) {
    return {&d, 0};
  }
  // A direct item gets a new slot on each call, while an indirect one keeps its slot.
  return d.Handle(a.getArrayItem(index));
} catch (...) {
  RethrowAsHostError();
}

void CosImpl::ArrayPut(host::CosObj array, int index, host::CosObj value) try {
  QPDFObjectHandle a = Array(array);
  Document& d = Doc(array.doc);
  if (index < 0 || index >= a.getArrayNItems()) {
    throw host::HostError(host::kErrBadParameter, "array index " + std::to_string(index) + " is out of range (length " +
                                                      std::to_string(a.getArrayNItems()) + ")");
  }
  // A value from another document raises here, before the array has changed.
  QPDFObjectHandle item = ValueFor(d, value);
  // Looks at the old item as well, and so must run before setArrayItem: replacing a stream with
  // null changes what a page draws too.
  const bool links = item.isStream() || a.getArrayItem(index).isStream();
  a.setArrayItem(index, item);
  MarkModified(d, links);
} catch (...) {
  RethrowAsHostError();
}

void CosImpl::ArrayInsert(host::CosObj array, int index, host::CosObj value) try {
  QPDFObjectHandle a = Array(array);
  Document& d = Doc(array.doc);
  // The index may equal the length, which appends: with three items, 3 is accepted and 4 raises.
  if (index < 0 || index > a.getArrayNItems()) {
    throw host::HostError(host::kErrBadParameter, "array index " + std::to_string(index) + " is out of range (length " +
                                                      std::to_string(a.getArrayNItems()) + ")");
  }
  QPDFObjectHandle item = ValueFor(d, value);
  a.insertItem(index, item);
  // Inserting drops no item, so only the new one can alter the content links.
  MarkModified(d, item.isStream());
} catch (...) {
  RethrowAsHostError();
}

void CosImpl::ArrayRemove(host::CosObj array, int index) try {
  QPDFObjectHandle a = Array(array);
  Document& d = Doc(array.doc);
  if (index < 0 || index >= a.getArrayNItems()) {
    throw host::HostError(host::kErrBadParameter, "array index " + std::to_string(index) + " is out of range (length " +
                                                      std::to_string(a.getArrayNItems()) + ")");
  }
  // Must be read before the erase; afterwards this index names the next item or nothing.
  const bool links = a.getArrayItem(index).isStream();
  a.eraseItem(index);
  MarkModified(d, links);
} catch (...) {
  RethrowAsHostError();
}

// --- dictionaries ---

bool CosImpl::DictKnown(host::CosObj dict, std::string_view key) try {
  // qpdf treats a key whose value is null as absent, so this agrees with DictGet giving null.
  return Dict(dict).hasKey(Name(key));
} catch (...) {
  RethrowAsHostError();
}

host::CosObj CosImpl::DictGet(host::CosObj dict, std::string_view key) try {
  QPDFObjectHandle d = Dict(dict);
  // A missing key comes back from qpdf as null and so becomes slot 0, not an error.
  return Doc(dict.doc).Handle(d.getKey(Name(key)));
} catch (...) {
  RethrowAsHostError();
}

void CosImpl::DictPut(host::CosObj dict, std::string_view key, host::CosObj value) try {
  QPDFObjectHandle d = Dict(dict);
  Document& doc = Doc(dict.doc);
  if (key.empty() || key == "/") {
    throw host::HostError(host::kErrBadParameter, "a dictionary key cannot be empty");
  }
  // Storing null removes the key, as PDF reads a null entry as absent.
  d.replaceKey(Name(key), ValueFor(doc, value));
  // The test goes by the key alone, in whatever dictionary it stands, so the /Contents text of an
  // annotation counts as a content change too.
  MarkModified(doc, Name(key) == "/Contents");
} catch (...) {
  RethrowAsHostError();
}

void CosImpl::DictRemove(host::CosObj dict, std::string_view key) try {
  QPDFObjectHandle d = Dict(dict);
  Document& doc = Doc(dict.doc);
  // Removing an absent key is no error, and the document is marked modified all the same.
  d.removeKey(Name(key));
  MarkModified(doc, Name(key) == "/Contents");
} catch (...) {
  RethrowAsHostError();
}

std::vector<std::string> CosImpl::DictKeys(host::CosObj dict) try {
  std::vector<std::string> keys;
  // qpdf returns the keys as a sorted set and leaves out those with a null value, so the order is
  // by name, not as in the file.
  for (const std::string& key : Dict(dict).getKeys()) {
    keys.push_back(WithoutSlash(key));
  }
  return keys;
} catch (...) {
  RethrowAsHostError();
}

// --- streams ---

host::CosObj CosImpl::StreamDict(host::CosObj stream) try {
  QPDFObjectHandle s = Resolve(stream);
  if (!s.isStream()) {
    WrongType("a stream", s);
  }
  // The handle shares the stream's own dictionary, so a DictPut on it edits the stream.
  return Doc(stream.doc).Handle(s.getDict());
} catch (...) {
  RethrowAsHostError();
}

std::string CosImpl::StreamData(host::CosObj stream) try {
  QPDFObjectHandle s = Resolve(stream);
  if (!s.isStream()) {
    WrongType("a stream", s);
  }
  std::shared_ptr<Buffer> data;
  // The inner handler turns a decoding failure into kErrBadPdf with the stream's object number,
  // which the outer one could not name.
  try {
    // Every lossless filter; image codecs such as DCT stay encoded and fail here.
    data = s.getStreamData(qpdf_dl_specialized);
  } catch (const std::exception& e) {
    throw host::HostError(host::kErrBadPdf,
                          "cannot decode the data of stream " + std::to_string(s.getObjectID()) + ": " + e.what());
  }
  // The size is given because the data may hold NUL bytes.
  return std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
} catch (...) {
  RethrowAsHostError();
}

// --- document objects ---

host::CosObj CosImpl::GetRoot(host::CosDoc doc) try {
  Document& d = Doc(doc);
  return d.Handle(d.Qpdf().getRoot());
} catch (...) {
  RethrowAsHostError();
}

host::CosObj CosImpl::GetInfoDict(host::CosDoc doc) try {
  Document& d = Doc(doc);
  QPDFObjectHandle info = d.Qpdf().getTrailer().getKey("/Info");
  // A missing /Info, or one that is not a dictionary, reads as null; none is created here.
  return d.Handle(info.isDictionary() ? info : QPDFObjectHandle::newNull());
} catch (...) {
  RethrowAsHostError();
}

}  // namespace pdf

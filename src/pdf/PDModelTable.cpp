/*
 * Serves documents, pages and annotations by checking a handle, finding the object behind it and
 * passing the work to Document, Page or qpdf. docs_ owns the open documents and cosDocs_ finds the
 * same ones by their object-layer handle, so the two change together. Interface methods other than
 * ReleaseWordFinder wrap their whole body in a function try block that ends in RethrowAsHostError.
 * Edits made here on existing qpdf objects end in MarkModifiedKeepingContentLinks, and the drawing
 * caches compare document revisions to see whether their snapshot is still current.
 */
#include "pdf/PDModelTable.h"

#include "pdf/AnalysisRenderer.h"

#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/Document.h"
#include "pdf/EngineSupport.h"
#include "pdf/Page.h"
#include "pdf/RenderSource.h"
#include "pdf/WordFinder.h"

#include <qpdf/QPDFObjGen.hh>

#include <cmath>
#include <set>
#include <vector>

namespace pdf {
namespace {

using engine::RethrowAsHostError;

std::string MethodName(QPDF::encryption_method_e method) {
  switch (method) {
    case QPDF::e_rc4:
      return "RC4";
    case QPDF::e_aes:
      return "AESv2";
    case QPDF::e_aesv3:
      return "AESv3";
    case QPDF::e_none:
      return "None";
    default:
      return "Unknown";
  }
}

// The object-layer handle is the document's own address, converted in the same way as the keys of
// cosDocs_, so the two compare equal.
host::CosDoc CosDocOf(Document& doc) {
  return &doc;
}

}  // namespace

PDModelImpl::PDModelImpl(AtomTable& atoms) : atoms_(atoms) {}

PDModelImpl::~PDModelImpl() = default;

// The handle is only used as a key, not followed, so it need not point to a live document; no
// match gives nullptr.
Document* PDModelImpl::FindDocument(host::PDDoc doc) const {
  const auto it = docs_.find(doc);
  return it == docs_.end() ? nullptr : it->second.get();
}

Document* PDModelImpl::FindDocument(host::CosDoc doc) const {
  const auto it = cosDocs_.find(doc);
  return it == cosDocs_.end() ? nullptr : it->second;
}

Document& PDModelImpl::Doc(host::PDDoc doc) const {
  if (Document* found = FindDocument(doc)) {
    return *found;
  }
  throw host::HostError(host::kErrBadParameter, "not an open document (closed, or never opened)");
}

// A page handle does not name its document, so the open documents are asked in turn. A page is
// therefore found only while its document is in docs_.
Page& PDModelImpl::PageOf(host::PDPage page) const {
  if (page != nullptr) {
    for (const auto& [handle, doc] : docs_) {
      if (Page* found = doc->FindPage(page)) {
        return *found;
      }
    }
  }
  throw host::HostError(host::kErrBadParameter,
                        "not a page of an open document (its document was closed, or it was deleted and released)");
}

// --- documents ---

host::PDDoc PDModelImpl::OpenDoc(const std::string& path, const std::optional<std::string>& password) try {
  std::unique_ptr<Document> doc = Document::Open(path, password);
  Document* raw = doc.get();
  cosDocs_.emplace(raw, raw);
  docs_.emplace(raw, std::move(doc));
  return raw;
} catch (...) {
  RethrowAsHostError();
}

host::PDDoc PDModelImpl::CreateDoc() try {
  std::unique_ptr<Document> doc = Document::Create();
  Document* raw = doc.get();
  cosDocs_.emplace(raw, raw);
  docs_.emplace(raw, std::move(doc));
  return raw;
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::CloseDoc(host::PDDoc doc) try {
  Document& d = Doc(doc);
  // cosDocs_ goes first, while d still exists: erasing from docs_ destroys the document.
  cosDocs_.erase(&d);
  docs_.erase(doc);
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::SaveDoc(host::PDDoc doc, const std::string& path) try { Doc(doc).Save(path); } catch (...) {
  RethrowAsHostError();
}

// --- pages of a document ---

int PDModelImpl::GetNumPages(host::PDDoc doc) try { return Doc(doc).PageCount(); } catch (...) {
  RethrowAsHostError();
}

host::PDPage PDModelImpl::AcquirePage(host::PDDoc doc, int index) try {
  Document& d = Doc(doc);
  Page& page = d.PageAt(index);
  d.Acquire(page);
  return &page;
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::ReleasePage(host::PDPage page) try {
  Page& p = PageOf(page);
  // The release may end the page's life, so p is not used after it.
  p.Doc().Release(p);
} catch (...) {
  RethrowAsHostError();
}

host::PDPage PDModelImpl::CreatePage(host::PDDoc doc, int afterIndex, const host::ASFixedRect& mediaBox) try {
  return &Doc(doc).CreatePage(afterIndex, mediaBox);
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::DeletePages(host::PDDoc doc, int first, int last) try {
  Doc(doc).DeletePages(first, last);
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::MovePage(host::PDDoc doc, int afterIndex, int index) try {
  Doc(doc).MovePage(afterIndex, index);
} catch (...) {
  RethrowAsHostError();
}

// --- permissions ---

host::DocPermissions PDModelImpl::GetPermissions(host::PDDoc doc) try {
  QPDF& qpdf = Doc(doc).Qpdf();
  // Both early returns below leave the individual permissions at the defaults of DocPermissions,
  // so a change of those defaults changes what unencrypted documents and owners get.
  host::DocPermissions permissions;
  int revision = 0, p = 0, version = 0;
  QPDF::encryption_method_e streams = QPDF::e_none, strings = QPDF::e_none, files = QPDF::e_none;
  if (!qpdf.isEncrypted(revision, p, version, streams, strings, files)) {
    return permissions;
  }
  // The method reported is that of the streams, or of the strings when the streams have none. With
  // V 1 and none for both the result is RC4; with V 4 and none for both it is None.
  permissions.encrypted = true;
  // Before crypt filters (V below 4) RC4 was the only method, and qpdf reports none.
  permissions.encryptionMethod = MethodName(streams != QPDF::e_none   ? streams
                                            : strings != QPDF::e_none ? strings
                                            : version < 4             ? QPDF::e_rc4
                                                                      : QPDF::e_none);
  permissions.openedWithOwnerPassword = qpdf.ownerPasswordMatched();
  if (permissions.openedWithOwnerPassword) {
    return permissions;  // the owner may do everything
  }
  permissions.print = qpdf.allowPrintLowRes();
  permissions.printHighResolution = qpdf.allowPrintHighRes();
  permissions.modifyContent = qpdf.allowModifyOther();
  permissions.modifyAnnotations = qpdf.allowModifyAnnotation();
  permissions.fillForms = qpdf.allowModifyForm();
  permissions.assemble = qpdf.allowModifyAssembly();
  permissions.extract = qpdf.allowExtractAll();
  permissions.extractForAccessibility = qpdf.allowAccessibility();
  return permissions;
} catch (...) {
  RethrowAsHostError();
}

// Answers from the flags of GetPermissions, so owners and unencrypted documents are judged by the
// same defaults as there. Objects other than a page or the document are refused for any operation.
std::int16_t PDModelImpl::PermRequest(host::PDDoc doc, int object, int operation) try {
  const host::DocPermissions p = GetPermissions(doc);
  const bool page = object == host::kPermObjPage;
  const bool document = object == host::kPermObjDoc;
  bool granted = false;  // a request not listed here is refused
  if (page || document) {
    switch (operation) {
      case host::kPermOprModify:
        granted = p.modifyContent;
        break;
      // The same operation can need different rights: with modifyContent granted and assemble
      // denied, deleting is allowed for the document object and refused for a page.
      case host::kPermOprCreate:
      case host::kPermOprDelete:
        // Pages come and go by assembly; content on the document by editing.
        granted = page ? p.assemble : p.modifyContent;
        break;
      case host::kPermOprRotate:
      case host::kPermOprReorder:
        granted = p.assemble;
        break;
      case host::kPermOprCopy:
        granted = p.extract;
        break;
      case host::kPermOprPrint:
        granted = p.print;
        break;
      case host::kPermOprFillIn:
        granted = p.fillForms;
        break;
      case host::kPermOprAnnotate:
        granted = p.modifyAnnotations;
        break;
      default:
        break;
    }
  }
  return granted ? host::kPermGranted : host::kPermDenied;
} catch (...) {
  RethrowAsHostError();
}

// --- document properties ---

std::string PDModelImpl::GetFilePath(host::PDDoc doc) try { return Doc(doc).Path(); } catch (...) {
  RethrowAsHostError();
}

std::uintmax_t PDModelImpl::GetFileSize(host::PDDoc doc) try { return Doc(doc).FileSize(); } catch (...) {
  RethrowAsHostError();
}

std::string PDModelImpl::GetPdfVersion(host::PDDoc doc) try { return Doc(doc).PdfVersion(); } catch (...) {
  RethrowAsHostError();
}

int PDModelImpl::GetNumThreads(host::PDDoc doc) try {
  QPDFObjectHandle threads = Doc(doc).Qpdf().getRoot().getKey("/Threads");
  return threads.isArray() ? threads.getArrayNItems() : 0;
} catch (...) {
  RethrowAsHostError();
}

std::uint32_t PDModelImpl::GetFlags(host::PDDoc doc) try {
  return Doc(doc).Qpdf().isLinearized() ? host::kPDDocIsLinearized : 0;
} catch (...) {
  RethrowAsHostError();
}

// nullopt means there is no such tree, 0 an empty one. The name must come without its slash, which
// is added here; the keys of GetInfo may have it.
std::optional<int> PDModelImpl::CountNameTreeEntries(host::PDDoc doc, std::string_view name) try {
  QPDFObjectHandle names = Doc(doc).Qpdf().getRoot().getKey("/Names");
  QPDFObjectHandle tree = names.isDictionary() ? names.getKey("/" + std::string(name)) : QPDFObjectHandle();
  if (!tree.isDictionary()) {
    return std::nullopt;
  }
  // A walk of the nodes rather than qpdf's name tree iterator, which crashes
  // on some damaged trees in qpdf 11.3 and repairs others (counting must not
  // change the document). Each node is visited once, so loops end.
  int count = 0;
  std::set<QPDFObjGen> seen;
  std::vector<QPDFObjectHandle> pending{tree};
  while (!pending.empty()) {
    QPDFObjectHandle node = pending.back();
    pending.pop_back();
    // Only indirect nodes have an object number to remember. A loop has to pass through one of
    // them, so checking these is enough.
    if (!node.isDictionary() || (node.isIndirect() && !seen.insert(node.getObjGen()).second)) {
      continue;
    }
    QPDFObjectHandle pairs = node.getKey("/Names");
    if (pairs.isArray()) {
      // Keys and values alternate, so two items make one entry, and 7 items count as 3. A tree
      // with leaves of 4 and 6 items gives 5.
      count += pairs.getArrayNItems() / 2;
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray()) {
      for (QPDFObjectHandle kid : kids.aitems()) {
        pending.push_back(kid);
      }
    }
  }
  return count;
} catch (...) {
  RethrowAsHostError();
}

// A missing entry, one that is not a string and an empty one all give nullopt, to match SetInfo,
// where an empty text removes the entry.
std::optional<std::string> PDModelImpl::GetInfo(host::PDDoc doc, std::string_view key) try {
  QPDFObjectHandle info = Doc(doc).Qpdf().getTrailer().getKey("/Info");
  if (key.empty() || !info.isDictionary()) {
    return std::nullopt;
  }
  QPDFObjectHandle value = info.getKey(engine::PdfName(key));
  if (!value.isString()) {
    return std::nullopt;
  }
  std::string text = value.getUTF8Value();
  if (text.empty()) {
    return std::nullopt;
  }
  return text;
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::SetInfo(host::PDDoc doc, std::string_view key, std::string_view utf8) try {
  Document& d = Doc(doc);
  // Checked before /Info is created, so a refused key leaves the document as it was.
  if (key.empty() || key == "/") {
    throw host::HostError(host::kErrBadParameter, "a document information entry needs a key");
  }
  QPDFObjectHandle trailer = d.Qpdf().getTrailer();
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (!info.isDictionary()) {
    // PDF wants /Info as an indirect object. The handle shares the dictionary with the trailer, so
    // changes through info below reach the document.
    info = d.Qpdf().makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
  }
  // Empty and missing read the same; drop the entry rather than keep an empty one.
  if (utf8.empty()) {
    info.removeKey(engine::PdfName(key));
  } else {
    // PDFDocEncoding when the text fits it, UTF-16BE otherwise.
    info.replaceKey(engine::PdfName(key), QPDFObjectHandle::newUnicodeString(std::string(utf8)));
  }
  d.MarkModifiedKeepingContentLinks();
} catch (...) {
  RethrowAsHostError();
}

host::CosDoc PDModelImpl::GetCosDoc(host::PDDoc doc) try { return CosDocOf(Doc(doc)); } catch (...) {
  RethrowAsHostError();
}

bool PDModelImpl::IsModified(host::PDDoc doc) try { return Doc(doc).IsModified(); } catch (...) {
  RethrowAsHostError();
}

// --- a page ---

host::PDDoc PDModelImpl::GetPageDoc(host::PDPage page) try { return &PageOf(page).Doc(); } catch (...) {
  RethrowAsHostError();
}

int PDModelImpl::GetPageNumber(host::PDPage page) try {
  Page& p = PageOf(page);
  return p.Doc().IndexOf(p);
} catch (...) {
  RethrowAsHostError();
}

host::CosObj PDModelImpl::GetPageCosObj(host::PDPage page) try {
  Page& p = PageOf(page);
  return p.Doc().Handle(p.Dict());
} catch (...) {
  RethrowAsHostError();
}

host::ASFixedRect PDModelImpl::GetMediaBox(host::PDPage page) try { return PageOf(page).MediaBox(); } catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::SetMediaBox(host::PDPage page, const host::ASFixedRect& box) try {
  PageOf(page).SetBox("/MediaBox", box);
} catch (...) {
  RethrowAsHostError();
}

host::ASFixedRect PDModelImpl::GetCropBox(host::PDPage page) try { return PageOf(page).CropBox(); } catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::SetCropBox(host::PDPage page, const host::ASFixedRect& box) try {
  PageOf(page).SetBox("/CropBox", box);
} catch (...) {
  RethrowAsHostError();
}

// Only these three names pass; the media and crop boxes have methods of their own. The atom's text
// has no slash, so "TrimBox" becomes "/TrimBox".
std::string PDModelImpl::BoxKey(host::ASAtom name) const {
  const std::string& text = atoms_.ToString(name);
  if (text != "TrimBox" && text != "BleedBox" && text != "ArtBox") {
    throw host::HostError(host::kErrBadParameter, "the box must be TrimBox, BleedBox or ArtBox, not '" + text + "'");
  }
  return "/" + text;
}

// box is written only when true is returned; otherwise the caller's value stays.
bool PDModelImpl::GetBox(host::PDPage page, host::ASAtom name, host::ASFixedRect& box) try {
  Page& p = PageOf(page);
  const std::optional<host::ASFixedRect> found = p.OwnBox(BoxKey(name));
  if (!found) {
    return false;
  }
  box = *found;
  return true;
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::SetBox(host::PDPage page, host::ASAtom name, const host::ASFixedRect& box) try {
  Page& p = PageOf(page);
  p.SetBox(BoxKey(name), box);
} catch (...) {
  RethrowAsHostError();
}

int PDModelImpl::GetRotate(host::PDPage page) try { return PageOf(page).Rotate(); } catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::SetRotate(host::PDPage page, int degrees) try { PageOf(page).SetRotate(degrees); } catch (...) {
  RethrowAsHostError();
}

host::FixedMatrix PDModelImpl::GetDefaultMatrix(host::PDPage page) try {
  return PageOf(page).DefaultMatrix();
} catch (...) {
  RethrowAsHostError();
}

// --- presentation ---

host::CosObj PDModelImpl::GetTransition(host::PDPage page) try {
  Page& p = PageOf(page);
  QPDFObjectHandle transition = p.Dict().getKey("/Trans");
  return p.Doc().Handle(transition.isDictionary() ? transition : QPDFObjectHandle::newNull());
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::SetTransition(host::PDPage page, host::CosObj transition) try {
  Page& p = PageOf(page);
  // Slot 0 asks for removal and is tested first, so such an object needs no matching document.
  // Otherwise both checks come before replaceKey, and a refused transition leaves the old one in
  // place.
  if (transition.slot == 0) {
    p.Dict().removeKey("/Trans");
  } else {
    // A slot counts within its own document: slot 5 of another one could name a different object
    // here.
    if (transition.doc != CosDocOf(p.Doc())) {
      throw host::HostError(host::kErrBadParameter, "the transition belongs to another document");
    }
    QPDFObjectHandle dict = p.Doc().Object(transition.slot);
    if (!dict.isDictionary()) {
      throw host::HostError(host::kErrBadParameter, "a transition must be a dictionary");
    }
    p.Dict().replaceKey("/Trans", dict);
  }
  p.Doc().MarkModifiedKeepingContentLinks();
} catch (...) {
  RethrowAsHostError();
}

std::optional<double> PDModelImpl::GetDuration(host::PDPage page) try {
  QPDFObjectHandle duration = PageOf(page).Dict().getKey("/Dur");
  if (!duration.isNumber()) {
    return std::nullopt;
  }
  return duration.getNumericValue();
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::SetDuration(host::PDPage page, std::optional<double> seconds) try {
  Page& p = PageOf(page);
  if (!seconds) {
    p.Dict().removeKey("/Dur");
  } else {
    // NaN is not below 0, so the comparison alone would let it through; isfinite stops it.
    if (!std::isfinite(*seconds) || *seconds < 0) {
      throw host::HostError(host::kErrBadParameter, "a page duration must be a number of seconds, at least 0");
    }
    p.Dict().replaceKey("/Dur", engine::NumberObject(*seconds));
  }
  p.Doc().MarkModifiedKeepingContentLinks();
} catch (...) {
  RethrowAsHostError();
}

// --- annotations ---

int PDModelImpl::GetNumAnnots(host::PDPage page) try {
  QPDFObjectHandle annots = PageOf(page).Dict().getKey("/Annots");
  return annots.isArray() ? annots.getArrayNItems() : 0;
} catch (...) {
  RethrowAsHostError();
}

host::PDAnnot PDModelImpl::GetAnnot(host::PDPage page, int index) try {
  Page& p = PageOf(page);
  QPDFObjectHandle annots = p.Dict().getKey("/Annots");
  const int count = annots.isArray() ? annots.getArrayNItems() : 0;
  if (index < 0 || index >= count) {
    throw host::HostError(host::kErrBadParameter, "annotation index " + std::to_string(index) +
                                                      " is out of range (the page has " + std::to_string(count) +
                                                      " annotations)");
  }
  return {p.Doc().Handle(annots.getArrayItem(index))};
} catch (...) {
  RethrowAsHostError();
}

// Resolves the handle afresh on each call, so an annotation whose document was closed, or whose
// slot holds something else, is refused at that moment. AnnotGetSubtype relies on the /Subtype
// name being there.
QPDFObjectHandle PDModelImpl::AnnotDict(host::PDAnnot annot) const {
  Document* doc = FindDocument(annot.obj.doc);
  if (doc == nullptr) {
    throw host::HostError(host::kErrBadParameter, "the annotation's document is not open");
  }
  QPDFObjectHandle dict = doc->Object(annot.obj.slot);
  if (!dict.isDictionary() || !dict.getKey("/Subtype").isName()) {
    throw host::HostError(host::kErrBadParameter, "not an annotation: a dictionary with a /Subtype name");
  }
  return dict;
}

bool PDModelImpl::AnnotIsValid(host::PDAnnot annot) try {
  // The inner block turns only a HostError into false; other exceptions go on to the outer one and
  // are raised as errors.
  try {
    AnnotDict(annot);
    return true;
  } catch (const host::HostError&) {
    return false;
  }
} catch (...) {
  RethrowAsHostError();
}

host::ASAtom PDModelImpl::AnnotGetSubtype(host::PDAnnot annot) try {
  const std::string name = AnnotDict(annot).getKey("/Subtype").getName();
  // qpdf keeps the slash in a name, so "/Link" becomes "Link".
  return atoms_.FromString(name.substr(1));
} catch (...) {
  RethrowAsHostError();
}

host::ASFixedRect PDModelImpl::AnnotGetRect(host::PDAnnot annot) try {
  if (auto rect = engine::FixedRect(AnnotDict(annot).getKey("/Rect"))) {
    return *rect;
  }
  throw host::HostError(host::kErrBadPdf, "the annotation has no valid /Rect");
} catch (...) {
  RethrowAsHostError();
}

std::string PDModelImpl::AnnotGetTitle(host::PDAnnot annot) try {
  QPDFObjectHandle title = AnnotDict(annot).getKey("/T");
  return title.isString() ? title.getUTF8Value() : std::string();
} catch (...) {
  RethrowAsHostError();
}

// Makes the dictionary an indirect object of the page's document but does not put it on the page;
// AddAnnot does that and marks the document modified. The rectangle is normalised, so its corners
// may come in either order.
host::PDAnnot PDModelImpl::CreateAnnot(host::PDPage page, host::ASAtom subtype, const host::ASFixedRect& rect) try {
  Page& p = PageOf(page);
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/Annot"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName(engine::PdfName(atoms_.ToString(subtype))));
  dict.replaceKey("/Rect", engine::RectArray(engine::Normalized(rect)));
  return {p.Doc().Handle(p.Doc().Qpdf().makeIndirectObject(dict))};
} catch (...) {
  RethrowAsHostError();
}

// Gives an /Annots array that can be changed without touching another page. An indirect array may
// be shared: if two pages both refer to object 12, adding to it would add to both, so this page
// gets a copy of its own. The copy is shallow, and indirect items in it still refer to the same
// annotations. The handle returned shares the page's array, so edits through it need no further
// replaceKey.
QPDFObjectHandle PDModelImpl::OwnAnnots(Page& page) const {
  QPDFObjectHandle annots = page.Dict().getKey("/Annots");
  if (!annots.isArray()) {
    annots = QPDFObjectHandle::newArray();
    page.Dict().replaceKey("/Annots", annots);
  } else if (annots.isIndirect()) {
    annots = annots.shallowCopy();
    page.Dict().replaceKey("/Annots", annots);
  }
  return annots;
}

void PDModelImpl::AddAnnot(host::PDPage page, host::PDAnnot annot) try {
  Page& p = PageOf(page);
  // Raises before the page or the annotation is changed. /P then points the annotation back to its
  // page.
  QPDFObjectHandle dict = AnnotDict(annot);
  dict.replaceKey("/P", p.Dict());
  OwnAnnots(p).appendItem(dict);
  p.Doc().MarkModifiedKeepingContentLinks();
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::RemoveAnnot(host::PDPage page, int index) try {
  Page& p = PageOf(page);
  const int count = GetNumAnnots(page);
  // Checked before OwnAnnots, which would otherwise create or copy an array for a call that fails.
  if (index < 0 || index >= count) {
    throw host::HostError(host::kErrBadParameter, "annotation index " + std::to_string(index) +
                                                      " is out of range (the page has " + std::to_string(count) +
                                                      " annotations)");
  }
  // Only the array entry goes. Later annotations move down by one index, so a caller removing
  // several should go from the last to the first.
  OwnAnnots(p).eraseItem(index);
  p.Doc().MarkModifiedKeepingContentLinks();
} catch (...) {
  RethrowAsHostError();
}

host::PDWordFinder PDModelImpl::CreateWordFinder(host::PDDoc doc) try {
  Document& d = Doc(doc);
  // The finder works from a snapshot written at this moment, so later edits of the document do not
  // reach it; a new finder is needed to see them. Its entry in finders_ outlasts CloseDoc and goes
  // with ReleaseWordFinder.
  auto finder = std::make_unique<WordFinder>(d.WriteSnapshot(), d.Password());
  host::PDWordFinder handle = finder.get();
  finders_.emplace(handle, std::move(finder));
  return handle;
} catch (...) {
  RethrowAsHostError();
}

void PDModelImpl::ReleaseWordFinder(host::PDWordFinder finder) {
  // An unknown or null handle matches nothing and is ignored.
  finders_.erase(finder);
}

bool PDModelImpl::EnumPageWords(host::PDWordFinder finder, int pageNum,
                                const std::function<bool(const host::PDWord&)>& proc) try {
  const auto it = finders_.find(finder);
  if (it == finders_.end()) {
    throw host::HostError(host::kErrBadParameter, "not an open word finder");
  }
  const std::vector<host::PDWord>* words = it->second->Words(pageNum);
  // false means there is no word list for the page; an empty list, or a proc that stops early,
  // still gives true.
  if (words == nullptr) {
    return false;
  }
  for (const host::PDWord& word : *words) {
    if (!proc(word)) {
      break;
    }
  }
  return true;
} catch (...) {
  RethrowAsHostError();
}

host::PDPageRaster PDModelImpl::DrawPage(host::PDPage page, double scale) try {
  Page& p = PageOf(page);
  Document& doc = p.Doc();
  // One source is kept and reused until the revision changes, which spares writing and reopening a
  // snapshot for each drawing. Only revision numbers are compared, not documents, so the test
  // depends on two documents not sharing a number.
  if (drawn_.source == nullptr || drawn_.revision != doc.Revision()) {
    drawn_ = {doc.Revision(), RenderSource::FromBytes(doc.WriteSnapshot(), doc.Password())};
  }
  // The source is a separate copy of the document, so the page is named by its current index, not
  // by its handle.
  Raster raster = drawn_.source->RenderPage(doc.IndexOf(p), scale);
  return {raster.width, raster.height, raster.stride, std::move(raster.pixels)};
} catch (...) {
  RethrowAsHostError();
}

std::vector<host::PDPageDrawn> PDModelImpl::DrawPagesForAnalysis(host::PDDoc doc,
                                                                 const std::vector<host::PDPageDrawing>& drawings) try {
  Document& d = Doc(doc);
  // The same scheme as in DrawPage with a cache of its own, so the two do not push each other out.
  // The new pair is complete before it is assigned; if making it fails, the old one stays.
  if (analysed_.renderer == nullptr || analysed_.revision != d.Revision()) {
    analysed_ = {d.Revision(), std::make_unique<AnalysisRenderer>(d.WriteSnapshot(), d.Password(), d.PageCount())};
  }
  return analysed_.renderer->Draw(drawings);
} catch (...) {
  RethrowAsHostError();
}

}  // namespace pdf

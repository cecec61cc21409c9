/*
 * Carries out the host's calls on page content: it turns handles into parsed elements, reads and
 * edits them, and writes the result back as Flate streams. A page's content is parsed when first
 * acquired and kept in entries_ with a reference count, so later acquires share the same object
 * and its edits. Edits set the changed flag on the content's root. SetContent then writes the
 * content into the page, while ContentAsForm and ContentToStream write it as a new stream of a
 * target document. Created elements and contents belong to the write table until they are
 * released. Host calls pass whatever is thrown to RethrowAsHostError.
 */
#include "pdf/ContentTables.h"

#include "pdf/ContentCreate.h"

#include "host/HostError.h"
#include "pdf/Document.h"
#include "pdf/EngineSupport.h"
#include "pdf/PDModelTable.h"
#include "pdf/Page.h"

#include <qpdf/QUtil.hh>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

namespace pdf {

using engine::RethrowAsHostError;

namespace {

// The cast checks the object's dynamic type, and a null handle fails it too, so both end in the
// same error. The handle must still point to a live object, since the cast reads it.
content::Content& ContentOf(host::PDEContent handle) {
  auto* content = dynamic_cast<content::Content*>(handle);
  if (content == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not a page content");
  }
  return *content;
}

content::Element& ElementOf(host::PDEElement handle) {
  auto* element = dynamic_cast<content::Element*>(handle);
  if (element == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not a content element");
  }
  return *element;
}

// The type is compared only after the cast has succeeded. `what` ends the message, so it brings
// its own article: "a form", but "text".
content::Element& ElementOf(host::PDEElement handle, host::PDEType type, const char* what) {
  content::Element& element = ElementOf(handle);
  if (element.type != type) {
    throw host::HostError(host::kErrBadParameter, std::string("the element is not ") + what);
  }
  return element;
}

// The reference points into the element's run vector and holds only as long as that vector is left
// alone.
const content::Run& RunOf(host::PDEElement text, int run) {
  content::Element& element = ElementOf(text, host::kPDEText, "text");
  // Negative indices are refused before the cast to size_t, which would make them huge. With three
  // runs, 0 to 2 pass and 3 is refused.
  if (run < 0 || run >= static_cast<int>(element.runs.size())) {
    throw host::HostError(host::kErrBadParameter, "no text run " + std::to_string(run));
  }
  return element.runs[static_cast<std::size_t>(run)];
}

// An element or run without a box gives a value-initialised rectangle, not an error. The upper
// edge y1 goes before the lower edge y0.
host::ASFixedRect FixedBox(const std::optional<content::Box>& box) {
  if (!box) {
    return {};
  }
  return {host::FloatToFixed(box->x0), host::FloatToFixed(box->y1), host::FloatToFixed(box->x1),
          host::FloatToFixed(box->y0)};
}

// The flag sits on the root, so an edit deep inside a container is still seen where the page's
// entry is checked. An element that has no root yet has nothing to mark.
void MarkChanged(const content::Element& element) {
  if (element.root != nullptr) {
    element.root->changed = true;
  }
}

// Rewritten content is kept compressed from the start: the document holds it
// until it is saved, and the writer passes Flate data through as it is. One
// zlib stream per thread serves every page: making and ending one per page
// has the allocator return its buffers to the system and fetch them again
// each time, which costs more than the compression.
class Deflater {
public:
  // If this throws, the thread's Deflater counts as not constructed, and the next call on that
  // thread tries again.
  Deflater() {
    if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) {
      throw std::runtime_error("cannot start compressing content");
    }
  }
  ~Deflater() { deflateEnd(&stream_); }
  // A copy would share the zlib state, and both destructors would end it.
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  std::string operator()(const std::string& data) {
    // The reset keeps zlib's buffers but clears its counters and any state a failed call left, so
    // each call starts a new stream.
    if (deflateReset(&stream_) != Z_OK) {
      throw std::runtime_error("cannot compress content");
    }
    // deflateBound gives the worst-case size, so one deflate call with Z_FINISH can take all the
    // input. Any result but Z_STREAM_END is therefore a failure, not a request for more room.
    std::string out(deflateBound(&stream_, static_cast<uLong>(data.size())), '\0');
    // zlib declares its input pointer non-const but only reads through it.
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream_.avail_in = static_cast<uInt>(data.size());
    stream_.next_out = reinterpret_cast<Bytef*>(out.data());
    stream_.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) {
      throw std::runtime_error("cannot compress content");
    }
    // total_out counts from the last reset, so it is the length of this result alone; the rest of
    // the bound is cut off.
    out.resize(stream_.total_out);
    return out;
  }

private:
  z_stream stream_{};
};

std::string Deflated(const std::string& data) {
  // zlib counts its input and output in uInt. Stopping at half its range leaves room for the
  // bound, which is a little larger than the data, and keeps both casts from cutting a size short.
  if (data.size() > std::numeric_limits<uInt>::max() / 2) {
    throw host::HostError(host::kErrGeneral, "the page's content is too large to compress");
  }
  // Built at the thread's first call and reused after that, so no lock is needed.
  thread_local Deflater deflater;
  return deflater(data);
}

// The content streams a page's /Contents names, each once.
std::set<QPDFObjGen> StreamsOf(QPDFObjectHandle contents) {
  std::set<QPDFObjGen> streams;
  if (contents.isArray()) {
    for (QPDFObjectHandle item : contents.aitems()) {
      // A direct item has no object number to be counted by.
      if (item.isIndirect()) {
        streams.insert(item.getObjGen());
      }
    }
  } else if (contents.isIndirect()) {
    streams.insert(contents.getObjGen());
  }
  return streams;
}

// A stream of the page's that its new content can replace the data of: one
// that no other page draws and that is not a form (which may be drawn
// anywhere). Making a new stream instead would have qpdf load every object of
// the document first.
std::optional<QPDFObjectHandle> OwnStream(Page& page, const std::map<QPDFObjGen, int>& users) {
  // Takes the first stream in /Contents order that qualifies; nullopt tells the caller to make a
  // new one.
  QPDFObjectHandle contents = page.Dict().getKey("/Contents");
  std::vector<QPDFObjectHandle> streams;
  if (contents.isArray()) {
    streams = contents.getArrayAsVector();
  } else {
    // A missing /Contents arrives here as null and is passed over by the stream test below.
    streams.push_back(contents);
  }
  for (QPDFObjectHandle& stream : streams) {
    if (!stream.isStream() || !stream.isIndirect()) {
      continue;
    }
    QPDFObjectHandle dict = stream.getDict();
    auto found = users.find(stream.getObjGen());
    // A stream missing from the counts is treated like a shared one. With a count of 2, replacing
    // the data would change another page as well.
    if (found != users.end() && found->second == 1 && !dict.hasKey("/Subtype") && !dict.hasKey("/BBox")) {
      return stream;
    }
  }
  return std::nullopt;
}

// A copy of a resource dictionary whose category dictionaries are copies too,
// so that naming new resources in it leaves the page's own dictionaries alone.
QPDFObjectHandle OwnResourceCopy(QPDFObjectHandle resources) {
  // A page without usable resources starts from an empty dictionary, so names can still be added.
  if (!resources.isDictionary()) {
    return QPDFObjectHandle::newDictionary();
  }
  // The shallow copy still shares its category dictionaries with the original, which is why the
  // loop copies each of them in turn.
  QPDFObjectHandle copy = resources.shallowCopy();
  for (const std::string& key : copy.getKeys()) {
    QPDFObjectHandle category = copy.getKey(key);
    if (category.isDictionary()) {
      // A category held by reference becomes a direct copy here. Values that are not dictionaries,
      // such as a /ProcSet array, stay shared.
      copy.replaceKey(key, category.shallowCopy());
    }
  }
  return copy;
}

// Content drawn in another document keeps its optional content hidden or shown
// as its own document says only when that document's settings come along:
// without them every layer would show. The foreign copy maps the groups onto
// the same objects the copied resources refer to.
void CarryOptionalContent(QPDF& from, QPDF& into) {
  QPDFObjectHandle intoRoot = into.getRoot();
  QPDFObjectHandle settings = from.getRoot().getKey("/OCProperties");
  // Settings the target already has are kept, even if they come from its own layers or an earlier
  // copy.
  if (intoRoot.hasKey("/OCProperties") || !settings.isDictionary()) {
    return;
  }
  if (!settings.isIndirect()) {
    // Only an indirect object can be copied to another document. The shallow copy is what becomes
    // indirect, so the source's root keeps its direct dictionary.
    settings = from.makeIndirectObject(settings.shallowCopy());
  }
  intoRoot.replaceKey("/OCProperties", engine::CopyForeign(into, settings));
}

// Resources of `from` for a stream of `into`: copied there with what they
// refer to, or, within one document, themselves.
QPDFObjectHandle ResourcesFor(Document& from, Document& into, QPDFObjectHandle resources) {
  // Within one document the caller gets the very object it passed, so a caller that needs a
  // separate one must copy it first.
  if (&from == &into) {
    return resources;
  }
  // qpdf copies only indirect objects between documents; the source keeps
  // this one unreferenced, so it is never written there.
  QPDFObjectHandle copy = engine::CopyForeign(
      into.Qpdf(), resources.isIndirect() ? resources : from.Qpdf().makeIndirectObject(resources.shallowCopy()));
  CarryOptionalContent(from.Qpdf(), into.Qpdf());
  // Resources that are a page tree node name none of what the content uses.
  return copy.isNull() ? into.Qpdf().makeIndirectObject(QPDFObjectHandle::newDictionary()) : copy;
}

void MakeForm(QPDFObjectHandle stream, const host::ASFixedRect& box, QPDFObjectHandle resources) {
  // The handle refers to the stream's own dictionary, so the keys set below change the stream
  // itself.
  QPDFObjectHandle dict = stream.getDict();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
  dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
  // A PDF rectangle is written lower left corner first, so the edges are sorted. A box with top 0
  // and bottom 792 gives 0 as the lower y and 792 as the upper.
  dict.replaceKey(
      "/BBox",
      QPDFObjectHandle::newFromRectangle(QPDFObjectHandle::Rectangle(
          host::FixedToDouble(std::min(box.left, box.right)), host::FixedToDouble(std::min(box.bottom, box.top)),
          host::FixedToDouble(std::max(box.left, box.right)), host::FixedToDouble(std::max(box.bottom, box.top)))));
  dict.replaceKey("/Resources", resources);
}

// A parsed content written as a new stream of `into`, as page content or, with
// a bounding box, as a form.
host::PDEContentStream WrittenContent(content::Content& source, Document& from, Document& into,
                                      const std::optional<host::ASFixedRect>& formBBox) {
  // Names for added elements go into a copy, so writing the content elsewhere leaves the page's
  // own resources as they were.
  QPDFObjectHandle resources =
      ResourcesFor(from, into, content::AddResources(from.Qpdf(), source, OwnResourceCopy(source.resources)));
  QPDFObjectHandle stream = QPDFObjectHandle::newStream(&into.Qpdf());
  // The bytes are already compressed, so the filter is named along with them. The null means no
  // decode parameters.
  stream.replaceStreamData(Deflated(content::Write(source)), QPDFObjectHandle::newName("/FlateDecode"),
                           QPDFObjectHandle::newNull());
  // Without a box the stream stays plain page content, and the resources reach the caller only
  // through the returned pair.
  if (formBBox) {
    MakeForm(stream, *formBBox, resources);
  }
  // The new stream and resources are not drawn by any page yet.
  into.MarkModifiedKeepingContentLinks();
  return {into.Handle(stream), into.Handle(resources)};
}

// A stored content stream as a new stream of `into` with the same data, read
// from where it is stored only when `into` is written.
QPDFObjectHandle StoredCopy(Document& from, Document& into, QPDFObjectHandle stream) {
  // The caller turns the result into a form, so even within one document it must be a separate
  // stream, or the page's own content would become the form.
  if (&from == &into) {
    return stream.copyStream();
  }
  QPDFObjectHandle copy = into.Qpdf().copyForeignObject(stream);
  // qpdf hands out one copy per foreign stream; a copy already made a form
  // of other bounds or resources must stay as it is.
  return copy.getDict().hasKey("/Subtype") ? copy.copyStream() : copy;
}

}  // namespace

// --- PagePDEContent ---

const std::map<QPDFObjGen, int>& PagePDEContentImpl::StreamUsersOf(Document& doc) {
  // Counting visits every page, so the result is kept until the document's content links revision
  // moves on.
  if (users_.revision != doc.ContentLinksRevision()) {
    users_ = {doc.ContentLinksRevision(), {}};
    for (int i = 0; i < doc.PageCount(); ++i) {
      for (const QPDFObjGen& stream : StreamsOf(doc.PageAt(i).Dict().getKey("/Contents"))) {
        // Counts pages, not mentions: a stream named twice by one page adds 1, and one shared by
        // two pages ends at 2.
        ++users_.pages[stream];
      }
    }
  }
  return users_.pages;
}

Page& PagePDEContentImpl::PageOf(host::PDPage page) const {
  Document* doc = model_.FindDocument(model_.GetPageDoc(page));
  // An unknown document and an unknown page both leave p null and share one error.
  Page* p = doc != nullptr ? doc->FindPage(page) : nullptr;
  if (p == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not a page of an open document");
  }
  return *p;
}

PagePDEContentImpl::Entry* PagePDEContentImpl::Find(host::PDPage page, Page& p) {
  auto found = entries_.find(page);
  if (found == entries_.end()) {
    return nullptr;
  }
  // A page object of a closed document may be followed by another at the same
  // address; its kept content is not this page's.
  const Entry& entry = found->second;
  // The QPDF's address could be reused as well, so the kept dictionary's owner and its object
  // number must also match.
  if (entry.qpdf != &p.Doc().Qpdf() || entry.dict.getOwningQPDF() != entry.qpdf ||
      entry.dict.getObjGen() != p.Dict().getObjGen()) {
    // The stale entry goes together with its reference count, and the caller parses the page
    // afresh.
    entries_.erase(found);
    return nullptr;
  }
  return &found->second;
}

host::PDEContent PagePDEContentImpl::AcquireContent(host::PDPage page, host::ExtensionID) try {
  Page& p = PageOf(page);
  Entry* entry = Find(page, p);
  if (entry == nullptr) {
    Entry fresh;
    try {
      // Parsed into a local entry first, so content that cannot be parsed leaves nothing in
      // entries_.
      fresh.content = content::Parse(p.Dict().getKey("/Contents"), p.Dict().getKey("/Resources"), decodedLimit_);
    } catch (const host::HostError& error) {
      throw engine::PageError(p, error);
    }
    // GetContainerDict and ContentToStream cast this pointer back to Document*, so it must be set
    // to a Document and nothing else.
    fresh.content->owner = &p.Doc();
    fresh.dict = p.Dict();
    fresh.qpdf = &p.Doc().Qpdf();
    entry = &(entries_[page] = std::move(fresh));
  }
  ++entry->refs;
  // The handle is the Content object itself, owned by the entry; the caller gives it back with
  // ReleaseContent and does not delete it.
  return entry->content.get();
} catch (...) {
  RethrowAsHostError();
}

void PagePDEContentImpl::ReleaseContent(host::PDPage page, host::ExtensionID) try {
  auto found = entries_.find(page);
  if (found == entries_.end() || found->second.refs <= 0) {
    throw host::HostError(host::kErrBadParameter, "the page's content is not acquired");
  }
  Entry& entry = found->second;
  // Changed content outlives its last release, so a later acquire or ContentAsForm still finds the
  // edits. Once SetContent has cleared the flag, the last release drops the entry and its element
  // handles with it.
  if (--entry.refs == 0 && !entry.content->changed) {
    entries_.erase(found);
  }
} catch (...) {
  RethrowAsHostError();
}

void PagePDEContentImpl::SetContent(host::PDPage page, host::ExtensionID) try {
  Page& p = PageOf(page);
  Entry* entry = Find(page, p);
  // Content kept only because it was changed has a count of zero; it must be acquired again before
  // it can be set.
  if (entry == nullptr || entry->refs <= 0) {
    throw host::HostError(host::kErrBadParameter, "the page's content is not acquired");
  }
  QPDF& qpdf = p.Doc().Qpdf();
  // The page's resources are touched only if something was added; moving or removing elements
  // needs no new names.
  if (!entry->content->added.empty()) {
    p.Dict().replaceKey("/Resources", content::AddResources(qpdf, *entry->content, p.Dict().getKey("/Resources")));
  }
  // Written and compressed before any stream is replaced, so a failure here leaves the page's
  // /Contents as it was.
  const std::string data = Deflated(content::Write(*entry->content));
  const QPDFObjectHandle flate = QPDFObjectHandle::newName("/FlateDecode");
  Document& doc = p.Doc();
  if (std::optional<QPDFObjectHandle> own = OwnStream(p, StreamUsersOf(doc))) {
    own->replaceStreamData(data, flate, QPDFObjectHandle::newNull());
    // /DL gives the decoded length of the old data and would be wrong for the new.
    own->getDict().removeKey("/DL");
    // If /Contents was an array, this one stream now takes the place of all its items.
    p.Dict().replaceKey("/Contents", *own);
  } else {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&qpdf);
    stream.replaceStreamData(data, flate, QPDFObjectHandle::newNull());
    p.Dict().replaceKey("/Contents", stream);
    // Counted by hand, so the next SetContent on this page finds the stream as its own and reuses
    // it instead of making another.
    users_.pages[stream.getObjGen()] = 1;
  }
  entry->content->changed = false;
  // Comes before the revision is read below, so the counts are stored under the revision that
  // holds after this call.
  doc.MarkModified();
  // What this call changed leaves the counts safe: streams it dropped are
  // counted as still used, the one it made is counted.
  users_.revision = doc.ContentLinksRevision();
} catch (...) {
  RethrowAsHostError();
}

host::PDEContentStream PagePDEContentImpl::ContentAsForm(host::PDPage page, host::PDDoc target) try {
  Page& p = PageOf(page);
  Document& from = p.Doc();
  Document* into = model_.FindDocument(target);
  if (into == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not an open document");
  }
  const host::ASFixedRect media = model_.GetMediaBox(page);
  // Edits not yet set on the page go into the form too, written from the parsed content and not
  // from the stored stream.
  if (Entry* entry = Find(page, p); entry != nullptr && entry->content->changed) {
    return WrittenContent(*entry->content, from, *into, media);
  }
  QPDFObjectHandle contents = p.Dict().getKey("/Contents");
  content::DecodedContent decoded;
  try {
    // Decoded even when the stored stream ends up being copied, since only decoding tells whether
    // it is complete.
    decoded = content::DecodeContent(contents, decodedLimit_);
  } catch (const host::HostError& error) {
    throw engine::PageError(p, error);
  }
  QPDFObjectHandle stream;
  // Only a single, complete, indirect stream is copied as stored. A /Contents array of two streams
  // takes the other branch and is written as their joined decoded data.
  if (decoded.complete && contents.isStream() && contents.isIndirect()) {
    stream = StoredCopy(from, *into, contents);
  } else {
    // Several streams become one, and a damaged one what renderers show of it.
    stream = QPDFObjectHandle::newStream(&into->Qpdf());
    stream.replaceStreamData(Deflated(decoded.data), QPDFObjectHandle::newName("/FlateDecode"),
                             QPDFObjectHandle::newNull());
  }
  QPDFObjectHandle resources = p.Dict().getKey("/Resources");
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
  } else if (&from == into && !resources.isIndirect()) {
    // Direct resources would otherwise be one object in two places.
    resources = OwnResourceCopy(resources);
  }
  resources = ResourcesFor(from, *into, resources);
  // Comes after StoredCopy has looked for /Subtype: the key set here is what makes a later call
  // for the same foreign stream take a fresh copy.
  MakeForm(stream, media, resources);
  into->MarkModifiedKeepingContentLinks();
  return {into->Handle(stream), into->Handle(resources)};
} catch (...) {
  RethrowAsHostError();
}

// --- PDFEditRead ---

int PDFEditReadImpl::NumElems(host::PDEContent content) try {
  // Counts the top level only; a container or group is one element here, and its children are
  // reached through GetContainerContent.
  return static_cast<int>(ContentOf(content).elements.size());
} catch (...) {
  RethrowAsHostError();
}

host::PDEElement PDFEditReadImpl::GetElem(host::PDEContent content, int index) try {
  content::Content& c = ContentOf(content);
  if (index < 0 || index >= static_cast<int>(c.elements.size())) {
    throw host::HostError(host::kErrBadParameter, "no element " + std::to_string(index));
  }
  // The content keeps the element, so the handle is not the caller's to release.
  return c.elements[static_cast<std::size_t>(index)].get();
} catch (...) {
  RethrowAsHostError();
}

int PDFEditReadImpl::GetType(host::PDEElement element) try { return ElementOf(element).type; } catch (...) {
  RethrowAsHostError();
}

host::FixedMatrix PDFEditReadImpl::GetMatrix(host::PDEElement element) try {
  return ElementOf(element).GetMatrix();
} catch (...) {
  RethrowAsHostError();
}

host::ASFixedRect PDFEditReadImpl::GetBBox(host::PDEElement element) try {
  return FixedBox(content::ElementBox(ElementOf(element)));
} catch (...) {
  RethrowAsHostError();
}

host::PDEClip PDFEditReadImpl::GetClip(host::PDEElement element) try {
  content::Clip* clip = ElementOf(element).state.clip.get();
  // A clip without items restricts nothing and is reported like no clip, so a caller that gets a
  // handle can count on at least one item.
  return clip != nullptr && !clip->items.empty() ? clip : nullptr;
} catch (...) {
  RethrowAsHostError();
}

namespace {
content::Clip& ClipOf(host::PDEClip handle) {
  auto* clip = dynamic_cast<content::Clip*>(handle);
  if (clip == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not a clip");
  }
  return *clip;
}
}  // namespace

int PDFEditReadImpl::ClipNumElems(host::PDEClip clip) try {
  return static_cast<int>(ClipOf(clip).items.size());
} catch (...) {
  RethrowAsHostError();
}

host::PDEElement PDFEditReadImpl::ClipGetElem(host::PDEClip clip, int index) try {
  content::Clip& c = ClipOf(clip);
  if (index < 0 || index >= static_cast<int>(c.items.size())) {
    throw host::HostError(host::kErrBadParameter, "no clip element " + std::to_string(index));
  }
  return c.items[static_cast<std::size_t>(index)].get();
} catch (...) {
  RethrowAsHostError();
}

int PDFEditReadImpl::TextNumRuns(host::PDEElement text) try {
  return static_cast<int>(ElementOf(text, host::kPDEText, "text").runs.size());
} catch (...) {
  RethrowAsHostError();
}

host::FixedMatrix PDFEditReadImpl::TextGetRunMatrix(host::PDEElement text, int run) try {
  return content::ToFixed(RunOf(text, run).current);
} catch (...) {
  RethrowAsHostError();
}

host::ASFixedRect PDFEditReadImpl::TextGetRunBBox(host::PDEElement text, int run) try {
  // Called only for its checks: it throws unless the element is text and the run exists, and
  // RunBox then gets a valid index.
  RunOf(text, run);
  return FixedBox(content::RunBox(ElementOf(text), run));
} catch (...) {
  RethrowAsHostError();
}

std::string PDFEditReadImpl::TextGetRunText(host::PDEElement text, int run) try {
  return RunOf(text, run).text;
} catch (...) {
  RethrowAsHostError();
}

double PDFEditReadImpl::TextGetRunFontSize(host::PDEElement text, int run) try {
  return RunOf(text, run).state.fontSize;
} catch (...) {
  RethrowAsHostError();
}

std::string PDFEditReadImpl::TextGetRunFontName(host::PDEElement text, int run) try {
  return RunOf(text, run).fontName;
} catch (...) {
  RethrowAsHostError();
}

host::PDEContent PDFEditReadImpl::AcquireFormContent(host::PDEElement form) try {
  content::Element& e = ElementOf(form, host::kPDEForm, "a form");
  // Parsed at the first acquire; nested acquires share the same content and only raise the count.
  if (!e.formContent) {
    e.formContent = content::ParseForm(e);
  }
  ++e.formRefs;
  return e.formContent.get();
} catch (...) {
  RethrowAsHostError();
}

void PDFEditReadImpl::ReleaseFormContent(host::PDEElement form) try {
  content::Element& e = ElementOf(form, host::kPDEForm, "a form");
  if (e.formRefs <= 0) {
    throw host::HostError(host::kErrBadParameter, "the form's content is not acquired");
  }
  // The last release frees the parsed form, and handles taken from it end with it. The next
  // acquire parses the form again.
  if (--e.formRefs == 0) {
    e.formContent.reset();
  }
} catch (...) {
  RethrowAsHostError();
}

host::PDEContent PDFEditReadImpl::GetContainerContent(host::PDEElement containerOrGroup) try {
  content::Element& e = ElementOf(containerOrGroup);
  // Children belong to the element itself, so unlike a form's content they are neither acquired
  // nor released.
  if ((e.type != host::kPDEContainer && e.type != host::kPDEGroup) || !e.children) {
    throw host::HostError(host::kErrBadParameter, "the element is not a container or group");
  }
  return e.children.get();
} catch (...) {
  RethrowAsHostError();
}

std::string PDFEditReadImpl::GetContainerTag(host::PDEElement container) try {
  return ElementOf(container, host::kPDEContainer, "a container").tag;
} catch (...) {
  RethrowAsHostError();
}

host::CosObj PDFEditReadImpl::GetContainerDict(host::PDEElement container) try {
  content::Element& e = ElementOf(container, host::kPDEContainer, "a container");
  // An empty handle means there is no properties dictionary, or that the element is not yet in
  // content with a document that could give out the handle.
  if (!e.properties.isDictionary() || e.root == nullptr || e.root->owner == nullptr) {
    return {};
  }
  return static_cast<Document*>(e.root->owner)->Handle(e.properties);
} catch (...) {
  RethrowAsHostError();
}

bool PDFEditReadImpl::IsContainerInline(host::PDEElement container) try {
  return ElementOf(container, host::kPDEContainer, "a container").inlineProperties;
} catch (...) {
  RethrowAsHostError();
}

// --- PDFEditWrite ---

void PDFEditWriteImpl::SetMatrix(host::PDEElement element, const host::FixedMatrix& matrix) try {
  content::Element& e = ElementOf(element);
  e.SetMatrix(content::FromFixed(matrix));
  MarkChanged(e);
} catch (...) {
  RethrowAsHostError();
}

void PDFEditWriteImpl::TextSetRunMatrix(host::PDEElement text, int run, const host::FixedMatrix& matrix) try {
  // Throws for a wrong type or index. Its result is const, so the element is fetched again below
  // to be written to.
  RunOf(text, run);
  content::Element& e = ElementOf(text);
  e.runs[static_cast<std::size_t>(run)].current = content::FromFixed(matrix);
  MarkChanged(e);
} catch (...) {
  RethrowAsHostError();
}

void PDFEditWriteImpl::TransformElement(host::PDEElement element, const host::DoubleMatrix& matrix) try {
  content::Element& e = ElementOf(element);
  // The host's h and v are the translation and go last, as e and f do in a PDF matrix. Doubles
  // come in here, so the matrix is not rounded to fixed point on the way.
  e.Transform(content::Matrix{matrix.a, matrix.b, matrix.c, matrix.d, matrix.h, matrix.v});
  MarkChanged(e);
} catch (...) {
  RethrowAsHostError();
}

void PDFEditWriteImpl::RemoveElem(host::PDEContent content, int index) try {
  content::Content& c = ContentOf(content);
  if (index < 0 || index >= static_cast<int>(c.elements.size())) {
    throw host::HostError(host::kErrBadParameter, "no element " + std::to_string(index));
  }
  // Later elements move down by one: after removing index 2 of five, the former 3 is the new 2. A
  // caller removing several should go from the highest index down.
  c.elements.erase(c.elements.begin() + index);
  // Marks the root, so removing from a container's content also counts as a change to the page.
  c.root->changed = true;
} catch (...) {
  RethrowAsHostError();
}

PDFEditWriteImpl::PDFEditWriteImpl(PDModelImpl& model) : model_(model), scratch_(std::make_unique<QPDF>()) {
  // A QPDF must be given a document before use; this empty one serves the making of paths, texts
  // and forms, which happens before they are inserted anywhere.
  scratch_->emptyPDF();
}

PDFEditWriteImpl::~PDFEditWriteImpl() = default;

QPDFObjectHandle PDFEditWriteImpl::Resolve(host::CosObj object) const {
  // Slot 0 stands for no object, so optional arguments such as a graphics state can be left out.
  // It is tested first because such a handle need not name an open document.
  if (object.slot == 0) {
    return QPDFObjectHandle::newNull();
  }
  Document* doc = model_.FindDocument(object.doc);
  if (doc == nullptr) {
    throw host::HostError(host::kErrBadParameter, "the object belongs to no open document");
  }
  return doc->Object(object.slot);
}

host::PDEElement PDFEditWriteImpl::Keep(std::unique_ptr<content::Element> element) {
  // Taken before the move; the element stays at the same address, so the pointer is still right as
  // key and handle.
  host::PDEElement handle = element.get();
  elements_.emplace(handle, std::move(element));
  return handle;
}

host::PDEContent PDFEditWriteImpl::CreateContent() try {
  auto content = std::make_unique<content::Content>();
  host::PDEContent handle = content.get();
  contents_.emplace(handle, std::move(content));
  return handle;
} catch (...) {
  RethrowAsHostError();
}

void PDFEditWriteImpl::ReleaseCreatedContent(host::PDEContent content) try {
  // The handle is only looked up, not followed, so a page's content or one already released is
  // refused and not freed.
  if (contents_.erase(content) == 0) {
    throw host::HostError(host::kErrBadParameter, "not a created content");
  }
} catch (...) {
  RethrowAsHostError();
}

void PDFEditWriteImpl::InsertElem(host::PDEContent content, int index, host::PDEElement element) try {
  // The element is passed by reference and stays in elements_, so the caller still has to release
  // it after inserting it.
  content::Insert(ContentOf(content), index, ElementOf(element));
} catch (...) {
  RethrowAsHostError();
}

void PDFEditWriteImpl::ReleaseElem(host::PDEElement element) try {
  if (elements_.erase(element) == 0) {
    throw host::HostError(host::kErrBadParameter, "not a created element");
  }
} catch (...) {
  RethrowAsHostError();
}

host::PDEElement PDFEditWriteImpl::CreatePath(const std::vector<host::PDEPathSegment>& segments, int paint,
                                              const host::PDEGraphicState& state) try {
  return Keep(content::MakePath(*scratch_, segments, paint, state, Resolve(state.extGState)));
} catch (...) {
  RethrowAsHostError();
}

host::PDEElement PDFEditWriteImpl::CreateText(host::PDDoc doc, const std::string& fontName, host::ASFixed fontSize,
                                              const std::string& utf8, const host::FixedMatrix& textMatrix,
                                              const host::PDEGraphicState& state,
                                              const host::PDETextState& textState) try {
  Document* document = model_.FindDocument(doc);
  if (document == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not an open document");
  }
  QPDFObjectHandle font = document->StandardFont(fontName);
  // The text is stored as one byte per character: "é", two bytes in UTF-8, becomes the single byte
  // E9, and a character WinAnsi lacks becomes '?'.
  const std::string bytes = QUtil::utf8_to_win_ansi(utf8, '?');
  return Keep(content::MakeText(*scratch_, font, host::FixedToDouble(fontSize), bytes, content::FromFixed(textMatrix),
                                state, textState, Resolve(state.extGState)));
} catch (...) {
  RethrowAsHostError();
}

host::PDEElement PDFEditWriteImpl::CreateContainer(const std::string& tag, host::CosObj properties) try {
  QPDFObjectHandle dict = Resolve(properties);
  // Null is allowed and makes a container with a tag but no properties.
  if (!dict.isNull() && !dict.isDictionary()) {
    throw host::HostError(host::kErrBadParameter, "a container's properties must be a dictionary");
  }
  return Keep(content::MakeContainer(tag, dict));
} catch (...) {
  RethrowAsHostError();
}

void PDFEditWriteImpl::SetContainerContent(host::PDEElement container, host::PDEContent content) try {
  content::SetChildren(ElementOf(container), ContentOf(content));
} catch (...) {
  RethrowAsHostError();
}

host::PDEElement PDFEditWriteImpl::CreateForm(host::CosObj form, const host::FixedMatrix& matrix) try {
  return Keep(content::MakeForm(*scratch_, Resolve(form), content::FromFixed(matrix)));
} catch (...) {
  RethrowAsHostError();
}

void PDFEditWriteImpl::ClipWithRect(host::PDEElement element, const host::ASFixedRect& rect) try {
  const double left = host::FixedToDouble(rect.left), right = host::FixedToDouble(rect.right);
  const double top = host::FixedToDouble(rect.top), bottom = host::FixedToDouble(rect.bottom);
  // The edges are sorted, so a rectangle given with left 300 and right 100 clips x from 100 to
  // 300.
  content::ClipToRect(ElementOf(element),
                      {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
} catch (...) {
  RethrowAsHostError();
}

host::PDEContentStream PDFEditWriteImpl::ContentToStream(host::PDEContent handle, host::PDDoc target) try {
  content::Content& source = ContentOf(handle);
  auto* from = static_cast<Document*>(source.owner);
  // Only a top-level content with a document passes. The content of a container has another root
  // and is refused, since its resources and owner are kept at the root.
  if (source.root != &source || from == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not a page content");
  }
  Document* into = model_.FindDocument(target);
  if (into == nullptr) {
    throw host::HostError(host::kErrBadParameter, "not an open document");
  }
  // No bounding box, so the result is plain page content and not a form.
  return WrittenContent(source, *from, *into, std::nullopt);
} catch (...) {
  RethrowAsHostError();
}

}  // namespace pdf

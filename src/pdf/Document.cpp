/*
 * Holds an open PDF as a qpdf object graph plus a page list of its own, and turns both back into a
 * file, a descriptor's output or bytes in memory. pages_ owns the Page objects while order_ holds
 * plain pointers in reading order; page edits change these and leave qpdf's page tree alone.
 * RebuildPageTree carries order_ over into the tree, so it must run before the document is
 * flattened or written whole. Page numbers are renewed lazily, when IndexOf finds indexValid_
 * false. Objects are handed to callers as slot numbers in slots_, where slot 0 stands for null.
 */
#include "pdf/Document.h"

#include "host/AtomicFile.h"
#include "host/HostError.h"
#include "pdf/AnnotationAppearances.h"
#include "pdf/EngineSupport.h"
#include "pdf/Page.h"

#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

namespace pdf {
namespace {

std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// The writer's output, written to the file in large blocks. qpdf's own file
// output flushes after every object: ten thousand pages cost ten thousand
// system calls.
class BlockWriter final : public Pipeline {
public:
  // Writes the temporary file at `path`, which Close closes.
  explicit BlockWriter(const std::filesystem::path& path)
      : BlockWriter(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC), true) {
    // The delegated constructor has already completed here, so throwing runs the destructor; its
    // test for a negative fd_ covers this case. The open has no O_CREAT, so the file must exist
    // beforehand.
    if (fd_ < 0) {
      throw std::system_error(errno, std::generic_category(), "cannot open the temporary file");
    }
  }
  // Writes to `fd`, which stays open (standard output).
  explicit BlockWriter(int fd) : BlockWriter(fd, false) {}
  // Does not flush: bytes still pending when Close was not reached are dropped, as after a failed
  // write. Only an owned descriptor is closed.
  ~BlockWriter() override {
    if (owned_ && fd_ >= 0) {
      ::close(fd_);
    }
  }
  // A copy would close the same descriptor a second time.
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  using Pipeline::write;
  // Collects output until at least kBlock bytes are pending, then writes all of it. The limit is a
  // trigger and not a maximum: 1,048,000 pending bytes plus a piece of 4,000 go out together as
  // 1,052,000.
  void write(const unsigned char* data, std::size_t length) override {
    pending_.append(reinterpret_cast<const char*>(data), length);
    if (pending_.size() >= kBlock) {
      Flush();
    }
  }
  // The writer finishes its pipelines piece by piece; Close ends the file.
  void finish() override {}

  // Must be called after the last write, since it sends the final partial block. It also reports
  // errors that some file systems raise only on close.
  void Close() {
    Flush();
    // fd_ becomes -1 before the result is looked at, so the destructor cannot close the number
    // again, even when this close fails.
    if (owned_ && ::close(std::exchange(fd_, -1)) != 0) {
      throw std::system_error(errno, std::generic_category(), "cannot close the temporary file");
    }
  }

private:
  BlockWriter(int fd, bool owned) : Pipeline("output file", nullptr), fd_(fd), owned_(owned) {
    pending_.reserve(kBlock);
  }

  // A write may take only part of the data, so the loop goes on from where the last one stopped:
  // of 1,048,576 bytes, a first write of 700,000 leaves 348,576 for the next. An interrupted call
  // is simply repeated.
  void Flush() {
    std::size_t done = 0;
    while (done < pending_.size()) {
      const ssize_t written = ::write(fd_, pending_.data() + done, pending_.size() - done);
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written < 0) {
        throw std::system_error(errno, std::generic_category(), "cannot write the output");
      }
      done += static_cast<std::size_t>(written);
    }
    pending_.clear();
  }

  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  int fd_;
  bool owned_;
  std::string pending_;
};

}  // namespace

Document::Document(Key) {
  // Keeps qpdf from printing its warnings to standard error.
  qpdf_.setSuppressWarnings(true);
  // Takes slot 0 for null before any other object can get it; Handle relies on this.
  slots_.push_back(QPDFObjectHandle::newNull());
}

// Defined here, where Page is a complete type, because destroying the owning pointers in pages_
// requires that.
Document::~Document() = default;

// Failures are sorted by error code: the path cannot be opened, the password is missing or wrong,
// or the content cannot be parsed. The document is returned only once its pages are loaded, so a
// caller never gets a half-read one.
std::unique_ptr<Document> Document::Open(const std::string& path, const std::optional<std::string>& password) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) {
    throw host::HostError(host::kErrFileOpen, "cannot open " + Quoted(path) + ": no such file");
  }
  // ReadInput relies on the size of a regular file, and opening a FIFO could block.
  if (!std::filesystem::is_regular_file(status)) {
    throw host::HostError(host::kErrFileOpen, "cannot open " + Quoted(path) + ": not a regular file");
  }

  auto doc = std::make_unique<Document>(Key{});
  std::unique_ptr<Buffer> input = ReadInput(path);
  try {
    // The input source takes over the buffer (the final true). qpdf reads objects from it on
    // demand, so it has to live as long as qpdf_ may need it. The path serves as the description;
    // a null password means none was given.
    doc->qpdf_.processInputSource(std::make_shared<BufferInputSource>(path, input.release(), true),
                                  password ? password->c_str() : nullptr);
  } catch (const QPDFExc& e) {
    if (e.getErrorCode() == qpdf_e_password) {
      throw host::HostError(host::kErrBadPassword, Quoted(path) + (password ? " is encrypted and the password is wrong"
                                                                            : " is encrypted and needs a password"));
    }
    throw host::HostError(host::kErrBadPdf, "cannot read " + Quoted(path) + ": " + e.getMessageDetail());
  } catch (const std::exception& e) {
    throw host::HostError(host::kErrBadPdf, "cannot read " + Quoted(path) + ": " + e.what());
  }

  try {
    // Every page then holds its own /MediaBox, /CropBox, /Rotate and
    // /Resources, so pages can be reordered freely and the tree written flat.
    doc->qpdf_.pushInheritedAttributesToPage();
    // Has to follow the push of inherited attributes and precede the damage search, which gets the
    // page dictionaries in page order. Save and WriteToDescriptor later refuse to run if damage_
    // is not empty.
    doc->LoadPages();
    std::vector<QPDFObjectHandle> dicts;
    dicts.reserve(doc->order_.size());
    for (const Page* page : doc->order_) {
      dicts.push_back(page->dict_);
    }
    doc->damage_ = FindObjectDamage(doc->qpdf_, dicts, doc->readWarnings_);
  } catch (const std::exception& e) {
    throw host::HostError(host::kErrBadPdf, "cannot read the pages of " + Quoted(path) + ": " + e.what());
  }
  doc->path_ = path;
  doc->password_ = password;
  return doc;
}

// Reads the whole file into memory, so later changes to the file, including a save over the same
// path, do not disturb objects that qpdf has yet to read. An empty file gives an empty buffer and
// is left for the parser to judge.
std::unique_ptr<Buffer> Document::ReadInput(const std::string& path) {
  // Takes the error number as an argument so that errno is read before building the message, or
  // closing the file, can change it.
  const auto fail = [&path](int error) {
    throw host::HostError(host::kErrFileOpen, "cannot open " + Quoted(path) + ": " + std::strerror(error));
  };
  // Closes the descriptor on every way out, including the throws from fail.
  struct File {
    int fd;
    ~File() {
      if (fd >= 0) {
        ::close(fd);
      }
    }
  } file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    fail(errno);
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    fail(errno);
  }
  auto input = std::make_unique<Buffer>(static_cast<std::size_t>(info.st_size));
  unsigned char* data = input->getBuffer();
  std::size_t done = 0;
  while (done < input->getSize()) {
    const ssize_t got = ::read(file.fd, data + done, input->getSize() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      fail(errno);
    }
    if (got == 0) {
      break;  // shrank while reading: parse what is there
    }
    done += static_cast<std::size_t>(got);
  }
  // The buffer must end where the data ends, because a PDF is read starting from its tail. If the
  // size was given as 5,000 but reading stopped at 4,200, the parser gets a buffer of exactly
  // 4,200 bytes.
  if (done < input->getSize()) {
    auto shorter = std::make_unique<Buffer>(done);
    std::memcpy(shorter->getBuffer(), data, done);
    return shorter;
  }
  return input;
}

std::unique_ptr<Document> Document::Create() {
  auto doc = std::make_unique<Document>(Key{});
  // Gives a valid document without pages. path_ stays empty until the first Save, so FileSize
  // reports 0 until then.
  doc->qpdf_.emptyPDF();
  doc->LoadPages();
  return doc;
}

void Document::LoadPages() {
  const std::vector<QPDFObjectHandle>& all = qpdf_.getAllPages();
  order_.reserve(all.size());
  pages_.reserve(all.size());
  for (const QPDFObjectHandle& dict : all) {
    auto page = std::make_unique<Page>(*this, dict);
    order_.push_back(page.get());
    // The key is the page's own address. Passing the pointer through std::move does not empty it
    // until the map takes it, so page.get() is still valid whichever argument is evaluated first.
    pages_.emplace(page.get(), std::move(page));
  }
  indexValid_ = false;
  MarkPageIndices();
}

// The position given by the last MarkPageIndices, which LoadPages runs. Moving or deleting pages
// does not update it, unlike the number from IndexOf.
std::optional<int> Document::MarkedIndexOf(const Page& page) {
  return page.markedIndex_;
}

void Document::MarkPageIndices() {
  for (std::size_t i = 0; i < order_.size(); ++i) {
    order_[i]->markedIndex_ = static_cast<int>(i);
  }
}

// The size on disk of the file at path_, without unsaved changes; 0 if there is no path or the
// size cannot be read.
std::uintmax_t Document::FileSize() const {
  if (path_.empty()) {
    return 0;
  }
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path_, ec);
  return ec ? 0 : size;
}

std::string Document::PdfVersion() const {
  // After a Save this is the version the writer settled on, which can differ from the one in the
  // file that was read.
  return savedVersion_ ? *savedVersion_ : qpdf_.getPDFVersion();
}

// --- pages ---

void Document::BadIndex(const char* what, int index) const {
  throw host::HostError(host::kErrBadParameter, std::string(what) + " " + std::to_string(index) +
                                                    " is out of range (the document has " +
                                                    std::to_string(PageCount()) + " pages)");
}

Page& Document::PageAt(int index) {
  if (index < 0 || index >= PageCount()) {
    BadIndex("page index", index);
  }
  return *order_[static_cast<std::size_t>(index)];
}

// Visits every page, so edits only clear indexValid_ and a run of them costs one renumbering at
// the next IndexOf.
void Document::RenumberPages() {
  for (std::size_t i = 0; i < order_.size(); ++i) {
    order_[i]->index_ = static_cast<int>(i);
  }
  indexValid_ = true;
}

int Document::IndexOf(const Page& page) {
  // Checked first because a deleted page is no longer in order_: renumbering passes it by and its
  // index_ would be stale.
  if (page.deleted_) {
    throw host::HostError(host::kErrBadParameter, "the page has been deleted from its document");
  }
  if (!indexValid_) {
    RenumberPages();
  }
  return page.index_;
}

// Looks the address up without following it, so a pointer that is not in the map gives nullptr. A
// deleted page that is still acquired is found until its last Release.
Page* Document::FindPage(const host::PDPageObject* handle) {
  const auto it = pages_.find(handle);
  return it == pages_.end() ? nullptr : it->second.get();
}

void Document::Acquire(Page& page) {
  if (page.refs_ == std::numeric_limits<int>::max()) {
    throw host::HostError(host::kErrBadParameter, "page acquired too often");
  }
  ++page.refs_;
}

void Document::Release(Page& page) {
  if (page.refs_ == 0) {
    throw host::HostError(host::kErrBadParameter, "page released more often than it was acquired");
  }
  // The last release of a deleted page destroys it, so the reference must not be used afterwards.
  // A page still in the document stays alive at zero references.
  if (--page.refs_ == 0 && page.deleted_) {
    pages_.erase(&page);
  }
}

Page& Document::CreatePage(int afterIndex, const host::ASFixedRect& mediaBox) {
  // Out-of-range positions are pulled in, not refused: with 3 pages, -5 becomes -1 and inserts at
  // the front, while 99 becomes 2 and appends. In an empty document the result is -1.
  const int after = std::clamp(afterIndex, -1, PageCount() - 1);
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
  dict.replaceKey("/MediaBox", engine::RectArray(mediaBox));
  dict.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
  dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&qpdf_, std::string()));
  dict = qpdf_.makeIndirectObject(dict);

  auto owned = std::make_unique<Page>(*this, dict);
  Page& page = *owned;
  order_.insert(order_.begin() + (after + 1), &page);
  pages_.emplace(&page, std::move(owned));
  // The caller starts out holding one reference and has to give it back through Release.
  page.refs_ = 1;
  indexValid_ = false;
  MarkModifiedKeepingContentLinks();
  return page;
}

// Both ends are included: deleting 2 to 4 of 10 pages removes three, and the former page 5 becomes
// page 2. Both bounds are checked before anything changes.
void Document::DeletePages(int first, int last) {
  if (first < 0 || first >= PageCount()) {
    BadIndex("first page", first);
  }
  if (last < first || last >= PageCount()) {
    throw host::HostError(host::kErrBadParameter, "last page " + std::to_string(last) + " is out of range (first is " +
                                                      std::to_string(first) + ", the document has " +
                                                      std::to_string(PageCount()) + " pages)");
  }
  const auto begin = order_.begin() + first;
  const auto end = order_.begin() + last + 1;
  for (auto it = begin; it != end; ++it) {
    // May destroy the page, leaving a dangling pointer in order_ until the erase below. The loop
    // therefore only steps over the pointers and never goes back to one.
    Forget(**it);
  }
  order_.erase(begin, end);
  indexValid_ = false;
  MarkModified();
}

// The whole list is checked before the first page is dropped, so a bad list changes nothing. An
// empty list drops every page.
void Document::KeepPages(const std::vector<int>& indices) {
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] < 0 || indices[i] >= PageCount()) {
      BadIndex("page index", indices[i]);
    }
    if (i > 0 && indices[i] <= indices[i - 1]) {
      throw host::HostError(host::kErrBadParameter, "page indices to keep must ascend (" +
                                                        std::to_string(indices[i - 1]) + " is followed by " +
                                                        std::to_string(indices[i]) + ")");
    }
  }
  std::vector<Page*> kept;
  kept.reserve(indices.size());
  // Because the indices ascend, one pass with a single cursor is enough. With 5 pages and {1, 3},
  // pages 0, 2 and 4 are forgotten and the cursor moves on at 1 and 3.
  auto next = indices.begin();
  for (int i = 0; i < PageCount(); ++i) {
    Page& page = *order_[static_cast<std::size_t>(i)];
    if (next != indices.end() && *next == i) {
      kept.push_back(&page);
      ++next;
    } else {
      Forget(page);
    }
  }
  // Every page was kept, so no page was forgotten and the document does not count as modified.
  if (kept.size() == order_.size()) {
    return;
  }
  order_ = std::move(kept);
  indexValid_ = false;
  MarkModified();
}

// Each index is the page's position in the finished order, not in the present one. With A, B, C
// present and X at 1 and Y at 3, the result is A X B Y C.
void Document::RestorePages(const std::vector<std::pair<int, QPDFObjectHandle>>& pages) {
  const std::size_t total = order_.size() + pages.size();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const int index = pages[i].first;
    // Strictly ascending indices below the final total also guarantee that the merge never runs
    // past the end of order_: enough present pages exist to fill each gap.
    if (index < 0 || static_cast<std::size_t>(index) >= total || (i > 0 && index <= pages[i - 1].first)) {
      BadIndex("restored page index", index);
    }
  }
  // One merge of the pages there are with the ones coming back.
  std::vector<Page*> order;
  order.reserve(total);
  std::unordered_set<QPDFObjGen, ObjGenHash> restored;
  auto next = order_.begin();
  for (const auto& [index, dict] : pages) {
    while (static_cast<int>(order.size()) < index) {
      order.push_back(*next++);
    }
    auto owned = std::make_unique<Page>(*this, dict);
    order.push_back(owned.get());
    pages_.emplace(owned.get(), std::move(owned));
    restored.insert(dict.getObjGen());
  }
  order.insert(order.end(), next, order_.end());
  order_ = std::move(order);
  // Back in the tree, they are no longer pages to cut loose from it.
  std::erase_if(removed_, [&restored](const QPDFObjectHandle& dict) { return restored.contains(dict.getObjGen()); });
  indexValid_ = false;
  MarkModified();
}

// The dictionary is saved before the page can be destroyed. order_ is left as it is, so the caller
// must take the pointer out itself.
void Document::Forget(Page& page) {
  page.deleted_ = true;
  removed_.push_back(page.dict_);
  if (page.refs_ == 0) {
    pages_.erase(&page);
  }
}

// afterIndex counts in the order before the move, with -1 for the front. In A B C D E, moving 1
// after 3 gives A C D B E, and moving 3 after 0 gives A D B C E.
void Document::MovePage(int afterIndex, int index) {
  const int count = PageCount();
  if (index < 0 || index >= count) {
    BadIndex("page index", index);
  }
  if (afterIndex < -1 || afterIndex >= count) {
    BadIndex("target index", afterIndex);
  }
  // One shift of the pointers in between: O(distance), no qpdf work.
  const int to = afterIndex < index ? afterIndex + 1 : afterIndex;
  if (to == index) {
    return;
  }
  const auto at = [this](int i) { return order_.begin() + i; };
  Page* page = order_[static_cast<std::size_t>(index)];
  // The direction matters because the ranges overlap: shifting right has to copy from the back,
  // and shifting left from the front, or pointers would be overwritten before they are moved.
  if (to < index) {
    std::move_backward(at(to), at(index), at(index + 1));
  } else {
    std::move(at(index + 1), at(to + 1), at(index));
  }
  order_[static_cast<std::size_t>(to)] = page;
  indexValid_ = false;
  MarkModified();
}

// --- saving ---

void Document::RebuildPageTree() {
  // Replaces whatever tree there was with a single /Pages node that lists all pages in order.
  // Running it again without edits gives the same tree.
  QPDFObjectHandle root = qpdf_.getRoot();
  QPDFObjectHandle pages = root.getKey("/Pages");
  // The node must be indirect, since each page refers back to it through /Parent.
  if (!pages.isDictionary() || !pages.isIndirect()) {
    pages = qpdf_.makeIndirectObject(QPDFObjectHandle::newDictionary());
    root.replaceKey("/Pages", pages);
  }
  std::vector<QPDFObjectHandle> kids;
  kids.reserve(order_.size());
  for (Page* page : order_) {
    page->dict_.replaceKey("/Parent", pages);
    kids.push_back(page->dict_);
  }
  // Deleted pages may still be the target of outlines or links; without a parent
  // they no longer pull the old intermediate nodes into the file.
  for (QPDFObjectHandle& dict : removed_) {
    dict.removeKey("/Parent");
  }
  removed_.clear();
  pages.replaceKey("/Type", QPDFObjectHandle::newName("/Pages"));
  pages.replaceKey("/Kids", QPDFObjectHandle::newArray(kids));
  pages.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(order_.size())));
  pages.removeKey("/Parent");
  // Every page holds its own copies since open.
  for (const char* key : {"/MediaBox", "/CropBox", "/Rotate", "/Resources"}) {
    pages.removeKey(key);
  }
  // qpdf keeps its own list of pages and has to be told when the tree was changed directly.
  qpdf_.updateAllPagesCache();
}

void Document::FlattenAnnotations() {
  // qpdf walks the file's page tree: bring it in line with the page order first.
  RebuildPageTree();
  // Flattening draws an annotation's appearance into the page content, so appearances must be made
  // first: qpdf supplies those of form fields where the form asks for them, and
  // AddMissingAppearances follows.
  QPDFAcroFormDocumentHelper form(qpdf_);
  form.generateAppearancesIfNeeded();
  std::vector<QPDFObjectHandle> pages;
  pages.reserve(order_.size());
  for (Page* page : order_) {
    pages.push_back(page->dict_);
  }
  AddMissingAppearances(qpdf_, pages);
  // qpdf leaves out invisible annotations by default; viewers show those of the
  // types they know, so only hidden ones stay undrawn.
  QPDFPageDocumentHelper(qpdf_).flattenAnnotations(0, an_hidden);
  // What qpdf keeps has no appearance to draw (links, pop-ups, widgets whose
  // appearance could not be made); a flattened document keeps no annotation.
  for (Page* page : order_) {
    page->dict_.removeKey("/Annots");
  }
  // The fields' widgets went with /Annots, so the form would describe fields that appear on no
  // page.
  qpdf_.getRoot().removeKey("/AcroForm");
  MarkModified();
}

// Refuses damaged documents before the tree or the disk is touched. After success, target becomes
// the document's own path.
void Document::Save(const std::string& target) {
  if (target.empty()) {
    throw host::HostError(host::kErrBadParameter, "cannot save a document without a file name");
  }
  RefuseWhileDamaged();
  RebuildPageTree();

  host::AtomicFile file(target);
  std::string version;
  try {
    BlockWriter output(file.TempPath());
    version = WriteTo(output, false);
    output.Close();
  } catch (const std::exception& e) {
    throw host::HostError(host::kErrFileWrite, "cannot write " + Quoted(target) + ": " + e.what());
  }
  // Reached only when all output was written and closed without error. The fields below change
  // after it, so a failed save leaves the document modified and tied to its old path.
  file.Commit();
  path_ = target;
  savedVersion_ = version;
  modified_ = false;
}

// Writes the same output as Save but leaves path_, savedVersion_ and modified_ alone, so the
// document still counts as unsaved. The descriptor stays open.
void Document::WriteToDescriptor(int fd) {
  RefuseWhileDamaged();
  RebuildPageTree();
  try {
    BlockWriter output(fd);
    WriteTo(output, false);
    output.Close();
  } catch (const std::exception& e) {
    throw host::HostError(host::kErrFileWrite, std::string("cannot write the document: ") + e.what());
  }
}

void Document::RefuseWhileDamaged() const {
  if (damage_.empty()) {
    return;
  }
  std::string more;
  // Names the first damaged object and counts the rest: three entries give "(and 2 more damaged
  // objects)".
  if (damage_.size() > 1) {
    more = " (and " + std::to_string(damage_.size() - 1) + " more damaged objects)";
  }
  throw host::HostError(host::kErrBadPdf,
                        "cannot save: " + DescribeDamage(damage_.front()) + more + "; the save would lose or alter it");
}

std::string Document::WriteSnapshot() {
  PrepareSnapshot();
  static const std::atomic<bool> kNever{false};
  return WritePreparedSnapshot(kNever);
}

// Must run before WritePreparedSnapshot, which does not rebuild the tree itself; page edits made
// in between would not show in the snapshot.
void Document::PrepareSnapshot() {
  RebuildPageTree();
}

namespace {

// Passes output on until told to stop; then the writer's next output raises.
class CancellableOutput final : public Pipeline {
public:
  CancellableOutput(Pipeline& into, const std::atomic<bool>& cancel)
      : Pipeline("cancellable output", &into), cancel_(cancel) {}
  void write(unsigned char const* data, size_t length) override {
    // The flag is looked at only when the writer produces output, so a cancel takes effect at the
    // next piece and not at once.
    if (cancel_.load(std::memory_order_relaxed)) {
      throw Document::SnapshotCancelled{};
    }
    getNext()->write(data, length);
  }
  void finish() override { getNext()->finish(); }

private:
  // A reference, so the flag must outlive the write.
  const std::atomic<bool>& cancel_;
};

}  // namespace

std::string Document::WritePreparedSnapshot(const std::atomic<bool>& cancel) {
  std::string bytes;
  try {
    Pl_String output("output buffer", nullptr, bytes);
    CancellableOutput cancellable(output, cancel);
    WriteTo(cancellable, true);
  } catch (const SnapshotCancelled&) {
    throw;
  } catch (const std::exception& e) {
    throw host::HostError(host::kErrFileWrite, std::string("cannot write the document to memory: ") + e.what());
  }
  return bytes;
}

std::string Document::WritePagesPreview(const std::vector<int>& indices) {
  // Collected outside the try block, so a bad index is reported as a bad parameter and not as a
  // write failure. The pages come from order_, so the tree needs no rebuilding.
  std::vector<QPDFObjectHandle> dicts;
  dicts.reserve(indices.size());
  for (const int index : indices) {
    dicts.push_back(PageAt(index).Dict());
  }
  std::string bytes;
  try {
    QPDF preview;
    preview.emptyPDF();
    QPDFPageDocumentHelper pages(preview);
    // qpdf copies each page with what it refers to; references to pages not
    // copied become null, so a link does not pull in the page it points at.
    for (const QPDFObjectHandle& dict : dicts) {
      pages.addPage(QPDFPageObjectHelper(dict), false);
    }
    Pl_String output("preview buffer", nullptr, bytes);
    QPDFWriter writer(preview);
    writer.setOutputPipeline(&output);
    // Streams are copied as they are, neither decoded nor compressed, which trades size for speed.
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setDecodeLevel(qpdf_dl_none);
    writer.setCompressStreams(false);
    writer.write();
  } catch (const std::exception& e) {
    throw host::HostError(host::kErrFileWrite, std::string("cannot write a preview of the pages: ") + e.what());
  }
  return bytes;
}

// Expects a page tree that is up to date. The quick form skips object streams and the decoding of
// stream data, giving a larger result sooner. Returns the PDF version written.
std::string Document::WriteTo(Pipeline& output, bool quick) {
  QPDFWriter writer(qpdf_);
  writer.setOutputPipeline(&output);
  if (quick) {
    writer.setObjectStreamMode(qpdf_o_disable);
    writer.setDecodeLevel(qpdf_dl_none);
  }
  writer.write();
  return writer.getFinalVersion();
}

// --- Cos slots ---

QPDFObjectHandle Document::StandardFont(const std::string& baseName) {
  static const char* const kNames[] = {"Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
                                       "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                       "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
                                       "Symbol",      "ZapfDingbats"};
  // Checked before the lookup below, which would otherwise add an entry for any name.
  if (std::find(std::begin(kNames), std::end(kNames), baseName) == std::end(kNames)) {
    throw host::HostError(host::kErrBadParameter, "\"" + baseName + "\" is not a standard Type 1 font");
  }
  // A reference into the cache: the first request fills the entry, and later ones return the same
  // indirect object, so text that uses the font shares one dictionary.
  QPDFObjectHandle& font = standardFonts_[baseName];
  if (!font.isInitialized()) {
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Font"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Type1"));
    dict.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + baseName));
    // The symbolic fonts have their own built-in encodings.
    if (baseName != "Symbol" && baseName != "ZapfDingbats") {
      dict.replaceKey("/Encoding", QPDFObjectHandle::newName("/WinAnsiEncoding"));
    }
    font = qpdf_.makeIndirectObject(dict);
  }
  return font;
}

host::CosObj Document::Handle(const QPDFObjectHandle& object) {
  // Uninitialized objects and direct nulls share slot 0. An indirect reference to null gets its
  // own slot, because it still has an object number.
  if (!object.isInitialized() || (!object.isIndirect() && object.isDirectNull())) {
    return {this, 0};
  }
  // Keeps the casts to 32 bits from wrapping round to slots already in use.
  if (slots_.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw host::HostError(host::kErrGeneral, "too many objects handed out for one document");
  }
  if (object.isIndirect()) {
    // The same indirect object gets the same slot each time. A direct object has no number to be
    // recognised by, so each call below gives it a new slot.
    const auto [it, added] = indirectSlots_.try_emplace(object.getObjGen(), static_cast<std::uint32_t>(slots_.size()));
    if (added) {
      slots_.push_back(object);
    }
    return {this, it->second};
  }
  slots_.push_back(object);
  return {this, static_cast<std::uint32_t>(slots_.size() - 1)};
}

QPDFObjectHandle Document::Object(std::uint32_t slot) const {
  // Slots are only ever added here, so a number once given out stays valid for the life of the
  // document.
  if (slot >= slots_.size()) {
    throw host::HostError(host::kErrBadParameter,
                          "object handle " + std::to_string(slot) + " does not belong to this document");
  }
  return slots_[slot];
}

}  // namespace pdf

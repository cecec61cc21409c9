#pragma once

#include "host/ASTypes.h"
#include "host/Cos.h"
#include "host/PDModel.h"
#include "pdf/DocumentDamage.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pdf {

class Page;

// An open document: the qpdf object, the engine's own page order and the Cos
// slot table.
//
// Pages are kept in a vector of page objects the document owns; moves, deletes
// and inserts change only that vector, and the page tree is rewritten once, flat,
// when the document is saved. Every page carries its own inheritable attributes
// (pushed down at open), so the flat tree loses nothing, and because pages keep
// their dictionaries, outlines, links, destinations and widgets that point at
// them stay right.
class Document final : public host::PDDocObject, public host::CosDocObject {
public:
  // Opens a file; raises kErrFileOpen, kErrBadPassword or kErrBadPdf.
  static std::unique_ptr<Document> Open(const std::string& path, const std::optional<std::string>& password);
  // A document without pages and without a file.
  static std::unique_ptr<Document> Create();

  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  QPDF& Qpdf() { return qpdf_; }
  const std::string& Path() const { return path_; }
  // The password the file was opened with, held in memory only, for readers
  // of the same file or of what this document writes (the page view).
  const std::optional<std::string>& Password() const { return password_; }
  std::uintmax_t FileSize() const;
  std::string PdfVersion() const;
  bool IsModified() const { return modified_; }
  void MarkModified() {
    modified_ = true;
    revision_ = ++revisions_;
    contentLinksRevision_ = revision_;
  }
  // A change after which the existing pages draw the same content streams:
  // one that only adds (a new page, objects nothing refers to yet), or one to
  // anything but a page's /Contents (boxes, rotation, annotations).
  void MarkModifiedKeepingContentLinks() {
    modified_ = true;
    revision_ = ++revisions_;
  }
  // Changes with every change of the document and is never the same for two
  // documents, so that what is derived from a document can tell whether it is
  // still current.
  std::uint64_t Revision() const { return revision_; }
  // Changes, like Revision, with every change that may alter which content
  // streams the pages draw (every change but MarkModifiedKeepingContentLinks').
  std::uint64_t ContentLinksRevision() const { return contentLinksRevision_; }
  // What qpdf said while reading or repairing the file, in order.
  const std::vector<std::string>& ReadWarnings() const { return readWarnings_; }
  // Objects of the file that qpdf could not read as they stand, found at open;
  // Save refuses while there are any, since it would lose or alter them.
  const std::vector<ObjectDamage>& Damage() const { return damage_; }

  // Writes the document through a temporary file renamed over `target`; the
  // document then refers to `target` and counts as unmodified. Raises
  // kErrBadPdf, writing nothing, while the document has damage.
  void Save(const std::string& target);
  // Writes the document as Save does to an open file descriptor (standard
  // output), which stays open. Leaves the path and the modified flag alone;
  // raises kErrFileWrite, or kErrBadPdf as Save does.
  void WriteToDescriptor(int fd);
  // The document as Save would write it, for display: the same objects, but
  // written quickly (no object streams, streams as they are), which halves the
  // time on large files. Leaves the path and the modified flag alone; raises
  // kErrFileWrite.
  std::string WriteSnapshot();
  // The same snapshot written away from the thread that changes the document,
  // in two steps: PrepareSnapshot brings the page tree in line with the page
  // order (it changes the document), then WritePreparedSnapshot writes, and
  // may run on another thread while nothing else uses this document or any
  // document sharing stream data with it (qpdf is not safe to use from two
  // threads at once, not even to read). Once `cancel` is set the write stops
  // at its next output and raises SnapshotCancelled, leaving the document as
  // it was.
  void PrepareSnapshot();
  std::string WritePreparedSnapshot(const std::atomic<bool>& cancel);
  struct SnapshotCancelled {};
  // A small document of just these pages, in this order, for showing them
  // the moment they change while the snapshot is being written: each page
  // with everything it draws and its annotations, but no page tree, outlines
  // or form of the document (links to other pages point nowhere). Raises
  // kErrBadParameter for a bad index, kErrFileWrite when qpdf fails.
  std::string WritePagesPreview(const std::vector<int>& indices);

  // Draws every annotation that has an appearance (form fields get theirs made
  // first where the form asks for it, and links, markup and shapes that
  // viewers draw from their dictionary get one) into its page's content, except hidden
  // ones, and removes every annotation and the form's fields: nothing stays
  // that could be edited.
  void FlattenAnnotations();

  // --- pages ---
  int PageCount() const { return static_cast<int>(order_.size()); }
  Page& PageAt(int index);  // raises kErrBadParameter when out of range
  // The page's index; raises kErrBadParameter for a deleted page.
  int IndexOf(const Page& page);
  // Makes the pages' indices as they stand the ones a failure names: at open,
  // and when a command starts, so that a page the command moved or a page it
  // inserted before it is still named as the user knew it. Pages made later
  // have none.
  void MarkPageIndices();
  // The page's index when the pages were last marked; nothing for a page made since.
  static std::optional<int> MarkedIndexOf(const Page& page);
  // The document's page object behind a handle, or nullptr when the handle is
  // not a live page of this document.
  Page* FindPage(const host::PDPageObject* handle);
  void Acquire(Page& page);
  void Release(Page& page);
  Page& CreatePage(int afterIndex, const host::ASFixedRect& mediaBox);
  void DeletePages(int first, int last);
  // Deletes every page but those of `indices` (ascending, no repeats), which
  // keep their order; one pass over the pages, however many go.
  void KeepPages(const std::vector<int>& indices);
  // Puts deleted pages back (the host's undo of a deletion): each page
  // dictionary, as Dict() gave it before the deletion, at the index it is
  // paired with; the indices ascending, each as it is once all are back.
  void RestorePages(const std::vector<std::pair<int, QPDFObjectHandle>>& pages);
  void MovePage(int afterIndex, int index);

  // The font dictionary of a standard Type 1 font ("Helvetica", ...), made once
  // per document; raises kErrBadParameter for any other name.
  QPDFObjectHandle StandardFont(const std::string& baseName);

  // --- Cos slots ---
  // The slot for an object: indirect objects keep one slot for the life of the
  // document; direct objects get a new slot each time (they have no identity).
  host::CosObj Handle(const QPDFObjectHandle& object);
  // The object in a slot of this document; raises kErrBadParameter when out of range.
  QPDFObjectHandle Object(std::uint32_t slot) const;

private:
  struct Key {};  // lets only Open and Create construct

public:
  explicit Document(Key);

private:
  void LoadPages();
  void RenumberPages();
  void RebuildPageTree();
  // The whole input file. qpdf reads objects and stream data on demand; from
  // memory that costs no system call per seek, and the file on disk is never
  // read again after open, so saving over it (or anyone replacing it) cannot
  // pull the ground from under the document. The input source qpdf reads from
  // owns it: streams copied into other documents read their data from it when
  // those are written, which may be after this document is closed.
  static std::unique_ptr<Buffer> ReadInput(const std::string& path);
  // Raises kErrBadPdf naming the first damaged object, if there is one.
  void RefuseWhileDamaged() const;
  // The one writer setup Save and WriteSnapshot share; returns the PDF version
  // written.
  std::string WriteTo(Pipeline& output, bool quick);
  [[noreturn]] void BadIndex(const char* what, int index) const;
  // Marks a page taken out of the order as deleted; it lives on until its last release.
  void Forget(Page& page);

  struct ObjGenHash {
    std::size_t operator()(const QPDFObjGen& og) const noexcept {
      return std::hash<long long>()((static_cast<long long>(og.getObj()) << 20) ^ og.getGen());
    }
  };

  QPDF qpdf_;
  std::string path_;
  std::optional<std::string> password_;
  std::optional<std::string> savedVersion_;  // the version the last save wrote
  std::vector<std::string> readWarnings_;
  std::vector<ObjectDamage> damage_;
  bool modified_ = false;
  inline static std::atomic<std::uint64_t> revisions_{0};
  std::uint64_t revision_ = ++revisions_;
  std::uint64_t contentLinksRevision_ = revision_;

  std::vector<Page*> order_;
  std::unordered_map<const host::PDPageObject*, std::unique_ptr<Page>> pages_;
  std::vector<QPDFObjectHandle> removed_;  // dictionaries of deleted pages
  std::unordered_map<std::string, QPDFObjectHandle> standardFonts_;
  bool indexValid_ = false;

  std::vector<QPDFObjectHandle> slots_;
  std::unordered_map<QPDFObjGen, std::uint32_t, ObjGenHash> indirectSlots_;
};

}  // namespace pdf

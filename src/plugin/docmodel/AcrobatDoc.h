#pragma once

#include "host/AcroView.h"
#include "host/PDModel.h"
#include "host/Progress.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CAcrobatPage;
struct CFormField;

// The one object through which commands reach a host document. It either borrows
// a document someone else has open (attached: never closed here) or owns one it
// created or opened (closed by Close and the destructor). Operations answer
// plain values; host errors are caught inside them.
class CAcrobatDoc {
public:
  // true: the active document window's document (attached), none when no window
  // is open. false: no document.
  explicit CAcrobatDoc(bool useActive = false);
  explicit CAcrobatDoc(host::AVDoc window);
  CAcrobatDoc(host::PDDoc doc, bool attached);
  virtual ~CAcrobatDoc();
  CAcrobatDoc(const CAcrobatDoc&) = delete;
  CAcrobatDoc& operator=(const CAcrobatDoc&) = delete;

  host::PDDoc Document() const { return doc_; }
  bool IsAttached() const { return attached_; }
  // Hands an owned document over to a window: the destructor then leaves it open.
  void SetAttached(bool attached) { attached_ = attached; }
  bool IsOwned() const { return owned_; }

  int GetPageCount() const;
  bool AcquirePage(CAcrobatPage& page, int index) const;
  bool CreatePage(CAcrobatPage& page, int afterIndex, const host::ASFixedRect& mediaBox);
  // Inserts an empty page after `afterIndex` (the last page when out of range)
  // the size of that page's crop box; 612 x 828 points in an empty document.
  bool InsertBlankPage(int afterIndex);
  bool DeletePages(int first, int last);
  // Deletes the pages whose indices are keys of `marks`.
  bool DeleteMarkedPages(const std::map<int, int>& marks, bool showProgress);
  // Deletes the pages of an ascending index list, last first. Indices beyond the
  // page count are skipped. The last page is never lost: it is replaced by an
  // empty page first.
  bool DeletePageList(const std::vector<int>& indices, bool showProgress);
  bool MovePage(int afterIndex, int index);
  // Inserts after `afterIndex` a copy of page `sourceIndex`: its media and crop
  // box, rotation, transition, display duration, content and annotations (the
  // trim, bleed and art boxes and form field widgets are not copied). False when the source cannot be
  // read or the page cannot be made; host errors while copying reach the caller.
  bool DuplicatePage(int afterIndex, int sourceIndex);
  // Reverses the pages first..last in place with last - first moves.
  bool ReversePageRange(int first, int last);
  // Cuts page `index` into pages that each show one region of its content: the
  // page keeps the first region, the others become new pages inserted after
  // `afterIndex`, in order. `mode` 0 takes `regions` (in the page's view
  // space), 1 the halves and 2 the quarters of its crop box. False without the
  // page, for mode 0 without regions, or when a page cannot be made (pages
  // made before stay).
  bool DividePage(int index, int afterIndex, const std::vector<host::ASFixedRect>& regions, int mode);

  // 0 when permitted; -1 without document.
  std::int16_t RequestDocumentPermission(int operation) const;
  std::int16_t RequestPagePermission(int operation) const;

  // The batch path sets the monitor it was given; otherwise the host's default
  // monitor of the document window is asked for at every call.
  void SetProgressMonitor(const host::ProgressMonitor* monitor, void* clientData);
  const host::ProgressMonitor* GetProgressMonitor();
  void* ProgressClientData() const { return progressClientData_; }
  void SetProgressValue(int value);

  bool CreateDocument();
  bool OpenFile(const std::string& path, const std::optional<std::string>& password = std::nullopt);
  void Close();

  std::string GetFilePath() const;
  std::string GetFileName(bool withExtension) const;
  std::uintmax_t GetFileSize() const;
  // The information entry `key`, at most 1023 bytes (cut at a character
  // boundary). False when it is missing or empty.
  bool GetInfoString(const std::string& key, std::string& out) const;

  // Whole-document queries (DocQueries.cpp).
  // The bookmarks of the whole tree, the root not counted; false (and 0)
  // without a valid bookmark root.
  bool CountBookmarks(int& count) const;
  // The form fields of the "Fields" array, a non-terminal field's kids in its
  // place; false without document, form or fields, or when reading failed.
  bool CollectFormFields(std::vector<CFormField>& fields) const;
  // The union of every page's crop box and how many pages have a trim box and
  // a bleed box. Always false: callers use the outputs.
  bool CountTrimAndBleedBoxes(host::ASFixedRect& cropUnion, int& trimCount, int& bleedCount) const;

  // Has the host flatten every form field and annotation of every page into
  // the page content (DocFlatten.cpp). False without document or when the host
  // fails; what it flattened before failing stays flattened.
  bool FlattenDocument();

  // Writes one line of Times-Roman text, `size` points high, centred on the crop
  // box of page `index` (or of every page), turned by `angle` degrees, black or with
  // red, green or blue (colour mode 1, 2, 3) at 0.9, before or behind the
  // content. True when the text is empty or was written everywhere; a host
  // error is shown in an alert and gives false.
  bool StampText(bool allPages, int index, const std::string& text, double size, double angle, int colourMode,
                 double opacity, bool behind);

private:
  host::PDDoc doc_ = nullptr;
  bool attached_ = false;
  bool owned_ = false;
  const host::ProgressMonitor* progressMonitor_ = nullptr;
  void* progressClientData_ = nullptr;
};

// The document of the host's active document window, or none.
host::PDDoc GetActiveDocument();

/*
 * Wraps one host document and runs page, file, permission, progress and stamping work on it.
 * Methods typically check doc_, then call the PDModel table inside host::Guarded, whose second
 * argument is the answer when the host fails. owned_ decides whether Close has the host close the
 * document; attached_ only decides whether the destructor calls Close. Page handles travel in
 * CAcrobatPage wrappers, which release them. Deleting the last page goes through InsertBlankPage
 * and StampText, so changes to those two affect deletion as well.
 */
#include "docmodel/AcrobatDoc.h"

#include "docmodel/AcrobatPage.h"
#include "docmodel/CreatedElements.h"
#include "docmodel/TextPlacement.h"
#include "host/HostError.h"
#include "settings/Progress.h"
#include "shell/FilePaths.h"
#include "shell/HostBinding.h"

using plugin::AcroView;
using plugin::PDModel;

namespace {

constexpr std::size_t kInfoBufferSize = 1024;

// The longest prefix of `text` of at most `limit` bytes that does not cut a UTF-8
// sequence in two.
std::string CutAtCharacter(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) {
    return text;
  }
  std::size_t end = limit;
  // text[end] is the first byte left out. While it is a UTF-8 continuation byte (binary 10xxxxxx),
  // the cut would split a character, so it moves back. For the bytes 61 C3 A9 and limit 2, text[2]
  // is A9, so end drops to 1, where C3 starts a character, and only 61 is kept.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  return text.substr(0, end);
}

}  // namespace

host::PDDoc GetActiveDocument() {
  return host::Guarded(
      [] {
        host::AcroViewTable& view = AcroView();
        const host::AVDoc window = view.GetActiveDoc();
        return window != nullptr ? view.GetPDDoc(window) : nullptr;
      },
      static_cast<host::PDDoc>(nullptr));
}

CAcrobatDoc::CAcrobatDoc(bool useActive) {
  if (useActive) {
    doc_ = GetActiveDocument();
    // Stays false when no document was found, so that one created later in this wrapper is still
    // closed by the destructor.
    attached_ = doc_ != nullptr;
  }
}

CAcrobatDoc::CAcrobatDoc(host::AVDoc window) : attached_(true) {
  doc_ = host::Guarded([window] { return AcroView().GetPDDoc(window); }, static_cast<host::PDDoc>(nullptr));
}

// owned_ stays false whatever `attached` says, so a document passed in here is never closed by
// this wrapper.
CAcrobatDoc::CAcrobatDoc(host::PDDoc doc, bool attached) : doc_(doc), attached_(attached) {}

CAcrobatDoc::~CAcrobatDoc() {
  if (!attached_) {
    Close();
  }
}

int CAcrobatDoc::GetPageCount() const {
  if (doc_ == nullptr) {
    return 0;
  }
  return host::Guarded([this] { return PDModel().GetNumPages(doc_); }, 0);
}

bool CAcrobatDoc::AcquirePage(CAcrobatPage& page, int index) const {
  if (doc_ == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        // The host call is evaluated before Attach runs, so a failing acquire leaves the page
        // already held in place.
        page.Attach(PDModel().AcquirePage(doc_, index));
        return true;
      },
      false);
}

bool CAcrobatDoc::CreatePage(CAcrobatPage& page, int afterIndex, const host::ASFixedRect& mediaBox) {
  if (doc_ == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        page.Attach(PDModel().CreatePage(doc_, afterIndex, mediaBox));
        return true;
      },
      false);
}

bool CAcrobatDoc::InsertBlankPage(int afterIndex) {
  const int count = GetPageCount();
  if (afterIndex < 0 || afterIndex >= count) {
    // Also serves the -1 from DeletePageList: with one page left, count - 1 is 0 and the blank
    // page lands at index 1.
    afterIndex = count - 1;
  }
  CAcrobatPage created;
  if (count <= 0) {
    // A letter-wide page, 828 points tall.
    return CreatePage(created, -1, {0, host::IntToFixed(828), host::IntToFixed(612), 0});
  }
  CAcrobatPage source;
  if (!AcquirePage(source, afterIndex)) {
    return false;
  }
  host::ASFixedRect crop;
  const bool read = host::Guarded([&] { return source.GetCropBox(crop); }, false);
  source.Detach();
  return read && CreatePage(created, afterIndex, crop);
}

bool CAcrobatDoc::DeletePages(int first, int last) {
  if (doc_ == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        PDModel().DeletePages(doc_, first, last);
        return true;
      },
      false);
}

// Going through the page indices instead of the keys gives DeletePageList an ascending, in-range
// list without repeats. The mapped values play no part.
bool CAcrobatDoc::DeleteMarkedPages(const std::map<int, int>& marks, bool showProgress) {
  std::vector<int> indices;
  const int count = GetPageCount();
  for (int index = 0; index < count; ++index) {
    if (marks.contains(index)) {
      indices.push_back(index);
    }
  }
  return DeletePageList(indices, showProgress);
}

bool CAcrobatDoc::DeletePageList(const std::vector<int>& indices, bool showProgress) {
  if (doc_ == nullptr) {
    return false;
  }
  // Fetched in a statement of its own, because GetProgressMonitor may also fill
  // progressClientData_, which the next line passes on.
  const host::ProgressMonitor* monitor = showProgress ? GetProgressMonitor() : nullptr;
  const ProgressOperation progress(monitor, progressClientData_, static_cast<int>(indices.size()), "Deleting pages...");
  int step = 0;
  return host::Guarded(
      [&] {
        // Deleting from the back keeps the lower indices valid: of 1 and 3, page 3 goes first and
        // page 1 is still at 1. A repeated index would hit the page that moved into the gap, so
        // each index may appear once.
        for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
          ++step;
          const int index = *it;
          // Read anew in each round because the deletions change it. A skipped index still counts
          // as a step.
          const int count = PDModel().GetNumPages(doc_);
          if (index >= count) {
            continue;
          }
          ProgressStep(monitor, step, progressClientData_);
          if (count == 1) {
            // Never leave a document without pages: put an empty page in its place.
            InsertBlankPage(-1);
            // The blank page follows the old one, so it is stamped at index 1; deleting index 0
            // below then moves it to the front.
            StampText(false, 1, "All pages from this document have been deleted", 16, 0, 0, 1.0, false);
          }
          PDModel().DeletePages(doc_, index, index);
        }
        return true;
      },
      false);
}

bool CAcrobatDoc::MovePage(int afterIndex, int index) {
  if (doc_ == nullptr) {
    return false;
  }
  return host::Guarded(
      [&] {
        PDModel().MovePage(doc_, afterIndex, index);
        return true;
      },
      false);
}

bool CAcrobatDoc::ReversePageRange(int first, int last) {
  if (first < 0 || last >= GetPageCount()) {
    return false;
  }
  const host::ProgressMonitor* monitor = GetProgressMonitor();
  const ProgressOperation progress(monitor, progressClientData_, last - first, "Moving pages...");
  return host::Guarded(
      [&] {
        // After move k the first k places of the range hold its last k pages in
        // reverse order.
        for (int k = 1; k <= last - first; ++k) {
          SetProgressValue(k);
          // Each move puts the range's last page behind those already placed. For first 2 and last
          // 5 holding A B C D, the targets 1, 2 and 3 give D A B C, D C A B and D C B A. With
          // first 0, the first target is -1, in front of all pages.
          PDModel().MovePage(doc_, first + k - 2, last);
        }
        return true;
      },
      false);
}

std::int16_t CAcrobatDoc::RequestDocumentPermission(int operation) const {
  if (doc_ == nullptr) {
    return -1;
  }
  return host::Guarded([&] { return PDModel().PermRequest(doc_, host::kPermObjDoc, operation); },
                       static_cast<std::int16_t>(-1));
}

std::int16_t CAcrobatDoc::RequestPagePermission(int operation) const {
  if (doc_ == nullptr) {
    return -1;
  }
  return host::Guarded([&] { return PDModel().PermRequest(doc_, host::kPermObjPage, operation); },
                       static_cast<std::int16_t>(-1));
}

void CAcrobatDoc::SetProgressMonitor(const host::ProgressMonitor* monitor, void* clientData) {
  progressMonitor_ = monitor;
  progressClientData_ = clientData;
}

// Not const, because asking the host for its default monitor also stores that monitor's client
// data here. A monitor set by SetProgressMonitor takes precedence and keeps its own.
const host::ProgressMonitor* CAcrobatDoc::GetProgressMonitor() {
  if (progressMonitor_ != nullptr) {
    return progressMonitor_;
  }
  return host::Guarded(
      [this] {
        host::AcroViewTable& view = AcroView();
        return view.GetDefaultProgressMonitor(view.GetActiveDoc(), &progressClientData_);
      },
      static_cast<const host::ProgressMonitor*>(nullptr));
}

void CAcrobatDoc::SetProgressValue(int value) {
  ProgressStep(GetProgressMonitor(), value, progressClientData_);
}

bool CAcrobatDoc::CreateDocument() {
  Close();
  doc_ = host::Guarded([] { return PDModel().CreateDoc(); }, static_cast<host::PDDoc>(nullptr));
  owned_ = doc_ != nullptr;
  return owned_;
}

bool CAcrobatDoc::OpenFile(const std::string& path, const std::optional<std::string>& password) {
  Close();
  // The document opened below belongs to this wrapper even if it was attached before; with
  // attached_ still true the destructor would not close it. A missing file leaves the wrapper
  // empty, since Close has already run.
  attached_ = false;
  if (!FileExists(path)) {
    return false;
  }
  doc_ = host::Guarded([&] { return PDModel().OpenDoc(path, password); }, static_cast<host::PDDoc>(nullptr));
  owned_ = doc_ != nullptr;
  return owned_;
}

void CAcrobatDoc::Close() {
  if (owned_ && doc_ != nullptr) {
    host::Guarded(
        [this] {
          PDModel().CloseDoc(doc_);
          return true;
        },
        false);
  }
  // Reset even when the host fails to close, so a second call does nothing. A borrowed document is
  // merely let go.
  doc_ = nullptr;
  owned_ = false;
}

std::string CAcrobatDoc::GetFilePath() const {
  if (doc_ == nullptr) {
    return {};
  }
  return host::Guarded([this] { return PDModel().GetFilePath(doc_); }, std::string());
}

std::string CAcrobatDoc::GetFileName(bool withExtension) const {
  const std::string path = GetFilePath();
  return withExtension ? FileName(path) : FileNameWithoutExtension(path);
}

std::uintmax_t CAcrobatDoc::GetFileSize() const {
  if (doc_ == nullptr) {
    return 0;
  }
  return host::Guarded([this] { return PDModel().GetFileSize(doc_); }, std::uintmax_t{0});
}

bool CAcrobatDoc::GetInfoString(const std::string& key, std::string& out) const {
  if (doc_ == nullptr) {
    return false;
  }
  const std::optional<std::string> value =
      host::Guarded([&] { return PDModel().GetInfo(doc_, key); }, std::optional<std::string>());
  if (!value || value->empty()) {
    return false;
  }
  out = CutAtCharacter(*value, kInfoBufferSize - 1);
  return true;
}

bool CAcrobatDoc::StampText(bool allPages, int index, const std::string& text, double size, double angle,
                            int colourMode, double opacity, bool behind) {
  if (text.empty()) {
    return true;
  }
  opacity = StampOpacity(opacity);
  host::ASFixedRect crop;
  {
    // The stamp is laid out once, for the crop box of page `index`, even when it goes onto every
    // page. The inner block releases this page before the insertion starts.
    CAcrobatPage page;
    if (!AcquirePage(page, index) || !page.GetCropBox(crop)) {
      return false;
    }
  }
  host::PDEGraphicState state;
  state.fill.space = colourMode == 0 ? host::kPDEDeviceGray : host::kPDEDeviceRGB;
  if (colourMode >= 1 && colourMode <= 3) {
    // Modes 1, 2 and 3 select slots 0, 1 and 2: red, green and blue. The stroke is copied
    // afterwards so that it gets the same colour.
    state.fill.value[colourMode - 1] = host::FloatToFixed(0.9);
  }
  state.stroke = state.fill;
  state.extGState = NewOpacityState(doc_, opacity, 1.0);
  const double theta = angle * 3.14 / 180;
  try {
    const plugin::CreatedElement stamp(
        CreateCentredText(doc_, "Times-Roman", host::FloatToFixed(size), text, state, {}, crop, theta));
    InsertIntoPages(*this, allPages ? 0 : index, allPages ? GetPageCount() - 1 : index, stamp.get(), behind);
    return true;
  } catch (const std::exception& error) {
    // The pages stamped so far stay stamped; the caller learns that not all were.
    if (plugin::IsAcroViewBound()) {
      AcroView().Alert(CutAtCharacter(error.what(), 256));
    }
    return false;
  }
}

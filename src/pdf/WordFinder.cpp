#include "pdf/WordFinder.h"

#include "host/HostError.h"
#include "pdf/SharedColourProfiles.h"
#include "pdf/UsableCores.h"

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <TextOutputDev.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <thread>

namespace pdf {
namespace {

// The text layer reports damaged content through poppler's error callback;
// a page that yields fewer words is all the word finder can offer then.
void IgnorePopplerError(ErrorCategory, Goffset, const char*) {}

// Device space of the text layer: the displayed page at 72 dpi, y downwards.
// Inverting the page's default matrix takes word boxes back to user space.
class DeviceToUser {
public:
  explicit DeviceToUser(Page& page) {
    std::array<double, 6> ctm{};
    page.getDefaultCTM(ctm.data(), 72, 72, 0, false, true);
    const double det = ctm[0] * ctm[3] - ctm[1] * ctm[2];
    inverse_ = {ctm[3] / det,
                -ctm[1] / det,
                -ctm[2] / det,
                ctm[0] / det,
                (ctm[2] * ctm[5] - ctm[3] * ctm[4]) / det,
                (ctm[1] * ctm[4] - ctm[0] * ctm[5]) / det};
  }

  host::ASFixedPoint operator()(double x, double y) const {
    const auto& m = inverse_;
    return {host::FloatToFixed(m[0] * x + m[2] * y + m[4]), host::FloatToFixed(m[1] * x + m[3] * y + m[5])};
  }

private:
  std::array<double, 6> inverse_{};
};

host::PDWord WordOf(const TextWord& word, const DeviceToUser& toUser) {
  host::PDWord out;
  const std::unique_ptr<GooString> text(word.getText());
  out.text = text->toStr();
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  word.getBBox(&xMin, &yMin, &xMax, &yMax);
  out.quads.push_back({toUser(xMin, yMax), toUser(xMax, yMax), toUser(xMin, yMin), toUser(xMax, yMin)});
  if (word.getSpaceAfter()) {
    out.attributes |= host::kWordSpaceAfter;
  }
  if (word.nextWord() == nullptr) {
    out.attributes |= host::kWordLineEnd;
  }
  return out;
}

}  // namespace

// One thread's parse of the snapshot and its text layer.
class WordFinder::Reader {
public:
  Reader(const std::string& bytes, const std::optional<std::string>& password) {
    // PDFDoc owns the stream; the stream only points into the finder's bytes.
    auto* stream = new MemStream(bytes.data(), 0, static_cast<Goffset>(bytes.size()), Object(objNull));
    std::optional<GooString> pass;
    if (password) {
      pass.emplace(*password);
    }
    doc_ = std::make_unique<PDFDoc>(stream, pass, pass);
  }

  bool Ok() const { return doc_->isOk(); }
  int PageCount() const { return doc_->getNumPages(); }

  void Read(int index, PageWords& page) {
    page.read = true;
    if (!Ok()) {
      return;
    }
    Page* popplerPage = doc_->getPage(index + 1);
    if (popplerPage == nullptr || !popplerPage->isOk()) {
      return;
    }
    TextOutputDev device(nullptr, false, 0, false, false);
    if (!device.isOk()) {
      return;
    }
    // Annotations have texts of their own; the page's words are its content's.
    doc_->displayPage(
        &device, index + 1, 72, 72, 0, false, true, false, nullptr, nullptr, [](Annot*, void*) { return false; },
        nullptr);
    const std::unique_ptr<TextWordList> list = device.makeWordList();
    const DeviceToUser toUser(*popplerPage);
    page.words.reserve(static_cast<std::size_t>(list->getLength()));
    for (int i = 0; i < list->getLength(); ++i) {
      page.words.push_back(WordOf(*list->get(i), toUser));
    }
    page.ok = true;
  }

private:
  std::unique_ptr<PDFDoc> doc_;
};

WordFinder::WordFinder(std::string bytes, const std::optional<std::string>& password)
    : params_(std::make_unique<GlobalParamsIniter>(IgnorePopplerError)), bytes_(std::move(bytes)), password_(password) {
  readers_.push_back(std::make_unique<Reader>(bytes_, password_));
  if (!readers_.front()->Ok()) {
    throw host::HostError(host::kErrBadPdf, "the text of the document cannot be read");
  }
  pages_.resize(static_cast<std::size_t>(readers_.front()->PageCount()));
}

WordFinder::~WordFinder() = default;

int WordFinder::PageCount() const {
  return static_cast<int>(pages_.size());
}

const std::vector<host::PDWord>* WordFinder::Words(int index) {
  if (index < 0 || index >= PageCount()) {
    throw host::HostError(host::kErrBadParameter, "page " + std::to_string(index) +
                                                      " is out of range (the document has " +
                                                      std::to_string(PageCount()) + " pages)");
  }
  PageWords& page = pages_[static_cast<std::size_t>(index)];
  if (!page.read) {
    ReadAhead(index);
  }
  return page.ok ? &page.words : nullptr;
}

void WordFinder::ReadAhead(int first) {
  const std::size_t threads = UsableCores();
  // Enough pages that each thread reads several, few enough that a caller
  // asking for one page does not wait for the whole document.
  const std::size_t batch = threads * 8;
  std::vector<int> unread;
  for (int i = first; i < PageCount() && unread.size() < batch; ++i) {
    if (!pages_[static_cast<std::size_t>(i)].read) {
      unread.push_back(i);
    }
  }
  const std::size_t used = std::min(threads, unread.size());
  while (readers_.size() < used) {
    readers_.push_back(nullptr);
  }
  MakeSharedColourProfiles();
  std::atomic<std::size_t> next{0};
  auto work = [&](std::unique_ptr<Reader>& reader) {
    for (std::size_t i = next++; i < unread.size(); i = next++) {
      PageWords& page = pages_[static_cast<std::size_t>(unread[i])];
      try {
        if (reader == nullptr) {
          reader = std::make_unique<Reader>(bytes_, password_);
        }
        reader->Read(unread[i], page);
      } catch (const std::exception&) {
        // A page poppler fails on has no words to offer.
        page = PageWords{true, false, {}};
      }
    }
  };
  std::vector<std::jthread> pool;
  for (std::size_t t = 1; t < used; ++t) {
    pool.emplace_back(work, std::ref(readers_[t]));
  }
  work(readers_[0]);
}

}  // namespace pdf

#include "pdf/WordFinder.h"

#include "host/HostError.h"

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <TextOutputDev.h>

#include <array>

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

WordFinder::WordFinder(std::string bytes, const std::optional<std::string>& password)
    : params_(std::make_unique<GlobalParamsIniter>(IgnorePopplerError)), bytes_(std::move(bytes)) {
  // PDFDoc owns the stream; the stream only points into bytes_.
  auto* stream = new MemStream(bytes_.data(), 0, static_cast<Goffset>(bytes_.size()), Object(objNull));
  std::optional<GooString> pass;
  if (password) {
    pass.emplace(*password);
  }
  doc_ = std::make_unique<PDFDoc>(stream, pass, pass);
  if (!doc_->isOk()) {
    throw host::HostError(host::kErrBadPdf, "the text of the document cannot be read");
  }
  pages_.resize(static_cast<std::size_t>(doc_->getNumPages()));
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
    page.read = true;
    Page* popplerPage = doc_->getPage(index + 1);
    if (popplerPage != nullptr && popplerPage->isOk()) {
      TextOutputDev device(nullptr, false, 0, false, false);
      if (device.isOk()) {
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
    }
  }
  return page.ok ? &page.words : nullptr;
}

}  // namespace pdf

#pragma once

#include "host/PDModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class GlobalParamsIniter;
class PDFDoc;

namespace pdf {

// The words of a document's pages, read with poppler's text layer from a
// snapshot of the document's bytes. Each page is read once, on first request;
// its words are kept for the life of the finder, so that walking a page again
// costs nothing. One thread at a time.
class WordFinder final : public host::PDWordFinderObject {
public:
  // Raises kErrBadPdf when poppler cannot open the bytes.
  WordFinder(std::string bytes, const std::optional<std::string>& password);
  ~WordFinder() override;
  WordFinder(const WordFinder&) = delete;
  WordFinder& operator=(const WordFinder&) = delete;

  int PageCount() const;
  // The page's words in reading order; nullptr when the page cannot be read.
  // Raises kErrBadParameter for an index out of range.
  const std::vector<host::PDWord>* Words(int index);

private:
  std::unique_ptr<GlobalParamsIniter> params_;
  std::string bytes_;  // poppler reads from this buffer for the life of the finder
  std::unique_ptr<PDFDoc> doc_;
  struct PageWords {
    bool read = false;
    bool ok = false;
    std::vector<host::PDWord> words;
  };
  std::vector<PageWords> pages_;
};

}  // namespace pdf

#pragma once

#include "host/PDModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class GlobalParamsIniter;

namespace pdf {

// The words of a document's pages, read with poppler's text layer from a
// snapshot of the document's bytes. A request for a page not yet read reads it
// and the unread pages after it on every core (each thread with its own parse
// of the snapshot), since callers walk the pages in order; words are kept for
// the life of the finder, so that walking a page again costs nothing. Callers
// use it from one thread at a time.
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
  struct PageWords {
    bool read = false;
    bool ok = false;
    std::vector<host::PDWord> words;
  };
  class Reader;

  // Reads the unread pages from `first` on, as many as keep every reader busy
  // for a while.
  void ReadAhead(int first);

  std::unique_ptr<GlobalParamsIniter> params_;
  std::string bytes_;  // poppler reads from this buffer for the life of the finder
  std::optional<std::string> password_;
  std::vector<std::unique_ptr<Reader>> readers_;  // one per thread, made as needed
  std::vector<PageWords> pages_;
};

}  // namespace pdf

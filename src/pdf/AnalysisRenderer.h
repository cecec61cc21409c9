#pragma once

#include "host/PDModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pdf {

// Draws pages of one snapshot for analysis with poppler's core renderer: one
// worker per core, each with its own parsed document and output device, kept
// for every batch the renderer draws. Rendering is aliased, on white, page
// contents only.
class AnalysisRenderer {
public:
  // `bytes` and `password` as Document::WriteSnapshot and Document::Password
  // give them; `pageCount` bounds the page indices drawings may name.
  AnalysisRenderer(std::string bytes, std::optional<std::string> password, int pageCount);
  ~AnalysisRenderer();
  AnalysisRenderer(const AnalysisRenderer&) = delete;
  AnalysisRenderer& operator=(const AnalysisRenderer&) = delete;

  // One result per drawing, in order. Raises kErrBadParameter for a page index
  // out of range or a raster over RenderSource::kMaxPixels.
  std::vector<host::PDPageDrawn> Draw(const std::vector<host::PDPageDrawing>& drawings);

private:
  class Worker;

  // poppler reads these bytes in place for the life of the workers.
  std::string bytes_;
  std::optional<std::string> password_;
  int pageCount_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace pdf

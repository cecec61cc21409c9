#pragma once

#include "host/ASTypes.h"

#include <filesystem>
#include <vector>

namespace testing_support {

// The reference for moving a page's content by a matrix M: the original content
// wrapped as "q M cm ... Q", each of the page's own patterns given M after its
// own matrix (pattern space is the page's default space, which "cm" does not
// move), annotations removed (their appearance is not content). `matrices` holds
// one M per page. Written with qpdf alone, independent of the engine.
void WriteTransformReference(const std::filesystem::path& in, const std::filesystem::path& out,
                             const std::vector<host::FixedMatrix>& matrices, const char* password = nullptr);
// The same for moves composed in double precision, as the engines compose them.
void WriteTransformReference(const std::filesystem::path& in, const std::filesystem::path& out,
                             const std::vector<host::DoubleMatrix>& matrices, const char* password = nullptr);

// Removes every page's annotations, in place.
void RemoveAnnotations(const std::filesystem::path& file);

}  // namespace testing_support

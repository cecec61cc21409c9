// libFuzzer target for the page-content model; the oracle is in
// ContentFuzzHarness.h.

#include "ContentFuzzHarness.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) {
    return -1;
  }
  try {
    leaforax_fuzz::CheckContent(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const leaforax_fuzz::FuzzFinding& finding) {
    std::fprintf(stderr, "FUZZ FINDING: %s\n", finding.what());
    std::fflush(stderr);
    std::abort();
  }
  return 0;
}

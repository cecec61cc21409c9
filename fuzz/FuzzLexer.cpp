// libFuzzer target for the content lexer and reader: every input must split
// into the tokens qpdf's tokenizer reads and the objects its content parser
// reads, stopping at the same damage.

#include "support/TokenOracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  for (const auto& difference :
       {testing_support::FirstTokenDifference(content), testing_support::FirstObjectDifference(content)}) {
    if (difference) {
      std::fprintf(stderr, "FUZZ FINDING: %s\n", difference->c_str());
      std::fflush(stderr);
      std::abort();
    }
  }
  return 0;
}

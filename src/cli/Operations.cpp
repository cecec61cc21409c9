/*
 * Holds a fixed table of operations and finds an entry by either of its names. The table is built
 * on the first call and kept until exit, so pointers and references to entries stay valid.
 */
#include "cli/Operations.h"

namespace cli {

const std::vector<Operation>& Operations() {
  // Trailing flags follow the member order of Operation, and a row may stop early: "reverse-pages"
  // sets reordersPages and leaves the rest false.
  static const std::vector<Operation> operations = {
      {"reverse-pages",
       "KRVO_LeaforaReversePageOrderCommand",
       "Reverse Page Order",
       "Reverse the order of all pages, or of one range of pages.",
       {"PageSelection", "StartPage", "LastPage"},
       true},
      {"scale-content",
       "KRVO_LeaforaScaleCommand",
       "Scale Page Content",
       "Enlarge or reduce everything drawn on the pages about an anchor point; page sizes stay.",
       {"PageSelection", "StartPage", "LastPage", "PageSubset", "ScaleX", "Alignment"},
       false,
       true,
       true},
  };
  return operations;
}

const Operation* FindOperation(std::string_view name) {
  for (const Operation& operation : Operations()) {
    if (operation.name == name || operation.batchName == name) {
      return &operation;
    }
  }
  return nullptr;
}

}  // namespace cli

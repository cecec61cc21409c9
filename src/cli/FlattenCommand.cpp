/*
 * Checks the output path, opens the input, checks the document and only then flattens it and
 * writes the result, so a refusal comes before any output. Status 2 means the run never got a
 * document to work on; status 1, from CheckDocument or WriteResult, means the document was refused
 * or the work failed.
 */
#include "cli/FlattenCommand.h"

#include "batch/CommandDeclarations.h"
#include "cli/FailureReport.h"
#include "cli/InputDocument.h"
#include "cli/OutputTarget.h"
#include "docmodel/AcrobatDoc.h"
#include "host/DocCloser.h"
#include "pdf/HeadlessHost.h"
#include "pdf/RaisedErrors.h"

#include <iostream>

namespace cli {

int RunFlatten(pdf::HeadlessHost& host, const FlattenOptions& options, std::ostream& err) {
  if (const auto problem = OutputProblem(options.input, options.output)) {
    err << "leaforax: " << *problem << "\n";
    return 2;
  }
  const host::PDDoc doc = OpenInput(host, options.input, options.passwordFile, err);
  if (doc == nullptr) {
    return 2;
  }
  const host::DocCloser open(host.PDModel(), doc);
  // Flattening edits the document as any page command does: the same checks.
  static const CommandDeclaration kFlatten{"flatten", "", "", "", "", "", {}, nullptr, nullptr};
  if (const int refused = CheckDocument(host, doc, {&kFlatten}, options.input, options.quiet, err)) {
    return refused;
  }
  return WriteResult(
      [&] {
        CAcrobatDoc flattened(doc, true);
        // Forgotten first, so that RaisedCause below reports an error of this flattening and not
        // one left from opening.
        pdf::ForgetRaisedError();
        if (!flattened.FlattenDocument()) {
          PrintFailure(err, "leaforax: ", kProgramError, RaisedCause());
          return false;
        }
        WriteOutput(host.PDModel(), doc, options.output);
        return true;
      },
      options.output, options.quiet, err);
}

}  // namespace cli

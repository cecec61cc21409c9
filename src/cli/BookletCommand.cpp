/*
 * Lays out one input document as a booklet in a newly created document and writes that. Settings
 * build up in layers: defaults, then the settings file, then KEY=VALUE arguments, then a sheet
 * size derived from the pages if none was given. Only after that are the frames computed and
 * checked, because both steps depend on the final sheet size and on the pages left by the range.
 * The imposition runs inside the callback given to WriteResult, which writes the output only if
 * the imposition succeeded. Refusals before that point return 2 or the status of the check that
 * refused.
 */
#include "cli/BookletCommand.h"

#include "cli/FailureReport.h"
#include "cli/InputDocument.h"
#include "cli/OutputTarget.h"
#include "cli/PageRange.h"
#include "docmodel/AcrobatDoc.h"
#include "docmodel/Rects.h"
#include "host/DocCloser.h"
#include "ops/booklet/Imposition.h"
#include "pdf/Document.h"
#include "pdf/HeadlessHost.h"
#include "pdf/RaisedErrors.h"
#include "settings/BookletSettings.h"

#include <cstdio>
#include <iostream>
#include <set>
#include <sstream>

namespace cli {
namespace {

constexpr const char* kImpositionFailed = "Operation did not complete succesefully.";

// The settings: a new record, what the settings file holds, then each
// KEY=VALUE. Returns the exit status that refuses them, or 0.
int ReadSettings(const BookletOptions& options, const std::vector<std::string>& assignments, BookletSettings& settings,
                 std::ostream& err) {
  // Read before the assignments, so a KEY=VALUE on the command line overrides the same setting
  // from the file.
  if (options.settingsFile) {
    switch (ReadBookletSettingsFile(*options.settingsFile, settings)) {
      case SettingsFileResult::kRead:
        break;
      case SettingsFileResult::kUnreadable:
        err << "leaforax: " << *options.settingsFile << ": Invalid file format. Can't read settings from file.\n";
        return 2;
      case SettingsFileResult::kForeign:
        err << "leaforax: " << *options.settingsFile << ": Corrupted file format. Can't load settings.\n";
        return 2;
    }
  }
  // Keys already seen on the command line. Repeating one is refused rather than letting the last
  // win; a key that also appears in the settings file is not a repeat.
  std::set<std::string, std::less<>> given;
  for (const std::string& assignment : assignments) {
    // The first equals sign splits the argument, so KEY=a=b sets KEY to "a=b".
    const std::size_t equals = assignment.find('=');
    const std::string key = assignment.substr(0, equals);
    if (!given.insert(key).second) {
      err << "leaforax: " << key << " is given twice; give each setting once\n";
      return 2;
    }
    if (const auto problem = SetBookletSettingFromText(settings, key, assignment.substr(equals + 1))) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
  }
  return 0;
}

// What the dialog would not accept of the settings for this document, or of
// the frames they leave: the message, or nothing.
std::optional<std::string> SettingsProblem(const BookletSettings& settings, const CAcrobatDoc& doc) {
  host::ASFixedRect cropUnion;
  int trim = 0;
  int bleed = 0;
  doc.CountTrimAndBleedBoxes(cropUnion, trim, bleed);
  const int pages = doc.GetPageCount();
  char text[256];
  // Every page must have both boxes. With 10 pages, 10 trim boxes and 7 bleed boxes, the smaller
  // count is reported: 7 out of 10.
  if (settings.UseTrimAndBleed && (trim < pages || bleed < pages)) {
    std::snprintf(text, sizeof text,
                  "Only %d out of %d pages do have trim or bleed box defined.\nPlease turn off 'Use trim and bleed "
                  "boxes' option to avoid unexpected results.",
                  std::min(trim, bleed), pages);
    return text;
  }
  // Creep is limited for saddle binding only; with other bindings its value is not checked here.
  if (settings.IsSaddle()) {
    const host::ASFixed most = MaxCreep(settings);
    if (settings.Creep > most) {
      std::snprintf(text, sizeof text,
                    "The value of the creep is greater than maximum allowed (%3.2f) for the current settings (gutter "
                    "and duplex printing).",
                    host::FixedToDouble(most));
      return text;
    }
  }
  // Filled in by ComputeFrames, which must have run on these settings first. A zero or negative
  // right or top edge means the margins and gutter used up the whole sheet.
  const host::ASFixedRect& frame = settings.SinglePageFrameSize;
  if (frame.right <= 0 || frame.top <= 0) {
    std::ostringstream message;
    message << "The margins and the gutter leave no room for the pages: each frame would be "
            << host::FixedToDouble(frame.right) << " x " << host::FixedToDouble(frame.top) << " points on a sheet of "
            << host::FixedToDouble(RectWidth(settings.OutputSheetSize)) << " x "
            << host::FixedToDouble(RectHeight(settings.OutputSheetSize)) << " points";
    return message.str();
  }
  return std::nullopt;
}

}  // namespace

int RunBooklet(pdf::HeadlessHost& host, const BookletOptions& options, std::ostream& err) {
  std::vector<std::string> assignments;
  std::vector<std::string> inputs;
  for (const std::string& argument : options.arguments) {
    (LooksLikeFile(argument) ? inputs : assignments).push_back(argument);
  }
  if (inputs.size() != 1) {
    err << "leaforax: booklet needs exactly one input file, got " << inputs.size() << "\n";
    return 2;
  }
  PageRange range;
  if (options.pages) {
    if (const auto problem = ParsePageRange(*options.pages, range)) {
      err << "leaforax: " << *problem << "\n";
      return 2;
    }
  }
  BookletSettings settings;
  if (const int refused = ReadSettings(options, assignments, settings, err)) {
    return refused;
  }
  // Checked before the input is opened, so an unusable output path is refused before any layout
  // work is done.
  if (const auto problem = OutputProblem(inputs[0], options.output)) {
    err << "leaforax: " << *problem << "\n";
    return 2;
  }
  const host::PDDoc doc = OpenInput(host, inputs[0], options.passwordFile, err);
  if (doc == nullptr) {
    return 2;
  }
  const host::DocCloser open(host.PDModel(), doc);
  if (const int refused = CheckDocument(host, doc, {}, inputs[0], options.quiet, err)) {
    return refused;
  }
  if (options.pages) {
    // The engine lays out a whole document: the input, held in memory, keeps
    // only the pages of the range, and everything below sees just those.
    PageChoice choice;
    // The range can only be resolved now that the page count is known; its syntax was already
    // checked before the file was opened.
    if (const auto problem = ResolvePageRange(range, host.PDModel().GetNumPages(doc), choice)) {
      err << "leaforax: " << inputs[0] << ": " << *problem << "\n";
      return 2;
    }
    host.DocumentOf(doc)->KeepPages(ChosenPages(choice));
  }
  CAcrobatDoc source(doc, true);
  if (IsRectEmpty(settings.OutputSheetSize)) {
    // As on first use in the desktop host: two of the largest pages side by side.
    host::ASFixedRect cropUnion;
    int trim = 0;
    int bleed = 0;
    source.CountTrimAndBleedBoxes(cropUnion, trim, bleed);
    // One page high and two pages wide: a crop union of 595 x 842 points gives a sheet of 1190 x
    // 842. The union covers only the pages kept by the range.
    settings.OutputSheetSize = {0, RectHeight(cropUnion),
                                host::FloatToFixed(2 * host::FixedToDouble(RectWidth(cropUnion))), 0};
    settings.PaperSizeIndex = BookletSettings::kCustomPaper;
  }
  // Must follow the last change to the sheet size and precede SettingsProblem, which reads the
  // resulting frame.
  ComputeFrames(settings);
  if (const auto problem = SettingsProblem(settings, source)) {
    err << "leaforax: " << inputs[0] << ": " << *problem << "\n";
    return 2;
  }
  HostProgressBar progress(host, options.quiet, options.progress);
  return WriteResult(
      [&] {
        // The new document belongs to this callback, so it has to be written before the callback
        // returns.
        CAcrobatDoc created;
        pdf::ForgetRaisedError();
        // The imposition is not attempted if the new document could not be created; both failures
        // print the same message, followed by the raised cause if there is one.
        if (!created.CreateDocument() || !ImposeBooklet(settings, source, created)) {
          // The progress bar is ended before anything is printed, here and on the success path.
          progress.End();
          PrintFailure(err, "leaforax: ", kImpositionFailed, RaisedCause());
          return false;
        }
        progress.End();
        WriteOutput(host.PDModel(), created.Document(), options.output);
        return true;
      },
      options.output, options.quiet, err);
}

std::string BookletKeysHelp() {
  std::ostringstream out;
  out << "Settings (KEY=VALUE; lengths in points; rectangles as OutputSheetSize.Right=1190):\n";
  // The list comes from the settings code itself, so the help follows the keys, defaults and
  // accepted values defined there.
  for (const SettingKeyInfo& key : ListBookletSettingKeys()) {
    out << "  " << key.key << "=" << key.type << "  (default " << key.defaultValue << ")  " << key.accepted << "\n";
  }
  out << "Without a sheet size the sheet is two of the largest pages side by side.\n"
         "Example:\n"
         "  leaforax booklet in.pdf -o booklet.pdf BindingMethod=1 SignatureSize=8 Gutter=18 AddCropMarks=true\n";
  return out.str();
}

}  // namespace cli

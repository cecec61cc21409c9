// leaforax run and sequence, in process: refusals that write nothing, an
// operation that fails, and a sequence that equals its commands run one after
// the other.

#include "batch/CommandDeclarations.h"
#include "cli/FailureReport.h"
#include "cli/RunCommand.h"
#include "cli/SequenceCommand.h"
#include "fixtures/FixtureBuilder.h"
#include "fixtures/Fixtures.h"
#include "fixtures/RawPdf.h"
#include "host/SmallFile.h"
#include "support/CliRun.h"
#include "support/FifoRead.h"
#include "support/PluginSession.h"
#include "support/ProgramRun.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each page's media box, rotation and decoded content, in order: what the
// operations change.
std::vector<std::string> Pages(const fs::path& file) {
  // The handles taken from the document refer into this QPDF object, so it has to stay alive until
  // the strings are built. processFile throws if the file is missing or unusable, so asking for
  // the pages of an output that was not written fails the calling test.
  QPDF qpdf;
  qpdf.processFile(file.c_str());
  std::vector<std::string> pages;
  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    std::string content;
    QPDFObjectHandle contents = page.getKey("/Contents");
    // /Contents may be one stream or an array of streams. A single value is wrapped in a
    // one-element vector so that one loop handles both, and the pieces are joined in order.
    for (QPDFObjectHandle stream :
         contents.isArray() ? contents.getArrayAsVector() : std::vector<QPDFObjectHandle>{contents}) {
      // A missing /Contents reads as null, which is not a stream, so a blank page yields empty
      // content instead of an error.
      if (stream.isStream()) {
        // Decoding before comparing makes two files equal when they draw the same thing, even if
        // their streams are compressed differently. A stream that cannot be decoded throws here,
        // so files with such a page have to be read with PageContent.
        auto data = stream.getStreamData(qpdf_dl_generalized);
        content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      }
    }
    // getKey looks at the page dictionary itself and not at its parents, so an absent or inherited
    // entry appears as "null". The box comes first, which lets a test check it as a prefix of the
    // string.
    pages.push_back(page.getKey("/MediaBox").unparse() + " " + page.getKey("/Rotate").unparse() + "\n" + content);
  }
  return pages;
}

// The decoded content of one page, which may be next to one that does not decode.
std::string PageContent(const fs::path& file, int index) {
  QPDF qpdf;
  qpdf.processFile(file.c_str());
  std::string content;
  Pl_String sink("content", nullptr, content);
  // The index counts from zero, and at() throws if the output has fewer pages than expected. The
  // content of the chosen page alone goes through the decoder, so a damaged neighbour does no
  // harm.
  QPDFPageObjectHelper(qpdf.getAllPages().at(static_cast<std::size_t>(index))).pipeContents(&sink);
  return content;
}

// Shared setting for the tests that run operations: a plugin session, an output folder named after
// the test, three small inputs and the stream that collects messages. The tests call the command
// functions directly with the session's host, and start the real program just where its log
// matters.
class RunCommand : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
    // session without checking it again.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    // The folder carries the test's name, so tests that use the same file names, such as out.pdf,
    // do not meet each other's files.
    dir_ = testing_support::TestOutputDir(std::string("cli-run-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    for (int i = 0; i < 3; ++i) {
      fixtures::Document doc;
      // The inputs differ in length: input 0 has 4 pages, input 1 has 5 and input 2 has 6. Each
      // page draws its own number, so a change of order shows up in the content that Pages
      // returns.
      for (int page = 0; page < 4 + i; ++page) {
        doc.AddPage({0, 0, 300, 400})
            .Font("F1", "Helvetica")
            .Content("0 0 1 rg 20 20 100 100 re f BT /F1 20 Tf 30 300 Td (page " + std::to_string(page + 1) +
                     ") Tj ET");
      }
      inputs_.push_back(dir_ / ("in-" + std::to_string(i) + ".pdf"));
      doc.Write(inputs_.back());
    }
  }

  // Covers the common case of KEY=VALUE arguments followed by the input. Tests that need a page
  // range, a password file or a settings file fill in RunOptions or call RunCli themselves.
  int Run(std::vector<std::string> arguments, const std::string& output, const char* operation) {
    return testing_support::RunCli(session_, operation, std::move(arguments), output, err_);
  }

  // `operation` on page 3 to the end of `in`, then on page 1 of that, into
  // `out`: the runs that leave page 2 of a three-page document out.
  void RunWithoutPage2(const std::string& operation, const std::vector<std::string>& settings, const fs::path& in,
                       const fs::path& out) {
    cli::RunOptions options;
    options.operation = operation;
    options.quiet = true;
    // The intermediate file takes its name from the final one, so calls with different outputs in
    // the same folder do not overwrite each other's first pass.
    const fs::path later = dir_ / (out.stem().string() + "-later.pdf");
    // The order matters for operations that add pages. If page 1 of three were divided first, the
    // file would hold 1a, 1b, 2, 3, and "3-z" would then take in the old page 2. Working from the
    // back leaves the numbers of the earlier pages unchanged.
    for (const auto& [pages, from, to] : {std::tuple{"3-z", in, later}, std::tuple{"1", later, out}}) {
      // The arguments start afresh in each pass because the input path is appended to them.
      // Without this the second pass would carry two inputs, and a run takes exactly one.
      options.arguments = settings;
      options.arguments.push_back(from.string());
      options.output = to.string();
      options.pages = pages;
      // A fatal assertion leaves this helper but not the test that called it, and it needs a
      // function returning void. After a failed pass the caller goes on and meets the missing
      // output itself.
      ASSERT_EQ(cli::RunOperation(session_.host, session_.host.Batch(), options, err_), 0)
          << pages << ": " << err_.str();
    }
  }

  // Supplies the host and its batch interface to the direct calls of RunOperation and RunSequence.
  testing_support::PluginSession session_;
  fs::path dir_;
  // Written by SetUp; the file at index i has 4 + i pages of 300 by 400 points.
  std::vector<fs::path> inputs_;
  // Receives the messages of the runs. Tests that hand it straight to RunOperation or RunSequence
  // and then compare the whole text, or look for the absence of a word, must empty it first.
  std::ostringstream err_;
};

TEST_F(RunCommand, RefusalsNameTheProblemAndWriteNothing) {
  const std::string in = inputs_[0].string();
  const std::string out = (dir_ / "out.pdf").string();
  struct Case {
    const char* operation;
    std::vector<std::string> arguments;
    std::string output;
    int status;
    std::string message;
  };
  fs::create_directory(dir_ / "folder.pdf");
  // A FIFO without a writer would hold up a plain open for reading, so the refusal has to come
  // from looking at the kind of file. mkfifo fails if the name exists, so the folder must hold no
  // leftovers.
  ASSERT_EQ(::mkfifo((dir_ / "fifo.pdf").c_str(), 0600), 0);
  // StartPage and LastPage count from zero while the messages count from one: LastPage=12 is
  // reported as page 13, and StartPage=2 with LastPage=0 means 3 to 1. Status 1 stands for factors
  // inside the accepted range that the arithmetic still cannot hold, here 1e-320 and 50000. A
  // factor outside the range, such as 1e308, gives 2.
  const std::vector<Case> cases = {
      {"shuffle-pages", {in}, out, 2, "unknown operation 'shuffle-pages'"},
      {"reverse-pages", {(dir_ / "folder.pdf").string()}, out, 2, "folder.pdf: is a directory"},
      {"reverse-pages", {(dir_ / "fifo.pdf").string()}, out, 2, "fifo.pdf: is a FIFO"},
      {"scale-content", {"ScaleX=0.5", "ScaleX=2", in}, out, 2, "ScaleX is given twice"},
      // Factors that would make the content vanish, mirror it or overflow.
      {"scale-content", {"ScaleX=0", in}, out, 2, "\"ScaleX\" takes a number above 0, at most 100000"},
      {"scale-content", {"ScaleX=1e-320", in}, out, 1, "is beyond what page arithmetic holds"},
      {"scale-content", {"ScaleX=-1", in}, out, 2, "\"ScaleX\""},
      {"scale-content", {"ScaleX=1e308", in}, out, 2, "\"ScaleX\""},
      {"scale-content", {"ScaleX=50000", in}, out, 1, "ScaleX=50000 is beyond what page arithmetic holds"},
      // Ranges checked as the dialogs check them; the command line has no current page.
      {"reverse-pages", {"PageSelection=1", in}, out, 2, "PageSelection=1 (the current page) needs a document window"},
      {"reverse-pages",
       {"PageSelection=2", "StartPage=2", "LastPage=0", in},
       out,
       2,
       "Starting page number is greater than ending page number.\nPlease enter a valid page number."},
      {"scale-content",
       {"PageSelection=2", "StartPage=-5", "LastPage=0", in},
       out,
       2,
       "Starting page number is less than 1. Please enter a valid page number."},
      {"scale-content", {"ScaleY=2", in}, out, 2, "does not read 'ScaleY'"},
      {"scale-content", {"Alignment=12", in}, out, 2, "\"Alignment\""},
      {"scale-content", {"ScaleX=half", in}, out, 2, "\"ScaleX\""},
      {"reverse-pages", {"PageSelection=2"}, out, 2, "exactly one input"},
      {"reverse-pages", {in, inputs_[1].string()}, out, 2, "exactly one input"},
      {"reverse-pages", {in}, in, 2, "must not be the input"},
      {"reverse-pages", {(dir_ / "missing.pdf").string()}, out, 2, "no such file"},
      {"reverse-pages",
       {"PageSelection=2", "StartPage=9", "LastPage=12", in},
       out,
       2,
       "Ending page number (13) is greater than number of pages in the document (4).\nPlease enter a valid page "
       "number."},
  };
  // Taken before the first case because one case names the input as its own output, and a write
  // there would not show up in the check for out.pdf.
  const std::string before = testing_support::FileBytes(inputs_[0]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Run(c.arguments, c.output, c.operation), c.status);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    // Nothing removes out.pdf between cases, so if one case wrote it, the cases after it would
    // fail here too. The first failure is the one to look at.
    EXPECT_FALSE(fs::exists(out));
  }
  EXPECT_EQ(testing_support::FileBytes(inputs_[0]), before) << "the input is never changed";
}

// Objects qpdf cannot read as the file holds them would be written as null or
// changed; boxes beyond 16.16 fixed point would be clamped. Either refuses the
// document, naming the page, and writes nothing.
TEST_F(RunCommand, DocumentsASaveWouldSpoilAreRefusedNamingThePage) {
  struct Case {
    const char* name;
    int object;  // the object of RawThreePages replaced
    std::string text;
    std::string message;
  };
  // The dictionary is left open on purpose: each case appends its own entry and closes it.
  // Everything else about the page is ordinary, so the added entry is what causes the refusal.
  const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Contents 6 0 R ";
  // Each entry is well-formed as text but goes past a limit of the reader: 600 nested arrays are
  // too deep, and a number of twenty digits does not fit in 64 bits. The messages name the object
  // that holds the entry.
  const std::vector<Case> cases = {
      {"deep", 4, page + "/PieceInfo << /X " + std::string(600, '[') + std::string(600, ']') + " >> >>",
       "page 2: object 4 0 cannot be read as the file holds it (ignoring excessively deeply nested data structure)"},
      {"wide-integer", 4, page + "/Rotate 99999999999999999999 >>",
       "page 2: object 4 0 cannot be read as the file holds it (error reading object: overflow/underflow converting "
       "99999999999999999999 to 64-bit integer)"},
      {"stream-dictionary", 6, fixtures::RawStream("0 0 1 rg 20 20 100 100 re f", "/Foo 99999999999999999999"),
       "page 1: object 6 0 cannot be read as the file holds it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> objects = fixtures::RawThreePages();
    // Object numbers start at 1 and the vector at 0, so object 4, the second page, sits at index
    // 3. The vector is fetched again for each case, so replacements do not pile up.
    objects[static_cast<std::size_t>(c.object - 1)] = c.text;
    const fs::path in = dir_ / (std::string(c.name) + ".pdf");
    fixtures::WriteRawPdf(in, objects);
    // reverse-pages does not touch page content, yet it must refuse as well, because what would be
    // spoilt is the saved document and not just the part an operation changes.
    for (const char* operation : {"reverse-pages", "scale-content"}) {
      const fs::path out = dir_ / (std::string(c.name) + "-" + operation + ".pdf");
      EXPECT_EQ(Run({in.string()}, out.string(), operation), 1) << operation;
      EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
      EXPECT_FALSE(fs::exists(out)) << operation;
    }
  }

  // Boxes: a transform, or a new page made to a page's size, cannot hold
  // 40000; reordering keeps it exactly.
  std::vector<std::string> objects = fixtures::RawThreePages();
  // Index 3 is object 4, the second page. Its sides of 40000 points exceed 32767, the largest
  // whole number that signed 16.16 fixed point holds.
  objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40000 40000] /Contents 6 0 R >>";
  const fs::path large = dir_ / "large.pdf";
  fixtures::WriteRawPdf(large, objects);
  // Each entry is an operation's name followed by one setting. None of the settings matters in
  // itself; they give the operation something to do so that it reaches the page's size.
  for (const std::vector<std::string>& c :
       std::vector<std::vector<std::string>>{{"scale-content", "ScaleX=0.5"},
                                             {"duplicate-pages", "NumCopies=1"},
                                             {"insert-blank-pages", "InsertAfter=1"}}) {
    SCOPED_TRACE(c[0]);
    const fs::path out = dir_ / ("large-" + c[0] + ".pdf");
    EXPECT_EQ(Run({c[1], large.string()}, out.string(), c[0].c_str()), 1);
    EXPECT_NE(err_.str().find("page 2: its MediaBox [ 0 0 40000 40000 ] is beyond the ±32767 points"),
              std::string::npos)
        << err_.str();
    EXPECT_FALSE(fs::exists(out));
  }
  // Fatal, because the next line reads this output and would throw if it were missing.
  ASSERT_EQ(Run({large.string()}, (dir_ / "large-reversed.pdf").string(), "reverse-pages"), 0) << err_.str();
  // Reversing three pages leaves the second in the middle, at index 1. The first 20 characters of
  // its string are the box and the space after it, so the check covers the exact numbers without
  // the rotation or content.
  EXPECT_EQ(Pages(dir_ / "large-reversed.pdf")[1].substr(0, 20), "[ 0 0 40000 40000 ] ");

  // Content moved beyond the range by a factor the page's size cannot hold.
  EXPECT_EQ(Run({"ScaleX=200", "Alignment=1", inputs_[0].string()}, (dir_ / "far.pdf").string(), "scale-content"), 1);
  // The factor 200 is within the accepted range, but a page 300 points wide scaled by it spans
  // 60000 points, past the 32767 limit. The refusal therefore depends on the page and names it.
  EXPECT_NE(err_.str().find("page 1: scaling by 200 would move its content"), std::string::npos) << err_.str();
}

// A page whose content cannot be decoded stops every command that reads or
// moves content: none passes it over and reports success, each names it.
TEST_F(RunCommand, UnreadableContentStopsContentCommands) {
  // The stream claims to be deflated and is not. The file itself opens normally and the fault
  // appears once the content is decoded, which is the moment these commands have to notice it.
  const fs::path in = dir_ / "undecodable.pdf";
  fixtures::WriteRawPdf(
      in, fixtures::RawPagesOneDrawing(3, 1, fixtures::RawStream("this is not deflated data", "/Filter /FlateDecode")));
  const std::vector<std::vector<std::string>> cases = {
      {"scale-content", "ScaleX=0.5"},
      {"rotate-content", "RotationAngle=30"},
      {"shift-content", "OffsetContent=true", "ShiftX=10"},
      {"shift-content", "Alignment=1"},
      {"change-page-size", "Paper=4", "ScaleContent=true"},
      {"scale-to-margins"},
      {"add-white-margins", "WhiteEdges.Left=36"},
  };
  for (const std::vector<std::string>& c : cases) {
    const std::string operation = c.front();
    // What follows the name is settings. For scale-to-margins there are none, the range is empty,
    // and the input path becomes the sole argument.
    std::vector<std::string> arguments(c.begin() + 1, c.end());
    arguments.push_back(in.string());
    SCOPED_TRACE(::testing::PrintToString(c));
    const fs::path out = dir_ / "out.pdf";
    EXPECT_EQ(Run(arguments, out.string(), operation.c_str()), 1) << err_.str();
    // The leading newline in the expected text requires the cause to start a line of its own after
    // an earlier one, so a cause printed first or run into the alert would not match.
    EXPECT_NE(err_.str().find("\nleaforax: page 2: its content stream cannot be decoded"), std::string::npos)
        << err_.str();
    EXPECT_FALSE(fs::exists(out));
  }
}

// A page the host refuses is named, with its cause, after the operation's
// alert, then the runs that change the other pages; those runs work. The
// log keeps the page and the cause, and a sequence names them too.
TEST_F(RunCommand, AFailureNamesThePageItsCauseAndTheRunsThatLeaveItOut) {
  struct Case {
    const char* name;
    std::string contents;  // what page 2 draws
    std::string cause;
  };
  // Three ways for page 2 to fail: data that does not inflate, a filter the host does not decode,
  // and a /Contents that is a number. The first entry must stay first, because the checks after
  // the loop use cases[0].cause together with the undecodable.pdf it leaves behind.
  const std::vector<Case> cases = {
      {"undecodable", fixtures::RawStream("this is not deflated data", "/Filter /FlateDecode"),
       "page 2: its content stream cannot be decoded (error decoding stream data for object 7 0: stream inflate: "
       "inflate: data: incorrect header check)"},
      {"unknown-filter", fixtures::RawStream("0 0 1 rg 20 20 100 100 re f", "/Filter /DCTDecode"),
       "page 2: its content stream cannot be decoded (its filter /DCTDecode is not one this host decodes)"},
      {"not-a-stream", "42", "page 2: the page's /Contents is neither a stream nor an array of streams"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path in = dir_ / (std::string(c.name) + ".pdf");
    fixtures::WriteRawPdf(in, fixtures::RawPagesOneDrawing(3, 1, c.contents));
    const fs::path out = dir_ / (std::string(c.name) + "-out.pdf");
    EXPECT_EQ(Run({"ScaleX=0.5", in.string()}, out.string(), "scale-content"), 1);
    // The whole output is compared, so the wording, the order of the lines and the absence of
    // further lines all count. With three pages and page 2 failing, the runs to suggest are 3 and
    // then 1.
    EXPECT_EQ(err_.str(), "leaforax: Program error. Operation did not complete succesefully.\nleaforax: " + c.cause +
                              "\nleaforax: to change the other pages, leave page 2 out: run it with --pages 3, then "
                              "on that output with --pages 1\n");
    EXPECT_FALSE(fs::exists(out));
    // The program's own log, in a settings folder no other test process writes.
    const fs::path config = dir_ / (std::string(c.name) + "-config");
    // A real process is started here because the log belongs to the program. The variable
    // redirects its settings folder for this one command, and the single quotes keep paths with
    // spaces in one piece.
    const std::string command = "XDG_CONFIG_HOME='" + config.string() + "' '" +
                                testing_support::LeaforaxProgram().string() + "' run scale-content -q ScaleX=0.5 '" +
                                in.string() + "' -o '" + out.string() + "' 2>/dev/null";
    // std::system returns a wait status and not the exit code, so the code has to be extracted
    // before it is compared.
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    std::string log;
    // The log files found anywhere below the folder are joined, so the check does not depend on
    // where the program puts them. The iterator throws if the program never created the folder.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(config)) {
      if (entry.path().extension() == ".log") {
        log += testing_support::FileBytes(entry.path());
      }
    }
    // The log uses the command's batch name although the run was started with scale-content.
    EXPECT_NE(log.find("KRVO_LeaforaScaleCommand did not complete: " + c.cause), std::string::npos) << log;

    // The runs the hint gives, one after the other.
    const fs::path both = dir_ / (std::string(c.name) + "-both.pdf");
    RunWithoutPage2("scale-content", {"ScaleX=0.5"}, in, both);
    // Indices 0 and 2 are pages 1 and 3. Page 2 is passed over because decoding it would throw.
    for (const int page : {0, 2}) {
      EXPECT_NE(PageContent(both, page), PageContent(in, page)) << "page " << page + 1 << " scaled";
    }
    // The two pages were scaled in separate runs with the same factor, so equal content shows that
    // both runs did the same work.
    EXPECT_EQ(PageContent(both, 0), PageContent(both, 2));
  }

  // An operation that adds pages names the page as the input has it, and the
  // runs, the later pages first, still leave it out.
  const fs::path in = dir_ / "undecodable.pdf";
  // Page 1 has already become two pages when page 2 fails, so the page stands third at that
  // moment. The message gives both numbers, the input's first.
  EXPECT_EQ(Run({in.string()}, (dir_ / "divided.pdf").string(), "divide-pages"), 1);
  EXPECT_NE(err_.str().find("\nleaforax: page 2 (now page 3): its content stream cannot be decoded"), std::string::npos)
      << err_.str();
  // The suggested ranges have to use the input's numbering, since the user will start again from
  // the input. Ranges made from the shifted number would leave out the wrong page.
  EXPECT_NE(err_.str().find("run it with --pages 3, then on that output with --pages 1\n"), std::string::npos)
      << err_.str();
  RunWithoutPage2("divide-pages", {}, in, dir_ / "divided.pdf");
  QPDF divided;
  divided.processFile((dir_ / "divided.pdf").c_str());
  // Two halves of page 1, the untouched page 2 and two halves of page 3 make five.
  EXPECT_EQ(divided.getAllPages().size(), 5U) << "pages 1 and 3 divided in two";

  // A range the run was given is the user's to narrow.
  cli::RunOptions ranged;
  ranged.operation = "scale-content";
  ranged.arguments = {"ScaleX=0.5", (dir_ / "undecodable.pdf").string()};
  ranged.output = (dir_ / "ranged.pdf").string();
  // The range includes the damaged page, so the run fails as before. The hint may not offer fixed
  // ranges now, since those would reach pages the user had not asked for.
  ranged.pages = "2-3";
  ranged.quiet = true;
  EXPECT_EQ(cli::RunOperation(session_.host, session_.host.Batch(), ranged, err_), 1);
  EXPECT_NE(err_.str().find(cases[0].cause +
                            "\nleaforax: to change the other pages, leave page 2 out of the page range it runs on\n"),
            std::string::npos)
      << err_.str();

  // A sequence names the step, then the page and the cause.
  const fs::path sequenceFile = dir_ / "steps.json";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the sequence reads it. A named stream would need an explicit close.
  std::ofstream(sequenceFile) << R"({"steps": [{"command": "reverse-pages"}, {"command": "scale-content"}]})";
  cli::SequenceOptions options;
  options.sequenceFile = sequenceFile.string();
  options.inputs = {(dir_ / "undecodable.pdf").string()};
  options.outDir = (dir_ / "done").string();
  options.quiet = true;
  EXPECT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), options, err_), 1);
  // Reversed first, the damaged page is still the second.
  const std::string prefix = "leaforax: " + options.inputs[0] + ": ";
  // Each line of a sequence's report begins with the input it concerns, because one sequence can
  // take several inputs. The advice speaks of the step's page range, as the steps carry their
  // ranges in the file.
  EXPECT_NE(err_.str().find(prefix +
                            "step 2 (KRVO_LeaforaScaleCommand): Program error. Operation did not complete "
                            "succesefully.; nothing written\n" +
                            prefix + cases[0].cause + "\n" + prefix +
                            "to change the other pages, give the step a page range that leaves that page out\n"),
            std::string::npos)
      << err_.str();
  EXPECT_FALSE(fs::exists(dir_ / "done" / "undecodable.pdf"));
}

// A step that found nothing to do on the document as the earlier steps left it
// says why after the alert.
TEST_F(RunCommand, ASequenceStepThatFindsNoPagesSaysWhy) {
  const fs::path in = dir_ / "three.pdf";
  // The drawing is an ordinary one, so the steps below fail because of their page ranges and not
  // because of the content.
  fixtures::WriteRawPdf(in, fixtures::RawPagesOneDrawing(3, 0, fixtures::RawStream("0 0 1 rg 20 20 100 100 re f")));
  struct Case {
    const char* name;
    const char* steps;
    std::string said;
  };
  // StartPage counts from zero: 3 is page 4 of a three-page document. In the second case
  // duplication has made six pages, so StartPage 6 is page 7 and the message must give 6 as the
  // count, not the input's 3. In the third, pages 1 to 3 would go after a page within that same
  // range.
  const std::vector<Case> cases = {
      {"beyond", R"({"command": "scale-content", "Params": {"PageSelection": 2, "StartPage": 3, "LastPage": 4}})",
       "step 1 (KRVO_LeaforaScaleCommand): Program error. Operation did not complete succesefully.; nothing written\n"
       "its page range begins at page 4, after the last page (the document has 3 pages at this step)\n"},
      // The first step doubles the pages: the count is the one the step found.
      {"after-an-earlier-step",
       R"({"command": "duplicate-pages", "Params": {"NumCopies": 1}},
          {"command": "scale-content", "Params": {"PageSelection": 2, "StartPage": 6, "LastPage": 7}})",
       "step 2 (KRVO_LeaforaScaleCommand): Program error. Operation did not complete succesefully.; nothing "
       "written\nits page range begins at page 7, after the last page (the document has 6 pages at this step)\n"},
      {"refused-for-the-count",
       R"({"command": "move-pages", "Params": {"StartPage": 0, "LastPage": 2, "InsertAfter": 1}})",
       "step 1 (KRVO_LeaforaMovePagesCommand): Can't move pages according to current settings. Operation did not "
       "complete succesefully.; nothing written\nDestination page number is inside the page range (1 - 3) that you "
       "want to move.\nCan't move pages according to the current settings.\nPlease select a different destination "
       "page.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path sequenceFile = dir_ / (std::string(c.name) + ".json");
    std::ofstream(sequenceFile) << R"({"steps": [)" << c.steps << "]}";
    cli::SequenceOptions options;
    options.sequenceFile = sequenceFile.string();
    options.inputs = {in.string()};
    options.outDir = (dir_ / c.name).string();
    options.quiet = true;
    // RunSequence gets the stream directly and the whole text is compared below, so the messages
    // of the previous case have to go.
    err_.str("");
    EXPECT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), options, err_), 1);
    const std::string prefix = "leaforax: " + in.string() + ": ";
    std::string expected;
    // The table holds the lines without the input's name; the loop puts it in front of each line
    // that should carry it and restores the newline that getline removes.
    std::istringstream said(c.said);
    for (std::string line; std::getline(said, line);) {
      // Every line but the continuations of the multi-line refusal.
      const bool continues =
          line.starts_with("Can't move pages according to the current") || line.starts_with("Please");
      expected += (continues ? "" : prefix) + line + "\n";
    }
    EXPECT_EQ(err_.str(), expected);
    EXPECT_FALSE(fs::exists(dir_ / c.name / "three.pdf"));

    // The program's own log says it after the step's name.
    const fs::path config = dir_ / (std::string(c.name) + "-config");
    // The same sequence is run again as a process of its own, with its settings folder under the
    // test's folder, because the log is written by the program.
    const std::string command = "XDG_CONFIG_HOME='" + config.string() + "' '" +
                                testing_support::LeaforaxProgram().string() + "' sequence -q '" +
                                sequenceFile.string() + "' '" + in.string() + "' --out-dir '" +
                                (dir_ / c.name).string() + "' 2>/dev/null";
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 1);
    // Drops the first line, which names the step and carries the alert, and keeps the reason. The
    // log is then searched for the first line of that reason, which is enough for the refusal that
    // spans several lines.
    const std::string cause = c.said.substr(c.said.find('\n') + 1);
    const std::string log = testing_support::FileBytes(config / "Korvello" / "Leaforax" / "Leafora.log");
    EXPECT_NE(log.find(" did not complete: " + cause.substr(0, cause.find('\n'))), std::string::npos) << log;
  }
}

// The runs that leave one page out, from either end and the middle.
TEST(FailureReport, PagesWithoutOnePage) {
  struct Case {
    int page;  // one-based
    int count;
    std::string runs;
  };
  // With pages on both sides the later run comes first, as for page 5 of 9: 6-z, then 1-4. A side
  // with a single page is given as one number, so page 1 of 2 leaves "2". A document of one page
  // leaves nothing to run on, hence the empty string.
  const std::vector<Case> cases = {
      {1, 3, "--pages 2-z"},
      {3, 3, "--pages 1-2"},
      {2, 3, "--pages 3, then on that output with --pages 1"},
      {5, 9, "--pages 6-z, then on that output with --pages 1-4"},
      {1, 2, "--pages 2"},
      {1, 1, ""},
  };
  for (const Case& c : cases) {
    // The table counts pages from one, as users do, while PagesWithout takes a zero-based index.
    EXPECT_EQ(cli::PagesWithout(c.page - 1, c.count), c.runs) << c.page << " of " << c.count;
  }
}

// The document is encrypted with an owner password, and opening it without that password does not
// grant editing. Each declared command has to refuse it, and the same kind of run has to work once
// the password is given.
TEST_F(RunCommand, ChangesNeedTheEditingPermissionOrTheOwnerPassword) {
  const fs::path in = dir_ / "owner.pdf";
  fixtures::FindFixture("encrypted-owner")->build({}).Write(in);
  const fs::path out = dir_ / "out.pdf";
  // Looping over the declarations means that a command added there is covered without a change
  // here. No settings are passed, so the permission has to be what stops each command, ahead of
  // any complaint about its settings.
  for (const CommandDeclaration& declaration : CommandDeclarations()) {
    const char* operation = declaration.runName;
    EXPECT_EQ(Run({in.string()}, out.string(), operation), 1) << operation;
    EXPECT_NE(err_.str().find("Security settings do not permit document editing."), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(out));
  }
  // The password is followed by a line break, as an editor would leave it, and the run below must
  // still accept it.
  std::ofstream(dir_ / "owner.txt") << fixtures::kOwnerPassword << "\n";
  cli::RunOptions options;
  options.operation = "reverse-pages";
  options.arguments = {in.string()};
  options.output = out.string();
  options.passwordFile = (dir_ / "owner.txt").string();
  options.quiet = true;
  EXPECT_EQ(cli::RunOperation(session_.host, session_.host.Batch(), options, err_), 0) << err_.str();
}

TEST_F(RunCommand, RepairedInputIsSaidButStillWritten) {
  // A cross-reference table that points nowhere: qpdf rebuilds it.
  std::vector<std::string> objects = fixtures::RawThreePages();
  const fs::path good = dir_ / "good.pdf";
  fixtures::WriteRawPdf(good, objects);
  std::string bytes = testing_support::FileBytes(good);
  // The searched text is 10 characters long, so the replacement starts at the first digit of the
  // offset. Three characters are swapped for three, so the length of the file stays the same and
  // the pointer is the one thing that changes.
  bytes.replace(bytes.rfind("startxref\n") + 10, 3, "999");
  const fs::path damaged = dir_ / "damaged.pdf";
  std::ofstream(damaged, std::ios::binary) << bytes;

  cli::RunOptions options;
  options.operation = "reverse-pages";
  options.arguments = {damaged.string()};
  options.output = (dir_ / "out.pdf").string();
  EXPECT_EQ(cli::RunOperation(session_.host, session_.host.Batch(), options, err_), 0) << err_.str();
  // The match stops at the opening bracket, which leaves the detail after it free to vary.
  EXPECT_NE(err_.str().find("damaged.pdf: input was damaged and repaired; check the result ("), std::string::npos)
      << err_.str();
  // The repair must not lose pages: all three of the original are in the output.
  EXPECT_EQ(Pages(dir_ / "out.pdf").size(), 3U);

  // The first run's message contains the word "repaired". If it stayed in the stream, the check on
  // the undamaged file would find it.
  err_.str("");
  options.arguments = {good.string()};
  options.output = (dir_ / "clean.pdf").string();
  EXPECT_EQ(cli::RunOperation(session_.host, session_.host.Batch(), options, err_), 0) << err_.str();
  EXPECT_EQ(err_.str().find("repaired"), std::string::npos) << err_.str();
}

// Settings files and sequence steps meet the checks KEY=VALUE meets, with the
// file, the step and the key named.
TEST_F(RunCommand, SettingsFilesAndStepsAreCheckedLikeKeyValues) {
  const fs::path settings = dir_ / "settings.json";
  const fs::path out = dir_ / "out.pdf";
  struct Case {
    const char* json;
    std::string message;
  };
  // The first four fail on the file: a wrong type, a value outside 0 to 2, an unknown key and a
  // number too large for a double, whose limit is about 1.8e308. The last is a permitted value
  // that cannot be used without a window, so it has to be refused in the same words as on the
  // command line.
  const std::vector<Case> cases = {
      {R"({"ScaleX": "half"})", "settings.json: Setting \"ScaleX\" takes a number above 0"},
      {R"({"PageSelection": 7})", "settings.json: Setting \"PageSelection\" takes an integer from 0 to 2"},
      {R"({"Colour": 1})", "settings.json: Unknown setting \"Colour\""},
      {R"({"ScaleX": 1e400})", "unusable JSON: number overflow parsing '1e400'"},
      {R"({"PageSelection": 1})", "PageSelection=1 (the current page) needs a document window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The file is truncated on each opening, so one path serves every case.
    std::ofstream(settings) << c.json;
    EXPECT_EQ(testing_support::RunCli(session_, "scale-content", {inputs_[0].string()}, out, err_, settings.string()),
              2);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    // The JSON library starts its messages with this tag; the user should see the reason without
    // it.
    EXPECT_EQ(err_.str().find("[json.exception"), std::string::npos) << err_.str();
    EXPECT_FALSE(fs::exists(out));
  }

  const fs::path sequenceFile = dir_ / "steps.json";
  // The first step is valid and the second is not. Status 2 and the missing output show that a
  // faulty later step stops the sequence without a result from the earlier one being left behind.
  std::ofstream(sequenceFile) << R"({"steps": [{"command": "reverse-pages"},
      {"command": "scale-content", "Params": {"ScaleX": true}}]})";
  cli::SequenceOptions sequence;
  sequence.sequenceFile = sequenceFile.string();
  sequence.inputs = {inputs_[0].string()};
  sequence.outDir = (dir_ / "done").string();
  sequence.quiet = true;
  err_.str("");
  EXPECT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), sequence, err_), 2);
  EXPECT_NE(err_.str().find("steps.json: step 2 (scale-content): Setting \"ScaleX\" takes a number above 0, at "
                            "most 100000, not true"),
            std::string::npos)
      << err_.str();
  EXPECT_FALSE(fs::exists(dir_ / "done" / inputs_[0].filename()));
}

TEST_F(RunCommand, SequenceRefusesInputsThatWouldShareAnOutput) {
  // Outputs take the file name of their input, so two files called same.pdf in different folders
  // would both become done/same.pdf, and the second would replace the first.
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  fs::copy_file(inputs_[0], dir_ / "a" / "same.pdf");
  fs::copy_file(inputs_[1], dir_ / "b" / "same.pdf");
  const fs::path sequenceFile = dir_ / "steps.json";
  std::ofstream(sequenceFile) << R"({"steps": [{"command": "reverse-pages"}]})";
  cli::SequenceOptions options;
  options.sequenceFile = sequenceFile.string();
  options.inputs = {(dir_ / "a" / "same.pdf").string(), (dir_ / "b" / "same.pdf").string()};
  options.outDir = (dir_ / "done").string();
  options.quiet = true;
  EXPECT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), options, err_), 2);
  EXPECT_NE(err_.str().find((dir_ / "a" / "same.pdf").string() + " and " + (dir_ / "b" / "same.pdf").string() +
                            " would both be written as"),
            std::string::npos)
      << err_.str();
  // Neither input may be written: a refusal after the first output would leave half the work done.
  EXPECT_FALSE(fs::exists(dir_ / "done" / "same.pdf"));
}

TEST_F(RunCommand, BatchNamesAndShortNamesRunTheSameOperation) {
  // Zero-based 1 to 2 means pages 2 and 3. The assertions are fatal because both outputs are read
  // afterwards.
  ASSERT_EQ(Run({"PageSelection=2", "StartPage=1", "LastPage=2", inputs_[0].string()}, (dir_ / "a.pdf").string(),
                "reverse-pages"),
            0)
      << err_.str();
  ASSERT_EQ(Run({"PageSelection=2", "StartPage=1", "LastPage=2", inputs_[0].string()}, (dir_ / "b.pdf").string(),
                "KRVO_LeaforaReversePageOrderCommand"),
            0)
      << err_.str();
  const std::vector<std::string> original = Pages(inputs_[0]);
  const std::vector<std::string> reversed = Pages(dir_ / "a.pdf");
  // The two middle pages change places and the outer two stay, which shows that the range was
  // obeyed as well as the order reversed.
  EXPECT_EQ(reversed, (std::vector<std::string>{original[0], original[2], original[1], original[3]}));
  EXPECT_EQ(Pages(dir_ / "b.pdf"), reversed);
}

TEST_F(RunCommand, SequenceEqualsItsCommandsOneAfterTheOther) {
  const fs::path sequenceFile = dir_ / "steps.json";
  std::ofstream(sequenceFile) << R"({"steps": [
      {"command": "KRVO_LeaforaScaleCommand", "Params": {"ScaleX": 0.5, "Alignment": 1}},
      {"command": "reverse-pages"}]})";
  cli::SequenceOptions options;
  options.sequenceFile = sequenceFile.string();
  options.outDir = (dir_ / "done").string();
  options.quiet = true;
  // The inputs have 4, 5 and 6 pages, so the comparison covers documents with and without a middle
  // page.
  for (const fs::path& input : inputs_) {
    options.inputs.push_back(input.string());
  }
  ASSERT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), options, err_), 0) << err_.str();

  for (const fs::path& input : inputs_) {
    SCOPED_TRACE(input.filename().string());
    const fs::path half = dir_ / ("half-" + input.filename().string());
    const fs::path both = dir_ / ("both-" + input.filename().string());
    // The same two steps as in the sequence file, with the result of the first saved and read
    // again as the input of the second.
    ASSERT_EQ(Run({"ScaleX=0.5", "Alignment=1", input.string()}, half.string(), "scale-content"), 0) << err_.str();
    ASSERT_EQ(Run({half.string()}, both.string(), "reverse-pages"), 0) << err_.str();
    // Boxes, rotation and decoded content are compared, not the bytes, so the files may differ in
    // how they are stored.
    EXPECT_EQ(Pages(dir_ / "done" / input.filename()), Pages(both));
  }

  // The options are used again with the sequence file overwritten. The outputs of the successful
  // sequence are still in the folder, so the status and the message are what can be checked here.
  std::ofstream(sequenceFile) << R"({"steps": [{"command": "KRVO_Nothing"}]})";
  EXPECT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), options, err_), 2);
  EXPECT_NE(err_.str().find("KRVO_Nothing"), std::string::npos) << err_.str();

  // Its result may be a new document, which a step cannot place.
  std::ofstream(sequenceFile) << R"({"steps": [{"command": "repeat-content"}]})";
  EXPECT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), options, err_), 2);
  EXPECT_NE(err_.str().find("run it with 'leaforax run repeat-content'"), std::string::npos) << err_.str();
}

TEST_F(RunCommand, SettingsAndSequenceFilesThatAreNotSmallRegularFilesAreRefusedNamingThemOnce) {
  const fs::path out = dir_ / "out.pdf";
  const fs::path outDir = dir_ / "done";
  // The messages of `run --settings FILE` and of `sequence FILE`.
  const auto refusals = [&](const fs::path& file) {
    // Each command writes to a stream of its own, so the strings returned hold exactly what one
    // command said, and a file named twice can be told from one named by two commands.
    cli::RunOptions run;
    run.operation = "reverse-pages";
    run.arguments = {inputs_[0].string()};
    run.output = out.string();
    run.settingsFile = file.string();
    run.quiet = true;
    std::ostringstream runErr;
    EXPECT_EQ(cli::RunOperation(session_.host, session_.host.Batch(), run, runErr), 2);
    cli::SequenceOptions sequence;
    sequence.sequenceFile = file.string();
    sequence.inputs = {inputs_[0].string()};
    sequence.outDir = outDir.string();
    sequence.quiet = true;
    std::ostringstream sequenceErr;
    EXPECT_EQ(cli::RunSequence(session_.host, session_.host.Batch(), sequence, sequenceErr), 2);
    return std::vector<std::string>{runErr.str(), sequenceErr.str()};
  };

  const fs::path folder = dir_ / "folder.json";
  fs::create_directory(folder);
  const fs::path large = dir_ / "large.json";
  // Trailing spaces are allowed in JSON, so the content is valid and the size alone is at fault:
  // the limit plus the two characters of the braces, which is the number the message has to give.
  std::ofstream(large, std::ios::binary) << "{}" << std::string(host::kMaxSettingsFileBytes, ' ');
  const fs::path fifo = dir_ / "fifo.json";
  std::vector<std::string> fifoMessages;
  // The refusals are gathered inside the helper because a command that tried to read would wait
  // for a writer. If that happens the test stops here, since the messages may not have been filled
  // in.
  ASSERT_TRUE(testing_support::ReadsFifoWithoutBlocking(fifo, [&] { fifoMessages = refusals(fifo); }))
      << "reading waited for a writer";

  struct Case {
    fs::path file;
    std::vector<std::string> messages;
    std::string problem;
  };
  const Case cases[] = {
      {folder, refusals(folder), "' is a directory\n"},
      {large, refusals(large), "' is too large to read: " + std::to_string(host::kMaxSettingsFileBytes + 2) + " bytes"},
      {fifo, fifoMessages, "' is not a regular file\n"},
  };
  for (const Case& c : cases) {
    for (const std::string& message : c.messages) {
      SCOPED_TRACE(message);
      // The problem text begins with the quote that closes the path, so the path has to be
      // followed at once by the reason.
      EXPECT_TRUE(message.starts_with("leaforax: '" + c.file.string() + c.problem));
      // The first and the last occurrence are the same position just when the path appears once.
      // If it were missing the two would also be equal, but the check above would already have
      // failed.
      EXPECT_EQ(message.find(c.file.string()), message.rfind(c.file.string())) << "the file is named once";
    }
  }
  EXPECT_FALSE(fs::exists(out));
  // The sequence would have named its output after the input, so this path is where a result would
  // appear.
  EXPECT_FALSE(fs::exists(outDir / inputs_[0].filename()));
}

}  // namespace

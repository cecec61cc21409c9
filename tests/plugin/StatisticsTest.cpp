// Document statistics on files built with qpdf: the counting rules, the rows of
// the three reports and the lines a saved report holds.

#include "analysis/DocumentStatistics.h"
#include "docmodel/AcrobatDoc.h"
#include "fixtures/Fixtures.h"
#include "settings/OperationSettings.h"
#include "shell/StatisticsCommands.h"
#include "support/PluginSession.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fixtures::Document;

// The value of the row labelled `label`; fails when there is none.
std::string Value(const Report& report, const std::string& label) {
  // Takes the first row with the label, so a second row with the same label would go unnoticed.
  // Tests that care about order or duplicates compare the whole report instead.
  for (const ReportRow& row : report) {
    if (row.label == label) {
      return row.value;
    }
  }
  // Records the failure without stopping the test, and the empty result then usually fails the
  // caller's comparison too.
  ADD_FAILURE() << "no row " << label;
  return {};
}

// GoogleTest makes a new object of this class for each test, so the host session, its page units
// and the output folder start afresh.
class Statistics : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a loaded
    // plugin.
    ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
    dir_ = testing_support::TestOutputDir(std::string("statistics-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  fs::path Write(Document& doc, const std::string& name) {
    const fs::path path = dir_ / name;
    doc.Write(path);
    return path;
  }

  // Builds the catalogue document anew and names the file after the fixture. That name later
  // serves as a row label, as in "outlines.pdf".
  fs::path WriteFixture(const std::string& name) {
    Document doc = fixtures::FindFixture(name)->build({});
    return Write(doc, name + ".pdf");
  }

  // Opens the file from disk on each call, so the results reflect the written PDF and the page
  // units set at that moment. The checks are EXPECT and not ASSERT because a fatal assertion can't
  // be used in a function that returns a value.
  DocumentStatistics Compute(const fs::path& path) {
    CAcrobatDoc doc;
    EXPECT_TRUE(doc.OpenFile(path.string()));
    DocumentStatistics stats;
    EXPECT_TRUE(ComputeDocumentStatistics(OperationSettings(), doc, stats));
    return stats;
  }

  testing_support::PluginSession session_;
  fs::path dir_;
};

TEST_F(Statistics, WithoutDocumentNothingIsComputed) {
  // A document object on which OpenFile was not called.
  const CAcrobatDoc none;
  DocumentStatistics stats;
  EXPECT_FALSE(ComputeDocumentStatistics(OperationSettings(), none, stats));
}

// Every kind of annotation in one place: links, text and free text (both text
// annotations), the markup kinds, stamps, and ink and square, which count only
// in the total; a file attachment annotation adds to the attached files.
TEST_F(Statistics, AnnotationsAreCountedByKind) {
  // The annotations are spread over two pages to show that the counts are summed across pages.
  // Eight on the first and four on the second give the total of 12, and Text, FreeText and the
  // second page's Text give 3 text annotations. The Popup, like ink and square, shows up in the
  // total alone.
  Document doc;
  fixtures::Page first = doc.AddPage(fixtures::kLetter);
  fixtures::Page second = doc.AddPage(fixtures::kLetterLandscape);
  for (const char* subtype : {"Link", "Link", "Text", "FreeText", "Highlight", "Underline", "StrikeOut", "Stamp"}) {
    first.Annotate(Document::Parse(std::string("<< /Subtype /") + subtype + " /Rect [10 10 50 50] >>"));
  }
  for (const char* subtype : {"Ink", "Square", "Text", "Popup"}) {
    second.Annotate(Document::Parse(std::string("<< /Subtype /") + subtype + " /Rect [10 10 50 50] >>"));
  }
  const DocumentStatistics stats = Compute(Write(doc, "annotations.pdf"));
  EXPECT_EQ(stats.pages, 2);
  EXPECT_EQ(stats.annotations, 12);
  EXPECT_EQ(stats.links, 2);
  EXPECT_EQ(stats.textAnnotations, 3);
  EXPECT_EQ(stats.highlights, 1);
  EXPECT_EQ(stats.underlines, 1);
  EXPECT_EQ(stats.strikeouts, 1);
  EXPECT_EQ(stats.rubberStamps, 1);
  EXPECT_EQ(stats.attachedFiles, 0);
}

// Two embedded files and an annotation attaching one of them: three, nothing
// merged.
TEST_F(Statistics, AttachedFilesAddTheNameTreeAndTheAnnotations) {
  Document doc;
  fixtures::Page page = doc.AddPage(fixtures::kLetter);
  doc.Attach("a.txt", "first\n", "text/plain", "first file").Attach("b.txt", "second\n", "text/plain", "second file");
  QPDFObjectHandle annotation = Document::Parse("<< /Subtype /FileAttachment /Rect [10 10 30 30] >>");
  // The annotation carries a file of the same name and content as one in the name tree, which is
  // the case where merging would give 2 instead of 3.
  annotation.replaceKey("/FS", doc.Filespec("a.txt", "first\n", "text/plain", "first file"));
  page.Annotate(annotation);
  const DocumentStatistics stats = Compute(Write(doc, "attached.pdf"));
  EXPECT_EQ(stats.attachedFiles, 3);
  // The two files of the name tree are not annotations, so they leave this count at 1.
  EXPECT_EQ(stats.annotations, 1);
}

// The fixtures of the catalogue, each with the facts it was built to show.
TEST_F(Statistics, CatalogueFixturesGiveTheirCounts) {
  struct Case {
    const char* fixture;
    // A pointer to member lets one loop check a different counter in each row of the table.
    int DocumentStatistics::*field;
    int expected;
  };
  const Case cases[] = {
      {"acroform", &DocumentStatistics::formFields, 5},  // the radio group counts once, for its two widgets
      {"acroform", &DocumentStatistics::annotations, 6},
      {"outlines", &DocumentStatistics::bookmarks, 9},
      {"outlines", &DocumentStatistics::pages, 6},
      {"threads", &DocumentStatistics::threads, 2},
      {"embedded-files", &DocumentStatistics::attachedFiles, 3},
      {"named-destinations", &DocumentStatistics::destinations, 3},  // the catalog's old /Dests is no name tree
      {"annotations", &DocumentStatistics::links, 1},
      {"annotations", &DocumentStatistics::textAnnotations, 2},
      {"annotations", &DocumentStatistics::highlights, 1},
      {"annotations", &DocumentStatistics::attachedFiles, 1},
      {"sample", &DocumentStatistics::formFields, 0},
  };
  for (const Case& c : cases) {
    // The fixture is written and opened again for each row, even when two rows name the same one,
    // so the rows don't depend on each other.
    const DocumentStatistics stats = Compute(WriteFixture(c.fixture));
    // The dot binds tighter than the pointer-to-member operator, so this reads as the field of
    // stats that c.field points to.
    EXPECT_EQ(stats.*c.field, c.expected) << c.fixture;
  }
}

TEST_F(Statistics, CurrentFileReportRows) {
  Document doc;
  doc.AddPage(fixtures::kLetter).Annotate(Document::Parse("<< /Subtype /Text /Rect [10 10 50 50] >>"));
  doc.AddPage(fixtures::kLetter);
  doc.Title("Quarterly figures");
  const fs::path path = Write(doc, "report.pdf");
  // Must come before Compute: the page size is converted while the statistics are gathered, not
  // when the report is made.
  session_.host.View().SetPageUnits(1);
  DocumentStatistics stats = Compute(path);
  // The headless host's page units are inches: 612 x 792 points are 8.5 x 11,
  // both cut to whole units.
  EXPECT_EQ(stats.pageWidth, 8);
  EXPECT_EQ(stats.pageHeight, 11);
  // Size and version are overwritten with fixed values, since those of the file just written
  // depend on how it was saved.
  stats.fileSize = 1234567;
  stats.versionMajor = 1;
  stats.versionMinor = 7;
  // The unit text is passed in and merely printed after the numbers. It has to match the unit that
  // was set on the host.
  const Report report = CurrentFileReport(stats, "in");
  // The order of the rows is part of the check. Document information that is missing still gets
  // its row, with an empty value. The producer is taken from the statistics because its text is
  // not fixed by this test.
  const Report expected{
      {"Number of files:", "1"},
      {"File version:", "1.7 (Acrobat 8.x)"},
      {"File size:", "1.23 MB (1234567 bytes)"},
      {"Fast web view:", "No"},
      {"Page size:", "8 x 11 in"},
      {"Number of pages:", "2"},
      {"Number of threads:", "0"},
      {"Number of form fields:", "0"},
      {"Number of bookmarks:", "0"},
      {"Total number of annotations:", "1"},
      {"Number of links:", "0"},
      {"Number of text annotations:", "1"},
      {"Number of highlights:", "0"},
      {"Number of strikeouts:", "0"},
      {"Number of underlines:", "0"},
      {"Number of rubber stamps:", "0"},
      {"Number of attached files:", "0"},
      {"Number of destinations:", "0"},
      {"Title:", "Quarterly figures"},
      {"Keywords:", ""},
      {"Subject:", ""},
      {"Producer:", stats.information.at("Producer")},
      {"Author:", ""},
      {"Creator:", ""},
  };
  EXPECT_EQ(report, expected);
  // Without this, an empty producer would match itself in the comparison above and pass.
  EXPECT_FALSE(stats.information.at("Producer").empty());
}

TEST_F(Statistics, PageSizeFollowsTheUnit) {
  struct Case {
    int hostUnits;  // the host's preference: 0 points, 1 inches, 2 millimetres
    int width, height;
  };
  // An A4 page, 595 x 842 points.
  const Case cases[] = {{0, 595, 842}, {1, 8, 11}, {2, 209, 297}};
  Document doc;
  // The fractions show where the cut is made. 595.9 points are 210.2 mm, which would give 210, but
  // 595 points are 209.9 mm, which gives the expected 209. In inches, 595 / 72 is 8.26 and 842 /
  // 72 is 11.69, cut to 8 and 11.
  doc.AddPage({0, 0, 595.9, 842.5});
  const fs::path path = Write(doc, "a4.pdf");
  for (const Case& c : cases) {
    // The same file is measured under three units, so the unit has to be set before each Compute.
    session_.host.View().SetPageUnits(c.hostUnits);
    const DocumentStatistics stats = Compute(path);
    EXPECT_EQ(stats.pageWidth, c.width) << c.hostUnits;
    EXPECT_EQ(stats.pageHeight, c.height) << c.hostUnits;
  }
}

TEST_F(Statistics, FileSizeAndVersionTexts) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  };
  // Megabytes are decimal: 1234567 / 1000000 rounds to 1.23, while dividing by 1024 * 1024 would
  // give 1.18. The last size is above 4294967295, so a count squeezed into 32 bits would show up
  // here.
  for (const Case& c : {Case{1234567, "1.23 MB (1234567 bytes)"}, Case{0, "0.00 MB (0 bytes)"},
                        Case{5000000000ULL, "5000.00 MB (5000000000 bytes)"}}) {
    EXPECT_EQ(FormatFileSize(c.bytes), c.text);
  }
  DocumentStatistics stats;
  stats.versionMajor = 2;
  stats.versionMinor = 0;
  EXPECT_EQ(Value(CurrentFileReport(stats, "mm"), "File version:"), "2.0 (Acrobat 1.x)");
}

TEST_F(Statistics, MultipleFilesReportSumsAndListsEachFile) {
  DocumentStatistics total;
  total.fileSize = 3000;
  total.pages = 5;
  total.annotations = 4;
  // The sums are printed as given in total and are not added up again from the list, which
  // supplies the number of files and the lines at the end. 3000 bytes are 0.003 MB and print as
  // 0.00. One page is "1 page", four are "4 pages".
  const Report report = MultipleFilesReport(total, {{"one.pdf", 1, 1000, 0}, {"four.pdf", 4, 2000, 0}});
  const Report expected{
      {"Number of files:", "2"},         {"Total file size:", "0.00 MB (3000 bytes)"},
      {"Number of pages:", "5"},         {"Number of threads:", "0"},
      {"Number of form fields:", "0"},   {"Number of bookmarks:", "0"},
      {"Number of annotations:", "4"},   {"Number of attached files:", "0"},
      {"Number of destinations:", "0"},  {"Page counts:", ""},
      {"one.pdf", "1 page, 1000 bytes"}, {"four.pdf", "4 pages, 2000 bytes"},
  };
  EXPECT_EQ(report, expected);
}

TEST_F(Statistics, WordCountReportSaysWordOnlyForOne) {
  // Here the totals do come from the list: 1 + 250 + 0 words and 3 + 1 + 2 pages. Zero takes the
  // plural "words", and pages are written "page(s)" whatever their number.
  const Report report = WordCountReport({{"single.pdf", 3, 0, 1}, {"many.pdf", 1, 0, 250}, {"none.pdf", 2, 0, 0}});
  const Report expected{
      {"Number of files:", "3"},           {"Total word count:", "251"},
      {"Total page count:", "6"},          {"Input files:", ""},
      {"single.pdf", "1 word, 3 page(s)"}, {"many.pdf", "250 words, 1 page(s)"},
      {"none.pdf", "0 words, 2 page(s)"},
  };
  EXPECT_EQ(report, expected);
}

TEST_F(Statistics, SavedReportLines) {
  // The four rows cover the joining rules. A label ending in a colon gets no second one, one
  // without gets it added, an empty label gets no colon but keeps the space, and an empty value
  // leaves the space at the end of the line. The last line is ended by CR LF as well.
  const Report report{{"Number of pages:", "12"}, {"file.pdf", "3 pages, 100 bytes"}, {"", "alone"}, {"a", ""}};
  EXPECT_EQ(ReportText(report), "Number of pages: 12\r\nfile.pdf: 3 pages, 100 bytes\r\n alone\r\na: \r\n");
}

// Files that do not open are left out of the multiple-file report; the others
// are summed.
TEST_F(Statistics, MultipleFilesSkipWhatDoesNotOpen) {
  const fs::path outlines = WriteFixture("outlines");
  const fs::path sample = WriteFixture("sample");
  const fs::path locked = WriteFixture("encrypted-user");
  const fs::path garbage = dir_ / "garbage.pdf";
  // The temporary stream is closed at the end of this statement, so the whole text is on disk
  // before the report reads the file.
  std::ofstream(garbage) << "not a PDF";
  const Report report =
      plugin::StatisticsReportForFiles({outlines.string(), garbage.string(), locked.string(), sample.string()});
  EXPECT_EQ(Value(report, "Number of files:"), "2");
  // 6 pages of outlines and 3 of sample. The bookmarks add up the same way, 9 and 3.
  EXPECT_EQ(Value(report, "Number of pages:"), "9");
  EXPECT_EQ(Value(report, "Number of bookmarks:"), "12");
  // The row is labelled with the file name alone, though full paths were passed in.
  EXPECT_EQ(Value(report, "outlines.pdf"), "6 pages, " + std::to_string(fs::file_size(outlines)) + " bytes");
  EXPECT_EQ(Value(report, "sample.pdf"), "3 pages, " + std::to_string(fs::file_size(sample)) + " bytes");
  // An empty list is accepted and still gives a report, starting with a file count of 0.
  EXPECT_EQ(plugin::StatisticsReportForFiles({})[0], (ReportRow{"Number of files:", "0"}));

  const Report words = plugin::WordCountReportForFiles({garbage.string(), sample.string()});
  EXPECT_EQ(Value(words, "Number of files:"), "1");
  EXPECT_EQ(Value(words, "Total page count:"), "3");
  // The number of words is left open, and the test just looks for the ending that a word count row
  // has.
  EXPECT_NE(Value(words, "sample.pdf").find(" page(s)"), std::string::npos);
}

}  // namespace

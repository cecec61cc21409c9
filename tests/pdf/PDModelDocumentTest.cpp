// The PDModel table's documents: opening, passwords, permissions, page order
// operations, saving and what saving must keep.

#include "fixtures/Fixtures.h"
#include "pdf/Document.h"
#include "pdf/EngineTestSupport.h"
#include "pdf/Page.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDFNameTreeObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

using engine_test::Engine;
using engine_test::ExpectHostError;
using engine_test::MarkOf;
using engine_test::MarksInEngine;
using engine_test::MarksInFile;
using engine_test::QpdfCheck;
namespace fs = std::filesystem;

// Drives the engine's document calls end to end: a test writes a small PDF into its own output
// directory, opens it through an Engine, changes it by handle, and checks the result in memory and
// often in the saved file. Page identity rests on marks, which are the index a page had when its
// fixture was written, with -1 expected for a page created later. Page order operations also run
// on a plain vector of marks, which gives the expected order. References to pages from outlines,
// links, names and form fields are collected as text before and after a save and compared. Refused
// calls must give a host error with the right code, and several tests also check that the document
// was left unchanged.
constexpr host::ASFixedRect kLetterRect{0, host::IntToFixed(792), host::IntToFixed(612), 0};

// `count` Letter pages, each marked with its index.
fs::path WriteMarkedPages(const fs::path& dir, int count, const std::string& name = "marked.pdf") {
  // The same directory and name overwrite the earlier file, which the page order test uses to
  // write a new source for each case.
  fixtures::Document doc;
  for (int i = 0; i < count; ++i) {
    // The rectangle is 10 + i wide, so page 0 draws one 10 wide and page 3 one 13 wide, and no two
    // pages have the same content.
    doc.AddPage(fixtures::kLetter).Content("0 g 72 72 " + std::to_string(10 + i) + " 10 re f");
  }
  // Marking comes after all pages are added and before the write, so that the file on disk carries
  // the marks.
  engine_test::MarkPages(doc);
  doc.Write(dir / name);
  return dir / name;
}

// Builds a named fixture with default options, marks its pages and writes it as `<name>.pdf`. The
// name must be one that FindFixture knows, because the result is dereferenced right after the
// check. The view is turned into a std::string before ".pdf" can be appended.
fs::path WriteFixture(const fs::path& dir, std::string_view name) {
  const fixtures::Fixture* fixture = fixtures::FindFixture(name);
  EXPECT_NE(fixture, nullptr) << name;
  fixtures::Document doc = fixture->build(fixtures::FixtureOptions{});
  engine_test::MarkPages(doc);
  const fs::path path = dir / (std::string(name) + ".pdf");
  doc.Write(path);
  return path;
}

// Reads in binary mode so that the bytes compare exactly as they are on disk. A file that cannot
// be opened yields an empty string, not an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// --- opening ---

TEST(PDModelOpen, OpensAndReportsTheFile) {
  const fs::path dir = testing_support::TestOutputDir("PDModelOpen.Opens");
  const fs::path file = WriteMarkedPages(dir, 3);
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
  EXPECT_EQ(engine.model.GetNumPages(doc), 3);
  EXPECT_EQ(engine.model.GetFilePath(doc), file.string());
  EXPECT_EQ(engine.model.GetFileSize(doc), fs::file_size(file));
  EXPECT_FALSE(engine.model.GetPdfVersion(doc).empty());
  // Opening and the queries above must not count as a change.
  EXPECT_FALSE(engine.model.IsModified(doc));
  EXPECT_FALSE(engine.model.GetPermissions(doc).encrypted);
  engine.model.CloseDoc(doc);
}

TEST(PDModelOpen, CreatedDocumentHasNoPagesAndNoFile) {
  Engine engine;
  host::PDDoc doc = engine.model.CreateDoc();
  EXPECT_EQ(engine.model.GetNumPages(doc), 0);
  EXPECT_EQ(engine.model.GetFilePath(doc), "");
  EXPECT_EQ(engine.model.GetFileSize(doc), 0u);
  EXPECT_FALSE(engine.model.IsModified(doc));
  // With zero pages, even index 0 is out of range.
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.AcquirePage(doc, 0); });
}

TEST(PDModelOpen, FailuresAreClearErrors) {
  const fs::path dir = testing_support::TestOutputDir("PDModelOpen.Failures");
  const fs::path text = dir / "not-a-pdf.pdf";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the engine opens it.
  std::ofstream(text) << "This is a letter, not a PDF file.\n";
  const fs::path truncated = dir / "truncated.pdf";
  std::ofstream(truncated) << "%PDF-1.7\n1 0 obj\n<< /Type /Catalog";
  const fs::path empty = dir / "empty.pdf";
  // The braces matter: with parentheses this statement would declare a variable named `empty`
  // instead of creating the file.
  std::ofstream{empty};
  // The two codes split by stage. A path that cannot be opened as a file, whether missing or a
  // directory, is kErrFileOpen. A file that opens but holds no usable PDF, including one of zero
  // bytes, is kErrBadPdf.
  const struct {
    fs::path path;
    int code;
  } cases[] = {
      {dir / "missing.pdf", host::kErrFileOpen},
      {dir, host::kErrFileOpen},
      {text, host::kErrBadPdf},
      {truncated, host::kErrBadPdf},
      {empty, host::kErrBadPdf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Engine engine;
    // The message has to contain the path, so that whoever reads it learns which file failed.
    const std::string message = ExpectHostError(c.code, [&] { engine.model.OpenDoc(c.path.string(), std::nullopt); });
    EXPECT_NE(message.find(c.path.string()), std::string::npos) << message;
  }
}

TEST(PDModelOpen, PasswordsAndPermissions) {
  const fs::path dir = testing_support::TestOutputDir("PDModelOpen.Passwords");
  const fs::path user = WriteFixture(dir, "encrypted-user");
  const fs::path owner = WriteFixture(dir, "encrypted-owner");
  Engine engine;

  // A missing and a wrong password share one error code, so only the message text tells the two
  // apart.
  const std::string missing =
      ExpectHostError(host::kErrBadPassword, [&] { engine.model.OpenDoc(user.string(), std::nullopt); });
  EXPECT_NE(missing.find("needs a password"), std::string::npos) << missing;
  EXPECT_NE(missing.find(user.string()), std::string::npos) << missing;
  const std::string wrong =
      ExpectHostError(host::kErrBadPassword, [&] { engine.model.OpenDoc(user.string(), std::string("nope")); });
  EXPECT_NE(wrong.find("password is wrong"), std::string::npos) << wrong;

  host::PDDoc asUser = engine.model.OpenDoc(user.string(), std::string(fixtures::kUserPassword));
  host::DocPermissions p = engine.model.GetPermissions(asUser);
  EXPECT_TRUE(p.encrypted);
  EXPECT_EQ(p.encryptionMethod, "AESv2");
  EXPECT_FALSE(p.openedWithOwnerPassword);
  EXPECT_FALSE(p.assemble);
  EXPECT_FALSE(p.modifyContent);
  // The page reorder request follows the assemble permission, which this file withholds from the
  // user.
  EXPECT_EQ(engine.model.PermRequest(asUser, host::kPermObjPage, host::kPermOprReorder), host::kPermDenied);

  // An empty user password opens without asking.
  host::PDDoc plain = engine.model.OpenDoc(owner.string(), std::nullopt);
  p = engine.model.GetPermissions(plain);
  EXPECT_TRUE(p.encrypted);
  EXPECT_EQ(p.encryptionMethod, "AESv3");
  EXPECT_FALSE(p.openedWithOwnerPassword);
  EXPECT_FALSE(p.assemble);
  EXPECT_EQ(engine.model.PermRequest(plain, host::kPermObjDoc, host::kPermOprModify), host::kPermDenied);

  // The owner password lifts every restriction.
  for (const fs::path& file : {user, owner}) {
    // The owner password is accepted by both files, including the one that would also open with no
    // password, and it must take precedence over the plain user rights there.
    host::PDDoc asOwner = engine.model.OpenDoc(file.string(), std::string(fixtures::kOwnerPassword));
    p = engine.model.GetPermissions(asOwner);
    EXPECT_TRUE(p.openedWithOwnerPassword);
    EXPECT_TRUE(p.assemble && p.modifyContent && p.modifyAnnotations && p.fillForms && p.extract && p.print);
    EXPECT_EQ(engine.model.PermRequest(asOwner, host::kPermObjPage, host::kPermOprReorder), host::kPermGranted);
    EXPECT_EQ(engine.model.PermRequest(asOwner, host::kPermObjDoc, host::kPermOprModify), host::kPermGranted);
  }
}

// One permission withheld at a time: exactly the requests that need it are
// refused; and requests outside the mapping are never granted.
TEST(PDModelPermissions, RequestsFollowTheirPermission) {
  const fs::path dir = testing_support::TestOutputDir("PDModelPermissions.Requests");
  fixtures::Document source;
  source.AddPage(fixtures::kLetter);
  const fs::path plain = dir / "plain.pdf";
  source.Write(plain);

  // Each permission defaults to allowed, so a case spells out values only up to the one it
  // withholds: {"assemble", true, false} leaves extract on, turns assemble off and keeps the rest
  // at their defaults. The member order therefore matters to the case table below, and it is also
  // the order of the arguments given to the writer.
  struct Withheld {
    const char* name;
    bool extract = true, assemble = true, annotate = true, fill = true, modify = true;
    qpdf_r3_print_e print = qpdf_r3p_full;
  };
  // Fill is withheld only together with annotate. In PDF the annotate permission also covers
  // filling in forms, so a file withholding fill alone need not refuse the fill request.
  const Withheld cases[] = {
      {"nothing"},
      {"extract", false},
      {"assemble", true, false},
      {"annotate", true, true, false},
      {"annotate and fill", true, true, false, false},
      {"modify", true, true, true, true, false},
      {"print", true, true, true, true, true, qpdf_r3p_none},
  };
  using Request = std::pair<int, int>;
  // Maps an (object, operation) pair to a predicate that says whether the case should grant it.
  // The object matters as well as the operation: creating or deleting at document level follows
  // modify, but at page level it follows assemble. For the "assemble" case five requests are
  // denied, namely document reorder and page delete, create, rotate and reorder, and the other ten
  // are granted.
  const std::map<Request, std::function<bool(const Withheld&)>> rules = {
      {{host::kPermObjDoc, host::kPermOprModify}, [](const Withheld& w) { return w.modify; }},
      {{host::kPermObjPage, host::kPermOprModify}, [](const Withheld& w) { return w.modify; }},
      {{host::kPermObjDoc, host::kPermOprCreate}, [](const Withheld& w) { return w.modify; }},
      {{host::kPermObjDoc, host::kPermOprDelete}, [](const Withheld& w) { return w.modify; }},
      {{host::kPermObjDoc, host::kPermOprReorder}, [](const Withheld& w) { return w.assemble; }},
      {{host::kPermObjPage, host::kPermOprDelete}, [](const Withheld& w) { return w.assemble; }},
      {{host::kPermObjPage, host::kPermOprCreate}, [](const Withheld& w) { return w.assemble; }},
      {{host::kPermObjPage, host::kPermOprRotate}, [](const Withheld& w) { return w.assemble; }},
      {{host::kPermObjPage, host::kPermOprReorder}, [](const Withheld& w) { return w.assemble; }},
      {{host::kPermObjDoc, host::kPermOprCopy}, [](const Withheld& w) { return w.extract; }},
      {{host::kPermObjPage, host::kPermOprCopy}, [](const Withheld& w) { return w.extract; }},
      {{host::kPermObjDoc, host::kPermOprPrint}, [](const Withheld& w) { return w.print != qpdf_r3p_none; }},
      {{host::kPermObjDoc, host::kPermOprFillIn}, [](const Withheld& w) { return w.fill; }},
      {{host::kPermObjDoc, host::kPermOprAnnotate}, [](const Withheld& w) { return w.annotate; }},
      {{host::kPermObjPage, host::kPermOprAnnotate}, [](const Withheld& w) { return w.annotate; }},
  };
  // One pair has a known object with an unknown operation, the other an unknown object with a
  // known operation, so both halves of the request must be checked.
  const Request outside[] = {{host::kPermObjDoc, 99}, {42, host::kPermOprPrint}};

  Engine engine;
  for (const Withheld& w : cases) {
    SCOPED_TRACE(w.name);
    QPDF qpdf;
    qpdf.processFile(plain.c_str());
    const fs::path file = dir / (std::string("withheld-") + w.name + ".pdf");
    QPDFWriter writer(qpdf, file.c_str());
    // The empty user password lets the engine open the file without asking, as a user and not as
    // the owner, so the restrictions apply. The owner password must differ from it, since opening
    // as owner would lift them.
    writer.setR6EncryptionParameters("", "owner", true, w.extract, w.assemble, w.annotate, w.fill, w.modify, w.print,
                                     true);
    writer.write();

    host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
    for (const auto& [request, allowed] : rules) {
      EXPECT_EQ(engine.model.PermRequest(doc, request.first, request.second),
                allowed(w) ? host::kPermGranted : host::kPermDenied)
          << "object " << request.first << ", operation " << request.second;
    }
    for (const Request& request : outside) {
      EXPECT_EQ(engine.model.PermRequest(doc, request.first, request.second), host::kPermDenied);
    }
  }

  // Without encryption there is nothing to withhold, so each mapped request is granted. The two
  // unmapped ones must still be denied, which shows that granting is not the fallback.
  host::PDDoc unencrypted = engine.model.OpenDoc(plain.string(), std::nullopt);
  for (const auto& [request, allowed] : rules) {
    EXPECT_EQ(engine.model.PermRequest(unencrypted, request.first, request.second), host::kPermGranted);
  }
  for (const Request& request : outside) {
    EXPECT_EQ(engine.model.PermRequest(unencrypted, request.first, request.second), host::kPermDenied);
  }
}

// --- closing and handles ---

TEST(PDModelHandles, ClosedDocumentRefusesEveryHandle) {
  const fs::path dir = testing_support::TestOutputDir("PDModelHandles.Closed");
  const fs::path file = WriteMarkedPages(dir, 2);
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
  host::PDPage page = engine.model.AcquirePage(doc, 1);
  // Handles of several kinds are taken while the document is open, so that the checks below can
  // show closing ends them all: document, page, Cos object and Cos document.
  const host::CosObj pageObj = engine.model.GetPageCosObj(page);
  const host::CosDoc cosDoc = engine.model.GetCosDoc(doc);
  engine.model.CloseDoc(doc);

  ExpectHostError(host::kErrBadParameter, [&] { engine.model.GetNumPages(doc); });
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.CloseDoc(doc); });
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.GetPageNumber(page); });
  // The page was never released before the close. Closing has already ended its handle, so a late
  // release is an error and not a quiet no-op.
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.ReleasePage(page); });
  ExpectHostError(host::kErrBadParameter, [&] { engine.cos.GetType(pageObj); });
  ExpectHostError(host::kErrBadParameter, [&] { engine.cos.GetRoot(cosDoc); });
  // A null page gets the same error as a stale one.
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.GetPageNumber(nullptr); });
}

TEST(PDModelHandles, PageHandlesAreStableAndCounted) {
  const fs::path dir = testing_support::TestOutputDir("PDModelHandles.Pages");
  const fs::path file = WriteMarkedPages(dir, 5);
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);

  host::PDPage third = engine.model.AcquirePage(doc, 2);
  // A second acquire returns the same handle and adds to its count, so two releases balance the
  // two acquires and the third is refused.
  EXPECT_EQ(engine.model.AcquirePage(doc, 2), third);
  engine.model.ReleasePage(third);
  engine.model.ReleasePage(third);
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.ReleasePage(third); });
  // Released, but still in the document: the same object, with its new index.
  engine.model.MovePage(doc, -1, 2);
  // The move put index 2 at the front, so the page now answers 0. A count of zero does not end the
  // handle while the page is still in the document.
  EXPECT_EQ(engine.model.GetPageNumber(third), 0);
  // This acquire also raises the count to one again, which the deletion below depends on.
  EXPECT_EQ(engine.model.AcquirePage(doc, 0), third);
  EXPECT_EQ(engine.model.GetPageDoc(third), doc);

  // A deleted page that is still acquired keeps answering until released.
  engine.model.DeletePages(doc, 0, 0);
  // Only the page's position is gone. The error must say that the page was deleted, while its
  // media box stays readable through the same handle.
  const std::string message = ExpectHostError(host::kErrBadParameter, [&] { engine.model.GetPageNumber(third); });
  EXPECT_NE(message.find("deleted"), std::string::npos) << message;
  EXPECT_EQ(engine.model.GetMediaBox(third), kLetterRect);
  engine.model.ReleasePage(third);
  // The last release of a deleted page ends the handle for good, unlike the releases above, where
  // the page was still in the document.
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.GetMediaBox(third); });
  EXPECT_EQ(MarksInEngine(engine, doc), (std::vector<int>{0, 1, 3, 4}));
}

TEST(PDModelHandles, IndicesOutOfRangeNameIndexAndCount) {
  const fs::path dir = testing_support::TestOutputDir("PDModelHandles.Indices");
  const fs::path file = WriteMarkedPages(dir, 4);
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
  // With 4 pages the valid indices are 0 to 3, and the `after` argument of a move may also be -1
  // for the front, so -2 is the first value refused below it. The last call has both indices in
  // range but in reverse order, which is refused too and does not count as an empty deletion.
  const std::vector<std::function<void()>> calls = {
      [&] { engine.model.AcquirePage(doc, 4); },     [&] { engine.model.AcquirePage(doc, -1); },
      [&] { engine.model.MovePage(doc, 0, 4); },     [&] { engine.model.MovePage(doc, 4, 0); },
      [&] { engine.model.MovePage(doc, -2, 1); },    [&] { engine.model.DeletePages(doc, 2, 4); },
      [&] { engine.model.DeletePages(doc, -1, 0); }, [&] { engine.model.DeletePages(doc, 3, 2); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string message = ExpectHostError(host::kErrBadParameter, calls[i]);
    EXPECT_NE(message.find("4 pages"), std::string::npos) << message;
  }
  // A refused call must leave both the order and the modified flag untouched.
  EXPECT_EQ(MarksInEngine(engine, doc), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(engine.model.IsModified(doc));
}

// --- page order ---

// The reference the engine is held to: the same operations on a plain vector.
struct PageOp {
  enum Kind { kMove, kDelete, kCreate } kind;
  // `after` is a position in the order before the operation, with -1 for the front: a move of {-1,
  // 3} brings the page at index 3 to the front. The delete range includes both ends.
  int a = 0, b = 0;  // move: after, index; delete: first, last; create: after
};

void Apply(std::vector<int>& pages, const PageOp& op) {
  switch (op.kind) {
    case PageOp::kMove: {
      const int page = pages[static_cast<std::size_t>(op.b)];
      pages.erase(pages.begin() + op.b);
      // Taking the page out first shifts the later pages down by one, so the insertion point
      // depends on the side. With six pages, {0, 4} leaves 0 1 2 3 5 and inserts at 1, giving 0 4
      // 1 2 3 5. {4, 1} leaves 0 2 3 4 5 and inserts at 4, giving 0 2 3 4 1 5. With {2, 2} the
      // page goes back where it was.
      pages.insert(pages.begin() + (op.a < op.b ? op.a + 1 : op.a), page);
      break;
    }
    case PageOp::kDelete:
      // `last` is inclusive, hence the + 1: {2, 4} on six pages removes three and leaves 0 1 5.
      pages.erase(pages.begin() + op.a, pages.begin() + op.b + 1);
      break;
    case PageOp::kCreate: {
      // Creating clamps where moving and deleting refuse. On three pages 99 becomes 2 and appends,
      // and -7 becomes -1 and inserts at the front. The size is cast before the subtraction so
      // that an empty list gives -1 and not a huge unsigned number.
      const int after = std::clamp(op.a, -1, static_cast<int>(pages.size()) - 1);
      pages.insert(pages.begin() + after + 1, -1);
      break;
    }
  }
}

void Apply(Engine& engine, host::PDDoc doc, const PageOp& op) {
  switch (op.kind) {
    case PageOp::kMove:
      engine.model.MovePage(doc, op.a, op.b);
      break;
    case PageOp::kDelete:
      engine.model.DeletePages(doc, op.a, op.b);
      break;
    case PageOp::kCreate:
      // CreatePage hands back an acquired page. Releasing it at once balances the count, and the
      // page stays in the document.
      engine.model.ReleasePage(engine.model.CreatePage(doc, op.a, kLetterRect));
      break;
  }
}

// Builds the moves that reverse the inclusive range first to last, taking the page at `last` each
// time and putting it one place further along. Reverse(1, 4) moves index 4 after 0, 1 and 2 in
// turn: 0 1 2 3 4 5 becomes 0 4 1 2 3 5, then 0 4 3 1 2 5, then 0 4 3 2 1 5. One move fewer than
// there are pages is enough, and a range of one page gives no moves.
std::vector<PageOp> Reverse(int first, int last) {
  std::vector<PageOp> ops;
  for (int k = 1; k <= last - first; ++k) {
    ops.push_back({PageOp::kMove, first + k - 2, last});
  }
  return ops;
}

TEST(PDModelPages, OrderOperationsSurviveSaveAndReopen) {
  using Op = PageOp;
  // The cases include both ends, moves that change nothing, and a document left with no pages,
  // which must still save and reopen. The "mixed" case goes from 0 1 2 3 4 5 to 0 1 2 -1 3 4 5,
  // then -1 0 1 2 3 4 5, then -1 0 1 2 5, then 0 1 2 5 -1, and ends as 0 -1 1 2 5 -1.
  const struct {
    const char* name;
    int pages;
    std::vector<PageOp> ops;
  } cases[] = {
      {"move to the front", 6, {{Op::kMove, -1, 3}}},
      {"move the first to the end", 6, {{Op::kMove, 5, 0}}},
      {"move after itself", 6, {{Op::kMove, 2, 2}, {Op::kMove, 1, 2}}},
      {"move forward", 6, {{Op::kMove, 4, 1}}},
      {"move backward", 6, {{Op::kMove, 0, 4}}},
      {"reverse all", 6, Reverse(0, 5)},
      {"reverse a range", 6, Reverse(1, 4)},
      {"delete the first", 6, {{Op::kDelete, 0, 0}}},
      {"delete a range", 6, {{Op::kDelete, 2, 4}}},
      {"delete the last remaining", 1, {{Op::kDelete, 0, 0}}},
      {"delete all, then create", 6, {{Op::kDelete, 0, 5}, {Op::kCreate, -1}}},
      {"create after the last", 6, {{Op::kCreate, 5}}},
      {"create at the front", 6, {{Op::kCreate, -1}}},
      {"create clamps", 3, {{Op::kCreate, 99}, {Op::kCreate, -7}}},
      {"mixed", 6, {{Op::kCreate, 2}, {Op::kMove, -1, 3}, {Op::kDelete, 4, 5}, {Op::kMove, 4, 0}, {Op::kCreate, 0}}},
  };
  const fs::path dir = testing_support::TestOutputDir("PDModelPages.Order");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = WriteMarkedPages(dir, c.pages, "source.pdf");
    Engine engine;
    host::PDDoc doc = engine.model.OpenDoc(source.string(), std::nullopt);
    std::vector<int> expected(static_cast<std::size_t>(c.pages));
    for (int i = 0; i < c.pages; ++i) {
      expected[static_cast<std::size_t>(i)] = i;
    }
    for (const PageOp& op : c.ops) {
      // Both overloads get the same operation, one on the engine and one on the vector, so the two
      // orders can be compared after the last one.
      Apply(engine, doc, op);
      Apply(expected, op);
    }
    // Asserting here, before the save, keeps a wrong order in memory from showing up as a saving
    // fault below.
    ASSERT_EQ(MarksInEngine(engine, doc), expected);

    const fs::path saved = dir / "saved.pdf";
    engine.model.SaveDoc(doc, saved.string());
    EXPECT_EQ(MarksInFile(saved), expected);
    // The streamed message is evaluated only when the check fails, so the second QpdfCheck
    // normally does not run.
    EXPECT_EQ(QpdfCheck(saved).exitCode, 0) << QpdfCheck(saved).output;
    host::PDDoc reopened = engine.model.OpenDoc(saved.string(), std::nullopt);
    EXPECT_EQ(MarksInEngine(engine, reopened), expected);
  }
}

// Keeping a list of pages: they stay in order and are saved so, an acquired
// page that goes answers as deleted, and a list out of order or range changes
// nothing.
TEST(PDModelPages, KeepPagesDeletesAllOthers) {
  const fs::path dir = testing_support::TestOutputDir("PDModelPages.Keep");
  const fs::path source = WriteMarkedPages(dir, 8);
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(source.string(), std::nullopt);
  // KeepPages is called on the pdf::Document behind the handle, while the other calls go on using
  // the handle, so both must see the same state.
  pdf::Document& document = *engine.model.FindDocument(doc);
  // The list must be strictly ascending and in range: {2, 1} is out of order, {3, 3} repeats a
  // page, and 8 is one past the last index. In {0, 8} the first entry is valid, so the whole list
  // has to be checked before anything is deleted.
  for (const std::vector<int>& bad : {std::vector<int>{2, 1}, std::vector<int>{3, 3}, std::vector<int>{0, 8}}) {
    ExpectHostError(host::kErrBadParameter, [&] { document.KeepPages(bad); });
  }
  EXPECT_EQ(MarksInEngine(engine, doc), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_FALSE(engine.model.IsModified(doc));

  const host::PDPage going = engine.model.AcquirePage(doc, 3);
  const host::PDPage staying = engine.model.AcquirePage(doc, 4);
  document.KeepPages({1, 4, 6});
  EXPECT_EQ(MarksInEngine(engine, doc), (std::vector<int>{1, 4, 6}));
  // Page 4 is the second of the kept pages 1, 4 and 6, so its number is now 1.
  EXPECT_EQ(engine.model.GetPageNumber(staying), 1);
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.GetPageNumber(going); });
  // The deleted page is still acquired at this point, so releasing it must succeed even though its
  // number is refused.
  engine.model.ReleasePage(going);
  engine.model.ReleasePage(staying);

  const fs::path saved = dir / "kept.pdf";
  engine.model.SaveDoc(doc, saved.string());
  EXPECT_EQ(MarksInFile(saved), (std::vector<int>{1, 4, 6}));
  EXPECT_EQ(QpdfCheck(saved).exitCode, 0) << QpdfCheck(saved).output;
}

// Many moves against the reference, checking order and every page's number
// after each one: the lazily rebuilt index must never be stale.
TEST(PDModelPages, RandomMovesMatchTheReference) {
  const fs::path dir = testing_support::TestOutputDir("PDModelPages.Random");
  constexpr int kPages = 40;
  const fs::path source = WriteMarkedPages(dir, kPages);
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(source.string(), std::nullopt);
  // handles[m] stays the handle of the page marked m throughout, wherever the moves take that
  // page.
  std::vector<host::PDPage> handles;
  for (int i = 0; i < kPages; ++i) {
    handles.push_back(engine.model.AcquirePage(doc, i));
  }
  std::vector<int> expected(kPages);
  for (int i = 0; i < kPages; ++i) {
    expected[static_cast<std::size_t>(i)] = i;
  }
  // The seed is fixed and the standard defines this generator's sequence, so each run makes the
  // same moves and a reported step number can be reproduced.
  std::mt19937 random(20240301);
  for (int step = 0; step < 300; ++step) {
    // `after` covers -1 to 39 and the index 0 to 39. The cast comes before the subtraction because
    // the generator's result is unsigned, and 0 - 1 would wrap. Braces evaluate their values left
    // to right, so `after` is drawn first.
    const PageOp op{PageOp::kMove, static_cast<int>(random() % (kPages + 1)) - 1, static_cast<int>(random() % kPages)};
    Apply(engine, doc, op);
    Apply(expected, op);
    for (int i = 0; i < kPages; ++i) {
      // expected[i] is the mark of the page that should stand at position i, so that page's own
      // handle has to answer i. Asking after each move forces the index to be right at each step
      // and not just at the end.
      ASSERT_EQ(engine.model.GetPageNumber(handles[static_cast<std::size_t>(expected[static_cast<std::size_t>(i)])]), i)
          << "step " << step;
    }
  }
  EXPECT_EQ(MarksInEngine(engine, doc), expected);
}

TEST(PDModelPages, CreatedPagesOnAnEmptyDocument) {
  const fs::path dir = testing_support::TestOutputDir("PDModelPages.Created");
  Engine engine;
  host::PDDoc doc = engine.model.CreateDoc();
  // Rectangles list left, top, right, bottom.
  const host::ASFixedRect a5{0, host::IntToFixed(595), host::IntToFixed(420), 0};
  // Given upside down: stored and read back normalised.
  const host::ASFixedRect odd{host::FloatToFixed(300.25), 0, host::IntToFixed(10), host::IntToFixed(20)};
  // Both pairs are swapped: 300.25 and 10 trade places as left and right, 0 and 20 as top and
  // bottom. The quarter is exact in binary, so the value can be compared exactly after the save.
  const host::ASFixedRect oddNormalised{host::IntToFixed(10), host::IntToFixed(20), host::FloatToFixed(300.25), 0};
  host::PDPage first = engine.model.CreatePage(doc, -1, a5);
  // Inserting after index 0 puts this page second.
  host::PDPage second = engine.model.CreatePage(doc, 0, odd);
  EXPECT_EQ(engine.model.GetPageNumber(first), 0);
  EXPECT_EQ(engine.model.GetPageNumber(second), 1);
  EXPECT_TRUE(engine.model.IsModified(doc));
  engine.model.ReleasePage(first);
  engine.model.ReleasePage(second);

  const fs::path saved = dir / "created.pdf";
  engine.model.SaveDoc(doc, saved.string());
  // A successful save clears the flag and makes the saved file the document's own, so a created
  // document now reports a path and a size.
  EXPECT_FALSE(engine.model.IsModified(doc));
  EXPECT_EQ(engine.model.GetFilePath(doc), saved.string());
  EXPECT_EQ(engine.model.GetFileSize(doc), fs::file_size(saved));
  EXPECT_EQ(QpdfCheck(saved).exitCode, 0) << QpdfCheck(saved).output;

  host::PDDoc reopened = engine.model.OpenDoc(saved.string(), std::nullopt);
  ASSERT_EQ(engine.model.GetNumPages(reopened), 2);
  EXPECT_EQ(engine.model.GetMediaBox(engine.model.AcquirePage(reopened, 0)), a5);
  EXPECT_EQ(engine.model.GetMediaBox(engine.model.AcquirePage(reopened, 1)), oddNormalised);
}

// --- what saving keeps ---

// Every reference to a page the document holds besides the page tree, as
// "kind:name -> mark of the page". Each referenced page must be in the page tree.
QPDFObjectHandle Key(QPDFObjectHandle object, const std::string& key) {
  // A non-dictionary gives a null object, so lookups can be chained through entries that may be
  // absent without checking each step.
  return object.isDictionary() ? object.getKey(key) : QPDFObjectHandle::newNull();
}

std::string Text(QPDFObjectHandle object) {
  return object.isString() ? object.getUTF8Value() : std::string();
}

// Collects the references as lines such as "outline:Title -> 3". Labels use marks and never page
// positions, so the result must stay the same when pages are reordered. It is a multiset because
// two entries may read alike, and losing one of them must still show.
std::multiset<std::string> PageReferences(const fs::path& file) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(file.c_str());
  // The object ids of the pages in the tree. A reference to a page dictionary outside this set
  // fails the check in `add`.
  std::set<QPDFObjGen> tree;
  for (const QPDFObjectHandle& page : qpdf.getAllPages()) {
    tree.insert(page.getObjGen());
  }
  std::multiset<std::string> refs;
  const auto add = [&](const std::string& what, QPDFObjectHandle dest) {
    // A destination may be wrapped in a dictionary that holds the array under /D. After
    // unwrapping, the first array element is the page.
    if (dest.isDictionary()) {
      dest = dest.getKey("/D");
    }
    if (!dest.isArray() || dest.getArrayNItems() == 0) {
      return;  // named: resolved through the name entries below
    }
    QPDFObjectHandle page = dest.getArrayItem(0);
    EXPECT_TRUE(tree.count(page.getObjGen()) == 1) << what << " points outside the page tree";
    refs.insert(what + " -> " + std::to_string(engine_test::MarkOf(page)));
  };
  const std::function<void(QPDFObjectHandle)> outline = [&](QPDFObjectHandle item) {
    // Siblings are followed in the loop and children by recursion. A missing /Next or /First comes
    // back as null, which is not a dictionary, and so ends either one. The item chain must not
    // loop back on itself.
    for (; item.isDictionary(); item = item.getKey("/Next")) {
      const std::string title = "outline:" + Text(item.getKey("/Title"));
      // An outline item names its target either directly in /Dest or through its action's /D. An
      // item with neither passes null to `add`, which skips it.
      add(title, item.hasKey("/Dest") ? item.getKey("/Dest") : Key(item.getKey("/A"), "/D"));
      outline(item.getKey("/First"));
    }
  };
  QPDFObjectHandle root = qpdf.getRoot();
  outline(Key(root.getKey("/Outlines"), "/First"));

  for (QPDFObjectHandle page : qpdf.getAllPages()) {
    const std::string from = std::to_string(engine_test::MarkOf(page));
    QPDFObjectHandle annots = page.getKey("/Annots");
    // The array test sits in the loop condition, so a page without /Annots is skipped.
    for (int i = 0; annots.isArray() && i < annots.getArrayNItems(); ++i) {
      QPDFObjectHandle annot = annots.getArrayItem(i);
      add("link:" + from + "#" + std::to_string(i), Key(annot, "/Dest"));
      // /P is optional, but where it is present it must point back to the page whose /Annots lists
      // the annotation, also after pages have moved.
      if (annot.isDictionary() && annot.hasKey("/P")) {
        EXPECT_TRUE(annot.getKey("/P").getObjGen() == page.getObjGen()) << "annotation /P is not its page";
        refs.insert("annot-of:" + from + "#" + std::to_string(i));
      }
    }
  }
  QPDFObjectHandle dests = root.getKey("/Dests");
  // The document may keep named destinations in a plain dictionary in the root, in the name tree
  // under /Names, or in both, so both are read under separate labels. The empty set stands in when
  // the dictionary is absent.
  for (const std::string& key : dests.isDictionary() ? dests.getKeys() : std::set<std::string>{}) {
    add("dests:" + key, dests.getKey(key));
  }
  QPDFObjectHandle names = root.getKey("/Names");
  if (names.isDictionary() && names.hasKey("/Dests")) {
    QPDFNameTreeObjectHelper nameTree(names.getKey("/Dests"), qpdf);
    for (auto& [name, dest] : nameTree) {
      add("names:" + name, dest);
    }
  }
  QPDFObjectHandle form = root.getKey("/AcroForm");
  // Walks the form's field tree through /Kids. A field without /P adds no line of its own, but its
  // children are still visited.
  const std::function<void(QPDFObjectHandle)> fields = [&](QPDFObjectHandle list) {
    for (int i = 0; list.isArray() && i < list.getArrayNItems(); ++i) {
      QPDFObjectHandle field = list.getArrayItem(i);
      if (field.isDictionary() && field.hasKey("/P")) {
        // /P is a page and not a destination, so it is wrapped in a one-element array to go
        // through the same check and labelling in `add`.
        add("widget:" + std::to_string(field.getObjectID()) + ":" + Text(field.getKey("/T")),
            QPDFObjectHandle::newArray({field.getKey("/P")}));
      }
      fields(Key(field, "/Kids"));
    }
  };
  if (form.isDictionary()) {
    fields(form.getKey("/Fields"));
  }
  return refs;
}

// Strips object numbers, which the writer renumbers.
std::multiset<std::string> WithoutObjectNumbers(const std::multiset<std::string>& refs) {
  std::multiset<std::string> out;
  for (std::string ref : refs) {
    if (ref.rfind("widget:", 0) == 0) {
      // The number starts right after the 7 characters of "widget:" and runs to the next colon:
      // "widget:12:Name -> 3" becomes "widget::Name -> 3". The second colon stays, and other kinds
      // of reference carry no object number and pass through as they are.
      ref.erase(7, ref.find(':', 7) - 7);
    }
    out.insert(ref);
  }
  return out;
}

TEST(PDModelSave, ReferencesToPagesSurviveReordering) {
  const fs::path dir = testing_support::TestOutputDir("PDModelSave.References");
  fixtures::Document large = fixtures::LargeDocument(30);
  engine_test::MarkPages(large);
  large.Write(dir / "large.pdf");
  const fs::path files[] = {dir / "large.pdf", WriteFixture(dir, "outlines"), WriteFixture(dir, "named-destinations"),
                            WriteFixture(dir, "acroform"), WriteFixture(dir, "annotations")};
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename());
    const std::multiset<std::string> before = PageReferences(file);
    // Without any references the comparison after saving would pass while testing nothing.
    ASSERT_FALSE(before.empty());
    Engine engine;
    host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
    const int count = engine.model.GetNumPages(doc);
    for (const PageOp& op : Reverse(0, count - 1)) {
      Apply(engine, doc, op);
    }
    // Besides the reversal, a new page goes in after the first one, so references must also
    // survive an insertion.
    engine.model.ReleasePage(engine.model.CreatePage(doc, 0, kLetterRect));
    const fs::path saved = dir / ("saved-" + file.filename().string());
    engine.model.SaveDoc(doc, saved.string());
    EXPECT_EQ(WithoutObjectNumbers(PageReferences(saved)), WithoutObjectNumbers(before));
    std::vector<int> expected;
    for (int i = count - 1; i >= 0; --i) {
      expected.push_back(i);
    }
    // With three pages the saved order would be 2 -1 1 0.
    expected.insert(expected.begin() + 1, -1);
    EXPECT_EQ(MarksInFile(saved), expected);
    EXPECT_EQ(QpdfCheck(saved).exitCode, 0) << QpdfCheck(saved).output;
  }
}

// A deleted page that an outline still points at is written (the outline keeps
// its target) but is no longer part of the page tree, not even by /Parent.
TEST(PDModelSave, DeletedPagesLeaveThePageTree) {
  const fs::path dir = testing_support::TestOutputDir("PDModelSave.Deleted");
  const fs::path file = WriteFixture(dir, "outlines");
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
  engine.model.DeletePages(doc, 2, 2);  // "Chapter 2"
  const fs::path saved = dir / "saved.pdf";
  engine.model.SaveDoc(doc, saved.string());
  EXPECT_EQ(MarksInFile(saved), (std::vector<int>{0, 1, 3, 4, 5}));
  EXPECT_EQ(QpdfCheck(saved).exitCode, 0) << QpdfCheck(saved).output;

  QPDF qpdf;
  qpdf.processFile(saved.c_str());
  // The second top-level outline item. The title check below makes sure that this walk reached the
  // entry whose page was deleted.
  QPDFObjectHandle chapter2 = qpdf.getRoot().getKey("/Outlines").getKey("/First").getKey("/Next");
  ASSERT_EQ(chapter2.getKey("/Title").getUTF8Value(), "Chapter 2");
  QPDFObjectHandle target = chapter2.getKey("/Dest").getArrayItem(0);
  EXPECT_EQ(engine_test::MarkOf(target), 2);
  // A leftover /Parent would still tie the page to the tree even though no /Kids listed it.
  EXPECT_FALSE(target.hasKey("/Parent"));
  for (const QPDFObjectHandle& page : qpdf.getAllPages()) {
    EXPECT_FALSE(page.getObjGen() == target.getObjGen());
  }
}

TEST(PDModelSave, FailedSaveLeavesNothingBehind) {
  const fs::path dir = testing_support::TestOutputDir("PDModelSave.Failed");
  const fs::path file = WriteMarkedPages(dir, 3);
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
  // The order becomes 2 0 1. This gives the document an unsaved change, so the failed saves can be
  // seen to keep both the flag and the new order.
  engine.model.MovePage(doc, -1, 2);

  const fs::path missing = dir / "no-such-folder" / "out.pdf";
  const std::string message =
      ExpectHostError(host::kErrFileWrite, [&] { engine.model.SaveDoc(doc, missing.string()); });
  EXPECT_NE(message.find("no-such-folder"), std::string::npos) << message;
  // Saving must not create a missing folder on the way to failing.
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  EXPECT_EQ(engine.model.GetFilePath(doc), file.string());
  EXPECT_TRUE(engine.model.IsModified(doc));

  // A failure while writing leaves the existing target as it was, and no
  // temporary file.
  const fs::path target = dir / "target.pdf";
  std::ofstream(target) << "previous content";
  QPDF& qpdf = engine.model.FindDocument(doc)->Qpdf();
  QPDFObjectHandle broken = QPDFObjectHandle::newStream(&qpdf);
  // The stream's data comes from a callback that runs only when the data is asked for, so the
  // exception is thrown while the file is being written and not when the stream is set up.
  broken.replaceStreamData([](Pipeline*) { throw std::runtime_error("the data went away"); },
                           QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  // The writer emits only objects it can reach from the trailer, so the stream must hang from the
  // root or the callback would never run.
  qpdf.getRoot().replaceKey("/Broken", broken);
  ExpectHostError(host::kErrFileWrite, [&] { engine.model.SaveDoc(doc, target.string()); });
  EXPECT_EQ(ReadFile(target), "previous content");
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(dir)) {
    entries.push_back(entry.path().filename());
  }
  // Directory iteration has no defined order, so the names are sorted before the comparison. Any
  // temporary file left behind would show up as an extra entry.
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<fs::path>{"marked.pdf", "target.pdf"}));
  EXPECT_EQ(engine.model.GetFilePath(doc), file.string());

  // With the broken stream gone the same document saves to the same target, so the failed attempts
  // have not spoiled it.
  qpdf.getRoot().removeKey("/Broken");
  engine.model.SaveDoc(doc, target.string());
  EXPECT_EQ(MarksInFile(target), (std::vector<int>{2, 0, 1}));
}

// Saving over the file the document was read from: the document keeps working
// afterwards, with every handle it gave out, and reads nothing from the old file.
TEST(PDModelSave, OverTheInputFile) {
  const fs::path dir = testing_support::TestOutputDir("PDModelSave.OverInput");
  fixtures::Document large = fixtures::LargeDocument(12);
  engine_test::MarkPages(large);
  large.Write(dir / "large.pdf");
  const fs::path input = dir / "large.pdf";

  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(input.string(), std::nullopt);
  host::PDPage last = engine.model.AcquirePage(doc, 11);
  // This stream handle is taken before the save on purpose and is first read after the input file
  // has been replaced.
  const host::CosObj contents = engine.cos.DictGet(engine.model.GetPageCosObj(last), "Contents");
  for (const PageOp& op : Reverse(0, 11)) {
    Apply(engine, doc, op);
  }
  engine.model.SaveDoc(doc, input.string());
  EXPECT_EQ(MarksInFile(input), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(QpdfCheck(input).exitCode, 0) << QpdfCheck(input).output;
  EXPECT_EQ(engine.model.GetFileSize(doc), fs::file_size(input));

  // Handles from before the save still work, and so does reading every stream.
  EXPECT_EQ(engine.model.GetPageNumber(last), 0);
  EXPECT_EQ(engine.model.GetMediaBox(last), kLetterRect);
  // A page's /Contents may be one stream or an array of streams, so the first part is taken in
  // either case.
  const host::CosObj firstPart =
      engine.cos.GetType(contents) == host::CosType::kArray ? engine.cos.ArrayGet(contents, 0) : contents;
  // The stream's data must still be readable although the file it was loaded from has been
  // overwritten.
  EXPECT_NE(engine.cos.StreamData(firstPart).find("re S"), std::string::npos);

  // And it saves over itself again after more changes.
  engine.model.MovePage(doc, 11, 0);
  engine.model.SaveDoc(doc, input.string());
  // After the reversal page 11 stood first. Moving index 0 after index 11 sends it to the end and
  // leaves the others in descending order.
  EXPECT_EQ(MarksInFile(input), (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11}));
  EXPECT_EQ(QpdfCheck(input).exitCode, 0) << QpdfCheck(input).output;
  engine.model.SaveDoc(doc, (dir / "copy.pdf").string());
  EXPECT_EQ(QpdfCheck(dir / "copy.pdf").exitCode, 0);
}

TEST(PDModelSave, EncryptedDocumentStaysEncrypted) {
  const fs::path dir = testing_support::TestOutputDir("PDModelSave.Encrypted");
  const fs::path file = WriteFixture(dir, "encrypted-user");
  Engine engine;
  // Opened as owner, because the user password for this fixture withholds the assemble permission.
  host::PDDoc doc = engine.model.OpenDoc(file.string(), std::string(fixtures::kOwnerPassword));
  engine.model.ReleasePage(engine.model.CreatePage(doc, 0, kLetterRect));
  engine.model.SaveDoc(doc, file.string());
  // The saved file must still ask for a password, and the user password from before must still
  // open it, so saving keeps the encryption although the document was opened as owner.
  ExpectHostError(host::kErrBadPassword, [&] { engine.model.OpenDoc(file.string(), std::nullopt); });
  host::PDDoc reopened = engine.model.OpenDoc(file.string(), std::string(fixtures::kUserPassword));
  EXPECT_EQ(engine.model.GetNumPages(reopened), 2);
  EXPECT_EQ(engine.model.GetPermissions(reopened).encryptionMethod, "AESv2");
  EXPECT_EQ(QpdfCheck(file, fixtures::kUserPassword).exitCode, 0);
}

// --- document information and the modified flag ---

TEST(PDModelInfo, TextStringsRoundTrip) {
  const fs::path dir = testing_support::TestOutputDir("PDModelInfo.Text");
  const fs::path file = WriteFixture(dir, "sample");
  Engine engine;
  host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
  EXPECT_EQ(engine.model.GetInfo(doc, "Title"), "Leaforax sample document");
  // An absent entry is nullopt, which callers can tell from a present one.
  EXPECT_EQ(engine.model.GetInfo(doc, "Author"), std::nullopt);

  // The literal is split before the "e" because a hex escape takes as many hex digits as follow,
  // and \x9Fe would be read as a single escape.
  const std::string unicode =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x80\x93 \xE6\xBC\xA2\xE5\xAD\x97";  // Grüße – 漢字
  const std::string latin = "Caf\xC3\xA9";        // Café
  engine.model.SetInfo(doc, "Title", unicode);
  // The key is accepted with or without its leading slash, and the entry is read back below
  // without it.
  engine.model.SetInfo(doc, "/Subject", latin);
  // Setting an empty value removes the entry, so it reads back as nullopt and is missing from the
  // saved file. An empty key is refused instead.
  engine.model.SetInfo(doc, "Producer", "");
  EXPECT_EQ(engine.model.GetInfo(doc, "Title"), unicode);
  EXPECT_EQ(engine.model.GetInfo(doc, "Producer"), std::nullopt);
  ExpectHostError(host::kErrBadParameter, [&] { engine.model.SetInfo(doc, "", "x"); });
  const fs::path saved = dir / "saved.pdf";
  engine.model.SaveDoc(doc, saved.string());

  QPDF qpdf;
  qpdf.processFile(saved.c_str());
  QPDFObjectHandle info = qpdf.getTrailer().getKey("/Info");
  // The encoding follows the text. The title has characters that PDFDocEncoding lacks, so it is
  // stored as UTF-16BE behind the byte order mark FE FF. The subject fits, so its é is the single
  // byte E9.
  EXPECT_EQ(info.getKey("/Title").getStringValue().substr(0, 2), "\xFE\xFF");  // UTF-16BE
  EXPECT_EQ(info.getKey("/Subject").getStringValue(), "Caf\xE9");              // PDFDocEncoding
  EXPECT_FALSE(info.hasKey("/Producer"));

  host::PDDoc reopened = engine.model.OpenDoc(saved.string(), std::nullopt);
  EXPECT_EQ(engine.model.GetInfo(reopened, "Title"), unicode);
  EXPECT_EQ(engine.model.GetInfo(reopened, "Subject"), latin);

  host::PDDoc created = engine.model.CreateDoc();
  EXPECT_EQ(engine.model.GetInfo(created, "Title"), std::nullopt);
  engine.model.SetInfo(created, "Title", unicode);
  EXPECT_EQ(engine.model.GetInfo(created, "Title"), unicode);
}

TEST(PDModelInfo, EveryChangeMarksTheDocumentModified) {
  const fs::path dir = testing_support::TestOutputDir("PDModelInfo.Modified");
  const fs::path file = WriteMarkedPages(dir, 3);
  const host::ASFixedRect box{0, host::IntToFixed(100), host::IntToFixed(100), 0};
  // The changes share one signature so that they can sit in one table, and each uses only the
  // arguments it needs.
  const struct {
    const char* name;
    std::function<void(Engine&, host::PDDoc, host::PDPage)> change;
  } changes[] = {
      {"move", [](Engine& e, host::PDDoc d, host::PDPage) { e.model.MovePage(d, -1, 2); }},
      {"delete", [](Engine& e, host::PDDoc d, host::PDPage) { e.model.DeletePages(d, 1, 1); }},
      {"create", [](Engine& e, host::PDDoc d, host::PDPage) { e.model.ReleasePage(e.model.CreatePage(d, 0, {})); }},
      {"media box", [&](Engine& e, host::PDDoc, host::PDPage p) { e.model.SetMediaBox(p, box); }},
      {"crop box", [&](Engine& e, host::PDDoc, host::PDPage p) { e.model.SetCropBox(p, box); }},
      {"trim box",
       [&](Engine& e, host::PDDoc, host::PDPage p) { e.model.SetBox(p, e.atoms.FromString("TrimBox"), box); }},
      {"rotation", [](Engine& e, host::PDDoc, host::PDPage p) { e.model.SetRotate(p, 90); }},
      {"transition", [](Engine& e, host::PDDoc d,
                        host::PDPage p) { e.model.SetTransition(p, e.cos.NewDict(e.model.GetCosDoc(d), false)); }},
      {"duration", [](Engine& e, host::PDDoc, host::PDPage p) { e.model.SetDuration(p, 3.5); }},
      {"info", [](Engine& e, host::PDDoc d, host::PDPage) { e.model.SetInfo(d, "Title", "x"); }},
      {"cos",
       [](Engine& e, host::PDDoc, host::PDPage p) {
         // This change goes through the Cos layer straight into the page dictionary and not
         // through a PDModel setter, and it must still reach the document's flag.
         e.cos.DictPut(e.model.GetPageCosObj(p), "UserUnit",
                       e.cos.NewInteger(e.model.GetCosDoc(e.model.GetPageDoc(p)), false, 2));
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    // A new engine for each change makes the flag start clear, so one change cannot hide that
    // another fails to set it.
    Engine engine;
    host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
    host::PDPage page = engine.model.AcquirePage(doc, 0);
    EXPECT_FALSE(engine.model.IsModified(doc));
    c.change(engine, doc, page);
    EXPECT_TRUE(engine.model.IsModified(doc));
    // Saving to a separate file leaves the input as it was for the next change.
    engine.model.SaveDoc(doc, (dir / "saved.pdf").string());
    EXPECT_FALSE(engine.model.IsModified(doc));
  }
}

}  // namespace

// Pages a deletion took, put back where they were (the desktop host's undo),
// with and without the page tree written in between: the saved file has every
// page in its place, each in the tree with its parent.
TEST(DocumentPages, RestoredPagesAreInThePageTreeAgain) {
  const fs::path dir = testing_support::TestOutputDir("DocumentPages.Restore");
  const fs::path file = WriteMarkedPages(dir, 5);
  for (const bool writtenBetween : {false, true}) {
    SCOPED_TRACE(writtenBetween);
    const auto document = pdf::Document::Open(file.string(), std::nullopt);
    // The dictionaries are fetched before the deletion and kept with their original indices, since
    // both are needed to put the pages back.
    const std::vector<std::pair<int, QPDFObjectHandle>> taken = {{1, document->PageAt(1).Dict()},
                                                                 {3, document->PageAt(3).Dict()}};
    // The higher index goes first. Deleting page 1 first would shift page 3 down to index 2.
    document->DeletePages(3, 3);
    document->DeletePages(1, 1);
    if (writtenBetween) {
      (void)document->WriteSnapshot();
    }
    // The pages must be given in ascending index order. The refused call must not insert any of
    // them, or the restore below would not end at five pages.
    ExpectHostError(host::kErrBadParameter, [&] { document->RestorePages({taken[1], taken[0]}); });
    // Each index is the page's final place, which works because the lower one goes in first: 0 2 4
    // becomes 0 1 2 4 and then 0 1 2 3 4.
    document->RestorePages(taken);
    EXPECT_EQ(document->PageCount(), 5);

    const fs::path saved = dir / (writtenBetween ? "written.pdf" : "direct.pdf");
    document->Save(saved.string());
    EXPECT_EQ(MarksInFile(saved), (std::vector<int>{0, 1, 2, 3, 4}));
    QPDF qpdf;
    qpdf.processFile(saved.string().c_str());
    for (QPDFObjectHandle page : qpdf.getAllPages()) {
      EXPECT_TRUE(page.getKey("/Parent").isDictionary()) << MarkOf(page);
    }
  }
}

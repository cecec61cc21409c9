// Page content that is large or split: a page whose streams decode past the
// engine's limit is refused while it is being decoded, with the page and the
// limit named, and an operation on it fails without writing anything; content
// split over many streams is decoded once per stream and parsed, written back
// and rendered as the same content in one stream.

#include "cli/RunCommand.h"
#include "fixtures/FixtureBuilder.h"
#include "host/HostError.h"
#include "pdf/ContentModel.h"
#include "pdf/ContentTables.h"
#include "pdf/EngineTestSupport.h"
#include "pdf/HeadlessHost.h"
#include "pdf/PluginLoader.h"
#include "shell/PlugInMain.h"
#include "support/RenderCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDF.hh>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = 1024 * kKiB;

// `size` bytes of content: filled squares, one per line, padded with spaces
// to the exact size (at least 24 bytes).
std::string Squares(std::size_t size) {
  std::string content;
  for (int i = 0; content.size() + 24 < size; ++i) {
    content += std::to_string(i % 190) + " " + std::to_string((i * 7) % 190) + " 4 4 re f\n";
  }
  content.append(size - content.size() - 1, ' ');
  content += '\n';
  return content;
}

// Flate data that inflates to `size` spaces and a square.
std::string Bomb(std::size_t size) {
  Pl_Buffer out("bomb");
  Pl_Flate deflate("bomb", &out, Pl_Flate::a_deflate);
  const std::string spaces(1 << 16, ' ');
  for (std::size_t written = 0; written < size; written += spaces.size()) {
    deflate.write(reinterpret_cast<const unsigned char*>(spaces.data()), spaces.size());
  }
  const std::string square = "10 10 50 50 re f\n";
  deflate.write(reinterpret_cast<const unsigned char*>(square.data()), square.size());
  deflate.finish();
  auto buffer = out.getBufferSharedPointer();
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

// A two-page document: page 1 a square, page 2 the given streams (data and
// dictionary, empty for none).
fs::path TwoPages(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& streams) {
  fixtures::Document doc;
  doc.AddPage({0, 0, 200, 200}).Content("0 0 1 rg 20 20 50 50 re f");
  fixtures::Page second = doc.AddPage({0, 0, 200, 200});
  std::vector<QPDFObjectHandle> contents;
  for (const auto& [data, dictionary] : streams) {
    contents.push_back(doc.Stream(data, dictionary.empty() ? "<< >>" : dictionary));
  }
  second.Object().replaceKey("/Contents", QPDFObjectHandle::newArray(contents));
  const fs::path file = dir / "in.pdf";
  doc.Write(file);
  return file;
}

// Page 2's content is accepted up to the limit and refused past it, the
// streams' sizes counting together; refused, nothing of it is kept.
TEST(ContentLimits, PageContentIsRefusedPastTheLimitNamingPageAndLimit) {
  const std::uint64_t limit = 64 * kKiB;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> streams;
    bool refused;
  };
  const std::string quarter = Squares(limit / 4);
  const std::vector<Case> cases = {
      {"one-stream-at-the-limit", {{Squares(limit), ""}}, false},
      {"one-stream-past-the-limit", {{Squares(limit + 1), ""}}, true},
      {"four-streams-at-the-limit", {{quarter, ""}, {quarter, ""}, {quarter, ""}, {quarter, ""}}, false},
      {"five-streams-each-under-the-limit",
       {{quarter, ""}, {quarter, ""}, {quarter, ""}, {quarter, ""}, {"S", ""}},
       true},
      {"flate-stream-inflating-to-16-MiB", {{Bomb(16 * kMiB), "<< /Filter /FlateDecode >>"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = testing_support::TestOutputDir(std::string("ContentLimits.Refused/") + c.name);
    engine_test::Engine engine;
    pdf::PagePDEContentImpl pages(engine.model, limit);
    const host::PDDoc doc = engine.model.OpenDoc(TwoPages(dir, c.streams).string(), std::nullopt);
    const host::PDPage page = engine.model.AcquirePage(doc, 1);
    try {
      const host::PDEContent content = pages.AcquireContent(page, nullptr);
      EXPECT_FALSE(c.refused) << "accepted";
      EXPECT_GT(dynamic_cast<pdf::content::Content&>(*content).elements.size(), 0U);
      pages.ReleaseContent(page, nullptr);
    } catch (const host::HostError& e) {
      EXPECT_TRUE(c.refused) << e.Message();
      EXPECT_NE(e.Message().find("page 2:"), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("64 KiB"), std::string::npos) << e.Message();
      EXPECT_EQ(pages.KeptCount(), 0U);
    }
    engine.model.ReleasePage(page);
  }
}

// A form drawn by a page decodes under the page's limit too.
TEST(ContentLimits, FormContentIsRefusedPastThePagesLimit) {
  fixtures::Document doc;
  QPDFObjectHandle form = doc.Form({0, 0, 100, 100}, "");
  form.replaceStreamData(Bomb(4 * kMiB), QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
  doc.AddPage({0, 0, 200, 200}).XObject("Fm1", form).Content("/Fm1 Do");
  const fs::path file = testing_support::TestOutputDir("ContentLimits.Form") / "in.pdf";
  doc.Write(file);
  engine_test::Engine engine;
  pdf::PagePDEContentImpl pages(engine.model, kMiB);
  pdf::PDFEditReadImpl read;
  const host::PDDoc pdf = engine.model.OpenDoc(file.string(), std::nullopt);
  const host::PDPage page = engine.model.AcquirePage(pdf, 0);
  const host::PDEContent content = pages.AcquireContent(page, nullptr);
  ASSERT_EQ(read.NumElems(content), 1);
  const host::PDEElement element = read.GetElem(content, 0);
  ASSERT_EQ(read.GetType(element), host::kPDEForm);
  try {
    read.AcquireFormContent(element);
    ADD_FAILURE() << "the form's content was accepted";
  } catch (const host::HostError& e) {
    EXPECT_NE(e.Message().find("1 MiB"), std::string::npos) << e.Message();
  }
  pages.ReleaseContent(page, nullptr);
  engine.model.ReleasePage(page);
}

// The host set up with a limit, as `leaforax --max-page-content` does: scaling
// a document whose second page is a bomb fails, says why and writes nothing.
TEST(ContentLimits, OperationOnARefusedPageFailsSayingWhyAndWritesNothing) {
  pdf::HostConfig config;
  config.pageContentLimit = kMiB;
  pdf::HeadlessHost host(config);
  std::string whyNot;
  const auto plugin = pdf::LoadedPlugin::Load(host.Runtime(), {&PlugInMain, &PlugInLibraryExit}, whyNot);
  ASSERT_NE(plugin, nullptr) << whyNot;
  const fs::path dir = testing_support::TestOutputDir("ContentLimits.Operation");
  const fs::path in = TwoPages(dir, {{Bomb(64 * kMiB), "<< /Filter /FlateDecode >>"}});
  cli::RunOptions options;
  options.operation = "scale-content";
  options.arguments = {"ScaleX=0.5", in.string()};
  options.output = (dir / "out.pdf").string();
  options.quiet = true;
  std::ostringstream err;
  EXPECT_EQ(cli::RunOperation(host, host.Batch(), options, err), 1) << err.str();
  EXPECT_FALSE(fs::exists(options.output));
  const std::string said = err.str();
  const std::size_t cause = said.find("\nleaforax: page 2: ");
  ASSERT_NE(cause, std::string::npos) << said;
  EXPECT_NE(said.find("1 MiB", cause), std::string::npos) << said;
}

// Hands out its data and counts how often it was asked for it.
class CountingProvider final : public QPDFObjectHandle::StreamDataProvider {
public:
  explicit CountingProvider(std::string data) : data_(std::move(data)) {}
  void provideStreamData(QPDFObjGen const&, Pipeline* pipeline) override {
    ++calls;
    pipeline->writeString(data_);
    pipeline->finish();
  }
  int calls = 0;

private:
  std::string data_;
};

TEST(ContentLimits, EachStreamIsDecodedOnce) {
  QPDF qpdf;
  qpdf.emptyPDF();
  std::vector<std::shared_ptr<CountingProvider>> providers;
  std::vector<QPDFObjectHandle> streams;
  for (const char* data : {"0 0 1 rg 10 10", " 50 50 re f\n", "BT ET"}) {
    providers.push_back(std::make_shared<CountingProvider>(data));
    streams.push_back(QPDFObjectHandle::newStream(&qpdf));
    streams.back().replaceStreamData(providers.back(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }
  const auto content = pdf::content::Parse(QPDFObjectHandle::newArray(streams), QPDFObjectHandle::newDictionary());
  ASSERT_EQ(content->elements.size(), 2U);
  EXPECT_EQ(content->elements[0]->type, host::kPDEPath);
  EXPECT_EQ(content->elements[1]->type, host::kPDEText);
  for (const auto& provider : providers) {
    EXPECT_EQ(provider->calls, 1);
  }
}

// Content split over many streams (operands in one stream and their operator
// in the next, streams without a final newline, a text object and a clip
// crossing streams) parses into the same elements as the content in one
// stream, and the page written back renders like the original.
TEST(ContentLimits, ManyStreamsParseAndWriteBackAsOne) {
  std::vector<std::string> pieces;
  for (int i = 0; i < 1500; ++i) {
    const std::string x = std::to_string(10 + i % 180), y = std::to_string(10 + (i * 7) % 180);
    switch (i % 5) {
      case 0:
        pieces.push_back("q 0 0 1 rg " + x + " " + y);
        pieces.push_back(" 6 6 re f Q");
        break;
      case 1:
        pieces.push_back("q 5 5 190 190 re W n 1 0 0 RG " + x + " " + y + " m");
        pieces.push_back(std::to_string(200 - (i % 180)) + " 100 l S Q\n");
        break;
      case 2:
        pieces.push_back("BT /F1 6 Tf " + x + " " + y + " Td");
        pieces.push_back("(s) Tj ET\n");
        break;
      default:
        pieces.push_back("0 1 0 rg " + x + " " + y + " 3 3 re f\n");
    }
  }
  // The streams are joined with a newline after each that lacks one, as
  // readers join them.
  std::string joined;
  for (const std::string& piece : pieces) {
    joined += piece;
    if (joined.back() != '\n') {
      joined += '\n';
    }
  }
  const fs::path dir = testing_support::TestOutputDir("ContentLimits.ManyStreams");
  auto build = [&](const std::vector<std::string>& streams, const std::string& name) {
    fixtures::Document doc;
    fixtures::Page page = doc.AddPage({0, 0, 200, 200}).Font("F1", "Helvetica");
    for (const std::string& stream : streams) {
      page.Content(stream);
    }
    doc.Write(dir / name);
    return dir / name;
  };
  const fs::path split = build(pieces, "split.pdf");
  const fs::path single = build({joined}, "single.pdf");

  engine_test::Engine engine;
  pdf::PagePDEContentImpl pages(engine.model);
  std::vector<std::string> written;
  for (const fs::path& file : {split, single}) {
    const host::PDDoc doc = engine.model.OpenDoc(file.string(), std::nullopt);
    const host::PDPage page = engine.model.AcquirePage(doc, 0);
    const host::PDEContent content = pages.AcquireContent(page, nullptr);
    written.push_back(pdf::content::Write(dynamic_cast<pdf::content::Content&>(*content)));
    pages.SetContent(page, nullptr);
    pages.ReleaseContent(page, nullptr);
    engine.model.ReleasePage(page);
    const fs::path out = dir / ("out-" + file.filename().string());
    engine.model.SaveDoc(doc, out.string());
    engine.model.CloseDoc(doc);
    EXPECT_TRUE(testing_support::PagesRenderAlike(single, 0, out, 0, {}, "ContentLimits.ManyStreams/compare"));
  }
  EXPECT_EQ(written[0], written[1]);
  EXPECT_NE(written[0].find("(s) Tj"), std::string::npos);
}

// Content that switches between a few ExtGStates with gs and no q/Q, as many
// writers emit it: each element keeps only the states in effect, not every gs
// before it (which made the model and the written content grow with the
// square of their number), and the page written back renders like the
// original, a state applied again counting as the last one applied.
TEST(ContentLimits, ExtGStatesSwitchedWithoutSaveStayFew) {
  std::string operators = "/A gs /B gs /A gs 0 0 1 rg 5 5 190 20 re f\n";
  const char* const names[] = {"A", "B", "C"};
  for (int i = 0; i < 600; ++i) {
    operators += std::string("/") + names[i % 3] + " gs " + (i % 2 == 0 ? "1 0 0" : "0 0.5 0") + " rg " +
                 std::to_string(10 + (i * 7) % 170) + " " + std::to_string(30 + (i * 13) % 150) + " 14 14 re f\n";
  }
  fixtures::Document doc;
  doc.AddPage({0, 0, 200, 200})
      .ExtGState("A", fixtures::Document::Parse("<< /Type /ExtGState /ca 0.3 >>"))
      .ExtGState("B", fixtures::Document::Parse("<< /Type /ExtGState /ca 1 /CA 0.2 >>"))
      .ExtGState("C", fixtures::Document::Parse("<< /Type /ExtGState /LW 3 /ca 0.7 >>"))
      .Content(operators);
  const fs::path dir = testing_support::TestOutputDir("ContentLimits.ExtGStates");
  doc.Write(dir / "in.pdf");
  engine_test::Engine engine;
  pdf::PagePDEContentImpl pages(engine.model);
  const host::PDDoc pdf = engine.model.OpenDoc((dir / "in.pdf").string(), std::nullopt);
  const host::PDPage page = engine.model.AcquirePage(pdf, 0);
  auto& content = dynamic_cast<pdf::content::Content&>(*pages.AcquireContent(page, nullptr));
  ASSERT_EQ(content.elements.size(), 601U);
  for (const auto& element : content.elements) {
    ASSERT_TRUE(element->state.gs);
    EXPECT_LE(element->state.gs->size(), 3U);
  }
  EXPECT_EQ(content.elements[0]->state.gs->size(), 2U) << "B, then A applied again";
  EXPECT_LT(pdf::content::Write(content).size(), 3 * operators.size());
  pages.SetContent(page, nullptr);
  pages.ReleaseContent(page, nullptr);
  engine.model.ReleasePage(page);
  engine.model.SaveDoc(pdf, (dir / "out.pdf").string());
  EXPECT_TRUE(testing_support::PagesRenderAlike(dir / "in.pdf", 0, dir / "out.pdf", 0, {}, "ContentLimits.ExtGStates"));
}

// Streams that each clip to the same area without q/Q, as some writers begin
// every stream: the clip stays one item, and the page written back renders
// like the original.
TEST(ContentLimits, ClippingAgainToTheSameAreaKeepsOneClip) {
  fixtures::Document doc;
  fixtures::Page page = doc.AddPage({0, 0, 200, 200});
  for (int i = 0; i < 500; ++i) {
    page.Content("20 20 160 160 re W n " + std::string(i % 2 == 0 ? "1 0 0" : "0 0 1") + " rg " +
                 std::to_string((i * 7) % 190) + " " + std::to_string((i * 13) % 190) + " 12 12 re f");
  }
  page.Content("0 0 m 200 0 l 0 200 l h W* n 0 1 0 rg 0 0 200 200 re f");
  const fs::path dir = testing_support::TestOutputDir("ContentLimits.SameClip");
  doc.Write(dir / "in.pdf");
  engine_test::Engine engine;
  pdf::PagePDEContentImpl pages(engine.model);
  const host::PDDoc pdf = engine.model.OpenDoc((dir / "in.pdf").string(), std::nullopt);
  const host::PDPage p = engine.model.AcquirePage(pdf, 0);
  auto& content = dynamic_cast<pdf::content::Content&>(*pages.AcquireContent(p, nullptr));
  ASSERT_EQ(content.elements.size(), 501U);
  for (std::size_t i = 0; i < 500; ++i) {
    ASSERT_TRUE(content.elements[i]->state.clip);
    EXPECT_EQ(content.elements[i]->state.clip->items.size(), 1U);
    EXPECT_EQ(content.elements[i]->state.clip, content.elements[0]->state.clip);
  }
  EXPECT_EQ(content.elements[500]->state.clip->items.size(), 2U) << "a different path still clips";
  pages.SetContent(p, nullptr);
  pages.ReleaseContent(p, nullptr);
  engine.model.ReleasePage(p);
  engine.model.SaveDoc(pdf, (dir / "out.pdf").string());
  EXPECT_TRUE(testing_support::PagesRenderAlike(dir / "in.pdf", 0, dir / "out.pdf", 0, {}, "ContentLimits.SameClip"));
}

}  // namespace

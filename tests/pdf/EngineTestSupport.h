#pragma once

// Helpers shared by the document engine's tests: an engine with its tables, page
// marks that identify pages across save and reopen, and the qpdf command line as
// an independent checker.

#include "fixtures/FixtureBuilder.h"
#include "host/HostError.h"
#include "pdf/AtomTable.h"
#include "pdf/CosTable.h"
#include "pdf/PDModelTable.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine_test {

// The document engine as the host offers it. Documents still open when it goes
// away are closed by the PDModel table.
struct Engine {
  pdf::AtomTable atoms;
  pdf::PDModelImpl model{atoms};
  pdf::CosImpl cos{model};
};

// A key every test page carries with its original index, so that a page is
// recognised wherever it ends up.
inline constexpr const char* kMarkKey = "/LeaforaxTestMark";

inline void MarkPages(fixtures::Document& doc) {
  for (int i = 0; i < doc.PageCount(); ++i) {
    doc.PageAt(i).Object().replaceKey(kMarkKey, QPDFObjectHandle::newInteger(i));
  }
}

// The mark of a page dictionary; -1 for a page without one.
inline int MarkOf(QPDFObjectHandle page) {
  QPDFObjectHandle mark = page.isDictionary() ? page.getKey(kMarkKey) : QPDFObjectHandle::newNull();
  return mark.isInteger() ? mark.getIntValueAsInt() : -1;
}

// The marks of a file's pages in page order, read by plain qpdf.
inline std::vector<int> MarksInFile(const std::filesystem::path& file, const char* password = nullptr) {
  QPDF qpdf;
  qpdf.setSuppressWarnings(true);
  qpdf.processFile(file.c_str(), password);
  std::vector<int> marks;
  for (const QPDFObjectHandle& page : qpdf.getAllPages()) {
    marks.push_back(MarkOf(page));
  }
  return marks;
}

// The marks of an open document's pages in the engine's order.
inline std::vector<int> MarksInEngine(Engine& engine, host::PDDoc doc) {
  std::vector<int> marks;
  for (int i = 0; i < engine.model.GetNumPages(doc); ++i) {
    host::PDPage page = engine.model.AcquirePage(doc, i);
    const host::CosObj mark = engine.cos.DictGet(engine.model.GetPageCosObj(page), kMarkKey);
    marks.push_back(engine.cos.GetType(mark) == host::CosType::kInteger ? static_cast<int>(engine.cos.GetInteger(mark))
                                                                        : -1);
    engine.model.ReleasePage(page);
  }
  return marks;
}

inline std::string ShellQuoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return out + "'";
}

struct CommandResult {
  int exitCode = -1;
  std::string output;
};

// Runs a shell command; output is its standard output (and standard error when
// `withErrors`).
inline CommandResult RunCommand(const std::string& command, bool withErrors = true) {
  CommandResult result;
  const std::string line = command + (withErrors ? " 2>&1" : " 2>/dev/null");
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(line.c_str(), "r"), ::pclose);
  if (!pipe) {
    return result;
  }
  std::array<char, 4096> buffer{};
  std::size_t read = 0;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
    result.output.append(buffer.data(), read);
  }
  const int status = ::pclose(pipe.release());
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// `qpdf --check`: 0 clean, 3 warnings only, 2 errors.
inline CommandResult QpdfCheck(const std::filesystem::path& file, const std::string& password = {}) {
  return RunCommand("qpdf --check " + (password.empty() ? std::string() : "--password=" + ShellQuoted(password) + " ") +
                    ShellQuoted(file.string()));
}

// Runs `body`, which must raise a HostError with `code`; returns its message.
template <typename Body>
std::string ExpectHostError(int code, Body&& body) {
  try {
    body();
  } catch (const host::HostError& e) {
    EXPECT_EQ(e.Code(), code) << e.Message();
    return e.Message();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "a foreign exception crossed the host interface: " << e.what();
    return {};
  }
  ADD_FAILURE() << "no HostError raised (expected code " << code << ")";
  return {};
}

}  // namespace engine_test

// The whole-document queries on every corpus file: they answer without
// escaping errors, and their counts agree with what qpdf's own document
// helpers find in the same file.

#include "docmodel/AcrobatDoc.h"
#include "docmodel/DocQueries.h"
#include "docmodel/FormField.h"
#include "support/PluginSession.h"
#include "support/ReferenceDigest.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using host::CosObj;

// Reads each corpus file twice, once through the document model on the host and once through qpdf,
// and requires the same bookmarks, form fields, trim and bleed boxes and attachments. A file that
// the document model does not open is skipped. The two helpers supply one side each: CountOutlines
// counts qpdf's outline items at every depth, while EmbeddedFileStreams walks the host's name
// tree. Field names and digests are sorted before comparison, so only their content and number
// matter.
int CountOutlines(const std::vector<QPDFOutlineObjectHelper>& items) {
  int count = 0;
  for (QPDFOutlineObjectHelper item : items) {
    count += 1 + CountOutlines(item.getKids());
  }
  return count;
}

// The streams of an embedded-files name tree, in tree order, read through the host.
void EmbeddedFileStreams(host::CosTable& cos, CosObj node, std::vector<CosObj>& streams, int depth = 0) {
  // The root is depth 0 and nodes down to depth 32 are read, so a node that lists itself under
  // Kids cannot recurse forever.
  if (cos.GetType(node) != host::CosType::kDict || depth > 32) {
    return;
  }
  const CosObj names = cos.DictGet(node, "Names");
  if (cos.GetType(names) == host::CosType::kArray) {
    // Names alternates key and value, so the file specifications sit at odd indexes: an array of
    // four entries is read at 1 and 3.
    for (int i = 1; i < cos.ArrayLength(names); i += 2) {
      const CosObj spec = cos.ArrayGet(names, i);
      if (cos.GetType(spec) == host::CosType::kDict) {
        const CosObj files = cos.DictGet(spec, "EF");
        if (cos.GetType(files) == host::CosType::kDict) {
          streams.push_back(cos.DictGet(files, "F"));
        }
      }
    }
  }
  // A node may hold both arrays; its own names go in before those of its kids.
  const CosObj kids = cos.DictGet(node, "Kids");
  if (cos.GetType(kids) == host::CosType::kArray) {
    for (int i = 0; i < cos.ArrayLength(kids); ++i) {
      EmbeddedFileStreams(cos, cos.ArrayGet(kids, i), streams, depth + 1);
    }
  }
}

class CorpusDocQueries : public ::testing::TestWithParam<std::string> {
protected:
  testing_support::PluginSession session_;
};

TEST_P(CorpusDocQueries, CountsAgreeWithQpdf) {
  const std::string& file = GetParam();
  SKIP_WHEN_CORPUS_MISSING(file);
  ASSERT_NE(session_.plugin, nullptr) << session_.whyNot;
  CAcrobatDoc doc;
  if (!doc.OpenFile(file)) {
    GTEST_SKIP() << "the engine does not open this file";
  }
  QPDF reference;
  reference.setSuppressWarnings(true);
  reference.processFile(file.c_str());

  // Starts at -1 so that CountBookmarks has to write a count even when it returns false: without
  // /Outlines, qpdf's count is 0.
  int bookmarks = -1;
  const bool hasRoot = doc.CountBookmarks(bookmarks);
  QPDFOutlineDocumentHelper outlines(reference);
  EXPECT_EQ(hasRoot, reference.getRoot().getKey("/Outlines").isDictionary());
  EXPECT_EQ(bookmarks, CountOutlines(outlines.getTopLevelOutlines()));

  std::vector<CFormField> fields;
  const bool hasFields = doc.CollectFormFields(fields);
  QPDFAcroFormDocumentHelper forms(reference);
  QPDFObjectHandle form = reference.getRoot().getKey("/AcroForm");
  EXPECT_EQ(hasFields, form.isDictionary() && form.getKey("/Fields").isArray());
  // qpdf lists the widgets of a terminal field (a radio group's buttons) as
  // fields of their own; without a partial name of their own they are the field
  // that holds them.
  std::set<QPDFObjGen> seen;
  std::vector<std::string> expectedFields;
  for (QPDFFormFieldObjectHelper field : forms.getFormFields()) {
    if (!field.getObjectHandle().hasKey("/T") && !field.getParent().isNull()) {
      field = field.getParent();
    }
    // The insert runs first and drops repeats: a radio group with three unnamed buttons reaches
    // its parent three times but adds one name. Fields without a type are left out, matching the
    // check below that every collected field has one.
    if (seen.insert(field.getObjectHandle().getObjGen()).second && !field.getFieldType().empty()) {
      expectedFields.push_back(field.getFullyQualifiedName());
    }
  }
  std::vector<std::string> foundFields;
  for (const CFormField& field : fields) {
    EXPECT_FALSE(field.type.empty()) << field.name;
    foundFields.push_back(field.name);
  }
  // Sorting keeps duplicates, so two fields that share a name must appear twice on both sides.
  std::sort(expectedFields.begin(), expectedFields.end());
  std::sort(foundFields.begin(), foundFields.end());
  EXPECT_EQ(foundFields, expectedFields);

  host::ASFixedRect crop{};
  int trim = -1, bleed = -1;
  // The result is expected to be false for every file, yet both counts must be filled in: the -1
  // they start with can never equal a count from qpdf.
  EXPECT_FALSE(doc.CountTrimAndBleedBoxes(crop, trim, bleed));
  int expectedTrim = 0, expectedBleed = 0;
  for (QPDFPageObjectHelper page : QPDFPageDocumentHelper(reference).getAllPages()) {
    expectedTrim += page.getObjectHandle().getKey("/TrimBox").isRectangle() ? 1 : 0;
    expectedBleed += page.getObjectHandle().getKey("/BleedBox").isRectangle() ? 1 : 0;
  }
  EXPECT_EQ(trim, expectedTrim);
  EXPECT_EQ(bleed, expectedBleed);
  // The crop starts as all zeros, so a document with pages fails here if the call leaves it
  // untouched. One without pages has no crop to check.
  if (doc.GetPageCount() > 0) {
    EXPECT_LT(crop.left, crop.right);
    EXPECT_LT(crop.bottom, crop.top);
  }

  // Every attached file: its digest is qpdf's digest of the same decoded data.
  host::CosTable& cos = session_.host.Cos();
  const CosObj names = cos.DictGet(cos.GetRoot(session_.host.PDModel().GetCosDoc(doc.Document())), "Names");
  std::vector<CosObj> streams;
  if (cos.GetType(names) == host::CosType::kDict) {
    EmbeddedFileStreams(cos, cos.DictGet(names, "EmbeddedFiles"), streams);
  }
  std::vector<std::string> digests;
  for (const CosObj stream : streams) {
    std::string digest;
    // A stream without a digest is passed over here; the size comparison below still counts it.
    if (ComputeStreamMD5(stream, digest)) {
      digests.push_back(digest);
    }
    EmbeddedFileParams params;
    GetEmbeddedFileParams(stream, params);
    EXPECT_GE(params.size, 0);
  }
  const auto attachments = QPDFEmbeddedFileDocumentHelper(reference).getEmbeddedFiles();
  EXPECT_EQ(streams.size(), attachments.size());
  std::vector<std::string> expectedDigests;
  for (const auto& [name, spec] : attachments) {
    const std::shared_ptr<Buffer> data = spec->getEmbeddedFileStream().getStreamData();
    // Empty attachments are left out, so the lists match only if ComputeStreamMD5 returns false
    // for them.
    if (data->getSize() > 0) {
      expectedDigests.push_back(testing_support::ReferenceMD5(
          std::string_view(reinterpret_cast<const char*>(data->getBuffer()), data->getSize())));
    }
  }
  std::sort(digests.begin(), digests.end());
  std::sort(expectedDigests.begin(), expectedDigests.end());
  EXPECT_EQ(digests, expectedDigests);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDocQueries, ::testing::ValuesIn(testing_support::CorpusFiles()),
                         [](const auto& param) { return testing_support::CorpusTestName(param.param); });

}  // namespace

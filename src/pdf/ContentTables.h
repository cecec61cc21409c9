#pragma once

#include "host/PDEContent.h"
#include "pdf/ContentModel.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

namespace pdf {

class Document;
class Page;
class PDModelImpl;

// "PagePDEContent" on the content model. A page's parsed content is kept while
// it is acquired, and after the last release as long as it holds edits that
// were not written yet, so that they survive a release and a later acquire.
class PagePDEContentImpl final : public host::PagePDEContentTable {
public:
  // `decodedLimit`: the most that one page's content streams may decode to,
  // together; a page past it is refused.
  explicit PagePDEContentImpl(PDModelImpl& model, std::uint64_t decodedLimit = kDefaultPageContentLimit)
      : model_(model), decodedLimit_(decodedLimit) {}

  host::PDEContent AcquireContent(host::PDPage page, host::ExtensionID extension) override;
  void ReleaseContent(host::PDPage page, host::ExtensionID extension) override;
  void SetContent(host::PDPage page, host::ExtensionID extension) override;
  host::PDEContentStream ContentAsForm(host::PDPage page, host::PDDoc target) override;

  // How many pages have a parsed content kept (for tests of the cache).
  std::size_t KeptCount() const { return entries_.size(); }

private:
  struct Entry {
    std::unique_ptr<content::Content> content;
    int refs = 0;
    QPDFObjectHandle dict;  // the page dictionary it was parsed from
    QPDF* qpdf = nullptr;
  };
  // How many pages draw each content stream of the document last written to;
  // rebuilt once that document changed in any other way.
  struct StreamUsers {
    std::uint64_t revision = 0;  // Document::ContentLinksRevision, 0 for none
    std::map<QPDFObjGen, int> pages;
  };
  Page& PageOf(host::PDPage page) const;
  Entry* Find(host::PDPage page, Page& p);
  const std::map<QPDFObjGen, int>& StreamUsersOf(Document& doc);

  PDModelImpl& model_;
  std::uint64_t decodedLimit_;
  std::unordered_map<const host::PDPageObject*, Entry> entries_;
  StreamUsers users_;
};

// "PDFEditRead" on the content model.
class PDFEditReadImpl final : public host::PDFEditReadTable {
public:
  int NumElems(host::PDEContent content) override;
  host::PDEElement GetElem(host::PDEContent content, int index) override;
  int GetType(host::PDEElement element) override;
  host::FixedMatrix GetMatrix(host::PDEElement element) override;
  host::ASFixedRect GetBBox(host::PDEElement element) override;
  host::PDEClip GetClip(host::PDEElement element) override;
  int ClipNumElems(host::PDEClip clip) override;
  host::PDEElement ClipGetElem(host::PDEClip clip, int index) override;
  int TextNumRuns(host::PDEElement text) override;
  host::FixedMatrix TextGetRunMatrix(host::PDEElement text, int run) override;
  host::ASFixedRect TextGetRunBBox(host::PDEElement text, int run) override;
  std::string TextGetRunText(host::PDEElement text, int run) override;
  double TextGetRunFontSize(host::PDEElement text, int run) override;
  std::string TextGetRunFontName(host::PDEElement text, int run) override;
  host::PDEContent AcquireFormContent(host::PDEElement form) override;
  void ReleaseFormContent(host::PDEElement form) override;
  host::PDEContent GetContainerContent(host::PDEElement containerOrGroup) override;
  std::string GetContainerTag(host::PDEElement container) override;
  host::CosObj GetContainerDict(host::PDEElement container) override;
  bool IsContainerInline(host::PDEElement container) override;
};

// "PDFEditWrite" on the content model.
class PDFEditWriteImpl final : public host::PDFEditWriteTable {
public:
  explicit PDFEditWriteImpl(PDModelImpl& model);
  ~PDFEditWriteImpl() override;

  void SetMatrix(host::PDEElement element, const host::FixedMatrix& matrix) override;
  void TextSetRunMatrix(host::PDEElement text, int run, const host::FixedMatrix& matrix) override;
  void TransformElement(host::PDEElement element, const host::DoubleMatrix& matrix) override;
  void RemoveElem(host::PDEContent content, int index) override;

  host::PDEContent CreateContent() override;
  void ReleaseCreatedContent(host::PDEContent content) override;
  void InsertElem(host::PDEContent content, int index, host::PDEElement element) override;
  void ReleaseElem(host::PDEElement element) override;
  host::PDEElement CreatePath(const std::vector<host::PDEPathSegment>& segments, int paint,
                              const host::PDEGraphicState& state) override;
  host::PDEElement CreateText(host::PDDoc doc, const std::string& fontName, host::ASFixed fontSize,
                              const std::string& utf8, const host::FixedMatrix& textMatrix,
                              const host::PDEGraphicState& state, const host::PDETextState& textState) override;
  host::PDEElement CreateContainer(const std::string& tag, host::CosObj properties) override;
  void SetContainerContent(host::PDEElement container, host::PDEContent content) override;
  host::PDEElement CreateForm(host::CosObj form, const host::FixedMatrix& matrix) override;
  void ClipWithRect(host::PDEElement element, const host::ASFixedRect& rect) override;
  host::PDEContentStream ContentToStream(host::PDEContent content, host::PDDoc target) override;

  // How many created elements and contents are not released (for tests).
  std::size_t CreatedCount() const { return elements_.size() + contents_.size(); }

private:
  QPDFObjectHandle Resolve(host::CosObj object) const;
  host::PDEElement Keep(std::unique_ptr<content::Element> element);

  PDModelImpl& model_;
  // Operators of new elements are parsed here, apart from any document.
  std::unique_ptr<QPDF> scratch_;
  std::unordered_map<const host::PDEElementObject*, std::unique_ptr<content::Element>> elements_;
  std::unordered_map<const host::PDEContentObject*, std::unique_ptr<content::Content>> contents_;
};

}  // namespace pdf

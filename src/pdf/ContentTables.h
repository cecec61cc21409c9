#pragma once

#include "host/PDEContent.h"
#include "pdf/ContentModel.h"

#include <qpdf/QPDFObjectHandle.hh>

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
  explicit PagePDEContentImpl(PDModelImpl& model) : model_(model) {}

  host::PDEContent AcquireContent(host::PDPage page, host::ExtensionID extension) override;
  void ReleaseContent(host::PDPage page, host::ExtensionID extension) override;
  void SetContent(host::PDPage page, host::ExtensionID extension) override;

  // How many pages have a parsed content kept (for tests of the cache).
  std::size_t KeptCount() const { return entries_.size(); }

private:
  struct Entry {
    std::unique_ptr<content::Content> content;
    int refs = 0;
    QPDFObjectHandle dict;  // the page dictionary it was parsed from
    QPDF* qpdf = nullptr;
  };
  Page& PageOf(host::PDPage page) const;
  Entry* Find(host::PDPage page, Page& p);

  PDModelImpl& model_;
  std::unordered_map<const host::PDPageObject*, Entry> entries_;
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
  void SetMatrix(host::PDEElement element, const host::FixedMatrix& matrix) override;
  void TextSetRunMatrix(host::PDEElement text, int run, const host::FixedMatrix& matrix) override;
  void RemoveElem(host::PDEContent content, int index) override;
};

}  // namespace pdf

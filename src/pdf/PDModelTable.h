#pragma once

#include "host/PDModel.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <memory>
#include <unordered_map>

namespace pdf {

class RenderSource;
class WordFinder;
class AnalysisRenderer;

class AtomTable;
class Document;
class Page;

// The host's "PDModel" table on qpdf. It owns every open document; a handle of
// a closed document (or of a page of one) is refused with kErrBadParameter.
class PDModelImpl final : public host::PDModelTable {
public:
  explicit PDModelImpl(AtomTable& atoms);
  ~PDModelImpl() override;
  PDModelImpl(const PDModelImpl&) = delete;
  PDModelImpl& operator=(const PDModelImpl&) = delete;

  // The open document behind a handle, or nullptr. The Cos table resolves its
  // handles through these.
  Document* FindDocument(host::PDDoc doc) const;
  Document* FindDocument(host::CosDoc doc) const;

  host::PDDoc OpenDoc(const std::string& path, const std::optional<std::string>& password) override;
  host::PDDoc CreateDoc() override;
  void CloseDoc(host::PDDoc doc) override;
  void SaveDoc(host::PDDoc doc, const std::string& path) override;

  int GetNumPages(host::PDDoc doc) override;
  host::PDPage AcquirePage(host::PDDoc doc, int index) override;
  void ReleasePage(host::PDPage page) override;
  host::PDPage CreatePage(host::PDDoc doc, int afterIndex, const host::ASFixedRect& mediaBox) override;
  void DeletePages(host::PDDoc doc, int first, int last) override;
  void MovePage(host::PDDoc doc, int afterIndex, int index) override;

  std::int16_t PermRequest(host::PDDoc doc, int object, int operation) override;
  host::DocPermissions GetPermissions(host::PDDoc doc) override;

  std::string GetFilePath(host::PDDoc doc) override;
  std::uintmax_t GetFileSize(host::PDDoc doc) override;
  std::string GetPdfVersion(host::PDDoc doc) override;
  int GetNumThreads(host::PDDoc doc) override;
  std::uint32_t GetFlags(host::PDDoc doc) override;
  std::optional<int> CountNameTreeEntries(host::PDDoc doc, std::string_view name) override;
  std::optional<std::string> GetInfo(host::PDDoc doc, std::string_view key) override;
  void SetInfo(host::PDDoc doc, std::string_view key, std::string_view utf8) override;
  host::CosDoc GetCosDoc(host::PDDoc doc) override;
  bool IsModified(host::PDDoc doc) override;

  host::PDDoc GetPageDoc(host::PDPage page) override;
  int GetPageNumber(host::PDPage page) override;
  host::CosObj GetPageCosObj(host::PDPage page) override;

  host::ASFixedRect GetMediaBox(host::PDPage page) override;
  void SetMediaBox(host::PDPage page, const host::ASFixedRect& box) override;
  host::ASFixedRect GetCropBox(host::PDPage page) override;
  void SetCropBox(host::PDPage page, const host::ASFixedRect& box) override;
  bool GetBox(host::PDPage page, host::ASAtom name, host::ASFixedRect& box) override;
  void SetBox(host::PDPage page, host::ASAtom name, const host::ASFixedRect& box) override;
  int GetRotate(host::PDPage page) override;
  void SetRotate(host::PDPage page, int degrees) override;
  host::FixedMatrix GetDefaultMatrix(host::PDPage page) override;

  host::CosObj GetTransition(host::PDPage page) override;
  void SetTransition(host::PDPage page, host::CosObj transition) override;
  std::optional<double> GetDuration(host::PDPage page) override;
  void SetDuration(host::PDPage page, std::optional<double> seconds) override;

  // Every entry of /Annots counts, so that annotation indices match the array's;
  // an entry that is not an annotation dictionary is reported by AnnotIsValid.
  int GetNumAnnots(host::PDPage page) override;
  host::PDAnnot GetAnnot(host::PDPage page, int index) override;
  bool AnnotIsValid(host::PDAnnot annot) override;
  host::ASAtom AnnotGetSubtype(host::PDAnnot annot) override;
  host::ASFixedRect AnnotGetRect(host::PDAnnot annot) override;
  std::string AnnotGetTitle(host::PDAnnot annot) override;
  host::PDAnnot CreateAnnot(host::PDPage page, host::ASAtom subtype, const host::ASFixedRect& rect) override;
  // A missing /Annots is made; an array shared with other pages, or held
  // indirectly, is first copied into the page so that only this page changes.
  void AddAnnot(host::PDPage page, host::PDAnnot annot) override;
  void RemoveAnnot(host::PDPage page, int index) override;
  // Reads from a snapshot of the document taken when the finder is made.
  host::PDWordFinder CreateWordFinder(host::PDDoc doc) override;
  void ReleaseWordFinder(host::PDWordFinder finder) override;
  bool EnumPageWords(host::PDWordFinder finder, int pageNum,
                     const std::function<bool(const host::PDWord&)>& proc) override;
  // Draws from a snapshot of the document, written again only after a change.
  host::PDPageRaster DrawPage(host::PDPage page, double scale) override;
  // Keeps one renderer per core over its own snapshot while the document is
  // unchanged, so a scan in chunks sets them up once. Unlike the display
  // snapshot, it does not refuse a document with an unreadable page: only that
  // page fails.
  std::vector<host::PDPageDrawn> DrawPagesForAnalysis(host::PDDoc doc,
                                                      const std::vector<host::PDPageDrawing>& drawings) override;

private:
  Document& Doc(host::PDDoc doc) const;
  Page& PageOf(host::PDPage page) const;
  std::string BoxKey(host::ASAtom name) const;
  // The annotation's dictionary; raises kErrBadParameter when it is not one.
  QPDFObjectHandle AnnotDict(host::PDAnnot annot) const;
  // The page's own direct /Annots array, made when missing.
  QPDFObjectHandle OwnAnnots(Page& page) const;

  AtomTable& atoms_;
  struct Drawn {
    std::uint64_t revision = 0;  // document revisions are unique across documents
    std::shared_ptr<RenderSource> source;
  };
  Drawn drawn_;
  // Renderers for analysis over the snapshot of one document revision.
  struct Analysed {
    std::uint64_t revision = 0;
    std::unique_ptr<AnalysisRenderer> renderer;
  };
  Analysed analysed_;
  std::unordered_map<const host::PDDocObject*, std::unique_ptr<Document>> docs_;
  std::unordered_map<const host::PDWordFinderObject*, std::unique_ptr<WordFinder>> finders_;
  std::unordered_map<const host::CosDocObject*, Document*> cosDocs_;
};

}  // namespace pdf

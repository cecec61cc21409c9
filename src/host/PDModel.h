#pragma once

#include "host/ASTypes.h"
#include "host/Cos.h"
#include "host/HostTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Opaque document and page handles. The engine derives its objects from these;
// the plug-in only passes them back to the host.
class PDDocObject {
public:
  virtual ~PDDocObject() = default;

protected:
  PDDocObject() = default;
};
class PDPageObject {
public:
  virtual ~PDPageObject() = default;

protected:
  PDPageObject() = default;
};
// A word finder: reads the words of one document's pages.
class PDWordFinderObject {
public:
  virtual ~PDWordFinderObject() = default;

protected:
  PDWordFinderObject() = default;
};
using PDDoc = PDDocObject*;
using PDPage = PDPageObject*;
using PDWordFinder = PDWordFinderObject*;

// An annotation is its dictionary.
struct PDAnnot {
  CosObj obj;
  friend bool operator==(const PDAnnot&, const PDAnnot&) = default;
};

// Permission requests: an object and an operation on it.
enum PermObject : int {
  kPermObjPage = 2,
  kPermObjDoc = 7,
};
enum PermOperation : int {
  kPermOprCreate = 1,  // insert pages (page) or add content (document)
  kPermOprRotate = 2,  // rotate pages
  kPermOprDelete = 3,  // delete pages (page) or content (document)
  kPermOprModify = 4,  // edit the document: its pages, their content and boxes
  kPermOprCopy = 5,    // extract text and graphics
  kPermOprPrint = 6,
  kPermOprFillIn = 7,    // fill in form fields
  kPermOprAnnotate = 8,  // add and change annotations
  kPermOprReorder = 9,   // move pages
};
// Attribute bits of a word.
inline constexpr std::uint32_t kWordSpaceAfter = 0x800;  // a space follows the word
inline constexpr std::uint32_t kWordLineEnd = 0x8000;    // the word ends its line

// One word of a page: its text as UTF-8, one quadrilateral in user space per
// piece of the word (corners in the order lower-left, lower-right, upper-left,
// upper-right as the word reads), and its attribute bits.
struct PDWord {
  std::string text;
  std::vector<std::array<ASFixedPoint, 4>> quads;
  std::uint32_t attributes = 0;
};

// Document flags (GetFlags): the file is linearized for fast web view.
inline constexpr std::uint32_t kPDDocIsLinearized = 0x400;

// Answers of PermRequest.
inline constexpr std::int16_t kPermGranted = 0;
inline constexpr std::int16_t kPermDenied = 1;

// What the encryption of a document allows (all true when not encrypted).
struct DocPermissions {
  bool encrypted = false;
  std::string encryptionMethod;  // "RC4", "AESv2", "AESv3" ... ; empty when not encrypted
  bool openedWithOwnerPassword = false;
  bool print = true;
  bool printHighResolution = true;
  bool modifyContent = true;  // change page content and other things not listed below
  bool modifyAnnotations = true;
  bool fillForms = true;
  bool assemble = true;  // insert, delete, rotate and reorder pages
  bool extract = true;
  bool extractForAccessibility = true;
};

// A drawn page: rows of 32-bit native-endian 0xAARRGGBB pixels with
// premultiplied colour, `stride` bytes apart.
struct PDPageRaster {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> pixels;
};

// One page to draw for analysis: the page's user space mapped by `matrix` (to
// pixels, y downwards: a uniform scale s with y turned over, (s, 0, 0, -s, h,
// v)) into a width x height raster on white paper, drawing
// clipped to the pixels left <= x < right, top <= y < bottom. The page's
// contents only: no annotations, and its /Rotate plays no part.
struct PDPageDrawing {
  int pageIndex = 0;
  DoubleMatrix matrix;
  int width = 1;
  int height = 1;
  int clipLeft = 0;
  int clipTop = 0;
  int clipRight = 0;
  int clipBottom = 0;
};

// A page drawn for analysis, or why it could not be drawn.
struct PDPageDrawn {
  std::optional<PDPageRaster> raster;
  std::string error;
};

// "PDModel": documents and pages. Every call may raise HostError; indices are
// zero-based; "after index -1" means before the first page.
//
// The page order lives here, not in the file's page tree: page moves, deletions
// and insertions are written into the tree when the document is saved, so the
// Cos view of /Pages shows the old order until then (and Cos edits to the tree
// itself are replaced at save).
class PDModelTable : public HostTable {
public:
  // Opens a file (damaged files are repaired in memory). An encrypted file opens
  // with `password`, or with the empty user password when none is given. Errors:
  // kErrFileOpen (missing or unreadable), kErrBadPassword (wrong or missing
  // password), kErrBadPdf (not a PDF, or beyond repair).
  virtual PDDoc OpenDoc(const std::string& path, const std::optional<std::string>& password) = 0;
  // A new document without pages.
  virtual PDDoc CreateDoc() = 0;
  // Closes the document and frees it; every page handle of it becomes invalid.
  virtual void CloseDoc(PDDoc doc) = 0;
  // Writes the document to `path` through a temporary file renamed into place.
  // The document then refers to the new file.
  virtual void SaveDoc(PDDoc doc, const std::string& path) = 0;

  virtual int GetNumPages(PDDoc doc) = 0;
  // A counted reference to page `index`; release it with ReleasePage. Loading is
  // O(1). Raises kErrBadParameter for an index out of range.
  virtual PDPage AcquirePage(PDDoc doc, int index) = 0;
  virtual void ReleasePage(PDPage page) = 0;
  // Inserts an empty page with `mediaBox` after `afterIndex` (clamped to the
  // document) and returns it acquired.
  virtual PDPage CreatePage(PDDoc doc, int afterIndex, const ASFixedRect& mediaBox) = 0;
  // Deletes the pages first..last inclusive.
  virtual void DeletePages(PDDoc doc, int first, int last) = 0;
  // Moves page `index` so that it follows page `afterIndex` (-1: to the front).
  virtual void MovePage(PDDoc doc, int afterIndex, int index) = 0;

  virtual std::int16_t PermRequest(PDDoc doc, int object, int operation) = 0;
  virtual DocPermissions GetPermissions(PDDoc doc) = 0;

  // The path of the document's file; empty for a document that was never saved.
  virtual std::string GetFilePath(PDDoc doc) = 0;
  virtual std::uintmax_t GetFileSize(PDDoc doc) = 0;
  // "1.7", "2.0" ...
  virtual std::string GetPdfVersion(PDDoc doc) = 0;
  // The number of article threads (entries of the catalog's "Threads").
  virtual int GetNumThreads(PDDoc doc) = 0;
  // The document's flags; of them this host reports kPDDocIsLinearized.
  virtual std::uint32_t GetFlags(PDDoc doc) = 0;
  // The number of entries of the name tree `name` ("EmbeddedFiles", "Dests")
  // of the catalog's "Names"; nullopt when the document has no such tree.
  virtual std::optional<int> CountNameTreeEntries(PDDoc doc, std::string_view name) = 0;
  // A document information entry as UTF-8; nullopt when missing or empty.
  virtual std::optional<std::string> GetInfo(PDDoc doc, std::string_view key) = 0;
  virtual void SetInfo(PDDoc doc, std::string_view key, std::string_view utf8) = 0;
  virtual CosDoc GetCosDoc(PDDoc doc) = 0;
  // True after any change since opening or the last save.
  virtual bool IsModified(PDDoc doc) = 0;

  virtual PDDoc GetPageDoc(PDPage page) = 0;
  // The page's current index in its document; raises kErrBadParameter for a page
  // deleted while still acquired.
  virtual int GetPageNumber(PDPage page) = 0;
  virtual CosObj GetPageCosObj(PDPage page) = 0;

  // Media and crop box, inherited and defaulted as viewers resolve them (the crop
  // box falls back to the media box), normalised.
  virtual ASFixedRect GetMediaBox(PDPage page) = 0;
  virtual void SetMediaBox(PDPage page, const ASFixedRect& box) = 0;
  virtual ASFixedRect GetCropBox(PDPage page) = 0;
  virtual void SetCropBox(PDPage page, const ASFixedRect& box) = 0;
  // "TrimBox", "BleedBox" or "ArtBox": false when the page has no such box.
  virtual bool GetBox(PDPage page, ASAtom name, ASFixedRect& box) = 0;
  virtual void SetBox(PDPage page, ASAtom name, const ASFixedRect& box) = 0;
  // 0, 90, 180 or 270 (inherited values resolved, others normalised).
  virtual int GetRotate(PDPage page) = 0;
  // Any multiple of 90 (normalised); other values raise kErrBadParameter.
  virtual void SetRotate(PDPage page, int degrees) = 0;
  // Maps user space to the page as displayed: the crop box after rotation, origin
  // at its displayed lower-left corner.
  virtual FixedMatrix GetDefaultMatrix(PDPage page) = 0;

  // The presentation transition dictionary (the null object when none) and the
  // display duration in seconds (nullopt when none).
  virtual CosObj GetTransition(PDPage page) = 0;
  virtual void SetTransition(PDPage page, CosObj transition) = 0;
  virtual std::optional<double> GetDuration(PDPage page) = 0;
  virtual void SetDuration(PDPage page, std::optional<double> seconds) = 0;

  virtual int GetNumAnnots(PDPage page) = 0;
  virtual PDAnnot GetAnnot(PDPage page, int index) = 0;
  virtual bool AnnotIsValid(PDAnnot annot) = 0;
  virtual ASAtom AnnotGetSubtype(PDAnnot annot) = 0;
  virtual ASFixedRect AnnotGetRect(PDAnnot annot) = 0;
  // The annotation's /T as UTF-8; empty when it has none.
  virtual std::string AnnotGetTitle(PDAnnot annot) = 0;
  // A new indirect annotation (/Type /Annot, the subtype, /Rect) of the page's
  // document, not yet on any page.
  virtual PDAnnot CreateAnnot(PDPage page, ASAtom subtype, const ASFixedRect& rect) = 0;
  // Appends the annotation to the page's /Annots and sets its /P.
  virtual void AddAnnot(PDPage page, PDAnnot annot) = 0;
  // Removes entry `index` of the page's /Annots; raises kErrBadParameter for an
  // index out of range.
  virtual void RemoveAnnot(PDPage page, int index) = 0;

  // A word finder for the document as it stands now; later changes to the
  // document are not seen by it. Release it with ReleaseWordFinder.
  virtual PDWordFinder CreateWordFinder(PDDoc doc) = 0;
  virtual void ReleaseWordFinder(PDWordFinder finder) = 0;
  // Calls `proc` for every word of page `pageNum` in reading order: columns
  // and blocks one after the other, lines top to bottom, words along the line.
  // `proc` returns false to stop. Returns false when the page's text cannot be
  // read (words delivered before that stand); raises kErrBadParameter for a
  // page number out of range or a finder that is not open.
  virtual bool EnumPageWords(PDWordFinder finder, int pageNum, const std::function<bool(const PDWord&)>& proc) = 0;

  // The page as displayed (its crop box, rotation applied) at `scale` pixels per
  // point on white paper, as the document stands: what a preview shows. Raises
  // kErrBadParameter for a scale that is not positive or a raster too large,
  // another error when the page cannot be drawn.
  virtual PDPageRaster DrawPage(PDPage page, double scale) = 0;
  // The pages of `doc` as it stands, drawn in parallel on every core and
  // without anti-aliasing (a pixel is painted or not, which is what counting
  // pixels needs): one result per drawing, in order; a page that cannot be
  // drawn gets an error instead of a raster. Raises kErrBadParameter for a
  // page index out of range, a matrix of another form or a raster over 16 Mi
  // pixels.
  virtual std::vector<PDPageDrawn> DrawPagesForAnalysis(PDDoc doc, const std::vector<PDPageDrawing>& drawings) = 0;
};

}  // namespace host

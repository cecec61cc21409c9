#pragma once

#include "host/ASTypes.h"
#include "host/Core.h"
#include "host/Cos.h"
#include "host/HostTable.h"
#include "host/PDModel.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

// The editable content of a page: an ordered list of elements, each painted with
// its own complete graphics state, matrix and clip. Handles are owned by the
// engine and stay valid while the content that holds them is acquired.
class PDEContentObject {
public:
  virtual ~PDEContentObject() = default;

protected:
  PDEContentObject() = default;
};
class PDEElementObject {
public:
  virtual ~PDEElementObject() = default;

protected:
  PDEElementObject() = default;
};
class PDEClipObject {
public:
  virtual ~PDEClipObject() = default;

protected:
  PDEClipObject() = default;
};
using PDEContent = PDEContentObject*;
using PDEElement = PDEElementObject*;
using PDEClip = PDEClipObject*;

// Element kinds.
enum PDEType : int {
  kPDEText = 1,
  kPDEPath = 2,
  kPDEImage = 3,        // image XObject
  kPDEForm = 4,         // form XObject
  kPDEInlineImage = 5,  // BI ... ID ... EI
  kPDEShading = 11,     // sh
  kPDEContainer = 12,   // marked content: BMC/BDC ... EMC, or a lone MP/DP point
  kPDEUnknown = 13,     // operators kept as they stand (compatibility sections, unknown operators)
  kPDEGroup = 17,       // a plain group of elements
  kPDENone = 18,
};

// "PagePDEContent": a page's editable content. The content is parsed once and
// kept with the page while the page is acquired, so edits survive a release and a
// later acquire; only SetContent writes them into the page.
// A content written out as a stream with the resources it needs, both objects
// of the document it was written into.
struct PDEContentStream {
  CosObj stream;
  CosObj resources;
};

class PagePDEContentTable : public HostTable {
public:
  // Raises kErrBadPdf when the page's content cannot be parsed at all; damage
  // inside a stream (unknown operators, unbalanced q/Q or BT/ET, missing
  // resources) is kept or repaired instead.
  virtual PDEContent AcquireContent(PDPage page, ExtensionID extension) = 0;
  virtual void ReleaseContent(PDPage page, ExtensionID extension) = 0;
  // Writes the content (acquired by the caller) into the page's content stream
  // and resources. An unchanged content renders as the original did.
  virtual void SetContent(PDPage page, ExtensionID extension) = 0;
  // The page's content as a new form XObject of `target` (the page's own
  // document or another) whose bounding box is the page's media box and whose
  // resources are the page's, for PDFEditWrite's CreateForm. The content is not
  // parsed: streams that decode in full are carried as they are stored, so the
  // cost is that of a copy. Edits to the page's content that were not set yet
  // are included. Raises as AcquireContent does when the content cannot be
  // decoded at all.
  virtual PDEContentStream ContentAsForm(PDPage page, PDDoc target) = 0;
};

// "PDFEditRead": reading elements.
class PDFEditReadTable : public HostTable {
public:
  virtual int NumElems(PDEContent content) = 0;
  virtual PDEElement GetElem(PDEContent content, int index) = 0;
  virtual int GetType(PDEElement element) = 0;

  // The element's mapping to the space of the content that holds it: for paths,
  // shadings and unknown operators the current matrix when painted; for images
  // the mapping of the unit square; for forms the form's own /Matrix followed by
  // the current matrix; identity for containers and groups. For text elements,
  // see the run functions.
  virtual FixedMatrix GetMatrix(PDEElement element) = 0;
  // The element's bounding box in the content's space: paths from their points
  // (with half the line width when stroked), images from their unit square,
  // forms from their /BBox, text from the glyph widths and the font's ascent and
  // descent, all under the element's matrix. Empty (all 0) when it has no extent.
  virtual ASFixedRect GetBBox(PDEElement element) = 0;
  // The clip the element is painted under, or nullptr. Elements painted under the
  // same clipping operators share one clip.
  virtual PDEClip GetClip(PDEElement element) = 0;

  // Clip paths and clip texts of a clip, each with its own matrix; nested groups
  // are flattened.
  virtual int ClipNumElems(PDEClip clip) = 0;
  virtual PDEElement ClipGetElem(PDEClip clip, int index) = 0;

  // Text: one run per text-showing operator. A run's matrix maps its text space
  // at the start of the run to the content's space (text matrix followed by the
  // current matrix; font size, horizontal scaling and rise are not part of it).
  virtual int TextNumRuns(PDEElement text) = 0;
  virtual FixedMatrix TextGetRunMatrix(PDEElement text, int run) = 0;
  virtual ASFixedRect TextGetRunBBox(PDEElement text, int run) = 0;
  // The run's string bytes as shown (for TJ, the strings joined).
  virtual std::string TextGetRunText(PDEElement text, int run) = 0;
  virtual double TextGetRunFontSize(PDEElement text, int run) = 0;
  // The font's base name ("Helvetica", "ABCDEF+Arial-BoldMT") or its resource
  // name when it has none.
  virtual std::string TextGetRunFontName(PDEElement text, int run) = 0;

  // A form's own content (parsed on first use; elements in form space). Release
  // it with ReleaseFormContent. Changes to it are not written back: a form is
  // changed only through its matrix.
  virtual PDEContent AcquireFormContent(PDEElement form) = 0;
  virtual void ReleaseFormContent(PDEElement form) = 0;

  // Containers and groups hold content lists of their own.
  virtual PDEContent GetContainerContent(PDEElement containerOrGroup) = 0;
  virtual std::string GetContainerTag(PDEElement container) = 0;
  // The property dictionary (inline or resolved from /Properties), or null.
  virtual CosObj GetContainerDict(PDEElement container) = 0;
  virtual bool IsContainerInline(PDEElement container) = 0;
};

// --- what created elements are painted with ---

enum PDEColourSpace : int { kPDEDeviceGray = 0, kPDEDeviceRGB = 1 };

// A device colour: one component (gray) or three (red, green, blue), each 0 .. 1.
struct PDEColourValue {
  PDEColourSpace space = kPDEDeviceGray;
  ASFixed value[3] = {};
};

inline constexpr int kPDEMaxDash = 11;

struct PDEDash {
  int count = 0;  // lengths in use, at most kPDEMaxDash
  ASFixed lengths[kPDEMaxDash] = {};
  ASFixed phase = 0;
};

// The complete graphics state of a created path or text; every value is written,
// whatever the content around the element sets.
struct PDEGraphicState {
  PDEColourValue fill;
  PDEColourValue stroke;
  ASFixed lineWidth = kFixedOne;
  ASFixed miterLimit = 10 * kFixedOne;
  ASFixed flatness = kFixedOne;
  int lineCap = 0;
  int lineJoin = 0;
  PDEDash dash;
  CosObj extGState;  // an ExtGState dictionary of the element's document, or null
};

struct PDETextState {
  ASFixed charSpace = 0;
  ASFixed wordSpace = 0;
  ASFixed horizontalScale = 100 * kFixedOne;  // percent
  ASFixed rise = 0;
  int renderMode = 0;
};

enum PDEPathOp : int { kPDEMoveTo, kPDELineTo, kPDECurveTo, kPDERect, kPDEClosePath };

// One path segment: move/line use p[0]; curves p[0..2]; a rectangle has its
// corner in p[0] and its width and height in p[1].
struct PDEPathSegment {
  PDEPathOp op = kPDEMoveTo;
  ASFixedPoint p[3] = {};
};

enum PDEPaint : int { kPDEInvisible = 0, kPDEStroke = 1, kPDEFill = 2, kPDEEvenOdd = 4 };

// Inserting at this index appends.
inline constexpr int kPDEInsertAtEnd = -1;

// "PDFEditWrite": changing elements, and making new ones.
//
// Created elements and content lists belong to the caller until released.
// Inserting an element, or setting a container's content, puts a copy in place,
// so one created element may go into many pages. Fonts, ExtGStates, forms and
// property lists that a copy needs get fresh resource names when it joins a
// page's content, and are added to the page's resources when the content is set.
class PDFEditWriteTable : public HostTable {
public:
  virtual void SetMatrix(PDEElement element, const FixedMatrix& matrix) = 0;
  virtual void TextSetRunMatrix(PDEElement text, int run, const FixedMatrix& matrix) = 0;
  // Applies `matrix` after the element's mapping (for text, after every run's),
  // composed in double precision; containers and groups stay as they are.
  virtual void TransformElement(PDEElement element, const DoubleMatrix& matrix) = 0;
  // Removes the element at `index`; it is freed with its content.
  virtual void RemoveElem(PDEContent content, int index) = 0;

  // An empty content list, for a container's content.
  virtual PDEContent CreateContent() = 0;
  virtual void ReleaseCreatedContent(PDEContent content) = 0;
  // Inserts a copy of `element` before the element at `index` (kPDEInsertAtEnd: after the last).
  virtual void InsertElem(PDEContent content, int index, PDEElement element) = 0;
  // Frees an element made by one of the Create functions.
  virtual void ReleaseElem(PDEElement element) = 0;

  // A path in the content's space, painted as `paint` (PDEPaint flags).
  virtual PDEElement CreatePath(const std::vector<PDEPathSegment>& segments, int paint,
                                const PDEGraphicState& state) = 0;
  // One text run in a standard Type 1 font ("Helvetica", "Times-Roman", ...),
  // created once per document. `utf8` is encoded for the font (WinAnsi, or the
  // font's own code for Symbol and ZapfDingbats); characters the encoding lacks
  // become "?". The text matrix maps text space (before the font size) to the
  // content's space.
  virtual PDEElement CreateText(PDDoc doc, const std::string& fontName, ASFixed fontSize, const std::string& utf8,
                                const FixedMatrix& textMatrix, const PDEGraphicState& state,
                                const PDETextState& textState) = 0;
  // A marked-content container with its tag and, when `properties` is not null,
  // its property dictionary (written inline when it holds only direct objects).
  virtual PDEElement CreateContainer(const std::string& tag, CosObj properties) = 0;
  // Replaces a container's content with a copy of `content`.
  virtual void SetContainerContent(PDEElement container, PDEContent content) = 0;
  // A form XObject (a stream with /BBox and usually /Resources) drawn under `matrix`.
  virtual PDEElement CreateForm(CosObj form, const FixedMatrix& matrix) = 0;
  // Clips the element (for containers and groups: everything in them) to a
  // rectangle in the content's space, within any clip it already has.
  virtual void ClipWithRect(PDEElement element, const ASFixedRect& rect) = 0;

  // Writes an acquired page content, with every edit made to it, as a new
  // stream in `target` (the content's own document or another) for a page's
  // /Contents, with a new resource dictionary for its /Resources. Fonts, images
  // and other resources are shared within one document and copied into
  // another, so the source page is left as it was.
  virtual PDEContentStream ContentToStream(PDEContent content, PDDoc target) = 0;
};

}  // namespace host

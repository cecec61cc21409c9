#pragma once

#include "host/ASTypes.h"
#include "host/Core.h"
#include "host/Cos.h"
#include "host/HostTable.h"
#include "host/PDModel.h"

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

// "PDFEditWrite": changing elements.
class PDFEditWriteTable : public HostTable {
public:
  virtual void SetMatrix(PDEElement element, const FixedMatrix& matrix) = 0;
  virtual void TextSetRunMatrix(PDEElement text, int run, const FixedMatrix& matrix) = 0;
  // Removes the element at `index`; it is freed with its content.
  virtual void RemoveElem(PDEContent content, int index) = 0;
};

}  // namespace host

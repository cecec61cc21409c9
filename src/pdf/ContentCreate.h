#pragma once

// Making new elements for the content model, and placing copies of them into
// contents: the engine side of the creation functions of "PDFEditWrite".

#include "host/PDEContent.h"
#include "pdf/ContentModel.h"

#include <qpdf/QPDF.hh>

#include <memory>
#include <string>
#include <vector>

namespace pdf::content {

// A path in the content's space with a complete graphics state. `extGState` is
// the ExtGState dictionary to apply, or null.
std::unique_ptr<Element> MakePath(QPDF& scratch, const std::vector<host::PDEPathSegment>& segments, int paint,
                                  const host::PDEGraphicState& state, QPDFObjectHandle extGState);

// One run of `bytes` (already encoded for the font) in `font`.
std::unique_ptr<Element> MakeText(QPDF& scratch, QPDFObjectHandle font, double fontSize, const std::string& bytes,
                                  const Matrix& textMatrix, const host::PDEGraphicState& state,
                                  const host::PDETextState& textState, QPDFObjectHandle extGState);

// An empty marked-content container; `properties` is a dictionary or null.
std::unique_ptr<Element> MakeContainer(const std::string& tag, QPDFObjectHandle properties);

// A form XObject drawn under `matrix`.
std::unique_ptr<Element> MakeForm(QPDF& scratch, QPDFObjectHandle form, const Matrix& matrix);

// A deep copy of an element, belonging to `root`.
std::unique_ptr<Element> Clone(const Element& element, Content* root);

// Inserts a copy of `element` into `content` before `index` (kPDEInsertAtEnd:
// after the last element).
void Insert(Content& content, int index, const Element& element);

// Replaces the container's content by copies of `source`'s elements.
void SetChildren(Element& container, const Content& source);

// Clips the element (everything in a container or group) to a rectangle in the
// content's space, within the clip it already has.
void ClipToRect(Element& element, const Box& rect);

// Adds the resources that elements placed into `content` were named with to the
// page resources `resources` (a dictionary of `qpdf`), giving the page its own
// copy where a shared dictionary binds a name to another object.
QPDFObjectHandle AddResources(QPDF& qpdf, Content& content, QPDFObjectHandle resources);

}  // namespace pdf::content

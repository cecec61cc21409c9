#pragma once

#include "host/ASTypes.h"
#include "host/Cos.h"
#include "host/PDEContent.h"
#include "host/PDModel.h"

#include <string>

class CAcrobatDoc;

// The text matrix (font size aside) that turns a line of text by `theta`
// radians about its centre and puts that centre on the centre of `area`.
// `textBox` is the line's box measured at the origin, unturned. The offset from
// the line's origin to its centre is kept in whole points.
host::FixedMatrix CentredTextMatrix(const host::ASFixedRect& area, const host::ASFixedRect& textBox, double theta);

// An opacity as text stamps take it: below 0 is 0, above 0.999 is fully opaque.
double StampOpacity(double opacity);

// An ExtGState of `doc` with the fill (ca) and stroke (CA) opacity; null when the
// host could not make it, so that the text is still drawn, opaque.
host::CosObj NewOpacityState(host::PDDoc doc, double fillOpacity, double strokeOpacity);

// One run of `text` in the standard font `fontName`, measured unturned and then
// made turned by `theta` radians about its centre, which lies on the centre of
// `area`. The caller owns the element; host errors reach the caller.
host::PDEElement CreateCentredText(host::PDDoc doc, const std::string& fontName, host::ASFixed fontSize,
                                   const std::string& text, const host::PDEGraphicState& state,
                                   const host::PDETextState& textState, const host::ASFixedRect& area, double theta);

// Puts a copy of `element` on the pages first..last, before everything drawn
// (behind) or after it, and writes each page's content. A page that cannot be
// changed raises a host error; the pages done before it keep the element.
void InsertIntoPages(const CAcrobatDoc& doc, int first, int last, host::PDEElement element, bool behind);

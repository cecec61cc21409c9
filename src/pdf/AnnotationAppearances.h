#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace pdf {

// Gives the annotations on `pages` that viewers draw from their dictionary
// alone (link borders, highlights and other text markup, squares, circles,
// lines, ink, polygons, note icons) and that have no normal appearance one
// that draws
// the same, so that flattening keeps what was shown. An annotation's /Rect
// grows to hold its drawing where the drawing reaches beyond it (a highlight
// wider than its rectangle), as viewers let such drawings show.
void AddMissingAppearances(QPDF& qpdf, const std::vector<QPDFObjectHandle>& pages);

}  // namespace pdf

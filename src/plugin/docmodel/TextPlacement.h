#pragma once

#include "host/ASTypes.h"

// The text matrix (font size aside) that turns a line of text by `theta`
// radians about its centre and puts that centre on the centre of `area`.
// `textBox` is the line's box measured at the origin, unturned. The offset from
// the line's origin to its centre is kept in whole points.
host::FixedMatrix CentredTextMatrix(const host::ASFixedRect& area, const host::ASFixedRect& textBox, double theta);

// The circular-frequency constant every oscillator of the library uses.
#pragma once

// omega = TWO_PI / T. This ten-digit literal, not 2*pi to full double
// precision (6.283185307179586), is the constant the plug-ins have always
// used; their results are defined with it.
constexpr double TWO_PI = 6.283185308;

// pi, the double nearest to it: the rotation angles of RotD, (k * PI) / 180,
// and the pi of the Arias intensity.
constexpr double PI = 3.141592653589793;

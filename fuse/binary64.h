#pragma once
// Binary64 arithmetic of the fuse calculation that gives the same bits on every
// target, whatever its floating-point unit, its compiler flags and its maths
// library.
//
// Each function returns its exact result rounded once to binary64, to nearest
// with ties to even, as IEEE 754 requires of +, -, *, / and sqrt. The work is
// done on the integer significands, so nothing depends on how the target
// evaluates floating-point expressions. Plain double arithmetic cannot promise
// that: 32-bit x86 computes with the x87 unit at a 64-bit significand
// (FLT_EVAL_METHOD 2). Storing each step through a volatile double, or
// -ffloat-store, or GCC's -fexcess-precision=standard (C only before GCC 13)
// does not repair it: rounding first to 64 and then to 53 bits is a double
// rounding that differs from the single one, e.g. 1 + (2^-53 + 2^-105) gives 1
// instead of 1 + 2^-52. Only SSE2 code (-msse2 -mfpmath=sse) is exact there,
// and that is a build setting the code cannot enforce.
//
// The powers are computed here as well, so that no platform's pow decides a
// last bit: glibc's, MinGW's and MSVC's differ in the last place.
//
// Domain: non-negative finite operands whose exact results lie in the normal
// range of binary64 (or are zero); the fuse values stay between 0.001 and
// 10^6. A result outside that range comes back as a quiet NaN.

namespace fuse::binary64 {

double Add(double a, double b);
double Subtract(double a, double b);  // a >= b
double Multiply(double a, double b);
double Divide(double a, double b);    // b > 0
double SquareRoot(double a);

// a^3, correctly rounded: the power function's pow(a, 3).
double Cube(double a);

// q^(2/3) with the exponent the binary64 quotient 2.0 / 3.0 (a little below two
// thirds): the power function's pow(q, 2.0 / 3.0), for q > 0. The power is
// irrational except at q = 1, so it is evaluated with an error below 2^-120 of
// its value and rounded. That decides the rounding unless the power lies closer
// than that to the midpoint of two binary64 neighbours, and then the centre of
// the evaluation picks the neighbour. The exhaustive evidence shows that no
// argument of the fuse lists comes near a midpoint.
double PowerTwoThirds(double q);

}  // namespace fuse::binary64

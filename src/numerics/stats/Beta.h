#pragma once
// The regularised incomplete beta function and its inverse. The results are
// floats; the sums behind them are formed in double, since with a parameter
// in the thousands they add and subtract logarithms of that size.

namespace calvex {

// I_x(a, b). Codes: 65 when x is not in [0, 1], 66 when a <= 0 or b <= 0.
float beta_ratio(float x, float a, float b, unsigned& code);

// I_x(a, b) without the checks and without the rounding to a float:
// 0 <= x <= 1, a > 0, b > 0.
double beta_ratio_sum(double x, double a, double b);

// The x in [0, 1] with I_x(a, b) = p, by bisection to 1e-6 of x.
// Codes: 65 when a <= 0 or b <= 0, 67 when p is not in [0, 1].
float beta_quantile(float p, float a, float b, unsigned& code);

// A point of [0, 1] and its distance from 1, each to the precision of a
// float: near 1 the point alone would have lost its distance from 1.
struct BetaPoint {
    float x;
    float one_minus_x;
};

// beta_quantile with both x and 1 - x. The first midpoint, 1/2, tells which
// side of 1/2 x lies on; above it the search goes on in 1 - x, with the
// midpoints it would have had, so that the one of x and 1 - x that is below
// 1/2 is found to 1e-6 of itself.
BetaPoint beta_quantile_point(float p, float a, float b, unsigned& code);

}  // namespace calvex

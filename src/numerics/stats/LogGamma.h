#pragma once
// ln Gamma of a positive real argument in double precision, for the sums of
// logarithms behind the distributions with many degrees of freedom.

namespace calvex {

// ln Gamma(x) for x > 0 by the Stirling series, with upward shifts for small
// x; absolute error about 1e-16 x ln x.
double log_gamma(double x);

// ln Gamma(x + d) - ln Gamma(x) for x > 0, x + d > 0. For large x the two
// logarithms are near x ln x, and their difference would keep only their
// absolute precision (2e-9 at x = 1e6); here the difference is formed from
// the Stirling series directly, (x - 1/2) ln(1 + d/x) + d ln(x + d) - d + ...,
// to the relative precision of a double.
double log_gamma_difference(double x, double d);

}  // namespace calvex

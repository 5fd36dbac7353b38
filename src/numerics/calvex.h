#pragma once
// calvex: a numerics library with a singular value decomposition and the
// pseudo-inverse of dense matrices, the normal, chi-square and F
// distributions with their inverses, and random numbers.
//
// The exports have C linkage, so their symbol names are plain; svd and pinv
// take Matrix objects (matrix/Matrix.h) by reference and report errors by
// standard exceptions. The distribution functions take and return single
// precision values and form their sums in double; on a bad argument they
// print a message on standard output and return 3.4e38 (the float 3.4e38f).
// The library keeps process-wide state and is not thread-safe.
//
// Accuracy measured against Boost.Math, by degrees of freedom (n for chi2,
// the larger of n1 and n2 for fisher, n2 for inv_fisher with n1 up to 1000
// and p from 1e-6 to 1 - 1e-6), the arguments taken as the floats the
// functions work with:
//
//   degrees of freedom        1-100   101-1000  1001-10^4  10^4-10^5  10^5-2x10^6
//   chi2, largest |error|     1.2e-7  5.9e-8    4.7e-8     4.7e-8     4.7e-8
//   fisher, largest |error|   7.9e-8  8.1e-8    8.1e-8     8.2e-8     (n1 + n2 <= 20000)
//   inv_fisher, relative      9.6e-7  8.3e-7    7.9e-7     5.3e-7     1.4e-6
//
// chi2 is 1 minus the upper tail, so its upper tail keeps a float's relative
// precision and its lower tail a float's spacing near 1 (6e-8). normal is
// within 2e-7; from 40 degrees of freedom on inv_chi2 is the Wilson-Hilferty
// approximation, within 2e-4 in probability at 40 and closer above.
#include <valarray>

#include "matrix/Matrix.h"

#define CALVEX_API __attribute__((visibility("default")))

extern "C" {

// Singular value decomposition A = U diag(S) V^T of an m x n matrix A.
// S must hold at least min(m, n) values; its first min(m, n) become the
// singular values in descending order (any further values are left alone).
// U must be m x m and V n x n; the columns beyond min(m, n) of the larger one
// are zero. A must be non-empty and finite. Nothing is changed on error.
CALVEX_API void svd(const Matrix& A, std::valarray<double>& S, Matrix& U, Matrix& V);

// The Moore-Penrose pseudo-inverse X (n x m) of an m x n matrix A; singular
// values up to max(m, n) x max(S) x 1e-14 count as zero. Nothing is changed
// on error.
CALVEX_API void pinv(const Matrix& A, Matrix& X);

// P(F <= x) for the F distribution with n1 and n2 degrees of freedom,
// n1, n2 >= 1, n1 + n2 <= 20000, x >= 0.
CALVEX_API double fisher(double x, int n1, int n2);
// The x with fisher(x, n1, n2) = p, 0 < p < 1, n1, n2 >= 1.
CALVEX_API double inv_fisher(double p, int n1, int n2);

// Phi(x), the standard normal distribution function.
CALVEX_API double normal(double x);
// Phi^-1(p), 0 < p < 1.
CALVEX_API double inv_normal(double p);

// P(chi^2 <= x) with n >= 1 degrees of freedom, x >= 0. It is 1 minus the
// upper tail, so a bad argument gives 1 - 3.4e38 (that is -3.4e38).
CALVEX_API double chi2(double x, int n);
// The x with P(chi^2 <= x) = p, 0 < p < 1, n >= 1; from 40 degrees of
// freedom on by the Wilson-Hilferty approximation.
CALVEX_API double inv_chi2(double p, int n);

// Seeds rnd and the C library's rand() from the calendar time in seconds.
CALVEX_API void init_rnd();
// The next value in (0, 1) of the Park-Miller generator (seed 654321 until
// init_rnd is called).
CALVEX_API double rnd();
// Approximately standard normal: the sum of ten rnd() values, centred and
// scaled; within +-5.48.
CALVEX_API double randn();
// A value in (0, 1) from the C library's rand().
CALVEX_API double rnd_fast();
// Approximately standard normal from ten rnd_fast() values.
CALVEX_API double randn_fast();

}  // extern "C"

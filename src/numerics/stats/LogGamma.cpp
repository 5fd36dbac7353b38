#include "numerics/stats/LogGamma.h"

#include <cmath>

namespace calvex {
namespace {

constexpr double kLogSqrt2Pi = 0.91893853320467274;
// From here on seven terms of the Stirling series leave less than 1e-16.
constexpr double kStirlingBound = 10.0;

// sum_k B_2k / (2k (2k - 1) x^(2k-1)) for k = 1 .. 7, by Horner's rule in 1/x^2.
double stirling_series(double x) {
    static constexpr double kCoefficients[7] = {1.0 / 12.0,   -1.0 / 360.0,       1.0 / 1260.0, -1.0 / 1680.0,
                                                1.0 / 1188.0, -691.0 / 360360.0, 1.0 / 156.0};
    const double w = 1.0 / (x * x);
    double series = kCoefficients[6];
    for (int k = 5; k >= 0; --k) series = series * w + kCoefficients[k];
    return series / x;
}

}  // namespace

double log_gamma(double x) {
    // Gamma(x) = Gamma(x + k) / (x (x + 1) .. (x + k - 1)).
    double product = 1.0;
    while (x < kStirlingBound) {
        product *= x;
        x += 1.0;
    }
    return (x - 0.5) * std::log(x) - x + kLogSqrt2Pi + stirling_series(x) - std::log(product);
}

double log_gamma_difference(double x, double d) {
    const double y = x + d;
    if (x < kStirlingBound || y < kStirlingBound) return log_gamma(y) - log_gamma(x);
    return (x - 0.5) * std::log1p(d / x) + d * std::log(y) - d + (stirling_series(y) - stirling_series(x));
}

}  // namespace calvex

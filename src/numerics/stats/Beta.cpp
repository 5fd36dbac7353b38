#include "numerics/stats/Beta.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "numerics/stats/Bisection.h"
#include "numerics/stats/CompensatedSum.h"
#include "numerics/stats/Failure.h"
#include "numerics/stats/LogGamma.h"

namespace calvex {
namespace {

// The smallest normal float and its logarithm; the logarithm of the smallest
// subnormal float.
constexpr double kMinFloat = 1.175495e-38;
constexpr double kLogMinFloat = -87.33655;
constexpr double kLogMinSubnormal = -103.2789;
// Bounds on loops that converge much sooner; they only guarantee an end.
constexpr int kMaxSeriesTerms = 10000;

// The sums stop where what they leave out no longer changes the double sum:
// a quantile in the upper tail is found from I_x near 1, so the sum must
// hold the tail 1 - I_x to its own precision. Both sums have terms that fall
// by at least a fixed ratio once they fall, so a bound on the rest follows
// from the last term and that ratio; a bound on the term alone, 1e-6 of the
// sum, would leave out a part of the sum when the terms fall slowly, by 4 in
// 1e6 a step when b is in the millions.
constexpr double kTailFraction = 1e-16;

// I_x(a, f) for 0 < x <= 1/2, 0 < f <= 1, from the power series
// B_x(a, f) = x^a sum_k (1 - f)_k x^k / (k! (a + k)): the leading factor is
// x^a Gamma(a + f) / (Gamma(a + 1) Gamma(f)) and the series
// 1 + sum_(k >= 1) a t_k / (a + k) with t_k = t_(k-1) (k - f) x / k. Each term
// is at most x <= 1/2 times the one before, so the rest is below the term.
double first_sum(double x, double a, double f) {
    const double log_factor = a * std::log(x) + log_gamma_difference(a + 1.0, f - 1.0) - log_gamma(f);
    if (std::trunc(log_factor / kLogMinSubnormal) != 0.0) return 0.0;
    CompensatedSum<double> sum(1.0);
    double t = 1.0;
    for (int k = 1; k <= kMaxSeriesTerms; ++k) {
        t *= (static_cast<double>(k) - f) * x / static_cast<double>(k);
        const double term = t * a / (static_cast<double>(k) + a);
        sum.add(term);
        if (!(term > kTailFraction * sum.value())) break;
    }
    return std::exp(log_factor) * sum.value();
}

// I_x(a, f + n) - I_x(a, f) = sum_(j < n) T_j with
// T_j = x^a (1 - x)^(f + j) Gamma(a + f + j) / (Gamma(a) Gamma(f + j + 1)),
// summed downward from T_(n-1) with T_(j-1) = r_j T_j,
// r_j = (f + j) / ((1 - x) (a + f + j - 1)). The running term is kept as
// t x kMinFloat^scale so that terms below the float range are carried until
// they become representable; only those are added. With b in the millions
// the sum has as many terms, so it is compensated.
double finite_sum(double x, double a, double f, long long n) {
    const double b = f + static_cast<double>(n);
    double log_term =
        a * std::log(x) + (b - 1.0) * std::log1p(-x) + log_gamma_difference(b, a - 1.0) - log_gamma(a);
    int scale = 0;
    if (log_term < kLogMinFloat) {
        scale = static_cast<int>(log_term / kLogMinFloat);
        log_term -= static_cast<double>(scale) * kLogMinFloat;
    }
    double t = std::exp(log_term);
    CompensatedSum<double> sum;
    for (long long j = n - 1;; --j) {
        if (scale == 0) sum.add(t);
        if (j == 0) break;
        const double fj = f + static_cast<double>(j);
        const double ratio = fj / ((1.0 - x) * (a + fj - 1.0));
        // For a >= 1 the ratios only fall as j falls: once below 1 they bound
        // the rest by a geometric series. (For a < 1 they stay above 1 and
        // every term counts.)
        if (scale == 0 && a >= 1.0 && ratio < 1.0 && t * ratio / (1.0 - ratio) < kTailFraction * sum.value()) {
            break;
        }
        t *= ratio;
        if (scale > 0 && t > 1.0) {
            t *= kMinFloat;
            --scale;
        }
        if (t == 0.0 || (scale == 0 && t < kMinFloat)) break;
    }
    return sum.value();
}

}  // namespace

double beta_ratio_sum(double x, double a, double b) {
    const bool complement = x > 0.5;
    if (complement) {
        std::swap(a, b);
        x = 1.0 - x;
    }
    double result = 0.0;
    if (x > 0.0) {
        // b = n + f with f in (0, 1].
        double n = std::trunc(b);
        double f = b - n;
        if (f == 0.0) {
            f = 1.0;
            n -= 1.0;
        }
        result = first_sum(x, a, f);
        if (n >= 1.0) result += finite_sum(x, a, f, static_cast<long long>(n));
        result = std::clamp(result, 0.0, 1.0);
    }
    return complement ? 1.0 - result : result;
}

float beta_ratio(float x, float a, float b, unsigned& code) {
    code = 0;
    if (!(x >= 0.0f && x <= 1.0f)) {
        return fail("beta_ratio", {65, 1, "the argument is not in the segment [0, 1]", true}, code);
    }
    if (!(a > 0.0f && b > 0.0f)) {
        return fail("beta_ratio", {66, 2, "one or both beta parameters are <= 0", true}, code);
    }
    return static_cast<float>(beta_ratio_sum(x, a, b));
}

BetaPoint beta_quantile_point(float p, float a, float b, unsigned& code) {
    code = 0;
    if (!(a > 0.0f && b > 0.0f)) {
        const float value = fail("beta_quantile", {65, 1, "one or both beta parameters are <= 0", true}, code);
        return {value, value};
    }
    if (!(p >= 0.0f && p <= 1.0f)) {
        const float value =
            fail("beta_quantile", {67, 3, "the given probability is outside the segment [0, 1]", true}, code);
        return {value, value};
    }
    const auto stop = [](double d, float lo, float hi, float mid) {
        return std::fabs(d) <= 1e-6 && hi - lo <= 1e-6f * std::fabs(mid);
    };
    // No fixed count of midpoints: a quantile near 0 needs more halvings of
    // [0, 1] than 38 to be found at all (I_x(1/2, b) = 1e-12 at x ~ 1e-24).
    // The residuals are taken from the double sums: rounded to floats they
    // would stop the search short where I_x is near 1.
    const double target = p;
    if (beta_ratio_sum(0.5, a, b) - target >= 0.0) {
        const float x = bisect(0.0f, 0.5f, target, [a, b](float y) { return beta_ratio_sum(y, a, b); }, stop,
                               kUnboundedSteps);
        return {x, static_cast<float>(1.0 - static_cast<double>(x))};
    }
    // 1 - x with I_(1-x)(b, a) = 1 - p.
    const float rest = bisect(0.0f, 0.5f, 1.0 - target, [a, b](float z) { return beta_ratio_sum(z, b, a); }, stop,
                              kUnboundedSteps);
    return {static_cast<float>(1.0 - static_cast<double>(rest)), rest};
}

float beta_quantile(float p, float a, float b, unsigned& code) { return beta_quantile_point(p, a, b, code).x; }

}  // namespace calvex

#include "numerics/stats/Fisher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/stats/Beta.h"
#include "numerics/stats/CompensatedSum.h"
#include "numerics/stats/Failure.h"

namespace calvex {
namespace {

constexpr double kTwoOverPi = 0.636619806;

// prefactor x (1 + t_1 + t_2 + ...), each t_k the previous times a ratio.
// Terms grow large when the prefactor is small; once a term passes 1e13 the
// terms are carried as logarithms, ln(t_k prefactor), and added as their
// exponentials. All sums are compensated, so that thousands of terms add no
// more than a rounding or two.
class ScaledSeries {
public:
    explicit ScaledSeries(double log_prefactor) : log_prefactor_(log_prefactor) {}

    void next(double ratio) {
        if (!logarithmic_) {
            term_ *= ratio;
            if (term_ <= 1e13) {
                partial_.add(term_);
                return;
            }
            logarithmic_ = true;
            log_scaled_term_ = CompensatedSum<double>(std::log(term_) + log_prefactor_);
        } else {
            log_scaled_term_.add(std::log(ratio));
        }
        tail_.add(std::exp(log_scaled_term_.value()));
    }

    double value() const { return std::exp(log_prefactor_) * partial_.value() + tail_.value(); }

private:
    double log_prefactor_;
    double term_ = 1.0;
    CompensatedSum<double> partial_{1.0};
    bool logarithmic_ = false;
    CompensatedSum<double> log_scaled_term_;
    CompensatedSum<double> tail_;
};

// ln w and ln y, each from whichever of w and y = 1 - w is the smaller (both
// come straight from x): the logarithm of a rounded value near 1 would lose
// its precision when raised to a large power.
double log_of(double value, double complement) {
    return value < 0.5 ? std::log(value) : std::log1p(-complement);
}

// n1 even: P = 1 - w^(n2/2) sum_(k < n1/2) C(n2/2 + k - 1, k) y^k.
double even_n1(double y, double w, int n1, int n2) {
    const double half_n2 = 0.5 * static_cast<double>(n2);
    ScaledSeries series(half_n2 * log_of(w, y));
    for (int k = 1; k < n1 / 2; ++k) series.next((half_n2 + static_cast<double>(k - 1)) / static_cast<double>(k) * y);
    return 1.0 - series.value();
}

// n2 even: P = y^(n1/2) sum_(k < n2/2) C(n1/2 + k - 1, k) w^k.
double even_n2(double y, double w, int n1, int n2) {
    const double half_n1 = 0.5 * static_cast<double>(n1);
    ScaledSeries series(half_n1 * log_of(y, w));
    for (int k = 1; k < n2 / 2; ++k) series.next((half_n1 + static_cast<double>(k - 1)) / static_cast<double>(k) * w);
    return series.value();
}

// Both odd: P = A - B with theta = atan(sqrt(n1 x / n2)),
// A = (2/pi) [theta + sin cos (1 + (2/3) cos^2 + (2 4)/(3 5) cos^4 + ...)], (n2 - 1)/2 terms in the bracket,
// B = c sin cos^n2 (1 + (n2 + 1)/3 sin^2 + ...), (n1 - 1)/2 terms,
// c = (2/pi) prod_(j = 1, 3, .., n2 - 2) (j + 1) / j.
double both_odd(double x, double y, double w, int n1, int n2) {
    const double theta = std::atan(std::sqrt(static_cast<double>(n1) * x / static_cast<double>(n2)));
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    const double c2 = c * c;
    const double s2 = s * s;

    double a = theta;
    double coefficient = kTwoOverPi;
    if (n2 > 1) {
        double term = 1.0;
        CompensatedSum<double> sum(1.0);
        for (int k = 1; 2 * k + 1 < n2; ++k) {
            term *= c2 * static_cast<double>(2 * k) / static_cast<double>(2 * k + 1);
            sum.add(term);
        }
        a += s * c * sum.value();
        for (int j = 1; j + 2 <= n2; j += 2) coefficient *= static_cast<double>(j + 1) / static_cast<double>(j);
    }
    a *= kTwoOverPi;

    double b = 0.0;
    if (n1 > 1) {
        // ln(sin theta) = ln(y) / 2, ln(cos theta) = ln(w) / 2.
        const double log_s = 0.5 * log_of(y, w);
        const double log_c = 0.5 * log_of(w, y);
        ScaledSeries series(std::log(coefficient) + log_s + static_cast<double>(n2) * log_c);
        for (int k = 1; 2 * k + 1 < n1; ++k) {
            series.next(s2 * static_cast<double>(n2 + 2 * k - 1) / static_cast<double>(2 * k + 1));
        }
        b = series.value();
    }
    return a - b;
}

}  // namespace

float fisher_cdf(float x, int n1, int n2, unsigned& code) {
    code = 0;
    if (n1 < 1 || n2 < 1 || static_cast<long long>(n1) + n2 > 20000) {
        return fail("fisher_cdf",
                    {65, 1, "one or both degrees of freedom are below 1 or their sum exceeds 20000", true}, code);
    }
    if (!(x >= 0.0f)) return fail("fisher_cdf", {66, 2, "the given integration limit is below 0", true}, code);
    if (x == 0.0f) return 0.0f;
    if (std::isinf(x)) return 1.0f;
    // In double from here on: w is raised to the power n2 / 2.
    const double xd = x;
    const double denominator = static_cast<double>(n2) + static_cast<double>(n1) * xd;
    const double w = static_cast<double>(n2) / denominator;
    const double y = static_cast<double>(n1) * xd / denominator;
    if (y == 0.0) return 0.0f;
    double p;
    if (n1 % 2 == 0) {
        p = even_n1(y, w, n1, n2);
    } else if (n2 % 2 == 0) {
        p = even_n2(y, w, n1, n2);
    } else {
        p = both_odd(xd, y, w, n1, n2);
    }
    return static_cast<float>(std::clamp(p, 0.0, 1.0));
}

float fisher_quantile(float p, float n1, float n2, unsigned& code) {
    code = 0;
    if (!(p > 0.0f && p < 1.0f)) {
        return fail("fisher_quantile", {65, 1, "the given probability is not in (0, 1)", true}, code);
    }
    if (!(n1 > 0.0f && n2 > 0.0f)) {
        return fail("fisher_quantile", {66, 2, "one or both degrees of freedom are <= 0", true}, code);
    }
    // x = y n2 / ((1 - y) n1) with I_y(n1/2, n2/2) = p; y and 1 - y come
    // each to the precision of a float, so that neither a y near 1 (few
    // degrees of freedom in the upper tail) nor a y near 0 (a large n2)
    // loses its digits.
    unsigned beta_code = 0;
    const BetaPoint found = beta_quantile_point(p, 0.5f * n1, 0.5f * n2, beta_code);
    if (beta_code != 0) {
        return fail("fisher_quantile", {67, 3, "the value cannot be found within 30 iterations", true}, code);
    }
    const double x = static_cast<double>(found.x) * n2 / (static_cast<double>(found.one_minus_x) * n1);
    // Beyond the float range the quotient in floats would have been infinite.
    return x > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity() : static_cast<float>(x);
}

}  // namespace calvex

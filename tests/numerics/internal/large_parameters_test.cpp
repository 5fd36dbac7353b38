// The routines behind the distributions with parameters in the thousands and
// millions, where differences of logarithms of that size decide the result.
#include <gtest/gtest.h>

#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <cmath>
#include <string>

#include "numerics/stats/Beta.h"
#include "numerics/stats/LogGamma.h"

using namespace calvex;
namespace bm = boost::math;

TEST(LogGamma, AgainstBoost) {
    for (double x : {1e-3, 0.5, 1.0, 2.0, 9.99, 10.0, 123.4, 1e6, 2e6}) {
        const long double expected = bm::lgamma(static_cast<long double>(x));
        EXPECT_NEAR(log_gamma(x), static_cast<double>(expected), 1e-14 * std::max(1.0L, std::fabs(expected))) << x;
    }
}

// The difference keeps its relative precision where both logarithms are
// near 1.3e7 (a plain difference of doubles would be off by about 2e-9).
TEST(LogGamma, DifferenceOfLargeArguments) {
    struct Case {
        double x;
        double d;
    };
    for (const Case& c : {Case{1e6, -0.5}, Case{1e6, 4.0}, Case{2e6 - 1.0, 0.5}, Case{5000.5, 0.5}, Case{3.0, 0.25},
                          Case{12.0, -3.5}}) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.d));
        const long double x = c.x;
        const long double expected = bm::lgamma(x + c.d) - bm::lgamma(x);
        EXPECT_NEAR(log_gamma_difference(c.x, c.d), static_cast<double>(expected),
                    1e-11 * std::max(1.0L, std::fabs(expected)));
    }
}

// I_x(a, b) with a or b in the thousands to a million: the sums have as many
// terms, falling slowly, and start from differences of large logarithms.
TEST(BetaRatio, LargeParameters) {
    struct Case {
        double x;
        double a;
        double b;
    };
    const Case cases[] = {
        {4.67e-6, 5.0, 1e6},    {1e-6, 5.0, 1e6},    {2e-6, 5.0, 1e6},      {1.2e-5, 0.5, 1e6},
        {1.2e-5, 0.5, 999999.5}, {1e-3, 1.5, 5000.5}, {1e-3, 15.0, 9999.5}, {0.5, 5000.0, 5000.0},
        {0.49, 4999.5, 4999.5},  {0.999, 1e6, 1.5},   {0.25, 7500.0, 2500.0},
    };
    unsigned code = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.a) + ", " + std::to_string(c.b));
        const float x = static_cast<float>(c.x);
        const double expected = bm::ibeta(c.a, c.b, static_cast<double>(x));
        EXPECT_NEAR(beta_ratio(x, static_cast<float>(c.a), static_cast<float>(c.b), code), expected, 1e-7);
        EXPECT_NEAR(beta_ratio_sum(x, c.a, c.b), expected, 5e-12);
    }
}

// Above 1/2 the quantile's distance from 1 is searched for itself, so it
// keeps a float's relative precision where the quantile rounds to 1.
TEST(BetaQuantile, PointNearOneKeepsItsComplement) {
    struct Case {
        float p;
        float a;
        float b;
    };
    unsigned code = 0;
    for (const Case& c : {Case{0.5f, 1e6f, 1.5f}, Case{0.999f, 5000.5f, 1.5f}, Case{1e-6f, 1e6f, 0.5f},
                          Case{0.9f, 2.0f, 1e-3f}}) {
        SCOPED_TRACE(std::to_string(c.p) + ", " + std::to_string(c.a) + ", " + std::to_string(c.b));
        const BetaPoint point = beta_quantile_point(c.p, c.a, c.b, code);
        EXPECT_EQ(code, 0u);
        const double expected = bm::ibeta_inv(static_cast<double>(c.b), static_cast<double>(c.a), 1.0 - c.p);
        EXPECT_NEAR(point.one_minus_x, expected, 1e-6 * expected);
        EXPECT_EQ(point.x, static_cast<float>(1.0 - expected));
    }
}

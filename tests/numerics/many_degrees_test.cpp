// The distribution exports with many degrees of freedom, up to 2,000,000,
// against Boost.Math in both tails. The results are floats, so a value near 1
// is known to about 6e-8; what the tables check is that the sums behind them
// lose nothing beyond that as the degrees of freedom grow.
#include <gtest/gtest.h>

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/fisher_f.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/calvex.h"

namespace bm = boost::math;

namespace {

// Tail probabilities from 1e-10 to the centre; each is used for the lower
// and for the upper tail.
const double kTails[] = {1e-10, 1e-7, 1e-4, 1e-3, 0.01, 0.05, 0.3, 0.5};

// The exports convert their arguments to floats; the reference gets the same.
double as_float(double value) { return static_cast<double>(static_cast<float>(value)); }

// The quantiles of both tails at kTails, as floats.
template <class Distribution>
std::vector<double> tail_points(const Distribution& d) {
    std::vector<double> xs;
    for (double q : kTails) {
        xs.push_back(as_float(bm::quantile(d, q)));
        xs.push_back(as_float(bm::quantile(bm::complement(d, q))));
    }
    return xs;
}

// Floats near 1 are 6e-8 apart; erfc_approx adds up to about 1e-7.
constexpr double kCdfTolerance = 2e-7;

}  // namespace

// chi2 is 1 minus the upper tail, which the library computes as a float: the
// distribution function is checked absolutely, and the upper tail, which
// keeps the float's relative precision, relatively.
TEST(ManyDegreesOfFreedom, ChiSquareInBothTails) {
    const int degrees[] = {1,    2,    3,     99,    100,   101,   999,    1000,    2000,    5000,
                           9999, 10000, 10001, 50000, 99999, 100000, 999999, 1000000, 1999999, 2000000};
    for (int n : degrees) {
        SCOPED_TRACE("n = " + std::to_string(n));
        const bm::chi_squared C(n);
        for (double x : tail_points(C)) {
            const double lower = bm::cdf(C, x);
            const double upper = bm::cdf(bm::complement(C, x));
            const double value = chi2(x, n);
            EXPECT_NEAR(value, lower, kCdfTolerance) << "x = " << x;
            EXPECT_NEAR(1.0 - value, upper, 2e-6 * upper + 1e-30) << "x = " << x;
        }
    }
}

TEST(ManyDegreesOfFreedom, ChiSquareOfTheIssue) {
    // P(chi^2 <= 9558.32) with 10000 degrees of freedom is 7.7e-4.
    const double x = as_float(9558.32);
    EXPECT_NEAR(chi2(x, 10000), bm::cdf(bm::chi_squared(10000), x), kCdfTolerance);
}

// fisher accepts n1 + n2 up to 20000.
TEST(ManyDegreesOfFreedom, FisherInBothTails) {
    struct Case {
        int n1;
        int n2;
    };
    const Case cases[] = {{1, 1},      {2, 2},       {1, 99},       {100, 100},   {3, 1001},   {1000, 1000},
                          {2, 9998},   {9998, 2},    {3, 10001},    {10001, 3},   {9999, 9999}, {10000, 10000},
                          {1, 19999},  {19999, 1},   {10, 19990},   {5000, 15000}, {15001, 4999}, {7, 12345}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n1) + ", " + std::to_string(c.n2));
        const bm::fisher_f F(c.n1, c.n2);
        for (double x : tail_points(F)) {
            EXPECT_NEAR(fisher(x, c.n1, c.n2), bm::cdf(F, x), kCdfTolerance) << "x = " << x;
        }
    }
}

// A bisection meets a false crossing where the distribution function falls;
// on a fine grid around the centre it never does.
TEST(ManyDegreesOfFreedom, FisherIsMonotone) {
    struct Case {
        int n1;
        int n2;
    };
    for (const Case& c : {Case{3, 10001}, Case{1, 19999}, Case{9999, 9999}, Case{2, 17000}}) {
        SCOPED_TRACE(std::to_string(c.n1) + ", " + std::to_string(c.n2));
        const bm::fisher_f F(c.n1, c.n2);
        const double lo = bm::quantile(F, 1e-6);
        const double hi = bm::quantile(bm::complement(F, 1e-6));
        double previous = 0.0;
        for (int i = 0; i <= 4000; ++i) {
            const double x = lo + (hi - lo) * i / 4000.0;
            const double value = fisher(x, c.n1, c.n2);
            ASSERT_GE(value, previous) << "x = " << x;
            previous = value;
        }
    }
}

// inv_fisher has no bound on the degrees of freedom. The reference is the
// quantile at the float the export works with.
TEST(ManyDegreesOfFreedom, FisherQuantiles) {
    struct Case {
        double p;
        int n1;
        int n2;
    };
    const Case cases[] = {
        {0.999, 3, 10001},    // 5.43
        {0.95, 1, 19999},     // 3.84
        {0.5, 10, 2000000},   // 0.934
        {1e-6, 1, 1},         {0.999999, 1, 2},      {0.001, 2, 100},      {0.95, 100, 100},
        {0.05, 5, 1000},      {0.999999, 5, 1000},   {0.3, 1000, 1000},    {1e-6, 10, 9999},
        {0.999, 30, 10000},   {0.05, 9999, 9999},    {0.95, 1, 50000},     {1e-4, 3, 99999},
        {0.999999, 2, 100000}, {0.7, 1000, 300000},  {0.001, 1, 2000000},  {0.999, 100, 2000000},
        {0.999999, 1, 2000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("p = " + std::to_string(c.p) + ", " + std::to_string(c.n1) + ", " + std::to_string(c.n2));
        const double expected = bm::quantile(bm::fisher_f(c.n1, c.n2), as_float(c.p));
        EXPECT_NEAR(inv_fisher(c.p, c.n1, c.n2), expected, 2e-6 * expected);
    }
}

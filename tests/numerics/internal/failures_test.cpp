// Every refusal of the statistics routines: its code, its printed message and
// the substituted result; and the exports that pass them on.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "numerics/calvex.h"
#include "numerics/stats/Beta.h"
#include "numerics/stats/ChiSquare.h"
#include "numerics/stats/ComplexGamma.h"
#include "numerics/stats/Failure.h"
#include "numerics/stats/Fisher.h"
#include "numerics/stats/Normal.h"

using namespace calvex;

namespace {

// Float NaN, for the cases that expect a NaN input to be refused like an out-of-range one.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds the exact text a refusal prints: the routine's name, then the numbered reason, then,
// unless `value_line` is false, the line announcing the substituted value. For example,
// message("chi2_cdf", r) gives three lines, each ending in a newline.
std::string message(const std::string& routine, const std::string& reason, bool value_line = true) {
    return "calvex: fatal error in function " + routine + "\n  reason " + reason + "\n" +
           (value_line ? "  the function value is set to 3.4E38\n" : "");
}

}  // namespace

// kErrorValue is the float that the refused calls below return in place of a result.
TEST(StatisticsFailures, ErrorValueIsTheFloat3_4e38) {
    // Compared bit for bit, so a value off by one unit in the last place also fails.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kErrorValue), 0x7f7fc99eu);
}

TEST(StatisticsFailures, CodesMessagesAndSubstitutedResult) {
    // Each case calls one routine through a lambda that receives the code argument. It also lists
    // the code and the exact standard output that the refusal must give.
    struct Case {
        const char* name;
        std::function<float(unsigned&)> call;
        unsigned code;
        std::string printed;
    };
    // Shared by normal_quantile and chi2_quantile, whose probability checks print the same reason.
    const std::string kProbability = "1: the given probability is not in the interval (0, 1)";
    // NaN inputs must be refused with the same code and text as out-of-range values. complex_gamma
    // above 21.4 is the only case printed without the value line. fisher_cdf with 2147483647 and 2
    // must be refused as a sum above 20000 rather than wrap.
    const Case cases[] = {
        {"normal_quantile 0", [](unsigned& c) { return normal_quantile(0.0f, c); }, 65,
         message("normal_quantile", kProbability)},
        {"normal_quantile 1", [](unsigned& c) { return normal_quantile(1.0f, c); }, 65,
         message("normal_quantile", kProbability)},
        {"normal_quantile NaN", [](unsigned& c) { return normal_quantile(kNaN, c); }, 65,
         message("normal_quantile", kProbability)},
        {"complex_gamma above 21.4", [](unsigned& c) { return complex_gamma(21.5f, kGamma, c).real(); }, 65,
         message("complex_gamma", "1: the real part of the argument cannot exceed 21.4", false)},
        {"complex_gamma at 0", [](unsigned& c) { return complex_gamma(0.0f, kGamma, c).real(); }, 67,
         message("complex_gamma", "2: the gamma function is not defined at 0 or a negative integer")},
        {"complex_gamma log at -3", [](unsigned& c) { return complex_gamma(-3.0f, kLogGamma, c).real(); }, 67,
         message("complex_gamma", "2: the gamma function is not defined at 0 or a negative integer")},
        {"beta_ratio x > 1", [](unsigned& c) { return beta_ratio(1.5f, 1.0f, 1.0f, c); }, 65,
         message("beta_ratio", "1: the argument is not in the segment [0, 1]")},
        {"beta_ratio x NaN", [](unsigned& c) { return beta_ratio(kNaN, 1.0f, 1.0f, c); }, 65,
         message("beta_ratio", "1: the argument is not in the segment [0, 1]")},
        {"beta_ratio b = 0", [](unsigned& c) { return beta_ratio(0.5f, 1.0f, 0.0f, c); }, 66,
         message("beta_ratio", "2: one or both beta parameters are <= 0")},
        {"beta_quantile a < 0", [](unsigned& c) { return beta_quantile(0.5f, -1.0f, 1.0f, c); }, 65,
         message("beta_quantile", "1: one or both beta parameters are <= 0")},
        {"beta_quantile p < 0", [](unsigned& c) { return beta_quantile(-0.1f, 1.0f, 1.0f, c); }, 67,
         message("beta_quantile", "3: the given probability is outside the segment [0, 1]")},
        {"beta_quantile p NaN", [](unsigned& c) { return beta_quantile(kNaN, 1.0f, 1.0f, c); }, 67,
         message("beta_quantile", "3: the given probability is outside the segment [0, 1]")},
        {"fisher_cdf n1 = 0", [](unsigned& c) { return fisher_cdf(1.0f, 0, 5, c); }, 65,
         message("fisher_cdf", "1: one or both degrees of freedom are below 1 or their sum exceeds 20000")},
        {"fisher_cdf sum 20001", [](unsigned& c) { return fisher_cdf(1.0f, 10000, 10001, c); }, 65,
         message("fisher_cdf", "1: one or both degrees of freedom are below 1 or their sum exceeds 20000")},
        {"fisher_cdf sum beyond int", [](unsigned& c) { return fisher_cdf(1.0f, 2147483647, 2, c); }, 65,
         message("fisher_cdf", "1: one or both degrees of freedom are below 1 or their sum exceeds 20000")},
        {"fisher_cdf x < 0", [](unsigned& c) { return fisher_cdf(-1.0f, 2, 2, c); }, 66,
         message("fisher_cdf", "2: the given integration limit is below 0")},
        {"fisher_quantile p = 1", [](unsigned& c) { return fisher_quantile(1.0f, 2.0f, 2.0f, c); }, 65,
         message("fisher_quantile", "1: the given probability is not in (0, 1)")},
        {"fisher_quantile n2 = 0", [](unsigned& c) { return fisher_quantile(0.5f, 2.0f, 0.0f, c); }, 66,
         message("fisher_quantile", "2: one or both degrees of freedom are <= 0")},
        {"chi2_cdf x < 0", [](unsigned& c) { return chi2_cdf(-1.0f, 3, c); }, 65,
         message("chi2_cdf", "1: the given integration limit is below 0")},
        {"chi2_cdf x NaN", [](unsigned& c) { return chi2_cdf(kNaN, 3, c); }, 65,
         message("chi2_cdf", "1: the given integration limit is below 0")},
        {"chi2_cdf n = 0", [](unsigned& c) { return chi2_cdf(1.0f, 0, c); }, 66,
         message("chi2_cdf", "2: the given degree of freedom is below 1")},
        {"chi2_cdf_real n < 0.5", [](unsigned& c) { return chi2_cdf_real(1.0f, 0.4f, c); }, 65,
         message("chi2_cdf_real", "1: the given degree of freedom is below 0.5")},
        {"chi2_cdf_real x < 0", [](unsigned& c) { return chi2_cdf_real(-1.0f, 2.0f, c); }, 66,
         message("chi2_cdf_real", "2: the upper integration limit is below 0")},
        {"chi2_quantile p NaN", [](unsigned& c) { return chi2_quantile(kNaN, 3.0f, c); }, 65,
         message("chi2_quantile", kProbability)},
        {"chi2_quantile n < 0.5", [](unsigned& c) { return chi2_quantile(0.5f, 0.0f, c); }, 66,
         message("chi2_quantile", "2: the given degree of freedom is below 0.5")},
    };
    // SCOPED_TRACE adds the case name to any failure reported inside this iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each call, so the checked code is the one this call stored.
        unsigned code = 0;
        // The capture covers just the call, so the printed text must equal the message exactly,
        // with nothing before or after it.
        testing::internal::CaptureStdout();
        // `code` goes to the routine by reference, and the routine stores its refusal code in it.
        const float result = c.call(code);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(code, c.code);
        // The result must equal kErrorValue exactly, including the real part taken from
        // complex_gamma.
        EXPECT_EQ(result, kErrorValue);
    }
}

// The exports return the substituted value (as a double) after the message;
// chi2 returns 1 minus it, as it returns 1 minus the upper tail.
TEST(StatisticsFailures, ExportsReturnTheSubstitutedValue) {
    // Each export is a double wrapper called without a code. The case names the routine whose
    // message must appear and the value the wrapper must return.
    struct Case {
        const char* name;
        std::function<double()> call;
        std::string routine;
        double expected;
    };
    const double qnan = std::numeric_limits<double>::quiet_NaN();
    // kErrorValue widened to double: the value the wrappers must return unchanged, except chi2.
    const double error = kErrorValue;
    // 1e300 does not fit in a float, so inv_chi2 must refuse it through chi2_quantile, just as it
    // refuses NaN.
    const Case cases[] = {
        {"fisher with n1 + n2 = 20001", [] { return fisher(1.0, 10000, 10001); }, "fisher_cdf", error},
        {"fisher of NaN", [=] { return fisher(qnan, 2, 2); }, "fisher_cdf", error},
        {"inv_fisher of 0", [] { return inv_fisher(0.0, 2, 2); }, "fisher_quantile", error},
        {"inv_fisher with n1 = 0", [] { return inv_fisher(0.5, 0, 2); }, "fisher_quantile", error},
        {"inv_normal of 1", [] { return inv_normal(1.0); }, "normal_quantile", error},
        {"inv_normal of 2", [] { return inv_normal(2.0); }, "normal_quantile", error},
        {"chi2 of x < 0", [] { return chi2(-1.0, 3); }, "chi2_cdf", 1.0 - error},
        {"chi2 of NaN", [=] { return chi2(qnan, 3); }, "chi2_cdf", 1.0 - error},
        {"chi2 with n = 0", [] { return chi2(1.0, 0); }, "chi2_cdf", 1.0 - error},
        {"inv_chi2 of NaN", [=] { return inv_chi2(qnan, 3); }, "chi2_quantile", error},
        {"inv_chi2 of a probability beyond the float range", [] { return inv_chi2(1e300, 3); }, "chi2_quantile", error},
        {"inv_chi2 with n = 0", [] { return inv_chi2(0.5, 0); }, "chi2_quantile", error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        // Standard output is captured so each message can be checked and stays out of the test
        // log.
        const double result = c.call();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.expected);
        // rfind at position 0 tests only that the output starts with the header naming the
        // routine; the reason lines are not compared here.
        EXPECT_EQ(printed.rfind("calvex: fatal error in function " + c.routine + "\n", 0), 0u) << printed;
    }
    // 1 - 3.4e38 is -3.4e38 to the precision of a double.
    EXPECT_EQ(chi2(-1.0, 3), -static_cast<double>(kErrorValue));
}

TEST(StatisticsFailures, NormalOfNaNIsNaN) {
    // normal of NaN yields NaN, not the substituted value.
    EXPECT_TRUE(std::isnan(normal(std::numeric_limits<double>::quiet_NaN())));
}

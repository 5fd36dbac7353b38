// A program outside the tree that uses an installed calvex: a singular value
// decomposition, a pseudo-inverse and a quantile, each checked against values
// known in closed form. It prints what it computed and ends with status 1 on
// any mismatch, so the install test fails when the installed library or its
// matrix code is wrong or missing.
#include <cmath>
#include <cstdio>
#include <valarray>

#include "matrix/Matrix.h"
#include "numerics/calvex.h"

namespace {

int failures = 0;

void expect_near(const char* what, double got, double want, double tolerance) {
    const bool ok = std::fabs(got - want) <= tolerance;
    std::printf("%-28s %.9g (want %.9g)%s\n", what, got, want, ok ? "" : "  MISMATCH");
    if (!ok) ++failures;
}

// The largest |A(i, j) - B(i, j)|; infinite when the sizes differ.
double max_difference(const Matrix& A, const Matrix& B) {
    if (A.n_rows() != B.n_rows() || A.n_cols() != B.n_cols()) return INFINITY;
    double largest = 0.0;
    for (std::size_t i = 0; i < A.n_rows(); ++i)
        for (std::size_t j = 0; j < A.n_cols(); ++j) largest = std::fmax(largest, std::fabs(A(i, j) - B(i, j)));
    return largest;
}

// [3 2 2; 2 3 -2] has the singular values 5 and 3.
Matrix example_matrix() {
    const double values[] = {3, 2, 2, 2, 3, -2};
    return Matrix(2, 3, values);
}

void check_svd() {
    const Matrix A = example_matrix();
    std::valarray<double> S(2);
    Matrix U(2, 2), V(3, 3);
    svd(A, S, U, V);
    expect_near("svd: S[0]", S[0], 5.0, 1e-12);
    expect_near("svd: S[1]", S[1], 3.0, 1e-12);
    Matrix Sigma(2, 3);
    Sigma(0, 0) = S[0];
    Sigma(1, 1) = S[1];
    expect_near("svd: |U S V' - A|", max_difference(U * Sigma * V.transpose(), A), 0.0, 1e-12);
}

void check_pinv() {
    const Matrix A = example_matrix();
    Matrix X(3, 2);
    pinv(A, X);
    // A has full row rank, so A X is the 2 x 2 identity and X A X = X.
    expect_near("pinv: |A X - I|", max_difference(A * X, identity(2)), 0.0, 1e-12);
    expect_near("pinv: |X A X - X|", max_difference(X * A * X, X), 0.0, 1e-12);
}

void check_quantiles() {
    expect_near("inv_normal(0.975)", inv_normal(0.975), 1.959963985, 1e-5);
    expect_near("inv_chi2(0.95, 10)", inv_chi2(0.95, 10), 18.30703805, 1e-3);
}

}  // namespace

int main() {
    check_svd();
    check_pinv();
    check_quantiles();
    std::printf("%s\n", failures == 0 ? "client: all checks passed" : "client: FAILED");
    return failures == 0 ? 0 : 1;
}

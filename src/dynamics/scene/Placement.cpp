/*
 * Builds rotation matrices, uniformly random ones from three numbers in [0, 1], and measures and
 * repairs configured ones. rotation_deviation is the single measure of how far a matrix is from a
 * proper rotation: is_rotation compares it with a tolerance, and make_exact_rotation uses it to
 * decide whether to step at all and to stop once a Newton-Schulz step no longer lowers it.
 */
#include "dynamics/scene/Placement.h"

#include <cmath>

namespace {

constexpr double two_pi = 6.283185307179586;

}  // namespace

void uniform_rotation(double u1, double u2, double u3, double rot[3][3]) {
    const double r1 = std::sqrt(1.0 - u1);
    const double r2 = std::sqrt(u1);
    const double t1 = two_pi * u2;
    const double t2 = two_pi * u3;
    // r1² + r2² = 1, so (w, x, y, z) is a unit quaternion and the nine entries below are its
    // rotation matrix. With u1 = 0 and u2 = 0: w = z = x = 0 and y = 1, giving diag(-1, 1, -1), a
    // half turn about the y axis.
    const double w = std::cos(t2) * r2;
    const double x = std::sin(t1) * r1;
    const double y = std::cos(t1) * r1;
    const double z = std::sin(t2) * r2;
    rot[0][0] = 1.0 - 2.0 * (y * y + z * z);
    rot[0][1] = 2.0 * (x * y - w * z);
    rot[0][2] = 2.0 * (x * z + w * y);
    rot[1][0] = 2.0 * (x * y + w * z);
    rot[1][1] = 1.0 - 2.0 * (x * x + z * z);
    rot[1][2] = 2.0 * (y * z - w * x);
    rot[2][0] = 2.0 * (x * z - w * y);
    rot[2][1] = 2.0 * (y * z + w * x);
    rot[2][2] = 1.0 - 2.0 * (x * x + y * y);
}

double rotation_deviation(const double rot[3][3]) {
    double worst = 0.0;
    const auto take = [&worst](double deviation) {
        // The comparison is negated so that a NaN also lands here; it becomes +infinity, which no
        // later deviation can exceed.
        if (!(deviation <= worst)) worst = std::isnan(deviation) ? HUGE_VAL : deviation;
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double dot = rot[i][0] * rot[j][0] + rot[i][1] * rot[j][1] + rot[i][2] * rot[j][2];
            take(std::fabs(dot - (i == j ? 1.0 : 0.0)));
        }
    const double det = rot[0][0] * (rot[1][1] * rot[2][2] - rot[1][2] * rot[2][1]) -
                       rot[0][1] * (rot[1][0] * rot[2][2] - rot[1][2] * rot[2][0]) +
                       rot[0][2] * (rot[1][0] * rot[2][1] - rot[1][1] * rot[2][0]);
    // A reflection with orthonormal rows still fails here: its determinant of -1 gives a deviation
    // of 2.
    take(std::fabs(det - 1.0));
    return worst;
}

bool is_rotation(const double rot[3][3], double tolerance) { return rotation_deviation(rot) <= tolerance; }

// Newton-Schulz steps X <- X (3I - X^T X) / 2 towards the orthogonal polar
// factor: each squares the deviation, so a matrix typed to four decimals is
// exact to rounding after four; the steps stop when they gain nothing.
void make_exact_rotation(double rot[3][3]) {
    constexpr int max_steps = 16;
    double deviation = rotation_deviation(rot);
    for (int step = 0; step < max_steps && deviation > 0.0; ++step) {
        double gram[3][3];  // X^T X
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) gram[i][j] = rot[0][i] * rot[0][j] + rot[1][i] * rot[1][j] + rot[2][i] * rot[2][j];
        double next[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double sum = 0.0;
                for (int k = 0; k < 3; ++k) sum += rot[i][k] * ((k == j ? 3.0 : 0.0) - gram[k][j]);
                next[i][j] = 0.5 * sum;
            }
        const double next_deviation = rotation_deviation(next);
        if (!(next_deviation < deviation)) break;
        deviation = next_deviation;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) rot[i][j] = next[i][j];
    }
}

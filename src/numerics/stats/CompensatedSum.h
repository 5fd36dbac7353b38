#pragma once
// A sum that carries the rounding error of each addition (Kahan's compensated
// summation), so that long series lose no more than a rounding or two.

namespace calvex {

template <class T>
class CompensatedSum {
public:
    explicit CompensatedSum(T start = T{0}) : sum_(start) {}

    void add(T value) {
        const T corrected = value - compensation_;
        const T next = sum_ + corrected;
        compensation_ = (next - sum_) - corrected;
        sum_ = next;
    }

    T value() const { return sum_; }

private:
    T sum_;
    T compensation_ = T{0};
};

}  // namespace calvex

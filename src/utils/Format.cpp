/*
 * Formats printf-style arguments into a std::string, with numbers written in the C locale. vformat
 * measures the output on a copy of the argument list, then writes into a string of exactly that
 * length.
 */
#include "utils/Format.h"

#include <cstdio>

#include "utils/CLocaleScope.h"

std::string vformat(const char* format, va_list args) {
    if (format == nullptr) return {};
    const CLocaleScope c_numbers;
    va_list measure;
    // The measuring call uses up the list, so it works on a copy and `args` stays usable for the
    // real write.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative result (formatting error) and empty output both return an empty string.
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length), '\0');
    // The size passed is one more than the length, which leaves room for the terminating NUL that
    // std::string keeps after its data.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

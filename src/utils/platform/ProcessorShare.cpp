#include "utils/platform/ProcessorShare.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <thread>

#include <sched.h>

namespace platform {

namespace {

bool holds(const ProcessorMask& mask, std::size_t processor) {
    const std::size_t byte = processor / 8;
    return byte < mask.size() && ((mask[byte] >> (processor % 8)) & 1u) != 0;
}

}  // namespace

ProcessorMask usable_processor_mask() {
    ProcessorMask mask(CPU_SETSIZE / 8, 0);
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        for (std::size_t p = 0; p < CPU_SETSIZE; ++p)
            if (CPU_ISSET(p, &set)) mask[p / 8] = static_cast<std::uint8_t>(mask[p / 8] | (1u << (p % 8)));
        return mask;
    }
    const std::size_t hardware = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, CPU_SETSIZE);
    for (std::size_t p = 0; p < hardware; ++p) mask[p / 8] = static_cast<std::uint8_t>(mask[p / 8] | (1u << (p % 8)));
    return mask;
}

unsigned processor_count(const ProcessorMask& mask) {
    unsigned count = 0;
    for (std::size_t p = 0; p < mask.size() * 8; ++p) count += holds(mask, p) ? 1u : 0u;
    return count;
}

unsigned processor_share(const ProcessorMask& own, const std::vector<ProcessorMask>& node) {
    // How many of own's processors are shared by k processes, for each k.
    std::map<unsigned, unsigned> shared_by;
    for (std::size_t p = 0; p < own.size() * 8; ++p) {
        if (!holds(own, p)) continue;
        unsigned k = 0;
        for (const ProcessorMask& mask : node) k += holds(mask, p) ? 1u : 0u;
        shared_by[std::max(k, 1u)] += 1;
    }
    // The whole parts exactly; the fractions, each below 1, in floating
    // point, with room for its rounding when they add up to whole ones.
    unsigned whole = 0;
    double fractions = 0.0;
    for (const auto& [k, count] : shared_by) {
        whole += count / k;
        fractions += static_cast<double>(count % k) / k;
    }
    whole += static_cast<unsigned>(fractions + 1e-9);
    return std::max(1u, whole);
}

}  // namespace platform

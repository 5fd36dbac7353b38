#pragma once
// The processors a process may run on, and its share of them when other
// processes of a job run on the same node.
//
// Processes of one job on one node that each start as many threads as
// their affinity allows put several threads on every processor: eight
// processes on eight processors would run 64 solver threads. Each process
// therefore runs on its share: every processor it may use counts 1/k, k the
// number of the node's processes that may use it too. When all may use all
// (the usual case) that is its processors divided among the processes;
// processes bound to processors of their own keep them whole.
#include <cstdint>
#include <vector>

namespace platform {

// One bit per processor, bit p in byte p / 8 (p below 8 × size), set when
// the process may run on it. Every mask of this build has the same size,
// so that masks of several processes can be gathered.
using ProcessorMask = std::vector<std::uint8_t>;

// This process's affinity mask (every processor the system reports when the
// affinity cannot be read).
ProcessorMask usable_processor_mask();

// The number of processors set in `mask`.
unsigned processor_count(const ProcessorMask& mask);

// The threads of `own`'s share among the processes whose masks are `node`
// (own included): the sum of 1/k over the processors of `own`, k the number
// of masks in `node` that hold it (own counted at least once), rounded
// down; at least 1.
unsigned processor_share(const ProcessorMask& own, const std::vector<ProcessorMask>& node);

}  // namespace platform

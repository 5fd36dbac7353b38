/*
 * Wraps the job-level calls so that the same code runs with MPI or as one lone process. Without
 * MPI, rank is 0, size is 1, and a gather hands back the caller's own block. A test-set table of
 * failure codes is checked before init, rank, size and gather_on_node, so those calls can fail
 * without reaching MPI.
 */
#include "utils/par/Par.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#ifdef ZELMAR_HAVE_MPI
#include <mpi.h>
#endif

namespace {
// Shared by every build; all zero until set_failures is called.
par_detail::Failures failures;
}  // namespace

void par_detail::set_failures(const Failures& injected) { failures = injected; }

namespace par {

#ifdef ZELMAR_HAVE_MPI

namespace {

bool is_initialized() {
    int flag = 0;
    MPI_Initialized(&flag);
    return flag != 0;
}

bool is_finalized() {
    int flag = 0;
    MPI_Finalized(&flag);
    return flag != 0;
}

}  // namespace

int init(int* argc, char*** argv) {
    // The injected failure is checked before the already-joined test, so it applies even when MPI
    // is running.
    if (failures.init != 0) return failures.init;
    if (is_initialized()) return 0;
    return MPI_Init(argc, argv);
}

bool initialized() { return is_initialized() && !is_finalized(); }

int rank(std::int32_t& rank) {
    if (failures.rank != 0) return failures.rank;
    int value = 0;
    const int result = MPI_Comm_rank(MPI_COMM_WORLD, &value);
    // The output is written only on success; after a failure the caller's variable keeps its old
    // value.
    if (result == MPI_SUCCESS) rank = value;
    return result;
}

int size(std::int32_t& size) {
    if (failures.size != 0) return failures.size;
    int value = 0;
    const int result = MPI_Comm_size(MPI_COMM_WORLD, &value);
    if (result == MPI_SUCCESS) size = value;
    return result;
}

int barrier() { return MPI_Barrier(MPI_COMM_WORLD); }

int gather_on_node(const std::vector<std::uint8_t>& mine, std::vector<std::vector<std::uint8_t>>& all) {
    if (failures.node != 0) return failures.node;
    MPI_Comm node = MPI_COMM_NULL;
    // Splits the world into one communicator for each group of processes that share memory,
    // usually one per node.
    int result = MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &node);
    if (result != MPI_SUCCESS) return result;
    int processes = 0;
    result = MPI_Comm_size(node, &processes);
    std::vector<std::uint8_t> gathered;
    if (result == MPI_SUCCESS) {
        const int size = static_cast<int>(mine.size());
        // Assumes every process hands in the same number of bytes, as MPI_Allgather requires.
        gathered.resize(mine.size() * static_cast<std::size_t>(processes));
        result = MPI_Allgather(mine.data(), size, MPI_BYTE, gathered.data(), size, MPI_BYTE, node);
    }
    // The node communicator is freed on every path past the split, including a failed size or
    // gather.
    MPI_Comm_free(&node);
    if (result != MPI_SUCCESS) return result;
    all.clear();
    const auto block = static_cast<std::ptrdiff_t>(mine.size());
    for (std::ptrdiff_t i = 0; i < processes; ++i)
        all.emplace_back(gathered.begin() + i * block, gathered.begin() + (i + 1) * block);
    return 0;
}

int finalize() {
    if (!initialized()) return 0;
    return MPI_Finalize();
}

void abort(int status) {
    // Buffered output of every stream is flushed first, since neither exit path below runs with it
    // pending.
    std::fflush(nullptr);
    if (initialized()) MPI_Abort(MPI_COMM_WORLD, status);
    // Reached when MPI is not running, and also if MPI_Abort returns.
    std::exit(status);
}

#else  // a job of one process

namespace {
// Only tracks init and finalize, so finalize followed by init joins again.
bool joined = false;
}

int init(int*, char***) {
    if (failures.init != 0) return failures.init;
    joined = true;
    return 0;
}

bool initialized() { return joined; }

int rank(std::int32_t& rank) {
    if (failures.rank != 0) return failures.rank;
    rank = 0;
    return 0;
}

int size(std::int32_t& size) {
    if (failures.size != 0) return failures.size;
    size = 1;
    return 0;
}

int barrier() { return 0; }

int gather_on_node(const std::vector<std::uint8_t>& mine, std::vector<std::vector<std::uint8_t>>& all) {
    if (failures.node != 0) return failures.node;
    // The single process is the whole node, so `all` holds one copy of `mine`.
    all.assign(1, mine);
    return 0;
}

int finalize() {
    joined = false;
    return 0;
}

void abort(int status) {
    std::fflush(nullptr);
    std::exit(status);
}

#endif

}  // namespace par

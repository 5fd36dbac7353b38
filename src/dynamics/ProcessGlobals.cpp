/*
 * Defines the process-wide globals, starting as one lone process with MPI off and running armed.
 */
#include "dynamics/ProcessGlobals.h"

std::int32_t processorID = 0;
std::int32_t numberOfProcessors = 1;
bool mpi_initialized = false;
SolverShare solver_share;
std::atomic<bool> running_flag{true};
std::atomic<bool> delayed_ctrl_c_processing{false};

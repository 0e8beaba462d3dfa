#pragma once
#include <cstdint>

namespace tarnwick {

// How much memory, in MiB, a web process may use before the engine ends it
// (a runaway page then shows our "page stopped" page): a quarter of the
// machine's memory, never less than 512 MiB; 2 GiB when the machine's memory
// is not known (0).
unsigned WebProcessMemoryLimitMiB(std::uint64_t machine_bytes);

// The machine's physical memory in bytes, 0 when it cannot be read.
std::uint64_t MachineMemoryBytes();

}  // namespace tarnwick

/*
 * Works out a web process's memory limit from the machine's physical memory, where 0 bytes stands
 * for not known.
 */
#include "platform/engine/engine_limits.h"

#include <unistd.h>

#include <algorithm>

namespace tarnwick {

unsigned WebProcessMemoryLimitMiB(std::uint64_t machine_bytes) {
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  if (machine_bytes == 0) return 2048;
  const std::uint64_t quarter = machine_bytes / 4 / kMiB;
  // 16 GiB gives 4096, while 1 GiB gives 256 and is raised to 512. The upper bound keeps the cast
  // within unsigned.
  return static_cast<unsigned>(std::clamp<std::uint64_t>(quarter, 512, 1u << 30));
}

std::uint64_t MachineMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

}  // namespace tarnwick

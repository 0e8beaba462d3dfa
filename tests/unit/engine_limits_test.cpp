/*
 * Checks that a web process may use a quarter of the machine's memory, at least 512 MiB, or 2048
 * MiB when the size comes in as 0.
 */
#include "platform/engine/engine_limits.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(WebProcessMemoryLimit, IsAQuarterOfTheMachineWithAFloor) {
  constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
  struct Case { std::uint64_t machine; unsigned mib; };
  const Case cases[] = {{0, 2048}, {1 * GiB, 512}, {3 * GiB, 768}, {16 * GiB, 4096}, {24 * GiB, 6144}};
  for (const Case& c : cases) EXPECT_EQ(WebProcessMemoryLimitMiB(c.machine), c.mib) << c.machine;
  EXPECT_GT(MachineMemoryBytes(), 0u);
}

}  // namespace
}  // namespace tarnwick

#pragma once
// How many CPUs this process may use: the CPUs of its affinity mask, and no
// more than the CPU quota of its control groups where one is set, rounded up.
// On Windows the CPUs of the process's affinity mask. Where the system offers
// neither, the standard library's count of hardware threads.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace simps {

// At least 1. Counted at the first call and kept for the life of the process.
int UsableCpus();

// The same, counted now, with the calling thread's affinity mask.
int CountUsableCpus();

// The parts of the count, for tests.
namespace cpus {

// ceil(quota / period), at least 1; nothing for a quota that sets no limit
// (negative or zero) or a period that is not positive.
std::optional<int> QuotaLimit(long long quota, long long period);

// A file's whole text, or nothing when it cannot be read.
using ReadFile = std::function<std::optional<std::string>(const std::string& path)>;

// The least CPU limit among the quotas of the process's control groups, from
// the texts of /proc/self/cgroup and /proc/self/mountinfo: cgroup v2's cpu.max
// and v1's cpu.cfs_quota_us over cpu.cfs_period_us, in the process's own
// group and in every group above it that the mount shows. Nothing when no
// quota is set.
std::optional<int> CgroupLimit(std::string_view cgroups, std::string_view mountInfo, const ReadFile& read);

}  // namespace cpus
}  // namespace simps

// The CPUs the process may use: its affinity mask and its control groups'
// CPU quotas.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "engine/Cpus.h"

#if (defined(__linux__) && !defined(__EMSCRIPTEN__)) || defined(_WIN32)
#include "support/OneCpu.h"
#endif

namespace simps {
namespace {

// The quota is divided by the period and rounded up, so a started CPU counts whole: 200001 /
// 100000 gives 3, and 1000 / 100000 still gives 1 instead of 0. A quota or period that is zero, or
// a quota of -1, means no limit.
TEST(Cpus, QuotaLimitRoundsUp) {
    struct Case {
        long long quota, period;
        // Empty means that no limit applies, which is distinct from every count.
        std::optional<int> cpus;
    };
    const Case cases[] = {
        {100000, 100000, 1}, {200000, 100000, 2}, {200001, 100000, 3}, {150000, 100000, 2},
        {1000, 100000, 1},   {50000, 50000, 1},   {-1, 100000, {}},    {0, 100000, {}},
        {100000, 0, {}},     {400000, 100000, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cpus::QuotaLimit(c.quota, c.period), c.cpus) << c.quota << " / " << c.period;
}

// mountinfo lines of the usual shapes: cgroup v2 mounted whole, and v1's cpu
// hierarchy mounted whole or (in a container) from the container's group.
constexpr const char* kV2Mount =
    "22 1 0:27 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:9 - cgroup2 cgroup2 rw,nsdelegate\n";
// The controllers stand in the last field of each line. With no cgroup2 line here, these mounts
// also serve the case where a v2 group has no mount to be found under.
constexpr const char* kV1Mounts =
    "30 25 0:26 / /sys/fs/cgroup/memory rw,nosuid shared:11 - cgroup cgroup rw,memory\n"
    "31 25 0:27 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid shared:12 - cgroup cgroup rw,cpu,cpuacct\n";
// The fourth field is the group that the mount shows as its root. A process in /docker/abc
// therefore has its files directly at the mount point, and that prefix must not be repeated in the
// path.
constexpr const char* kV1ContainerMount =
    "31 25 0:27 /docker/abc /sys/fs/cgroup/cpu,cpuacct ro,nosuid master:12 - cgroup cgroup rw,cpu,cpuacct\n";

// CgroupLimit gets the group list, the mount table and a file reader as arguments, so the result
// does not depend on the machine's own groups. The least limit from the process's group upwards
// wins: 3 in /a/b and 7 in /a give 3.
TEST(Cpus, CgroupLimitReadsTheQuotasOnTheWayUp) {
    using Files = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        std::string cgroups, mountInfo;
        // Full path to contents; a path left out stands for a file that can't be read.
        Files files;
        std::optional<int> cpus;
    };
    // In the v1 hierarchy case, -1 in /x/y sets no limit and 300000 / 100000 in /x gives 3; the
    // memory hierarchy's files would give 1 if they were wrongly read. The mount table writes a
    // blank as the octal escape \040, which must be decoded before the path is built.
    const Case cases[] = {
        {"v2, no quota", "0::/user.slice/session-1.scope\n", kV2Mount,
         {{"/sys/fs/cgroup/user.slice/session-1.scope/cpu.max", "max 100000\n"},
          {"/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}},
         {}},
        {"v2, the process's own group", "0::/a/b\n", kV2Mount, {{"/sys/fs/cgroup/a/b/cpu.max", "150000 100000\n"}}, 2},
        {"v2, a group above is tighter", "0::/a/b\n", kV2Mount,
         {{"/sys/fs/cgroup/a/b/cpu.max", "max 100000\n"}, {"/sys/fs/cgroup/a/cpu.max", "100000 100000\n"}}, 1},
        {"v2, the least of two", "0::/a/b\n", kV2Mount,
         {{"/sys/fs/cgroup/a/b/cpu.max", "300000 100000\n"}, {"/sys/fs/cgroup/a/cpu.max", "700000 100000\n"}}, 3},
        {"v2 in its own namespace: the mount's group", "0::/\n", kV2Mount,
         {{"/sys/fs/cgroup/cpu.max", "250000 100000\n"}}, 3},
        {"v2, a quota without its period", "0::/a\n", kV2Mount, {{"/sys/fs/cgroup/a/cpu.max", "200000\n"}}, 2},
        {"v2 not mounted", "0::/a\n", kV1Mounts, {{"/sys/fs/cgroup/a/cpu.max", "100000 100000\n"}}, {}},
        {"v1 hierarchy", "5:memory:/x\n4:cpu,cpuacct:/x/y\n", kV1Mounts,
         {{"/sys/fs/cgroup/cpu,cpuacct/x/y/cpu.cfs_quota_us", "-1\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/x/y/cpu.cfs_period_us", "100000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/x/cpu.cfs_quota_us", "300000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/x/cpu.cfs_period_us", "100000\n"},
          {"/sys/fs/cgroup/memory/x/cpu.cfs_quota_us", "100000\n"},
          {"/sys/fs/cgroup/memory/x/cpu.cfs_period_us", "100000\n"}},
         3},
        {"v1 from a container's group", "4:cpu,cpuacct:/docker/abc\n", kV1ContainerMount,
         {{"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "50000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         1},
        {"v1 and v2 side by side: the v1 quota", "4:cpu,cpuacct:/x\n0::/x\n", std::string(kV1Mounts) + kV2Mount,
         {{"/sys/fs/cgroup/cpu,cpuacct/x/cpu.cfs_quota_us", "200000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/x/cpu.cfs_period_us", "100000\n"}},
         2},
        {"a mount point with a blank", "0::/a\n",
         "22 1 0:27 / /mnt/my\\040groups rw - cgroup2 cgroup2 rw\n",
         {{"/mnt/my groups/a/cpu.max", "100000 100000\n"}}, 1},
        {"unreadable files", "0::/a\n", kV2Mount, {}, {}},
        {"a malformed quota", "0::/a\n", kV2Mount, {{"/sys/fs/cgroup/a/cpu.max", "lots 100000\n"}}, {}},
    };
    for (const auto& c : cases) {
        // The lookup matches the whole string, so a doubled slash, as from joining the group "/"
        // carelessly, would find nothing and lose the limit.
        const cpus::ReadFile read = [&](const std::string& path) -> std::optional<std::string> {
            auto it = c.files.find(path);
            if (it == c.files.end()) return std::nullopt;
            return it->second;
        };
        EXPECT_EQ(cpus::CgroupLimit(c.cgroups, c.mountInfo, read), c.cpus) << c.what;
    }
}

#if (defined(__linux__) && !defined(__EMSCRIPTEN__)) || defined(_WIN32)
// The affinity mask is the calling thread's (on Windows the process's): under
// a mask of one CPU the count is 1, and never more than the mask's CPUs.
TEST(Cpus, CountFollowsTheAffinityMask) {
    // Declared outside the block because the checks come after the confinement's scope has ended.
    int underOne = 0, before = 0;
    {
        test::OneCpu one;
        // A failed assertion leaves the test here, so a count taken without the confinement is
        // never compared with 1.
        ASSERT_TRUE(one.confined());
        underOne = CountUsableCpus();
        before = one.before();
    }
    EXPECT_EQ(underOne, 1);
    EXPECT_GE(CountUsableCpus(), 1);
    // An upper bound and not an equality, since a control group's quota can bring the count below
    // the mask's CPUs.
    EXPECT_LE(CountUsableCpus(), before);
}
#endif

}  // namespace
}  // namespace simps

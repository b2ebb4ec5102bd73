/*
 * Starts from the hardware thread count, replaces it with the affinity mask's count where the
 * system gives one, and on Linux lowers it to the tightest control group quota. For the quota,
 * each line of the process's group list is matched to a mount, and limits are read from the
 * group's directory upwards to the mount point. File access is passed in as a function, so this
 * search works on whatever texts it is given. The text helpers mostly return views, so their input
 * must outlive the result. UsableCpus keeps its first count, while CountUsableCpus counts afresh.
 */
#include "engine/Cpus.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#define SIMPS_LINUX_CPUS 1
#include <sched.h>

#include <cerrno>
#include <memory>
#else
#define SIMPS_LINUX_CPUS 0
#endif
#if defined(_WIN32)
#include <windows.h>

#include <bit>
#include <cstdint>
#endif

namespace simps {

namespace cpus {

namespace {

// Returns at least one part, an empty one for empty text, so a caller may take element 0
// unchecked. Empty parts between separators are kept.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    for (std::string_view word : Split(line, ' '))
        if (!word.empty()) words.push_back(word);
    return words;
}

// The whole text must be a number once trailing blanks and line feeds are gone: "100000\n" is
// accepted, while "max", "12x" or a value too large for long long gives nothing.
std::optional<long long> Integer(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// A path as mountinfo writes it, with "\ooo" for a blank, tab, line feed or backslash.
std::string Unescape(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs the backslash and three octal digits; anything shorter is copied as it
        // stands. "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (text[i] == '\\' && text.size() - i >= 4) {
            const std::string_view digits = text.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                plain += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

// Compares whole items, so "cpu" is not found in "cpuset,cpuacct".
bool Contains(std::string_view list, std::string_view item) {
    const std::vector<std::string_view> items = Split(list, ',');
    return std::find(items.begin(), items.end(), item) != items.end();
}

struct Mount {
    std::string root;   // the part of the hierarchy mounted
    std::string point;  // where
};

// The first mount of file system `type` (with `option` among its super options, if given).
std::optional<Mount> FindMount(std::string_view mountInfo, std::string_view type, std::string_view option) {
    for (std::string_view line : Split(mountInfo, '\n')) {
        const std::vector<std::string_view> words = Words(line);
        // A varying number of optional fields comes before the "-", so the type and the super
        // options are counted from the dash, root and mount point from the start of the line. The
        // size tests below keep these accesses in range.
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || dash == words.end() || words.end() - dash < 4) continue;
        if (dash[1] != type || (!option.empty() && !Contains(dash[3], option))) continue;
        return Mount{Unescape(words[3]), Unescape(words[4])};
    }
    return std::nullopt;
}

// The limit a group's own files set; nothing without one.
std::optional<int> V2Limit(const std::string& group, const ReadFile& read) {
    const std::optional<std::string> text = read(group + "/cpu.max");
    if (!text) return std::nullopt;
    const std::vector<std::string_view> words = Words(Split(*text, '\n')[0]);
    if (words.empty() || words[0] == "max") return std::nullopt;
    const std::optional<long long> quota = Integer(words[0]);
    // A missing period counts as 100000, the kernel's default, so a lone quota of 250000 gives 3
    // CPUs.
    const std::optional<long long> period = words.size() > 1 ? Integer(words[1]) : 100000;
    if (!quota || !period) return std::nullopt;
    return QuotaLimit(*quota, *period);
}

// Needs both files. An unlimited group has a quota of -1, which QuotaLimit turns into nothing.
std::optional<int> V1Limit(const std::string& group, const ReadFile& read) {
    const std::optional<std::string> quota = read(group + "/cpu.cfs_quota_us");
    const std::optional<std::string> period = read(group + "/cpu.cfs_period_us");
    if (!quota || !period) return std::nullopt;
    const std::optional<long long> q = Integer(*quota), p = Integer(*period);
    if (!q || !p) return std::nullopt;
    return QuotaLimit(*q, *p);
}

// The least limit in the group at `path` of the hierarchy mounted by `mount`
// and in the groups above it, as far as the mount reaches.
std::optional<int> HierarchyLimit(const Mount& mount, std::string_view path,
                                  std::optional<int> (*limit)(const std::string&, const ReadFile&),
                                  const ReadFile& read) {
    // With root "/a", the path "/a/b" becomes "/b", while "/ab" is outside because no slash
    // follows the root. It stays empty or starts with a slash, which the erase at the end of the
    // loop relies on.
    std::string relative;  // below the mount point
    if (mount.root == "/") {
        relative = path;
    } else if (path.substr(0, mount.root.size()) == mount.root &&
               (path.size() == mount.root.size() || path[mount.root.size()] == '/')) {
        relative = path.substr(mount.root.size());
    }  // else the group lies outside the mount: only the mount's own group is seen
    while (!relative.empty() && relative.back() == '/') relative.pop_back();
    std::optional<int> least;
    // For "/a/b" this reads the group, then "/a", then the mount point itself. Parents count
    // because a group cannot use more than any group above it allows.
    for (;;) {
        if (std::optional<int> own = limit(mount.point + relative, read)) least = std::min(least.value_or(*own), *own);
        if (relative.empty()) return least;
        relative.erase(relative.rfind('/'));
    }
}

}  // namespace

std::optional<int> QuotaLimit(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return std::nullopt;
    // 150000 over 100000 gives 1 + 1 = 2. Testing the remainder avoids the overflow that adding
    // period - 1 could cause, and the clamp keeps the cast within int.
    const long long cpus = quota / period + (quota % period != 0 ? 1 : 0);
    return static_cast<int>(std::clamp<long long>(cpus, 1, 1 << 20));
}

std::optional<int> CgroupLimit(std::string_view cgroups, std::string_view mountInfo, const ReadFile& read) {
    std::optional<int> least;
    for (std::string_view line : Split(cgroups, '\n')) {
        const std::size_t first = line.find(':');
        // Only the first two colons separate fields, so the path may contain colons itself.
        const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (path.empty() || path[0] != '/') continue;
        std::optional<int> limit;
        // The v2 hierarchy is the line with ID 0 and no controllers. A system may show v1 lines
        // beside it, so the limits of both are compared and the least wins.
        if (controllers.empty() && line.substr(0, first) == "0") {
            if (auto mount = FindMount(mountInfo, "cgroup2", "")) limit = HierarchyLimit(*mount, path, V2Limit, read);
        } else if (Contains(controllers, "cpu")) {
            if (auto mount = FindMount(mountInfo, "cgroup", "cpu")) limit = HierarchyLimit(*mount, path, V1Limit, read);
        }
        if (limit) least = std::min(least.value_or(*limit), *limit);
    }
    return least;
}

}  // namespace cpus

namespace {

#if SIMPS_LINUX_CPUS
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    // Reads to the end of the stream instead of asking for a size, since files in /proc report a
    // size of zero.
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return text;
}

// The CPUs in the calling thread's affinity mask; the mask grows until it
// holds every CPU the kernel knows.
std::optional<int> AffinityCount() {
    for (int size = 1024; size <= (1 << 22); size *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> set(CPU_ALLOC(size), [](cpu_set_t* s) { CPU_FREE(s); });
        if (!set) return std::nullopt;
        // The _S macros and the system call take the size in bytes, not in CPUs.
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set.get());
        if (::sched_getaffinity(0, bytes, set.get()) == 0) return CPU_COUNT_S(bytes, set.get());
        // EINVAL is the answer to a mask smaller than the kernel's, so only then is the next size
        // tried: 1024, 2048 and so on up to 4194304. Other errors end the search.
        if (errno != EINVAL) return std::nullopt;
    }
    return std::nullopt;
}
#endif

#if defined(_WIN32)
// The CPUs of the process's affinity mask (as `start /affinity` sets it),
// within its processor group.
std::optional<int> AffinityCount() {
    DWORD_PTR process = 0, system = 0;
    // Windows reports zero masks for a process with threads in several processor groups; that
    // counts as no answer, and the caller keeps the hardware count.
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) return std::nullopt;
    return std::popcount(static_cast<std::uint64_t>(process));
}
#endif

}  // namespace

int CountUsableCpus() {
    // May be 0 when the library cannot tell; the max at the end turns that into 1.
    int count = static_cast<int>(std::thread::hardware_concurrency());
#if SIMPS_LINUX_CPUS
    if (std::optional<int> affinity = AffinityCount()) count = *affinity;
    const std::optional<std::string> cgroups = ReadWholeFile("/proc/self/cgroup");
    const std::optional<std::string> mountInfo = ReadWholeFile("/proc/self/mountinfo");
    if (cgroups && mountInfo) {
        // A quota can only lower the count: 8 CPUs in the mask and a quota of 3 give 3, a quota of
        // 16 leaves 8.
        if (std::optional<int> quota = cpus::CgroupLimit(*cgroups, *mountInfo, ReadWholeFile))
            count = std::min(count, *quota);
    }
#elif defined(_WIN32)
    if (std::optional<int> affinity = AffinityCount()) count = *affinity;
#endif
    return std::max(count, 1);
}

int UsableCpus() {
    // Initialised once even when several threads call at the same time. The first caller's
    // affinity mask decides on Linux, and later changes of mask or quota go unnoticed.
    static const int cpus = CountUsableCpus();
    return cpus;
}

}  // namespace simps

// A text longer than 2^32 bytes: its fraction length does not fit 32 bits. The
// text is made of one small file mapped again and again, so it costs 3 MiB of
// memory but some seconds of scanning; it is built with the CMake option SIMPS_LONG_TESTS.
// Linux only: it maps one file at many places of a reserved range.

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "parse/ParseSupport.h"

namespace simps::test {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

// A 1 MiB in-memory file of '0' bytes, with `head` at the start and `mark` at `markAt`.
int ZeroFile(std::string_view head, std::size_t markAt, char mark) {
    const int fd = memfd_create("simps-zeros", 0);
    if (fd < 0) return -1;
    std::string chunk(kChunk, '0');
    chunk.replace(0, head.size(), head);
    if (markAt < kChunk) chunk[markAt] = mark;
    if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

class MappedText {
public:
    // "0." then zeros, with '1' as the last of `length` bytes.
    explicit MappedText(std::size_t length) : length_(length) {
        const std::size_t chunks = (length + kChunk - 1) / kChunk;
        size_ = chunks * kChunk;
        void* base = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) return;
        base_ = static_cast<char*>(base);
        const int first = ZeroFile("0.", kChunk, '0');
        const int middle = ZeroFile("", kChunk, '0');
        const int last = ZeroFile("", (length - 1) % kChunk, '1');
        bool ok = first >= 0 && middle >= 0 && last >= 0;
        for (std::size_t c = 0; ok && c < chunks; ++c) {
            const int fd = c == 0 ? first : c + 1 == chunks ? last : middle;
            ok = mmap(base_ + c * kChunk, kChunk, PROT_READ, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
        }
        for (int fd : {first, middle, last})
            if (fd >= 0) close(fd);
        ok_ = ok && chunks > 1;
    }
    ~MappedText() {
        if (base_ != nullptr) munmap(base_, size_);
    }
    MappedText(const MappedText&) = delete;
    MappedText& operator=(const MappedText&) = delete;

    bool ok() const { return ok_; }
    std::string_view text() const { return std::string_view(base_, length_); }

private:
    char* base_ = nullptr;
    std::size_t size_ = 0;
    std::size_t length_;
    bool ok_ = false;
};

#ifdef SIMPS_LONG_TESTS
TEST(LongText, AFractionOfMoreThanTwoToThe32DigitsGivesZero) {
    // k = 2^32 + 1 fraction digits: a 32-bit total exponent would wrap to -1 (0.1).
    const std::size_t k = (std::size_t{1} << 32) + 1;
    MappedText mapped(2 + k);
    ASSERT_TRUE(mapped.ok()) << "cannot map the text";
    ASSERT_EQ("0.00", mapped.text().substr(0, 4));
    ASSERT_EQ('1', mapped.text().back());

    Extended value = Bits(0, 0x3FFF, 1);
    EXPECT_TRUE(TryScanNumber(mapped.text(), value));
    EXPECT_TRUE(SameBits(Bits(0, 0, 0), value));
    EXPECT_TRUE(FpuIsStandard());
}
#endif

}  // namespace
}  // namespace simps::test
#endif

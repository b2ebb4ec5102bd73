// Placeholder: computes on the x87 unit through its status word, so the
// software backend's plumbing can be built and tested on x86-64.

#include "numeric/SoftExtended.h"

#if !defined(__x86_64__)
#error "placeholder software arithmetic needs x86-64"
#endif

namespace simps::soft {

namespace {

long double Load(Bits v) {
    long double x;
    asm("fldt %1" : "=t"(x) : "m"(v));
    return x;
}

Bits Store(long double x, std::uint16_t& flags) {
    Bits v{};
    std::uint16_t sw;
    asm volatile("fstpt %0\n\tfnstsw %%ax\n\tfnclex" : "=m"(v), "=a"(sw) : "t"(x) : "st", "memory");
    flags = static_cast<std::uint16_t>(flags | (sw & 0x3F));
    return v;
}

struct Fresh {
    Fresh() {
        asm volatile("fnclex" ::: "memory");
        std::uint16_t cw = 0x037F;
        asm volatile("fldcw %0" : : "m"(cw) : "memory");
    }
};

}  // namespace

Bits Add(Bits a, Bits b, std::uint16_t& flags) { Fresh f; return Store(Load(a) + Load(b), flags); }
Bits Sub(Bits a, Bits b, std::uint16_t& flags) { Fresh f; return Store(Load(a) - Load(b), flags); }
Bits Mul(Bits a, Bits b, std::uint16_t& flags) { Fresh f; return Store(Load(a) * Load(b), flags); }
Bits Div(Bits a, Bits b, std::uint16_t& flags) { Fresh f; return Store(Load(a) / Load(b), flags); }

Order Compare(Bits a, Bits b, bool signalling, std::uint16_t& flags) {
    Fresh f;
    bool below, zero, parity;
    const long double x = Load(a), y = Load(b);
    if (signalling)
        asm volatile("fcomip %%st(1), %%st" : "=@ccc"(below), "=@ccz"(zero), "=@ccp"(parity) : "t"(x), "u"(y) : "st");
    else
        asm volatile("fucomip %%st(1), %%st" : "=@ccc"(below), "=@ccz"(zero), "=@ccp"(parity) : "t"(x), "u"(y) : "st");
    Store(0.0L, flags);
    if (parity) return Order::Unordered;
    return zero ? Order::Equal : below ? Order::Less : Order::Greater;
}

Bits FromInteger(std::int64_t n) {
    std::uint16_t ignored = 0;
    return Store(static_cast<long double>(n), ignored);
}

}  // namespace simps::soft

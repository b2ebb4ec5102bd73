#pragma once
// Shared helpers of the engine tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>

#include "engine/Simpson.h"
#include "numeric/Errors.h"
#include "numeric/Fpu.h"
#include "support/Bits.h"

namespace simps {

// The tests' access to the refinement's bound and to the engine's thread plan.
struct CalculationStateTesting {
    static std::int32_t Bound(const CalculationState& s) { return s.maxSubintervals_; }
    static void SetBound(CalculationState& s, std::int32_t bound) { s.maxSubintervals_ = bound; }
    static ParallelPlan Plan(const CalculationState& s) { return s.plan_; }
    static void SetPlan(CalculationState& s, ParallelPlan plan) { s.plan_ = plan; }
    // Every pair on the calling thread alone.
    static void OneThread(CalculationState& s) { s.plan_.minPairs = INT64_MAX; }
    // `helpers` helper threads from the first pair on, blocks of `blockPairs`
    // pairs, every block through the helpers.
    static void Parallel(CalculationState& s, int helpers, std::int64_t blockPairs) {
        s.plan_ = {1, blockPairs, helpers, true};
    }
};

namespace test {

// eps from "1e-2" and from "1e-14".
inline Extended EpsHundredth() { return Bits(0, 0x3FF8, 0xA3D70A3D70A3D70A); }
inline Extended EpsLowest() { return Bits(0, 0x3FD0, 0xB424DC35095CD80F); }

// Runs `run`, which must raise exactly class E with `message`.
template <class E, class Run>
void ExpectError(Run&& run, const std::string& message) {
    try {
        run();
        ADD_FAILURE() << "no error, expected " << typeid(E).name();
    } catch (const E& e) {
        EXPECT_EQ(typeid(e), typeid(E)) << "raised " << e.ClassName();
        EXPECT_EQ(e.Message(), message);
    } catch (const Exception& e) {
        ADD_FAILURE() << "raised " << e.ClassName() << ": " << e.Message();
    }
}

// The unit is in its standard state (after a reset or a clean calculation).
inline void ExpectCleanUnit() {
    EXPECT_EQ(fpu::ControlWord(), StandardControlWord);
    EXPECT_EQ(fpu::Flags() & fpu::FaultMask(), 0);
}

}  // namespace test
}  // namespace simps

#pragma once
// An independent reference for the integral of F(x)/G(x): adaptive
// Gauss-Legendre quadrature in MPFR, which knows nothing of roots, partial
// fractions or closed forms. The rule of kNodes points is applied to a
// segment and to its two halves; a segment is accepted when they agree to
// kTolerance times the integral of |F/G| over it, else both halves are
// refined. Near a pole just outside [a, b] the segments shrink geometrically.

#include <mpfr.h>

#include <array>
#include <cstdint>
#include <vector>

#include "exact/Solve.h"

namespace simps::test {

class MpfrNumber {
public:
    explicit MpfrNumber(mpfr_prec_t bits = 300) { mpfr_init2(x, bits); }
    ~MpfrNumber() { mpfr_clear(x); }
    MpfrNumber(const MpfrNumber& other) {
        mpfr_init2(x, mpfr_get_prec(other.x));
        mpfr_set(x, other.x, MPFR_RNDN);
    }
    MpfrNumber& operator=(const MpfrNumber& other) {
        mpfr_set(x, other.x, MPFR_RNDN);
        return *this;
    }
    mpfr_t x;
};

// The exact value of an extended value's fields.
inline void SetBinary(mpfr_t out, const exact::Binary80& v) {
    const int e = v.biasedExponent == 0 ? 1 : v.biasedExponent;
    mpfr_set_uj_2exp(out, v.significand, e - 16383 - 63, MPFR_RNDN);
    if (v.sign) mpfr_neg(out, out, MPFR_RNDN);
}

class GaussLegendre {
public:
    static constexpr int kNodes = 20;
    static constexpr mpfr_prec_t kBits = 300;

    // `maxSegments` bounds the work: beyond it Integrate gives up.
    explicit GaussLegendre(const exact::Problem& problem, long maxSegments = 200000) : maxSegments_(maxSegments) {
        const exact::Binary80* fields[8] = {&problem.c, &problem.d, &problem.e, &problem.f,
                                            &problem.p, &problem.q, &problem.r, &problem.t};
        for (int i = 0; i < 8; ++i) SetBinary(coefficients_[static_cast<std::size_t>(i)].x, *fields[i]);
    }

    // The integral over [a, b] into `out`, and where asked the integral of
    // |F/G| into `magnitude` (the error is within about `tolerance` times
    // it); false when a segment became vanishingly short without converging
    // (a pole in [a, b]) or the segments ran out.
    bool Integrate(const exact::Binary80& aBits, const exact::Binary80& bBits, mpfr_t out, double tolerance = 1e-50,
                   mpfr_ptr magnitude = nullptr) {
        MpfrNumber a, b;
        SetBinary(a.x, aBits);
        SetBinary(b.x, bBits);
        mpfr_set_d(tolerance_.x, tolerance, MPFR_RNDN);
        MpfrNumber total, totalMagnitude, length;
        mpfr_set_zero(total.x, 1);
        mpfr_set_zero(totalMagnitude.x, 1);
        mpfr_sub(length.x, b.x, a.x, MPFR_RNDN);
        mpfr_abs(length.x, length.x, MPFR_RNDN);
        mpfr_mul_2si(shortest_.x, length.x, -200, MPFR_RNDN);
        struct Segment {
            MpfrNumber lo, hi, value, magnitude;
        };
        std::vector<Segment> stack;
        Segment whole;
        mpfr_set(whole.lo.x, a.x, MPFR_RNDN);
        mpfr_set(whole.hi.x, b.x, MPFR_RNDN);
        Rule(whole.lo.x, whole.hi.x, whole.value.x, whole.magnitude.x);
        stack.push_back(whole);
        MpfrNumber mid, difference, bound;
        while (!stack.empty()) {
            Segment s = stack.back();
            stack.pop_back();
            Segment left, right;
            mpfr_add(mid.x, s.lo.x, s.hi.x, MPFR_RNDN);
            mpfr_div_2ui(mid.x, mid.x, 1, MPFR_RNDN);
            mpfr_set(left.lo.x, s.lo.x, MPFR_RNDN);
            mpfr_set(left.hi.x, mid.x, MPFR_RNDN);
            mpfr_set(right.lo.x, mid.x, MPFR_RNDN);
            mpfr_set(right.hi.x, s.hi.x, MPFR_RNDN);
            Rule(left.lo.x, left.hi.x, left.value.x, left.magnitude.x);
            Rule(right.lo.x, right.hi.x, right.value.x, right.magnitude.x);
            mpfr_add(difference.x, left.value.x, right.value.x, MPFR_RNDN);
            mpfr_sub(difference.x, difference.x, s.value.x, MPFR_RNDN);
            mpfr_abs(difference.x, difference.x, MPFR_RNDN);
            mpfr_add(bound.x, left.magnitude.x, right.magnitude.x, MPFR_RNDN);
            mpfr_mul(bound.x, bound.x, tolerance_.x, MPFR_RNDN);
            if (mpfr_lessequal_p(difference.x, bound.x)) {
                mpfr_add(total.x, total.x, left.value.x, MPFR_RNDN);
                mpfr_add(total.x, total.x, right.value.x, MPFR_RNDN);
                mpfr_add(totalMagnitude.x, totalMagnitude.x, left.magnitude.x, MPFR_RNDN);
                mpfr_add(totalMagnitude.x, totalMagnitude.x, right.magnitude.x, MPFR_RNDN);
                continue;
            }
            mpfr_sub(difference.x, s.hi.x, s.lo.x, MPFR_RNDN);
            mpfr_abs(difference.x, difference.x, MPFR_RNDN);
            if (mpfr_less_p(difference.x, shortest_.x) || ++segments_ > maxSegments_) return false;
            stack.push_back(left);
            stack.push_back(right);
        }
        mpfr_set(out, total.x, MPFR_RNDN);
        if (magnitude) mpfr_set(magnitude, totalMagnitude.x, MPFR_RNDN);
        return true;
    }

    // F(x)/G(x) at x, in MPFR.
    void Evaluate(const mpfr_t x, mpfr_t out) {
        Horner(x, 0, numerator_.x);
        Horner(x, 4, denominator_.x);
        mpfr_div(out, numerator_.x, denominator_.x, MPFR_RNDN);
    }

private:
    void Horner(const mpfr_t x, int first, mpfr_t out) {
        mpfr_set(out, coefficients_[static_cast<std::size_t>(first)].x, MPFR_RNDN);
        for (int i = 1; i < 4; ++i) {
            mpfr_mul(out, out, x, MPFR_RNDN);
            mpfr_add(out, out, coefficients_[static_cast<std::size_t>(first + i)].x, MPFR_RNDN);
        }
    }

    struct Nodes {
        std::array<MpfrNumber, kNodes> nodes, weights;
    };

    // The nodes and weights on [-1, 1], by Newton's method on the Legendre
    // polynomial; made once.
    static const Nodes& TheRule() {
        static const Nodes rule = MakeRule();
        return rule;
    }

    static Nodes MakeRule() {
        Nodes rule;
        MpfrNumber x, p0, p1, p2, dp, step, pi;
        mpfr_const_pi(pi.x, MPFR_RNDN);
        for (int i = 0; i < kNodes; ++i) {
            // Start at cos(pi (i + 3/4) / (n + 1/2)).
            mpfr_mul_d(x.x, pi.x, (i + 0.75) / (kNodes + 0.5), MPFR_RNDN);
            mpfr_cos(x.x, x.x, MPFR_RNDN);
            for (int iteration = 0; iteration < 100; ++iteration) {
                Legendre(x.x, p1.x, dp.x, p0.x, p2.x);
                mpfr_div(step.x, p1.x, dp.x, MPFR_RNDN);
                mpfr_sub(x.x, x.x, step.x, MPFR_RNDN);
                if (mpfr_zero_p(step.x) || mpfr_get_exp(step.x) < mpfr_get_exp(x.x) - static_cast<mpfr_exp_t>(kBits) + 4)
                    break;
            }
            Legendre(x.x, p1.x, dp.x, p0.x, p2.x);
            // w = 2 / ((1 - x^2) P'(x)^2)
            MpfrNumber w;
            mpfr_sqr(w.x, x.x, MPFR_RNDN);
            mpfr_ui_sub(w.x, 1, w.x, MPFR_RNDN);
            mpfr_sqr(step.x, dp.x, MPFR_RNDN);
            mpfr_mul(w.x, w.x, step.x, MPFR_RNDN);
            mpfr_ui_div(w.x, 2, w.x, MPFR_RNDN);
            mpfr_set(rule.nodes[static_cast<std::size_t>(i)].x, x.x, MPFR_RNDN);
            mpfr_set(rule.weights[static_cast<std::size_t>(i)].x, w.x, MPFR_RNDN);
        }
        return rule;
    }

    // P_n(x) into p and P_n'(x) into dp (p0, p2 scratch).
    static void Legendre(const mpfr_t x, mpfr_t p, mpfr_t dp, mpfr_t p0, mpfr_t p2) {
        mpfr_set_ui(p0, 1, MPFR_RNDN);
        mpfr_set(p, x, MPFR_RNDN);
        for (int k = 2; k <= kNodes; ++k) {
            // P_k = ((2k - 1) x P_{k-1} - (k - 1) P_{k-2}) / k
            mpfr_mul(p2, x, p, MPFR_RNDN);
            mpfr_mul_ui(p2, p2, static_cast<unsigned long>(2 * k - 1), MPFR_RNDN);
            mpfr_mul_ui(p0, p0, static_cast<unsigned long>(k - 1), MPFR_RNDN);
            mpfr_sub(p2, p2, p0, MPFR_RNDN);
            mpfr_div_ui(p2, p2, static_cast<unsigned long>(k), MPFR_RNDN);
            mpfr_set(p0, p, MPFR_RNDN);
            mpfr_set(p, p2, MPFR_RNDN);
        }
        // P_n' = n (x P_n - P_{n-1}) / (x^2 - 1)
        mpfr_mul(dp, x, p, MPFR_RNDN);
        mpfr_sub(dp, dp, p0, MPFR_RNDN);
        mpfr_mul_ui(dp, dp, kNodes, MPFR_RNDN);
        mpfr_sqr(p2, x, MPFR_RNDN);
        mpfr_sub_ui(p2, p2, 1, MPFR_RNDN);
        mpfr_div(dp, dp, p2, MPFR_RNDN);
    }

    // The rule on [lo, hi]: the integral of F/G into value, of |F/G| into magnitude.
    void Rule(const mpfr_t lo, const mpfr_t hi, mpfr_t value, mpfr_t magnitude) {
        mpfr_sub(half_.x, hi, lo, MPFR_RNDN);
        mpfr_div_2ui(half_.x, half_.x, 1, MPFR_RNDN);
        mpfr_add(centre_.x, hi, lo, MPFR_RNDN);
        mpfr_div_2ui(centre_.x, centre_.x, 1, MPFR_RNDN);
        mpfr_set_zero(value, 1);
        mpfr_set_zero(magnitude, 1);
        for (int i = 0; i < kNodes; ++i) {
            mpfr_fma(point_.x, TheRule().nodes[static_cast<std::size_t>(i)].x, half_.x, centre_.x, MPFR_RNDN);
            Evaluate(point_.x, sample_.x);
            mpfr_mul(sample_.x, sample_.x, TheRule().weights[static_cast<std::size_t>(i)].x, MPFR_RNDN);
            mpfr_add(value, value, sample_.x, MPFR_RNDN);
            mpfr_abs(sample_.x, sample_.x, MPFR_RNDN);
            mpfr_add(magnitude, magnitude, sample_.x, MPFR_RNDN);
        }
        mpfr_mul(value, value, half_.x, MPFR_RNDN);
        mpfr_mul(magnitude, magnitude, half_.x, MPFR_RNDN);
        mpfr_abs(magnitude, magnitude, MPFR_RNDN);
    }

    std::array<MpfrNumber, 8> coefficients_;
    MpfrNumber numerator_, denominator_, half_, centre_, point_, sample_, tolerance_, shortest_;
    long segments_ = 0, maxSegments_;
};

}  // namespace simps::test

// Random integrals of every root structure against the adaptive
// Gauss-Legendre reference in MPFR: every value to at least 25 significant
// digits (30 where the reference itself holds that many), every divergence
// verdict confirmed by the integrand's growth at the reported pole. Where
// values of every size meet, the value must be right to the digits that the
// module reports, which may be fewer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "exact/Solve.h"
#include "exact/ExactSupport.h"
#include "exact/RandomProblems.h"

#ifndef SIMPS_EXACT_PROBLEMS_PER_KIND
#error "SIMPS_EXACT_PROBLEMS_PER_KIND must be defined by the build"
#endif

namespace simps {
namespace {

using exact::Verdict;
using test::Kind;
using test::MpfrNumber;

// |F/G| at x, in MPFR: it can lie far outside the range of a double.
MpfrNumber Magnitude(test::GaussLegendre& rule, const mpfr_t x) {
    MpfrNumber v(300);
    rule.Evaluate(x, v.x);
    mpfr_abs(v.x, v.x, MPFR_RNDN);
    return v;
}

// The integrand grows like |x - pole|^-multiplicity on both sides of the pole,
// and the pole lies in [a, b].
void ConfirmPole(const test::Planted& planted, const exact::Root& pole) {
    test::GaussLegendre rule(planted.problem);
    MpfrNumber x0(300), lo(300), hi(300), h(300), x(300), slack(300);
    test::SetDecimal(x0.x, pole.real);
    test::SetBinary(lo.x, planted.problem.a);
    test::SetBinary(hi.x, planted.problem.b);
    if (mpfr_greater_p(lo.x, hi.x)) mpfr_swap(lo.x, hi.x);
    // h = 1e-12 of the largest magnitude in sight; the pole's 20 digits are far finer.
    MpfrNumber absLo(300), absHi(300);
    mpfr_abs(absLo.x, lo.x, MPFR_RNDN);
    mpfr_abs(absHi.x, hi.x, MPFR_RNDN);
    mpfr_abs(h.x, x0.x, MPFR_RNDN);
    mpfr_max(h.x, h.x, absLo.x, MPFR_RNDN);
    mpfr_max(h.x, h.x, absHi.x, MPFR_RNDN);
    mpfr_mul_d(slack.x, h.x, 1e-18, MPFR_RNDN);
    mpfr_mul_d(h.x, h.x, 1e-12, MPFR_RNDN);
    // In [a, b], up to the pole's last digit.
    mpfr_sub(x.x, lo.x, slack.x, MPFR_RNDN);
    EXPECT_TRUE(mpfr_greaterequal_p(x0.x, x.x)) << planted.description;
    mpfr_add(x.x, hi.x, slack.x, MPFR_RNDN);
    EXPECT_TRUE(mpfr_lessequal_p(x0.x, x.x)) << planted.description;
    const double expected = std::ldexp(1.0, pole.multiplicity);
    for (int side : {-1, 1}) {
        mpfr_mul_si(x.x, h.x, side, MPFR_RNDN);
        mpfr_add(x.x, x.x, x0.x, MPFR_RNDN);
        MpfrNumber ratio = Magnitude(rule, x.x);
        mpfr_mul_si(x.x, h.x, 2 * side, MPFR_RNDN);
        mpfr_add(x.x, x.x, x0.x, MPFR_RNDN);
        mpfr_div(ratio.x, ratio.x, Magnitude(rule, x.x).x, MPFR_RNDN);
        EXPECT_NEAR(mpfr_get_d(ratio.x, MPFR_RNDN), expected, expected * 0.01)
            << planted.description << " side " << side;
    }
}

// A value of at least 30 digits, right to 25 by quadrature.
void CheckAgainstQuadrature(const exact::Problem& problem) {
    const exact::Integral integral = exact::Solve(problem);
    ASSERT_EQ(integral.verdict, Verdict::Value);
    EXPECT_GE(integral.digits, 30);
    test::GaussLegendre rule(problem);
    MpfrNumber reference(300);
    ASSERT_TRUE(rule.Integrate(problem.a, problem.b, reference.x));
    EXPECT_GE(test::AgreedDigits(integral.value, reference.x), 25) << test::Show(integral.value);
}

class ExactDifferential : public ::testing::TestWithParam<int> {};

TEST_P(ExactDifferential, AgreesWithQuadrature) {
    const Kind kind = static_cast<Kind>(GetParam());
    test::Generator generator(0x5EED0000u + static_cast<unsigned>(GetParam()));
    double fewest = 1000;
    int divergent = 0, fewerDigits = 0;
    for (int i = 0; i < SIMPS_EXACT_PROBLEMS_PER_KIND; ++i) {
        const test::Planted planted = generator.Make(kind);
        SCOPED_TRACE(planted.description + ", problem " + std::to_string(i));
        const exact::Integral integral = exact::Solve(planted.problem);
        if (planted.polesInside > 0) {
            ASSERT_EQ(integral.verdict, Verdict::Diverges);
            ASSERT_EQ(static_cast<int>(integral.poles.size()), planted.polesInside);
            for (std::size_t index : integral.poles) ConfirmPole(planted, integral.roots[index]);
            ++divergent;
            continue;
        }
        ASSERT_EQ(integral.verdict, Verdict::Value);
        EXPECT_GE(integral.digits, 30);
        if (integral.digits < 30) ++fewerDigits;
        test::GaussLegendre rule(planted.problem);
        MpfrNumber reference(300);
        ASSERT_TRUE(rule.Integrate(planted.problem.a, planted.problem.b, reference.x))
            << "the reference did not converge";
        const double agreed = test::AgreedDigits(integral.value, reference.x);
        EXPECT_GE(agreed, 25) << test::Show(integral.value) << ", " << integral.digits << " digits";
        fewest = std::min(fewest, agreed);
    }
    std::printf("kind %d: %d problems, %d divergent, %d with fewer than 30 digits, fewest digits in agreement %.1f\n",
                GetParam(), SIMPS_EXACT_PROBLEMS_PER_KIND, divergent, fewerDigits, fewest);
}

// Inputs whose values span the extended range, each once slow, wrong or
// short of digits: G with a root at 0 beside one of 1e-3232, a repeated root
// at 0 beside one of 1e4198, a root of 1e-4578 beside one of 1e3083 (the
// shift to the depressed cubic swamped the limits), a limit of 1e47 where the
// partial fractions cancel; then four whose terms cancelled beyond every
// precision tried, so that no digit was verified: a double root at 0 beside
// one of 7e-431, seen from [0.12, 2.45] (a tight cluster seen from afar);
// roots at 0, -3.87 and -3.6e1192 (a far root's logarithm against the
// polynomial part); roots at 0, -5.2e571 and -2.0e829; roots at 0, -2.6e-702
// and -2.0e897 (a cluster and a far root at once). Last, three whose pair of
// roots is too close for 256 bits to tell apart, seen from afar: 0 claimed
// to 40 digits (a division by zero gave NaN); a value right to 18 digits
// claimed to 40 (the pair's residues lost what cancelled inside G'); no
// digit at all (the common route gave up, and the rational one had no other
// form).
TEST(ExactDifferential, InputsOfEverySize) {
    const test::Texts divergent{"2", "-2.39611788966976966671e+3489", "-168.040861311632144862",
                                "335.153131242465601503", "-0.570204410714085087254", "-2",
                                "-4.12689083939731250396e-3232", "0", "109.338192885098147857",
                                "-1.01025656916641988014e-3599"};
    const exact::Integral pole = exact::Solve(test::Make(divergent));
    ASSERT_EQ(pole.verdict, Verdict::Diverges);
    ASSERT_EQ(pole.poles.size(), 1u);  // 0: the other roots lie below -1e-3232
    EXPECT_TRUE(pole.roots[pole.poles[0]].real.IsZero());
    EXPECT_EQ(pole.roots[pole.poles[0]].multiplicity, 1);

    const test::Texts values[] = {
        {"76.7550627699988605099", "-5", "-1.98495706738976825188", "-0.357759065551084654271",
         "6.29930239907984012851e-4199", "-2", "0", "0", "-22.1879986460401059951", "-0.5"},
        {"0", "0", "112.602977881025352061", "0", "3.93373915989282141613e-3082", "-8", "9",
         "-1.71770780014692301734e-4578", "0", "-1.31932192308248826719e-851"},
        {"0", "7", "0", "21.8232632886692355569", "3", "0", "-0.866357567830260951369", "10",
         "1.24365606354641282474e+47", "0.0162297787576276437327"},
        {"-2.9031156835900269165e-395", "-3.4333308700974418329e-475", "-2.8970440028185231455e-238",
         "-0.87829170082094765171", "-1.3022664095221095772e+1194", "9.0489724234668005604e+763", "0", "0",
         "2.4509039624250288369", "0.12095025298490540144"},
        {"1.2825253795254069507e-460", "4.2218821807405646453e-680", "-2.5892410307708219944e-18",
         "-1.0560713772532737131", "1.5631166595365379431e-388", "5.6226684229717017572e+804",
         "2.1729097308723903947e+805", "0", "-1.5223455029203858402", "-3.645789131609673106"},
        {"-3.4089094677196254693e-1033", "7.4741531901833326666e+331", "0", "-1.2007120589156181634",
         "6.3803677378661531675e+827", "1.3032587839698968886e+1657", "6.7923646027436570291e+2228", "0",
         "-0.1435631832730144275", "-2.9861013493317791756"},
        {"-1.2102489813586595021e+21", "5.1401373085523531346e-1144", "6.8973735334610803267e-549",
         "-1.5816378279300651322", "-1.6982577708022618357e+740", "-3.3963020965667264095e+1637",
         "-8.7078548385343880849e+935", "0", "3.4176983357635646321", "0.68776335269543631412"},
    };
    for (const test::Texts& texts : values) {
        SCOPED_TRACE(std::string("a ") + texts.a + ", b " + texts.b);
        CheckAgainstQuadrature(test::Make(texts));
    }
    // As read from long decimal texts (a, b, c, d, e, f, p, q, r, t), the
    // double roots planted near 5.6e14, 3.6e-217 and 3.7e-447 split apart by
    // the rounding of G's coefficients.
    const exact::Problem fields[] = {
        {{0, 0x4000, 0xD3A81E544F745F7C}, {0, 0x4001, 0xC6FA8E080D60C66C}, {1, 0x4000, 0xC000000000000000},
         {0, 0x4586, 0xC000000000000007}, {1, 0x4584, 0xFFFFFFFFFFFFFFF6}, {1, 0x4584, 0xFFFFFFFFFFFFFFF6},
         {0, 0x3FFF, 0x8000000000000000}, {1, 0x4584, 0xFFFFFFFFFFFFFFF6}, {0, 0x45B6, 0xFFFFFFFFFFFFFFF6},
         {1, 0x45E6, 0xFFFFFFFFFFFFFFF6}},
        {{0, 0x4000, 0xD30E5CF7BF5E70A8}, {0, 0x4001, 0xC0A5A5C09DC611E8}, {1, 0x3FFF, 0x8000000000000000},
         {0, 0x4041, 0x8000000000000000}, {1, 0x4042, 0xFFFFFFFFFFFFFFFF}, {1, 0x4042, 0x8000000000000000},
         {0, 0x3FFF, 0x8000000000000000}, {1, 0x4041, 0x8000000000000001}, {1, 0x3D72, 0xFFFFFFFFFFFFFFF8},
         {1, 0x3AA2, 0xFFFFFFFFFFFFFFFA}},
        {{0, 0x3FFE, 0xDC66DF007CAD8389}, {0, 0x4000, 0xBC4402FC84790501}, {0, 0x3F50, 0x8000000000000001},
         {1, 0x3FC6, 0x9000000000000003}, {0, 0x0000, 0x0000000000000000}, {0, 0x0000, 0x0000000000000000},
         {0, 0x3FFF, 0x8000000000000000}, {1, 0x45BE, 0xFFFFFFFFFFFFFFF7}, {0, 0x3FF4, 0xFFFFFFFFFFFFFFF9},
         {1, 0x3A28, 0xFFFFFFFFFFFFFFF8}},
    };
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE("close pair " + std::to_string(i));
        CheckAgainstQuadrature(fields[i]);
    }
}

// Values once claimed wrong or not at all, each of a class of inputs:
//  - a cubic whose depressed form pairs a root near a limit with one far
//    away (here roots 1.7e-1275 beside b = 0 and +-7.2e490): the pair's
//    integral came from sigma + (Xa - alpha)(Xb - alpha), which cancelled
//    beyond every precision, so that the pair's logarithm vanished alike at
//    both and -4.57e210 was claimed to 30 digits for -5.68e-643;
//  - a complex pair 6e-33 from the axis at a limit: ln|hi - root|^2 /
//    |lo - root|^2 as a log1p of an argument near -1 kept 11 digits;
//  - a tiny root beside a complex pair far off the axis whose real part lies
//    near the interval (three inputs): the split took the pair for near, so
//    that the polynomial part cancelled against its partial fractions, and
//    no digit was verified.
// The first two pole-near values are known from partial fractions at 6000
// digits over G's roots (mpmath), as quadrature does not reach them.
TEST(ExactDifferential, InputsThatWentWrong) {
    struct Known {
        test::Texts texts;
        const char* value;
    };
    const Known known[] = {
        {{"0", "7.229293728685312594828e+215", "2.087187715227699779888e-2102", "-1.165770303154680895377e+344",
          "1.143039897531017628571e+8", "-5.924881391851256566756e-7", "-5.936437291306226985019e+989",
          "1.015592289449661562149e-285", "-1.863395960943876667016e-19", "0"},
         "-5.679436700985100183876182335980579249063e-643"},
    };
    for (const Known& k : known) {
        const exact::Integral integral = exact::Solve(test::Make(k.texts));
        ASSERT_EQ(integral.verdict, Verdict::Value);
        EXPECT_GE(integral.digits, 30);
        MpfrNumber reference(300);
        mpfr_set_str(reference.x, k.value, 10, MPFR_RNDN);
        EXPECT_GE(test::AgreedDigits(integral.value, reference.x), 38) << test::Show(integral.value);
    }
    // As fields (a, b, c, d, e, f, p, q, r, t): the second also with its
    // partial-fraction value, for its root 2.8e-1295 beside b = 0.
    const exact::Problem farPairs[] = {
        {{0, 0x0000, 0x0000000000000000}, {0, 0x4000, 0xC000000000000000}, {1, 0x3FF7, 0xF33E56EE2F271237},
         {0, 0x4004, 0xC052E7A0437E2267}, {1, 0x4001, 0x8000000000000000}, {0, 0x0777, 0xBCDC5D5471A1950F},
         {0, 0x3FFD, 0xA7E4F9FC9ED8DAAB}, {0, 0x4004, 0xBEC68E2B7735D05A}, {0, 0x571A, 0xEA0E95B28083CFC8},
         {0, 0x3FFD, 0xC621B5B02541D9CA}},
        {{0, 0x0000, 0x0000000000000000}, {1, 0x4002, 0x8000000000000000}, {0, 0x4002, 0x8000000000000000},
         {0, 0x0000, 0x0000000000000000}, {1, 0x4002, 0xDF04EB1310CCC3E4}, {0, 0x3FFA, 0xD1521409DED8C8C7},
         {0, 0x4000, 0x8000000000000000}, {1, 0x06AA, 0xFBD6BCDC2DA43C21}, {0, 0x50CC, 0xAD0C5DF31BD94F81},
         {1, 0x4000, 0x8000000000000000}},
        {{1, 0x4003, 0xFA1017AC34B9E45E}, {1, 0x4005, 0xF802A6AE51FC2538}, {1, 0x3FFC, 0x89A1FA2FDB3503C7},
         {0, 0x4005, 0x9ABA5A4C62F83BC5}, {1, 0x4006, 0x95461BAE1E81D61F}, {1, 0x4004, 0x891F8E5233B54A22},
         {0, 0x4001, 0x9E200BB08B9F23AC}, {0, 0x3FFE, 0xC6F09661C784893F}, {0, 0x4E35, 0xD13D501C426EA900},
         {0, 0x0000, 0x0000000000000000}},
    };
    const exact::Integral nearLimit = exact::Solve(farPairs[1]);
    ASSERT_EQ(nearLimit.verdict, Verdict::Value);
    EXPECT_GE(nearLimit.digits, 30);
    MpfrNumber reference(300);
    mpfr_set_str(reference.x, "-1.516948264375660695327619930181621493974e-1292", 10, MPFR_RNDN);
    EXPECT_GE(test::AgreedDigits(nearLimit.value, reference.x), 38) << test::Show(nearLimit.value);
    CheckAgainstQuadrature(test::Make({"0", "2.543840339991564210281e-2017", "1.837720642140380815022e+4", "0",
                                       "-9.598987634330594797549e+2", "3.628886475780629395348e+54",
                                       "-1.573685047383674149554e-5", "1.408713770896613897101e-10", "0",
                                       "-7.121339239089889109387"}));
    CheckAgainstQuadrature(farPairs[0]);
    CheckAgainstQuadrature(farPairs[2]);
}

// The class of the value once claimed wrong by 853 orders of magnitude: G
// with one root a short way beyond a limit and two far away, +-R or +-iR,
// where the depressed cubic's pair integral cancels at every precision. Each
// row plants the roots (short binary fractions, so that G's coefficients
// hold them exactly); the reference is the partial fractions over them in
// MPFR, at enough bits that every difference of a root and a limit is exact.
TEST(ExactDifferential, ARootBesideALimitAndTwoFarAway) {
    struct Case {
        // k 2^e each: the limits, the root beside one, R, and F = d x^2 + e x + f.
        long a[2], b[2], near[2], nearOffset[2], far[2];
        bool complexPair;
        long d[2], e[2], f[2];
    };
    const Case cases[] = {
        // As the report had it: b = 0, a root 2^-4236 beyond it, +-2^1630.
        {{-3, -65}, {0, 0}, {0, 0}, {1, -4236}, {1, 1630}, false, {0, 0}, {0, 0}, {-1, 1140}},
        {{-3, -65}, {0, 0}, {0, 0}, {1, -4236}, {1, 1630}, true, {0, 0}, {0, 0}, {-1, 1140}},
        {{0, 0}, {1, 0}, {1, 0}, {1, -62}, {1, 300}, false, {1, 0}, {0, 0}, {1, 0}},
        {{0, 0}, {1, 0}, {1, 0}, {1, -62}, {1, 300}, true, {1, 0}, {0, 0}, {1, 0}},
        {{-3, 0}, {-1, 0}, {-3, 0}, {-1, -61}, {1, 900}, false, {0, 0}, {0, 0}, {5, 0}},
        {{1, -600}, {3, -600}, {3, -600}, {1, -660}, {1, -200}, true, {0, 0}, {1, -100}, {7, 0}},
        {{-1, 0}, {1, 40}, {1, 40}, {1, 0}, {1, 2000}, false, {0, 0}, {0, 0}, {1, 0}},
        {{0, 0}, {1, -20}, {0, 0}, {-1, -3000}, {1, 5000}, false, {0, 0}, {3, 0}, {3, 0}},
        {{0, 0}, {1, -20}, {0, 0}, {-1, -3000}, {1, 5000}, true, {0, 0}, {3, 0}, {3, 0}},
    };
    constexpr mpfr_prec_t kBits = 40000;
    auto set = [](MpfrNumber& x, const long v[2]) { mpfr_set_si_2exp(x.x, v[0], v[1], MPFR_RNDN); };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        const Case& k = cases[i];
        MpfrNumber a(kBits), b(kBits), r0(kBits), R(kBits), d(kBits), e(kBits), f(kBits), t(kBits), u(kBits);
        set(a, k.a), set(b, k.b), set(r0, k.near), set(t, k.nearOffset), set(R, k.far), set(d, k.d), set(e, k.e),
            set(f, k.f);
        mpfr_add(r0.x, r0.x, t.x, MPFR_RNDN);
        // G = (x - r0)(x^2 -+ R^2) = x^3 - r0 x^2 -+ R^2 x +- r0 R^2.
        MpfrNumber R2(kBits), g2(kBits), g1(kBits), g0(kBits), one(kBits);
        mpfr_sqr(R2.x, R.x, MPFR_RNDN);
        if (!k.complexPair) mpfr_neg(R2.x, R2.x, MPFR_RNDN);  // Q = x^2 + R2
        mpfr_neg(g2.x, r0.x, MPFR_RNDN);
        mpfr_set(g1.x, R2.x, MPFR_RNDN);
        mpfr_mul(g0.x, g2.x, R2.x, MPFR_RNDN);
        mpfr_set_ui(one.x, 1, MPFR_RNDN);
        const exact::Problem problem{test::ToBinary(a.x),  test::ToBinary(b.x),  exact::Binary80{},
                                     test::ToBinary(d.x),  test::ToBinary(e.x),  test::ToBinary(f.x),
                                     test::ToBinary(one.x), test::ToBinary(g2.x), test::ToBinary(g1.x),
                                     test::ToBinary(g0.x)};
        for (const MpfrNumber* x : {&a, &b, &d, &e, &f, &g2, &g1, &g0}) {
            MpfrNumber back(kBits);
            test::SetBinary(back.x, test::ToBinary(x->x));
            ASSERT_TRUE(mpfr_equal_p(back.x, x->x)) << "a field that the extended format does not hold";
        }
        // F = A Q + (x - r0)(B x + C): A = F(r0) / Q(r0), B = d - A, C = e + B r0.
        MpfrNumber A(kBits), B(kBits), C(kBits), I(kBits), term(kBits), la(kBits), lb(kBits);
        mpfr_fma(A.x, d.x, r0.x, e.x, MPFR_RNDN);
        mpfr_fma(A.x, A.x, r0.x, f.x, MPFR_RNDN);
        mpfr_fma(t.x, r0.x, r0.x, R2.x, MPFR_RNDN);
        mpfr_div(A.x, A.x, t.x, MPFR_RNDN);
        mpfr_sub(B.x, d.x, A.x, MPFR_RNDN);
        mpfr_fma(C.x, B.x, r0.x, e.x, MPFR_RNDN);
        // A ln|(b - r0) / (a - r0)| + (B / 2) ln|Q(b) / Q(a)| + C times the
        // integral of 1 / Q.
        mpfr_sub(lb.x, b.x, r0.x, MPFR_RNDN);
        mpfr_sub(la.x, a.x, r0.x, MPFR_RNDN);
        mpfr_div(term.x, lb.x, la.x, MPFR_RNDN);
        mpfr_abs(term.x, term.x, MPFR_RNDN);
        mpfr_log(term.x, term.x, MPFR_RNDN);
        mpfr_mul(I.x, A.x, term.x, MPFR_RNDN);
        mpfr_fma(lb.x, b.x, b.x, R2.x, MPFR_RNDN);
        mpfr_fma(la.x, a.x, a.x, R2.x, MPFR_RNDN);
        mpfr_div(term.x, lb.x, la.x, MPFR_RNDN);
        mpfr_abs(term.x, term.x, MPFR_RNDN);
        mpfr_log(term.x, term.x, MPFR_RNDN);
        mpfr_mul(term.x, term.x, B.x, MPFR_RNDN);
        mpfr_div_2ui(term.x, term.x, 1, MPFR_RNDN);
        mpfr_add(I.x, I.x, term.x, MPFR_RNDN);
        if (k.complexPair) {  // (1 / R) atan(R (b - a) / (R^2 + a b))
            mpfr_sub(term.x, b.x, a.x, MPFR_RNDN);
            mpfr_mul(term.x, term.x, R.x, MPFR_RNDN);
            mpfr_fma(t.x, a.x, b.x, R2.x, MPFR_RNDN);
            mpfr_atan2(term.x, term.x, t.x, MPFR_RNDN);
            mpfr_div(term.x, term.x, R.x, MPFR_RNDN);
        } else {  // (1 / 2R) ln|(b - R)(a + R) / ((b + R)(a - R))|
            mpfr_sub(lb.x, b.x, R.x, MPFR_RNDN);
            mpfr_add(t.x, a.x, R.x, MPFR_RNDN);
            mpfr_mul(lb.x, lb.x, t.x, MPFR_RNDN);
            mpfr_add(la.x, b.x, R.x, MPFR_RNDN);
            mpfr_sub(t.x, a.x, R.x, MPFR_RNDN);
            mpfr_mul(la.x, la.x, t.x, MPFR_RNDN);
            mpfr_div(term.x, lb.x, la.x, MPFR_RNDN);
            mpfr_abs(term.x, term.x, MPFR_RNDN);
            mpfr_log(term.x, term.x, MPFR_RNDN);
            mpfr_div(term.x, term.x, R.x, MPFR_RNDN);
            mpfr_div_2ui(term.x, term.x, 1, MPFR_RNDN);
        }
        mpfr_mul(term.x, term.x, C.x, MPFR_RNDN);
        mpfr_add(I.x, I.x, term.x, MPFR_RNDN);

        const exact::Integral integral = exact::Solve(problem);
        ASSERT_EQ(integral.verdict, Verdict::Value);
        EXPECT_GE(integral.digits, 30);
        EXPECT_GE(test::AgreedDigits(integral.value, I.x), integral.digits) << test::Show(integral.value);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRootStructure, ExactDifferential, ::testing::Range(0, test::kKinds));

}  // namespace
}  // namespace simps

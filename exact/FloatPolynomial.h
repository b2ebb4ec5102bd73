#pragma once
// Polynomials of small degree and complex numbers over one of the Float
// types (exact/Multiprecision.h): what the series and partial fractions of
// the closed form are computed with. Plain schoolbook arithmetic, rounded at
// every operation.

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace simps::exact {

// Coefficient of x^i at [i].
template <class T>
using Poly = std::vector<T>;

template <class T>
Poly<T> Times(const Poly<T>& p, const Poly<T>& q) {
    Poly<T> out(p.size() + q.size() - 1, T(0));
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = 0; j < q.size(); ++j) out[i + j] += p[i] * q[j];
    return out;
}

// p = quotient * d + remainder, d monic, deg remainder < deg d.
template <class T>
void DivideMonic(const Poly<T>& p, const Poly<T>& d, Poly<T>& quotient, Poly<T>& remainder) {
    const std::size_t n = d.size() - 1;
    remainder = p;
    if (remainder.size() < n) remainder.resize(n, T(0));
    quotient.assign(remainder.size() > n ? remainder.size() - n : 1, T(0));
    for (std::size_t k = remainder.size(); k-- > n;) {
        const T lead = remainder[k];
        quotient[k - n] = lead;
        for (std::size_t i = 0; i <= n; ++i) remainder[k - n + i] -= lead * d[i];
    }
    remainder.resize(n);
}

// p(c + v) as a polynomial in v.
template <class T>
Poly<T> ShiftedBy(Poly<T> p, const T& c) {
    for (std::size_t i = 0; i + 1 < p.size(); ++i)
        for (std::size_t j = p.size() - 1; j-- > i;) p[j] += c * p[j + 1];
    return p;
}

template <class T>
Poly<T> Derivative(const Poly<T>& p) {
    Poly<T> out;
    for (std::size_t k = 1; k < p.size(); ++k) out.push_back(p[k] * static_cast<int>(k));
    return out;
}

// U with g U = b modulo m (m monic of degree n >= 1, g prime to m, deg U
// and deg b below n): the linear system of the columns (g x^j) mod m, by
// Gaussian elimination with partial pivoting.
template <class T>
Poly<T> SolveModulo(const Poly<T>& g, const Poly<T>& b, const Poly<T>& m) {
    const std::size_t n = m.size() - 1;
    std::vector<Poly<T>> rows(n, Poly<T>(n + 1, T(0)));
    Poly<T> power{T(1)}, quotient, column;
    for (std::size_t j = 0; j < n; ++j) {
        DivideMonic<T>(Times<T>(g, power), m, quotient, column);
        for (std::size_t i = 0; i < n; ++i) rows[i][j] = column[i];
        power.insert(power.begin(), T(0));
    }
    for (std::size_t i = 0; i < n; ++i) rows[i][n] = i < b.size() ? b[i] : T(0);
    for (std::size_t k = 0; k < n; ++k) {
        std::size_t pivot = k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (abs(rows[i][k]) > abs(rows[pivot][k])) pivot = i;
        std::swap(rows[k], rows[pivot]);
        for (std::size_t i = k + 1; i < n; ++i) {
            const T ratio = rows[i][k] / rows[k][k];
            for (std::size_t j = k; j <= n; ++j) rows[i][j] -= ratio * rows[k][j];
        }
    }
    Poly<T> u(n, T(0));
    for (std::size_t k = n; k-- > 0;) {
        T value = rows[k][n];
        for (std::size_t j = k + 1; j < n; ++j) value -= rows[k][j] * u[j];
        u[k] = value / rows[k][k];
    }
    return u;
}

template <class T>
using Complex = std::array<T, 2>;  // real part, imaginary part

template <class T>
Complex<T> Times(const Complex<T>& z, const Complex<T>& w) {
    return {z[0] * w[0] - z[1] * w[1], z[0] * w[1] + z[1] * w[0]};
}

template <class T>
Complex<T> Quotient(const Complex<T>& z, const Complex<T>& w) {
    const T norm = w[0] * w[0] + w[1] * w[1];
    return Times<T>(z, {w[0] / norm, -w[1] / norm});
}

// p(z) by Horner's rule.
template <class T>
Complex<T> ValueAt(const Poly<T>& p, const Complex<T>& z) {
    Complex<T> v{T(0), T(0)};
    for (std::size_t k = p.size(); k-- > 0;) {
        v = Times<T>(v, z);
        v[0] += p[k];
    }
    return v;
}

}  // namespace simps::exact

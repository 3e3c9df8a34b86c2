// The roof's chains, written over the vector width like the kernels: include
// after one of the core's vector_ops_*.h, in a file built for its
// instruction set. It includes no standard header, whose inline functions
// the linker could merge with copies built for another instruction set;
// everything here has internal linkage.
#pragma once

#include "oscillators/sweep_kernel_body.h"

namespace {

// The most chains the roof is measured at (ROOF_CHAINS, roof.h).
constexpr int ROOF_CHAINS_MAX = 16;

// CHAINS vectors, none waiting for another, so that only the processor's
// units bound them. Every lane of every vector has coefficients of its own,
// as every oscillator of a batch has: with coefficients shared by the
// chains, the compiler forms each product of a coefficient and the
// excitation once for all of them, and the roof does half the
// multiplications of a substep. They are laid out as a batch's are and
// loaded as the one-count kernel loads them (loadState), so that the
// compiler keeps as many of them in registers as it does there; each is a
// decaying rotation, so that the state settles on normal numbers, never
// subnormal ones.
template <int CHAINS>
double roofChains(long long chunks, const double* excitation)
{
    alignas(64) double coef[8 * BATCH_CAPACITY];
    const double rows[8] = {0.9, 0.01, -0.01, 0.9, 0.001, 0.002, 0.003, 0.004};
    for (int r = 0; r < 8; ++r) {
        for (int o = 0; o < LANES * CHAINS; ++o) {
            coef[r * BATCH_CAPACITY + o] = rows[r] * (1.0 - o / 1024.0);
        }
    }
    Vec k[CHAINS][8], x[CHAINS], v[CHAINS], peak[CHAINS];
    for (int c = 0; c < CHAINS; ++c) {
        for (int r = 0; r < 8; ++r) {
            k[c][r] = load(coef + r * BATCH_CAPACITY + LANES * c);
        }
        x[c] = broadcast(0.1 * (c + 1));
        v[c] = broadcast(0.0);
        peak[c] = broadcast(0.0);
    }
    for (long long chunk = 0; chunk < chunks; ++chunk) {
        for (int s = 0; s < EXCITATION_CHUNK; ++s) {
            const Vec as = broadcastFrom(excitation + s);
            const Vec ae = broadcastFrom(excitation + EXCITATION_CHUNK + s);
#pragma GCC unroll 16
            for (int c = 0; c < CHAINS; ++c) {
                substep(k[c], x[c], v[c], peak[c], as, ae);
            }
        }
    }
    alignas(64) double out[LANES];
    double sum = 0.0;
    for (int c = 0; c < CHAINS; ++c) {
        store(out, add(add(x[c], v[c]), peak[c]));
        for (int l = 0; l < LANES; ++l) {
            sum += out[l];
        }
    }
    return sum;
}

double roofRun(int chains, long long chunks, const double* excitation)
{
    static_assert(LANES * ROOF_CHAINS_MAX <= BATCH_CAPACITY, "the coefficients fit one batch");
    switch (chains) {
    case 1:
        return roofChains<1>(chunks, excitation);
    case 2:
        return roofChains<2>(chunks, excitation);
    case 3:
        return roofChains<3>(chunks, excitation);
    case 4:
        return roofChains<4>(chunks, excitation);
    case 6:
        return roofChains<6>(chunks, excitation);
    case 8:
        return roofChains<8>(chunks, excitation);
    case 12:
        return roofChains<12>(chunks, excitation);
    default:
        return roofChains<16>(chunks, excitation);
    }
}

}  // namespace

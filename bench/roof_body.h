// The roof's chains, written over the vector width like the kernels: include
// after one of the core's vector_ops_*.h, in a file built for its
// instruction set. It includes no standard header, whose inline functions
// the linker could merge with copies built for another instruction set;
// everything here has internal linkage.
#pragma once

#include "sweep_kernel_body.h"

namespace {

// CHAINS vectors, all with the same coefficients (a decaying rotation, so
// that the state settles on normal numbers, never subnormal ones), none
// waiting for another: only the arithmetic units bound it.
template <int CHAINS>
double roofChains(long long chunks, const double* excitation)
{
    const Vec k[8] = {broadcast(0.9),   broadcast(0.01),  broadcast(-0.01), broadcast(0.9),
                      broadcast(0.001), broadcast(0.002), broadcast(0.003), broadcast(0.004)};
    Vec x[CHAINS], v[CHAINS], peak[CHAINS];
    for (int c = 0; c < CHAINS; ++c) {
        x[c] = broadcast(0.1 * (c + 1));
        v[c] = broadcast(0.0);
        peak[c] = broadcast(0.0);
    }
    for (long long chunk = 0; chunk < chunks; ++chunk) {
        for (int s = 0; s < EXCITATION_CHUNK; ++s) {
            const Vec as = broadcastFrom(excitation + s);
            const Vec ae = broadcastFrom(excitation + EXCITATION_CHUNK + s);
            for (int c = 0; c < CHAINS; ++c) {
                substep(k, x[c], v[c], peak[c], as, ae);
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
    default:
        return roofChains<8>(chunks, excitation);
    }
}

}  // namespace

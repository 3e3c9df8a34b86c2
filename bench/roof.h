// The roof of the spectrum sweep on this processor: the op mix of one
// substep (8 multiplications, 6 additions, an absolute value and a maximum,
// with the excitation read from memory as the kernels read it, and
// coefficients of its own in every lane) in independent chains, one
// translation unit per vector width, each built with its instruction set's
// flags (bench/CMakeLists.txt). Nothing here is an inline function, which a
// file built for a wider instruction set could give the linker to merge.
#pragma once

#include "oscillators/sweep_kernel.h"

// Chain counts the roof is measured at; the roof is the fastest of them.
constexpr int ROOF_CHAINS[] = {1, 2, 3, 4, 6, 8, 12, 16};

// Runs `chunks` times EXCITATION_CHUNK substeps of `chains` independent
// vectors over excitation[0 .. 2*EXCITATION_CHUNK-1] (laid out as the
// one-count kernel reads it) and returns a sum of the results, so that
// nothing is left out. chains is one of ROOF_CHAINS.
typedef double (*RoofRun)(int chains, long long chunks, const double* excitation);

double roofSse2(int chains, long long chunks, const double* excitation);
double roofAvx(int chains, long long chunks, const double* excitation);
double roofAvx512(int chains, long long chunks, const double* excitation);

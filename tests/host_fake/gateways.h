// The gateways as built for the fake host: each plug-in's mexFunction,
// renamed so that both can live in one program.
#pragma once

#include "host_api.h"

using Gateway = void (*)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

extern "C" void oscstepGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
extern "C" void oscpeaksGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
extern "C" void rotdpeaksGateway(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

// The host's array and MEX interface, as the gateways see it.
#pragma once

// Octave builds use the host's own header. Builds for hosts whose headers are
// not available (the 32-bit Windows deliverables) use our declarations of the
// few calls the gateways make.
#if defined(OSC_OWN_HOST_DECLARATIONS)
#include "host_declarations.h"
#else
#include <mex.h>
#endif

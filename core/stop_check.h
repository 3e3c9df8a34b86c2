// How a long computation learns that its caller wants it stopped.
#pragma once

// Asked by a long computation between pieces of its work (every few hundred
// thousand oscillator-substeps at most, so a fraction of a millisecond
// apart): true asks it to stop. It then returns at once, with its output
// incomplete, and the caller, which asked, discards that output. A null check
// never stops. The check must be cheap; it is called from the computation's
// own thread.
typedef bool (*StopCheck)();

// Oscillator-substeps between two checks.
constexpr long long STOP_CHECK_SUBSTEPS = 1LL << 18;

// The cadence of the engines that step a batch of oscillators together:
// substeps of the whole batch between two checks, at least one.
constexpr long long substepsPerCheck(long long oscillators)
{
    return oscillators >= STOP_CHECK_SUBSTEPS ? 1 : STOP_CHECK_SUBSTEPS / oscillators;
}

// True when there is a check and it asks to stop.
inline bool stopAsked(StopCheck stop) { return stop != nullptr && stop(); }

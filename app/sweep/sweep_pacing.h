#pragma once

// The timing of continuous sweeping.

struct SweepRequest;

/// How long a sweep may stay silent before it counts as stalled: four times what it should take and ten seconds, but
/// no more than an hour. `lastSweepMs` is 0 when unknown.
int watchdogMs(const SweepRequest& request, double lastSweepMs);

/// Whether the next sweep is posted before this one is drawn. Quicker sweeps would leave the window no time for input.
bool worthPostingEarly(double lastSweepMs);

/// The pause before a sweep that was not posted early. The simulator answers at once and so has to be held back.
int rearmDelayMs(bool gotPoints, bool simulator);

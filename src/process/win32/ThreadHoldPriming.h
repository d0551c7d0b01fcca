#pragma once

// Readies Wine for holding another process's threads, once, at start, while
// nothing is held. Under Wine, asking where another process's stopped thread
// stands makes Wine's server carry that thread's debug registers along, and
// write them back into it through ptrace when the thread runs on. The first
// such write on the whole system while no task there has a ptrace breakpoint
// makes Linux wait out an RCU grace period (it switches its perf scheduling
// hooks on), 15 to 30 ms measured, with Wine's server, and so every Wine call
// of the game, waiting behind it. Writing the calling thread's own debug
// registers once (their values put back) pays that wait here and keeps it
// paid for as long as this thread lives, so a hold later never pays it.
//
// Call it on a thread that lives as long as the program (the window's).
// Elsewhere than under Wine it does nothing. True when the registers were written.
bool primeThreadHolds();

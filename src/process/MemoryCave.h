#pragma once

#include "model/MemoryResult.h"

#include <cstdint>
#include <string>

class TargetSession;
struct ExtendedEntry;
struct InjectionOutcome;

// An injection without sites: memory alone (options, flags, a pointer that
// other injections' hooks fill), named by its slots. Switched on, its cave is
// placed once per process, its code written into it, and its slots become the
// trainer's symbols, so that the entries on them reach it and the injections
// whose code names them can go in. Switched off, the memory stays as it is
// (the code that reads it may still run), and its slots have no address until
// it is switched on again: its values then stand unreachable, as a table
// shows them once its memory is given back. Switched on again in the same
// process, it takes the same memory back as it was left, writing nothing.
// CaveInjection's functions hand such an injection to these.

// Outside the model's lock: allocates its cave where every injection whose
// code names its slots by a relative field can reach it from its sites (the
// sites that resolve now; none of them resolving is a reason to wait), or
// anywhere when no injection names them so. Why not, or nothing.
[[nodiscard]] std::string prepareMemoryCave(TargetSession& session, uint32_t key, const ExtendedEntry& entry);

// Under the model's lock: its code written into the cave prepared for it (the
// first time in this process), and its slots published.
[[nodiscard]] InjectionOutcome placeMemoryCave(TargetSession& session, bool ntFamily, uint32_t key,
                                               const ExtendedEntry& entry);

// Under the model's lock: its slots have no address any more; nothing is written.
void forgetMemoryCave(TargetSession& session, const ExtendedEntry& entry);

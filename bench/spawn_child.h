// Starting a child program and waiting for it, by one of the three ways a
// POSIX program can, so they can be timed against each other.
#ifndef MORVELIN_BENCH_SPAWN_CHILD_H_
#define MORVELIN_BENCH_SPAWN_CHILD_H_

namespace morvelin {

enum class SpawnMethod { kPosixSpawn, kVfork, kFork };

// Accepts "posix_spawn", "vfork" and "fork".
bool ParseSpawnMethod(const char* name, SpawnMethod* method);

// Runs argv[0] (a path) with argv and the current environment, and waits for
// it. True when it started and ended, whatever its exit status.
bool RunAndWait(SpawnMethod method, char* const argv[]);

// Runs the script NAME found on PATH directly, without a shell in front of
// it: the first folder holding an executable file of that name wins, and a
// file the kernel cannot execute (no "#!") runs as "/bin/sh PATH". True
// when it ran and ended, or when no folder holds it.
bool RunScriptFromPathAndWait(SpawnMethod method, const char* name);

}  // namespace morvelin

#endif  // MORVELIN_BENCH_SPAWN_CHILD_H_

// The benchmark programs' arguments with random interleaving turned on
// first: repetitions of the measurements and of their baselines take turns
// in a random order, so a change in the machine's load falls on all alike.
// Arguments given later override it.
#pragma once

#include <vector>

inline void interleaveRepetitions(int& argc, char**& argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static std::vector<char*> args;
  args.assign(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  argc = static_cast<int>(args.size());
  argv = args.data();
}

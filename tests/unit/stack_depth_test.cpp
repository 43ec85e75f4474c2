// The program's stack: every form runs whole on a thread whose stack is far
// smaller than any the operating systems give a program (Windows 1 MB, Linux
// 8 MB), since no function keeps large records in its frame.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "machine.h"

namespace tavrik::test {
namespace {

// A run needs about 11 KB of stack in the optimised build; the sanitizers'
// redzones and an unoptimised build make every frame larger (about 20 KB).
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
constexpr size_t kStackBytes = 24 * 1024;
#else
constexpr size_t kStackBytes = 48 * 1024;
#endif

struct Run {
  const CpuidDump* dump;
  MachineFacts facts;
  const char* options;
  std::string output;
};

void* run_on_thread(void* argument) {
  Run& run = *static_cast<Run*>(argument);
  run.output = run_program_on(*run.dump, run.facts, run.options);
  return nullptr;
}

// The program's output from a thread with a stack of kStackBytes.
std::string output_on_small_stack(const CpuidDump& dump, const MachineFacts& facts,
                                  const char* options) {
  std::vector<uint8_t> stack(kStackBytes);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  EXPECT_EQ(pthread_attr_setstack(&attributes, stack.data(), stack.size()), 0);
  Run run{&dump, facts, options, {}};
  pthread_t thread;
  EXPECT_EQ(pthread_create(&thread, &attributes, run_on_thread, &run), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return run.output;
}

TEST(StackDepth, EveryFormRunsOnASmallStack) {
  // The machine of most processors and caches in the corpus, with the
  // core records of two processor groups.
  const CpuidDump dump = load_dump("intel/intel-0C0662-arrowlake-hx.txt");
  MachineFacts facts = default_facts(dump);
  facts.groups = 2;
  for (const char* options :
       {"", "/V", "/E", "/D", "/X", "/J", "/P", "/S", "/F", "/A", "/R /V", "/?"}) {
    EXPECT_EQ(output_on_small_stack(dump, facts, options), run_program_on(dump, facts, options))
        << options;
  }
}

}  // namespace
}  // namespace tavrik::test

// The texts this build was configured with. Compiled apart from the program
// library, once with the project's version for the programs and once with
// pinned texts for the tests; the build supplies all three.
#include "control/startup.h"

namespace tavrik {

BuildTexts build_texts() {
  return {TAVRIK32_VERSION_TEXT, TAVRIK32_RELEASE_VERSION, TAVRIK32_MAKER_NOTICE};
}

}  // namespace tavrik

/*
 * Holds the one error display that the whole test program shares.
 */
#include "harness/TestMain.h"

namespace Harness {

TRecordingErrorDisplay &ShownErrors() {
    static TRecordingErrorDisplay display;
    return display;
}

} // namespace Harness

/*
 * Reports that no failure is pending, whichever operation is asked about.
 */
#include "platform/web/failure.h"

namespace morvelin {

Failure TakeRequestedFailure(WebOperation) { return Failure::kNone; }

}  // namespace morvelin

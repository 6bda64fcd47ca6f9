#ifndef MORVELIN_PLATFORM_WEB_FAILURE_H_
#define MORVELIN_PLATFORM_WEB_FAILURE_H_

#include "console/failure.h"

namespace morvelin {

// The steps of the web backend that can fail.
enum class WebOperation : int {
  kCreate = 0,
  kWrite = 1,
  kClose = 2,
  kDelete = 3,
  kRunReader = 4,
};

// The failure a test has asked the next `operation` to end in, and that
// request used up; kNone when none is pending. Only the test build can be
// asked (failure_on_request.cc); the page that users get has failure.cc,
// where nothing is ever pending.
Failure TakeRequestedFailure(WebOperation operation);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WEB_FAILURE_H_

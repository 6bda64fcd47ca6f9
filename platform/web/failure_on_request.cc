// The test build's failing file system: the page's test hook asks the next
// create, write, close, delete or run of the reader to fail.

#include <emscripten.h>

#include "platform/web/failure.h"

namespace morvelin {
namespace {

constexpr int kOperations = 5;
Failure requested[kOperations] = {};

}  // namespace

Failure TakeRequestedFailure(WebOperation operation) {
  const int index = static_cast<int>(operation);
  const Failure failure = requested[index];
  requested[index] = Failure::kNone;
  return failure;
}

}  // namespace morvelin

// False for an operation or failure the program does not have.
extern "C" EMSCRIPTEN_KEEPALIVE int morvelin_fail_next(int operation,
                                                       int failure) {
  if (operation < 0 || operation >= morvelin::kOperations || failure < 1 ||
      failure > static_cast<int>(morvelin::Failure::kInputPastEndOfFile)) {
    return 0;
  }
  morvelin::requested[operation] = static_cast<morvelin::Failure>(failure);
  return 1;
}

/*
 * Checks that WriteAll delivers a buffer larger than a pipe normally holds, and that it returns 0
 * on success and the errno value on failure.
 */
#include "platform/common/write_all.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "gtest/gtest.h"

namespace morvelin {
namespace {

TEST(WriteAllTest, EverythingArrivesThroughANonBlockingPipe) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
  std::string sent;
  for (int i = 0; sent.size() < 1000000; ++i) sent += std::to_string(i) + ",";
  std::string received;
  // Reading must run alongside the write, since a full pipe accepts nothing more until it is
  // drained.
  std::thread reader([&] {
    char buffer[4096];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<size_t>(got));
    }
  });
  EXPECT_EQ(WriteAll(fds[1], sent.data(), sent.size()), 0);
  // Closing the write end gives the reader its end of file; joining first would wait forever.
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(received, sent);
}

TEST(WriteAllTest, ReportsTheErrorOfAFailedWrite) {
  EXPECT_EQ(WriteAll(-1, "x", 1), EBADF);
}

}  // namespace
}  // namespace morvelin

/*
 * TPushedContentStream turns a producer that pushes blocks into a sink into a stream read with
 * sl::ReadCount. The tests check that blocks arrive in order whatever the read size and that the
 * end stays the end. A producer's nonzero return comes out as -1 with that code, after the data it
 * pushed. Dropping the stream makes the sink refuse further blocks, and a stream that is never
 * read never starts its producer.
 */
#include "devices/PushedContentStream.h"

#include "platform/ErrorCodes.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using sl::TPushedContentStream;

// Reads piece bytes at a time until ReadCount returns 0 or less. last keeps the final count, so
// callers can tell the end (0) from failure (-1).
QByteArray ReadInPieces(TPushedContentStream& stream, qint64 piece, std::uint32_t* error, qint64* last) {
  QByteArray all;
  QByteArray buffer(piece, '\0');
  for (;;) {
    *last = sl::ReadCount(stream, buffer.data(), piece, error);
    if (*last <= 0) return all;
    all.append(buffer.constData(), *last);
  }
}

TEST(PushedContentStreamTest, DeliversPushedBlocksInOrderAcrossReadSizes) {
  for (const qint64 piece : {1, 4, 64}) {
    TPushedContentStream stream(
        [](const TPushedContentStream::TSink& sink) {
          // The empty block pushes 0 bytes and must not be taken as the end.
          for (const char* block : {"abc", "", "defgh", "ij"}) sink(block, qstrlen(block));
          return std::uint32_t{0};
        },
        3);
    std::uint32_t error = 0;
    // Starts at 1, so the later 0 proves the read loop set it.
    qint64 last = 1;
    EXPECT_EQ(ReadInPieces(stream, piece, &error, &last), "abcdefghij") << piece;
    EXPECT_EQ(last, 0);
    char byte;
    EXPECT_EQ(sl::ReadCount(stream, &byte, 1, &error), 0);  // the end stays the end
  }
}

TEST(PushedContentStreamTest, FailedTransferReportsItsCodeAfterTheDataReceived) {
  TPushedContentStream stream([](const TPushedContentStream::TSink& sink) {
    sink("abc", 3);
    return std::uint32_t{platform::kErrorIoDevice};
  });
  std::uint32_t error = 0;
  qint64 last = 0;
  EXPECT_EQ(ReadInPieces(stream, 2, &error, &last), "abc");
  EXPECT_EQ(last, -1);
  EXPECT_EQ(error, platform::kErrorIoDevice);
}

TEST(PushedContentStreamTest, ReaderThatLeavesStopsTheTransfer) {
  std::atomic<int> started{0};
  std::atomic<bool> stopped{false};
  {
    // An endless source: only the reader going away can end it.
    TPushedContentStream stream(
        [&](const TPushedContentStream::TSink& sink) {
          ++started;
          // The sink returns false once the reader is gone, which is the only way out of this
          // loop.
          while (sink("0123456789", 10)) {
          }
          stopped = true;
          return std::uint32_t{platform::kErrorCancelled};
        },
        32);
    char buffer[5];
    std::uint32_t error = 0;
    ASSERT_EQ(sl::ReadCount(stream, buffer, sizeof buffer, &error), 5);
    EXPECT_EQ(QByteArray(buffer, 5), "01234");
  }
  // stopped is already true here, so destroying the stream waited for the producer to return, and
  // the producer ran only once.
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(stopped);

  // A stream that is never read never starts its transfer.
  {
    // Never read, so this producer never runs and started stays at 1.
    TPushedContentStream unread([&](const TPushedContentStream::TSink&) {
      ++started;
      return std::uint32_t{0};
    });
  }
  EXPECT_EQ(started, 1);
}

}  // namespace

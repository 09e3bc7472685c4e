// AES stream encryption of 256 MiB, next to the natural peer pipeline on the same file:
// "openssl enc -aes-128-ctr | openssl dgst -sha1 -hmac" (counter-mode AES and HMAC-SHA1,
// the two halves of the format, each in its own process).
#include "common/AesLib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>

namespace {

// 256 MiB is 268,435,456 bytes. MakeFixture writes whole 4 MiB chunks, 64 of them, so the
// plaintext is exactly this size and the byte counters can use it directly.
constexpr qint64 kSize = 256LL * 1024 * 1024;
const QByteArray kPassword("benchmark password");
// main sets both paths inside the temporary directory before MakeFixture runs, and every benchmark
// and the comparison reads them.
QString g_plain;
QString g_encrypted;

// Writes the random plaintext, then encrypts it once into g_encrypted, so the decrypt benchmark
// has a ready ciphertext and never pays for producing it.
void MakeFixture() {
  QFile file(g_plain);
  file.open(QIODevice::WriteOnly);
  // Each chunk holds 1<<20 quint32 values, which is 4 MiB. The loop advances `written` by
  // chunk.size() * 4 bytes, so it runs 64 times for kSize.
  std::vector<quint32> chunk(1 << 20);
  for (qint64 written = 0; written < kSize; written += qint64(chunk.size() * 4)) {
    QRandomGenerator::global()->fillRange(chunk.data(), chunk.size());
    file.write(reinterpret_cast<const char*>(chunk.data()), qint64(chunk.size() * 4));
  }
  // The plaintext is closed, so its writes are flushed before the same path is reopened below as
  // the read source.
  file.close();
  QFile source(g_plain), dest(g_encrypted);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  // Uses the same kPassword and second argument as BM_DecryptStreamVerifyOnly, which decrypts this
  // file.
  sl::TEncryption(kPassword, 1).EncryptStream(&source, &dest);
}

// Sends the output to /dev/null, so the timing covers reading and encryption but not writing a 256
// MiB result to disk. It returns true only when EncryptStreamEx reports orOk.
bool EncryptToNull(int bufSize) {
  QFile source(g_plain), dest(QStringLiteral("/dev/null"));
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  return sl::TEncryption(kPassword, 1, bufSize).EncryptStreamEx(&source, &dest) == sl::orOk;
}

// state.range(0) is the buffer size handed to TEncryption: 4 KiB, 64 KiB or 1 MiB, as registered
// below.
void BM_EncryptStream(benchmark::State& state) {
  for (auto _ : state)
    if (!EncryptToNull(int(state.range(0)))) state.SkipWithError("encryption failed");
  // Counts plaintext bytes per iteration, so the reported rate is input throughput, whatever the
  // ciphertext adds.
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_EncryptStream)->Arg(4096)->Arg(64 * 1024)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

void BM_DecryptStreamVerifyOnly(benchmark::State& state) {
  for (auto _ : state) {
    QFile source(g_encrypted);
    source.open(QIODevice::ReadOnly);
    // A null destination with source.size() as the length passes the whole ciphertext through
    // decryption and verification without writing any output.
    if (sl::TEncryption(kPassword, 1).DecryptStreamEx(&source, nullptr, source.size()) != sl::orOk)
      state.SkipWithError("decryption failed");
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_DecryptStreamVerifyOnly)->Unit(benchmark::kMillisecond);

// Returns the fastest wall time in seconds over `runs` calls, or -1 as soon as one call fails.
// `best` starts at 1e9, so the first successful time replaces it; with runs 0 the result stays
// 1e9.
double BestOf(int runs, const std::function<bool()>& run) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    if (!run()) return -1;
    best = std::min(best, timer.nsecsElapsed() / 1e9);
  }
  return best;
}

// With `-o pipefail`, the pipeline fails when either openssl fails, not only the last one. The
// path travels as $1 after the placeholder "bash" for $0, so it is never spliced into the command
// text.
bool OpensslPipeline() {
  QProcess shell;
  shell.start(QStringLiteral("bash"), {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"),
                                       QStringLiteral("openssl enc -aes-128-ctr -K 000102030405060708090a0b0c0d0e0f "
                                                      "-iv 01000000000000000000000000000000 -in \"$1\" | "
                                                      "openssl dgst -sha1 -hmac 0123456789abcdef0123 > /dev/null"),
                                       QStringLiteral("bash"), g_plain});
  // 600000 ms is a ten-minute limit. Success needs a finished process with a normal exit and exit
  // code 0.
  return shell.waitForFinished(600000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The QTemporaryDir removes both fixture files when main returns.
  QTemporaryDir dir;
  g_plain = dir.path() + QStringLiteral("/plain.bin");
  g_encrypted = dir.path() + QStringLiteral("/encrypted.bin");
  // The fixture must exist before any benchmark runs, because each one opens g_plain or
  // g_encrypted.
  MakeFixture();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  // The head-to-head comparison uses the library's default buffer size, not one of the benchmarked
  // sizes.
  const double ours = BestOf(3, [] { return EncryptToNull(sl::TCrypt::DefaultBufSize); });
  const double peer = BestOf(3, OpensslPipeline);
  const double mib = double(kSize) / (1024 * 1024);
  // BestOf returns -1 on failure, so a non-positive time on either side means that side did not
  // complete.
  if (ours <= 0 || peer <= 0) {
    printf("\nAES stream comparison failed (ours %.3f s, openssl %.3f s)\n", ours, peer);
    return 1;
  }
  // peer / ours equals our MiB/s divided by openssl's. For example, ours at 0.5 s and openssl at
  // 0.4 s give 512 and 640 MiB/s, a ratio of 0.80.
  printf(
      "\nAES-128 stream + HMAC-SHA1 of %.0f MiB: TEncryption %.0f MiB/s, "
      "openssl enc -aes-128-ctr | openssl dgst -sha1 -hmac %.0f MiB/s, ratio %.2f (target >= 0.80)\n",
      mib, mib / ours, mib / peer, peer / ours);
  return 0;
}

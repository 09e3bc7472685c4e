// Throughput of the copy worker on 256 MiB of mixed data (text, random and zero blocks):
// plain copy next to cp, gzip output next to gzip -6 and pigz -6 -p2, zip output next to
// zip -6; then the peak memory of a 1 GiB compressed copy next to a plain one.
#include "devstow/CopyThread.h"
#include "support/FaultInjectingStream.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace devstow;

namespace {

// 1 << 20 fits in int, and the constant is stored as int64, so kSize = 256 * kMiB does not
// overflow.
constexpr std::int64_t kMiB = 1 << 20;
constexpr std::int64_t kSize = 256 * kMiB;
QString g_dir;
QString g_source;

// Blocks of 1 MiB: two text, one random, one zero block in turn.
void MakeFixture(const QString& path = g_source, std::int64_t size = kSize) {
  // Each 1 MiB block is generated and written in turn, so only one block is ever held in memory,
  // even for the 1 GiB fixture.
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  QByteArray block(kMiB, Qt::Uninitialized);
  // Only whole blocks are written: a size that is not a multiple of 1 MiB is cut down to the whole
  // MiB below it.
  for (std::int64_t i = 0; i < size / kMiB; ++i) {
    // The block index modulo 4 picks the kind: 0 and 1 give text, 2 gives random, 3 gives zeros.
    // For example, block 6 has 6 % 4 = 2 and is random.
    const sltest::TGenerated kind = i % 4 < 2    ? sltest::TGenerated::Text
                                    : i % 4 == 2 ? sltest::TGenerated::Random
                                                 : sltest::TGenerated::Zeros;
    // Passes seed 7 and the block's byte offset i * kMiB along with the kind.
    sltest::FillGenerated(kind, 7, i * kMiB, block.data(), kMiB);
    file.write(block);
  }
}

// Writes a file as Devstow writes a device file; returns seconds.
double RunOurs(TCopyOptions options, const QString& dest, const QString& source = g_source) {
  std::uint32_t error = 0;
  sl::TFileData data;
  data.FileName = QFileInfo(source).fileName();
  data.FullPath = source;
  data.FileSize = QFileInfo(source).size();
  data.FileAttr = sl::kFileAttributeNormal;
  data.StreamData.FileStream = sl::OpenFileContentStream(source, &error);
  data.StreamData.BufferSize = kDefaultBufferSize;
  // The timer starts after the source stream is opened, so opening the file stays outside the
  // measured time.
  QElapsedTimer timer;
  timer.start();
  // The measured span runs from constructing the copy thread until wait() returns.
  TWinCopyThread thread(data, dest, options, false);
  thread.wait();
  const double seconds = timer.nsecsElapsed() / 1e9;
  // A failed copy is printed to stderr, but its time is still returned.
  if (thread.ErrorCode() != 0) fprintf(stderr, "copy failed: %s\n", qPrintable(thread.SysErrorMsg()));
  return seconds;
}

// Returns -1 when the process does not finish within ten minutes or exits nonzero; otherwise the
// wall time, including process start-up.
double RunPeer(const QString& program, const QStringList& arguments, const QString& stdoutFile = QString()) {
  QProcess process;
  // gzip and pigz run with -c and write to stdout, so their output is sent to this file.
  if (!stdoutFile.isEmpty()) process.setStandardOutputFile(stdoutFile);
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  if (!process.waitForFinished(600000) || process.exitCode() != 0) return -1;
  return timer.nsecsElapsed() / 1e9;
}

// Three option sets: a plain copy, gzip output, and zip output. All three overwrite, so repeated
// runs can reuse one destination path.
const TCopyOptions kPlain{coOverwrite};
const TCopyOptions kGZip{coOverwrite, coCompress};
const TCopyOptions kZip{coOverwrite, coCompress, coZipCompress};

// RunOurs times itself, so each iteration reports that value through SetIterationTime. This needs
// the UseManualTime set on the registrations.
void BM_Ours(benchmark::State& state, TCopyOptions options) {
  for (auto _ : state) {
    state.SetIterationTime(RunOurs(options, g_dir + QStringLiteral("/bm.out")));
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
// The plain copy runs three times; each compressed mode runs once.
BENCHMARK_CAPTURE(BM_Ours, copy, kPlain)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, gzip, kGZip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, zip, kZip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps the smallest positive time and skips runs that returned -1 or 0. If every run fails, the
// result is -1.
template <typename F>
double Best(int runs, F run) {
  double best = -1;
  for (int i = 0; i < runs; ++i) {
    const double seconds = run();
    if (seconds > 0 && (best < 0 || seconds < best)) best = seconds;
  }
  return best;
}

void Compare(const char* label, double ours, const char* peerLabel, double peer) {
  // This uses decimal megabytes (1e6), unlike the MiB used elsewhere. The ratio is peer / ours, so
  // values above 1 mean ours was faster. A failed peer prints 0 for both its rate and the ratio.
  const double mb = double(kSize) / 1e6;
  printf("%-6s ours %7.1f MB/s, %-11s %7.1f MB/s, ratio %.2f\n", label, mb / ours, peerLabel,
         peer > 0 ? mb / peer : 0.0, peer > 0 ? peer / ours : 0.0);
}

// Peak resident memory in KiB of this program copying source once (under /usr/bin/time -v).
long PeakMemoryKiB(const char* mode, const QString& source, const QString& dest) {
  // Runs this same executable in --copy-once mode under /usr/bin/time -v. That tool writes its
  // report to stderr, which is read below.
  QProcess process;
  process.start(QStringLiteral("/usr/bin/time"),
                {QStringLiteral("-v"), QCoreApplication::applicationFilePath(), QStringLiteral("--copy-once"),
                 QString::fromLatin1(mode), source, dest});
  if (!process.waitForFinished(600000) || process.exitCode() != 0) return -1;
  // Takes the kilobyte figure from the "Maximum resident set size" line; without that line the
  // result is -1.
  const QRegularExpression peak(QStringLiteral("Maximum resident set size \\(kbytes\\): (\\d+)"));
  const QRegularExpressionMatch match = peak.match(QString::fromLocal8Bit(process.readAllStandardError()));
  return match.hasMatch() ? match.captured(1).toLong() : -1;
}

void CompareMemory(const QString& dir) {
  const QString big = dir + QStringLiteral("/big.bin");
  // A 1 GiB fixture with the same block pattern, written next to the 256 MiB one.
  MakeFixture(big, 1024 * kMiB);
  const long plain = PeakMemoryKiB("copy", big, dir + QStringLiteral("/big.copy"));
  const long gzip = PeakMemoryKiB("gzip", big, dir + QStringLiteral("/big.gz"));
  printf("peak memory, 1 GiB: plain copy %ld KiB, gzip %ld KiB, difference %ld KiB (limit 65536)\n", plain, gzip,
         gzip - plain);
  // Only the 1 GiB source is removed; the copies stay until the temporary directory is deleted.
  QFile::remove(big);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Child mode for PeakMemoryKiB, with arguments: flag, mode, source, dest. Any mode other than
  // "gzip" gives a plain copy. It returns 0 even when the copy fails.
  if (argc == 5 && QByteArray(argv[1]) == "--copy-once") {
    const TCopyOptions options = QByteArray(argv[2]) == "gzip" ? kGZip : kPlain;
    RunOurs(options, QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[3]));
    return 0;
  }
  QTemporaryDir dir;
  g_dir = dir.path();
  g_source = g_dir + QStringLiteral("/mixed.bin");
  // MakeFixture's defaults read g_source, so it must be set first.
  MakeFixture();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  const QString out = g_dir + QStringLiteral("/out");
  printf("\n256 MiB of mixed data (throughput ratio ours / peer, best of runs):\n");
  // Every run writes the same path and relies on coOverwrite.
  const double copy = Best(3, [&] { return RunOurs(kPlain, out + ".copy"); });
  const double cp = Best(3, [&] { return RunPeer("cp", {g_source, out + ".cp"}); });
  Compare("copy", copy, "cp", cp);
  const double gzip = Best(2, [&] { return RunOurs(kGZip, out + ".gz"); });
  const double peerGzip = Best(2, [&] { return RunPeer("gzip", {"-6", "-c", g_source}, out + ".peer.gz"); });
  Compare("gzip", gzip, "gzip -6", peerGzip);
  const double pigz = Best(2, [&] { return RunPeer("pigz", {"-6", "-p2", "-c", g_source}, out + ".pigz.gz"); });
  Compare("gzip", gzip, "pigz -6 -p2", pigz);
  const double zip = Best(2, [&] { return RunOurs(kZip, out + ".zip"); });
  const double peerZip = Best(2, [&] {
    // The old archive is deleted before each run, because zip adds to an existing archive rather
    // than replacing it.
    QFile::remove(out + ".peer.zip");
    return RunPeer("zip", {"-6", "-q", "-j", out + ".peer.zip", g_source});
  });
  Compare("zip", zip, "zip -6", peerZip);
  // The memory test runs last and needs its own 1 GiB fixture.
  CompareMemory(g_dir);
  return 0;
}

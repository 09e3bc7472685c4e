// Moving a profile between file systems: mailcove's copy path (copy keeping times, modes
// and links, then removal) on a profile of 5,000 files, beside cp -a followed by rm -r.
#include "mailcove/FolderMove.h"
#include "platform/ErrorCodes.h"

#include "RandomFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

namespace {

// The scratch directory that main creates; Path resolves names inside it, so nothing that calls
// Path may run before main sets this.
QTemporaryDir* g_work = nullptr;
std::map<std::string, double> g_best;  // fastest run per name, for the ratio

QString Path(const QString& name) { return g_work->path() + u'/' + name; }

// A profile as Thunderbird grows it: many small files in folders, a few large mail files.
void MakeProfile() {
  // A fixed seed gives the same file sizes and contents on every run, so both benchmarks copy
  // identical data.
  QRandomGenerator random(20);
  const QString profile = Path(QStringLiteral("profile"));
  for (int folder = 0; folder < 50; ++folder) {
    const QString dir = profile + QStringLiteral("/ImapMail/folder%1").arg(folder, 2, 10, QChar(u'0'));
    QDir().mkpath(dir);
    // The first ten folders hold 99 messages and the other forty hold 100: 10 × 99 + 40 × 100 =
    // 4,990 messages, and the ten archives below bring the total to 5,000 files.
    for (int file = 0; file < (folder < 10 ? 99 : 100); ++file)
      WriteRandomFile(dir + QStringLiteral("/msg%1.eml").arg(file, 3, 10, QChar(u'0')), 512 + random.bounded(16384),
                      random);
  }
  QDir().mkpath(profile + QStringLiteral("/Mail/Local Folders"));
  // Ten archives of 2 << 20 = 2,097,152 bytes each.
  for (int file = 0; file < 10; ++file)
    WriteRandomFile(profile + QStringLiteral("/Mail/Local Folders/Archive%1").arg(file), 2 << 20, random);
}

bool Run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // Success needs the process to finish within 600,000 ms, end normally and exit with 0; a start
  // failure or a timeout counts as failure.
  return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A fresh source and an empty target for one run, outside the timing.
bool Prepare(const QString& source, const QString& target) {
  // Each move consumes its source, so every iteration clears both directories and copies the
  // pristine profile again.
  QDir(source).removeRecursively();
  QDir(target).removeRecursively();
  return Run(QStringLiteral("cp"), {QStringLiteral("-a"), Path(QStringLiteral("profile")), source}) &&
         QDir().mkpath(target);
}

void Record(benchmark::State& state, const std::string& name, const QElapsedTimer& timer) {
  const double seconds = timer.nsecsElapsed() / 1e9;
  // The first run of a name inserts its time and later runs can only lower it, so g_best ends with
  // the fastest of the iterations.
  auto [it, inserted] = g_best.try_emplace(name, seconds);
  if (!inserted && seconds < it->second) it->second = seconds;
  state.SetIterationTime(seconds);
}

void BM_MailcoveCopyMove(benchmark::State& state) {
  mailcove::TFolderMoveOps ops = mailcove::TFolderMoveOps::System();
  // Every rename reports kErrorNotSameDevice, so Move acts as it would between file systems even
  // though source and target share one directory; the check of Copied below confirms that it
  // copied.
  ops.Rename = [](const QString&, const QString&) { return std::uint32_t(platform::kErrorNotSameDevice); };
  const QString source = Path(QStringLiteral("source")), target = Path(QStringLiteral("target"));
  for (auto _ : state) {
    if (!Prepare(source, target)) state.SkipWithError("preparing failed");
    QElapsedTimer timer;
    timer.start();
    const mailcove::TFolderMoveResult result = mailcove::TFolderMove(ops).Move(source, target);
    Record(state, "mailcove", timer);
    if (result.Outcome != mailcove::TFolderMoveResult::moMoved || !result.Copied) state.SkipWithError("move failed");
  }
}

void BM_CpARmR(benchmark::State& state) {
  const QString source = Path(QStringLiteral("source")), target = Path(QStringLiteral("target"));
  for (auto _ : state) {
    if (!Prepare(source, target)) state.SkipWithError("preparing failed");
    QElapsedTimer timer;
    timer.start();
    // -T makes cp treat target itself as the destination, so the contents of source go into the
    // existing empty target and not into target/source.
    const bool moved = Run(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("-T"), source, target}) &&
                       Run(QStringLiteral("rm"), {QStringLiteral("-r"), source});
    Record(state, "cp", timer);
    if (!moved) state.SkipWithError("cp -a or rm -r failed");
  }
}

BENCHMARK(BM_MailcoveCopyMove)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CpARmR)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir work;
  g_work = &work;
  MakeProfile();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // operator[] yields 0 for a name that never ran, for example when a filter skips one benchmark,
  // and the test below then prints nothing.
  const double ours = g_best["mailcove"], peer = g_best["cp"];
  if (ours > 0 && peer > 0)
    std::printf(
        "\nMove of a 5,000-file profile by copying (fastest runs; ratio > 1 means mailcove is slower):\n"
        "  mailcove %8.3f s   cp -a + rm -r %8.3f s   ratio %.2f\n",
        ours, peer, ours / peer);
  return 0;
}

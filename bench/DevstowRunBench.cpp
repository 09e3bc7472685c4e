// The copy run of a device task over a folder device: 10,000 small files in 100 folders and
// 20 large files, plain copies next to cp -r of the same folders, as ratios.
#include "common/UserMessages.h"
#include "devices/FolderDeviceBackend.h"
#include "devstow/DevstowCore.h"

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
#include <memory>

namespace {

// Points at the QTemporaryDir owned by main, which is set before any benchmark runs and outlives
// them all.
QTemporaryDir* g_work = nullptr;
std::map<QString, double> g_best;  // fastest run per name, for the ratios

// For example, Device("Small") is <work>/devices/Small; each device folder becomes one backend
// root.
QString Device(const QString& name) { return g_work->path() + QStringLiteral("/devices/") + name; }

void MakeDevices() {
  // The fixed seed 11 gives the same file sizes and contents on every run.
  QRandomGenerator random(11);
  // 100 folders × 100 files is 10,000 files. Each size is 1024 + bounded(3072), that is 1024 to
  // 4095 bytes.
  for (int folder = 0; folder < 100; ++folder) {
    const QString path = Device("Small") + QStringLiteral("/Storage/Folder%1").arg(folder, 3, 10, QChar(u'0'));
    QDir().mkpath(path);
    for (int file = 0; file < 100; ++file)
      WriteRandomFile(path + QStringLiteral("/file%1.txt").arg(file, 3, 10, QChar(u'0')), 1024 + random.bounded(3072),
                      random);
  }
  QDir().mkpath(Device("Large") + QStringLiteral("/Storage"));
  // 20 files of 16 << 20 bytes, 16 MiB each.
  for (int file = 0; file < 20; ++file)
    WriteRandomFile(Device("Large") + QStringLiteral("/Storage/video%1.mp4").arg(file, 2, 10, QChar(u'0')), 16 << 20,
                    random);
}

// Keeps the smallest time per name: try_emplace inserts on the first call, and later calls only
// lower it. The seconds are returned unchanged, so the call can feed SetIterationTime.
double Record(const std::string& name, double seconds) {
  auto [it, inserted] = g_best.try_emplace(QString::fromStdString(name), seconds);
  if (!inserted && seconds < it->second) it->second = seconds;
  return seconds;
}

// One copy run of the whole device into a fresh destination.
void BM_Devstow(benchmark::State& state, const char* deviceName) {
  // The core, device list and selection are set up once, outside the timed loop.
  sl::HeadlessUserMessages messages;
  devstow::TDevstowPaths paths;
  paths.SettingsFolder = g_work->path() + QStringLiteral("/settings");
  devstow::TDevstowCore core(messages, paths,
                             std::make_shared<sl::TFolderDeviceBackend>(QStringList{Device(deviceName)}));
  core.Session().LoadDeviceList();
  // The backend is given a single root, so device 0 is the one device folder.
  core.Session().SelectDevice(0);
  for (auto _ : state) {
    const QString dest = g_work->path() + QStringLiteral("/out-devstow");
    // The destination is emptied before the timer starts, so every run copies into a fresh folder
    // and the deletion is not timed.
    QDir(dest).removeRecursively();
    core.Config().Destination = dest;
    QElapsedTimer timer;
    timer.start();
    // The destination is set in Config just before Run, and Run(true) is the part that is timed.
    const devstow::TCopyRunResult result = core.Copy().Run(true);
    state.SetIterationTime(Record(std::string("devstow/") + deviceName, timer.nsecsElapsed() / 1e9));
    if (result.Failed != 0) state.SkipWithError("copy failed");
  }
}

void BM_CpR(benchmark::State& state, const char* deviceName) {
  for (auto _ : state) {
    const QString dest = g_work->path() + QStringLiteral("/out-cp");
    QDir(dest).removeRecursively();
    // The destination exists before cp -r, so the Storage folder is copied into it as
    // dest/Storage.
    QDir().mkpath(dest);
    QElapsedTimer timer;
    timer.start();
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-r"), QStringLiteral("--preserve=timestamps"),
                                    Device(deviceName) + QStringLiteral("/Storage"), dest});
    if (!cp.waitForFinished(600000) || cp.exitCode() != 0) state.SkipWithError("cp failed");
    state.SetIterationTime(Record(std::string("cp/") + deviceName, timer.nsecsElapsed() / 1e9));
  }
}

// Manual time with three iterations each, so g_best holds the fastest of three runs per device and
// tool.
BENCHMARK_CAPTURE(BM_Devstow, small_10000, "Small")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CpR, small_10000, "Small")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Devstow, large_20, "Large")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CpR, large_20, "Large")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir work;
  g_work = &work;
  MakeDevices();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Shutdown runs before the summary, so the summary prints after benchmark's own output.
  benchmark::Shutdown();
  std::printf("\nCopy run of a device task next to cp -r (fastest runs; ratio > 1 means devstow is slower):\n");
  for (const char* device : {"Small", "Large"}) {
    // operator[] inserts 0 for a name that never ran (for example, one excluded by a benchmark
    // filter). The positive check below skips that device.
    const double ours = g_best[QStringLiteral("devstow/") + device];
    const double peer = g_best[QStringLiteral("cp/") + device];
    if (ours > 0 && peer > 0)
      std::printf("  %-28s devstow %8.3f s   cp -r %8.3f s   ratio %.2f\n",
                  device == QStringLiteral("Small") ? "10,000 small files" : "20 files of 16 MiB", ours, peer,
                  ours / peer);
  }
  return 0;
}

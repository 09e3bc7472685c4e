// Reads the object tree of a mounted device folder holding 100,000 files, next to find(1)
// walking the same folder with sizes and times.
#include "devices/FolderDeviceBackend.h"
#include "devices/PortableDevices.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// 2 storages x 50 folders x 20 subfolders x 50 files.
constexpr int kStorages = 2, kFolders = 50, kSubfolders = 20, kFiles = 50;
// 2 × 50 × 20 × 50 = 100,000 files.
constexpr int kFileCount = kStorages * kFolders * kSubfolders * kFiles;
QString g_root;

// Builds root/Storage s/Folder f/Album g and fills each album with files named with five
// zero-padded digits, for example IMG_00007.jpg.
void MakeFixture(const QString& root) {
  const QByteArray bytes(100, 'x');
  for (int s = 0; s < kStorages; ++s)
    for (int f = 0; f < kFolders; ++f)
      for (int g = 0; g < kSubfolders; ++g) {
        const QString folder = QStringLiteral("%1/Storage %2/Folder %3/Album %4").arg(root).arg(s).arg(f).arg(g);
        QDir().mkpath(folder);
        for (int i = 0; i < kFiles; ++i) {
          QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
          // File i gets i bytes, so sizes run from 0 to 49 bytes. This stays within the 100-byte
          // buffer, and the sizes differ from file to file.
          if (file.open(QIODevice::WriteOnly)) file.write(bytes.constData(), i);
        }
      }
}

// Callers call SelectedDevice() right after, so GetDevice(0) is called here before the manager is
// returned.
std::unique_ptr<sl::TPortableDeviceManager> OpenManager() {
  auto manager =
      std::make_unique<sl::TPortableDeviceManager>(std::make_shared<sl::TFolderDeviceBackend>(QStringList{g_root}));
  manager->GetDevice(0);
  return manager;
}

// The walk alone, as the window does it when a device is selected.
void BM_WalkTree(benchmark::State& state) {
  // The manager is built outside the timed loop, so only Refresh and ObjectCount are measured.
  auto manager = OpenManager();
  sl::TPortableDeviceContent* content = manager->SelectedDevice()->Content();
  for (auto _ : state) {
    if (!content->Refresh()) state.SkipWithError("walk failed");
    benchmark::DoNotOptimize(content->ObjectCount());
  }
  // Items are objects per walk, read after the loop from the last Refresh.
  state.SetItemsProcessed(state.iterations() * content->ObjectCount());
  state.counters["objects"] = content->ObjectCount();
}
BENCHMARK(BM_WalkTree)->Unit(benchmark::kMillisecond);

// The walk and then, for every object, what a listing or the copy run asks.
void BM_WalkAndReadProperties(benchmark::State& state) {
  auto manager = OpenManager();
  sl::TPortableDeviceContent* content = manager->SelectedDevice()->Content();
  for (auto _ : state) {
    // Each iteration walks the tree again before reading properties, so the time covers both.
    content->Refresh();
    quint64 total = 0;
    for (int i = 0; i < content->ObjectCount(); ++i) {
      sl::TPortableDeviceObject* object = content->GetObject(i);
      benchmark::DoNotOptimize(object->ObjectType());
      benchmark::DoNotOptimize(object->Path());
      benchmark::DoNotOptimize(object->LastWriteTime());
      total += object->Size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * content->ObjectCount());
}
BENCHMARK(BM_WalkAndReadProperties)->Unit(benchmark::kMillisecond);

// The second field of /proc/self/statm is the number of resident pages. It is scaled to KiB by the
// page size; for example, 4096-byte pages give 4 KiB per page. An unreadable file or too few
// fields give 0.
long ResidentKiB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void ReportOnce() {
  // The resident-size difference from here to after Refresh is reported as the memory held by the
  // tree. It also includes the manager and backend.
  const long before = ResidentKiB();
  QElapsedTimer timer;
  timer.start();
  auto manager = OpenManager();
  sl::TPortableDeviceContent* content = manager->SelectedDevice()->Content();
  content->Refresh();
  const double ours = timer.nsecsElapsed() / 1e9;
  const long after = ResidentKiB();
  const int objects = content->ObjectCount();

  QProcess find;
  timer.restart();
  // find prints size, modification time and path, one line per entry, for the root and every
  // folder as well as every file.
  find.start(QStringLiteral("find"), {g_root, QStringLiteral("-printf"), QStringLiteral("%s %T@ %p\\n")});
  find.waitForFinished(600000);
  const double peer = timer.nsecsElapsed() / 1e9;
  // Counting newlines gives the number of entries find visited.
  const qsizetype lines = find.readAllStandardOutput().count('\n');

  rusage usage{};
  // ru_maxrss is the process peak in KiB on Linux; the printf divides it by 1024 to get MiB.
  getrusage(RUSAGE_SELF, &usage);
  printf(
      "\nwalk of %d objects (%d files): %.0f ms, %.0f objects/s; memory held by the tree %.1f MiB "
      "(%.0f bytes per object); peak resident %.1f MiB\n",
      objects, kFileCount, ours * 1000, objects / ours, (after - before) / 1024.0, (after - before) * 1024.0 / objects,
      usage.ru_maxrss / 1024.0);
  printf("find(1) with sizes and times over the same %lld entries: %.0f ms; our walk takes %.2fx its time\n",
         static_cast<long long>(lines), peer * 1000, ours / peer);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  g_root = dir.path() + QStringLiteral("/Phone");
  MakeFixture(g_root);
  benchmark::Initialize(&argc, argv);
  ReportOnce();  // first, so that the peak memory is the walk's own
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

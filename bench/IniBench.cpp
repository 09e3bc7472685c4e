// Reads and writes a settings file of 100,000 entries, next to python3's configparser on
// the same content.
#include "common/IniFileUtils.h"
#include "PythonPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// 1000 sections × 100 entries is 100,000 entries.
constexpr int kSections = 1000;
constexpr int kEntriesPerSection = 100;
QString g_file;

void MakeFixture(const QString& path) {
  // Every entry is added to one object, and a single UpdateFile call writes the file.
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(path, true);
  for (int s = 0; s < kSections; ++s)
    for (int e = 0; e < kEntriesPerSection; ++e)
      ini.WriteString(QStringLiteral("Section%1").arg(s), QStringLiteral("Entry%1").arg(e),
                      QStringLiteral("Value %1 of section %2 with some text").arg(e).arg(s));
  ini.UpdateFile();
}

void BM_ReadFile(benchmark::State& state) {
  for (auto _ : state) {
    const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(g_file);
    // Reads the last entry written, Section999/Entry99. Items are counted as every entry, because
    // each iteration opens the whole file.
    benchmark::DoNotOptimize(ini.ReadString("Section999", "Entry99"));
  }
  state.SetItemsProcessed(state.iterations() * kSections * kEntriesPerSection);
}
BENCHMARK(BM_ReadFile)->Unit(benchmark::kMillisecond);

void BM_ReadModifyWrite(benchmark::State& state) {
  // The copy is made once, and every iteration reads it, changes one entry and writes it back.
  const QString copy = g_file + QStringLiteral(".rw");
  QFile::copy(g_file, copy);
  for (auto _ : state) {
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(copy, false);
    ini.WriteString("Section500", "Entry50", "changed");
    ini.UpdateFile();
  }
  state.SetItemsProcessed(state.iterations() * kSections * kEntriesPerSection);
}
BENCHMARK(BM_ReadModifyWrite)->Unit(benchmark::kMillisecond);

void BM_LookupEveryEntry(benchmark::State& state) {
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(g_file);
  QStringList sections, entries;
  // Section and entry names are built in a different letter case from those MakeFixture writes.
  for (int s = 0; s < kSections; ++s) sections << QStringLiteral("section%1").arg(s);
  for (int e = 0; e < kEntriesPerSection; ++e) entries << QStringLiteral("ENTRY%1").arg(e);
  for (auto _ : state)
    for (const QString& section : sections)
      for (const QString& entry : entries) benchmark::DoNotOptimize(ini.ReadString(section, entry));
  state.SetItemsProcessed(state.iterations() * kSections * kEntriesPerSection);
}
BENCHMARK(BM_LookupEveryEntry)->Unit(benchmark::kMillisecond);

// Reading the file, changing one entry and writing it, as a program saving its settings.
double TimeOurs() {
  const QString copy = g_file + QStringLiteral(".ours");
  // QFile::copy does not overwrite an existing file, so an old copy is removed first.
  QFile::remove(copy);
  QFile::copy(g_file, copy);
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < 5; ++i) {
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(copy, false);
    ini.WriteString(QStringLiteral("Section500"), QStringLiteral("Entry50"), QStringLiteral("changed %1").arg(i));
    ini.UpdateFile();
  }
  // Divides by 5e9 (five runs × 1e9 ns per second) to get mean seconds per run.
  return timer.nsecsElapsed() / 5e9;
}

double TimePython() {
  // Same cycle in Python, five times. optionxform = str keeps the key case, and strict=False
  // accepts repeated sections or keys. It reads and writes UTF-16 with CRLF line ends and writes
  // to a separate ".py" file, so the input stays unchanged between loops.
  const char* script =
      "import configparser, sys, time\n"
      "t = time.perf_counter()\n"
      "for i in range(5):\n"
      "    c = configparser.ConfigParser(interpolation=None, strict=False)\n"
      "    c.optionxform = str\n"
      "    c.read(sys.argv[1], encoding='utf-16')\n"
      "    c['Section500']['Entry50'] = 'changed %d' % i\n"
      "    with open(sys.argv[1] + '.py', 'w', encoding='utf-16', newline='\\r\\n') as f:\n"
      "        c.write(f)\n"
      "print((time.perf_counter() - t) / 5)\n";
  return RunPythonSeconds(QString::fromLatin1(script), {g_file});
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  g_file = dir.path() + QStringLiteral("/big.ini");
  MakeFixture(g_file);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double ours = TimeOurs();
  const double python = TimePython();
  // The ratio is python / ours, so values above 1 mean TUnicodeIniFile is faster; it prints 0 when
  // the Python time is not positive.
  printf("\nread, change and write of %d entries: TUnicodeIniFile %.1f ms, python3 configparser %.1f ms, ratio %.2fx faster\n",
         kSections * kEntriesPerSection, ours * 1000, python * 1000, python > 0 ? python / ours : 0.0);
  return 0;
}

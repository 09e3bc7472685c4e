// Matches 1,000,000 file names against a typical mask list and against a 30-star mask,
// next to POSIX fnmatch(3) on the same names and masks. The 30-star mask must stay within
// a small factor of the typical list, also on names made to force backtracking.
#include "common/TextFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fnmatch.h>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kNames = 1000000;
// Masks in the filter list are separated by '|'. The fnmatch list has the same six masks but
// writes IMG*.* where this one has IMG*.
const char* const kTypicalList = "*.jpg|*.jpeg|*.png|*.heic|*.mp4|IMG*";
const char* const kTypicalFnmatch[] = {"*.jpg", "*.jpeg", "*.png", "*.heic", "*.mp4", "IMG*.*"};

std::vector<QString> g_names;      // ordinary file names
std::vector<QString> g_hostile;    // long runs of "a" against "*a*a*...*b"
std::vector<QByteArray> g_names8;  // the same as UTF-8 for fnmatch
std::vector<QByteArray> g_hostile8;

// 29 "*a" groups and a final "*b" give "*a*a…*a*b": 30 stars, 60 characters.
QString ThirtyStarMask() {
  QString mask;
  for (int i = 0; i < 29; ++i) mask += QStringLiteral("*a");
  return mask + QStringLiteral("*b");  // 30 groups of "*"
}

void MakeNames() {
  std::mt19937 random(4);
  // One stem is not ASCII, so the UTF-8 copies for fnmatch differ in bytes from a Latin-1 reading.
  const QStringList stems = {"IMG_", "DSC", "VID_", "Screenshot_", "document ", "Zwölf-", "scan", "README"};
  const QStringList extensions = {".jpg", ".JPG", ".jpeg", ".png", ".mp4", ".pdf", ".txt", "", ".heic", ".tar.gz"};
  g_names.reserve(kNames);
  g_hostile.reserve(kNames);
  // The fixed seed 4 gives the same million names every run. A name is stem + number + extension,
  // for example "IMG_" + "12345" + ".jpg".
  for (int i = 0; i < kNames; ++i) {
    QString name = stems[int(random() % stems.size())] + QString::number(random() % 100000000) +
                   extensions[int(random() % extensions.size())];
    g_names.push_back(name);
    // Hostile names are 40 to 63 'a' characters followed by ".txt". They hold no 'b', so the
    // 30-star mask can never match them, and a matcher that backtracks tries many ways to split
    // the a's among the stars.
    g_hostile.push_back(QString(40 + int(random() % 24), u'a') + QStringLiteral(".txt"));
  }
  // The UTF-8 vectors are built from the finished QString vectors, so entry i of each pair is the
  // same name.
  for (const QString& name : g_names) g_names8.push_back(name.toUtf8());
  for (const QString& name : g_hostile) g_hostile8.push_back(name.toUtf8());
}

int CountFilter(const sl::TTextFilter& filter, const std::vector<QString>& names) {
  int passed = 0;
  // Each boolean result adds 0 or 1, so the count is the number of names that pass.
  for (const QString& name : names) passed += filter.MatchesFilter(name);
  return passed;
}

// Stops at the first matching pattern, so each name counts at most once, as in the filter's list.
// FNM_CASEFOLD lets *.jpg also match ".JPG".
int CountFnmatch(const std::vector<const char*>& patterns, const std::vector<QByteArray>& names) {
  int passed = 0;
  for (const QByteArray& name : names)
    for (const char* pattern : patterns)
      if (fnmatch(pattern, name.constData(), FNM_CASEFOLD) == 0) {
        ++passed;
        break;
      }
  return passed;
}

sl::TTextFilter TypicalFilter() {
  sl::TTextFilter filter(true, true);
  filter.SetMode(sl::fmInclude);
  filter.SetFilter(QString::fromLatin1(kTypicalList));
  return filter;
}

// A plain (not file-name) filter, so that no ".*" is appended to the 30 groups.
sl::TTextFilter StarFilter() {
  sl::TTextFilter filter(false, true);
  filter.SetMode(sl::fmInclude);
  filter.SetFilter(ThirtyStarMask());
  return filter;
}

// The same six patterns as a vector of C strings, the form CountFnmatch takes.
const std::vector<const char*> kTypicalPatterns(std::begin(kTypicalFnmatch), std::end(kTypicalFnmatch));

void BM_TypicalList(benchmark::State& state) {
  const sl::TTextFilter filter = TypicalFilter();
  // The filter is built outside the loop, so only matching is timed.
  for (auto _ : state) benchmark::DoNotOptimize(CountFilter(filter, g_names));
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_TypicalList)->Unit(benchmark::kMillisecond);

void BM_TypicalList_Fnmatch(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CountFnmatch(kTypicalPatterns, g_names8));
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_TypicalList_Fnmatch)->Unit(benchmark::kMillisecond);

void BM_ThirtyStars(benchmark::State& state) {
  const sl::TTextFilter filter = StarFilter();
  for (auto _ : state) benchmark::DoNotOptimize(CountFilter(filter, g_names));
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_ThirtyStars)->Unit(benchmark::kMillisecond);

void BM_ThirtyStars_Fnmatch(benchmark::State& state) {
  // The QByteArray holds the mask bytes for as long as `patterns` points at them.
  const QByteArray mask = ThirtyStarMask().toUtf8();
  const std::vector<const char*> patterns{mask.constData()};
  for (auto _ : state) benchmark::DoNotOptimize(CountFnmatch(patterns, g_names8));
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_ThirtyStars_Fnmatch)->Unit(benchmark::kMillisecond);

void BM_ThirtyStarsHostileNames(benchmark::State& state) {
  const sl::TTextFilter filter = StarFilter();
  for (auto _ : state) benchmark::DoNotOptimize(CountFilter(filter, g_hostile));
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_ThirtyStarsHostileNames)->Unit(benchmark::kMillisecond);

void BM_ThirtyStarsHostileNames_Fnmatch(benchmark::State& state) {
  const QByteArray mask = ThirtyStarMask().toUtf8();
  const std::vector<const char*> patterns{mask.constData()};
  for (auto _ : state) benchmark::DoNotOptimize(CountFnmatch(patterns, g_hostile8));
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_ThirtyStarsHostileNames_Fnmatch)->Unit(benchmark::kMillisecond);

// One run of `work`, in seconds; unlike the benchmarks, the summary below is not repeated.
double Seconds(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  MakeNames();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  // Each figure in the summary comes from a single pass after the benchmarks.
  const sl::TTextFilter filter = TypicalFilter();
  const sl::TTextFilter stars30 = StarFilter();
  const QByteArray mask8 = ThirtyStarMask().toUtf8();
  const double typical = Seconds([&] { CountFilter(filter, g_names); });
  const double typicalFn = Seconds([&] { CountFnmatch(kTypicalPatterns, g_names8); });
  const double stars = Seconds([&] { CountFilter(stars30, g_names); });
  // The one-pattern vector is built inside each timed lambda, so its construction is part of the
  // measured time.
  const double starsFn = Seconds([&] { CountFnmatch({mask8.constData()}, g_names8); });
  const double hostile = Seconds([&] { CountFilter(stars30, g_hostile); });
  const double hostileFn = Seconds([&] { CountFnmatch({mask8.constData()}, g_hostile8); });
  // The ratio is fnmatch time / filter time, so values above 1 mean the filter is faster.
  printf("\n%d names: typical list %.0f ms (fnmatch %.0f ms, ratio %.2f), 30-star mask %.0f ms (fnmatch %.0f ms)\n",
         kNames, typical * 1e3, typicalFn * 1e3, typicalFn / typical, stars * 1e3, starsFn * 1e3);
  // Both ratios divide by the typical list's time; for example, 1.5x means the 30-star mask took
  // half as long again.
  printf("30-star mask on hostile names %.0f ms (fnmatch %.0f ms): %.2fx the typical list (ordinary names %.2fx)\n",
         hostile * 1e3, hostileFn * 1e3, hostile / typical, stars / typical);
  return 0;
}

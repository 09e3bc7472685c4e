// sltool expand: the placeholder expansions the tools perform themselves. Without options
// the date and time expansion; --path the folder expansion alone; --volume the volume and
// environment expansion, which ends with the date and time expansion.
#include "common/PlaceHolders.h"
#include "platform/Clock.h"
#include "sltool/Command.h"

namespace {

// "Now" as given on the command line.
class FixedClock final : public platform::Clock {
public:
  // Every call returns the same moment, so all placeholders in one run expand against one time.
  explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
  QDateTime Now() const override { return m_now; }

private:
  QDateTime m_now;
};

int RunExpand(const QStringList& args) {
  const QString name = QStringLiteral("expand");
  QDateTime now;
  int counter = 0;
  bool path = false;
  std::optional<QString> volume;
  std::optional<QString> text;
  // Options may come in any order. An option that needs a value but is the last argument gets no
  // value and falls through to the branches below.
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == QStringLiteral("--now") && hasValue) {
      now = QDateTime::fromString(args[++i], QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
      if (!now.isValid()) {
        sltool::PrintError(QStringLiteral("sltool expand: \"%1\" is not a time like 2024-12-30T08:15:00").arg(args[i]));
        return 2;
      }
    } else if (arg == QStringLiteral("--counter") && hasValue) {
      bool ok = false;
      counter = args[++i].toInt(&ok);
      if (!ok) {
        sltool::PrintError(QStringLiteral("sltool expand: \"%1\" is not a number").arg(args[i]));
        return 2;
      }
    } else if (arg == QStringLiteral("--path")) {
      path = true;
    } else if (arg == QStringLiteral("--volume") && hasValue) {
      volume = args[++i];
    } else if (!text && (!arg.startsWith(QStringLiteral("--")) || i + 1 == args.size())) {
      text = arg;
    } else {
      return sltool::UsageError(name);
    }
  }
  if (!text) return sltool::UsageError(name);

  // The clock lives in this function's scope because SetClock keeps only its address. It is unset
  // again before the function returns.
  std::optional<FixedClock> fixed;
  if (now.isValid()) {
    fixed.emplace(now);
    platform::SetClock(&*fixed);
  }
  QString result = *text;
  // --path runs first. Then --volume does the volume expansion, which includes the date and time.
  // Without --volume, the date and time expansion runs only when --path was not given.
  if (path) result = sl::ExpandPath(result);
  if (volume)
    result = sl::ExpandVolume(result, *volume, counter);
  else if (!path)
    result = sl::ExpandDateTime(result, counter);
  if (fixed) platform::SetClock(nullptr);
  sltool::Print(result);
  return 0;
}

}  // namespace

SLTOOL_COMMAND(expand, QStringLiteral("expand"),
               QStringLiteral("expand [--now YYYY-MM-DDTHH:MM:SS] [--counter N] [--path] [--volume NAME] TEXT"),
               RunExpand);

// Composes a message with a large binary and a large text attachment, next to python3's
// email package composing the same message.
#include "mail/MimeMessage.h"
#include "PythonPeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Attachment paths, set in main before any composing.
QString g_binary, g_text;

sl::TMessageContent Content() {
  sl::TMessageContent content;
  content.contentType = sl::ctUtf8;
  // Body, sender and subject contain non-ASCII characters, so they need encoding.
  content.body = {QStringLiteral("Bericht im Anhang – ✓")};
  content.from = {QStringLiteral("Jörg"), QStringLiteral("j@example.org")};
  // One recipient, with an empty display name.
  content.to = {{QString(), QStringLiteral("a@example.org")}};
  content.subject = QStringLiteral("Große Anhänge");
  // The text attachment's path carries a "|text/plain" suffix; the Python peer also marks its text
  // part as text/plain.
  content.attachments = {g_binary, g_text + QStringLiteral("|text/plain")};
  return content;
}

void BM_ComposeLargeMessage(benchmark::State& state) {
  const sl::TMessageContent content = Content();
  // Counts the bytes of each composed message, not the 16 MiB of input, so the rate reflects the
  // encoded output.
  qint64 bytes = 0;
  for (auto _ : state) {
    const QByteArray message = sl::ComposeMessage(content);
    bytes += message.size();
    benchmark::DoNotOptimize(message.constData());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ComposeLargeMessage)->Unit(benchmark::kMillisecond);

double TimeOurs() {
  const sl::TMessageContent content = Content();
  QElapsedTimer timer;
  timer.start();
  // Five compositions; dividing by 5e9 gives the mean in seconds.
  for (int i = 0; i < 5; ++i) benchmark::DoNotOptimize(sl::ComposeMessage(content).size());
  return timer.nsecsElapsed() / 5e9;
}

double TimePython() {
  // The script reads both files once, before its timer starts, then composes and serializes the
  // message five times.
  const char* script =
      "import sys, time\n"
      "from email.message import EmailMessage\n"
      "binary = open(sys.argv[1], 'rb').read(); text = open(sys.argv[2], 'rb').read()\n"
      "t = time.perf_counter()\n"
      "for i in range(5):\n"
      "    m = EmailMessage()\n"
      "    m['From'] = 'Jörg <j@example.org>'; m['To'] = 'a@example.org'; m['Subject'] = 'Große Anhänge'\n"
      "    m.set_content('Bericht im Anhang – ✓', cte='8bit')\n"
      "    m.add_attachment(binary, maintype='application', subtype='octet-stream', filename='blob.bin')\n"
      "    m.add_attachment(text, maintype='text', subtype='plain', filename='big.txt', cte='8bit')\n"
      "    m.as_bytes()\n"
      "print((time.perf_counter() - t) / 5)\n";
  // The script is decoded with fromUtf8 because its literals contain non-ASCII characters.
  return RunPythonSeconds(QString::fromUtf8(script), {g_binary, g_text});
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  g_binary = dir.filePath(QStringLiteral("blob.bin"));
  g_text = dir.filePath(QStringLiteral("big.txt"));
  // 8 << 20 is 8 MiB. fillRange writes size / 4 quint32 words, which covers the buffer exactly,
  // and seed 7 gives the same bytes each run.
  QByteArray binary(8 << 20, '\0');
  QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(binary.data()), binary.size() / 4);
  QByteArray text;
  while (text.size() < (8 << 20)) text += "2026-12-12 13:40:00 copied /home/user/Documents/file.txt (12 KB)\n";
  QFile binaryFile(g_binary), textFile(g_text);
  // If either fixture cannot be created, main exits with 1 before any benchmark runs.
  if (!binaryFile.open(QIODevice::WriteOnly) || !textFile.open(QIODevice::WriteOnly)) return 1;
  binaryFile.write(binary);
  textFile.write(text);
  // Both files are closed, so their data is flushed before the composing code opens them.
  binaryFile.close();
  textFile.close();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const double ours = TimeOurs();
  const double python = TimePython();
  printf(
      "\ncompose 8 MB binary + 8 MB text attachment: ComposeMessage %.1f ms, python3 email %.1f ms, ratio %.2fx "
      "faster\n",
      ours * 1000, python * 1000, python > 0 ? python / ours : 0.0);
  return 0;
}

/*
 * Checks the sltool cipher command against the sl::EncryptString and sl::DecryptString library
 * calls, so a value written by either side reads back on the other. It covers an optional length
 * argument that caps the enciphered text, and undecipherable input that still exits 0 with an
 * empty line. It also covers usage errors that exit 2, and text read from standard input when the
 * argument is "-".
 */
#include "common/Crypt.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sltest;

namespace {

RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

TEST(SltoolCipher, EncryptDecryptAndLength) {
  const RunResult encrypted = Sltool({"cipher", "encrypt", "Kennwort ä"});
  ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err.constData();
  // The tool prints the enciphered value with a line end; trimmed() strips it before the value is
  // passed on.
  const QString value = QString::fromUtf8(encrypted.out).trimmed();
  EXPECT_EQ(sl::DecryptString(value), QStringLiteral("Kennwort ä"));  // the library reads what the tool wrote
  EXPECT_EQ(Sltool({"cipher", "decrypt", value}).out, "Kennwort ä\n");
  EXPECT_EQ(Sltool({"cipher", "decrypt", sl::EncryptString(QStringLiteral("from library"))}).out, "from library\n");

  const QString longText(300, u'k');
  // A length of 400 keeps all 300 characters, while the length 3 below cuts "abcdefgh" to "abc".
  const QString longValue = QString::fromUtf8(Sltool({"cipher", "encrypt", longText, "400"}).out).trimmed();
  EXPECT_EQ(QString::fromUtf8(Sltool({"cipher", "decrypt", longValue}).out), longText + u'\n');
  const QString cut = QString::fromUtf8(Sltool({"cipher", "encrypt", "abcdefgh", "3"}).out).trimmed();
  EXPECT_EQ(Sltool({"cipher", "decrypt", cut}).out, "abc\n");
}

TEST(SltoolCipher, UndecipherableGivesEmptyLineAndBadArgumentsUsage) {
  const RunResult garbage = Sltool({"cipher", "decrypt", "not~ascii85"});
  // Undecipherable text is not an error: the command exits 0 and prints an empty line.
  EXPECT_EQ(garbage.exitCode, 0);
  EXPECT_EQ(garbage.out, "\n");
  for (const QStringList& args :
       {QStringList{"cipher"}, QStringList{"cipher", "encrypt"}, QStringList{"cipher", "encrypt", "x", "zero"},
        QStringList{"cipher", "decrypt", "a", "b"}}) {
    const RunResult wrong = Sltool(args);
    EXPECT_EQ(wrong.exitCode, 2) << args.join(u' ').toStdString();
    EXPECT_TRUE(wrong.err.contains("usage:") || wrong.err.contains("length"));
  }
}

TEST(SltoolCipher, TextFromStandardInput) {
  // Only the first line of standard input is enciphered; "next line" is dropped, as the decrypted
  // value shows.
  const RunResult encrypted = RunProgram(BinaryPath("sltool"), {"cipher", "encrypt", "-"}, "Kennwort ä\nnext line\n");
  ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err.constData();
  const QByteArray value = encrypted.out.trimmed();
  EXPECT_EQ(sl::DecryptString(QString::fromLatin1(value)), QStringLiteral("Kennwort ä"));
  EXPECT_EQ(RunProgram(BinaryPath("sltool"), {"cipher", "decrypt", "-"}, value + "\n").out, "Kennwort ä\n");
  EXPECT_EQ(Sltool({"cipher", "encrypt", "-"}).exitCode, 2);  // nothing on standard input
  EXPECT_TRUE(Sltool({"cipher"}).err.contains("visible to other users"));
}

}  // namespace

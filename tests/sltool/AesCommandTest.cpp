/*
 * Runs the sltool binary's aes command in child processes and checks round trips, exit codes and
 * leftover files. Each case encrypts a file written into the test home, decrypts it with a given
 * mode and compares the bytes. Failures must exit 1 and leave no output file, while malformed
 * command lines exit 2. Passwords come from the command line, an environment variable or standard
 * input, and each source must decrypt what any other produced.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace sltest;

namespace {

// Starts the sltool binary found by BinaryPath with these arguments; every check below runs in its
// own new process.
RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

TEST(SltoolAes, EncryptDecryptVerifyAndModes) {
  QByteArray plain;
  // 200000 bytes whose pattern shifts by one every 256 bytes through the i / 256 term, so the data
  // does not repeat every 256 bytes.
  for (int i = 0; i < 200000; ++i) plain.append(char(i * 7 + i / 256));
  const QString in = WriteFile("plain.bin", plain);
  const QString home = HomeFolder();
  struct Case {
    QString password;
    QStringList modeArgs;
    int decryptMode;
  } cases[] = {{"short", {}, 1}, {QString(32, u'p'), {}, 2}, {QString(48, u'p'), {}, 3}, {"short", {"--mode", "3"}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.size());
    const QString out = home + "/enc.bin";
    ASSERT_EQ(
        Sltool(QStringList{"aes", "encrypt", "--password", c.password} + c.modeArgs + QStringList{in, out}).exitCode,
        0);
    // The ciphertext grows by a fixed amount per mode: mode 1 gives 200000 + 4 * 2 + 2 + 10 =
    // 200020 bytes, and mode 3 gives 200028.
    EXPECT_EQ(ReadFile(out).size(), plain.size() + 4 * (c.decryptMode + 1) + 2 + 10);
    const QString mode = QString::number(c.decryptMode);
    EXPECT_EQ(Sltool({"aes", "decrypt", "--password", c.password, "--mode", mode, out, home + "/dec.bin"}).exitCode, 0);
    EXPECT_EQ(ReadFile(home + "/dec.bin"), plain);
    // Decrypting to "-" instead of a file must also succeed; only the exit code is checked.
    EXPECT_EQ(Sltool({"aes", "decrypt", "--password", c.password, "--mode", mode, out, "-"}).exitCode, 0);
  }
}

TEST(SltoolAes, FailuresExitOneAndLeaveNoOutput) {
  const QString home = HomeFolder();
  const QString in = WriteFile("plain.txt", QByteArray(5000, 'x'));
  ASSERT_EQ(Sltool({"aes", "encrypt", "--password", "pw", in, home + "/enc"}).exitCode, 0);
  const QByteArray encrypted = ReadFile(home + "/enc");

  // A wrong password must fail with exit 1 and must not create the destination file.
  const RunResult wrong =
      Sltool({"aes", "decrypt", "--password", "other", "--mode", "1", home + "/enc", home + "/out"});
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_FALSE(QFile::exists(home + "/out"));

  QByteArray damaged = encrypted;
  // Flips one bit at byte 100. Decryption must then fail for both destinations and again leave no
  // file.
  damaged[100] = char(damaged[100] ^ 4);
  const QString damagedPath = WriteFile("damaged", damaged);
  EXPECT_EQ(Sltool({"aes", "decrypt", "--password", "pw", "--mode", "1", damagedPath, "-"}).exitCode, 1);
  EXPECT_EQ(Sltool({"aes", "decrypt", "--password", "pw", "--mode", "1", damagedPath, home + "/out"}).exitCode, 1);
  EXPECT_FALSE(QFile::exists(home + "/out"));
  // The file was encrypted with mode 1, so asking for mode 2 fails even with the right password.
  EXPECT_EQ(Sltool({"aes", "decrypt", "--password", "pw", "--mode", "2", home + "/enc", "-"}).exitCode, 1);
  EXPECT_EQ(Sltool({"aes", "decrypt", "--password", "pw", "--mode", "1", home + "/missing", "-"}).exitCode, 1);

  // Malformed command lines exit 2 rather than 1: no mode on decrypt, no password, mode 4, and an
  // unknown subcommand.
  for (const QStringList& args : {QStringList{"aes", "decrypt", "--password", "pw", home + "/enc", "-"},  // no mode
                                  QStringList{"aes", "encrypt", in, home + "/x"},                         // no password
                                  QStringList{"aes", "encrypt", "--password", "pw", "--mode", "4", in, home + "/x"},
                                  QStringList{"aes", "sign", "--password", "pw", in, home + "/x"}})
    EXPECT_EQ(Sltool(args).exitCode, 2) << args.join(u' ').toStdString();
}

TEST(SltoolAes, PasswordsFromTheEnvironmentOrStandardInput) {
  const QString home = HomeFolder();
  const QString in = WriteFile("plain.txt", "keep this secret\n");
  // Set in this test process so each sltool run inherits it; it is removed again after the loop.
  qputenv("SL_AES_TEST_PASSWORD", "pass word");
  const struct {
    QStringList password;
    QByteArray input;
  } ways[] = {
      {{"--password", "pass word"}, {}},
      {{"--password-env", "SL_AES_TEST_PASSWORD"}, {}},
      {{"--password-stdin"}, "pass word\n"},
      {{"--password-stdin"}, "pass word\r\nignored\n"},
  };
  // Whichever way the password came, each other way reads the result.
  for (const auto& encrypt : ways)
    for (const auto& decrypt : ways) {
      SCOPED_TRACE(encrypt.password.join(u' ').toStdString() + " / " + decrypt.password.join(u' ').toStdString());
      // Removes the previous result so that a stale dec.txt from an earlier pair cannot pass the
      // comparison.
      QFile::remove(home + "/dec.txt");
      // The last way feeds "pass word\r\nignored\n". Because it decrypts what the other ways
      // wrote, only the first line, without its CR LF, serves as the password.
      const RunResult enc =
          RunProgram(BinaryPath("sltool"),
                     QStringList{"aes", "encrypt"} + encrypt.password + QStringList{in, home + "/e"}, encrypt.input);
      ASSERT_EQ(enc.exitCode, 0) << enc.err.constData();
      const RunResult dec = RunProgram(
          BinaryPath("sltool"),
          QStringList{"aes", "decrypt", "--mode", "1"} + decrypt.password + QStringList{home + "/e", home + "/dec.txt"},
          decrypt.input);
      ASSERT_EQ(dec.exitCode, 0) << dec.err.constData();
      EXPECT_EQ(ReadFile(home + "/dec.txt"), "keep this secret\n");
    }
  qunsetenv("SL_AES_TEST_PASSWORD");
  // No password where one was promised, or two ways at once.
  for (const QStringList& args :
       {QStringList{"aes", "encrypt", "--password-env", "SL_AES_TEST_PASSWORD", in, home + "/x"},
        QStringList{"aes", "encrypt", "--password-stdin", in, home + "/x"},
        QStringList{"aes", "encrypt", "--password", "pw", "--password-stdin", in, home + "/x"}}) {
    // With the variable unset, standard input empty, or two sources named at once, sltool must
    // exit 2 before it creates the destination.
    const RunResult run = Sltool(args);
    EXPECT_EQ(run.exitCode, 2) << args.join(u' ').toStdString();
    EXPECT_FALSE(QFile::exists(home + "/x"));
  }
  // Running a bare "aes" prints usage text that warns against passing --password P.
  EXPECT_TRUE(Sltool({"aes"}).err.contains("--password P is visible to other users"));
}

}  // namespace

#pragma once
// Password-based stream encryption in the WinZip AES layout (AE-1/AE-2 data): a random
// salt, a two-byte password verification value, the data encrypted with AES in counter
// mode, and a ten-byte HMAC-SHA1 authentication code. Keys come from PBKDF2-HMAC-SHA1
// with 1000 iterations.
#include "common/FileProgress.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace sl {

enum TOpResult { orOk = 0, orError = 1, orUserBreak = 2 };

// Asked after every block; true cancels the operation.
using TCancelPredicate = std::function<bool()>;

// Key, cipher and authentication state of one stream, and the transfer buffer.
class TCrypt {
public:
  static constexpr int MaxPasswordLength = 128;
  static constexpr int TrailerSize = 10;
  static constexpr int VerifierSize = 2;
  static constexpr int DefaultBufSize = 64 * 1024;

  // mode 1..3 (AES-128, -192, -256) is used as given; any other value chooses the mode
  // from the password length: below 32 bytes 1, below 48 bytes 2, else 3. Only the first
  // 128 bytes of the password count.
  TCrypt(const QByteArray& password, int mode, int bufSize);
  virtual ~TCrypt();
  TCrypt(const TCrypt&) = delete;
  TCrypt& operator=(const TCrypt&) = delete;

  int KeyMode() const { return m_mode; }
  bool FixedKey() const { return m_fixedKey; }
  int BufSize() const { return m_bufSize; }
  // A pause event, not owned: every block of a stream operation waits until it is set.
  TEvent* Event() const { return m_event; }
  void SetEvent(TEvent* event) { m_event = event; }

  static int SaltLength(int mode) { return 4 * (mode + 1); }  // 8, 12, 16
  static int KeyLength(int mode) { return 8 * (mode + 1); }   // 16, 24, 32
  static int ModeForPasswordLength(qsizetype length) { return length < 32 ? 1 : length < 48 ? 2 : 3; }
  int GetHeaderSize() const { return SaltLength(m_mode) + VerifierSize; }
  int GetTrailerSize() const { return TrailerSize; }

  // Counter-mode encryption in place, then authentication of the ciphertext. Runs of any
  // length may follow each other: the key-stream position carries over.
  void EncryptBlock(char* buffer, qint64 bLen);
  // Authentication of the ciphertext, then decryption in place.
  void DecryptBlock(char* buffer, qint64 bLen);

protected:
  // Derives keys and verification value from the password and salt and resets the cipher
  // and authentication state. False for a password or mode the format cannot take.
  bool InitKey(const unsigned char* salt, unsigned char verifier[VerifierSize]);
  // The first ten bytes of the HMAC so far.
  void FinishCode(unsigned char code[TrailerSize]);
  char* Buffer() { return m_buffer.data(); }

private:
  struct TCryptCtx;
  void Crypt(unsigned char* data, size_t length);

  std::vector<unsigned char> m_pwd;
  int m_mode;
  bool m_fixedKey;
  int m_bufSize;
  std::vector<char> m_buffer;
  std::unique_ptr<TCryptCtx> m_ctx;
  TEvent* m_event = nullptr;
};

class TEncryption : public TCrypt {
public:
  explicit TEncryption(const QByteArray& password, int mode = 0, int bufSize = DefaultBufSize);
  // The password in the ANSI code page.
  explicit TEncryption(const QString& password, int mode = 0, int bufSize = DefaultBufSize);

  const TFileProgressEvent& OnProgress() const { return m_onProgress; }
  void SetOnProgress(TFileProgressEvent handler) { m_onProgress = std::move(handler); }

  // Reads sSource to its end and writes header, encrypted data and code to sDest.
  TOpResult EncryptStreamEx(QIODevice* sSource, QIODevice* sDest, bool speedLimit = false,
                            const TCancelPredicate& cancelEncryption = {});
  bool EncryptStream(QIODevice* sSource, QIODevice* sDest, bool speedLimit = false);
  // Reads sLength bytes of encrypted data (header, data, code) from sSource's current
  // position; sDest may be null to verify only. Wrong password: orError before anything
  // is written; damaged data: orError after all data has been written.
  TOpResult DecryptStreamEx(QIODevice* sSource, QIODevice* sDest, qint64 sLength, bool speedLimit = false,
                            const TCancelPredicate& cancelDecryption = {});
  bool DecryptStream(QIODevice* sSource, QIODevice* sDest, qint64 sLength, bool speedLimit = false);

  // Block level, for callers that frame the data themselves: WriteHeader draws a new
  // salt and sets up the key; ReadHeader is false for a wrong password or a short read;
  // ReadTrailer is false when the code differs. These raise nothing either.
  bool WriteHeader(QIODevice* sDest);
  bool WriteTrailer(QIODevice* sDest);
  bool ReadHeader(QIODevice* sSource);
  bool ReadTrailer(QIODevice* sSource);

private:
  TFileProgressEvent m_onProgress;
};

}  // namespace sl

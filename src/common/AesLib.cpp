/*
 * Implements the password-based stream encryption on OpenSSL. InitKey derives an AES key, an
 * HMAC-SHA1 key and the verification value from password and salt with PBKDF2. Crypt builds
 * counter mode by encrypting little-endian block counters with AES-ECB and XORing the result into
 * the data. EncryptBlock and DecryptBlock pair Crypt with the running HMAC, and FinishCode closes
 * that HMAC into the trailer code. TEncryption frames a whole stream: the header must be written
 * or read first, because that sets up the key, then come the data blocks, then the trailer.
 */
#include "common/AesLib.h"

#include "common/CodePages.h"
#include "common/Errors.h"

#include <QIODevice>
#include <QtEndian>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

namespace sl {
namespace {

constexpr int kIterations = 1000;
constexpr int kBlock = 16;
// Key stream is produced this many counter blocks at a time, so that AES runs over a
// batch of blocks (the AES-NI code pipelines them) instead of one block per call.
constexpr int kStreamBlocks = 256;
// How long a stream read waits for a pipe or socket that has no data yet.
constexpr int kReadWaitMs = 30000;

[[noreturn]] void Fail(const char* what) { throw ESlError(QStringLiteral("AES: %1 failed").arg(QLatin1String(what))); }

// Reads until n bytes or the end of the source; -1 on a read error.
qint64 ReadFully(QIODevice* source, char* data, qint64 n) {
  qint64 total = 0;
  while (total < n) {
    const qint64 got = source->read(data + total, n - total);
    if (got < 0) return -1;
    if (got == 0) {
      // A pipe or socket may simply have no data yet, so an empty read waits up to kReadWaitMs;
      // for a file, or after the wait times out, an empty read ends the loop with a short count.
      if (source->isSequential() && source->waitForReadyRead(kReadWaitMs)) continue;
      break;
    }
    total += got;
  }
  return total;
}

// Zero bytes count as written without calling write; the final, empty block of a stream passes
// this case.
bool WriteAll(QIODevice* dest, const char* data, qint64 n) { return n == 0 || dest->write(data, n) == n; }

// Counter mode needs only the ECB cipher, which encrypts the counter blocks; any mode other than 1
// and 2 takes AES-256.
const EVP_CIPHER* EcbCipher(int mode) {
  switch (mode) {
    case 1: return EVP_aes_128_ecb();
    case 2: return EVP_aes_192_ecb();
    default: return EVP_aes_256_ecb();
  }
}

void XorInto(unsigned char* data, const unsigned char* stream, size_t n) {
  size_t i = 0;
  // Works eight bytes at a time through memcpy, which makes no alignment demands on either buffer,
  // then handles the remaining 0 to 7 bytes singly.
  for (; i + 8 <= n; i += 8) {
    quint64 a, b;
    memcpy(&a, data + i, 8);
    memcpy(&b, stream + i, 8);
    a ^= b;
    memcpy(data + i, &a, 8);
  }
  for (; i < n; ++i) data[i] ^= stream[i];
}

}  // namespace

struct TCrypt::TCryptCtx {
  EVP_CIPHER_CTX* cipher = nullptr;
  EVP_MAC* macAlgorithm = nullptr;
  EVP_MAC_CTX* mac = nullptr;
  quint64 counter = 0;
  // Holds key stream for up to 256 blocks, that is 4,096 bytes.
  unsigned char stream[kStreamBlocks * kBlock];
  size_t streamPos = 0;  // next unused key-stream byte
  size_t streamLen = 0;  // key-stream bytes produced

  ~TCryptCtx() {
    EVP_CIPHER_CTX_free(cipher);
    EVP_MAC_CTX_free(mac);
    EVP_MAC_free(macAlgorithm);
    OPENSSL_cleanse(stream, sizeof stream);
    OPENSSL_cleanse(&counter, sizeof counter);
  }
};

// m_mode is computed from m_pwd, so m_pwd must stay declared before it. The choice uses the
// truncated length, so a 200-byte password counts as 128 bytes and gets mode 3. The buffer always
// holds at least one 16-byte block.
TCrypt::TCrypt(const QByteArray& password, int mode, int bufSize)
    : m_pwd(password.constData(), password.constData() + std::min<qsizetype>(password.size(), MaxPasswordLength)),
      m_mode(mode >= 1 && mode <= 3 ? mode : ModeForPasswordLength(static_cast<qsizetype>(m_pwd.size()))),
      m_fixedKey(mode >= 1 && mode <= 3),
      m_bufSize(std::max(bufSize, kBlock)),
      m_buffer(static_cast<size_t>(m_bufSize)),
      m_ctx(std::make_unique<TCryptCtx>()) {}

TCrypt::~TCrypt() {
  OPENSSL_cleanse(m_pwd.data(), m_pwd.size());
  OPENSSL_cleanse(m_buffer.data(), m_buffer.size());
}

bool TCrypt::InitKey(const unsigned char* salt, unsigned char verifier[VerifierSize]) {
  if (m_mode < 1 || m_mode > 3 || m_pwd.size() > MaxPasswordLength) return false;
  const int keyLength = KeyLength(m_mode);
  // Sized for the largest mode. For mode 1, keyLength is 16 and materialLength is 34: bytes 0–15
  // are the AES key, 16–31 the HMAC key and 32–33 the verifier.
  unsigned char material[2 * 32 + VerifierSize];
  const int materialLength = 2 * keyLength + VerifierSize;
  static const char kNoPassword = 0;
  const char* pwd = m_pwd.empty() ? &kNoPassword : reinterpret_cast<const char*>(m_pwd.data());
  bool ok = PKCS5_PBKDF2_HMAC(pwd, static_cast<int>(m_pwd.size()), salt, SaltLength(m_mode), kIterations, EVP_sha1(),
                              materialLength, material) == 1;

  TCryptCtx& ctx = *m_ctx;
  // The cipher context and the HMAC algorithm are created once and reused by later InitKey calls.
  // The MAC context is replaced each time, so no earlier data stays in the code.
  if (ok && !ctx.cipher) ok = (ctx.cipher = EVP_CIPHER_CTX_new()) != nullptr;
  if (ok)
    ok = EVP_EncryptInit_ex(ctx.cipher, EcbCipher(m_mode), nullptr, material, nullptr) == 1 &&
         EVP_CIPHER_CTX_set_padding(ctx.cipher, 0) == 1;
  if (ok && !ctx.macAlgorithm) ok = (ctx.macAlgorithm = EVP_MAC_fetch(nullptr, "HMAC", nullptr)) != nullptr;
  if (ok) {
    EVP_MAC_CTX_free(ctx.mac);
    ctx.mac = EVP_MAC_CTX_new(ctx.macAlgorithm);
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    ok = ctx.mac && EVP_MAC_init(ctx.mac, material + keyLength, static_cast<size_t>(keyLength), params) == 1;
  }
  if (ok) memcpy(verifier, material + 2 * keyLength, VerifierSize);
  ctx.counter = 0;
  ctx.streamPos = ctx.streamLen = 0;
  OPENSSL_cleanse(material, sizeof material);
  return ok;
}

void TCrypt::Crypt(unsigned char* data, size_t length) {
  TCryptCtx& ctx = *m_ctx;
  if (!ctx.cipher || !ctx.mac) Fail("key setup");
  while (length > 0) {
    if (ctx.streamPos == ctx.streamLen) {
      // Only as many blocks as this run needs, so short runs stay cheap.
      const size_t blocks = std::min<size_t>(kStreamBlocks, (length + kBlock - 1) / kBlock);
      memset(ctx.stream, 0, blocks * kBlock);
      // Each block holds the counter, little-endian, in its first eight bytes; the memset left the
      // other eight zero. The first block after InitKey uses counter 1.
      for (size_t b = 0; b < blocks; ++b) qToLittleEndian<quint64>(++ctx.counter, ctx.stream + b * kBlock);
      int produced = 0;
      if (EVP_EncryptUpdate(ctx.cipher, ctx.stream, &produced, ctx.stream, static_cast<int>(blocks * kBlock)) != 1 ||
          produced != static_cast<int>(blocks * kBlock))
        Fail("AES");
      ctx.streamPos = 0;
      ctx.streamLen = blocks * kBlock;
    }
    const size_t n = std::min(length, ctx.streamLen - ctx.streamPos);
    XorInto(data, ctx.stream + ctx.streamPos, n);
    ctx.streamPos += n;
    data += n;
    length -= n;
  }
}

void TCrypt::EncryptBlock(char* buffer, qint64 bLen) {
  if (bLen <= 0) return;
  auto* data = reinterpret_cast<unsigned char*>(buffer);
  Crypt(data, static_cast<size_t>(bLen));
  // The HMAC covers the ciphertext, so it is updated only after Crypt has encrypted the buffer.
  if (EVP_MAC_update(m_ctx->mac, data, static_cast<size_t>(bLen)) != 1) Fail("HMAC");
}

void TCrypt::DecryptBlock(char* buffer, qint64 bLen) {
  if (bLen <= 0) return;
  auto* data = reinterpret_cast<unsigned char*>(buffer);
  // Here the HMAC must come first, while the buffer still holds ciphertext, because Crypt then
  // overwrites it with plaintext.
  if (!m_ctx->mac || EVP_MAC_update(m_ctx->mac, data, static_cast<size_t>(bLen)) != 1) Fail("HMAC");
  Crypt(data, static_cast<size_t>(bLen));
}

void TCrypt::FinishCode(unsigned char code[TrailerSize]) {
  unsigned char full[EVP_MAX_MD_SIZE];
  size_t length = 0;
  // Only the first TrailerSize bytes of the 20-byte SHA-1 result go into the code.
  if (!m_ctx->mac || EVP_MAC_final(m_ctx->mac, full, &length, sizeof full) != 1 || length < TrailerSize) Fail("HMAC");
  memcpy(code, full, TrailerSize);
}

TEncryption::TEncryption(const QByteArray& password, int mode, int bufSize) : TCrypt(password, mode, bufSize) {}

TEncryption::TEncryption(const QString& password, int mode, int bufSize) : TCrypt(ToAnsi(password), mode, bufSize) {}

bool TEncryption::WriteHeader(QIODevice* sDest) {
  unsigned char header[16 + VerifierSize];
  const int saltLength = SaltLength(KeyMode());
  // InitKey writes the verifier right after the salt, so header ends up holding salt and verifier
  // together; for mode 3 that is 16 + 2 = 18 bytes.
  if (!sDest || RAND_bytes(header, saltLength) != 1 || !InitKey(header, header + saltLength)) return false;
  return WriteAll(sDest, reinterpret_cast<const char*>(header), saltLength + VerifierSize);
}

bool TEncryption::WriteTrailer(QIODevice* sDest) {
  // FinishCode throws ESlError when the key was never set up or OpenSSL fails; the trailer
  // functions turn that into false.
  try {
    unsigned char code[TrailerSize];
    FinishCode(code);
    return sDest && WriteAll(sDest, reinterpret_cast<const char*>(code), TrailerSize);
  } catch (...) {
    return false;
  }
}

bool TEncryption::ReadHeader(QIODevice* sSource) {
  unsigned char salt[16];
  unsigned char stored[VerifierSize];
  unsigned char derived[VerifierSize];
  const int saltLength = SaltLength(KeyMode());
  if (!sSource || ReadFully(sSource, reinterpret_cast<char*>(salt), saltLength) != saltLength) return false;
  if (!InitKey(salt, derived)) return false;
  if (ReadFully(sSource, reinterpret_cast<char*>(stored), VerifierSize) != VerifierSize) return false;
  // Only two bytes are compared, so one wrong password in 65,536 gets past this check and fails
  // only at the trailer.
  return memcmp(stored, derived, VerifierSize) == 0;
}

bool TEncryption::ReadTrailer(QIODevice* sSource) {
  try {
    unsigned char computed[TrailerSize];
    unsigned char stored[TrailerSize];
    // The code is finished before the stored one is read, and it covers all ciphertext given to
    // DecryptBlock since ReadHeader.
    FinishCode(computed);
    if (!sSource || ReadFully(sSource, reinterpret_cast<char*>(stored), TrailerSize) != TrailerSize) return false;
    return CRYPTO_memcmp(computed, stored, TrailerSize) == 0;
  } catch (...) {
    return false;
  }
}

TOpResult TEncryption::EncryptStreamEx(QIODevice* sSource, QIODevice* sDest, bool speedLimit,
                                       const TCancelPredicate& cancelEncryption) {
  try {
    if (!sSource || !WriteHeader(sDest)) return orError;
    qint64 count = 0;
    for (;;) {
      // Blocks until the pause event is set, checked once per block.
      if (TEvent* event = Event()) event->WaitFor();
      const qint64 got = ReadFully(sSource, Buffer(), BufSize());
      if (got < 0) return orError;
      count += got;
      if (m_onProgress) m_onProgress(acEncrypt, count, speedLimit);
      EncryptBlock(Buffer(), got);
      if (!WriteAll(sDest, Buffer(), got)) return orError;
      // Cancelling returns after the block was written but before the trailer, which leaves output
      // without its code.
      if (cancelEncryption && cancelEncryption()) return orUserBreak;
      // A short read means the source has ended. With a 64 KiB buffer, a 100 KiB source reads
      // 65,536 and then 36,864 bytes and stops. A source of exactly 64 KiB needs one more, empty
      // read, which encrypts and writes nothing.
      if (got < BufSize()) break;
    }
    return WriteTrailer(sDest) ? orOk : orError;
  } catch (...) {
    return orError;
  }
}

bool TEncryption::EncryptStream(QIODevice* sSource, QIODevice* sDest, bool speedLimit) {
  return EncryptStreamEx(sSource, sDest, speedLimit) == orOk;
}

TOpResult TEncryption::DecryptStreamEx(QIODevice* sSource, QIODevice* sDest, qint64 sLength, bool speedLimit,
                                       const TCancelPredicate& cancelDecryption) {
  try {
    if (sLength < GetHeaderSize() + GetTrailerSize() || !ReadHeader(sSource)) return orError;
    // Only the part between header and trailer is data: mode 3 (header 18, trailer 10) with
    // sLength 1,028 leaves 1,000 bytes.
    qint64 remaining = sLength - GetHeaderSize() - GetTrailerSize();
    qint64 count = 0;
    while (remaining > 0) {
      if (TEvent* event = Event()) event->WaitFor();
      const qint64 wanted = std::min<qint64>(BufSize(), remaining);
      if (ReadFully(sSource, Buffer(), wanted) != wanted) return orError;  // source ended early
      count += wanted;
      remaining -= wanted;
      if (m_onProgress) m_onProgress(acDecrypt, count, speedLimit);
      DecryptBlock(Buffer(), wanted);
      if (sDest && !WriteAll(sDest, Buffer(), wanted)) return orError;
      if (cancelDecryption && cancelDecryption()) return orUserBreak;
    }
    return ReadTrailer(sSource) ? orOk : orError;
  } catch (...) {
    return orError;
  }
}

bool TEncryption::DecryptStream(QIODevice* sSource, QIODevice* sDest, qint64 sLength, bool speedLimit) {
  return DecryptStreamEx(sSource, sDest, sLength, speedLimit) == orOk;
}

}  // namespace sl

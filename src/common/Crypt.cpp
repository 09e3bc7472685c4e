/*
 * Builds the built-in password from a hexadecimal key text, pads a text with a length prefix and
 * random filler, encrypts it with TEncryption and writes it as Ascii85; decryption reverses those
 * steps. Each intermediate buffer that holds a secret is wiped with OPENSSL_cleanse before it is
 * dropped. The password-less overloads only build the password from CryptKeyText, call the
 * password overloads and wipe the password afterwards.
 */
#include "common/Crypt.h"

#include "common/AesLib.h"
#include "common/CodePages.h"

#include <QBuffer>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <new>

namespace sl {
namespace {

// XORed into every byte of the key text; together with the key text it fixes the built-in
// password, so it must never change.
constexpr unsigned char kKeyMask = 0xA2;
constexpr int kCipherBufSize = 4096;
// Filler characters: the 64 codes 33 to 96.
constexpr int kFillerFirst = 33;
constexpr int kFillerCount = 64;

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Wipes a byte array that holds a secret (the array must not be shared).
void Wipe(QByteArray& bytes) {
  if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
  bytes.clear();
}

// Random printable filler of count bytes. A RAND_bytes failure is raised as bad_alloc, so callers
// see a failed generator the same way as a failed allocation.
QByteArray Filler(qsizetype count) {
  QByteArray filler(count, '\0');
  if (count > 0) {
    // Rejection-free: 256 is a multiple of 64, so the low six bits are uniform.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(filler.data()), static_cast<int>(count)) != 1)
      throw std::bad_alloc();
    for (char& c : filler) c = static_cast<char>(kFillerFirst + (static_cast<unsigned char>(c) % kFillerCount));
  }
  return filler;
}

}  // namespace

QByteArray BuildKeyPassword(const QString& keyText) {
  // Each byte takes two hex digits, so an odd length, or any character that is not a hex digit,
  // gives an empty password.
  if (keyText.size() % 2 != 0) return {};
  QByteArray masked;
  for (qsizetype i = 0; i < keyText.size(); i += 2) {
    const int high = HexDigit(keyText[i]);
    const int low = HexDigit(keyText[i + 1]);
    if (high < 0 || low < 0) return {};
    masked.append(static_cast<char>(((high << 4) | low) ^ kKeyMask));
  }
  QByteArray packed;
  // Folds each pair of masked bytes into one: even k joins the low nibbles with b's on top, odd k
  // joins the high nibbles; an unpaired last byte is dropped. E.g. a=0x3C, b=0x5A at k=0 give
  // 0xAC.
  for (qsizetype k = 0; 2 * k + 1 < masked.size(); ++k) {
    const auto a = static_cast<unsigned char>(masked[2 * k]);
    const auto b = static_cast<unsigned char>(masked[2 * k + 1]);
    packed.append(static_cast<char>(k % 2 == 0 ? ((b & 0x0F) << 4) | (a & 0x0F) : (a & 0xF0) | (b >> 4)));
  }
  Wipe(masked);
  if (packed.isEmpty()) return {};
  // The first packed byte is the password length, capped at the bytes that follow it; e.g. a first
  // byte of 200 with 10 bytes after it gives a 10-byte password.
  const qsizetype length = std::min<qsizetype>(static_cast<unsigned char>(packed[0]), packed.size() - 1);
  QByteArray password = packed.mid(1, length);
  Wipe(packed);
  return password;
}

QString Ascii85Encode(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size() / 4 * 5 + 5);
  for (qsizetype i = 0; i < bytes.size(); i += 4) {
    const qsizetype n = std::min<qsizetype>(4, bytes.size() - i);
    quint32 value = 0;
    for (qsizetype j = 0; j < 4; ++j) value = (value << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
    // Only a full group of four zero bytes becomes 'z'; a short final group of zeros is still
    // written as digits, so its length is kept.
    if (n == 4 && value == 0) {
      text.append(u'z');
      continue;
    }
    char digits[5];
    for (int d = 4; d >= 0; --d) {
      digits[d] = static_cast<char>(value % 85 + 33);
      value /= 85;
    }
    // A final group of n bytes keeps n+1 digits, e.g. one byte gives two characters and three
    // bytes give four; the digits of the zero padding are dropped.
    text.append(QLatin1String(digits, n + 1));
  }
  return text;
}

bool Ascii85Decode(const QString& text, QByteArray* bytes) {
  bytes->clear();
  bytes->reserve(text.size() / 5 * 4 + 4);
  quint64 value = 0;
  int count = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u == 'z' && count == 0) {
      bytes->append(4, '\0');
      continue;
    }
    if (u < '!' || u > 'u') return false;
    value = value * 85 + (u - 33);
    if (++count == 5) {
      if (value > 0xFFFFFFFFu) return false;
      for (int shift = 24; shift >= 0; shift -= 8) bytes->append(static_cast<char>(value >> shift));
      value = 0;
      count = 0;
    }
  }
  // A single left-over character carries no byte; the encoder never writes one, so it
  // marks a damaged or lengthened value.
  if (count == 1) return false;
  if (count >= 2) {
    const int used = count - 1;
    // The missing digits are filled with the highest digit, 84, so the top used bytes come out
    // exactly as encoded even though the encoder dropped the low digits.
    for (; count < 5; ++count) value = value * 85 + 84;
    if (value > 0xFFFFFFFFu) return false;
    for (int j = 0; j < used; ++j) bytes->append(static_cast<char>(value >> (24 - 8 * j)));
  }
  return true;
}

QString EncryptString(const QByteArray& password, const QString& text, int length) {
  if (text.isEmpty()) return {};
  QByteArray kept = ToAnsi(text.left(std::max(length, 0)));
  if (kept.size() > MaxCipherTextLength) kept.truncate(MaxCipherTextLength);
  const qsizetype s = kept.size();

  QByteArray plain;
  // Length prefix: below 223 it is one byte, s+33, so at least 33; from 223 up it is two bytes,
  // the high five bits and then the low eight, with the first byte at most 31. E.g. s=300 gives
  // the bytes 1 and 44.
  if (s < 223) {
    plain.append(static_cast<char>(s + 33));
  } else {
    plain.append(static_cast<char>((s >> 8) & 31));
    plain.append(static_cast<char>(s & 255));
  }
  plain.append(kept);
  // Filler of length-s-1 bytes makes a text with a one-byte prefix exactly length bytes long; e.g.
  // length 64 and s=10 give 1+10+53=64.
  plain.append(Filler(std::max<qsizetype>(0, length - s - 1)));
  Wipe(kept);
  if (password.isEmpty()) {
    const QString result = Ascii85Encode(plain);
    Wipe(plain);
    return result;
  }

  TEncryption encryption(password, 0, kCipherBufSize);
  QBuffer source(&plain);
  QByteArray cipher;
  QBuffer dest(&cipher);
  source.open(QIODevice::ReadOnly);
  dest.open(QIODevice::WriteOnly);
  const bool ok = encryption.EncryptStream(&source, &dest);
  source.close();
  Wipe(plain);
  if (!ok) throw std::bad_alloc();  // only a failing random generator or memory gets here
  return Ascii85Encode(cipher);
}

QString DecryptString(const QByteArray& password, const QString& enciphered) {
  try {
    QByteArray bytes;
    if (enciphered.isEmpty() || !Ascii85Decode(enciphered, &bytes)) return {};
    QByteArray plain;
    if (password.isEmpty()) {
      plain = bytes;
    } else {
      TEncryption encryption(password, 0, kCipherBufSize);
      QBuffer source(&bytes);
      QBuffer dest(&plain);
      source.open(QIODevice::ReadOnly);
      dest.open(QIODevice::WriteOnly);
      if (!encryption.DecryptStream(&source, &dest, bytes.size())) {
        dest.close();
        Wipe(plain);
        return {};
      }
      dest.close();
    }
    if (plain.isEmpty()) return {};
    const auto first = static_cast<unsigned char>(plain[0]);
    qsizetype start = 1;
    qsizetype length = first - 33;
    // A first byte of 32 or less marks the two-byte prefix; e.g. the bytes 1, 44 give length 300,
    // read from index 2.
    if (first <= 32) {
      if (plain.size() < 2) return {};
      length = (qsizetype(first) << 8) + static_cast<unsigned char>(plain[1]);
      start = 2;
    }
    // A length that runs past the decrypted bytes comes from a wrong password or a damaged value,
    // and gives an empty string.
    if (start + length > plain.size()) {
      Wipe(plain);
      return {};
    }
    const QString text = FromAnsi(plain.mid(start, length));
    Wipe(plain);
    return text;
  } catch (...) {
    return {};
  }
}

QString EncryptString(const QString& text, int length) {
  QByteArray password = BuildKeyPassword(QLatin1String(CryptKeyText));
  const QString result = EncryptString(password, text, length);
  Wipe(password);
  return result;
}

QString DecryptString(const QString& enciphered) {
  QByteArray password = BuildKeyPassword(QLatin1String(CryptKeyText));
  const QString result = DecryptString(password, enciphered);
  Wipe(password);
  return result;
}

}  // namespace sl

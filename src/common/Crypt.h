#pragma once
// Enciphered strings: passwords kept in settings and task files are filled up to a fixed
// length with random characters, encrypted with TEncryption under a built-in password and
// written as Ascii85 text. Every tool uses the same key text and parameters, so any tool
// reads what another wrote.
#include <QByteArray>
#include <QString>

namespace sl {

// The key text all tools build the built-in password from.
inline constexpr char CryptKeyText[] = "A7D2E04B9C31F85E26B0D4A97C13E58F02B6D9A4C71E3F08";
// The length every caller enciphers with.
inline constexpr int DefaultCipherLength = 64;
// Longest text the two-byte length field can carry; longer texts are cut.
inline constexpr int MaxCipherTextLength = 0x1FFF;

// The 8-bit password hidden in a key text; empty when the key text is not hexadecimal.
QByteArray BuildKeyPassword(const QString& keyText);

// Text converted to the ANSI code page, cut to `length` characters, filled up, encrypted
// under `password` (not encrypted when it is empty) and written as Ascii85. An empty text
// gives an empty string.
QString EncryptString(const QByteArray& password, const QString& text, int length = DefaultCipherLength);
// The text of an enciphered string; empty for an empty, damaged or foreign value. Never raises.
QString DecryptString(const QByteArray& password, const QString& enciphered);

// The same with the built-in password of CryptKeyText: what settings and task files hold.
QString EncryptString(const QString& text, int length = DefaultCipherLength);
QString DecryptString(const QString& enciphered);

// The Ascii85 form used above ("z" for four zero bytes, short final group). Decoding
// returns false for characters outside "!".."u" and "z", a group beyond 32 bits or a final
// group of one character.
QString Ascii85Encode(const QByteArray& bytes);
bool Ascii85Decode(const QString& text, QByteArray* bytes);

}  // namespace sl

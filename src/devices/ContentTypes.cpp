/*
 * Converts between content types and their portable-device GUID strings, tells which types count
 * as files, and guesses a file's type from its name. The GUID table is indexed by type minus one,
 * so its order must follow TContentType from ctFunctionalObject to ctUnspecified. The reverse
 * lookup searches the same table. File names go through the system MIME database by extension
 * only, and the first matching rule below wins, so the order of the tests decides borderline
 * types.
 */
#include "devices/ContentTypes.h"

#include <QMimeDatabase>

#include <array>

namespace sl {
namespace {

// In the order of TContentType, starting at ctFunctionalObject.
constexpr std::array<const char*, ctUnspecified> kGuids = {
    "{99ed0160-17ff-4c44-9d98-1d7a6f941921}",  // functional object
    "{27e2e392-a111-48e0-ab0c-e17705a05f85}",  // folder
    "{ef2107d5-a52a-4243-a26b-62d4176d7603}",  // image
    "{680adf52-950a-4041-9b41-65e393648155}",  // document
    "{eaba8313-4525-4707-9f0e-87c6808e9435}",  // contact
    "{346b8932-4c36-40d8-9415-1828291f9de9}",  // contact group
    "{4ad2c85e-5e2d-45e5-8864-4f229e3c6cf0}",  // audio
    "{9261b03c-3d78-4519-85e3-02c5e1f50bb9}",  // video
    "{60a169cf-f2ae-4e21-9375-9677f11c1c6e}",  // television
    "{1a33f7e4-af13-48f5-994e-77369dfe04a3}",  // playlist
    "{00f0c3ac-a593-49ac-9219-24abca5a2563}",  // mixed content album
    "{aa18737e-5009-48fa-ae21-85f24383b4e6}",  // audio album
    "{75793148-15f5-4a30-a813-54ed8a37e226}",  // image album
    "{012b0db7-d4c1-45d6-b081-94b87779614f}",  // video album
    "{9cd20ecf-3b50-414f-a641-e473ffe45751}",  // memo
    "{8038044a-7e51-4f8f-883d-1d0623d14533}",  // email
    "{0fed060e-8793-4b1e-90c9-48ac389ac631}",  // appointment
    "{63252f2c-887f-4cb6-b1ac-d29855dcef6c}",  // task
    "{d269f96a-247c-4bff-98fb-97f3c49220e6}",  // program
    "{0085e0a6-8d34-45d7-bc5c-447e59c73d48}",  // generic file
    "{a1fd5967-6023-49a0-9df1-f8060be751b0}",  // calendar
    "{e80eaaf8-b2db-4133-b67e-1bef4b4a6e5f}",  // generic message
    "{031da7ee-18c8-4205-847e-89a11261d0f3}",  // network association
    "{dc3876e8-a948-4060-9050-cbd77e8a3d87}",  // certificate
    "{0bac070a-9f5f-4da4-a8f6-3de44d68fd6c}",  // wireless profile
    "{5e88b3cc-3e65-4e62-bfff-229495253ab0}",  // media cast
    "{821089f5-1d91-4dc9-be3c-bbb1b35b18ce}",  // section
    "{28d8d31e-249c-454e-aabc-34883168e634}",  // unspecified
};

}  // namespace

QUuid ContentTypeGuid(TContentType type) {
  // ctUnknown (0) has no entry: ctFolder (2) reads kGuids[1], and ctUnspecified reads the last of
  // the 28 entries. Values outside the enum also give a null QUuid.
  if (type <= ctUnknown || type > ctUnspecified) return QUuid();
  return QUuid::fromString(QLatin1String(kGuids[type - 1]));
}

TContentType ContentTypeFromGuid(const QUuid& guid) {
  if (guid.isNull()) return ctUnknown;
  // A linear search over the 28 types that parses each string again on every call; an unlisted
  // GUID falls through to ctUnknown.
  for (int i = ctFunctionalObject; i <= ctUnspecified; ++i)
    if (ContentTypeGuid(static_cast<TContentType>(i)) == guid) return static_cast<TContentType>(i);
  return ctUnknown;
}

// ctUnknown, functional objects, folders, albums, contact groups, appointments, tasks, network
// associations, wireless profiles and sections fall to the default and do not count as files.
bool IsFileContentType(TContentType type) {
  switch (type) {
    case ctImage:
    case ctDocument:
    case ctContact:
    case ctAudio:
    case ctVideo:
    case ctTelevision:
    case ctPlayList:
    case ctMemo:
    case ctEmail:
    case ctProgram:
    case ctGenericFile:
    case ctCalendar:
    case ctGenericMessage:
    case ctTypeCertificate:
    case ctMediaCast:
    case ctUnspecified: return true;
    default: return false;
  }
}

TContentType ContentTypeForFileName(const QString& fileName) {
  // One database is reused across calls; MatchExtension means only the name decides, so a name
  // without a known extension usually ends as ctGenericFile.
  static const QMimeDatabase database;
  const QMimeType mime = database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
  const QString name = mime.name();
  if (name.startsWith(u"image/")) return ctImage;
  if (name.startsWith(u"audio/")) {
    // Playlist types filed under audio, such as audio/x-mpegurl, are caught here before the
    // general audio result.
    if (name.contains(u"mpegurl") || name.contains(u"scpls")) return ctPlayList;
    return ctAudio;
  }
  if (name.startsWith(u"video/")) return ctVideo;
  // These text types must be tested before the text/ rule below, which would make them documents.
  if (name == u"text/vcard" || name == u"text/x-vcard" || name == u"text/directory") return ctContact;
  if (name == u"text/calendar") return ctCalendar;
  // Tested before the application/vnd.ms- rule, which would otherwise turn this vnd.ms- type into
  // a document.
  if (name == u"message/rfc822" || name == u"application/vnd.ms-outlook") return ctEmail;
  // Likewise application/vnd.ms-wpl has to match here, before the vnd.ms- document rule.
  if (name == u"application/vnd.apple.mpegurl" || name == u"application/x-mpegurl" ||
      name == u"application/vnd.ms-wpl" || name == u"application/xspf+xml")
    return ctPlayList;
  if (name == u"application/vnd.android.package-archive" || name == u"application/x-executable" ||
      name == u"application/x-ms-dos-executable" || name == u"application/x-sharedlib")
    return ctProgram;
  if (name == u"application/x-x509-ca-cert" || name == u"application/pkix-cert" || name == u"application/x-pem-file")
    return ctTypeCertificate;
  if (name == u"application/pdf" || name.startsWith(u"text/") || name.contains(u"opendocument") ||
      name.contains(u"officedocument") || name == u"application/msword" || name == u"application/rtf" ||
      name.startsWith(u"application/vnd.ms-") || name == u"application/epub+zip")
    return ctDocument;
  return ctGenericFile;
}

}  // namespace sl

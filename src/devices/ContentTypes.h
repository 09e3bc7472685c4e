#pragma once
// Object and content types of device objects, and the content-type GUIDs the backends use.
#include <QString>
#include <QUuid>

namespace sl {

enum TObjectType { otUnknown, otDevice, otRoot, otFolder, otFile };

enum TContentType {
  ctUnknown,
  ctFunctionalObject,
  ctFolder,
  ctImage,
  ctDocument,
  ctContact,
  ctContactGroup,
  ctAudio,
  ctVideo,
  ctTelevision,
  ctPlayList,
  ctMixedContentAlbum,
  ctAudioAlbum,
  ctImageAlbum,
  ctVideoAlbum,
  ctMemo,
  ctEmail,
  ctAppointment,
  ctTask,
  ctProgram,
  ctGenericFile,
  ctCalendar,
  ctGenericMessage,
  ctNetworkAssociation,
  ctTypeCertificate,
  ctWirelessProfile,
  ctMediaCast,
  ctSection,
  ctUnspecified,
};

// The portable-device content-type GUID of a type (null for ctUnknown) and back (a GUID
// that is not in the list gives ctUnknown).
QUuid ContentTypeGuid(TContentType type);
TContentType ContentTypeFromGuid(const QUuid& guid);

// Whether objects of this content type count as files.
bool IsFileContentType(TContentType type);

// Content type of a file on a folder-backed device, from its MIME type (by name; the
// contents are not read). Unknown files are ctGenericFile.
TContentType ContentTypeForFileName(const QString& fileName);

}  // namespace sl

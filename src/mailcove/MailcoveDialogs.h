#pragma once
// The questions of restore and move beyond the message dialog: the directory dialog and a
// message with buttons and an option box. The window shows the real dialogs; runs without
// a window cancel every one; tests script them.
#include <QString>
#include <QStringList>
#include <optional>

namespace mailcove {

class TMailcoveDialogs {
public:
  virtual ~TMailcoveDialogs() = default;
  // The directory dialog, opened at startFolder, with homeFolder as its home. The chosen
  // folder, or nothing when the user cancels.
  virtual std::optional<QString> SelectDirectory(const QString& title, const QString& startFolder,
                                                 const QString& homeFolder) = 0;
  // A message with the given buttons and Cancel, and, when optionText is not empty, an
  // option box that starts as option and reports the user's setting. The index of the
  // button pressed, -1 for Cancel.
  virtual int ChoiceWithOption(const QString& caption, const QString& text, const QStringList& buttons,
                               const QString& optionText, bool& option) = 0;
};

// Nobody is there to answer: every dialog is cancelled.
class THeadlessDialogs final : public TMailcoveDialogs {
public:
  std::optional<QString> SelectDirectory(const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  int ChoiceWithOption(const QString&, const QString&, const QStringList&, const QString&, bool&) override {
    return -1;
  }
};

}  // namespace mailcove

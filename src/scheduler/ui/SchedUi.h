#pragma once
// Small controls and helpers the scheduling windows share: a combo box of check boxes, a
// number with its unit, a green and red switch, a label that shortens its text, the F1
// key, and the password prompt.
#include "scheduler/AdvancedSettings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class QDateEdit;
class QSpinBox;

namespace sl {

// A drop-down list whose entries are check boxes; the closed box shows the ticked entries.
class TCheckListCombo : public QComboBox {
  Q_OBJECT
public:
  explicit TCheckListCombo(QWidget* parent = nullptr);
  void SetItems(const QStringList& items);
  // Bit n is entry n.
  std::uint32_t CheckedBits() const;
  void SetCheckedBits(std::uint32_t bits);
  bool IsChecked(int index) const;
  // As a click on the entry does it (emits CheckedChanged).
  void SetChecked(int index, bool checked);
  QString CheckedText() const;

  void hidePopup() override;

Q_SIGNALS:
  void CheckedChanged();

protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool m_keepOpen = false;
};

// A number and its unit; changing the unit asks reset for the new value and range.
class TUnitField : public QWidget {
  Q_OBJECT
public:
  TUnitField(const QList<TTimeUnit>& units, std::function<QString(TTimeUnit)> unitText,
             std::function<TUnitValue(TTimeUnit)> reset, QWidget* parent = nullptr);
  void Show(const TUnitValue& value);
  TTimeUnit Unit() const;
  int Value() const;
  QSpinBox* Number() const { return m_number; }
  QComboBox* Units() const { return m_units; }

Q_SIGNALS:
  void Changed();

private:
  void UnitChosen(int index);

  QList<TTimeUnit> m_unitList;
  std::function<QString(TTimeUnit)> m_unitText;
  std::function<TUnitValue(TTimeUnit)> m_reset;
  QSpinBox* m_number;
  QComboBox* m_units;
};

// A Yes/No switch: green with the thumb right when on, red with the thumb left when off.
class TToggleSwitch : public QAbstractButton {
  Q_OBJECT
public:
  explicit TToggleSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QColor TrackColour() const;

protected:
  void paintEvent(QPaintEvent* event) override;
};

// A label that shortens its text with an ellipsis to its width; the whole text is then its
// hint, otherwise its caption (the text of the label beside it).
class TElidedLabel : public QLabel {
  Q_OBJECT
public:
  explicit TElidedLabel(QWidget* parent = nullptr);
  void SetFullText(const QString& text);
  void SetCaption(const QString& caption) { m_caption = caption, Elide(); }
  QString FullText() const { return m_fullText; }
  QSize minimumSizeHint() const override;

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void Elide();
  QString m_fullText;
  QString m_caption;
};

// F1 in window opens the help topic.
void InstallHelpKey(QWidget* window, const QString& topic);

// Asks for a password; nothing when cancelled. The one place that chooses the dialog.
std::optional<QString> AskPassword(const QString& title, const QString& prompt);

// A date field in the locale's format with a calendar, wide enough for the whole date.
QDateEdit* NewDateEdit(QWidget* parent);

}  // namespace sl

#pragma once
// Number fields in four radixes with range limits and up-down buttons. The value/text rules
// live in the widget-free models; these controls only forward keys and focus to them.
#include "common/NumberConversions.h"

#include <QLineEdit>
#include <QPointer>
#include <memory>

namespace sl {

class TNumberEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TNumberEdit(QWidget* parent = nullptr);

  qint64 Value() const { return m_model->Value(); }
  void SetValue(qint64 value);
  void IncrementValue(qint64 delta);
  bool CheckError() const { return m_model->CheckError(); }

  TNumMode NumMode() const { return m_model->NumMode(); }
  void SetNumMode(TNumMode mode) { m_model->SetNumMode(mode), ShowModel(); }
  void SetDigits(int digits) { m_model->SetDigits(digits), ShowModel(); }
  void SetBits(int bits) { m_model->SetBits(bits), ShowModel(); }
  void SetPrefix(bool prefix) { m_model->SetPrefix(prefix), ShowModel(); }
  void SetGroupDigits(int groupDigits) { m_model->SetGroupDigits(groupDigits), ShowModel(); }
  void SetBytes(bool bytes) { m_model->SetBytes(bytes), ShowModel(); }

  TNumberEditModel& Model() { return *m_model; }

Q_SIGNALS:
  void ValueChanged(qint64 value);

protected:
  explicit TNumberEdit(std::unique_ptr<TNumberEditModel> model, QWidget* parent);
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The text was left; a range edit may refuse it (then the text stays as typed).
  virtual void LeaveField();
  void ShowModel();

  std::unique_ptr<TNumberEditModel> m_model;
};

class TRangeEdit : public TNumberEdit {
  Q_OBJECT
public:
  explicit TRangeEdit(QWidget* parent = nullptr);

  qint64 MinValue() const { return Range().MinValue(); }
  qint64 MaxValue() const { return Range().MaxValue(); }
  void SetMinValue(qint64 value) { Range().SetMinValue(value), ShowModel(); }
  void SetMaxValue(qint64 value) { Range().SetMaxValue(value), ShowModel(); }
  void SetRange(qint64 minValue, qint64 maxValue);
  bool RangeCheck() const { return Range().RangeCheck(); }
  void SetRangeCheck(bool check) { Range().SetRangeCheck(check); }
  bool RangeError() const { return Range().RangeError(); }

protected:
  // A value outside the range: beep, focus back, and the range message.
  void LeaveField() override;

private:
  TRangeEditModel& Range() const { return static_cast<TRangeEditModel&>(*m_model); }
};

enum TUDAlignButton { udLeft, udRight };

// Two stacked buttons that step a number edit.
class TNumUpDown : public QWidget {
  Q_OBJECT
public:
  explicit TNumUpDown(QWidget* parent = nullptr);

  TNumberEdit* Associate() const { return m_edit; }
  // Drives edit (null clears). The edit must share this control's parent; another up-down
  // of the parent already driving it makes this fail with ESlError.
  void SetAssociate(TNumberEdit* edit);
  int Increment() const { return m_increment; }
  void SetIncrement(int increment) { m_increment = increment; }
  TUDAlignButton AlignButton() const { return m_align; }
  void SetAlignButton(TUDAlignButton align);

  QSize sizeHint() const override { return {16, 21}; }

Q_SIGNALS:
  void UpClicked();
  void DownClicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  enum Half { hNone, hUp, hDown };
  Half HalfAt(QPoint point) const { return point.y() < height() / 2 ? hUp : hDown; }
  void Step(Half half);
  void FollowEdit();

  QPointer<TNumberEdit> m_edit;
  // The same object for comparing in the event filter, where the edit may be half destroyed.
  const QObject* m_watched = nullptr;
  int m_increment = 1;
  TUDAlignButton m_align = udRight;
  Half m_pressed = hNone;
};

}  // namespace sl

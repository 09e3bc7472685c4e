#pragma once
// The text and log viewer: a file read-only with line numbers, stepping between the
// sections and error lines of a log, search, print, code page, font, open and delete.
#include "common/TextDecoding.h"
#include "common/TextPrint.h"
#include "common/TextView.h"
#include "common/ui/Placement.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace sl {

// Which buttons the viewer shows (bits of TShowTextArgs::Buttons).
enum TViewerButtons {
  vbOpen = 1,  // "&Open" and "Update"
  vbDelete = 2,
  vbPrint = 4,
  vbSearch = 8,
  vbSections = 16,  // previous and next section
  vbErrors = 32,    // previous and next error
  vbFont = 64,
  vbCodePage = 128,
};

enum TViewerDlgType { dtModeless = 0, dtModal = 1 };

struct TShowTextArgs {
  QString Title;
  QString FileName;
  unsigned CodePage = 0;  // 0: by byte-order mark, else the ANSI code page
  TPrinterSettings Printer;
  int Buttons = 0;
  int DlgType = dtModal;
  int FirstLine = 0;  // 1-based; anything else shows the end
  QPoint Position = kDefaultPos;
  QString Filter;  // "Log files|*.log|all|*.*"
  QString ErrText, NextErrHint, PrevErrHint;
  QString SectText, NextSectHint, PrevSectHint;
};

// The viewer's search box; it stays open beside the viewer.
class TFindDialog : public QDialog {
  Q_OBJECT
public:
  explicit TFindDialog(QWidget* parent = nullptr);
  QString Text() const;
  void SetText(const QString& text);
  TSearchOptions Options() const;
  void SetForward(bool forward);

Q_SIGNALS:
  void FindNext();

private:
  QLineEdit* m_text;
  QCheckBox* m_case;
  QCheckBox* m_word;
  QRadioButton* m_up;
  QRadioButton* m_down;
};

class TShowTextDialog : public QDialog {
  Q_OBJECT
public:
  enum TButton {
    btOpen,
    btUpdate,
    btFont,
    btCodePage,
    btPrint,
    btDelete,
    btSearch,
    btPrevSection,
    btNextSection,
    btPrevError,
    btNextError,
    btCount
  };

  explicit TShowTextDialog(QWidget* parent = nullptr);
  // Keeps position, size and font in the settings file's section "View".
  ~TShowTextDialog() override;

  // Shows the file: a modal viewer returns when it closes. A viewer already visible reloads
  // the file and comes to the front. False when the file does not exist.
  bool Execute(const TShowTextArgs& args);

  // The installed printers; a test puts its own in place (nothing: the system's).
  static void SetPrinterLookup(std::function<QStringList()> lookup);

  // The actions of buttons and keys.
  void LoadText();  // "Update": reads the file again and positions
  void OpenFile(const QString& fileName);
  void OpenClick();
  void FontClick();
  void CodePageClick();
  void SetCodePage(unsigned codePage);
  void PrintClick();
  // Prints all lines or the lines the selection touches, without asking.
  void PrintTo(QPrinter& printer, bool selectedLines);
  void DeleteClick(bool fromKey = false);
  void SearchClick();
  void FindAgain(bool reverse);
  void StepMarker(bool errors, bool forward);

  QString TextName() const { return m_textName; }
  unsigned CodePage() const { return m_codePage; }
  QString PrinterName() const { return m_printer.PrtName; }
  const TTextEncoding& Encoding() const { return m_encoding; }
  QPlainTextEdit* Memo() const { return m_memo; }
  QString LinePanel() const;
  QString MessagePanel() const;
  QToolButton* Button(TButton which) const { return m_buttons[which]; }
  TFindDialog* FindDialog() const { return m_find; }
  QSize sizeHint() const override;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // Ctrl+F, F3, Shift+F3 and Del; true when the key was one of them.
  bool HandleKey(const QKeyEvent* event);
  void BuildButtons();
  void LayoutButtons();
  void ReadView();
  void SaveView() const;
  void LookUpPrinter();
  void Position(int firstLine);
  void UpdateLinePanel();
  void SelectRange(qsizetype start, qsizetype length);
  void SetMessage(const QString& text);
  bool Ask(const QString& question, QPoint position = kDefaultPos);
  void Hint(const QString& text, QPoint position = kDefaultPos);

  QPlainTextEdit* m_memo;
  QWidget* m_buttonBar;
  QToolButton* m_buttons[btCount] = {};
  QPushButton* m_close;
  QLabel* m_linePanel;
  QLabel* m_messagePanel;
  TFindDialog* m_find;

  TShowTextArgs m_args;
  TPrinterSettings m_printer;
  QString m_textName;
  QString m_iniName;
  TTextEncoding m_encoding;
  unsigned m_codePage = 0;
  bool m_codePageSet = false;
  bool m_viewRead = false;
  bool m_positionFromIni = false;
  bool m_shown = false;
  bool m_printing = false;
  int m_lineCount = 0;
};

// The viewer of a program: a modal call gets a viewer of its own, freed when it closes; a
// modeless call reuses one viewer, which lives until the program ends.
void ShowTextFile(const TShowTextArgs& args, QWidget* parent = nullptr);
// The kept modeless viewer, null when there is none.
TShowTextDialog* ModelessTextViewer();

}  // namespace sl

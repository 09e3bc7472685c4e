#pragma once
// The dark style (Fusion with a dark palette) and screen-reader support of the windows.
class QPalette;
class QWidget;

namespace sl {

QPalette DarkPalette();

// Switches between the dark style and the style that was active at the first call. Nothing
// happens when the wanted one is already active; the result says whether it changed.
bool SetDarkStyle(bool dark);
// The start-up decision: the "dark" command-line option, else the configuration's wish to
// follow the desktop's colour scheme.
bool ApplyStyle(bool darkOption);

// With a screen reader running, static texts and read-only edit fields of window (and all
// its children) become tab stops so that the reader reaches them.
void ApplyAccessibility(QWidget* window, bool screenReaderActive);
void ApplyAccessibility(QWidget* window);

}  // namespace sl

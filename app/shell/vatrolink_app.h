// Start-up of the program: application settings, the comwire dispatch and
// the command layer's message boxes, then the main window run modally. The
// program ends when the main window's run returns.
#pragma once

// Sets up the running QApplication for the program (style, names, icon).
void InitVatrolinkApp();

// Runs the program on the current QApplication; returns the exit code.
int RunVatrolink();

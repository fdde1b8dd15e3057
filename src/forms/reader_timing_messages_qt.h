#pragma once

#include <QString>

// Qt's accessibility bridge hands each key to the screen reader and waits 100 ms for its
// answer; a reader that is speaking, or whose registry is waiting on it, answers later, and the
// bridge then writes a warning for the key, and another for the late answer. Neither is the
// program's doing or anything its user can act on, and a session with a reader writes hundreds.
namespace forms {

// Keeps those two warnings off stderr; every other message of Qt's goes where it went. Safe to
// call more than once.
void KeepReaderTimingOffStderr();

// Whether a message of Qt's, with its logging category, is one of those warnings.
bool IsReaderTimingWarning(const char* category, const QString& message);

}  // namespace forms

#pragma once

#include <QString>

class QWidget;

namespace forms {

// Has a screen reader say `text` unasked, as it says a notification when one shows: for what
// changed where the user's focus is not (a dialog that entered another folder while the focus
// stayed in its name box). Nothing when no assistive technology listens. The notification
// belongs to `window` and goes with it; it is no child of the window's, so a reader's review
// never meets it.
void Announce(QWidget& window, const QString& text);

}  // namespace forms

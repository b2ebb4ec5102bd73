#pragma once
// What assistive technologies (a screen reader, through AT-SPI on Linux) get
// beyond what Qt's widgets give them by themselves.

#include <QString>

class QWidget;

namespace simps {

// Makes every form that is a window of its own a frame named by its caption.
// Qt gives a plain widget window the role of a client area, which AT-SPI shows
// as a "filler", and screen readers do not present it as a window. Installed
// once; further calls do nothing.
void InstallAccessibleRoles();

// Has a screen reader present `message` now, wherever the focus is, without
// moving it: `window` (a form) gets an accessible child of the notification
// role, not drawn and not focusable, named `message`, which is then shown
// (AT-SPI: object:state-changed:showing), as a desktop notification is.
// Screen readers speak a notification that appears (Orca: its role and name).
// The child stays with the last message. Nothing happens while no assistive
// technology is active.
void Announce(QWidget& window, const QString& message);

}  // namespace simps

#pragma once
// What Qt 6.4's AT-SPI bridge (Linux) gets wrong, mended from outside it:
// - a name change goes out with the object where the new name belongs, so
//   a screen reader (Orca 43) has nothing to speak;
// - a call on the accessibility bus with fewer arguments than the bridge
//   reads (Properties.Get and GetAll, GetChildAtIndex, ... with empty
//   arguments) crashes the program, whoever on the bus sends it.
// Elsewhere, and without the bridge's bus connection, Qt's own events are
// used. See the .cpp for the Qt versions concerned.

class QObject;

namespace ui {

// Tells screen readers that the accessible name of `object` has changed to
// what its accessible interface now returns.
void announceNameChange(QObject* object);

// From now on, and whenever the bridge comes up again, calls whose
// arguments do not match their method's signature are answered with an
// error before the bridge sees them. Installed once, by the application.
void guardAccessibilityBus();

}  // namespace ui

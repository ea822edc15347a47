// What a screen reader learns about a main window through Qt's accessibility
// layer: the window by its title, every windowed control by its kind and its
// caption, and the drawn labels as static texts of the group box or window
// area that paints them (they have no widget of their own).
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace panel {

// Installs the runtime's accessibility factory once; later calls do nothing.
// It must come after the QApplication is made, so that it is asked before
// Qt's own widget factory.
void installAccessibility();

// The factory itself: interfaces for the main window and for the widgets of
// its controls; nothing for any other object.
QAccessibleInterface* panelAccessibleFactory(const QString& className, QObject* object);

}  // namespace panel

// Controls of a window found by their object names, as the desktop tests reach them.
#pragma once

#include <QWidget>
#include <QtGlobal>

namespace desktoptest {

// The child of parent named name; the test ends when there is none.
template <typename T = QWidget>
T* Ctl(QWidget& parent, const char* name) {
    T* c = parent.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

inline bool Shown(QWidget& parent, const char* name) { return !Ctl(parent, name)->isHidden(); }
inline bool Enabled(QWidget& parent, const char* name) { return Ctl(parent, name)->isEnabled(); }

}  // namespace desktoptest

// Dialog units of the window layouts, in pixels (a base unit of 6 x 13 pixels).
#pragma once

#include <QRect>

namespace desktop {

constexpr int DluX(int x) { return (x * 6 + 2) / 4; }   // round(x * 6 / 4) for x >= 0
constexpr int DluY(int y) { return (y * 13 + 4) / 8; }  // round(y * 13 / 8) for y >= 0

inline QRect DluRect(int x, int y, int w, int h) { return QRect(DluX(x), DluY(y), DluX(w), DluY(h)); }

}  // namespace desktop

// File-dialog filters written as "description|pattern;pattern|...||" pairs,
// turned into Qt's own form.
#pragma once

#include <QString>
#include <string>

namespace desktop {

// One "description (patterns)" entry per pair, joined by ";;". Patterns match
// names in any case ("*.pcl" also shows a.PCL), "*.*" matches every name. The
// dialog is to hide the patterns (QFileDialog::HideNameFilterDetails), so the
// user sees each description as written.
QString QtNameFilters(const std::string& filter);

}  // namespace desktop

/*
 * Turns "description|patterns" pairs into Qt name-filter entries and rewrites each pattern so that
 * its letters match either case.
 */
#include "file_filter.h"

#include <QStringList>

namespace desktop {
namespace {

// "*.pcl" -> "*.[pP][cC][lL]": the file system's names compare with case.
QString AnyCase(const QString& pattern) {
    // A plain "*" matches every name, including names without a dot, which "*.*" would miss.
    if (pattern == "*.*") return "*";
    QString out;
    for (QChar c : pattern) {
        // Only letters that have two distinct cases get a bracket pair. Digits, dots and '*' pass
        // through unchanged.
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QString("[%1%2]").arg(c.toLower()).arg(c.toUpper());
        else
            out += c;
    }
    return out;
}

}  // namespace

QString QtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    // Walks the parts two at a time, description then patterns. A lone trailing part is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;  // the closing "||"
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) patterns << AnyCase(p.trimmed());
        entries << QString("%1 (%2)").arg(parts[i], patterns.join(' '));
    }
    return entries.join(";;");
}

}  // namespace desktop

// The font dialog's cache of font names, refilled only when the number of fonts changes.
#pragma once

#include <QStringList>

#include <functional>

namespace zumbrel::dialogs {

class FontNameCache {
public:
    // Refills from enumerate() when count differs from the count of the last filling; the
    // list is then exactly count names long.
    void refresh(int count, const std::function<QStringList()>& enumerate);
    const QStringList& names() const { return m_names; }

private:
    int m_count = 0;
    QStringList m_names;
};

// The names sorted as the name list shows them (letter case ignored), each with its cache index.
struct FontEntry {
    QString name;
    int index;
};
QList<FontEntry> sortedFontEntries(const QStringList& names);

// The cache index of the last name equal to wanted (exact, case-sensitive), or -1.
int matchingFontIndex(const QStringList& names, const QString& wanted);

// The sample box's lines: the reported name and size, then the half-width against full-width
// rows.
QStringList fontSampleLines(const QString& reportedFamily, double reportedPointSize);

} // namespace zumbrel::dialogs

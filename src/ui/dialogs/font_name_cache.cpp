/*
 * Holds the font dialog's list of font names and the helpers around it. refresh refills the list
 * only when the reported number of fonts changes. sortedFontEntries orders the names for display
 * while keeping each one's cache position. fontSampleLines builds the text of the sample box.
 */
#include "dialogs/font_name_cache.h"

#include <algorithm>

namespace zumbrel::dialogs {

void FontNameCache::refresh(int count, const std::function<QStringList()>& enumerate) {
    // An unchanged count skips enumeration even if the names themselves changed. Because m_count
    // starts at 0, a first call with count 0 never enumerates.
    if (count == m_count) return;
    m_count = count;
    m_names = enumerate();
    // Pads with empty strings or truncates, so the list length always equals count.
    m_names.resize(count);
}

QList<FontEntry> sortedFontEntries(const QStringList& names) {
    QList<FontEntry> entries;
    entries.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        entries.append({names[i], i});
    // The stable sort keeps names that differ only in letter case in their cache order.
    std::stable_sort(entries.begin(), entries.end(), [](const FontEntry& a, const FontEntry& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

int matchingFontIndex(const QStringList& names, const QString& wanted) {
    return int(names.lastIndexOf(wanted));
}

QStringList fontSampleLines(const QString& reportedFamily, double reportedPointSize) {
    // Plain decimal notation without trailing zeros: 9, 10.5.
    QString size = QString::number(reportedPointSize, 'f', 2);
    // For 9.00 the zeros go to give "9.", and the next line removes the dot to leave "9". For
    // 10.50 the result is "10.5".
    while (size.endsWith(u'0'))
        size.chop(1);
    if (size.endsWith(u'.')) size.chop(1);
    return {reportedFamily + u' ' + size + QStringLiteral("pt"),
            QStringLiteral("1122334455|6677889900|1122334455|"),
            QString::fromUtf8("１２３４５|６７８９０|１２３４５|"),
            QStringLiteral("AABBCCDDEE|FFGGHHIIJJ|KKLLMMNNOO|"),
            QString::fromUtf8("ＡＢＣＤＥ|ＦＧＨＩＪ|ＫＬＭＮＯ|")};
}

} // namespace zumbrel::dialogs

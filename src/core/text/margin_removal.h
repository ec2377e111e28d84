// Cutting blank margins off text art: common left blanks, trailing blanks, outer blank lines.
#pragma once

#include <QString>
#include <QStringView>

namespace zumbrel::text {

QString removeMargins(const QString& text);
// The same, done in the text's own memory: a long text is never held twice.
void marginRemoveInPlace(QString& text);

// The margins of a text seen one line at a time (the pieces between CR LF, end-of-file marks
// already cut off the end), so that a text kept in another form can be cut line by line.
class MarginScan {
public:
    void addLine(QStringView line);
    // Columns of blanks cut off the left of every line.
    int margin() const { return m_margin; }
    // The lines before first() and from end() on hold only blanks: they go.
    qsizetype first() const { return m_first; }
    qsizetype end() const { return m_last + 1; }

private:
    int m_margin = 10000;
    qsizetype m_lines = 0;
    qsizetype m_first = 0;
    qsizetype m_last = -1;
};

// A line between first() and end() as it stays: margin columns off its left, blanks off its
// right.
QString marginCutLine(QStringView line, int margin);

// The text without the end-of-file marks (Ctrl+Z) at its end, which margin removal drops.
QStringView withoutEndMarks(QStringView text);

} // namespace zumbrel::text

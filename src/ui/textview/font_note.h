// The text view's note that a proportional font breaks the art's columns, with the nearest font
// that keeps them.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPushButton;

namespace zumbrel::textview {

class FontNote : public QFrame {
    Q_OBJECT
public:
    explicit FontNote(QWidget* parent);

    // Shows the note for a font that does not draw in cells, once for each such font; hides it
    // for a font that does.
    void check(const QString& family);
    // The font the note offers; "" when none is installed.
    const QString& offered() const { return m_offered; }
    QPushButton* useButton() const { return m_use; }
    QPushButton* closeButton() const { return m_close; }
    QString text() const;

Q_SIGNALS:
    void useFont(const QString& family);

private:
    QLabel* m_text;
    QPushButton* m_use;
    QPushButton* m_close;
    QString m_noted; // the last font the note was shown for
    QString m_offered;
};

} // namespace zumbrel::textview

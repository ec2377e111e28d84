/*
 * A tooltip-coloured bar that warns when the view's font does not draw in cells, and offers the
 * nearest cell font on a button. Clicking that button hides the bar and emits useFont with the
 * offered family, while 閉じる only hides it. check skips a family equal to the last one noted, and a
 * family that draws in cells clears that record, so a font can be noted again after a switch away.
 */
#include "textview/font_note.h"

#include "platform/fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zumbrel::textview {

// The note starts hidden and only check shows it; the tooltip colours set it apart from the text
// surface.
FontNote::FontNote(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("fontNote"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_use = new QPushButton(this);
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(m_text, 1);
    row->addWidget(m_use);
    row->addWidget(m_close);
    // m_offered is read at click time, so the signal carries the family set by the latest check.
    connect(m_use, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT useFont(m_offered);
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);
    hide();
}

void FontNote::check(const QString& family) {
    if (platform::drawsInCells(family)) {
        m_noted.clear();
        hide();
        return;
    }
    if (family == m_noted) return; // said once: closing it is the user's answer
    m_noted = family;
    m_offered = platform::nearestCellFont(family);
    QString text = QStringLiteral("「%1」は文字ごとに幅が違うので、同じ幅の升目に並べて作った"
                                  "文字絵の列がずれます。")
                       .arg(family);
    // With no cell font found, the text asks the user to choose one, and the use button is hidden
    // below.
    if (m_offered.isEmpty())
        text += QStringLiteral("等幅のフォントを「ﾌｫﾝﾄの設定」で選んで下さい。");
    m_text->setText(text);
    m_use->setText(QStringLiteral("「%1」にする").arg(m_offered));
    m_use->setVisible(!m_offered.isEmpty());
    show();
}

QString FontNote::text() const {
    return m_text->text();
}

} // namespace zumbrel::textview

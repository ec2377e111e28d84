// The two-thumb tone range slider: the track picSlider with its grooves and two buttons.
#pragma once

#include "command/slider_model.h"

#include <QFrame>

class QKeyEvent;
class QPushButton;

namespace zumbrel::mainwindow {

class ToneSlider : public QFrame {
    Q_OBJECT
public:
    explicit ToneSlider(QWidget* parent = nullptr);

    command::SliderModel& model() { return m_model; }
    const command::SliderModel& model() const { return m_model; }
    QPushButton* button(int index) const { return m_buttons[index]; }

    void resetRange();
    void moveButton(int index, double x);
    // Lays the grooves after the buttons and announces the two values.
    void showRange();
    // Moves a button to left position p (twips) as the programmatic callers do.
    void moveTo(int index, double p);

Q_SIGNALS:
    void viewed(const QString& lowText, const QString& highText);
    void doubleClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void placeButtons();
    // Arrow keys on a focused thumb: one step of the shown 0..100, ten with Shift. False for other
    // keys.
    bool stepKey(int index, const QKeyEvent* e);

    command::SliderModel m_model;
    QPushButton* m_buttons[2];
};

} // namespace zumbrel::mainwindow

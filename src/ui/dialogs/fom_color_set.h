// The colour dialog: the text view's text and background colours from eleven fixed choices.
#pragma once

#include "settings/settings.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace zumbrel::dialogs {

// The values of the choices, left to right: window background, button text, the picture, then
// red, yellow, green, cyan, blue, magenta, white, black.
inline constexpr std::array<qint32, 11> kColorChoices = {settings::kWindowBackground,
                                                         settings::kButtonText,
                                                         settings::PictureColor,
                                                         0x000000FF,
                                                         0x0000FFFF,
                                                         0x0000FF00,
                                                         0x00FFFF00,
                                                         0x00FF0000,
                                                         0x00FF00FF,
                                                         0x00FFFFFF,
                                                         0x00000000};

class fomColorSet : public QDialog {
public:
    // Reads ForeColor and BackColor now; "戻る" writes them back.
    explicit fomColorSet(settings::Settings& s, QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QFrame* Picture1 = nullptr;
    std::array<QToolButton*, 11> optForeColor{};
    QLabel* Label2 = nullptr;
    QFrame* Picture2 = nullptr;
    std::array<QToolButton*, 11> optBackColor{};
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    QFrame* makeRow(std::array<QToolButton*, 11>& buttons, qint32 selected, double top);
    void acceptChoice();

    settings::Settings& m_settings;
};

// The 19 by 19 picture on the picture choice: a cyan square crossed by two diagonal bands of
// white and cyan checks, in a grey frame.
QImage pictureChoiceImage();

} // namespace zumbrel::dialogs

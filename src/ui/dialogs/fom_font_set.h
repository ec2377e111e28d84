// The font dialog: the text view's font name and size, with a sample of their widths.
#pragma once

#include "settings/settings.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zumbrel::dialogs {

class fomFontSet : public QDialog {
public:
    // Reads FontName and FontSize now; "戻る" writes them back.
    explicit fomFontSet(settings::Settings& s, QWidget* parent = nullptr);

    QLabel* Label8 = nullptr;
    QComboBox* cboFontName = nullptr;
    QLabel* Label9 = nullptr;
    QComboBox* cboFontSize = nullptr;
    QPlainTextEdit* txtFontSample = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    void setFontName(const QString& nm);
    void setFontSize(int sz);
    void updateFontSample();
    void acceptChoice();

    settings::Settings& m_settings;
};

} // namespace zumbrel::dialogs

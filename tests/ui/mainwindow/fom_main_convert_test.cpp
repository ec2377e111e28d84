/*
 * Tests the main window's conversion. This covers the checks run before a conversion, the text
 * handed to the fixture's text view, how a run behaves when memory runs out or the window is
 * closed mid-run, the tone slider's double-click fit, and the tooltips. Each test builds its state
 * with start() and open() or a clipboard paste, clicks cmdWrite, and reads messenger.shown and
 * textView.viewed. Two tests close the window so that its settings reach iniPath, then run
 * zumbrel-convert on those settings and the same picture. They compare the output byte for byte
 * and colour by colour.
 */
#include "main_fixture.h"

#include "engine/code_page.h"
#include "mainwindow/tone_slider.h"
#include "support/sanitizer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <sys/resource.h>

using namespace zumbrel;
using namespace zumbrel::mainwindow;
using namespace zumbrel::command;
using platform::MsgIcon;
using zumbrel::test::large;
using zumbrel::test::MainFixture;

TEST_F(MainFixture, ConvertCheckShowsTheFirstProblem) {
    start();
    open(test::dataFile("good/grad64x48.jpg"));
    struct Case {
        const char* width;
        bool zen;
        QString half, full;
        bool channels;
        QString message;
        MsgIcon icon;
    };
    // The window's own valid palettes are kept so that each row can break just one thing.
    const QString half = w->txtTxtTbl->text(), full = w->txtTxtZenTbl->text();
    // Each row leaves the other fields valid, so exactly one message is expected. "1e3" is read as
    // the number 1000 and fails the upper bound, not the format check. With full-width characters
    // the lower bound is 2, and without it 1.
    const Case cases[] = {
        {"x", false, half, full, true, "桁数の設定が不正です", MsgIcon::None},
        {"", false, half, full, true, "桁数の設定が不正です", MsgIcon::None},
        {"1e3", false, half, full, true, "桁数は 999 以下でなければなりません", MsgIcon::None},
        {"1", true, half, full, true, "桁数は 2 以上でなければなりません", MsgIcon::None},
        {"4", true, half, "", true, "全角文字パレットの設定が必要です", MsgIcon::None},
        {"4", true, half, "国a国", true, "全角文字パレットに半角文字\"a\"が含まれています。",
         MsgIcon::Warning},
        {"0", false, half, full, true, "桁数は 1 以上でなければなりません", MsgIcon::None},
        {"4", false, "", full, true, "半角文字パレットの設定が必要です", MsgIcon::None},
        {"4", false, "ab国", full, true, "半角文字パレットに全角文字\"国\"が含まれています。",
         MsgIcon::Warning},
        {"4", false, half, full, false, "少なくとも R,G,B の何れかにチェックが必要です",
         MsgIcon::None},
    };
    for (const Case& c : cases) {
        w->txtWidth->setText(QString::fromLatin1(c.width));
        w->chkZenkaku->setChecked(c.zen);
        w->txtTxtTbl->setText(c.half);
        w->txtTxtZenTbl->setText(c.full);
        for (QCheckBox* b : {w->chkRed, w->chkGreen, w->chkBlue})
            b->setChecked(c.channels);
        messenger.shown.clear();
        w->cmdWrite->click();
        // Only the first problem is reported, so each click shows exactly one message.
        ASSERT_EQ(messenger.shown.size(), 1) << c.message.toStdString();
        EXPECT_EQ(messenger.lastText(), c.message);
        EXPECT_EQ(messenger.shown.last().icon, c.icon) << c.message.toStdString();
    }
    // No failed check ever reaches the text view.
    EXPECT_TRUE(textView.viewed.isEmpty());
}

TEST_F(MainFixture, ConvertWithoutPictureViewsEmptyTextAndBadAreaSaysSo) {
    start();
    w->cmdWrite->click();
    // Without a picture the conversion still runs and views one empty string.
    EXPECT_EQ(textView.viewed, QStringList{QString()});
    open(test::dataFile("good/grad64x48.jpg"));
    PictureFrame* f = w->picBord;
    // An area starting at x 100 lies outside the 64-pixel-wide picture.
    f->area().AreaX1 = 100, f->area().AreaY1 = 10;
    f->setAreaEnd(120, 20);
    w->cmdWrite->click();
    EXPECT_EQ(messenger.lastText(), "選択範囲が不正です");
    // The area message stopped this second run, so the view count stays at 1.
    EXPECT_EQ(textView.viewed.size(), 1);
}

TEST_F(MainFixture, ConvertedTextIsWhatTheConverterGives) {
    const QString picture = test::dataFile("good/grad64x48.jpg");
    start();
    open(picture);
    // Set through the controls; the close below writes them to iniPath, where the tool reads them.
    w->txtWidth->setText("21");
    w->chkReverce->setChecked(true);
    w->chkGreen->setChecked(false);
    w->picSlider->moveTo(SliderModel::LowBtn, 300);
    w->picSlider->moveTo(SliderModel::HighBtn, 1500);
    // Each mode: 明暗, トレース, 混合, in half-width and full-width characters.
    const QStringList modes = {"tone", "trace", "mix"};
    // Six runs, half width first and then full width, so run (zen ? 3 : 0) + mode holds each
    // result.
    for (const bool zen : {false, true})
        for (int mode = 0; mode < modes.size(); ++mode) {
            w->chkZenkaku->setChecked(zen);
            w->cboMode->setCurrentIndex(mode);
            w->cmdWrite->click();
        }
    ASSERT_EQ(textView.viewed.size(), 6);
    EXPECT_EQ(w->cmdWrite->text(), "変換");
    EXPECT_TRUE(w->picCmdTray->isEnabled());
    // The tone and trace modes must not give the same text.
    EXPECT_NE(textView.viewed[0], textView.viewed[1]);

    // The same settings through the settings file of the command-line converter.
    w->close();
    // The window is closed by now, so the settings file is written.
    for (const bool zen : {false, true})
        for (int mode = 0; mode < modes.size(); ++mode) {
            QProcess convert;
            // --sjis makes the output code-page bytes, which are compared with toCodePage of the
            // viewed text.
            convert.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"),
                          {QStringLiteral("--settings"), iniPath(), QStringLiteral("--sjis"),
                           zen ? "-z" : "--no-zenkaku", "--mode", modes[mode], picture});
            ASSERT_TRUE(convert.waitForFinished(30000));
            ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
            // Byte for byte: blanks at either end are part of the picture.
            EXPECT_EQ(convert.readAllStandardOutput(),
                      engine::toCodePage(textView.viewed[(zen ? 3 : 0) + mode]))
                << modes[mode].toStdString() << (zen ? " zenkaku" : "");
        }
}

TEST_F(MainFixture, TheModeBoxShowsEachModeWholeAndSaysWhatItIsFor) {
    start();
    QComboBox* box = w->cboMode;
    // As wide as the box asks to be for its longest word, so トレース is never cut short.
    EXPECT_GE(box->width(), box->sizeHint().width());
    for (int i = 0; i < box->count(); ++i) {
        EXPECT_FALSE(box->itemData(i, Qt::ToolTipRole).toString().isEmpty()) << i;
        box->setCurrentIndex(i);
        // The box's own tooltip follows whichever item is current.
        EXPECT_EQ(box->toolTip(), box->itemData(i, Qt::ToolTipRole).toString());
    }
}

// The captions are a word or none: each control says in its tooltip what it does.
TEST_F(MainFixture, EveryConversionControlSaysWhatItDoes) {
    start();
    QWidget* const controls[] = {w->chkReverce,
                                 w->chkZenkaku,
                                 w->txtWidth,
                                 w->chkRed,
                                 w->chkGreen,
                                 w->chkBlue,
                                 w->picSlider,
                                 w->txtTxtTbl,
                                 w->txtTxtZenTbl,
                                 w->picSlider->button(0),
                                 w->picSlider->button(1)};
    // More than 10 characters, so the tooltip is more than a bare caption.
    for (QWidget* c : controls)
        EXPECT_GT(c->toolTip().size(), 10) << c->objectName().toStdString();
    // The slider's tooltip has to mention the Shift key.
    EXPECT_TRUE(w->picSlider->toolTip().contains("Shift"));
}

TEST_F(MainFixture, ATextTooLongToHoldIsRefusedBeforeTheRun) {
    start();
    // One pixel wide and 32767 high at 999 columns: about 16 GB of text.
    QGuiApplication::clipboard()->setImage(QImage(1, 32767, QImage::Format_RGB32));
    w->mnuEditPaste->trigger();
    w->txtWidth->setText("999");
    w->cmdWrite->click();
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(messenger.lastText(), "メモリ不足のため、変換できません。");
    // A plain message with only OK, after which the button caption and the tray are restored.
    EXPECT_EQ(messenger.shown[0].icon, MsgIcon::None);
    EXPECT_EQ(messenger.shown[0].buttons, platform::MsgButtons::Ok);
    EXPECT_TRUE(textView.viewed.isEmpty());
    EXPECT_EQ(w->cmdWrite->text(), "変換");
    EXPECT_TRUE(w->picCmdTray->isEnabled());
}

// The address space now in use, in bytes.
rlim_t addressSpaceInUse() {
    // Reads the VmSize line, such as "VmSize: 2048 kB". Everything after the 7-character key is
    // trimmed, and the first field is taken in kB, so 2048 << 10 = 2097152 bytes. Returns 0 when
    // the file or the line is missing.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ')[0].toULongLong()) << 10;
    return 0;
}

TEST_F(MainFixture, RunningOutOfMemoryDuringARunIsTheMemoryMessage) {
    // The sanitizers reserve the address space up front, so a limit set on top of that would fail
    // before the conversion.
    if (test::sanitized()) GTEST_SKIP() << "the sanitizers reserve the address space";
    // In a process of its own, whose address-space limit ends with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only when the run hit the limit and the window fell back to the
    // memory message with everything restored. It exits with 1 otherwise, and with 2 when the
    // limit could not be set.
    EXPECT_EXIT(
        {
            start();
            // One pixel wide and 2,000 high at 999 columns: a text of 1 GB, allowed before the
            // run, in 512 MiB more than the window has.
            QGuiApplication::clipboard()->setImage(QImage(1, 2000, QImage::Format_RGB32));
            w->mnuEditPaste->trigger();
            w->txtWidth->setText("999");
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            limit.rlim_cur = addressSpaceInUse() + (rlim_t(512) << 20);
            if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
            w->cmdWrite->click();
            const bool kept = messenger.shown.size() == 1 &&
                              messenger.lastText() == "メモリ不足のため、変換できません。" &&
                              textView.viewed.isEmpty() && w->cmdWrite->text() == "変換" &&
                              w->picCmdTray->isEnabled();
            std::_Exit(kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MainFixture, AClosePromptDuringARunStopsItOnOkAndGoesOnOnCancel) {
    start();
    QGuiApplication::clipboard()->setImage(large());
    w->mnuEditPaste->trigger();
    w->txtWidth->setText("999");
    for (const auto answer : {platform::MsgAnswer::Ok, platform::MsgAnswer::Cancel}) {
        // The single queued answer is used for the close prompt.
        messenger.answers = {answer};
        messenger.shown.clear();
        textView.viewed.clear();
        QString captionDuringRun;
        bool enabledDuringRun = true;
        Qt::CursorShape pointerDuringRun = Qt::ArrowCursor;
        // Fires at the first moment the run lets events through.
        QTimer::singleShot(0, w.get(), [&] {
            captionDuringRun = w->cmdWrite->text();
            enabledDuringRun = w->picCmdTray->isEnabled();
            pointerDuringRun = w->cursor().shape();
            // Choosing Exit from inside the run raises the prompt, and its answer decides whether
            // the run stops.
            w->mnuFileExit->trigger();
        });
        w->cmdWrite->click();
        ASSERT_EQ(messenger.shown.size(), 1);
        EXPECT_EQ(messenger.lastText(), "ただいま変換作業中です。中断しますか？");
        EXPECT_EQ(messenger.shown[0].buttons, platform::MsgButtons::OkCancel);
        // During the run the caption shows a percentage, the tray is disabled and the pointer
        // waits.
        EXPECT_TRUE(captionDuringRun.endsWith(" ％")) << captionDuringRun.toStdString();
        EXPECT_FALSE(enabledDuringRun);
        EXPECT_EQ(pointerDuringRun, Qt::WaitCursor);
        EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
        // The window stays open for both answers, because Ok ends only the run.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->cmdWrite->text(), "変換");
        EXPECT_TRUE(w->picCmdTray->isEnabled());
        EXPECT_FALSE(w->convertRunning());
        // Ok stops the run before anything is viewed; Cancel lets it finish and view its text.
        EXPECT_EQ(textView.viewed.size(), answer == platform::MsgAnswer::Ok ? 0 : 1);
    }
    // The window was never closed, so no settings were written.
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(MainFixture, ACloseFromOutsideStopsTheRunWithoutAskingAndWritesTheSettings) {
    start();
    QGuiApplication::clipboard()->setImage(large());
    w->mnuEditPaste->trigger();
    w->txtWidth->setText("999");
    // Posted, so it runs inside the conversion's event processing.
    QTimer::singleShot(0, w.get(), [&] { w->closeFromSystem(); });
    w->cmdWrite->click();
    EXPECT_TRUE(messenger.shown.isEmpty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(textView.viewed.isEmpty());
    EXPECT_FALSE(w->convertRunning());
    // The width typed before the run reached the written settings.
    EXPECT_EQ(written().TextWidth, 999);
}

TEST_F(MainFixture, DoubleClickOnTheTrackFitsTheRangeToThePicture) {
    start();
    QImage twoLevels(8, 8, QImage::Format_RGB32);
    twoLevels.fill(qRgb(50, 50, 50));
    twoLevels.setPixel(3, 5, qRgb(200, 200, 200));
    QGuiApplication::clipboard()->setImage(twoLevels);
    w->mnuEditPaste->trigger();
    const SliderModel& m = w->picSlider->model();
    // A double click on the track at x 70 fits the range to the picture's darkest and brightest
    // levels.
    QTest::mouseDClick(w->picSlider, Qt::LeftButton, {}, QPoint(70, 8));
    // s is track units per grey level: (2055 - 360) / 256 ≈ 6.621. So the low button goes to
    // round(50 × s) = 331, and the high button to round(200 × s + 180) = 1504.
    const double s = (2055.0 - 360.0) / 256.0;
    EXPECT_EQ(m.left(SliderModel::LowBtn), std::nearbyint(50 * s));
    EXPECT_EQ(m.left(SliderModel::HighBtn), std::nearbyint(200 * s + 180));
    EXPECT_EQ(w->txtSlider[0]->text(), "19"); // 331 / 16.95
    EXPECT_TRUE(w->picCmdTray->isEnabled());

    // An area out of range: the message, and the buttons stay.
    PictureFrame* f = w->picBord;
    // An area from x 20 to 30 lies outside the 8 × 8 picture.
    f->area().AreaX1 = 20, f->area().AreaY1 = 1;
    f->setAreaEnd(30, 5);
    QTest::mouseDClick(w->picSlider, Qt::LeftButton, {}, QPoint(70, 8));
    EXPECT_EQ(messenger.lastText(), "選択範囲が不正です");
    // The low button stays at 331.
    EXPECT_EQ(m.left(SliderModel::LowBtn), std::nearbyint(50 * s));

    // No channel ticked: the scan uses all three, the boxes stay unticked, and the next
    // convert stops at its channel check.
    f->clearArea();
    for (QCheckBox* b : {w->chkRed, w->chkGreen, w->chkBlue})
        b->setChecked(false);
    QTest::mouseDClick(w->picSlider, Qt::LeftButton, {}, QPoint(70, 8));
    EXPECT_EQ(m.left(SliderModel::LowBtn), std::nearbyint(50 * s));
    // The scan ticks all three channels in the settings but not in the check boxes.
    EXPECT_TRUE(state.settings.Red && state.settings.Green && state.settings.Blue);
    EXPECT_FALSE(w->chkRed->isChecked() || w->chkGreen->isChecked() || w->chkBlue->isChecked());
    w->cmdWrite->click();
    EXPECT_EQ(messenger.lastText(), "少なくとも R,G,B の何れかにチェックが必要です");

    // Without a picture the range opens to the whole track.
    w->mnuEditCut->trigger();
    QTest::mouseDClick(w->picSlider, Qt::LeftButton, {}, QPoint(70, 8));
    // Low at 0 and high at 2055 − 180 − 1 = 1874, the ends of the track.
    EXPECT_EQ(m.left(SliderModel::LowBtn), 0);
    EXPECT_EQ(m.left(SliderModel::HighBtn), 2055 - 180 - 1);
}

TEST_F(MainFixture, TheConvertedTextsColoursAreTheTools) {
    const QString picture = test::dataFile("good/photo_160x120.jpg");
    start();
    open(picture);
    w->txtWidth->setText("24");
    w->cmdWrite->click();
    ASSERT_EQ(textView.viewed.size(), 1);
    const engine::CellColors colors = w->convertedColors();
    // Lines are split on CRLF, and the colour grid must have exactly that many lines of 24
    // columns.
    const QStringList lines = textView.viewed[0].split(u"\r\n"_qs);
    ASSERT_EQ(colors.columns, 24);
    ASSERT_EQ(colors.lines(), lines.size());
    w->close();
    // The tool with the window's settings, in 24-bit escapes: each character's colour.
    QProcess convert;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("COLORTERM"), QStringLiteral("truecolor"));
    convert.setProcessEnvironment(env);
    convert.start(QStringLiteral(ZUMBREL_BIN_DIR "/zumbrel-convert"),
                  {QStringLiteral("--settings"), iniPath(), QStringLiteral("--utf8"),
                   QStringLiteral("--color"), QStringLiteral("always"), picture});
    ASSERT_TRUE(convert.waitForFinished(30000));
    // Missing lines come back from value() as empty arrays, which then fail the 24-column check.
    const QList<QByteArray> out = convert.readAllStandardOutput().split('\n');
    int checked = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = out.value(i);
        engine::Rgb current{};
        int column = 0;
        for (qsizetype k = 0; k < line.size(); ++k) {
            // An escape such as "\x1b[38;2;10;20;30m" is read from after "\x1b[" up to 'm'. It
            // gives the five parts 38, 2, 10, 20 and 30, so the current colour becomes {10, 20,
            // 30}. Escapes with another number of parts, such as a reset, leave the colour as it
            // was.
            if (line[k] == '\x1b') {
                const qsizetype end = line.indexOf('m', k);
                const QList<QByteArray> parts = line.mid(k + 2, end - k - 2).split(';');
                if (parts.size() == 5)
                    current = {uchar(parts[2].toInt()), uchar(parts[3].toInt()),
                               uchar(parts[4].toInt())};
                k = end;
                continue;
            }
            // Blanks are not compared, but every non-escape byte still counts as a column.
            if (line[k] != ' ') {
                EXPECT_EQ(current, colors.at(i, column)) << i << "," << column;
                ++checked;
            }
            ++column;
        }
        EXPECT_EQ(column, 24);
    }
    // More than 24 characters were compared, which is more than one line's worth.
    EXPECT_GT(checked, 24);
}

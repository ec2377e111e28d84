// fomMain: opening, dropping, cutting, copying and pasting the picture.
#include "dialogs/cls_com_dlg.h"
#include "mainwindow/busy_pointer.h"
#include "mainwindow/fom_main.h"
#include "mainwindow/picture_frame.h"
#include "mainwindow/text_view_port.h"
#include "platform/messenger.h"
#include "platform/surface.h"
#include "settings/settings.h"
#include "text/path_functions.h"

#include <QClipboard>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <new>
#include <thread>

namespace zumbrel::mainwindow {

// The dialog starts at the last picture path, and that path changes only when the dialog hands
// back a name; an empty name leaves the picture and PicturePath as they were.
void fomMain::choosePicture() {
    m_comDlg.Filter =
        QStringLiteral("画像ﾌｧｲﾙ(bmp,jpg,gif,ico)|*.bmp;*.dib;*.jpg;*.jpeg;*.gif;*.giff;*.ico|"
                       "その他の画像(png,webp,tif)|*.png;*.webp;*.tif;*.tiff|"
                       "全てのﾌｧｲﾙ(*.*)|*.*");
    m_comDlg.OwnerhWnd = this;
    m_comDlg.Flags = platform::kOpenFlags;
    m_comDlg.DialogTitle = QStringLiteral("入力ﾌｧｲﾙの選択");
    m_comDlg.FileName = m_state.PicturePath;
    m_comDlg.FilterIndex = 1;
    m_comDlg.setAction(1);
    if (m_comDlg.FileName.isEmpty()) return;
    m_state.PicturePath = m_comDlg.FileName;
    openPicture(m_state.PicturePath);
}

// An empty path clears the picture without loading anything. Any other path is decoded with the
// controls disabled, and the shown picture is replaced only if the decode succeeds.
void fomMain::openPicture(const QString& path) {
    // While a load runs, its event loop can deliver a drop or a menu command that calls back in
    // here; such a call does nothing.
    if (m_loadCancel) return; // one load at a time
    bool reread = false;
    if (path.isEmpty()) {
        picBord->setPicture(QImage());
        setWindowTitle(QStringLiteral("Zumbrel"));
    } else {
        // The flag lives on this frame, so m_loadCancel points at it only until the load returns;
        // a stop must set it while the load runs.
        std::atomic_bool cancel{false};
        m_loadCancel = &cancel;
        platform::PictureLoad picture;
        {
            BusyPointer busy(this);
            setControlsEnabled(false);
            picture = loadPictureResponsively(path);
            setControlsEnabled(true);
        }
        m_loadCancel = nullptr;
        // A stop or a close during the load returns before the picture, the title or m_shownFile
        // change.
        if (cancel || m_closed) return; // stopped: the previous picture stays
        if (!picture) {
            m_msg.show(Message{platform::pictureRefusal(picture.status, text::fileNamePart(path))});
            return;
        }
        picBord->setPicture(*picture);
        setWindowTitle(text::fileNamePart(path) + QStringLiteral(" - Zumbrel"));
        // Reading the same file again, for example a.png opened twice, keeps the scroll position,
        // because the absolute paths compare equal.
        reread = QFileInfo(path).absoluteFilePath() == m_shownFile;
    }
    m_shownFile = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    clearedPicture(windowTitle(), reread);
}

// The worker decodes while a local event loop runs the window's events. The worker queues quit()
// on that loop, and that quit ends exec().
platform::PictureLoad fomMain::loadPictureResponsively(const QString& path) {
    platform::PictureLoad picture;
    QEventLoop loop;
    std::thread worker([&] {
        // A buffer sized by the picture that cannot be had is the memory message, here as on the
        // user-interface thread; an exception must not leave the thread.
        try {
            picture = platform::loadPicture(path, m_loadCancel);
        } catch (const std::bad_alloc&) {
            picture = platform::PictureLoad{};
            picture.status = platform::DecodeStatus::OutOfMemory;
        }
        // If the decode ends before exec() starts, the queued quit waits in the queue and still
        // ends the loop once it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Returns early when the program is quitting; the decode then ends at its next check.
    loop.exec();
    // The thread's lambda refers to picture and loop on this frame, so it must be joined before
    // they go and before picture is read.
    worker.join();
    return picture;
}

// What every new or cleared picture resets: scroll bars, area, the text view's file.
void fomMain::clearedPicture(const QString& caption, bool keepScroll) {
    setWindowTitle(caption);
    if (keepScroll)
        picBord->fitScrollBars();
    else
        picBord->scrollToOrigin();
    picBord->clearArea();
    // Any new or cleared picture forgets the text file path. The text view's caption is reset only
    // when that view holds a loaded text.
    m_state.TextPath.clear();
    if (m_textView && m_textView->isLoaded()) m_textView->resetCaption();
}

// A drop without a local file URL leaves PicturePath alone, so the current file is read again; an
// empty PicturePath clears the picture.
void fomMain::dropOnPicture(const QMimeData* mime) {
    if (mime && mime->hasUrls()) {
        const QList<QUrl> urls = mime->urls();
        if (!urls.isEmpty() && urls.first().isLocalFile())
            m_state.PicturePath = urls.first().toLocalFile();
    }
    openPicture(m_state.PicturePath);
}

void fomMain::editCopy() {
    if (!picBord->hasPicture()) return;
    QGuiApplication::clipboard()->setImage(picBord->picture());
}

// The picture is copied before it is cleared. openPicture with an empty path also resets the title
// and m_shownFile.
void fomMain::editCut() {
    if (!picBord->hasPicture()) return;
    editCopy();
    openPicture(QString());
    m_state.PicturePath.clear();
}

// An empty clipboard image changes nothing. A pasted picture has no file, so a later open never
// counts as a reread.
void fomMain::editPaste() {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull()) return;
    picBord->setPicture(image);
    m_state.PicturePath.clear();
    m_shownFile.clear();
    clearedPicture(QStringLiteral("Zumbrel"));
}

} // namespace zumbrel::mainwindow

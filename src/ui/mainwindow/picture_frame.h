// The picture viewport picBord: the picture box, the selection outline and its drag scrolling.
#pragma once

#include "command/area_model.h"

#include <QFrame>
#include <QImage>

class QScrollBar;
class QTimer;
class QMimeData;

namespace zumbrel::mainwindow {

class PictureFrame;

// picPicture: shows the picture at its natural size; the mouse here creates the area.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(PictureFrame* frame, QWidget* parent);
    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    PictureFrame* m_frame;
    QImage m_picture;
};

// picAira(i): one of the four blinking edge bars; dragging it moves its edge.
class EdgeBar : public QWidget {
    Q_OBJECT
public:
    EdgeBar(PictureFrame* frame, int index, QWidget* parent);
    qint32 colourCode = 0;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    PictureFrame* m_frame;
    int m_index;
};

class PictureFrame : public QFrame {
    Q_OBJECT
public:
    PictureFrame(QScrollBar* hsc, QScrollBar* vsc, QWidget* parent);

    PictureBox* pictureBox() const { return m_picture; }
    EdgeBar* bar(int i) const { return m_bars[i]; }
    QTimer* blinkTimer() const { return m_timer; }
    command::AreaModel& area() { return m_area; }
    const command::AreaModel& area() const { return m_area; }

    bool hasPicture() const { return !m_picture->picture().isNull(); }
    const QImage& picture() const { return m_picture->picture(); }
    // A null picture clears the box.
    void setPicture(const QImage& picture);

    void ScrSet();
    // Fits the bars to a new picture, which is shown from its top-left corner.
    void scrollToOrigin();
    void AreaSet(int x, int y, int flg);

Q_SIGNALS:
    // Something was dropped on the frame, the picture or an edge bar.
    void dropped(const QMimeData* data);
    // The area may have changed: set, cleared, or an edge moved.
    void areaChanged();

protected:
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    // The picture box and the bars hand their mouse and keys to the frame.
    friend class PictureBox;
    friend class EdgeBar;

    void AreaView();
    // Bars, their visibility and the blinking follow the model's AreaFlg.
    void syncArea();
    void DragScroll(int x, int y);
    // One blink phase of the outline.
    void blink();

    // Mouse handling of the picture box and the bars, picture pixels / bar pixels.
    void picturePress(QMouseEvent* e);
    void pictureMove(QMouseEvent* e);
    void pictureRelease(QMouseEvent* e);
    void barPress(int i, QMouseEvent* e);
    void barDrag(int i, QMouseEvent* e);
    void arrowKey(int key);

    QScrollBar* m_hsc;
    QScrollBar* m_vsc;
    PictureBox* m_picture;
    EdgeBar* m_bars[4];
    QTimer* m_timer;
    command::AreaModel m_area;
};

} // namespace zumbrel::mainwindow

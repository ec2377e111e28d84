// The picture viewport picBord: the picture box, the selection outline and its drag scrolling.
#pragma once

#include "command/area_model.h"

#include <QFrame>
#include <QImage>

#include <optional>

class QScrollBar;
class QTimer;
class QMimeData;

namespace zumbrel::mainwindow {

class PictureFrame;

// picPicture: shows the picture at the view scale (1:1 unless zoomed); the mouse here creates
// the area.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    PictureBox(PictureFrame* frame, QWidget* parent);
    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    double scale() const { return m_scale; }
    void setScale(double scale);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    // The shown size of the picture at the scale.
    QSize scaledSize() const;
    // A smoothly shrunk copy for scales under 1, made once per scale so that painting stays a copy.
    void makeShrunk();

    PictureFrame* m_frame;
    QImage m_picture;
    QImage m_shrunk;
    double m_scale = 1.0;
    QTimer* m_shrinkLater;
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
    QTimer* dragScrollTimer() const { return m_holdScroll; }
    command::AreaModel& area() { return m_area; }
    const command::AreaModel& area() const { return m_area; }

    bool hasPicture() const { return !m_picture->picture().isNull(); }
    const QImage& picture() const { return m_picture->picture(); }
    // A null picture clears the box.
    void setPicture(const QImage& picture);

    void fitScrollBars();
    // Fits the bars to a new picture, which is shown from its top-left corner.
    void scrollToOrigin();

    // View scale: screen pixels per picture pixel. The area and everything that reads it stay
    // in picture pixels.
    double scale() const { return m_picture->scale(); }
    bool fitsWindow() const { return m_fit; }
    // The zoom a new picture opens at, without announcing it as the user's choice: fit
    // (settings::kZoomFit) or a scale.
    void setZoomChoice(double zoom);
    // Keeps the whole picture in the frame (never enlarged), also as the frame changes size.
    void zoomToFit();
    // A fixed scale; the picture point at anchor (frame pixels; the centre by default) stays put.
    void zoomTo(double scale, std::optional<QPointF> anchor = std::nullopt);
    // One step up (+1) or down (-1) the zoom ladder.
    void zoomStep(int direction, std::optional<QPointF> anchor = std::nullopt);
    // The area's second corner (picture pixels), or no area; the bars follow.
    void setAreaEnd(int x, int y);
    void clearArea();

Q_SIGNALS:
    // Something was dropped on the frame, the picture or an edge bar.
    void dropped(const QMimeData* data);
    void scaleChanged(double scale);
    // The user chose a zoom (kZoomFit for fit), which the next picture opens at too.
    void zoomChosen(double zoom);
    // The area may have changed: set, cleared, or an edge moved.
    void areaChanged();

protected:
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent*) override;

private:
    // The picture box and the bars hand their mouse and keys to the frame.
    friend class PictureBox;
    friend class EdgeBar;

    void showAreaBars();
    // The scale that shows the whole picture in the frame, at most 1.
    double fitScale() const;
    void applyScale(double scale, QPointF anchor);
    // A picture point from a position on the picture box or a bar.
    QPointF toPicture(QPointF boxPos) const { return boxPos / scale(); }
    // Bars, their visibility and the blinking follow the model's AreaFlg.
    void syncArea();
    void dragScroll(int x, int y);
    // One blink phase of the outline.
    void blink();

    // Mouse handling of the picture box and the bars, picture pixels / bar pixels.
    void picturePress(QMouseEvent* e);
    void pictureMove(QMouseEvent* e);
    void pictureRelease(QMouseEvent* e);
    // A move with buttons code held at p on the picture box.
    void pictureDrag(QPointF p, int code);
    // Keeps the drag scrolling on a timer while the pointer (frame pixels) stays beyond the
    // viewport; bar -1 for a drag on the picture.
    void holdScroll(int bar, int code, QPointF framePos);
    void holdScrollStep();
    void barDragTo(int i, QPointF p);
    void barPress(int i, QMouseEvent* e);
    void barDrag(int i, QMouseEvent* e);
    void arrowKey(int key);

    QScrollBar* m_hsc;
    QScrollBar* m_vsc;
    PictureBox* m_picture;
    EdgeBar* m_bars[4];
    QTimer* m_timer;
    QTimer* m_holdScroll;
    int m_holdBar = -1, m_holdCode = 0;
    QPointF m_holdAt;
    command::AreaModel m_area;
    bool m_fit = true;    // a picture larger than the frame is first seen whole
    int m_wheelDelta = 0; // eighths of a degree not yet taken as a step
};

} // namespace zumbrel::mainwindow

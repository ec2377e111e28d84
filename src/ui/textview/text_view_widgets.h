// The text view's viewport (picView) and display surface (picCopyBuf) widgets.
#pragma once

#include "engine/outcome.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QMimeData;

namespace zumbrel::textview {

// The viewport: clips the surface, takes the keys, file drops and the wheel.
class ViewportWidget : public QWidget {
public:
    explicit ViewportWidget(QWidget* parent);

    std::function<bool(int key)> onKey; // true when the key scrolled
    std::function<void(const QMimeData*)> onDrop;
    QWidget* wheelTarget = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
};

// The display surface: shows the rendering at its own size and reports drags with a button held.
class SurfaceWidget : public QWidget {
public:
    explicit SurfaceWidget(QWidget* parent);

    // A null image holds no picture.
    void setPicture(const QImage& picture);
    // Leaves no picture and hands over the former one.
    QImage takePicture();
    const QImage& picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

    std::function<void(int x, int y)> onDrag;
    // The rendering at a device pixel ratio above 1, for a crisp display on a scaled screen;
    // nullopt (out of memory) shows the picture enlarged instead.
    std::function<Outcome<QImage>(qreal dpr)> renderAt;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void drag(const QPointF& pos);
    QImage m_picture;
    QImage m_display; // m_picture drawn again at m_displayRatio
    qreal m_displayRatio = 0;
};

} // namespace zumbrel::textview

// What the main window asks of the text view window.
#pragma once

#include <QString>

namespace zumbrel::mainwindow {

class TextViewPort {
public:
    virtual ~TextViewPort() = default;
    // Shows the window if needed and displays the text.
    virtual void showText(const QString& text) = 0;
    // Displays the text where the window stands, without bringing it forward (live conversion).
    virtual void showTextInPlace(const QString& text) { showText(text); }
    // Its rendering, done between the window's events, is still under way.
    virtual bool rendering() const { return false; }
    // Opens a text file in the view.
    virtual void loadTextFile(const QString& path) = 0;
    virtual bool isLoaded() const = 0;
    // Closes the window, which records its placement.
    virtual void closeWindow() = 0;
    // The caption without a file name: "Text View".
    virtual void resetCaption() = 0;
};

} // namespace zumbrel::mainwindow

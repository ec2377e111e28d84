// The main window's view of the one text view window, through its launcher.
#pragma once

#include "mainwindow/text_view_port.h"
#include "textview/text_view_launcher.h"

namespace zumbrel::mainwindow {

class LauncherPort : public TextViewPort {
public:
    explicit LauncherPort(textview::TextViewLauncher& launcher) : m_launcher(launcher) {}
    void View(const QString& text) override { m_launcher.View(text); }
    void ViewInPlace(const QString& text) override { m_launcher.ViewInPlace(text); }
    bool rendering() const override { return m_launcher.rendering(); }
    void Read(const QString& path) override { m_launcher.Read(path); }
    bool isLoaded() const override { return m_launcher.isLoaded(); }
    void closeWindow() override { m_launcher.closeWindow(); }
    void resetCaption() override { m_launcher.resetCaption(); }

private:
    textview::TextViewLauncher& m_launcher;
};

} // namespace zumbrel::mainwindow

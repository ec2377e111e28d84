// The main window's view of the one text view window, through its launcher.
#pragma once

#include "mainwindow/text_view_port.h"
#include "textview/text_view_launcher.h"

namespace zumbrel::mainwindow {

// Each TextViewPort call is passed unchanged to the launcher, and each result comes back as the
// launcher gives it. The port holds only a reference, so the launcher must outlive it.
class LauncherPort : public TextViewPort {
public:
    explicit LauncherPort(textview::TextViewLauncher& launcher) : m_launcher(launcher) {}
    void showText(const QString& text) override { m_launcher.showText(text); }
    void showTextInPlace(const QString& text) override { m_launcher.showTextInPlace(text); }
    bool rendering() const override { return m_launcher.rendering(); }
    void loadTextFile(const QString& path) override { m_launcher.loadTextFile(path); }
    bool isLoaded() const override { return m_launcher.isLoaded(); }
    void closeWindow() override { m_launcher.closeWindow(); }
    void resetCaption() override { m_launcher.resetCaption(); }

private:
    textview::TextViewLauncher& m_launcher;
};

} // namespace zumbrel::mainwindow

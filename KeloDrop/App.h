#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform {
class Desktop;
class FolderChooser;
}

class DropView;
class QLabel;
class QPushButton;
class QWidget;

// The picker controller: builds the one window when launching has finished
// and owns the ways a choice leaves the program. What it asks of the desktop
// (the folder chooser, the colour scheme) it asks `desktop`, which must
// outlive it.
class App : public QObject {
    Q_OBJECT

public:
    explicit App(platform::Desktop &desktop);
    ~App() override;

    // Builds the picker window and shows it in front of other applications.
    void applicationDidFinishLaunching();

    // Puts up the folder chooser attached to the window.
    void chooseFolder();

    // The user closed the window: nothing was chosen. A chooser still up
    // goes with it.
    void windowWillClose();

    QWidget *window() const { return m_window.get(); }
    DropView *dropView() const { return m_dropView; }
    QPushButton *folderButton() const { return m_folderButton; }

    // How the program ends; tests replace these to watch them.
    std::function<void(const QList<QUrl> &)> handOff;
    std::function<void()> cancel;

private:
    platform::Desktop &m_desktop;
    std::unique_ptr<QWidget> m_window;
    // Keeps the chooser's message in view in place of the note while a
    // chooser that has no room for it is up.
    void showChooserMessage(bool shown);

    DropView *m_dropView = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_folderButton = nullptr;
    // The chooser while it is open: one at a time.
    QPointer<platform::FolderChooser> m_chooser;
};

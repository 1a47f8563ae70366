#pragma once

#include <QObject>

#include <functional>

class QTreeWidgetItem;

namespace Ui {
class TfrmMain;
}

namespace app {

class ModeList;

// The mode list's handlers: which row is the user's choice, whether Select
// may act on it, and the list's own ways to Select (double-click, Enter, Space).
class ModeSelection {
public:
    // `select` does what the Select button does.
    ModeSelection(Ui::TfrmMain& ui, ModeList& modes, std::function<void()> select);

    void lvModesDblClick();
    // A character typed in the list.
    void lvModesKeyPress(char key);
    // A row was selected or deselected: either way it becomes the user's choice.
    void lvModesSelectItem(QTreeWidgetItem* row);
    // A click beside the rows deselects the chosen row; the release selects it
    // again, so that once a row is chosen the list keeps one selected.
    void lvModesMouseUp();

private:
    // Binds the list's events to the handlers.
    void connectHandlers();

    Ui::TfrmMain& ui_;
    ModeList& modes_;
    std::function<void()> select_;
    QObject handlerScope_; // the handlers are bound while it lives
};

} // namespace app
